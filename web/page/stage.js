// web/page/stage.js -- the stage around the player's canvas: the picture fitted to the screen, the menu
// opening from its button at the lower edge (back to the start, the page before, pages turning by
// themselves and their pace, full screen, the story so far, still pictures, the size of the text
// beneath the picture, reading aloud with its voice and rate, the language), the mark of pages
// turning by themselves beside it, the text of each page shown into a polite live region, beneath the
// picture (beneath.js) and read aloud (aloud.js), the story so far as the program hands it
// (history.js), and the reader's choices (still pictures, by default the browser's reduced motion; the
// pace, one of the program's) handed to the player, which also hears while the menu or the history
// covers the picture.
import { ReadAloud, kRates } from './aloud.js';
import { fillChoices, setUpLinesBeneath, showLines, showLinesBeneath } from './beneath.js';
import { closeHistory, setUpHistory } from './history.js';
import { onLanguageChange, show, word } from './language.js';
import { phrase } from './words.js';

const $ = (id) => document.getElementById(id);
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

let remembered = null;
let readAloud = null;
// Pages being read aloud, the last one's number: the player's auto waits while one is.
let readings = 0;
let leave = () => {};
let player = null;
// The lines of the page shown last, for reading aloud when it is turned on.
let lastLines = null;
// Whether the reader's last input was a key (else a press, or none yet).
let keyboardUsed = false;

// The still-pictures choice: the reader's, else the browser's reduced motion.
export function stillPictures() {
  const chosen = remembered.stillPictures();
  return chosen === null ? reducedMotion.matches : chosen;
}

function followStillPictures() {
  $('menu-still').setAttribute('aria-pressed', String(stillPictures()));
  if (player) player.webWindow.setStill(stillPictures());
}

const menuOpen = () => !$('menu-panel').hidden;

function openMenu() {
  $('menu-panel').hidden = false;
  $('menu-button').setAttribute('aria-expanded', 'true');
  $('menu-panel').querySelector('button:not([hidden])').focus();
}

function closeMenu({ focus = true } = {}) {
  if (!menuOpen()) return;
  $('menu-panel').hidden = true;
  $('menu-button').setAttribute('aria-expanded', 'false');
  if (focus) $('menu-button').focus();
}

function showFullscreenState() {
  $('menu-fullscreen').dataset.word = document.fullscreenElement ? 'leaveFullscreen' : 'fullscreen';
  $('menu-fullscreen').textContent = word($('menu-fullscreen').dataset.word);
}

// Full screen, turned landscape where the browser lets a page lock its orientation in full screen.
async function toggleFullscreen() {
  if (document.fullscreenElement) {
    await document.exitFullscreen().catch(() => {});
    return;
  }
  try {
    await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
  } catch {
    return;
  }
  if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
}

// Reads a page's lines aloud, telling the player while it does (pages turning by themselves wait).
function readPage(lines) {
  const reading = readAloud.read(lines);
  const number = ++readings;
  const window = player ? player.webWindow : null;
  if (!window) return;
  window.setPageBeingRead(readAloud.on && readAloud.available && lines.length > 0);
  reading.then(() => {
    if (number === readings) window.setPageBeingRead(false);
  });
}

// A page shown by the player: its lines to the live region (read out by a screen reader as the page
// turns), beneath the picture and to the reading aloud.
function onPageShown({ detail }) {
  lastLines = detail.lines;
  const region = $('page-text');
  if (detail.lines.length === 0) show(region, phrase('noText'));
  else showLines(region, detail.lines);
  showLinesBeneath(detail.lines);
  readPage(detail.lines);
}

// Pages turning by themselves: the program says when they start and stop, and which paces it offers
// (at create); the menu asks it to start or stop them, and offers its paces whether they turn or not.
let autoPaces = [];  // { name, milliseconds }, slow to fast

function followAuto(on) {
  $('menu-auto').setAttribute('aria-pressed', String(on));
  $('auto-mark').hidden = !on;
}

function offerPaces(chosen) {
  const label = (milliseconds) => word(`autoPace.${autoPaces.find((pace) => pace.milliseconds === milliseconds).name}`);
  fillChoices($('menu-auto-pace'), autoPaces.map((pace) => pace.milliseconds), label, chosen);
}

function setUpAuto() {
  $('screen').addEventListener('vestrelauto', ({ detail }) => followAuto(detail.on));
  $('screen').addEventListener('vestrelcreate', ({ detail }) => {
    autoPaces = detail?.autoPaces || [];
    offerPaces(detail?.autoPace);
  });
  $('menu-auto').addEventListener('click', () => {
    if (player) player.webWindow.act('toggleAuto');
    closeMenu();
  });
  $('menu-auto-pace').addEventListener('change', (event) => {
    remembered.setAutoPace(Number(event.target.value));
    if (player) player.webWindow.setAutoPace(Number(event.target.value));
  });
  $('menu-back-page').addEventListener('click', () => {
    if (player) player.webWindow.act('backPage');
  });
  onLanguageChange(() => offerPaces(Number($('menu-auto-pace').value)));
  followAuto(false);
}

