// tests/web/unit/archive-reader.mjs -- the page's archive reader (vestrel-archive, the web build's
// opening/web program) as the page's worker runs it, for the tests of archive.js and stories.js. The
// program is the one VESTREL_ARCHIVE_READER names (the web build's ctest sets it), else the one of
// build/web.
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { readArchive } from '../../../web/page/archive.js';

const kProgram = process.env.VESTREL_ARCHIVE_READER
  || fileURLToPath(new URL('../../../build/web/opening/web/vestrel-archive.js', import.meta.url));
// The reader is built for a worker alone, which it finds its place from (self.location): Node is
// given that much, and its wasm is handed to it, as the page's worker hands it.
globalThis.self ??= { location: { href: pathToFileURL(kProgram).href } };
const { default: createArchiveReader } = await import(kProgram);
const kWasm = readFileSync(kProgram.replace(/\.js$/, '.wasm'));

// A fresh reader, as each worker has one.
export const startReader = () => createArchiveReader({ wasmBinary: kWasm });

// stories.js's read with a fresh reader bound, as the page's worker gives it.
export const read = async (bytes, choose, options) => readArchive(await startReader(), bytes, choose, options);
