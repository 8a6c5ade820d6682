// web/page/zip.js -- reads a zip archive: its central directory (each entry's name as bytes, its
// sizes and where its data lies), then an entry's bytes, inflated by the platform's own
// DecompressionStream. An archive is untrusted: every offset and length is checked against the
// bytes there are, an entry that inflates to more or less than its directory says is damaged, and
// inflating stops at a deadline. No DOM: it runs in a worker and under Node alike.

// Every phrase this module gives the reader: the detail of a ZipError, shown in the page's message.
export const kText = {
  pastEnd: 'a record lies past the end of the file',
  outOfRange: 'a size or offset is out of range',
  noDirectoryEnd: 'the end of its directory is missing',
  noZip64End: 'its zip64 directory record is missing',
  shortDirectory: 'its directory is shorter than its entries',
  shortZip64Field: 'a zip64 field is too short',
  badEntry: 'an entry of its directory is damaged',
  noLocalHeader: 'an entry\'s header is missing',
  encrypted: 'an entry is encrypted',
  method: (method) => `compression method ${method}`,
  storedSizes: 'a stored entry\'s sizes differ',
  larger: 'an entry is larger than its directory says',
  smaller: 'an entry is smaller than its directory says',
};

// Why an archive cannot be read: 'notZip', 'damaged' (with a detail), 'unsupported' (with a
// detail) or 'tooSlow'.
export class ZipError extends Error {
  constructor(reason, detail = '') {
    super(detail ? `${reason}: ${detail}` : reason);
    this.reason = reason;
    this.detail = detail;
  }
}

const kEndSignature = 0x06054b50;
const kEndSize = 22;
const kMaxCommentSize = 0xffff;
const kZip64LocatorSignature = 0x07064b50;
const kZip64LocatorSize = 20;
const kZip64EndSignature = 0x06064b50;
const kZip64EndSize = 56;
const kEntrySignature = 0x02014b50;
const kEntrySize = 46;
const kLocalSignature = 0x04034b50;
const kLocalSize = 30;
const kZip64ExtraId = 0x0001;
const kFlagEncrypted = 0x0001;
const kFlagUtf8 = 0x0800;
const kStored = 0;
const kDeflated = 8;
// Inflating is fed this much at a time, so that one write yields a bounded amount of output
// (deflate expands at most about 1 : 1032).
const kInflateSlice = 4096;

const damaged = (detail) => new ZipError('damaged', detail);

// Little-endian reads that fail as a damaged archive past the end.
class Reader {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  check(offset, length) {
    if (!Number.isSafeInteger(offset) || offset < 0 || offset + length > this.bytes.length) {
      throw damaged(kText.pastEnd);
    }
  }

  u16(offset) {
    this.check(offset, 2);
    return this.view.getUint16(offset, true);
  }

  u32(offset) {
    this.check(offset, 4);
    return this.view.getUint32(offset, true);
  }

  u64(offset) {
    this.check(offset, 8);
    const value = this.view.getBigUint64(offset, true);
    if (value > BigInt(Number.MAX_SAFE_INTEGER)) throw damaged(kText.outOfRange);
    return Number(value);
  }

  slice(offset, length) {
    this.check(offset, length);
    return this.bytes.subarray(offset, offset + length);
  }
}

// The end of central directory record: where the directory is and how many entries it has (the
// zip64 record's figures where the classic record's fields are saturated).
function findDirectory(reader) {
  const { bytes } = reader;
  const lowest = Math.max(0, bytes.length - kEndSize - kMaxCommentSize);
  let end = -1;
  for (let at = bytes.length - kEndSize; at >= lowest; at -= 1) {
    if (reader.u32(at) === kEndSignature) {
      end = at;
      break;
    }
  }
  if (end < 0) {
    if (bytes.length >= 4 && reader.u32(0) === kLocalSignature) throw damaged(kText.noDirectoryEnd);
    throw new ZipError('notZip');
  }
  let count = reader.u16(end + 10);
  let size = reader.u32(end + 12);
  let offset = reader.u32(end + 16);
  if ((count === 0xffff || size === 0xffffffff || offset === 0xffffffff) && end >= kZip64LocatorSize &&
      reader.u32(end - kZip64LocatorSize) === kZip64LocatorSignature) {
    const zip64End = reader.u64(end - kZip64LocatorSize + 8);
    reader.check(zip64End, kZip64EndSize);
    if (reader.u32(zip64End) !== kZip64EndSignature) throw damaged(kText.noZip64End);
    count = reader.u64(zip64End + 32);
    size = reader.u64(zip64End + 40);
    offset = reader.u64(zip64End + 48);
  }
  reader.check(offset, size);
  if (count * kEntrySize > size) throw damaged(kText.shortDirectory);
  return { count, offset };
}

