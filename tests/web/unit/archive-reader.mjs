// tests/web/unit/archive-reader.mjs -- the page's archive reader (vestrel-archive, the web build's
// reader/web program) as the page's worker runs it, for the tests of archive.js and stories.js. The
// program is the one VESTREL_ARCHIVE_READER names (the web build's ctest sets it), else the one of
// build/web.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { readArchive } from '../../../web/page/archive.js';

const kProgram = process.env.VESTREL_ARCHIVE_READER
  || fileURLToPath(new URL('../../../build/web/reader/web/vestrel-archive.js', import.meta.url));
// This emscripten's loader, an ES module, still looks for its place under Node with CommonJS's
// __dirname and require, which an ES module lacks: they are given as the program's own. Its wasm
// is handed to it, as the page's worker hands it.
globalThis.__dirname = dirname(kProgram);
globalThis.require = createRequire(kProgram);
const { default: createArchiveReader } = await import(kProgram);
const kWasm = readFileSync(kProgram.replace(/\.js$/, '.wasm'));

// A fresh reader, as each worker has one.
export const startReader = () => createArchiveReader({ wasmBinary: kWasm });

// stories.js's read with a fresh reader bound, as the page's worker gives it.
export const read = async (bytes, choose, options) => readArchive(await startReader(), bytes, choose, options);
