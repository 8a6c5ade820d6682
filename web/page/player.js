// web/page/player.js -- the player's life cycle: the program (vestrel.js and vestrel.wasm) and the face
// fetched once, with their progress; a fresh instance of the program for each story; the story
// copied into its file system; its main run to the end; its window closed for good afterwards.
import { Progress, readBody } from './download.js';
import { kFace } from './page-facts.js';
import { explainPlayerMessage, phrase } from './words.js';

const kStoryFolder = '/story';

// A failure to load the program or the face, with what the reader can do about it (a phrase of
// words.js, worded when shown).
export class LoadError extends Error {
  constructor(key, values) {
    super(`${key}: ${JSON.stringify(values)}`);
    this.phrase = phrase(key, values);
  }
}

// How far the program and the face have come, for the loading screen.
export const programProgress = new Progress();
export const faceProgress = new Progress();

let program = null;
let face = null;

// A file of the page, fetched fresh (revalidated: a service worker answers from its cache) with
// its progress; `failures` names the words of what can go wrong.
async function fetchPageFile(name, progress, failures) {
  let response;
  try {
    response = await fetch(new URL(name, import.meta.url), { cache: 'no-cache' });
  } catch (error) {
    throw new LoadError(failures.unreachable, { detail: error.message });
  }
  if (!response.ok) throw new LoadError(failures.status, { status: `${response.status} ${response.statusText}`.trim() });
  try {
    return await readBody(response, { progress });
  } catch (error) {
    throw new LoadError(failures.unreachable, { detail: error.message });
  }
}

// Runs `load`; its progress says 'done' or 'failed' at the end.
function tracked(load, progress) {
  const promise = load();
  promise.then(() => progress.set({ phase: 'done' }), () => progress.set({ phase: 'failed' }));
  return promise;
}

// The program's JavaScript and its compiled module, fetched once (again after a failure).
export function loadProgram() {
  if (!program) {
    program = tracked(async () => {
      const [script, module] = await Promise.all([
        import('./vestrel.js').catch((error) => { throw new LoadError('scriptRefused', { detail: error.message }); }),
        fetchPageFile('vestrel.wasm', programProgress, { unreachable: 'programUnreachable', status: 'programStatus' })
          .then((bytes) => WebAssembly.compile(bytes)
            .catch((error) => { throw new LoadError('programRefused', { detail: error.message }); })),
      ]);
      return { createVestrel: script.default, module };
    }, programProgress);
    program.catch(() => { program = null; });
  }
  return program;
}

// The face's bytes. The site keeps it gzip-compressed; a server that sent it with
// Content-Encoding: gzip has unpacked it already.
async function unpackFace(bytes) {
  if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes;
  const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(unpacked).arrayBuffer());
}

// The face the text is drawn in, as bytes, fetched once (again after a failure).
export function loadFace() {
  if (!face) {
    face = tracked(async () => {
      const bytes = await fetchPageFile(kFace.url, faceProgress, { unreachable: 'faceUnreachable', status: 'faceStatus' });
      return unpackFace(bytes).catch((error) => { throw new LoadError('faceUnreachable', { detail: error.message }); });
    }, faceProgress);
    face.catch(() => { face = null; });
  }
  return face;
}

// A fresh instance of the program drawing on `canvas`, not started yet. `inputArea` is where presses
// turn the page, `still` the still-pictures choice at start, `words(key)` the page's words now (for
// the boxes' button and the English line under a known message of the player on the English page).
// Rejects with a LoadError when the module cannot be instantiated (the program's own loader would
// wait for ever).
export async function createPlayer(canvas, { inputArea = canvas, still = false, words, language } = {}) {
  const { createVestrel, module } = await loadProgram();
  let refuse;
  const refused = new Promise((resolve, reject) => { refuse = reject; });
  const ready = createVestrel({
    canvas,
    inputArea,
    still,
    boxWords: (text) => ({ ok: words('boxOk'), explanation: language() === 'en' ? explainPlayerMessage(text) : '' }),
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module),
        (error) => refuse(new LoadError('programRefused', { detail: error.message })));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  return Promise.race([ready, refused]);
}

function parentOf(path) {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

// The arguments of the player's main: the program's name, then --page N for a later start page.
function mainArguments(player, startPage) {
  const words = ['vestrel', ...(startPage > 1 ? ['--page', String(startPage)] : [])];
  const pointers = words.map((text) => {
    const size = player.lengthBytesUTF8(text) + 1;
    const pointer = player._malloc(size);
    player.stringToUTF8(text, pointer, size);
    return pointer;
  });
  const argv = player._malloc(4 * (pointers.length + 1));
  player.HEAPU32.set([...pointers, 0], argv >> 2);
  return [pointers.length, argv];
}

// Leaves the story `player` is playing (for the reader's way back to the start): its window closes
// for good, the program stays suspended until it is dropped, and runPlayer resolves with null.
export function leavePlayer(player) {
  if (player.leave) player.leave();
}

// Copies the face and the story's files (each with `names` and `read`) into the player's file
// system and runs its main in the story folder, from `startPage` (a story with fewer pages stops at
// its last). Resolves with the exit code (null when the page left the story). However the program
// ends, its window is closed for good: no frame is drawn after.
export async function runPlayer(player, files, { startPage = 1 } = {}) {
  const left = new Promise((resolve) => { player.leave = () => resolve(null); });
  try {
    const fs = player.FS;
    fs.mkdirTree(parentOf(kFace.file));
    fs.writeFile(kFace.file, await loadFace());
    fs.mkdirTree(kStoryFolder);
    for (const file of files) {
      const path = [kStoryFolder, ...file.names].join('/');
      fs.mkdirTree(parentOf(path));
      fs.writeFile(path, new Uint8Array(await file.read()));
    }
    fs.chdir(kStoryFolder);
    const main = player.ccall('main', 'number', ['number', 'number'], mainArguments(player, startPage), { async: true });
    return await Promise.race([main, left]);
  } catch (error) {
    // The program leaves through exit(), which arrives here as its exit status.
    if (error && error.name === 'ExitStatus') return error.status;
    throw error;
  } finally {
    player.webWindow.close();
  }
}
