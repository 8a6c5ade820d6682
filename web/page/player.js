// web/page/player.js -- the player's life cycle: the program (vestrel.js and vestrel.wasm) and the face
// fetched once, with their progress; a fresh instance of the program for each story; the story
// copied into its file system; its main run to the end; its window closed for good afterwards.
import { Progress, readBody } from './download.js';
import { kFace } from './page-facts.js';

const kStoryFolder = '/story';

// Every sentence this module says to the reader.
export const kText = {
  programUnreachable: (detail) => `The player could not be downloaded (${detail}). Check the connection and try again.`,
  programStatus: (status) => `The player could not be downloaded (the site answered ${status}). Try again later.`,
  scriptRefused: (detail) => `The player's script could not be loaded (${detail}). Reload the page; if this ` +
    'happens again, tell the site\'s author that its server must send .js files as text/javascript.',
  programRefused: (detail) => `This browser could not start the player (${detail}). Reload the page; if this ` +
    'happens again, try a current Firefox, Chrome, Edge or Safari.',
  faceUnreachable: (detail) => `The font could not be downloaded (${detail}). Check the connection and try again.`,
  faceStatus: (status) => `The font could not be downloaded (the site answered ${status}). Try again later.`,
};

// A failure to load the program or the face, with what the reader can do about it.
export class LoadError extends Error {}

// How far the program and the face have come, for the loading screen.
export const programProgress = new Progress();
export const faceProgress = new Progress();

let program = null;
let face = null;

// A file of the page, fetched fresh (revalidated: a service worker answers from its cache) with
// its progress; `failures` words what can go wrong.
async function fetchPageFile(name, progress, failures) {
  let response;
  try {
    response = await fetch(new URL(name, import.meta.url), { cache: 'no-cache' });
  } catch (error) {
    throw new LoadError(failures.unreachable(error.message));
  }
  if (!response.ok) throw new LoadError(failures.status(`${response.status} ${response.statusText}`.trim()));
  try {
    return await readBody(response, { progress });
  } catch (error) {
    throw new LoadError(failures.unreachable(error.message));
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
        import('./vestrel.js').catch((error) => { throw new LoadError(kText.scriptRefused(error.message)); }),
        fetchPageFile('vestrel.wasm', programProgress, { unreachable: kText.programUnreachable, status: kText.programStatus })
          .then((bytes) => WebAssembly.compile(bytes).catch((error) => { throw new LoadError(kText.programRefused(error.message)); })),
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
      const bytes = await fetchPageFile(kFace.url, faceProgress, { unreachable: kText.faceUnreachable, status: kText.faceStatus });
      return unpackFace(bytes).catch((error) => { throw new LoadError(kText.faceUnreachable(error.message)); });
    }, faceProgress);
    face.catch(() => { face = null; });
  }
  return face;
}

// A fresh instance of the program drawing on `canvas`, not started yet. Rejects with a LoadError
// when the module cannot be instantiated (the program's own loader would wait for ever).
export async function createPlayer(canvas) {
  const { createVestrel, module } = await loadProgram();
  let refuse;
  const refused = new Promise((resolve, reject) => { refuse = reject; });
  const ready = createVestrel({
    canvas,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module),
        (error) => refuse(new LoadError(kText.programRefused(error.message))));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  return Promise.race([ready, refused]);
}

// The player's own conversion of a code page 932 name (bytes) into text.
export function nameDecoder(player) {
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

function parentOf(path) {
  return path.slice(0, path.lastIndexOf('/')) || '/';
}

// Leaves the story `player` is playing (for the reader's way back to the start): its window closes
// for good, the program stays suspended until it is dropped, and runPlayer resolves with null.
export function leavePlayer(player) {
  if (player.leave) player.leave();
}

// Copies the face and the story's files (each with `names` and `read`) into the player's file
// system and runs its main in the story folder. Resolves with the exit code (null when the page
// left the story). However the program ends, its window is closed for good: no frame is drawn after.
export async function runPlayer(player, files) {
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
    return await Promise.race([player.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true }), left]);
  } catch (error) {
    // The program leaves through exit(), which arrives here as its exit status.
    if (error && error.name === 'ExitStatus') return error.status;
    throw error;
  } finally {
    player.webWindow.close();
  }
}
