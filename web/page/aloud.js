// web/page/aloud.js -- each page's lines read aloud with the browser's speech synthesis: each line in
// its own language (lines.js: a Japanese line in the reader's Japanese voice, an English one in an
// English voice), the reader's voice and rate (remembered), one page at a time (a new page stops the
// one being read), and when a page has been read. No DOM: Node tests it with a synthesis of its own;
// the page hands it the browser's speechSynthesis.
//
// Whoever must wait for a page to be read (an automatic page turn) waits for whenRead(), or hears
// the 'pageread' event; 'change' says that the voices or the reader's choices changed. A synthesis
// that never tells a line's end (WebKit's may not) holds no one: a line is given its time, and a page
// whose line outlasts it counts as stopped.
import { lineLanguage } from './lines.js';

// The rates the reader may choose; 1 is the voice's own.
export const kRates = [0.75, 1, 1.25, 1.5, 2];
const kDefaultRate = 1;

const isJapanese = (voice) => /^ja(?:[-_]|$)/i.test(voice.lang);
const isEnglish = (voice) => /^en(?:[-_]|$)/i.test(voice.lang);

// The time a line has to be said, from the reading's start or the end of the line before, at the
// voice's own rate: a voice says about eight kana (or twelve letters) a second.
export const kLineBaseMs = 5000;
export const kLineMsPerCharacter = 300;

// A line as the synthesis is handed it: control characters, which it would say or obey, left out.
const speakable = (line) => line.replace(/[\u0000-\u001f\u007f-\u009f]+/g, ' ').trim();

// How a page's reading ended: read to its end; stopped before it (a new page, reading turned off,
// the reader left the story) or failed in the synthesis; or there was nothing to read (reading off,
// no Japanese voice, a page without text).
export const kRead = 'read';
export const kStopped = 'stopped';
export const kSilent = 'silent';

export class ReadAloud extends EventTarget {
  // synthesis: the browser's speechSynthesis (null where it has none); makeUtterance(text): a new
  // SpeechSynthesisUtterance; store: the reader's choices (remembered.js); timers: setTimeout and
  // clearTimeout, or a test's own.
  constructor({
    synthesis, makeUtterance, store,
    // The browser's timer functions must be called on the window, not on this object.
    timers = { set: (callback, delay) => setTimeout(callback, delay), clear: (id) => clearTimeout(id) },
  }) {
    super();
    this.synthesis = synthesis;
    this.makeUtterance = makeUtterance;
    this.store = store;
    this.timers = timers;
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

  // The voice English lines are read in: the browser's English one (its default first), else none,
  // and the browser picks by the line's language.
  englishVoice() {
    const voices = this.synthesis ? this.synthesis.getVoices().filter(isEnglish) : [];
    return voices.find((voice) => voice.default) || voices[0] || null;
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
    const said = lines.map(speakable).filter((line) => line.length > 0);
    if (said.length === 0) return this.finished;
    const reading = { utterances: [], timer: null };
    this.reading = reading;
    this.finished = new Promise((resolve) => {
      reading.end = (outcome) => {
        this.timers.clear(reading.timer);
        if (this.reading === reading) this.reading = null;
        resolve(outcome);
        if (outcome === kRead) this.dispatchEvent(new Event('pageread'));
      };
    });
    const rate = this.rate();
    const englishVoice = this.englishVoice();
    let left = said.length;
    // The line being said is given its time; one that outlasts it stops the page.
    const giveTime = () => {
      this.timers.clear(reading.timer);
      const line = said[said.length - left];
      reading.timer = this.timers.set(() => {
        if (this.reading === reading) this.stop();
      }, (kLineBaseMs + kLineMsPerCharacter * line.length) / rate);
    };
    for (const line of said) {
      const english = lineLanguage(line) === 'en';
      const utterance = this.makeUtterance(line);
      utterance.lang = english ? 'en-US' : 'ja-JP';
      utterance.voice = english ? englishVoice : voice;
      utterance.rate = rate;
      utterance.onend = () => {
        if (this.reading !== reading) return;
        left -= 1;
        if (left === 0) reading.end(kRead);
        else giveTime();
      };
      // A line the synthesis cannot say stops the page (an interruption is the next page's stop).
      utterance.onerror = () => {
        if (this.reading === reading) this.stop();
      };
      reading.utterances.push(utterance);
      this.synthesis.speak(utterance);
    }
    giveTime();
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
