// web/page/player.js -- the player's life cycle: the program (vestrel.js and vestrel.wasm) and the
// pieces of the face a story needs fetched once each, with their progress; a fresh instance of the
// program for each story, which reads the story from the page's story source as it needs it (the
// program's side is host/web/PageStory.cpp); the face's pieces put in its file system, the story
// mounted and its key asked of the program; its main run to the end; its window closed for good
// afterwards.
import { Progress, gunzipped, joined, readBody, sharedProgress } from './download.js';
import { kFace } from './page-facts.js';
import { ScriptPieces, piecesOfCodes } from './pieces.js';
import { StoryError, browserSaid } from './stories.js';
import { explainPlayerMessage, phrase } from './words.js';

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
// Each piece of the face by its number, as a promise of its bytes.
const pieces = new Map();

// A file of the page, fetched fresh (revalidated: a service worker answers from its cache) with
// its progress; `failures` names the words of what can go wrong.
async function fetchPageFile(name, progress, failures) {
  let response;
  try {
    response = await fetch(new URL(name, import.meta.url), { cache: 'no-cache' });
  } catch (error) {
    throw new LoadError(failures.unreachable, { detail: browserSaid(error) });
  }
  if (!response.ok) throw new LoadError(failures.status, { status: `${response.status} ${response.statusText}`.trim() });
  try {
    return await readBody(response, { progress });
  } catch (error) {
    throw new LoadError(failures.unreachable, { detail: browserSaid(error) });
  }
}

// Runs `load`; its progress says 'done' or 'failed' at the end.
function tracked(load, progress) {
  const promise = load();
  promise.then(() => progress.set({ phase: 'done' }), () => progress.set({ phase: 'failed' }));
  return promise;
}

// A file of the page as the site keeps it, gzip-compressed, unpacked; `failure` names the words of
// a damaged one.
function unpacked(bytes, failure) {
  return gunzipped(bytes).catch((error) => { throw new LoadError(failure, { detail: browserSaid(error) }); });
}

// The program's JavaScript module, from its bytes.
async function importScript(bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
  try {
    return await import(url);
  } catch (error) {
    throw new LoadError('scriptRefused', { detail: browserSaid(error) });
  } finally {
    URL.revokeObjectURL(url);
  }
}

// The program's JavaScript and its compiled module, fetched once (again after a failure).
export function loadProgram() {
  if (!program) {
    program = tracked(async () => {
      const failures = { unreachable: 'programUnreachable', status: 'programStatus' };
      const [scriptProgress, moduleProgress] = sharedProgress(programProgress, 2);
      const [script, module] = await Promise.all([
        fetchPageFile('vestrel.js.gz', scriptProgress, failures)
          .then((bytes) => unpacked(bytes, 'programUnreachable')).then(importScript),
        fetchPageFile('vestrel.wasm.gz', moduleProgress, failures)
          .then((bytes) => unpacked(bytes, 'programUnreachable'))
          .then((bytes) => WebAssembly.compile(bytes)
            .catch((error) => { throw new LoadError('programRefused', { detail: browserSaid(error) }); })),
      ]);
      return { createVestrel: script.default, module };
    }, programProgress);
    program.catch(() => { program = null; });
  }
  return program;
}

// Fetches the face's piece `number` as { name, bytes } into `pieces` (where a failure removes it).
function fetchPiece(number, progress) {
  const name = kFace.pieces[number];
  const failures = { unreachable: 'faceUnreachable', status: 'faceStatus' };
  const piece = fetchPageFile(`${kFace.place}${name}.gz`, progress, failures)
    .then((bytes) => unpacked(bytes, 'faceUnreachable')).then((bytes) => ({ name, bytes }));
  piece.catch(() => pieces.delete(number));
  pieces.set(number, piece);
}

// The pieces of the face numbered (the first alone by default: the everyday characters), each
// fetched once (again after a failure): resolves with the { name, bytes } of each, or rejects with a
// LoadError when one cannot be fetched, so that no story plays without characters it shows.
export async function loadFace(numbers = [0]) {
  const missing = numbers.filter((number) => !pieces.has(number));
  const parts = sharedProgress(faceProgress, missing.length);
  missing.forEach((number, i) => fetchPiece(number, parts[i]));
  return tracked(() => Promise.all(numbers.map((number) => pieces.get(number))), faceProgress);
}

