// tests/web/unit/zip-writer.mjs -- writes small zip archives for the page's tests, each field open to
// a change, so a case can break exactly one thing.
import { closeSync, openSync, writeSync } from 'node:fs';
import { crc32, deflateRawSync } from 'node:zlib';

// The CRC-32 of `count` zero bytes, without holding them.
function zerosCrc(count) {
  const zeros = Buffer.alloc(Math.min(count, 1 << 20));
  let crc = 0;
  for (let left = count; left > 0; left -= zeros.length) crc = crc32(zeros.subarray(0, Math.min(left, zeros.length)), crc);
  return crc;
}

// entries: { name (string or Buffer), data (Buffer), method (8 deflate, default; 0 stored),
// utf8 (flag the name as UTF-8), flags (added), size / compressedSize (what the directory and the
// local header say, default the truth), crc (default the data's CRC-32), compressed (the bytes
// stored as its data, instead of data deflated), sameDataAs (index of an earlier entry whose header
// and data this one shares), zip64 (sizes and offset in a zip64 extra field), zeros (stored data of
// that many zero bytes, written as a hole by writeZip) }. Options: { comment, zip64End (the end
// records in zip64 form) }.
export function makeZip(entries, options = {}) {
  return new Uint8Array(Buffer.concat(zipParts(entries, options).map((part) => (Buffer.isBuffer(part) ? part : Buffer.alloc(part.hole)))));
}

// The same zip written to a file at `path`, each run of zeros left a hole (a sparse file).
export function writeZip(path, entries, options = {}) {
  const file = openSync(path, 'w');
  let at = 0;
  try {
    for (const part of zipParts(entries, options)) {
      if (Buffer.isBuffer(part)) writeSync(file, part, 0, part.length, at);
      at += Buffer.isBuffer(part) ? part.length : part.hole;
    }
    writeSync(file, Buffer.alloc(0), 0, 0, at);
  } finally {
    closeSync(file);
  }
}

// The zip's parts in order: Buffers, and { hole } for runs of zeros.
function zipParts(entries, options) {
  const parts = [];
  let offset = 0;
  const directory = [];
  const written = [];
  for (const [index, entry] of entries.entries()) {
    const name = Buffer.isBuffer(entry.name) ? entry.name : Buffer.from(entry.name);
    const method = entry.method ?? 8;
    const data = entry.data ?? Buffer.alloc(0);
    const flags = (entry.utf8 ? 0x0800 : 0) | (entry.flags ?? 0);
    let record;
    if (entry.sameDataAs !== undefined) {
      record = { ...written[entry.sameDataAs] };
    } else if (entry.zeros !== undefined) {
      const local = Buffer.alloc(30);
      local.writeUInt32LE(0x04034b50, 0);
      local.writeUInt16LE(20, 4);
      local.writeUInt16LE(flags, 6);
      const crc = zerosCrc(entry.zeros);
      local.writeUInt32LE(crc, 14);
      local.writeUInt32LE(entry.zeros, 18);
      local.writeUInt32LE(entry.zeros, 22);
      local.writeUInt16LE(name.length, 26);
      record = { localOffset: offset, compressedSize: entry.zeros, size: entry.zeros, crc };
      parts.push(local, name, { hole: entry.zeros });
      offset += local.length + name.length + entry.zeros;
    } else {
      const compressed = entry.compressed ?? (method === 8 ? deflateRawSync(data) : data);
      const local = Buffer.alloc(30);
      local.writeUInt32LE(0x04034b50, 0);
      local.writeUInt16LE(20, 4);
      local.writeUInt16LE(flags, 6);
      local.writeUInt16LE(method, 8);
      local.writeUInt32LE(entry.crc ?? crc32(data), 14);
      local.writeUInt32LE(entry.compressedSize ?? compressed.length, 18);
      local.writeUInt32LE(entry.size ?? data.length, 22);
      local.writeUInt16LE(name.length, 26);
      record = { localOffset: offset, compressedSize: compressed.length, size: data.length, crc: entry.crc ?? crc32(data) };
      parts.push(local, name, compressed);
      offset += local.length + name.length + compressed.length;
    }
    written[index] = record;
    directory.push({
      name, method: entry.zeros !== undefined ? 0 : method, flags, crc: record.crc,
      size: entry.size ?? record.size,
      compressedSize: entry.compressedSize ?? record.compressedSize,
      localOffset: record.localOffset,
      zip64: entry.zip64,
    });
  }
  const directoryStart = offset;
  for (const entry of directory) {
    const header = Buffer.alloc(46);
    header.writeUInt32LE(0x02014b50, 0);
    header.writeUInt16LE(20, 4);
    header.writeUInt16LE(20, 6);
    header.writeUInt16LE(entry.flags, 8);
    header.writeUInt16LE(entry.method, 10);
    header.writeUInt32LE(entry.crc, 16);
    let extra = Buffer.alloc(0);
    if (entry.zip64) {
      extra = Buffer.alloc(28);
      extra.writeUInt16LE(0x0001, 0);
      extra.writeUInt16LE(24, 2);
      extra.writeBigUInt64LE(BigInt(entry.size), 4);
      extra.writeBigUInt64LE(BigInt(entry.compressedSize), 12);
      extra.writeBigUInt64LE(BigInt(entry.localOffset), 20);
    }
    header.writeUInt32LE(entry.zip64 ? 0xffffffff : entry.compressedSize, 20);
    header.writeUInt32LE(entry.zip64 ? 0xffffffff : entry.size, 24);
    header.writeUInt16LE(entry.name.length, 28);
    header.writeUInt16LE(extra.length, 30);
    header.writeUInt32LE(entry.zip64 ? 0xffffffff : entry.localOffset, 42);
    parts.push(header, entry.name, extra);
    offset += header.length + entry.name.length + extra.length;
  }
  const directorySize = offset - directoryStart;
  if (options.zip64End) {
    const end64 = Buffer.alloc(56);
    end64.writeUInt32LE(0x06064b50, 0);
    end64.writeBigUInt64LE(44n, 4);
    end64.writeBigUInt64LE(BigInt(directory.length), 24);
    end64.writeBigUInt64LE(BigInt(directory.length), 32);
    end64.writeBigUInt64LE(BigInt(directorySize), 40);
    end64.writeBigUInt64LE(BigInt(directoryStart), 48);
    const locator = Buffer.alloc(20);
    locator.writeUInt32LE(0x07064b50, 0);
    locator.writeBigUInt64LE(BigInt(offset), 8);
    locator.writeUInt32LE(1, 16);
    parts.push(end64, locator);
    offset += end64.length + locator.length;
  }
  const comment = Buffer.from(options.comment ?? '');
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(options.zip64End ? 0xffff : directory.length, 8);
  end.writeUInt16LE(options.zip64End ? 0xffff : directory.length, 10);
  end.writeUInt32LE(options.zip64End ? 0xffffffff : directorySize, 12);
  end.writeUInt32LE(options.zip64End ? 0xffffffff : directoryStart, 16);
  end.writeUInt16LE(comment.length, 20);
  parts.push(end, comment);
  return parts;
}
