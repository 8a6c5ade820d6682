// web/page/archive-reading.js -- a story's archive (zip or LHA) read by the page's archive reader,
// vestrel-archive (opening/web/StoryArchive.cpp: the desktop player's own archive code, built for
// wasm), where the page keeps it: the reader asks for the archive's bytes at any offset through
// `readAt` (synchronous: a slice of a File or Blob, or an HTTP range request, in the worker), lists
// the story folder's dat/ files, and unpacks a file a piece at a time as it is asked for; and how the
// worker reads a published archive: small reads gathered, a zip's headers found to be fetched
// together. Runs in the worker (archive-worker.js) and under Node; archive-reader.js is the page's side.
import { ArchiveError } from './archive.js';

// Small reads that follow one another closely are served from one larger read, which grows while
// they keep coming close together and falls back to what is asked after a jump: a zip's listing walks
// the local header of every file, one small read each, and many small files are thus read in a few
// requests, while the headers of large files far apart cost only their own bytes. Large reads (a
// file's data) go as asked. `readPart(offset, end)` reads the bytes of [offset, end) of an archive of
// `size` bytes; the reads returned take (offset, length), as StoryArchive's readAt.
const kSmallRead = 16 * 1024;
const kNearRead = 4 * 1024;
const kLargestWindow = 256 * 1024;
export function windowedReads(readPart, size) {
  let held = null;
  let reach = 0;
  return (offset, length) => {
    const end = Math.min(size, offset + length);
    if (offset >= end) return new Uint8Array(0);
    if (held && offset >= held.offset && end <= held.offset + held.bytes.length) {
      return held.bytes.subarray(offset - held.offset, end - held.offset);
    }
    if (end - offset >= kSmallRead) {
      reach = 0;
      return readPart(offset, end);
    }
    const heldEnd = held ? held.offset + held.bytes.length : -Infinity;
    const near = offset >= heldEnd - kSmallRead && offset - heldEnd < kNearRead;
    reach = near ? Math.min(kLargestWindow, Math.max(2 * reach, 2 * (end - offset))) : end - offset;
    held = { offset, bytes: readPart(offset, Math.min(size, Math.max(end, offset + reach))) };
    return held.bytes.subarray(0, end - offset);
  };
}

// The most one read gives: the pieces the player asks for, and a picture read ahead whole.
export const kLargestRead = 16 * 1024 * 1024;

// Where the local headers of a zip's files lie, from its central directory, when `tail` ({ offset,
// bytes }: the archive's last bytes) holds the directory: spans [{ offset, length }] covering each
// header (headers closer than kNearHeaders are one span, at most kLargestSpan long), in order. They are
// hints only, to fetch the headers together before libarchive lists the archive, which it does by
// reading each one after a seek (one request each over the network); libarchive reads and checks
// them itself. An archive that is no zip, or whose directory the tail does not hold, has none.
const kHeaderBytes = 512;
const kNearHeaders = 16 * 1024;
const kLargestSpan = 256 * 1024;
export function zipHeaderSpans({ offset: tailOffset, bytes }) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const at = (offset) => offset - tailOffset;
  const inTail = (offset, length) => at(offset) >= 0 && at(offset) + length <= bytes.length;
  // The end of the central directory: its signature, searched back from the end.
  let end = -1;
  for (let i = bytes.length - 22; i >= 0 && end < 0; i -= 1) if (view.getUint32(i, true) === 0x06054b50) end = i;
  if (end < 0) return [];
  let count = view.getUint16(end + 10, true);
  let start = view.getUint32(end + 16, true);
  // zip64: the end record's place in its locator, just before.
  if ((count === 0xffff || start === 0xffffffff) && end >= 20 && view.getUint32(end - 20, true) === 0x07064b50) {
    const end64 = Number(view.getBigUint64(end - 12, true));
    if (!inTail(end64, 56) || view.getUint32(at(end64), true) !== 0x06064b50) return [];
    count = Number(view.getBigUint64(at(end64) + 32, true));
    start = Number(view.getBigUint64(at(end64) + 48, true));
  }
  const places = [];
  for (let entry = start, n = 0; n < count; n += 1) {
    if (!inTail(entry, 46) || view.getUint32(at(entry), true) !== 0x02014b50) return [];
    const nameLength = view.getUint16(at(entry) + 28, true);
    const extraLength = view.getUint16(at(entry) + 30, true);
    let local = view.getUint32(at(entry) + 42, true);
    if (local === 0xffffffff) {
      // The zip64 extra field holds, in order, the sizes that overflowed and then the offset.
      const skipped = (view.getUint32(at(entry) + 24, true) === 0xffffffff ? 8 : 0)
        + (view.getUint32(at(entry) + 20, true) === 0xffffffff ? 8 : 0);
      for (let field = entry + 46 + nameLength; field + 4 <= entry + 46 + nameLength + extraLength;) {
        if (!inTail(field, 4)) return [];
        const size = view.getUint16(at(field) + 2, true);
        if (view.getUint16(at(field), true) === 1 && inTail(field + 4 + skipped, 8)) {
          local = Number(view.getBigUint64(at(field) + 4 + skipped, true));
        }
        field += 4 + size;
      }
    }
    places.push(local);
    entry += 46 + nameLength + extraLength + view.getUint16(at(entry) + 32, true);
  }
  places.sort((a, b) => a - b);
  const spans = [];
  for (const place of places) {
    const last = spans[spans.length - 1];
    if (last && place - (last.offset + last.length) < kNearHeaders && place + kHeaderBytes - last.offset <= kLargestSpan) {
      last.length = Math.max(last.length, place + kHeaderBytes - last.offset);
    } else {
      spans.push({ offset: place, length: kHeaderBytes });
    }
  }
  return spans;
}