// Sizes and offset from an entry's zip64 extra field, for the fields saturated in its record.
function zip64Values(reader, extraStart, extraLength, entry) {
  const end = extraStart + extraLength;
  for (let at = extraStart; at + 4 <= end; at += 4 + reader.u16(at + 2)) {
    if (reader.u16(at) !== kZip64ExtraId) continue;
    let field = at + 4;
    const next = () => {
      if (field + 8 > at + 4 + reader.u16(at + 2)) throw damaged(kText.shortZip64Field);
      const value = reader.u64(field);
      field += 8;
      return value;
    };
    if (entry.size === 0xffffffff) entry.size = next();
    if (entry.compressedSize === 0xffffffff) entry.compressedSize = next();
    if (entry.localOffset === 0xffffffff) entry.localOffset = next();
    return;
  }
}

// The archive's entries in directory order: { name (bytes), utf8 (the archive marks the name as
// UTF-8), size (inflated, as the directory says), compressedSize, method, dataOffset }. Throws a
// ZipError for bytes that are not a zip or a directory that does not hold together.
export function readDirectory(bytes) {
  const reader = new Reader(bytes);
  const { count, offset } = findDirectory(reader);
  const entries = [];
  let at = offset;
  for (let i = 0; i < count; i += 1) {
    if (reader.u32(at) !== kEntrySignature) throw damaged(kText.badEntry);
    const flags = reader.u16(at + 8);
    const nameLength = reader.u16(at + 28);
    const extraLength = reader.u16(at + 30);
    const commentLength = reader.u16(at + 32);
    const entry = {
      name: reader.slice(at + kEntrySize, nameLength),
      utf8: (flags & kFlagUtf8) !== 0,
      encrypted: (flags & kFlagEncrypted) !== 0,
      method: reader.u16(at + 10),
      compressedSize: reader.u32(at + 20),
      size: reader.u32(at + 24),
      localOffset: reader.u32(at + 42),
    };
    zip64Values(reader, at + kEntrySize + nameLength, extraLength, entry);
    at += kEntrySize + nameLength + extraLength + commentLength;
    entries.push(entry);
  }
  return entries;
}

// Where an entry's data starts (after its local header, whose name and extra field may differ in
// length from the directory's), checked to lie within the archive.
function dataOffset(reader, entry) {
  if (reader.u32(entry.localOffset) !== kLocalSignature) throw damaged(kText.noLocalHeader);
  const start = entry.localOffset + kLocalSize + reader.u16(entry.localOffset + 26) + reader.u16(entry.localOffset + 28);
  reader.check(start, entry.compressedSize);
  return start;
}

// An entry's bytes (an entry of readDirectory(bytes)). Inflating stops with a ZipError as soon as
// the output passes the size the directory gave, or once Date.now() passes `deadline`.
export async function readEntry(bytes, entry, { deadline = Infinity } = {}) {
  if (entry.encrypted) throw new ZipError('unsupported', kText.encrypted);
  const reader = new Reader(bytes);
  const data = reader.slice(dataOffset(reader, entry), entry.compressedSize);
  if (entry.method === kStored) {
    if (entry.compressedSize !== entry.size) throw damaged(kText.storedSizes);
    return data.slice();
  }
  if (entry.method !== kDeflated) throw new ZipError('unsupported', kText.method(entry.method));
  return inflate(data, entry.size, deadline);
}

async function inflate(data, size, deadline) {
  const out = new Uint8Array(size);
  let filled = 0;
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  // The input goes in slice by slice as the output is taken, so the stream holds little at once.
  const feeding = (async () => {
    for (let at = 0; at < data.length; at += kInflateSlice) await writer.write(data.subarray(at, at + kInflateSlice));
    await writer.close();
  })();
  feeding.catch(() => {});
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (value.length > size - filled) throw damaged(kText.larger);
      out.set(value, filled);
      filled += value.length;
      if (Date.now() > deadline) throw new ZipError('tooSlow');
    }
    await feeding;
  } catch (error) {
    reader.cancel().catch(() => {});
    writer.abort().catch(() => {});
    if (error instanceof ZipError) throw error;
    throw damaged(error.message);
  }
  if (filled !== size) throw damaged(kText.smaller);
  return out;
}
