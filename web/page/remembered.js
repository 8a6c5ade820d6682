// web/page/remembered.js -- what the page remembers for the reader between visits: what the program
// keeps (each reader's place in a story, as items named by the program: host/web/State.cpp), the
// still-pictures choice, the language, the size of the text beneath the picture and reading aloud
// (on or off, the voice, the rate). Kept in a Storage (the browser's localStorage) and, for as long as
// the page is open, in the page itself: when storage fails (private browsing, a full quota, storage
// turned off) the reader's choices still hold until the page is left, and nothing else changes. No
// DOM: Node tests it as it is.

const kPrefix = 'vestrel-';
const kStillKey = `${kPrefix}still-pictures`;
const kLanguageKey = `${kPrefix}language`;
const kTextSizeKey = `${kPrefix}text-size`;
const kReadAloudKey = `${kPrefix}read-aloud`;
const kVoiceKey = `${kPrefix}voice`;
const kRateKey = `${kPrefix}rate`;
const kAutoPaceKey = `${kPrefix}auto-pace`;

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

  // An item the program keeps (its name, as the program names it: 'place-' and the story's key): its
  // text, or null. Kept under the page's prefix, where the page has always kept a reader's places.
  programItem(name) {
    return this.get(kPrefix + name);
  }

  setProgramItem(name, text) {
    this.set(kPrefix + name, String(text));
  }

  removeProgramItem(name) {
    this.remove(kPrefix + name);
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
