// The page's archive reading (web/page/archive.js with the archive reader, vestrel-archive, as the
// page's worker runs it) under Node: the same story as each system packs it, the archives that
// cannot be read and why, entries that inflate past what they declare, the deadline, and mutated
// archives.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { ArchiveError } from '../../../web/page/archive.js';
import { read } from './archive-reader.mjs';
import { makeZip } from './zip-writer.mjs';

const kArchives = new URL('../../data/archives/', import.meta.url);
const fixture = (name) => new Uint8Array(readFileSync(new URL(name, kArchives)));
const text = (value) => Buffer.from(value);
const picture = Buffer.alloc(5000, 7);

async function readAll(bytes, options) {
  let listed;
  const contents = await read(bytes, (files) => {
    listed = files;
    return files.map((_, index) => index);
  }, options);
  return listed.map((file, i) => ({ path: file.path, size: file.size, bytes: Buffer.from(contents[i]) }));
}

const rejectsWith = (promise, reason, detail) => assert.rejects(promise, (error) => {
  assert.ok(error instanceof ArchiveError, `an ArchiveError, not ${error && error.stack}`);
  assert.equal(error.reason, reason);
  if (detail !== undefined) assert.equal(error.detail, detail);
  return true;
});

// The archives of tests/data/archives (make_archives.py), which the desktop player's tests read too.
test('the story as each system packs it: its dat/ files, named as the player names them', async (t) => {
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
      const files = await readAll(fixture(name));
      assert.deepEqual(files.map((file) => file.path), ['dat/story.txt', 'dat/海.bmp', 'dat/表.bmp']);
      assert.ok(files[0].bytes.toString('latin1').startsWith('#cg '), 'the script is unpacked');
      assert.deepEqual(files.map((file) => file.bytes.length), files.map((file) => file.size));
    });
  }
  await t.test('nothing beside dat/ is listed, only the picked files are unpacked', async () => {
    let listed;
    const contents = await read(fixture('beside.zip'), (files) => {
      listed = files.map((file) => file.path);
      return [1];
    });
    assert.deepEqual(listed, ['dat/story.txt', 'Dat/海.bmp']);
    assert.equal(contents.length, 1);
  });
});

// Each case breaks one thing; the reader says what, as an ArchiveError.
test('archives that cannot be read are an ArchiveError with the reason', async (t) => {
  const good = [{ name: 'dat/story.txt', data: picture }];
  const cases = [
    ['no archive at all', new Uint8Array(text('#cg sea.bmp\nnot an archive\n')), 'damaged'],
    ['the first part of an archive', fixture('damaged.zip'), 'damaged'],
    ['no story', fixture('no-story.zip'), 'noStory'],
    ['two stories', fixture('two-stories.zip'), 'severalStories', 'a, b'],
    ['a password', fixture('password.zip'), 'encrypted', 'dat/story.txt'],
    // libarchive checks an entry's size against the directory's as it inflates it.
    ['an entry that inflates to more than it says', makeZip([{ ...good[0], size: 4000 }]), 'damaged'],
    ['an entry that inflates to less than it says', makeZip([{ ...good[0], size: 6000 }]), 'damaged'],
    ['deflate data that is not deflate', makeZip([{ ...good[0], compressed: Buffer.alloc(100, 0xff) }]), 'damaged'],
  ];
  for (const [name, bytes, reason, detail] of cases) {
    await t.test(name, () => rejectsWith(readAll(bytes), reason, detail));
  }
});

// The zip bomb of shared streams: many directory entries over one deflate stream of zeros, each
// declaring a modest size; and one entry declaring 60,000 bytes that inflates to 256 MiB. Reading
// stops once a file passes what it declares.
test('entries that inflate far past their declared sizes stop there', async (t) => {
  const zeros = Buffer.alloc(256 * 1024 * 1024);
  const shared = [{ name: 'dat/story.txt', data: zeros, size: 60000 }];
  for (let i = 1; i < 200; i += 1) shared.push({ name: `dat/${i}.bmp`, sameDataAs: 0, size: 60000 });
  const cases = [
    ['200 entries over one stream', makeZip(shared)],
    ['one entry', makeZip([{ name: 'dat/story.txt', data: zeros, size: 60000 }])],
  ];
  for (const [name, zipped] of cases) {
    await t.test(name, async () => {
      assert.ok(zipped.length < 400 * 1024, `the archive is small (${zipped.length} bytes)`);
      await rejectsWith(readAll(zipped), 'larger');
    });
  }
});

test('reading stops once the deadline has passed', async () => {
  const zipped = makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(1024) }]);
  await rejectsWith(readAll(zipped, { deadline: Date.now() - 1 }), 'tooSlow');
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
      await readAll(bytes, { deadline: Date.now() + 10000 });
    } catch (error) {
      if (!(error instanceof ArchiveError)) throw new Error(`run ${run}: ${error.stack}`);
    }
  }
});
