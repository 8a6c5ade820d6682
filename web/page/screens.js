// web/page/screens.js -- the page's screens: the start screen with its message line, the loading
// screen with the progress of each part, the stage with the picture, the screen that says how the
// story ended, and the notice of a new version.
import { megabytes } from './stories.js';

// A size as the loading screen shows it: KiB below a MiB, then MiB.
const amount = (bytes) => (bytes < 1024 * 1024 ? `${Math.ceil(bytes / 1024)} KiB` : megabytes(bytes));

const $ = (id) => document.getElementById(id);

// Every sentence this module says to the reader.
export const kText = {
  ended: () => 'The story has ended.',
  exitCode: (code) => `The player stopped with exit code ${code}.`,
  stopped: () => 'The player stopped.',
  wentWrong: (detail) => `Something went wrong: ${detail}`,
  program: () => 'The player',
  face: () => 'The font',
  story: () => 'The story',
  waiting: () => 'Waiting',
  received: (received) => `${amount(received)} received`,
  receivedOf: (received, total) => `${amount(received)} of ${amount(total)}`,
  unpacking: (received, total) => `Unpacking: ${amount(received)} of ${amount(total)}`,
  ready: () => 'Ready',
  failed: () => 'Failed',
};

const kScreens = ['start', 'loading', 'stage', 'ended'];
// What stops the loading screen's rows from following their progress.
const unwatch = [];

export function showScreen(name) {
  if (name !== 'loading') for (const stop of unwatch.splice(0)) stop();
  for (const screen of kScreens) $(screen).hidden = screen !== name;
}

// A message on the start screen (none for empty text), which is shown.
export function say(text) {
  const message = $('message');
  message.textContent = text;
  message.hidden = !text;
  showScreen('start');
}

// The size of the largest story, in the start screen's note.
export function showLimit(size) {
  $('limit').textContent = size;
}

// The start and end screens' choices: taken away while a story loads or plays.
export function enableChoices(enabled) {
  for (const control of document.querySelectorAll('.choices button, .choices input')) control.disabled = !enabled;
}

// What a part's progress (download.js) says in words, and how full its bar is (null: not known).
function describe(progress) {
  const { phase, received, total } = progress;
  switch (phase) {
    case 'downloading':
      return total > 0 ? [kText.receivedOf(received, total), received / total] : [kText.received(received), null];
    case 'unpacking':
      return [kText.unpacking(received, total), total > 0 ? received / total : null];
    case 'done':
      return [kText.ready(), 1];
    case 'failed':
      return [kText.failed(), 0];
    default:
      return [kText.waiting(), null];
  }
}

// The loading screen, at once, for the parts { program, face, story } (each a Progress), kept up to
// date as they change until the next screen is shown.
export function showLoading(parts) {
  for (const stop of unwatch.splice(0)) stop();
  const rows = $('loading-rows');
  rows.replaceChildren();
  for (const [name, progress] of Object.entries(parts)) {
    const label = document.createElement('span');
    label.className = 'label';
    label.textContent = kText[name]();
    const bar = document.createElement('progress');
    bar.max = 1;
    bar.setAttribute('aria-label', kText[name]());
    const detail = document.createElement('span');
    detail.className = 'detail';
    const update = () => {
      const [words, share] = describe(progress);
      detail.textContent = words;
      if (share === null) bar.removeAttribute('value');
      else bar.value = share;
    };
    update();
    progress.addEventListener('change', update);
    unwatch.push(() => progress.removeEventListener('change', update));
    rows.append(label, bar, detail);
  }
  showScreen('loading');
  $('loading-title').focus();
}

// The end screen: the story ended with `code`, or the player stopped with `error`.
export function showEnded({ code = 0, error = null }) {
  const detail = $('ended-detail');
  if (error) {
    $('ended-title').textContent = kText.stopped();
    detail.textContent = kText.wentWrong(error && error.message ? error.message : error);
  } else {
    $('ended-title').textContent = kText.ended();
    detail.textContent = code === 0 ? '' : kText.exitCode(code);
  }
  detail.hidden = !detail.textContent;
  showScreen('ended');
  $('play-again').focus();
}

// The notice that a new version is ready; `reload` is called when the reader asks for it.
export function showUpdate(reload) {
  $('update').hidden = false;
  $('update-reload').onclick = () => {
    $('update-reload').disabled = true;
    reload();
  };
}

// The canvas is scaled by CSS to fit; at a whole number of device pixels per picture pixel it is
// drawn crisp, otherwise smoothed. Its size and shape are the player's (set when its window is made).
export function fitPicture() {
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

export const canvas = () => $('screen');
