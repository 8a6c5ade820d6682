// web/page/vestrel-page.js -- the page around the player: picking a story (folder, files, zip, a drop,
// the sample or ?story=NAME.zip), copying it into the player's in-memory file system, running the
// player on the canvas and saying how it ended.
import createVestrel from './vestrel.js';
import { unzipSync } from './fflate.js';

// The largest story the page copies in: the player keeps it all in memory.
const kStoryLimit = 128 * 1024 * 1024;
const kStoryFolder = '/story';
// Where the player looks for its face (host/web/Font.cpp): Debian's place for IPAPGothic.
const kFaceFolder = '/usr/share/fonts/opentype/ipafont-gothic';
const kFaceFile = 'ipagp.ttf';

const $ = (id) => document.getElementById(id);

// A problem the reader can do something about, said on the page.
class StoryError extends Error {}

function megabytes(bytes) {
  const mebibytes = bytes / (1024 * 1024);
  return `${Number.isInteger(mebibytes) ? mebibytes : mebibytes.toFixed(1)} MiB`;
}

function showScreen(name) {
  for (const screen of ['start', 'stage', 'ended']) $(screen).hidden = screen !== name;
}

function say(text) {
  const message = $('message');
  message.textContent = text;
  message.hidden = !text;
  showScreen('start');
}

// --- The story: files by their path relative to the story folder --------------------------------

// One file of a story: a relative path of names and a way to read its bytes.
function storyFile(path, size, read) {
  return { path, size, read };
}

// Paths as the player will see them: "/" between names, no empty, "." or ".." names (an archive
// cannot reach outside the story folder), no NUL.
function cleanPath(path) {
  const names = path.split(/[\\/]/).filter((name) => name !== '' && name !== '.');
  if (names.length === 0 || names.some((name) => name === '..' || name.includes('\0'))) return null;
  return names;
}

// The story folder is the one that holds dat/. A folder or zip that holds one folder around it
// (lantern/dat/story.txt) is taken from inside that folder.
function storyRoot(files) {
  const hasDat = (list) => list.some((file) => file.names.length > 1 && file.names[0].toLowerCase() === 'dat');
  if (hasDat(files)) return files;
  const tops = new Set(files.map((file) => (file.names.length > 1 ? file.names[0] : '')));
  if (tops.size === 1 && !tops.has('')) {
    const inner = files.map((file) => ({ ...file, names: file.names.slice(1) }));
    if (hasDat(inner)) return inner;
  }
  return files;
}

function checkSize(files) {
  const total = files.reduce((sum, file) => sum + file.size, 0);
  if (total > kStoryLimit) {
    throw new StoryError(`This story is ${megabytes(total)}, larger than the ${megabytes(kStoryLimit)} this page plays.`);
  }
}

function prepare(files) {
  const named = [];
  for (const file of files) {
    const names = cleanPath(file.path);
    if (names) named.push({ ...file, names });
  }
  if (named.length === 0) throw new StoryError('There are no files in what you chose.');
  checkSize(named);
  return storyRoot(named);
}

// A folder chosen with the folder picker: paths start with the chosen folder's name.
function fromFolderPicker(fileList) {
  return prepare([...fileList].map((file) =>
    storyFile(file.webkitRelativePath || file.name, file.size, () => file.arrayBuffer())));
}

// Files chosen one by one are the files of dat/.
function fromFilePicker(fileList) {
  return prepare([...fileList].map((file) => storyFile(`dat/${file.name}`, file.size, () => file.arrayBuffer())));
}

// The player's own conversion of code page 932 names, for zip entries not marked as UTF-8.
let nameConverter = null;

