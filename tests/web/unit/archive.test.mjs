// The page's zip reading (web/page/archive.js with zip.js, as the page's worker runs it) under Node:
// archives that read, archives broken one field at a time, entries that inflate past what they
// declare, the deadline, and mutated archives.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ArchiveError, kText, unzipArchive } from '../../../web/page/archive.js';
import { makeZip } from './zip-writer.mjs';
import { zip } from './zip-library.mjs';

const text = (value) => Buffer.from(value);
const picture = Buffer.alloc(5000, 7);
const everything = (entries) => entries.map((_, index) => index);

async function readAll(bytes, options) {
  let directory;
  const contents = await unzipArchive(zip, bytes, (entries) => {
    directory = entries;
    return everything(entries);
  }, options);
  return directory.map((entry, i) => ({
    name: Buffer.from(entry.name).toString('latin1'), utf8: entry.utf8, bytes: Buffer.from(contents[i]),
  }));
}

const rejectsWith = (promise, reason, detail) => assert.rejects(promise, (error) => {
  assert.ok(error instanceof ArchiveError, `an ArchiveError, not ${error && error.stack}`);
  assert.equal(error.reason, reason);
  if (detail !== undefined) assert.equal(error.detail, detail);
  return true;
});

test('archives that read: each entry\'s name as bytes, its UTF-8 mark and its bytes', async (t) => {
  const cases = [
    ['deflated', [{ name: 'dat/story.txt', data: text('#cg a.bmp\n') }, { name: 'dat/a.bmp', data: picture }]],
    ['stored', [{ name: 'dat/story.txt', data: text('one\n'), method: 0 }]],
    ['an empty file', [{ name: 'dat/empty.txt', data: Buffer.alloc(0) }]],
    ['a name marked as UTF-8', [{ name: 'dat/海.bmp', data: picture, utf8: true }]],
    ['a code page 932 name', [{ name: Buffer.from([0x64, 0x61, 0x74, 0x2f, 0x8a, 0x43]), data: picture }]],
    ['sizes and offset in a zip64 field', [{ name: 'dat/a.bmp', data: picture, zip64: true }]],
    ['the end records in zip64 form', [{ name: 'dat/a.bmp', data: picture }], { zip64End: true }],
    ['a comment after the end record', [{ name: 'dat/a.bmp', data: picture }], { comment: 'made by hand' }],
  ];
  for (const [name, entries, options] of cases) {
    await t.test(name, async () => {
      assert.deepEqual(await readAll(makeZip(entries, options)), entries.map((entry) => ({
        name: (Buffer.isBuffer(entry.name) ? entry.name : text(entry.name)).toString('latin1'),
        utf8: Boolean(entry.utf8),
        bytes: entry.data,
      })));
    });
  }
  await t.test('only the entries picked are read', async () => {
    const zipped = makeZip([{ name: '__MACOSX/._a', data: text('junk') }, { name: 'dat/a.bmp', data: picture }]);
    const contents = await unzipArchive(zip, zipped, () => [1]);
    assert.deepEqual(contents.map((content) => content.length), [picture.length]);
  });
});

// Each case breaks one thing; the reader says what, as an ArchiveError.
test('broken archives are an ArchiveError with the reason', async (t) => {
  const good = [{ name: 'dat/a.bmp', data: picture }];
  const zipped = makeZip(good);
  const cases = [
    ['no zip at all', new Uint8Array(text('#cg sea.bmp\nnot a zip\n')), 'notZip'],
    ['the first half of an archive', zipped.subarray(0, zipped.length >> 1), 'damaged', kText.noDirectory],
    ['an entry that inflates to more than it says', makeZip([{ ...good[0], size: 4000 }]), 'damaged'],
    ['an entry that inflates to less than it says', makeZip([{ ...good[0], size: 6000 }]), 'damaged'],
    ['an entry whose data runs past the end', makeZip([{ ...good[0], compressedSize: 1 << 20 }]), 'damaged'],
    ['a wrong checksum', makeZip([{ ...good[0], crc: 1234 }]), 'damaged', kText.checksum],
    ['an encrypted entry', makeZip([{ ...good[0], flags: 1 }]), 'unsupported'],
    ['an unknown compression method', makeZip([{ ...good[0], method: 12, compressed: picture }]), 'unsupported'],
    ['deflate data that is not deflate', makeZip([{ ...good[0], compressed: Buffer.alloc(100, 0xff) }]), 'damaged'],
  ];
  for (const [name, bytes, reason, detail] of cases) {
    await t.test(name, () => rejectsWith(readAll(bytes), reason, detail));
  }
});

// The zip bomb of shared streams: many directory entries over one deflate stream of zeros, each
// declaring a modest size. The archive is refused before anything is inflated.
test('entries sharing one deflate stream of 256 MiB of zeros are refused', async () => {
  const entries = [{ name: 'dat/0.bmp', data: Buffer.alloc(256 * 1024 * 1024), size: 60000 }];
  for (let i = 1; i < 200; i += 1) entries.push({ name: `dat/${i}.bmp`, sameDataAs: 0, size: 60000 });
  const zipped = makeZip(entries);
  assert.ok(zipped.length < 400 * 1024, `the archive is small (${zipped.length} bytes)`);
  await rejectsWith(readAll(zipped), 'damaged');
});

// One entry alone, declaring 60,000 bytes in its directory and its local header alike and
// inflating to 256 MiB: reading stops once the output passes what it declares.
test('an entry that inflates far past its declared size stops there', async () => {
  const lying = makeZip([{ name: 'dat/a.bmp', data: Buffer.alloc(256 * 1024 * 1024), size: 60000 }]);
  await rejectsWith(readAll(lying), 'damaged');
});

test('reading stops once the deadline has passed', async () => {
  const zipped = makeZip([{ name: 'dat/a.bmp', data: Buffer.alloc(64 * 1024 * 1024) }]);
  await rejectsWith(readAll(zipped, { deadline: Date.now() - 1 }), 'tooSlow');
});

// Random bytes changed in a good archive: whatever comes of it is the entries or an ArchiveError.
test('mutated archives read or fail as an ArchiveError, never otherwise', async () => {
  const zipped = makeZip([
    { name: 'dat/story.txt', data: text('#cg a.bmp\nline\n') }, { name: 'dat/a.bmp', data: picture },
    { name: 'dat/b.bmp', data: picture, method: 0 }, { name: 'dat/c.bmp', data: picture, zip64: true },
  ]);
  let seed = 12345;
  const random = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  for (let run = 0; run < 1000; run += 1) {
    const bytes = zipped.slice();
    for (let changes = 1 + random(4); changes > 0; changes -= 1) bytes[random(bytes.length)] = random(256);
    try {
      await readAll(bytes, { deadline: Date.now() + 10000 });
    } catch (error) {
      if (!(error instanceof ArchiveError)) throw new Error(`run ${run}: ${error.stack}`);
    }
  }
});
