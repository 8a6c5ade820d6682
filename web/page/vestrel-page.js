// web/page/vestrel-page.js -- the page's entry: the reader's choices (folder, files, zip, a drop, the
// sample or ?story=) wired to the story sources (stories.js, published.js), read ahead (ahead.js), the
// player (player.js), the screens (screens.js) and the stage (stage.js), one story at a time; the
// reader's choices and what the program keeps (its record of the reader's place in each story) kept
// in the page's storage (remembered.js), and the program's question whether to continue asked on the
// page's screen; the page in the reader's language (language.js); the offline copy (offline.js) and
// the published story kept offline. A story loading or playing can be left: the loading screen's
// Cancel, the stage menu's way back and the browser's Back (each story has an entry in its history)
// return to the start screen.
import { withReadAhead } from './ahead.js';
import { useStoryFace } from './beneath.js';
import { Progress } from './download.js';
import { currentLanguage, setUpLanguage, word } from './language.js';
import { keepOffline, keepStoryOffline } from './offline.js';
import {
  LoadError, createPlayer, faceProgress, leavePlayer, loadFace, loadProgram, loadStoryFace, openStory, programProgress,
  runPlayer, storyKey, storyPictures,
} from './player.js';
import { kSample } from './page-facts.js';
import { Remembered } from './remembered.js';
import { fromSample } from './sample.js';
import {
  askToContinue, canvas, enableChoices, say, sayOffline, sayPageOffline, showEnded, showLoading, showScreen, showUpdate,
} from './screens.js';
import { enterStage, focusStage, leaveStage, setUpStage, stageOptions } from './stage.js';
import {
  StoryError, archiveFailure, browserSaid, fromArchiveFile, fromDatFiles, fromDrop, fromFolderPicker, kStoryCache, takeDrop,
} from './stories.js';
import { phrase } from './words.js';

const $ = (id) => document.getElementById(id);

const remembered = new Remembered(() => window.localStorage);

// One story at a time: while one loads or plays, another start is ignored.
let busy = false;
// The source of the story played last, for "Play it again", which reads it again from where it is kept.
let lastSource = null;
// Leaves the story that loads or plays (Cancel, the stage menu's "back to the start", Back); nothing
// while none does.
let leaveStory = () => {};
// Resolves once no story is on its way: at once while none loads, else at its first frame or when
// it cannot play.
let storyArrived = Promise.resolve();

// Resolves as `value` (a promise or not) does, or rejects with an AbortError as soon as `signal` aborts.
function until(value, signal) {
  return new Promise((resolve, reject) => {
    const abort = () => reject(new DOMException('The reader left the story.', 'AbortError'));
    if (signal.aborted) abort();
    signal.addEventListener('abort', abort, { once: true });
    Promise.resolve(value).then(resolve, reject).finally(() => signal.removeEventListener('abort', abort));
  });
}

// The entry a story has in the browser's history: pushed as it starts loading, gone back from when
// the start screen shows again, so that Back on a story (or its end screen) returns to the start.
let storyEntry = false;
function pushStoryEntry() {
  if (storyEntry) return;
  history.pushState({ vestrelStory: true }, '');
  storyEntry = true;
}

// The start screen again, with a message (a phrase) or none.
function backToStart(message = null) {
  if (storyEntry) {
    storyEntry = false;
    history.back();
  }
  say(message);
  if (!message) $('play-sample').focus();
}

// The archive reader's side of the page, loaded when a story comes as an archive.
const openArchive = async (...given) => (await import('./archive-reader.js')).openArchive(...given);

// What the story sources need of the page: the archive reader's worker, and the stories kept for
// offline reading (where the browser has caches for the page): kept in a cache of their own, found
// in any of the site's caches (the sample is among the page's own files). `onBroken` hears when an
// archive's reader had to be ended while the story played.
async function sourceOptions(progress, signal, onBroken) {
  const kept = typeof caches === 'object' ? await caches.open(kStoryCache).catch(() => null) : null;
  const stories = kept && { match: (url) => caches.match(url), put: (url, response) => kept.put(url, response) };
  return { openArchive, stories, online: () => navigator.onLine, progress, signal, onBroken };
}

// Where the program keeps what it remembers between visits (the reader's place in each story, which
// it records as pages turn and forgets at the end): the page's storage.
const programState = {
  read: (item) => remembered.programItem(item),
  write: (item, text) => {
    remembered.setProgramItem(item, text);
    return true;
  },
  remove: (item) => {
    remembered.removeProgramItem(item);
    return true;
  },
};

// The program's question whether to continue the story at `page`, asked on the page's own screen;
// the stage again once it is answered.
async function askWhereToStart(page) {
  const yes = await askToContinue(page);
  showScreen('stage');
  focusStage();
  return yes;
}

