// The page's zip reader (web/page/zip.js) under Node: archives that read, archives that are broken
// one field at a time, an archive whose entries share one huge deflate stream, and mutated archives.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ZipError, kText, readDirectory, readEntry } from '../../../web/page/zip.js';
import { makeZip } from './zip-writer.mjs';

const text = (value) => Buffer.from(value);
const picture = Buffer.alloc(5000, 7);

async function readAll(bytes) {
  const entries = readDirectory(bytes);
  return Promise.all(entries.map(async (entry) => ({
    name: Buffer.from(entry.name).toString('latin1'), utf8: entry.utf8, bytes: Buffer.from(await readEntry(bytes, entry)),
  })));
}

test('archives that read: each entry\'s name as bytes, its UTF-8 mark and its bytes', async (t) => {
  const cases = [
    ['deflated', [{ name: 'dat/story.txt', data: text('#cg a.bmp\n') }, { name: 'dat/a.bmp', data: picture }]],
    ['stored', [{ name: 'dat/story.txt', data: text('one\n'), method: 0 }]],
    ['an empty file', [{ name: 'dat/empty.txt', data: Buffer.alloc(0) }]],
    ['a name marked as UTF-8', [{ name: 'dat/海.bmp', data: picture, utf8: true }]],
    ['a code page 932 name', [{ name: Buffer.from([0x64, 0x61, 0x74, 0x2f, 0x8a, 0x43]), data: picture }]],
    ['sizes and offset in a zip64 field', [{ name: 'dat/a.bmp', data: picture, zip64: true }]],
  ];
  for (const [name, entries] of cases) {
    await t.test(name, async () => {
      const read = await readAll(makeZip(entries));
      assert.deepEqual(read, entries.map((entry) => ({
        name: (Buffer.isBuffer(entry.name) ? entry.name : text(entry.name)).toString('latin1'),
        utf8: Boolean(entry.utf8),
        bytes: entry.data,
      })));
    });
  }
  await t.test('a comment after the end record, and the end records in zip64 form', async () => {
    const entries = [{ name: 'dat/story.txt', data: text('x\n') }];
    assert.equal((await readAll(makeZip(entries, { comment: 'made by hand' })))[0].bytes.toString(), 'x\n');
    assert.equal((await readAll(makeZip(entries, { zip64End: true })))[0].bytes.toString(), 'x\n');
  });
});

// Each case breaks one thing; the reader says what, as a ZipError, whether in the directory or
// when the entry is read.
test('broken archives are a ZipError with the reason', async (t) => {
  const good = [{ name: 'dat/a.bmp', data: picture }];
  const zip = makeZip(good);
  const cases = [
    ['no zip at all', new Uint8Array(text('#cg sea.bmp\nnot a zip\n')), 'notZip'],
    ['the first half of an archive', zip.subarray(0, zip.length >> 1), 'damaged'],
    ['a directory past the end', makeZip(good, { endChange: (end) => end.writeUInt32LE(1 << 30, 16) }), 'damaged'],
    ['more entries than the directory holds', makeZip(good, { endChange: (end) => end.writeUInt16LE(500, 10) }), 'damaged'],
    ['an entry that inflates to more than it says', makeZip([{ ...good[0], size: 4000 }]), 'damaged'],
    ['an entry that inflates to less than it says', makeZip([{ ...good[0], size: 6000 }]), 'damaged'],
    ['an entry whose data runs past the end', makeZip([{ ...good[0], compressedSize: 1 << 20 }]), 'damaged'],
    ['a stored entry whose sizes differ', makeZip([{ ...good[0], method: 0, size: 10 }]), 'damaged'],
    ['an encrypted entry', makeZip([{ ...good[0], flags: 1 }]), 'unsupported'],
    ['an unknown compression method', makeZip([{ ...good[0], method: 12 }]), 'unsupported'],
    ['deflate data that is not deflate', makeZip([{ ...good[0], compressed: Buffer.alloc(100, 0xff) }]), 'damaged'],
  ];
  for (const [name, bytes, reason] of cases) {
    await t.test(name, async () => {
      await assert.rejects(async () => readAll(bytes), (error) => error instanceof ZipError && error.reason === reason);
    });
  }
});

test('entries sharing one deflate stream of 256 MiB of zeros stop at the size each declares', async () => {
  const entries = [{ name: 'dat/0.bmp', data: Buffer.alloc(256 * 1024 * 1024), size: 60000 }];
  for (let i = 1; i < 200; i += 1) entries.push({ name: `dat/${i}.bmp`, sameDataAs: 0, size: 60000 });
  const zip = makeZip(entries);
  assert.ok(zip.length < 400 * 1024, `the archive is small (${zip.length} bytes)`);
  const directory = readDirectory(zip);
  assert.equal(directory.length, 200);
  for (const entry of directory) {
    await assert.rejects(readEntry(zip, entry), (error) => error.reason === 'damaged' && error.detail === kText.larger);
  }
});

test('inflating stops once the deadline has passed', async () => {
  const zip = makeZip([{ name: 'dat/a.bmp', data: Buffer.alloc(64 * 1024 * 1024) }]);
  const [entry] = readDirectory(zip);
  await assert.rejects(readEntry(zip, entry, { deadline: Date.now() - 1 }), (error) => error.reason === 'tooSlow');
});

// Random bytes changed in a good archive: whatever comes of it is the entries or a ZipError.
test('mutated archives read or fail as a ZipError, never otherwise', async () => {
  const zip = makeZip([
    { name: 'dat/story.txt', data: text('#cg a.bmp\nline\n') }, { name: 'dat/a.bmp', data: picture },
    { name: 'dat/b.bmp', data: picture, method: 0 }, { name: 'dat/c.bmp', data: picture, zip64: true },
  ]);
  let seed = 12345;
  const random = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  for (let run = 0; run < 1500; run += 1) {
    const bytes = zip.slice();
    for (let changes = 1 + random(4); changes > 0; changes -= 1) bytes[random(bytes.length)] = random(256);
    try {
      await readAll(bytes);
    } catch (error) {
      if (!(error instanceof ZipError)) throw new Error(`run ${run}: ${error.stack}`);
    }
  }
});
