// web/page/vestrel-page.js -- the page's entry: the reader's choices (folder, files, zip, a drop, the
// sample or ?story=NAME.zip) wired to the story sources (stories.js), the player (player.js), the
// screens (screens.js) and the stage (stage.js), one story at a time; the reader's place in each
// story and choices kept (remembered.js); the page in the reader's language (language.js); the
// offline copy (offline.js).
import { readArchiveInWorker } from './archive.js';
import { Progress } from './download.js';
import { currentLanguage, setUpLanguage, word } from './language.js';
import { keepOffline } from './offline.js';
import {
  LoadError, createPlayer, faceProgress, leavePlayer, loadFace, loadProgram, programProgress, runPlayer,
} from './player.js';
import { Remembered, storyKey } from './remembered.js';
import {
  askToContinue, canvas, enableChoices, say, showEnded, showLimit, showLoading, showScreen, showUpdate,
} from './screens.js';
import { enterStage, leaveStage, setUpStage, stageOptions } from './stage.js';
import {
  StoryError, fromAddress, fromArchiveFile, fromDatFiles, fromDrop, fromFolderPicker, kStoryCache, kStoryLimit, megabytes,
  storyScript, takeDrop,
} from './stories.js';
import { phrase } from './words.js';

const $ = (id) => document.getElementById(id);

const remembered = new Remembered(() => window.localStorage);

// One story at a time: while one loads or plays, another start is ignored.
let busy = false;
let lastFiles = null;
// Leaves the story that is playing (the stage menu's "back to the start"); nothing while none plays.
let leaveStory = () => {};

// What the story sources need of the page: the worker that reads archives, and the stories kept for
// offline reading (where the browser has caches for the page): kept in a cache of their own, found
// in any of the site's caches (the sample is among the page's own files).
async function sourceOptions(progress) {
  const kept = typeof caches === 'object' ? await caches.open(kStoryCache).catch(() => null) : null;
  const stories = kept && { match: (url) => caches.match(url), put: (url, response) => kept.put(url, response) };
  return { read: readArchiveInWorker, stories, online: () => navigator.onLine, progress };
}

// The key of the story in `files` (by the bytes of its dat/story.txt), and the page it starts at:
// where the reader stopped, when they choose to continue there.
async function startOfStory(files) {
  const script = storyScript(files);
  const key = script ? storyKey(new Uint8Array(await script.read())) : null;
  const turned = key ? remembered.turnedPages(key) : 0;
  return { key, startPage: turned > 0 ? await askToContinue(turned) : 1 };
}

// Runs the player on the stage until the story ends (resolves with its exit code) or the reader
// leaves it (null). The reader's place is kept as each page shows, and cleared when the story ends.
async function playOnStage(player, files, { key, startPage }) {
  const keepPlace = ({ detail }) => { if (key) remembered.setTurnedPages(key, detail.page - 1); };
  canvas().addEventListener('vestrelpage', keepPlace);
  leaveStory = () => leavePlayer(player);
  showScreen('stage');
  enterStage(player);
  try {
    const code = await runPlayer(player, files, { startPage });
    if (code === 0 && key) remembered.forgetPlace(key);
    return code;
  } finally {
    leaveStory = () => {};
    canvas().removeEventListener('vestrelpage', keepPlace);
    leaveStage();
  }
}

// Plays a story: getStory(options) resolves with a story of stories.js. The loading screen shows
// at once with the progress of the player, the font and the story; a story the page cannot use,
// or a player that cannot load, is said on the start screen; the end screen says how it ended.
async function play(getStory) {
  if (busy) return;
  busy = true;
  enableChoices(false);
  $('message').hidden = true;
  const storyProgress = new Progress();
  showLoading({ program: programProgress, face: faceProgress, story: storyProgress });
  let playing = false;
  // The screen that follows, shown once the choices are back (so that its button can take the focus).
  let next;
  try {
    const story = await getStory(await sourceOptions(storyProgress));
    const [player] = await Promise.all([
      createPlayer(canvas(), { ...stageOptions(), words: word, language: currentLanguage }), loadFace(),
    ]);
    const files = await story.files();
    storyProgress.set({ phase: 'done' });
    // A story is kept for offline reading only once it has been read whole.
    await story.keep().catch((error) => console.warn('The story was not kept for offline reading:', error.message));
    lastFiles = files;
    const start = await startOfStory(files);
    playing = true;
    const code = await playOnStage(player, files, start);
    next = code === null ? () => { say(null); $('play-sample').focus(); } : () => showEnded({ code });
  } catch (error) {
    if (error instanceof StoryError || error instanceof LoadError) next = () => say(error.phrase);
    else if (!playing) next = () => say(phrase('unreadable', { detail: error.message }));
    else next = () => showEnded({ error });
  } finally {
    document.title = 'Vestrel';
    busy = false;
    enableChoices(true);
  }
  next();
}

function start() {
  setUpLanguage(remembered);
  setUpStage({ store: remembered, backToStart: () => leaveStory() });
  showLimit(megabytes(kStoryLimit));
  showScreen('start');

  const picked = (input, read) => input.addEventListener('change', () => {
    // The chosen files, taken before the input is emptied for the next choice.
    const chosen = [...(input.files || [])];
    if (chosen.length > 0) play((options) => read(chosen, options));
    input.value = '';
  });
  picked($('choose-folder'), fromFolderPicker);
  picked($('choose-files'), fromDatFiles);
  picked($('choose-zip'), (chosen, options) => fromArchiveFile(chosen[0], options));
  // The file pickers open from real buttons, which the keyboard reaches.
  for (const [button, input] of [['open-folder', 'choose-folder'], ['open-files', 'choose-files'], ['open-zip', 'choose-zip']]) {
    $(button).addEventListener('click', () => $(input).click());
  }
  $('play-sample').addEventListener('click', () => play((options) => fromAddress('sample.zip', document.baseURI, options)));
  $('play-again').addEventListener('click', () => play(async () => ({ files: async () => lastFiles, keep: async () => {} })));
  $('choose-another').addEventListener('click', () => {
    say(null);
    $('play-sample').focus();
  });

  // A drop anywhere on the start or end screen plays what was dropped.
  let dragDepth = 0;
  const accepting = () => !busy;
  document.addEventListener('dragenter', (event) => {
    if (!accepting()) return;
    event.preventDefault();
    dragDepth += 1;
    $('drop-hint').hidden = false;
  });
  document.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) $('drop-hint').hidden = true;
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    $('drop-hint').hidden = true;
    // What was dropped can be read only while the drop is handled: it is taken now.
    if (accepting()) {
      const dropped = takeDrop(event.dataTransfer);
      play((options) => fromDrop(dropped, options));
    }
  });

  // The player and the face come at once, while the reader chooses; the offline copy is made
  // once they are here, so that its downloads do not compete with them.
  Promise.allSettled([loadProgram(), loadFace()]).then(() => keepOffline(showUpdate));

  const story = new URLSearchParams(location.search).get('story');
  if (story) play((options) => fromAddress(story, document.baseURI, options));
}

if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  setUpLanguage(remembered);
  say(phrase('noWebAssembly'));
  enableChoices(false);
} else {
  start();
}