async function fromZip(bytes) {
  const data = new Uint8Array(bytes);
  if (data.length < 4 || data[0] !== 0x50 || data[1] !== 0x4b) {
    throw new StoryError('This file is not a zip archive. Choose a .zip file, or the story folder itself.');
  }
  if (data.length > kStoryLimit) {
    throw new StoryError(`This zip is ${megabytes(data.length)}, larger than the ${megabytes(kStoryLimit)} this page plays.`);
  }
  const convert = nameConverter || (nameConverter = await loadNameConverter());
  const entries = [];
  let total = 0;
  let unpacked;
  try {
    unpacked = unzipSync(data, {
      filenameDecoder: convert,
      // Sizes from the archive's directory, checked before anything is unpacked.
      filter(entry) {
        if (entry.name.endsWith('/')) return false;
        total += entry.originalSize;
        if (total > kStoryLimit) {
          throw new StoryError(
            `This story unpacks to more than the ${megabytes(kStoryLimit)} this page plays.`);
        }
        entries.push(entry.name);
        return true;
      },
    });
  } catch (error) {
    if (error instanceof StoryError) throw error;
    throw new StoryError(`This zip archive is damaged and cannot be read (${error.message}).`);
  }
  return prepare(entries.map((name) => storyFile(name, unpacked[name].length, async () => unpacked[name])));
}

async function fromZipFile(file) {
  if (file.size > kStoryLimit) {
    throw new StoryError(`This zip is ${megabytes(file.size)}, larger than the ${megabytes(kStoryLimit)} this page plays.`);
  }
  return fromZip(await file.arrayBuffer());
}

// A zip of this site, by its address relative to the page.
async function fromAddress(address) {
  const url = new URL(address, document.baseURI);
  if (url.origin !== location.origin) {
    throw new StoryError('The page plays stories from its own site only.');
  }
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    throw new StoryError(`The story ${address} could not be fetched (${error.message}).`);
  }
  if (!response.ok) throw new StoryError(`The story ${address} could not be fetched (${response.status} ${response.statusText}).`);
  const length = Number(response.headers.get('Content-Length'));
  if (length > kStoryLimit) {
    throw new StoryError(`This zip is ${megabytes(length)}, larger than the ${megabytes(kStoryLimit)} this page plays.`);
  }
  return fromZip(await response.arrayBuffer());
}

// What was dropped: a folder (read through its entries), a zip, or the files of dat/.
async function fromDrop(dataTransfer) {
  const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (entries.some((entry) => entry.isDirectory)) {
    const files = [];
    for (const entry of entries) await collectEntry(entry, '', files);
    return prepare(files);
  }
  const files = [...dataTransfer.files];
  if (files.length === 1 && /\.zip$/i.test(files[0].name)) return fromZipFile(files[0]);
  return fromFilePicker(files);
}

async function collectEntry(entry, prefix, files) {
  const path = prefix + entry.name;
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    files.push(storyFile(path, file.size, () => file.arrayBuffer()));
    if (files.reduce((sum, f) => sum + f.size, 0) > kStoryLimit) checkSize(files);
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await collectEntry(child, `${path}/`, files);
  }
}

// --- The player ---------------------------------------------------------------------------------

let compiledPlayer = null;
let faceBytes = null;

function compilePlayer() {
  if (!compiledPlayer) {
    compiledPlayer = (async () => {
      const response = await fetch(new URL('vestrel.wasm', import.meta.url));
      if (!response.ok) throw new Error(`vestrel.wasm: ${response.status}`);
      return WebAssembly.compile(await response.arrayBuffer());
    })();
    compiledPlayer.catch(() => { compiledPlayer = null; });
  }
  return compiledPlayer;
}

async function loadFace() {
  if (!faceBytes) {
    const response = await fetch(new URL(`fonts/${kFaceFile}`, import.meta.url));
    if (!response.ok) throw new Error(`the font: ${response.status}`);
    faceBytes = new Uint8Array(await response.arrayBuffer());
  }
  return faceBytes;
}

// A fresh instance of the player module, not yet started.
async function instantiate(extra = {}) {
  const compiled = await compilePlayer();
  return createVestrel({
    canvas: $('screen'),
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    ...extra,
  });
}

async function loadNameConverter() {
  const player = await instantiate();
  return (bytes) => {
    const pointer = player._malloc(bytes.length + 1);
    player.HEAPU8.set(bytes, pointer);
    const converted = player._VestrelUtf8FromCp932(pointer, bytes.length);
    player._free(pointer);
    const name = player.UTF8ToString(converted);
    player._free(converted);
    return name;
  };
}