// The script is read for the face a piece of this size at a time; one no larger than kKeptScript is
// kept for the player, which reads it next.
const kScriptPiece = 1024 * 1024;
const kKeptScript = 4 * 1024 * 1024;

// The pieces of the face that the story's script likely needs (its script, at `path` of `source` as
// openStory found it, read a piece at a time, pieces.js's guess; none beyond the everyday characters
// when it has none), as loadFace resolves, fetched before the program runs; the program asks for any
// the guess missed (faceBridge). `progress` tells how far the script has been read.
export async function loadStoryFace(source, path, progress = new Progress()) {
  const walk = new ScriptPieces(kFace);
  const file = path && (await source.open(path));
  if (file) {
    progress.set({ phase: 'downloading', received: 0, total: file.size });
    const kept = [];
    // No further than the size the script declares: one that runs on (an archive's entry that
    // inflates past it) is the player's to refuse.
    try {
      for (;;) {
        const bytes = await file.read(Math.min(kScriptPiece, file.size + 1 - progress.received));
        if (progress.received + bytes.length <= kKeptScript) kept.push(bytes);
        progress.set({ received: progress.received + bytes.length });
        await walk.add(bytes);
        if (bytes.length === 0 || progress.received > file.size) break;
      }
    } finally {
      file.close();
    }
    if (progress.received === file.size && progress.received <= kKeptScript && source.keep) source.keep(path, joined(kept));
  }
  progress.set({ phase: 'done' });
  return loadFace(walk.pieces());
}

// Puts the pieces of the face (loadFace's) in a player's file system.
function putFace(player, face) {
  player.FS.mkdirTree(kFace.folder);
  for (const piece of face) player.FS.writeFile(`${kFace.folder}/${piece.name}`, piece.bytes);
}

// The pieces of the face as the program asks for them once it has read its story: Module.face, the
// call of host/web/Font.cpp. The pieces holding the codes that are not yet in the player's file
// system are fetched and put there; when one cannot be fetched the program is not answered, and
// `failed` is told the LoadError (the page then leaves the story).
function faceBridge(player, failed) {
  return {
    async prepare(codes) {
      const missing = piecesOfCodes(kFace, codes)
        .filter((number) => !player().FS.analyzePath(`${kFace.folder}/${kFace.pieces[number]}`).exists);
      if (missing.length === 0) return;
      try {
        putFace(player(), await loadFace(missing));
      } catch (error) {
        failed(error);
        await new Promise(() => {});
      }
    },
  };
}

// The story source (stories.js) as the program asks for it: Module.story, the calls of
// host/web/PageStory.cpp. Files are known to the program by handles; a failure to reach the story is
// told to the program as one (it shows its own box) and on the console.
function storyBridge(source) {
  const files = new Map();
  let nextHandle = 0;
  let listing = null;
  const warn = (what, error) => console.warn(`The story's ${what} could not be read:`, error && error.message);
  return {
    async listBytes() {
      let files;
      try {
        files = await source.list();
      } catch (error) {
        warn('files', error);
        return -2;
      }
      if (!files) return -1;
      listing = new TextEncoder().encode(files.map((file) => `${file.path}\0`).join(''));
      return listing.length;
    },
    takeList() {
      const taken = listing;
      listing = null;
      return taken;
    },
    async open(path) {
      try {
        const file = await source.open(path);
        if (!file) return -1;
        const handle = nextHandle;
        nextHandle += 1;
        files.set(handle, file);
        return handle;
      } catch (error) {
        warn(path, error);
        return -2;
      }
    },
    size: (handle) => files.get(handle).size,
    async read(handle, length) {
      try {
        return await files.get(handle).read(length);
      } catch (error) {
        warn('data', error);
        return null;
      }
    },
    close(handle) {
      files.get(handle)?.close();
      files.delete(handle);
    },
    readAhead(paths) {
      if (source.readAhead) source.readAhead(paths);
    },
  };
}

