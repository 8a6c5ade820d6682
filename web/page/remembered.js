// web/page/remembered.js -- what the page remembers for the reader between visits: for each story, how
// many pages were turned (under the key the program gives the story, made of the bytes of its
// dat/story.txt, so a changed story is a new one), the still-pictures choice, the language, the size
// of the text beneath the picture and reading aloud (on or off, the voice, the rate). Kept in a
// Storage (the browser's localStorage) and, for as long as the page is open, in the page itself:
// when storage fails (private browsing, a full quota, storage turned off) the reader's choices still
// hold until the page is left, and nothing else changes. No DOM: Node tests it as it is.

const kPrefix = 'vestrel-';
const kPlacePrefix = `${kPrefix}place-`;
const kStillKey = `${kPrefix}still-pictures`;
const kLanguageKey = `${kPrefix}language`;
const kTextSizeKey = `${kPrefix}text-size`;
const kReadAloudKey = `${kPrefix}read-aloud`;
const kVoiceKey = `${kPrefix}voice`;
const kRateKey = `${kPrefix}rate`;
const kAutoPaceKey = `${kPrefix}auto-pace`;
// A place is a whole number of pages turned, written in decimal.
const kMaxTurns = 1e9;

// The storage's calls, each failure taken as "nothing remembered".
function quietly(call, fallback = null) {
  try {
    return call();
  } catch {
    return fallback;
  }
}

// A number written in decimal within [least, most], else null.
function numberWithin(value, least, most) {
  if (value === null || value === '') return null;
  const number = Number(value);
  return Number.isFinite(number) && number >= least && number <= most ? number : null;
}

export class Remembered {
  // storage: a Storage, or a function that returns one (it may throw where storage is turned off).
  constructor(storage) {
    this.storage = typeof storage === 'function' ? quietly(storage) : storage;
    // What this page wrote (null for removed), which it reads back whatever storage did with it.
    this.written = new Map();
  }

  get(key) {
    if (this.written.has(key)) return this.written.get(key);
    return this.storage ? quietly(() => this.storage.getItem(key)) : null;
  }

  set(key, value) {
    this.written.set(key, value);
    if (this.storage) quietly(() => this.storage.setItem(key, value));
  }

  remove(key) {
    this.written.set(key, null);
    if (this.storage) quietly(() => this.storage.removeItem(key));
  }

  // The pages turned in the story with this key (0 for none).
  turnedPages(key) {
    const turned = Number(this.get(kPlacePrefix + key));
    return Number.isInteger(turned) && turned > 0 && turned <= kMaxTurns ? turned : 0;
  }

  // Records the pages turned; none clears the story's place.
  setTurnedPages(key, turned) {
    if (turned > 0) this.set(kPlacePrefix + key, String(Math.min(turned, kMaxTurns)));
    else this.remove(kPlacePrefix + key);
  }

  forgetPlace(key) {
    this.remove(kPlacePrefix + key);
  }

  // The still-pictures choice: true or false where the reader made one, else null.
  stillPictures() {
    const value = this.get(kStillKey);
    return value === 'on' ? true : value === 'off' ? false : null;
  }

  setStillPictures(on) {
    this.set(kStillKey, on ? 'on' : 'off');
  }

  // The language the reader switched to ('ja' or 'en'), else null.
  language() {
    const value = this.get(kLanguageKey);
    return value === 'ja' || value === 'en' ? value : null;
  }

  setLanguage(language) {
    this.set(kLanguageKey, language);
  }

  // The size of the text beneath the picture in CSS pixels, where the reader chose one within
  // [least, most]; else null.
  textSize(least, most) {
    return numberWithin(this.get(kTextSizeKey), least, most);
  }

  setTextSize(size) {
    this.set(kTextSizeKey, String(size));
  }

  // Reading aloud: whether the reader turned it on (false by default), the voice they chose (its
  // name, or null), and the rate they chose within [least, most] (or null).
  readAloud() {
    return this.get(kReadAloudKey) === 'on';
  }

  setReadAloud(on) {
    this.set(kReadAloudKey, on ? 'on' : 'off');
  }

  voice() {
    return this.get(kVoiceKey) || null;
  }

  setVoice(name) {
    this.set(kVoiceKey, name);
  }

  rate(least, most) {
    return numberWithin(this.get(kRateKey), least, most);
  }

  setRate(rate) {
    this.set(kRateKey, String(rate));
  }

  // How fast pages turn by themselves: the milliseconds a character the reader chose (the program
  // takes only one of its paces), else null.
  autoPace() {
    return numberWithin(this.get(kAutoPaceKey), 1, Number.MAX_SAFE_INTEGER);
  }

  setAutoPace(milliseconds) {
    this.set(kAutoPaceKey, String(milliseconds));
  }
}

// The key under which the language is kept, for index.html's copy of the choice (web/localise.mjs).
export const kLanguageStorageKey = kLanguageKey;
