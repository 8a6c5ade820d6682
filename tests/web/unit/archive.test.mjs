// The page's archive reading (web/page/archive-reading.js with the archive reader, vestrel-archive, as the
// page's worker runs it) under Node: the same story as each system packs it, read a piece at a time
// from where it lies; the archives that cannot be read and why; entries that inflate past what they
// declare; failed reads of the archive; and mutated archives.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { ArchiveError } from '../../../web/page/archive.js';
import { byteRangeParts, windowedReads, zipHeaderSpans } from '../../../web/page/archive-reading.js';
import { bytesReader, openStoryArchive, readWhole } from './archive-reader.mjs';
import { makeZip } from './zip-writer.mjs';

const kArchives = new URL('../../data/archives/', import.meta.url);
const fixture = (name) => new Uint8Array(readFileSync(new URL(name, kArchives)));
const text = (value) => Buffer.from(value);
const picture = Buffer.alloc(5000, 7);

const rejectsWith = (run, reason, detail) => assert.rejects(async () => run(), (error) => {
  assert.ok(error instanceof ArchiveError, `an ArchiveError, not ${error && error.stack}`);
  assert.equal(error.reason, reason);
  if (detail !== undefined) assert.equal(error.detail, detail);
  return true;
});

// The archives of tests/data/archives (make_archives.py), which the desktop player's tests read too.
test('the story as each system packs it: its dat/ files, named as the player names them, read in pieces', async (t) => {
  const cases = [
    'cp932.zip', // Japanese Windows: code page 932, unmarked
    'utf8.zip', // UTF-8, marked so
    'infozip.zip', // Info-ZIP on Linux: UTF-8, unmarked
    'macos.zip', // macOS: UTF-8 unmarked and decomposed, with __MACOSX/
    'story.lzh', // LHA level 0, code page 932
    'level2.lzh', // LHA level 2, code page 932
  ];
  for (const name of cases) {
    await t.test(name, async () => {
      const archive = await openStoryArchive(fixture(name));
      assert.deepEqual(archive.files.map((file) => file.path), ['dat/story.txt', 'dat/海.bmp', 'dat/表.bmp']);
      const files = archive.files.map((file) => readWhole(archive, file.path, 1000));
      assert.ok(files[0].toString('latin1').startsWith('#cg '), 'the script is unpacked');
      assert.deepEqual(files.map((bytes) => bytes.length), archive.files.map((file) => file.size));
    });
  }
  await t.test('nothing beside dat/ is listed; a path not listed opens nothing', async () => {
    const archive = await openStoryArchive(fixture('beside.zip'));
    assert.deepEqual(archive.files.map((file) => file.path), ['dat/story.txt', 'Dat/海.bmp']);
    assert.equal(archive.open('film.mpg'), null);
  });
});

// Read as the worker reads it (windowedReads over a File, or over range requests), each read of the
// archive counted: its listing reads the headers, a few reads for many small files, and a file read
// reads its own data.
test('an archive is read where it lies: its headers to list it, then a file\'s own data', async (t) => {
  const story = { name: 'dat/story.txt', data: text('#cg z.bmp\n') };
  const cases = [
    ['eight large files', 200000, 8, { listingBytes: 32 * 1024 }],
    ['5,000 small files', 100, 5000, { listingReads: 100 }],
  ];
  for (const [name, size, count, most] of cases) {
    await t.test(name, async () => {
      const data = Buffer.alloc(size, 3);
      const zipped = makeZip([story, ...Array.from({ length: count }, (_, i) => ({ name: `dat/${i}.bmp`, data, method: 0 }))]);
      const reads = [];
      const inner = bytesReader(zipped, reads);
      const read = windowedReads((offset, end) => inner(offset, end - offset), zipped.length);
      const archive = await openStoryArchive(zipped, (offset, length) => read(offset, length));
      const spent = () => {
        const done = reads.splice(0);
        return { count: done.length, bytes: done.reduce((sum, [, length]) => sum + length, 0) };
      };
      const listing = spent();
      if (most.listingBytes) assert.ok(listing.bytes < most.listingBytes, `the listing read ${listing.bytes} bytes of ${zipped.length}`);
      if (most.listingReads) assert.ok(listing.count < most.listingReads, `the listing took ${listing.count} reads`);
      assert.deepEqual(readWhole(archive, `dat/${count - 1}.bmp`, 65536), data);
      const file = spent();
      assert.ok(file.bytes < size + 300 * 1024, `${file.bytes} bytes read for a file of ${size}`);
    });
  }
});

// Each case breaks one thing; the reader says what, as an ArchiveError.
test('archives that cannot be read are an ArchiveError with the reason', async (t) => {
  const good = { name: 'dat/story.txt', data: picture };
  const cases = [
    ['no archive at all', new Uint8Array(text('#cg sea.bmp\nnot an archive\n')), 'damaged'],
    ['the first part of an archive', fixture('damaged.zip'), 'damaged'],
    ['no story', fixture('no-story.zip'), 'noStory'],
    ['two stories', fixture('two-stories.zip'), 'severalStories', 'a, b'],
    ['a password', fixture('password.zip'), 'encrypted', 'dat/story.txt'],
  ];
  for (const [name, bytes, reason, detail] of cases) {
    await t.test(name, () => rejectsWith(() => openStoryArchive(bytes), reason, detail));
  }
  await t.test('the archive\'s bytes cannot be had', () => rejectsWith(() => openStoryArchive(fixture('cp932.zip'), () => {
    throw new ArchiveError('unreadable', 'the network is gone');
  }), 'unreadable', 'the network is gone'));
});

