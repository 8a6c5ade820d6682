// The page's story sources on the reader's device (web/page/stories.js) under Node: picked files and
// archives read in place a piece at a time, and why an archive cannot play.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ArchiveError } from '../../../web/page/archive.js';
import {
  StoryError, archiveFailure, fromArchiveFile, fromDatFiles, fromFolderPicker,
} from '../../../web/page/stories.js';
import { Phrase } from '../../../web/page/words.js';
import { openArchive } from './archive-reader.mjs';
import { makeZip } from './zip-writer.mjs';

// What the page says, in English.
const said = (key, values) => new Phrase(key, values).in('en');
// A StoryError that says `message`.
const storyError = (message) => (error) => error instanceof StoryError && error.message === message;

// A picked file as the folder picker gives it, which can be read in slices only: a whole copy of it
// (arrayBuffer(), text()) fails the test.
function picked(path, content = 'x') {
  const file = new File([content], path.split('/').pop());
  Object.defineProperty(file, 'webkitRelativePath', { value: path });
  for (const whole of ['arrayBuffer', 'text', 'bytes', 'stream']) {
    Object.defineProperty(file, whole, { value: () => { throw new Error(`the whole of ${path} was read`); } });
  }
  return file;
}

// A file of a source read to its end, `piece` bytes at a time; how many reads it took.
async function readAll(source, path, piece) {
  const file = await source.open(path);
  const parts = [];
  for (;;) {
    const bytes = await file.read(piece);
    parts.push(bytes);
    if (bytes.length < piece) break;
  }
  file.close();
  return { bytes: Buffer.concat(parts), reads: parts.length, size: file.size };
}
test('picked files are listed as picked and read in place, a slice at a time: a folder, or the files of dat/', async () => {
  const picture = Buffer.alloc(10000, 5);
  const folder = fromFolderPicker([picked('lantern/dat/story.txt', '#cg a.bmp\n'), picked('lantern/dat/a.bmp', picture),
    picked('lantern/notes.txt')]);
  assert.deepEqual(await folder.list(), [{ path: 'lantern/dat/story.txt', size: 10 }, { path: 'lantern/dat/a.bmp', size: 10000 },
    { path: 'lantern/notes.txt', size: 1 }]);
  const read = await readAll(folder, 'lantern/dat/a.bmp', 4096);
  assert.deepEqual(read, { bytes: picture, reads: 3, size: 10000 });
  assert.equal(await folder.open('dat/a.bmp'), null, 'a file is opened by its path as listed');
  const dat = fromDatFiles([picked('story.txt')]);
  assert.deepEqual(await dat.list(), [{ path: 'dat/story.txt', size: 1 }]);
  assert.equal(await folder.again(), folder, 'played again from the same files');
});

test('an archive picked: its story\'s dat/ files as the archive reader names them, read a piece at a time', async () => {
  const zipped = makeZip([
    { name: 'dat/', data: Buffer.alloc(0) },
    { name: 'dat/story.txt', data: Buffer.from('#cg sea.bmp\n') },
    { name: 'dat/海.bmp', data: Buffer.alloc(10, 1), utf8: true },
    { name: Buffer.from('dat/\x8b\x75.bmp', 'latin1'), data: Buffer.alloc(20000, 2) },
    { name: '__MACOSX/dat/._story.txt', data: Buffer.alloc(5000) },
    { name: 'film.mpg', data: Buffer.alloc(5000) },
  ]);
  const story = await fromArchiveFile(new File([zipped], 'story.zip'), { openArchive });
  assert.deepEqual((await story.list()).map((file) => file.path), ['dat/story.txt', 'dat/海.bmp', 'dat/丘.bmp']);
  assert.deepEqual(await readAll(story, 'dat/丘.bmp', 8192), { bytes: Buffer.alloc(20000, 2), reads: 3, size: 20000 });
  assert.equal(await story.open('film.mpg'), null);
});

test('archives the page cannot play: the reader is told why, a limit as a limit', async () => {
  const lzhStart = Buffer.from('\x2a\x00-lh0-', 'latin1');
  const open = (bytes) => fromArchiveFile(new File([bytes], 'story.zip'), { openArchive });
  const cases = [
    ['not an archive', () => open(Buffer.from('#cg sea.bmp\n')), said('notZip')],
    // Cut inside its first header (libarchive reads a zip whose directory alone is missing from its
    // local headers).
    ['damaged', () => open(makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(100) }]).subarray(0, 40)),
      /^This archive is damaged and cannot be read \(.+\)\.$/],
    ['an LHA archive that is damaged', () => open(Buffer.concat([lzhStart, Buffer.alloc(8)])),
      /^This archive is damaged and cannot be read \(.+\)\.$/],
    ['without dat/story.txt', () => open(makeZip([{ name: 'lantern/dat/a.bmp', data: Buffer.alloc(10) }])), said('noStory')],
    ['a password', () => open(makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(10), flags: 1 }])),
      said('unsupportedZip', { detail: new Phrase('archive.encrypted', { path: 'dat/story.txt' }) })],
  ];
  for (const [name, opened, message] of cases) {
    await assert.rejects(opened, (error) => {
      assert.ok(error instanceof StoryError, `${name}: ${error.stack}`);
      if (message instanceof RegExp) assert.match(error.message, message, name);
      else assert.equal(error.message, message, name);
      return true;
    });
  }
  // What the page's worker says besides: a limit is said as a limit, never as damage.
  const reasons = [
    [new ArchiveError('tooManyFiles'), said('tooManyFiles')],
    [new ArchiveError('tooSlow'), said('zipTooSlow', { seconds: 30 })],
    [new ArchiveError('otherSite'), said('otherSite')],
    [new ArchiveError('unreadable', 'Failed to fetch'),
      said('archiveUnreadable', { detail: new Phrase('browserSaid', { detail: 'Failed to fetch' }) })],
  ];
  for (const [error, message] of reasons) assert.equal(archiveFailure(error).message, message, error.reason);
  assert.doesNotMatch(said('zipTooSlow', { seconds: 30 }), /damaged/);
  assert.doesNotMatch(said('tooManyFiles'), /damaged/);
});

test('a file protected by a password is said in the page\'s language, the detail too', async () => {
  const locked = makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(100), flags: 1 }]);
  await assert.rejects(fromArchiveFile(new File([locked], 'locked.zip'), { openArchive }), (error) => {
    assert.equal(error.phrase.in('en'), 'This archive uses something the page cannot read (dat/story.txt is protected '
      + 'by a password, which is not supported). Zip the story folder again without a password.');
    assert.match(error.phrase.in('ja'), /^このアーカイブは、このページが読めない形式を使っています（dat\/story.txt はパスワードで保護されています/);
    return true;
  });
});