// A fresh instance of the program drawing on `canvas`, reading the story `source` (stories.js's), not
// started yet. `inputArea` is where presses turn the page, `still` the still-pictures choice at
// start, `autoPace` the milliseconds a character pages turning by themselves wait (0: the program's
// own), `words(key)` the page's words now (for the boxes' button and the English line under a known
// message of the player on the English page), `state` where the program keeps what it remembers
// (the reader's place: read, write and remove of an item, WebWindow.js), `askToContinue(page)`
// the page's question whether to continue the story where the reader stopped and `faceFailed(error)`
// told when a piece of the face the program asked for cannot be fetched (a LoadError). Rejects with a
// LoadError when the module cannot be instantiated (the program's own loader would wait for ever).
export async function createPlayer(canvas, source, {
  inputArea = canvas, still = false, autoPace = 0, words, language, state = null, askToContinue = null,
  faceFailed = () => {},
} = {}) {
  const { createVestrel, module } = await loadProgram();
  let player = null;
  let refuse;
  const refused = new Promise((resolve, reject) => { refuse = reject; });
  const ready = createVestrel({
    // The program's JavaScript was imported from its bytes: nothing is located beside it.
    locateFile: (name) => name,
    canvas,
    story: storyBridge(source),
    inputArea,
    still,
    autoPace,
    state,
    askToContinue,
    face: faceBridge(() => player, faceFailed),
    boxWords: (text) => ({ ok: words('boxOk'), explanation: language() === 'en' ? explainPlayerMessage(text) : '' }),
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module),
        (error) => refuse(new LoadError('programRefused', { detail: browserSaid(error) })));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
  player = await Promise.race([ready, refused]);
  return player;
}

// The arguments of the player's main: the program's name alone (it asks where to start itself).
function mainArguments(player) {
  const words = ['vestrel'];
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

// Why the program found no story it can mount (VestrelOpenStory's reason), in the page's words.
function refusal(reason) {
  const [key, names] = reason.split(/:(.*)/s);
  if (key === 'severalStories') return new StoryError(key, { names });
  if (['noFiles', 'noStory', 'tooManyFiles'].includes(key)) return new StoryError(key);
  return new StoryError('unlisted');
}

// Has the player find the story among its source's files (a folder or files chosen or dropped, an
// archive's story, a published one) and mount it. Resolves with the source's path of its script;
// rejects with a StoryError when the program finds no story there it can read.
export async function openStory(player) {
  const failure = await player.ccall('VestrelOpenStory', 'string', [], [], { async: true });
  if (failure) throw refusal(failure);
  return player.ccall('VestrelStoryScript', 'string', [], []);
}

// Puts the pieces of the face (loadFace's) in the player's file system. Resolves with the open
// story's key, as the program knows stories (by the bytes of its dat/story.txt: the key its places
// are kept under), or null when the story has no script.
export async function storyKey(player, face) {
  putFace(player, face);
  return (await player.ccall('VestrelStoryKey', 'string', [], [], { async: true })) || null;
}

// The files of the pictures the script of a player's open story names ("dat/...", as the script
// writes them), asked before main.
export async function storyPictures(player) {
  const paths = await player.ccall('VestrelStoryPictures', 'string', [], [], { async: true });
  return paths.split('\n').filter(Boolean);
}

// Runs the main of a player whose story is open (openStory): it starts where the reader stopped, when
// they choose to continue there (createPlayer's askToContinue). Resolves with the exit code (null when
// the page left the story). However the program ends, its window is closed for good: no frame is
// drawn after.
export async function runPlayer(player) {
  const left = new Promise((resolve) => { player.leave = () => resolve(null); });
  try {
    const main = player.ccall('main', 'number', ['number', 'number'], mainArguments(player), { async: true });
    return await Promise.race([main, left]);
  } catch (error) {
    // The program leaves through exit(), which arrives here as its exit status.
    if (error && error.name === 'ExitStatus') return error.status;
    throw error;
  } finally {
    player.webWindow.close();
  }
}
