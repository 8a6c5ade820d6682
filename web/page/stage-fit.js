// web/page/stage-fit.js -- the picture fitted to the screen: the canvas scaled by CSS to the stage
// (its shape from the player's picture size), drawn crisp at a whole number of device pixels per
// picture pixel and smoothed otherwise; and full screen from the menu, turned landscape where the
// browser lets a page lock its orientation in full screen.
import { closeMenu } from './stage-menu.js';
import { showsCrisp } from './fitting.js';
import { word } from './language.js';

const $ = (id) => document.getElementById(id);

function fitPicture() {
  const canvas = $('screen');
  const fit = () => {
    canvas.style.setProperty('--picture-aspect', `${canvas.width} / ${canvas.height}`);
    const shownWidth = canvas.getBoundingClientRect().width;
    if (shownWidth <= 0) return;
    canvas.classList.toggle('crisp', showsCrisp({ shownWidth, pixelRatio: window.devicePixelRatio, pictureWidth: canvas.width }));
  };
  new ResizeObserver(fit).observe(canvas);
  canvas.addEventListener('vestrelcreate', fit);
}

// The menu's full screen entry says which way it goes.
export function showFullscreenState() {
  $('menu-fullscreen').dataset.word = document.fullscreenElement ? 'leaveFullscreen' : 'fullscreen';
  $('menu-fullscreen').textContent = word($('menu-fullscreen').dataset.word);
}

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

export function leaveFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}

// Wires the fitting and the menu's full screen entry once (hidden where the browser has none).
export function setUpFitting() {
  fitPicture();
  $('menu-fullscreen').hidden = !document.fullscreenEnabled;
  $('menu-fullscreen').addEventListener('click', () => {
    closeMenu();
    toggleFullscreen();
  });
  document.addEventListener('fullscreenchange', showFullscreenState);
}
