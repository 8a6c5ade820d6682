// web/page/archive.js -- a story's zip read with zip.js (the library, passed in as `zip`) within
// bounds: the entries the page picks from the directory, each checked against the size the directory
// gives it as it inflates (and against its CRC), the whole stopped at a deadline. zip.js itself
// refuses archives whose entries overlap or disagree with their local headers. No DOM: it runs in a
// worker (unzip-worker.js) and under Node alike.
import { kWords } from './words.js';

// Every phrase this module gives the reader: the detail of an ArchiveError, in the English of the
// page's words (words.js, "archive." and the name), which the page shows in the reader's language.
const kDetails = ['larger', 'smaller', 'wrongSize', 'overlapping', 'checksum', 'noDirectory', 'encrypted', 'method'];
export const kText = Object.fromEntries(kDetails.map((name) => [name, kWords.en[`archive.${name}`]]));

// Why an archive cannot be read: 'notZip', 'damaged' or 'unsupported' (each with a detail from
// kText or from zip.js), or 'tooSlow'.
export class ArchiveError extends Error {
  constructor(reason, detail = '') {
    super(detail ? `${reason}: ${detail}` : reason);
    this.reason = reason;
    this.detail = detail;
  }
}

// A zip.js failure in the page's words.
function archiveError(zip, error, bytes) {
  if (error instanceof ArchiveError) return error;
  switch (error && error.message) {
    case zip.ERR_EOCDR_NOT_FOUND:
      return bytes[0] === 0x50 && bytes[1] === 0x4b ? new ArchiveError('damaged', kText.noDirectory) : new ArchiveError('notZip');
    case zip.ERR_AMBIGUOUS_ARCHIVE:
    case zip.ERR_OVERLAPPING_ENTRY:
      return new ArchiveError('damaged', kText.overlapping);
    case zip.ERR_INVALID_UNCOMPRESSED_SIZE:
      return new ArchiveError('damaged', kText.wrongSize);
    case zip.ERR_INVALID_CRC32:
      return new ArchiveError('damaged', kText.checksum);
    case zip.ERR_ENCRYPTED:
    case zip.ERR_UNSUPPORTED_ENCRYPTION:
      return new ArchiveError('unsupported', kText.encrypted);
    case zip.ERR_UNSUPPORTED_COMPRESSION:
      return new ArchiveError('unsupported', kText.method);
    default:
      return new ArchiveError('damaged', String(error && error.message));
  }
}

// An entry's bytes: as many as the directory says, no more and no fewer.
async function readEntry(entry, signal) {
  const content = new Uint8Array(entry.uncompressedSize);
  let filled = 0;
  await entry.getData(new WritableStream({
    write(chunk) {
      if (chunk.length > content.length - filled) throw new ArchiveError('damaged', kText.larger);
      content.set(chunk, filled);
      filled += chunk.length;
    },
  }), { signal, checkSignature: true });
  if (filled !== content.length) throw new ArchiveError('damaged', kText.smaller);
  return content;
}

// Reads the archive `bytes`: its directory, then the entries that `choose` picks from it. choose
// gets [{ name (bytes), utf8 (the name is marked as UTF-8), size }] in directory order and returns
// (or resolves with) indices into it; what it throws ends the reading. Resolves with the picked
// entries' bytes, in that order; onInflated(size) hears of each entry read. Throws ArchiveError,
// 'tooSlow' once Date.now() passes `deadline`.
export async function unzipArchive(zip, bytes, choose, { deadline = Infinity, onInflated = () => {} } = {}) {
  const stop = new AbortController();
  const timer = Number.isFinite(deadline)
    ? setTimeout(() => stop.abort(new ArchiveError('tooSlow')), Math.max(0, deadline - Date.now()))
    : null;
  try {
    let entries;
    try {
      entries = await new zip.ZipReader(new zip.Uint8ArrayReader(bytes)).getEntries();
    } catch (error) {
      throw archiveError(zip, stop.signal.aborted ? stop.signal.reason : error, bytes);
    }
    const picked = await choose(entries.map((entry) => ({
      name: entry.rawFilename.slice(), utf8: Boolean(entry.filenameUTF8), size: entry.uncompressedSize,
    })));
    const contents = [];
    for (const index of picked) {
      try {
        contents.push(await readEntry(entries[index], stop.signal));
      } catch (error) {
        throw archiveError(zip, stop.signal.aborted ? stop.signal.reason : error, bytes);
      }
      onInflated(contents[contents.length - 1].length);
    }
    return contents;
  } finally {
    clearTimeout(timer);
  }
}