// The parts of a multipart/byteranges answer (the body's bytes, and its Content-Type): [{ offset,
// bytes }]; null when it is not one.
export function byteRangeParts(body, contentType) {
  const boundary = /^multipart\/byteranges;\s*boundary="?([^";]+)"?/i.exec(contentType || '');
  if (!boundary) return null;
  const text = new TextDecoder('latin1');
  const marker = new TextEncoder().encode(`--${boundary[1]}`);
  const find = (what, from) => {
    for (let i = from; i + what.length <= body.length; i += 1) {
      let j = 0;
      while (j < what.length && body[i + j] === what[j]) j += 1;
      if (j === what.length) return i;
    }
    return -1;
  };
  const blank = new Uint8Array([13, 10, 13, 10]);
  const parts = [];
  for (let at = find(marker, 0); at >= 0;) {
    const headersEnd = find(blank, at);
    if (headersEnd < 0) break;
    const range = /content-range:\s*bytes (\d+)-(\d+)\//i.exec(text.decode(body.subarray(at, headersEnd)));
    if (!range) break;
    const start = headersEnd + 4;
    const length = Number(range[2]) - Number(range[1]) + 1;
    if (!(length >= 1) || start + length > body.length) break;
    parts.push({ offset: Number(range[1]), bytes: body.subarray(start, start + length) });
    at = find(marker, start + length);
  }
  return parts;
}

// An archive of `size` bytes opened with `reader` (an instance of vestrel-archive), whose bytes
// `readAt(offset, length)` gives (a Uint8Array, fewer bytes only at the end; it may throw an
// ArchiveError, which ends the call that read). Throws ArchiveError when it cannot be listed.
export class StoryArchive {
  constructor(reader, readAt, size) {
    this.reader = reader;
    // The reason a read failed, which the reader sees only as a failed read.
    this.readFailure = null;
    reader.readAt = (offset, length) => {
      try {
        return readAt(offset, length);
      } catch (error) {
        this.readFailure = error;
        return null;
      }
    };
    const count = this.call(() => reader._VestrelOpenArchive(size));
    // The story's files: their paths below the story folder ("dat/...") and declared sizes.
    this.files = Array.from({ length: count }, (_, index) => ({
      path: reader.UTF8ToString(reader._VestrelStoryFilePath(index)), size: reader._VestrelStoryFileSize(index),
    }));
    this.indices = new Map(this.files.map((file, index) => [file.path, index]));
  }

  // Runs a call of the reader that answers -1 when it fails, and throws why.
  call(run) {
    this.readFailure = null;
    const result = run();
    if (result >= 0) return result;
    if (this.readFailure) {
      const error = this.readFailure;
      throw error instanceof ArchiveError ? error : new ArchiveError('unreadable', String(error.message || error));
    }
    const [reason, detail] = this.reader.UTF8ToString(this.reader._VestrelFailure()).split('\n');
    throw new ArchiveError(reason, detail);
  }

  // A handle to read the file at `path` (as `files` gives it) from its start; null for no such file.
  open(path) {
    const index = this.indices.get(path);
    if (index === undefined) return null;
    return this.call(() => this.reader._VestrelOpenStoryFile(index));
  }

  // The next bytes of an open file, at most `length` (fewer only at its end), and at most
  // kLargestRead at once.
  read(handle, length) {
    const { reader } = this;
    length = Math.min(length, kLargestRead);
    const out = reader._malloc(Math.max(1, length));
    if (!out) throw new ArchiveError('unreadable', 'no memory for the read');
    try {
      const got = this.call(() => reader._VestrelReadStoryFile(handle, out, length));
      return reader.HEAPU8.slice(out, out + got);
    } finally {
      reader._free(out);
    }
  }

  close(handle) {
    this.reader._VestrelCloseStoryFile(handle);
  }
}
