// web/page/screens.js -- the page's screens: the start screen with its message line, the loading
// screen with the progress of each part (and Cancel), the question whether to continue where the
// reader stopped, the stage with the picture, the screen that says how the story ended, and the
// notice of a new version. Their words come from words.js, in the page's language (language.js).
import { show } from './language.js';
import { megabytes } from './stories.js';
import { phrase } from './words.js';

// A size as the loading screen shows it: KiB below a MiB, then MiB.
const amount = (bytes) => (bytes < 1024 * 1024 ? `${Math.ceil(bytes / 1024)} KiB` : megabytes(bytes));

const $ = (id) => document.getElementById(id);

const kScreens = ['start', 'loading', 'continue', 'stage', 'ended'];
// What stops the loading screen's rows from following their progress.
const unwatch = [];

export function showScreen(name) {
  if (name !== 'loading') for (const stop of unwatch.splice(0)) stop();
  for (const screen of kScreens) $(screen).hidden = screen !== name;
}

// A message on the start screen (a phrase of words.js, or plain text; none for null), which is shown,
// and taken to: it has the focus and is in view, below the choices on a small screen too.
export function say(said) {
  const message = $('message');
  show(message, said || '');
  message.hidden = !said;
  showScreen('start');
  if (!said) return;
  message.focus({ preventScroll: true });
  message.scrollIntoView({ block: 'center' });
}

// How the page's own offline copy stands (offline.js's 'ready' or 'failed'; null: not yet), on the
// start screen: offline reading is promised once the copy is complete.
export function sayPageOffline(state) {
  const line = $('offline-state');
  show(line, state ? phrase(state === 'ready' ? 'offlineReady' : 'offlineFailed') : '');
  line.hidden = !state;
}

// Whether the story playing is kept for offline reading (offline.js's 'kept', 'tooLarge', 'notKept';
// null: nothing to say), in the stage's menu.
export function sayOffline(state) {
  const line = $('story-offline');
  const words = { kept: 'storyKept', tooLarge: 'storyNotKept', notKept: 'storyKeepFailed' };
  show(line, state ? phrase(words[state]) : '');
  line.hidden = !state;
}

// The start and end screens' choices: taken away while a story loads or plays.
export function enableChoices(enabled) {
  for (const control of document.querySelectorAll('#start .choices button, #ended .choices button')) {
    control.disabled = !enabled;
  }
}

// What a part's progress (download.js) says, and how full its bar is (null: not known).
function describe(progress) {
  const { phase, received, total } = progress;
  switch (phase) {
    case 'downloading':
      return total > 0
        ? [phrase('receivedOf', { received: amount(received), total: amount(total) }), received / total]
        : [phrase('received', { received: amount(received) }), null];
    case 'unpacking':
      return [phrase('unpacking', { received: amount(received), total: amount(total) }), total > 0 ? received / total : null];
    case 'done':
      return [phrase('ready'), 1];
    case 'failed':
      return [phrase('failed'), 0];
    default:
      return [phrase('waiting'), null];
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
    show(label, phrase(name));
    const bar = document.createElement('progress');
    bar.max = 1;
    bar.dataset.wordLabel = name;
    bar.setAttribute('aria-label', label.textContent);
    const detail = document.createElement('span');
    detail.className = 'detail';
    const update = () => {
      const [words, share] = describe(progress);
      show(detail, words);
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

// Asks whether to continue a story at `page`, where the reader stopped (the program offers it):
// resolves with true to continue there, false to start at the first page.
export function askToContinue(page) {
  show($('continue-detail'), phrase('continueDetail', { turned: page - 1 }));
  show($('continue-reading'), phrase('continueFrom', { page }));
  showScreen('continue');
  $('continue-reading').focus();
  return new Promise((resolve) => {
    const answer = (yes) => () => {
      $('continue-reading').onclick = null;
      $('start-over').onclick = null;
      resolve(yes);
    };
    $('continue-reading').onclick = answer(true);
    $('start-over').onclick = answer(false);
  });
}

// The end screen: the story ended with `code`, or the player stopped with `error`.
export function showEnded({ code = 0, error = null }) {
  const detail = $('ended-detail');
  if (error) {
    show($('ended-title'), phrase('stopped'));
    show(detail, phrase('wentWrong', { detail: error && error.message ? error.message : String(error) }));
  } else {
    show($('ended-title'), phrase('ended'));
    show(detail, code === 0 ? '' : phrase('exitCode', { code }));
  }
  detail.hidden = !detail.textContent;
  showScreen('ended');
  $('play-again').focus();
}

// The room the notice of a new version takes at the bottom of the window (--update-space: the stage
// and the panels end above it), followed as it changes, and none once it is put away.
let noticeWatched = false;
function watchNoticeSpace() {
  if (noticeWatched) return;
  noticeWatched = true;
  const notice = $('update');
  new ResizeObserver(() => {
    const space = notice.hidden ? 0 : window.innerHeight - notice.getBoundingClientRect().top + 8;
    document.documentElement.style.setProperty('--update-space', `${Math.max(0, Math.ceil(space))}px`);
  }).observe(notice);
}

// The notice that a new version is ready: `reload` is called when the reader asks for it; "Not now"
// puts it away.
export function showUpdate(reload) {
  watchNoticeSpace();
  $('update').hidden = false;
  $('update-reload').disabled = false;
  $('update-reload').onclick = () => {
    $('update-reload').disabled = true;
    reload();
  };
  $('update-not-now').onclick = () => { $('update').hidden = true; };
}

export const canvas = () => $('screen');
