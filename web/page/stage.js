// web/page/stage.js -- the stage around the player's canvas, put together from its features: the
// picture fitted to the screen and full screen (stage-fit.js), the menu (stage-menu.js) with its
// entries (back to the start, the page before and pages turning by themselves with their pace,
// stage-auto.js; full screen; the story so far, history.js; still pictures; the size of the text
// beneath the picture, beneath.js; reading aloud, stage-aloud.js; the language). Here: the text of
// each page shown into a polite live region, beneath the picture and to the reading aloud; the
// still-pictures choice (the reader's, by default the browser's reduced motion) handed to the player,
// which also hears while the menu or the history covers the picture.
import { setUpLinesBeneath, showLines, showLinesBeneath } from './beneath.js';
import { closeHistory, setUpHistory } from './history.js';
import { onLanguageChange, show } from './language.js';
import { followAuto, setUpAuto } from './stage-auto.js';
import { forgetShownPage, readShownPage, setUpReadAloud, stopReading } from './stage-aloud.js';
import { leaveFullscreen, setUpFitting, showFullscreenState } from './stage-fit.js';
import { closeMenu, menuOpen, setUpMenu } from './stage-menu.js';
import { phrase } from './words.js';

const $ = (id) => document.getElementById(id);
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

let remembered = null;
let leave = () => {};
let player = null;
const playing = () => player;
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

// A page shown by the player: its lines to the live region (read out by a screen reader as the page
// turns), beneath the picture and to the reading aloud.
function onPageShown({ detail }) {
  const region = $('page-text');
  if (detail.lines.length === 0) show(region, phrase('noText'));
  else showLines(region, detail.lines);
  showLinesBeneath(detail.lines);
  readShownPage(detail.lines);
}

// The menu or the story so far over the picture: the program holds pages turning by themselves
// meanwhile, and gives the page its whole wait once they are gone.
function followCover() {
  if (player) player.webWindow.setCovered(menuOpen() || $('history').open);
}

// Wires the stage once. `backToStart` is called when the reader leaves the story from the menu.
export function setUpStage({ store, backToStart }) {
  remembered = store;
  leave = backToStart;
  setUpFitting();
  setUpLinesBeneath({ store, onLanguageChange });
  setUpReadAloud({ store, playing });
  setUpAuto({ store, playing });
  setUpHistory(playing);
  $('screen').addEventListener('vestrelpage', onPageShown);
  new MutationObserver(followCover).observe($('history'), { attributes: true, attributeFilter: ['open'] });
  document.addEventListener('keydown', () => { keyboardUsed = true; }, { capture: true });
  document.addEventListener('pointerdown', () => { keyboardUsed = false; }, { capture: true });

  setUpMenu({ onCoverChange: followCover });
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
export function enterStage(playingNow) {
  player = playingNow;
  forgetShownPage();
  followAuto(false);
  show($('page-text'), '');
  showLinesBeneath([]);
  showFullscreenState();
  followStillPictures();
  focusStage();
}

// The stage shown again after a question of the program's (whether to continue): the focus as a
// story starting finds it.
export function focusStage() {
  if (keyboardUsed) $('screen').focus();
  else document.activeElement?.blur();
}

// The stage left (the story ended, failed or was left): menu and history closed, full screen ended.
export function leaveStage() {
  player = null;
  stopReading();
  closeMenu({ focus: false });
  closeHistory();
  leaveFullscreen();
}