// libarchive checks an entry's size against the directory's as it inflates it. The zip bomb of one
// entry declaring 60,000 bytes that inflates to 256 MiB stops there too.
test('data that is not what the archive says fails as damaged, read a piece at a time', async (t) => {
  const good = { name: 'dat/story.txt', data: picture };
  const cases = [
    ['an entry that inflates to more than it says', makeZip([{ ...good, size: 4000 }])],
    ['an entry that inflates to less than it says', makeZip([{ ...good, size: 6000 }])],
    ['deflate data that is not deflate', makeZip([{ ...good, compressed: Buffer.alloc(100, 0xff) }])],
    ['a zip bomb', makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(256 * 1024 * 1024), size: 60000 }])],
  ];
  for (const [name, zipped] of cases) {
    await t.test(name, async () => {
      const archive = await openStoryArchive(zipped);
      await rejectsWith(() => readWhole(archive, 'dat/story.txt', 1 << 20), 'damaged', 'dat/story.txt');
    });
  }
});

// Random bytes changed in a good archive: whatever comes of it is the files or an ArchiveError.
test('mutated archives read or fail as an ArchiveError, never otherwise', async () => {
  const archives = [
    makeZip([
      { name: 'dat/story.txt', data: text('#cg a.bmp\nline\n') }, { name: 'dat/a.bmp', data: picture },
      { name: 'dat/b.bmp', data: picture, method: 0 }, { name: 'dat/c.bmp', data: picture, zip64: true },
    ]),
    fixture('story.lzh'),
    fixture('level2.lzh'),
  ];
  let seed = 12345;
  const random = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  for (let run = 0; run < 300; run += 1) {
    const bytes = archives[run % archives.length].slice();
    for (let changes = 1 + random(4); changes > 0; changes -= 1) bytes[random(bytes.length)] = random(256);
    try {
      const archive = await openStoryArchive(bytes);
      for (const file of archive.files) readWhole(archive, file.path, 1 << 16);
    } catch (error) {
      if (!(error instanceof ArchiveError)) throw new Error(`run ${run}: ${error.stack}`);
    }
  }
});

// The hints for fetching a zip's headers together: spans that hold each file's local header (where
// its signature stands), headers close together in one span; none for what is no zip, or a tail
// without the directory. And the parts of an answer of many ranges.
test('a zip\'s local headers found from its central directory in the tail, and the parts of a multipart answer', () => {
  const far = Buffer.alloc(100000, 1);
  const cases = [
    ['files far apart', makeZip([{ name: 'dat/story.txt', data: text('one\n') }, { name: 'dat/a.bmp', data: far, method: 0 },
      { name: 'dat/b.bmp', data: far, method: 0 }]), 2],
    ['zip64 fields and end records', makeZip([{ name: 'dat/story.txt', data: text('one\n'), zip64: true },
      { name: 'dat/a.bmp', data: far, method: 0, zip64: true }], { zip64End: true, comment: 'a comment' }), 1],
    ['many small files, one span', makeZip(Array.from({ length: 300 }, (_, i) => ({ name: `dat/${i}.bmp`, data: text('x') }))), 1],
  ];
  for (const [name, zipped, spanCount] of cases) {
    const tail = { offset: Math.max(0, zipped.length - 65536), bytes: zipped.subarray(Math.max(0, zipped.length - 65536)) };
    const spans = zipHeaderSpans(tail);
    assert.equal(spans.length, spanCount, name);
    const headers = [];
    for (let i = 0; i + 4 <= zipped.length; i += 1) {
      if (zipped[i] === 0x50 && zipped[i + 1] === 0x4b && zipped[i + 2] === 3 && zipped[i + 3] === 4) headers.push(i);
    }
    for (const header of headers) {
      assert.ok(spans.some((span) => header >= span.offset && header + 30 <= span.offset + span.length), `${name}: ${header}`);
    }
  }
  const big = makeZip([{ name: 'dat/story.txt', data: text('one\n') }, { name: 'dat/a.bmp', data: Buffer.alloc(200000, 1), method: 0 }]);
  assert.deepEqual(zipHeaderSpans({ offset: 0, bytes: fixture('story.lzh') }), [], 'LHA has no directory');
  assert.deepEqual(zipHeaderSpans({ offset: big.length - 100, bytes: big.subarray(big.length - 100) }), [],
    'a directory the tail does not hold');

  const part = (offset, bytes) => `\r\n--cut\r\nContent-Type: application/zip\r\nContent-Range: bytes ${offset}-${offset + bytes.length - 1}/900\r\n\r\n${bytes}`;
  const body = new TextEncoder().encode(`${part(5, 'hello')}${part(700, '--cut inside')}\r\n--cut--\r\n`);
  assert.deepEqual(byteRangeParts(body, 'multipart/byteranges; boundary=cut').map(({ offset, bytes }) => [offset, Buffer.from(bytes).toString()]),
    [[5, 'hello'], [700, '--cut inside']]);
  assert.equal(byteRangeParts(body, 'application/zip'), null);

  // Bytes changed at random in a tail and in an answer: hints or none, parts or none, never a throw
  // or an endless walk.
  let seed = 99;
  const random = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  const zipped = cases[1][1];
  for (let run = 0; run < 500; run += 1) {
    const tail = zipped.slice();
    const answer = body.slice();
    for (let changes = 1 + random(4); changes > 0; changes -= 1) {
      tail[random(tail.length)] = random(256);
      answer[random(answer.length)] = random(256);
    }
    for (const span of zipHeaderSpans({ offset: 0, bytes: tail })) assert.ok(span.length > 0, `run ${run}`);
    const parts = byteRangeParts(answer, 'multipart/byteranges; boundary=cut');
    assert.ok(parts.every((part) => part.bytes.length > 0), `run ${run}`);
  }
});