// The menu or the story so far over the picture: the program holds pages turning by themselves
// meanwhile, and gives the page its whole wait once they are gone.
function followCover() {
  if (player) player.webWindow.setCovered(menuOpen() || $('history').open);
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

// The menu's reading-aloud entry: on or off where the browser has a Japanese voice (else it says
// there is none), and while on, the voice and the rate.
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

function setUpReadAloud() {
  readAloud = new ReadAloud({
    synthesis: window.speechSynthesis || null,
    makeUtterance: (text) => new SpeechSynthesisUtterance(text),
    store: remembered,
  });
  readAloud.addEventListener('change', followReadAloud);
  onLanguageChange(followReadAloud);
  $('menu-aloud').addEventListener('click', toggleReadAloud);
  $('menu-voice').addEventListener('change', (event) => readAloud.setVoice(event.target.value));
  $('menu-rate').addEventListener('change', (event) => readAloud.setRate(Number(event.target.value)));
  followReadAloud();
}

// The canvas scaled by CSS to fit (its shape from the player's picture size, set at create); at a
// whole number of device pixels per picture pixel it is drawn crisp, otherwise smoothed.
function fitPicture() {
  const canvas = $('screen');
  const fit = () => {
    canvas.style.setProperty('--picture-aspect', `${canvas.width} / ${canvas.height}`);
    const width = canvas.getBoundingClientRect().width;
    if (width <= 0) return;
    const scale = (width * window.devicePixelRatio) / canvas.width;
    canvas.classList.toggle('crisp', Math.abs(scale - Math.round(scale)) < 0.01);
  };
  new ResizeObserver(fit).observe(canvas);
  canvas.addEventListener('vestrelcreate', fit);
}

// Wires the stage once. `backToStart` is called when the reader leaves the story from the menu.
export function setUpStage({ store, backToStart }) {
  remembered = store;
  leave = backToStart;
  fitPicture();
  setUpLinesBeneath({ store, onLanguageChange });
  setUpReadAloud();
  setUpAuto();
  setUpHistory(() => player);
  $('screen').addEventListener('vestrelpage', onPageShown);
  new MutationObserver(followCover).observe($('menu-panel'), { attributes: true, attributeFilter: ['hidden'] });
  new MutationObserver(followCover).observe($('history'), { attributes: true, attributeFilter: ['open'] });
  // The reader's keys or wheel asked for what the page does itself.
  $('screen').addEventListener('vestrelaction', ({ detail }) => {
    if (detail.action === 'toggleReadAloud') toggleReadAloud();
  });
  document.addEventListener('keydown', () => { keyboardUsed = true; }, { capture: true });
  document.addEventListener('pointerdown', () => { keyboardUsed = false; }, { capture: true });

  $('menu-button').addEventListener('click', () => (menuOpen() ? closeMenu() : openMenu()));
  $('menu-back').addEventListener('click', () => {
    closeMenu({ focus: false });
    leave();
  });
  // The story so far comes from the program, which reads it as the pages were shown.
  $('menu-history').addEventListener('click', () => {
    closeMenu({ focus: false });
    if (player) player.webWindow.act('openHistory');
  });
  $('menu-still').addEventListener('click', () => {
    remembered.setStillPictures(!stillPictures());
    followStillPictures();
  });
  reducedMotion.addEventListener('change', followStillPictures);
  $('menu-fullscreen').hidden = !document.fullscreenEnabled;
  $('menu-fullscreen').addEventListener('click', () => {
    closeMenu();
    toggleFullscreen();
  });
  document.addEventListener('fullscreenchange', showFullscreenState);

  // The menu's presses are the menu's, never a page turn (the strip around its button is the stage's);
  // with the menu open, a press elsewhere closes it and turns no page.
  const inMenu = (target) => $('menu-button').contains(target) || $('menu-panel').contains(target);
  for (const part of [$('menu-button'), $('menu-panel')]) part.addEventListener('pointerdown', (event) => event.stopPropagation());
  document.addEventListener('pointerdown', (event) => {
    if (!menuOpen() || inMenu(event.target)) return;
    event.stopPropagation();
    event.preventDefault();
    closeMenu({ focus: false });
  }, { capture: true });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && menuOpen()) {
      event.preventDefault();
      closeMenu();
    }
  });
  followStillPictures();
}

// What the player is created with for the stage: where presses turn the page, and the still-pictures
// choice and the pace of pages turning by themselves at start.
export function stageOptions() {
  return { inputArea: $('stage'), still: stillPictures(), autoPace: remembered.autoPace() ?? 0 };
}

// The stage for a story starting to play: an empty history and live region. A reader on the keyboard
// finds the focus on the picture; for others nothing has it (a focus ring would frame the picture),
// and the keys that turn the page work all the same.
export function enterStage(playing) {
  player = playing;
  lastLines = null;
  followAuto(false);
  show($('page-text'), '');
  showLinesBeneath([]);
  showFullscreenState();
  followStillPictures();
  if (keyboardUsed) $('screen').focus();
  else document.activeElement?.blur();
}

// The stage left (the story ended, failed or was left): menu and history closed, full screen ended.
export function leaveStage() {
  player = null;
  readAloud.stop();
  closeMenu({ focus: false });
  closeHistory();
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}