// Runs the player on the stage until the story ends (resolves with its exit code) or the reader
// leaves it (null, once `signal` aborts).
async function playOnStage(player, signal) {
  signal.addEventListener('abort', () => leavePlayer(player), { once: true });
  showScreen('stage');
  enterStage(player);
  try {
    return await runPlayer(player);
  } finally {
    leaveStage();
  }
}

// Plays a story: getStory(options) resolves with a story source (stories.js). The loading screen
// shows at once with the progress of the player, the font and the story; a story the page cannot
// use, or a player that cannot load, is said on the start screen; the end screen says how it ended.
// Whenever the reader leaves it, the start screen shows.
async function play(getStory) {
  if (busy) return;
  busy = true;
  const left = new AbortController();
  leaveStory = () => left.abort();
  // Why the story had to stop while it played (its archive's reader ended, a piece of the face the
  // program asked for could not be fetched), said on the start screen.
  let broken = null;
  const onBroken = (error) => {
    broken = archiveFailure(error);
    left.abort();
  };
  pushStoryEntry();
  enableChoices(false);
  $('message').hidden = true;
  sayOffline(null);
  const storyProgress = new Progress();
  showLoading({ program: programProgress, face: faceProgress, story: storyProgress });
  let arrived;
  storyArrived = new Promise((resolve) => { arrived = resolve; });
  canvas().addEventListener('vestrelframe', arrived, { once: true });
  let playing = false;
  let source = null;
  // The screen that follows, shown once the choices are back (so that its button can take the focus).
  let next;
  try {
    const given = await until(getStory(await sourceOptions(storyProgress, left.signal, onBroken)), left.signal);
    lastSource = given;
    source = withReadAhead(given);
    const player = await until(createPlayer(canvas(), source, {
      ...stageOptions(), words: word, language: currentLanguage, state: programState, askToContinue: askWhereToStart,
      // A piece of the face the program asked for that cannot be fetched ends the story with its message.
      faceFailed: (error) => {
        broken = error;
        left.abort();
      },
    }), left.signal);
    const script = await until(openStory(player), left.signal);
    // The pieces of the face the story's text likely needs, fetched before the program runs (it asks
    // for any more it needs itself, before its first page).
    const face = await until(loadStoryFace(source, script, storyProgress), left.signal);
    useStoryFace(face);
    const key = await until(storyKey(player, face), left.signal);
    // A published story the reader keeps comes whole for offline reading after its first page: its
    // archive, or the files its script names.
    const files = key && given.keepRest ? ['dat/story.txt', ...(await until(storyPictures(player), left.signal))] : [];
    playing = true;
    storyArrived.then(() => keepStoryOffline(given, files, sayOffline)).catch(() => {});
    const code = await playOnStage(player, left.signal);
    next = code === null ? () => backToStart(broken && broken.phrase) : () => showEnded({ code });
  } catch (error) {
    if (broken) next = () => backToStart(broken.phrase);
    else if (left.signal.aborted) next = () => backToStart();
    else if (error instanceof StoryError || error instanceof LoadError) next = () => backToStart(error.phrase);
    else if (!playing) next = () => backToStart(phrase('unreadable', { detail: browserSaid(error) }));
    else next = () => showEnded({ error });
  } finally {
    source?.close();
    document.title = 'Vestrel';
    leaveStory = () => {};
    busy = false;
    canvas().removeEventListener('vestrelframe', arrived);
    arrived();
    enableChoices(true);
  }
  next();
}

function start() {
  setUpLanguage(remembered);
  setUpStage({ store: remembered, backToStart: () => leaveStory() });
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
  $('play-sample').addEventListener('click', () => play((options) => fromSample(kSample, document.baseURI, options)));
  $('play-again').addEventListener('click', () => play((options) => lastSource.again(options)));
  $('choose-another').addEventListener('click', () => backToStart());
  $('loading-cancel').addEventListener('click', () => leaveStory());
  // Back from a story (loading, asking, playing or ended) returns to the start screen.
  window.addEventListener('popstate', () => {
    if (!storyEntry) return;
    storyEntry = false;
    if (busy) leaveStory();
    else backToStart();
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

  // The player and the face's everyday characters come at once, while the reader chooses; the
  // offline copy (every file of the page, every piece of the face) is made once they are here and
  // no story is on its way, so that its downloads do not compete with a first frame.
  Promise.allSettled([loadProgram(), loadFace()]).then(() => storyArrived).then(() => keepOffline(showUpdate, sayPageOffline));

  const story = new URLSearchParams(location.search).get('story');
  // A published story's source, loaded when the page is linked with one.
  if (story) play(async (options) => (await import('./published.js')).fromAddress(story, document.baseURI, options));
}

if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  setUpLanguage(remembered);
  say(phrase('noWebAssembly'));
  enableChoices(false);
} else {
  start();
}