function makeFolders(fs, path) {
  let folder = '';
  for (const name of path.split('/').filter(Boolean)) {
    folder += `/${name}`;
    try {
      fs.mkdir(folder);
    } catch (error) {
      // It is there already.
    }
  }
}

let lastStory = null;

// Copies the story into a fresh player's file system and plays it; resolves with the exit code.
async function play(files) {
  lastStory = files;
  $('message').hidden = true;
  const [face] = await Promise.all([loadFace(), compilePlayer()]);
  const player = await instantiate();
  const fs = player.FS;
  makeFolders(fs, kFaceFolder);
  fs.writeFile(`${kFaceFolder}/${kFaceFile}`, face);
  makeFolders(fs, kStoryFolder);
  for (const file of files) {
    const folder = [kStoryFolder, ...file.names.slice(0, -1)].join('/');
    makeFolders(fs, folder);
    fs.writeFile(`${folder}/${file.names[file.names.length - 1]}`, new Uint8Array(await file.read()));
  }
  fs.chdir(kStoryFolder);
  showScreen('stage');
  fitCanvas();
  let code;
  try {
    code = await player.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
  } catch (error) {
    // The program leaves through exit(), which arrives here as its exit status.
    if (error && error.name === 'ExitStatus') {
      code = error.status;
    } else {
      player.webWindow.close();
      throw error;
    }
  }
  player.webWindow.close();
  return code;
}

async function playAndReport(getFiles) {
  let files;
  try {
    files = await getFiles();
  } catch (error) {
    say(error instanceof StoryError ? error.message : `The story could not be read: ${error.message}`);
    return;
  }
  try {
    const code = await play(files);
    $('ended-title').textContent = 'The story has ended.';
    $('ended-detail').hidden = code === 0;
    $('ended-detail').textContent = code === 0 ? '' : `The player stopped with exit code ${code}.`;
  } catch (error) {
    $('ended-title').textContent = 'The player stopped.';
    $('ended-detail').hidden = false;
    $('ended-detail').textContent = `Something went wrong: ${error && error.message ? error.message : error}`;
  }
  document.title = 'Vestrel';
  showScreen('ended');
  $('play-again').focus();
}

// --- The picture's size -------------------------------------------------------------------------

// CSS scales the canvas to fit; at a whole number of device pixels per picture pixel it is drawn
// crisp, otherwise smoothed.
function fitCanvas() {
  const canvas = $('screen');
  const scale = (canvas.getBoundingClientRect().width * window.devicePixelRatio) / canvas.width;
  canvas.classList.toggle('crisp', Math.abs(scale - Math.round(scale)) < 0.01);
}

// --- Start-up -----------------------------------------------------------------------------------

function start() {
  $('limit').textContent = megabytes(kStoryLimit);
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('No offline copy:', error.message));
  }
  window.addEventListener('resize', fitCanvas);

  const picked = (input, read) => input.addEventListener('change', () => {
    const chosen = input.files;
    if (chosen && chosen.length > 0) playAndReport(() => read(chosen));
    input.value = '';
  });
  picked($('choose-folder'), fromFolderPicker);
  picked($('choose-files'), fromFilePicker);
  picked($('choose-zip'), (chosen) => fromZipFile(chosen[0]));
  $('play-sample').addEventListener('click', () => playAndReport(() => fromAddress('sample.zip')));
  $('play-again').addEventListener('click', () => playAndReport(async () => lastStory));
  $('choose-another').addEventListener('click', () => {
    $('message').hidden = true;
    showScreen('start');
  });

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
  compilePlayer().catch(() => {});
  loadFace().catch(() => {});

  const story = new URLSearchParams(location.search).get('story');
  if (story) playAndReport(() => fromAddress(story));
}

if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  say('This browser cannot run WebAssembly, which Vestrel needs. Try a current Firefox, Chrome, Edge or Safari.');
  for (const control of document.querySelectorAll('.choices button, .choices input')) control.disabled = true;
} else {
  start();
}
