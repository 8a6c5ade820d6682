// tests/web/unit/archive-reader.mjs -- the page's archive reader (vestrel-archive, the web build's
// opening/web program) as the page's worker runs it, for the tests of archive.js, stories.js and
// published.js. The program is the one VESTREL_ARCHIVE_READER names (the web build's ctest sets it),
// else the one of build/web.
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { StoryArchive } from '../../../web/page/archive-reading.js';

const kProgram = process.env.VESTREL_ARCHIVE_READER
  || fileURLToPath(new URL('../../../build/web/opening/web/vestrel-archive.js', import.meta.url));
// The reader is built for a worker alone, which it finds its place from (self.location): Node is
// given that much, and its wasm is handed to it, as the page's worker hands it.
globalThis.self ??= { location: { href: pathToFileURL(kProgram).href } };
const { default: createArchiveReader } = await import(kProgram);
const kWasm = readFileSync(kProgram.replace(/\.js$/, '.wasm'));

// Bytes read at any offset, as the worker reads a Blob; `reads` records each read's [offset, length].
export function bytesReader(bytes, reads = []) {
  return (offset, length) => {
    reads.push([offset, length]);
    return bytes.subarray(offset, Math.min(bytes.length, offset + length));
  };
}

// The archive `bytes` opened as the worker opens one, with a fresh reader.
export async function openStoryArchive(bytes, readAt = bytesReader(bytes)) {
  return new StoryArchive(await createArchiveReader({ wasmBinary: kWasm }), readAt, bytes.length);
}

// A file of an open archive read whole, a piece at a time.
export function readWhole(archive, path, piece = 4096) {
  const handle = archive.open(path);
  const parts = [];
  for (;;) {
    const bytes = archive.read(handle, piece);
    parts.push(bytes);
    if (bytes.length < piece) break;
  }
  archive.close(handle);
  return Buffer.concat(parts);
}

// archive-reader.js's openArchive in this process, over { blob }, { bytes } or a published archive's
// { url } (fetched whole here: the worker's range requests are the browser's, tested there): what
// stories.js and published.js are given by the page.
export async function openArchive(given) {
  const where = await given;
  let { bytes } = where;
  if (where.blob) bytes = new Uint8Array(await where.blob.arrayBuffer());
  if (where.url) bytes = new Uint8Array(await (await fetch(where.url)).arrayBuffer());
  const archive = await openStoryArchive(bytes);
  return {
    files: archive.files,
    open: async (path) => archive.open(path),
    read: async (handle, length) => archive.read(handle, length),
    close: async (handle) => archive.close(handle),
    end() {},
  };
}
