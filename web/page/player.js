// web/page/player.js -- the player's life cycle: the program (vestrel.js and vestrel.wasm) and the face
// fetched once, a fresh instance of the program for each story, the story copied into its file
// system, its main run to the end.
import { kFace } from './page-facts.js';

const kStoryFolder = '/story';

// Every sentence this module says to the reader.
export const kText = {
  programStatus: (status) => `vestrel.wasm: ${status}`,
  faceStatus: (status) => `the font: ${status}`,
};

let program = null;
let face = null;

// The program's JavaScript and its compiled module, fetched once (again after a failure).
export function loadProgram() {
  if (!program) {
    program = (async () => {
      const [{ default: createVestrel }, module] = await Promise.all([
        import('./vestrel.js'),
        (async () => {
          const response = await fetch(new URL('vestrel.wasm', import.meta.url));
          if (!response.ok) throw new Error(kText.programStatus(response.status));
          return WebAssembly.compile(await response.arrayBuffer());
        })(),
      ]);
      return { createVestrel, module };
    })();
    program.catch(() => { program = null; });
  }
  return program;
}

// The face the text is drawn in, as bytes, fetched once (again after a failure).
export function loadFace() {
  if (!face) {
    face = (async () => {
      const response = await fetch(new URL(kFace.url, import.meta.url));
      if (!response.ok) throw new Error(kText.faceStatus(response.status));
      return new Uint8Array(await response.arrayBuffer());
    })();
    face.catch(() => { face = null; });
  }
  return face;
}

// A fresh instance of the program drawing on `canvas`, not started yet. Rejects when the module
// cannot be instantiated (the program's own loader would wait for ever).
export async function createPlayer(canvas) {
  const { createVestrel, module } = await loadProgram();
  let refuse;
  const refused = new Promise((resolve, reject) => { refuse = reject; });
  const ready = createVestrel({
    canvas,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), refuse);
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

// Copies the face and the story's files (each with `names` and `read`) into the player's file
// system and runs its main in the story folder. Resolves with the exit code; the window is closed
// however the program ends.
export async function runPlayer(player, files) {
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
  try {
    return await player.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
  } catch (error) {
    // The program leaves through exit(), which arrives here as its exit status.
    if (error && error.name === 'ExitStatus') return error.status;
    throw error;
  } finally {
    player.webWindow.close();
  }
}
