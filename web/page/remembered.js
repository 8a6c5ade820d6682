// web/page/remembered.js -- what the page remembers for the reader between visits: for each story, how
// many pages were turned (under the key the program gives the story, made of the bytes of its
// dat/story.txt, so a changed story is a new one),
// the still-pictures choice and the language. Kept in a Storage (the browser's localStorage); when
// storage fails (private browsing, a full quota, storage turned off) nothing is remembered and
// nothing else changes. No DOM: Node tests it as it is.

const kPrefix = 'vestrel-';
const kPlacePrefix = `${kPrefix}place-`;
const kStillKey = `${kPrefix}still-pictures`;
const kLanguageKey = `${kPrefix}language`;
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

export class Remembered {
  // storage: a Storage, or a function that returns one (it may throw where storage is turned off).
  constructor(storage) {
    this.storage = typeof storage === 'function' ? quietly(storage) : storage;
  }

  get(key) {
    return this.storage ? quietly(() => this.storage.getItem(key)) : null;
  }

  set(key, value) {
    if (this.storage) quietly(() => this.storage.setItem(key, value));
  }

  remove(key) {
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
}

// The key under which the language is kept, for index.html's copy of the choice (web/localise.mjs).
export const kLanguageStorageKey = kLanguageKey;
