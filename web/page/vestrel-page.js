// web/page/vestrel-page.js -- the page's entry: the reader's choices (folder, files, zip, a drop, the
// sample or ?story=NAME.zip) wired to the story sources (stories.js), the player (player.js) and the
// screens (screens.js); the service worker registered for offline use.
import { createPlayer, loadFace, loadProgram, nameDecoder, runPlayer } from './player.js';
import { canvas, disableChoices, fitPicture, say, showEnded, showLimit, showScreen } from './screens.js';
import {
  StoryError, fromAddress, fromDatFiles, fromDrop, fromFolderPicker, fromZipFile, kStoryLimit, megabytes,
} from './stories.js';

// Every sentence this module says to the reader.
const kText = {
  unreadable: (detail) => `The story could not be read: ${detail}`,
  noWebAssembly: () => 'This browser cannot run WebAssembly, which Vestrel needs. Try a current Firefox, Chrome, Edge or Safari.',
};

const $ = (id) => document.getElementById(id);

let lastStory = null;

// Gets the story (getStory resolves with a story of stories.js), then plays it in a fresh player
// and shows how it ended. A story the page cannot use is said on the start screen.
async function playAndReport(getStory) {
  let story;
  try {
    story = await getStory();
  } catch (error) {
    say(error instanceof StoryError ? error.message : kText.unreadable(error.message));
    return;
  }
  lastStory = story;
  $('message').hidden = true;
  let player;
  let files;
  try {
    [player] = await Promise.all([createPlayer(canvas()), loadFace()]);
    files = await story.files(nameDecoder(player));
  } catch (error) {
    if (error instanceof StoryError) {
      say(error.message);
      return;
    }
    showEnded({ error });
    return;
  }
  showScreen('stage');
  try {
    showEnded({ code: await runPlayer(player, files) });
  } catch (error) {
    showEnded({ error });
  }
  document.title = 'Vestrel';
}

function start() {
  showLimit(megabytes(kStoryLimit));
  fitPicture();
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('No offline copy:', error.message));
  }

  const picked = (input, read) => input.addEventListener('change', () => {
    const chosen = input.files;
    if (chosen && chosen.length > 0) playAndReport(() => read(chosen));
    input.value = '';
  });
  picked($('choose-folder'), fromFolderPicker);
  picked($('choose-files'), fromDatFiles);
  picked($('choose-zip'), (chosen) => fromZipFile(chosen[0]));
  $('play-sample').addEventListener('click', () => playAndReport(() => fromAddress('sample.zip', document.baseURI)));
  $('play-again').addEventListener('click', () => playAndReport(async () => lastStory));
  $('choose-another').addEventListener('click', () => say(''));

  // A drop anywhere on the start or end screen plays what was dropped.
  let dragDepth = 0;
  const accepting = () => $('stage').hidden;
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
    if (accepting()) playAndReport(() => fromDrop(event.dataTransfer));
  });

  // Fetch the player and the face while the reader chooses.
  loadProgram().catch(() => {});
  loadFace().catch(() => {});

  const story = new URLSearchParams(location.search).get('story');
  if (story) playAndReport(() => fromAddress(story, document.baseURI));
}

if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  say(kText.noWebAssembly());
  disableChoices();
} else {
  start();
}
