// web/page/aloud.js -- each page's lines read aloud in Japanese with the browser's speech synthesis:
// the browser's Japanese voices, the reader's voice and rate (remembered), one page at a time (a new
// page stops the one being read), and when a page has been read. No DOM: Node tests it with a
// synthesis of its own; the page hands it the browser's speechSynthesis.
//
// Whoever must wait for a page to be read (an automatic page turn) waits for whenRead(), or hears
// the 'pageread' event; 'change' says that the voices or the reader's choices changed.

// The rates the reader may choose; 1 is the voice's own.
export const kRates = [0.75, 1, 1.25, 1.5, 2];
const kDefaultRate = 1;

const isJapanese = (voice) => /^ja(?:[-_]|$)/i.test(voice.lang);

// How a page's reading ended: read to its end; stopped before it (a new page, reading turned off,
// the reader left the story) or failed in the synthesis; or there was nothing to read (reading off,
// no Japanese voice, a page without text).
export const kRead = 'read';
export const kStopped = 'stopped';
export const kSilent = 'silent';

export class ReadAloud extends EventTarget {
  // synthesis: the browser's speechSynthesis (null where it has none); makeUtterance(text): a new
  // SpeechSynthesisUtterance; store: the reader's choices (remembered.js).
  constructor({ synthesis, makeUtterance, store }) {
    super();
    this.synthesis = synthesis;
    this.makeUtterance = makeUtterance;
    this.store = store;
    // The page being read: its utterances (kept, so that none is collected before its end) and
    // how its reading ends.
    this.reading = null;
    this.finished = Promise.resolve(kSilent);
    // The browser tells of its voices late (Chromium after a moment), and again when they change.
    synthesis?.addEventListener?.('voiceschanged', () => this.dispatchEvent(new Event('change')));
  }

  // The browser's Japanese voices, its default among them first.
  voices() {
    const voices = this.synthesis ? this.synthesis.getVoices().filter(isJapanese) : [];
    return [...voices.filter((voice) => voice.default), ...voices.filter((voice) => !voice.default)];
  }

  get available() {
    return this.voices().length > 0;
  }

  get on() {
    return this.store.readAloud();
  }

  // The voice pages are read in: the reader's choice where the browser still has it, else the first.
  voice() {
    const voices = this.voices();
    return voices.find((voice) => voice.name === this.store.voice()) || voices[0] || null;
  }

  rate() {
    return this.store.rate(kRates[0], kRates[kRates.length - 1]) ?? kDefaultRate;
  }

  setOn(on) {
    this.store.setReadAloud(on);
    if (!on) this.stop();
    this.dispatchEvent(new Event('change'));
  }

  setVoice(name) {
    this.store.setVoice(name);
    this.dispatchEvent(new Event('change'));
  }

  setRate(rate) {
    this.store.setRate(rate);
    this.dispatchEvent(new Event('change'));
  }

  // Reads a page's lines, once what was being read has stopped. Resolves with how the reading ended
  // (kRead, kStopped or kSilent), as whenRead() does until the next page.
  read(lines) {
    const stopped = this.stop();
    const voice = this.voice();
    if (!this.on || !voice) return this.finished;
    // Whatever the synthesis still says is of the last page: a new page silences it.
    if (!stopped) this.synthesis.cancel();
    if (lines.length === 0) return this.finished;
    const reading = { utterances: [] };
    this.reading = reading;
    this.finished = new Promise((resolve) => {
      reading.end = (outcome) => {
        if (this.reading === reading) this.reading = null;
        resolve(outcome);
        if (outcome === kRead) this.dispatchEvent(new Event('pageread'));
      };
    });
    let left = lines.length;
    for (const line of lines) {
      const utterance = this.makeUtterance(line);
      utterance.lang = 'ja-JP';
      utterance.voice = voice;
      utterance.rate = this.rate();
      utterance.onend = () => {
        left -= 1;
        if (left === 0 && this.reading === reading) reading.end(kRead);
      };
      // A line the synthesis cannot say stops the page (an interruption is the next page's stop).
      utterance.onerror = () => {
        if (this.reading === reading) this.stop();
      };
      reading.utterances.push(utterance);
      this.synthesis.speak(utterance);
    }
    return this.finished;
  }

  // How the reading of the page shown last ends (at once, kSilent, when nothing is read).
  whenRead() {
    return this.finished;
  }

  // Stops the page being read, if any (and says whether there was one).
  stop() {
    const reading = this.reading;
    this.finished = Promise.resolve(kSilent);
    if (!reading) return false;
    this.reading = null;
    this.synthesis.cancel();
    reading.end(kStopped);
    return true;
  }
}
