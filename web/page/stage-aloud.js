// web/page/stage-aloud.js -- the stage's reading aloud: each page shown read aloud while the reader has
// it on (aloud.js), the player told while a page is being read (pages turning by themselves wait for
// it); the menu's entry on or off where the browser has a Japanese voice (else it says there is
// none), and while on, the voice and the rate; the reader's V key or wheel passed on by the program.
import { ReadAloud, kRates } from './aloud.js';
import { fillChoices } from './beneath.js';
import { onLanguageChange, word } from './language.js';

const $ = (id) => document.getElementById(id);

let readAloud = null;
let playing = () => null;
// Pages being read aloud, the last one's number: the player's auto waits while the last one is.
let readings = 0;
// The lines of the page shown last, for reading aloud when it is turned on.
let lastLines = null;

function readPage(lines) {
  const reading = readAloud.read(lines);
  const number = ++readings;
  const window = playing()?.webWindow;
  if (!window) return;
  window.setPageBeingRead(readAloud.on && readAloud.available && lines.length > 0);
  reading.then(() => {
    if (number === readings) window.setPageBeingRead(false);
  });
}

// A page shown by the player: read aloud where the reader has it on, and kept for turning it on.
export function readShownPage(lines) {
  lastLines = lines;
  readPage(lines);
}

// A story starting: no page shown yet.
export function forgetShownPage() {
  lastLines = null;
}

export function stopReading() {
  readAloud.stop();
}

function toggleReadAloud() {
  if (!readAloud.available) return;
  readAloud.setOn(!readAloud.on);
  // Turned on, it reads the page that shows.
  if (readAloud.on && lastLines) readPage(lastLines);
}

// How the reading aloud of the page shown last ends (aloud.js: kRead, kStopped, or kSilent at once
// when nothing is read), for whatever waits for a page to be read before it turns the next.
export const pageRead = () => readAloud.whenRead();

function followReadAloud() {
  const button = $('menu-aloud');
  const available = readAloud.available;
  button.dataset.word = available ? 'readAloud' : 'noJapaneseVoice';
  button.textContent = word(button.dataset.word);
  // Without a voice it is no toggle: it says so, and does nothing.
  if (available) {
    button.setAttribute('aria-pressed', String(readAloud.on));
    button.removeAttribute('aria-disabled');
  } else {
    button.removeAttribute('aria-pressed');
    button.setAttribute('aria-disabled', 'true');
  }
  $('menu-aloud-choices').hidden = !(available && readAloud.on);
  if (!available) return;
  fillChoices($('menu-voice'), readAloud.voices().map((voice) => voice.name), (name) => name, readAloud.voice().name);
  fillChoices($('menu-rate'), kRates, (rate) => word('rateChoice', { rate }), readAloud.rate());
}

// Wires the reading aloud once: `store` keeps the reader's choices, `playing()` is the player in play
// or null.
export function setUpReadAloud({ store, playing: player }) {
  playing = player;
  readAloud = new ReadAloud({
    synthesis: window.speechSynthesis || null,
    makeUtterance: (text) => new SpeechSynthesisUtterance(text),
    store,
  });
  readAloud.addEventListener('change', followReadAloud);
  onLanguageChange(followReadAloud);
  $('menu-aloud').addEventListener('click', toggleReadAloud);
  $('menu-voice').addEventListener('change', (event) => readAloud.setVoice(event.target.value));
  $('menu-rate').addEventListener('change', (event) => readAloud.setRate(Number(event.target.value)));
  // The reader's keys or wheel asked the program for it, which passes it on.
  $('screen').addEventListener('vestrelaction', ({ detail }) => {
    if (detail.action === 'toggleReadAloud') toggleReadAloud();
  });
  followReadAloud();
}
