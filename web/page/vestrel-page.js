// web/page/vestrel-page.js -- the page's entry: the reader's choices (folder, files, zip, a drop, the
// sample or ?story=NAME.zip) wired to the story sources (stories.js), the player (player.js) and the
// screens (screens.js), one story at a time; the offline copy (offline.js).
import { Progress } from './download.js';
import { keepOffline } from './offline.js';
import {
  LoadError, createPlayer, faceProgress, loadFace, loadProgram, nameDecoder, programProgress, runPlayer,
} from './player.js';
import {
  canvas, enableChoices, fitPicture, say, showEnded, showLimit, showLoading, showScreen, showUpdate,
} from './screens.js';
import {
  StoryError, fromAddress, fromDatFiles, fromDrop, fromFolderPicker, fromZipFile, kStoryCache, kStoryLimit, megabytes,
  takeDrop,
} from './stories.js';
import { unzipInWorker } from './unzip.js';

// Every sentence this module says to the reader.
const kText = {
  unreadable: (detail) => `The story could not be read: ${detail}`,
  noWebAssembly: () => 'This browser cannot run WebAssembly, which Vestrel needs. Try a current Firefox, Chrome, Edge or Safari.',
};

const $ = (id) => document.getElementById(id);

// One story at a time: while one loads or plays, another start is ignored.
let busy = false;
let lastFiles = null;

// What the story sources need of the page: the worker that unpacks zips, and the stories kept for
// offline reading (where the browser has caches for the page): kept in a cache of their own, found
// in any of the site's caches (the sample is among the page's own files).
async function sourceOptions(progress) {
  const kept = typeof caches === 'object' ? await caches.open(kStoryCache).catch(() => null) : null;
  const stories = kept && { match: (url) => caches.match(url), put: (url, response) => kept.put(url, response) };
  return { unzip: unzipInWorker, stories, online: () => navigator.onLine, progress };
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
  try {
    const story = await getStory(await sourceOptions(storyProgress));
    const [player] = await Promise.all([createPlayer(canvas()), loadFace()]);
    const files = await story.files(nameDecoder(player));
    storyProgress.set({ phase: 'done' });
    // A story is kept for offline reading only once it has been read whole.
    await story.keep().catch((error) => console.warn('The story was not kept for offline reading:', error.message));
    lastFiles = files;
    showScreen('stage');
    const code = await runPlayer(player, files);
    if (code === null) say('');
    else showEnded({ code });
  } catch (error) {
    if (error instanceof StoryError || error instanceof LoadError) say(error.message);
    else if ($('stage').hidden) say(kText.unreadable(error.message));
    else showEnded({ error });
  } finally {
    document.title = 'Vestrel';
    busy = false;
    enableChoices(true);
  }
}

function start() {
  showLimit(megabytes(kStoryLimit));
  fitPicture();

  const picked = (input, read) => input.addEventListener('change', () => {
    // The chosen files, taken before the input is emptied for the next choice.
    const chosen = [...(input.files || [])];
    if (chosen.length > 0) play((options) => read(chosen, options));
    input.value = '';
  });
  picked($('choose-folder'), fromFolderPicker);
  picked($('choose-files'), fromDatFiles);
  picked($('choose-zip'), (chosen, options) => fromZipFile(chosen[0], options));
  $('play-sample').addEventListener('click', () => play((options) => fromAddress('sample.zip', document.baseURI, options)));
  $('play-again').addEventListener('click', () => play(async () => ({ files: async () => lastFiles, keep: async () => {} })));
  $('choose-another').addEventListener('click', () => say(''));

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
  say(kText.noWebAssembly());
  enableChoices(false);
} else {
  start();
}
