// The page's story sources (web/page/stories.js) under Node: names, the story folder, sizes, archives
// read into the files the player gets, and ?story= against a server on 127.0.0.1.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { Progress } from '../../../web/page/download.js';
import {
  StoryError, cleanPath, fromAddress, fromArchive, fromDatFiles, fromFolderPicker, kArchiveLimit, kStoryLimit,
  sameIgnoringCase, storyFiles, storyScript,
} from '../../../web/page/stories.js';
import { Phrase } from '../../../web/page/words.js';
import { read } from './archive-reader.mjs';
import { makeZip } from './zip-writer.mjs';

// What the page says, in English.
const said = (key, values) => new Phrase(key, values).in('en');
// A StoryError that says `message`.
const storyError = (message) => (error) => error instanceof StoryError && error.message === message;

// A picked file as the folder picker gives it.
function picked(path, content = 'x') {
  const file = new File([content], path.split('/').pop());
  Object.defineProperty(file, 'webkitRelativePath', { value: path });
  return file;
}

const paths = (files) => files.map((file) => file.names.join('/'));
test('letter case is ignored for A to Z only, as the player ignores it', () => {
  const cases = [
    ['DAT', 'dat', true], ['Story.TXT', 'story.txt', true], ['dat', 'data', false],
    ['\u00c9', '\u00e9', false], ['\uff21', '\uff41', false], ['\u0130', 'i', false], ['\u212a', 'k', false],
    ['K', 'k', true],
  ];
  for (const [a, b, same] of cases) assert.equal(sameIgnoringCase(a, b), same, `${a} and ${b}`);
});

test('paths become names; a path that climbs out or holds NUL is dropped', () => {
  const cases = [
    ['dat/story.txt', ['dat', 'story.txt']], ['dat\\sea.bmp', ['dat', 'sea.bmp']], ['./dat//a.bmp', ['dat', 'a.bmp']],
    ['../dat/a.bmp', null], ['dat/../../a', null], ['dat/a\0.bmp', null], ['', null],
  ];
  for (const [path, names] of cases) assert.deepEqual(cleanPath(path), names, path);
});

// Each case: the paths given, and the story folder's files as the player gets them (or the message).
test('the story folder holds dat/story.txt at the top or one folder down; what other systems leave is dropped', () => {
  const cases = [
    ['dat at the top', ['dat/story.txt', 'dat/a.bmp', 'readme.txt'], ['dat/story.txt', 'dat/a.bmp']],
    ['a film beside dat/', ['lantern/dat/story.txt', 'lantern/film.mp4', 'lantern/extra/dat/a.bmp'], ['dat/story.txt']],
    ['one folder around it', ['lantern/dat/story.txt', 'lantern/dat/a.bmp'], ['dat/story.txt', 'dat/a.bmp']],
    ['DAT/Story.TXT from Windows', ['Lantern/DAT/Story.TXT', 'Lantern/DAT/A.BMP'], ['DAT/Story.TXT', 'DAT/A.BMP']],
    ['a zip made by macOS Finder', ['lantern/dat/story.txt', '__MACOSX/lantern/dat/._story.txt', 'lantern/.DS_Store'],
      ['dat/story.txt']],
    ['dot-files beside the story', ['dat/story.txt', 'dat/._a.bmp', '.git/config', 'dat/.hidden/b.bmp'], ['dat/story.txt']],
    ['other folders beside the story folder', ['lantern/dat/story.txt', 'notes/todo.txt'], ['dat/story.txt']],
    ['no dat/story.txt', ['dat/a.bmp', 'lantern/dat/a.bmp'], said('noStory')],
    ['story.txt two folders down', ['a/b/dat/story.txt'], said('noStory')],
    ['story.txt outside dat', ['story.txt', 'data/story.txt'], said('noStory')],
    ['only what macOS leaves', ['__MACOSX/dat/story.txt', '.dat/story.txt'], said('noFiles')],
    ['two stories', ['lantern/dat/story.txt', 'harbour/dat/story.txt'], said('severalStories', { names: 'harbour, lantern' })],
  ];
  for (const [name, given, expected] of cases) {
    const files = () => storyFiles(given.map((path) => ({ path, size: 1 })));
    if (typeof expected === 'string') assert.throws(files, storyError(expected), name);
    else assert.deepEqual(paths(files()), expected, name);
  }
});

test('the folder picker, the files of dat/, and the limit on a story\'s size', async () => {
  const folder = await fromFolderPicker([picked('lantern/dat/story.txt'), picked('lantern/dat/a.bmp')]).files();
  assert.deepEqual(paths(folder), ['dat/story.txt', 'dat/a.bmp']);
  const dat = await fromDatFiles([new File(['x'], 'story.txt')]).files();
  assert.deepEqual(paths(dat), ['dat/story.txt']);
  assert.throws(() => fromDatFiles([new File(['x'], 'a.bmp')]), storyError(said('noStory')));
  assert.throws(() => storyFiles([{ path: 'dat/story.txt', size: 1 }, { path: 'dat/a.bmp', size: kStoryLimit }]),
    storyError(said('storyTooLarge', { size: '128.0 MiB', limit: '128 MiB' })));
  // Only dat/ counts: a film beside it, however large, is neither read nor counted.
  assert.deepEqual(paths(storyFiles([{ path: 'dat/story.txt', size: 1 }, { path: 'film.mp4', size: 140 << 20 }])),
    ['dat/story.txt']);
  assert.throws(() => storyFiles([]), storyError(said('noFiles')));
});

test('an archive: the story\'s dat/ files as the archive reader names them, with the unpacking\'s progress', async () => {
  const zipped = makeZip([
    { name: 'dat/', data: Buffer.alloc(0) },
    { name: 'dat/story.txt', data: Buffer.from('#cg sea.bmp\n') },
    { name: 'dat/海.bmp', data: Buffer.alloc(10, 1), utf8: true },
    { name: Buffer.from('dat/\x8b\x75.bmp', 'latin1'), data: Buffer.alloc(20, 2) },
    { name: '__MACOSX/dat/._story.txt', data: Buffer.alloc(5000) },
    { name: 'film.mpg', data: Buffer.alloc(5000) },
  ]);
  const progress = new Progress();
  const files = await fromArchive(zipped, { read, progress }).files();
  assert.deepEqual(paths(files), ['dat/story.txt', 'dat/海.bmp', 'dat/丘.bmp']);
  assert.deepEqual([...new Uint8Array(await files[2].read())], Array(20).fill(2));
  assert.deepEqual({ phase: progress.phase, received: progress.received, total: progress.total },
    { phase: 'done', received: 42, total: 42 }, 'the unpacking\'s progress counts the story\'s bytes only');
});

test('archives the page cannot play: the reader is told why', async () => {
  const lzhStart = Buffer.from('\x2a\x00-lh0-', 'latin1');
  const cases = [
    ['not an archive', () => fromArchive(Buffer.from('#cg sea.bmp\n'), { read }), said('notZip')],
    // Cut inside its first header (libarchive reads a zip whose directory alone is missing from its
    // local headers).
    ['damaged', () => fromArchive(makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(100) }]).subarray(0, 40), { read }),
      /^This archive is damaged and cannot be read \(.+\)\.$/],
    ['an LHA archive that is damaged', () => fromArchive(Buffer.concat([lzhStart, Buffer.alloc(8)]), { read }),
      /^This archive is damaged and cannot be read \(.+\)\.$/],
    ['declaring more than the limit', () => fromArchive(makeZip([
      { name: 'dat/story.txt', data: Buffer.alloc(10), size: kStoryLimit },
      { name: 'dat/b.bmp', data: Buffer.alloc(10), size: 10 },
    ]), { read }), said('storyTooLarge', { size: '128.0 MiB', limit: '128 MiB' })],
    ['without dat/story.txt', () => fromArchive(makeZip([{ name: 'lantern/dat/a.bmp', data: Buffer.alloc(10) }]), { read }),
      said('noStory')],
    ['a password', () => fromArchive(makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(10), flags: 1 }]), { read }),
      said('unsupportedZip', { detail: new Phrase('archive.encrypted', { path: 'dat/story.txt' }) })],
    ['larger than the page reads', () => fromArchive(new Uint8Array(kArchiveLimit + 1).fill(0x50, 0, 1).fill(0x4b, 1, 2),
      { read }), said('zipTooLarge', { size: '256.0 MiB', limit: '256 MiB' })],
  ];
  for (const [name, open, message] of cases) {
    await assert.rejects(async () => (await open()).files(), (error) => {
      assert.ok(error instanceof StoryError, `${name}: ${error.stack}`);
      if (message instanceof RegExp) assert.match(error.message, message, name);
      else assert.equal(error.message, message, name);
      return true;
    });
  }
});

test('a file protected by a password is said in the page\'s language, the detail too', async () => {
  const locked = makeZip([{ name: 'dat/story.txt', data: Buffer.alloc(100), flags: 1 }]);
  await assert.rejects(async () => fromArchive(locked, { read }).files(), (error) => {
    assert.equal(error.phrase.in('en'), 'This archive uses something the page cannot read (dat/story.txt is protected '
      + 'by a password, which is not supported). Zip the story folder again without a password.');
    assert.match(error.phrase.in('ja'), /^このアーカイブは、このページが読めない形式を使っています（dat\/story.txt はパスワードで保護されています/);
    return true;
  });
});

test('the story\'s script among its files: dat/story.txt, else the one that matches ignoring case', () => {
  const files = (...paths) => paths.map((path) => ({ names: path.split('/') }));
  const cases = [
    [['dat/a.bmp', 'dat/story.txt'], 'dat/story.txt'],
    [['DAT/Story.TXT', 'DAT/a.bmp'], 'DAT/Story.TXT'],
    [['DAT/STORY.TXT', 'dat/story.txt'], 'dat/story.txt'],
    [['dat/a.bmp', 'story.txt', 'x/dat/story.txt'], null],
  ];
  for (const [paths, expected] of cases) {
    const script = storyScript(files(...paths));
    assert.equal(script && script.names.join('/'), expected, paths.join(', '));
  }
});

// A site on 127.0.0.1 whose answers a case sets, and what the page keeps (a Cache's match and put).
async function site(t) {
  const answers = new Map();
  const sent = [];
  const server = createServer((request, response) => {
    const answer = answers.get(request.url);
    if (!answer) {
      response.writeHead(404, 'Not Found').end();
      return;
    }
    answer(request, response, sent);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  t.after(close);
  const kept = new Map();
  const stories = {
    match: async (url) => kept.get(String(url))?.clone(),
    put: async (url, response) => { kept.set(String(url), response); },
  };
  return { answers, sent, base, stories, kept, close };
}

const zipOfStory = makeZip([{ name: 'dat/story.txt', data: Buffer.from('one\n') }]);
const serveBytes = (bytes) => (request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': bytes.length }).end(bytes);
};

test('?story=: fresh from the network, stored once read, from the store when the network is gone', async (t) => {
  const { answers, base, stories, kept, close } = await site(t);
  answers.set('/story.zip', serveBytes(zipOfStory));
  const first = await fromAddress('story.zip', base, { stories, read });
  assert.deepEqual(paths(await first.files()), ['dat/story.txt']);
  assert.equal(kept.size, 0, 'nothing is stored before the story was read');
  await first.keep();
  assert.deepEqual([...kept.keys()], [new URL('story.zip', base).href]);

  // A new story.zip on the site plays at the next visit.
  const second = makeZip([{ name: 'dat/story.txt', data: Buffer.from('two\n') }]);
  answers.set('/story.zip', serveBytes(second));
  const fresh = await (await fromAddress('story.zip', base, { stories, read })).files();
  assert.equal(Buffer.from(await fresh[0].read()).toString(), 'two\n');

  await close();
  const offline = await (await fromAddress('story.zip', base, { stories, read, online: () => false })).files();
  assert.equal(Buffer.from(await offline[0].read()).toString(), 'one\n', 'the stored copy is the one that was kept');
  await assert.rejects(fromAddress('other.zip', base, { stories, read, online: () => false }),
    storyError(said('offlineNotSaved', { address: 'other.zip' })));
  await assert.rejects(fromAddress('other.zip', base, { stories, read, online: () => true }),
    (error) => error instanceof StoryError && error.message.startsWith('The story other.zip could not be fetched ('));
});

// Responses the page refuses: never stored, and a download past the limit stops there.
test('?story=: refused responses are never stored, and a download stops past the limit', async (t) => {
  const { answers, sent, base, stories, kept } = await site(t);
  const endless = (request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/zip' });
    const chunk = Buffer.alloc(1024 * 1024);
    let written = 0;
    const more = () => {
      while (written < 512 && response.write(chunk)) written += 1;
      sent.push(written);
      if (written < 512) response.once('drain', more);
      else response.end();
    };
    response.on('close', () => sent.push(`closed after ${written} MiB`));
    more();
  };
  answers.set('/huge.zip', (request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': 300 * 1024 * 1024 }).end();
  });
  answers.set('/endless.zip', endless);
  answers.set('/page.zip', (request, response) => response.writeHead(200, { 'Content-Type': 'text/html' }).end('<p>hello</p>'));
  const cases = [
    ['missing.zip', said('fetchFailed', { address: 'missing.zip', detail: '404 Not Found' })],
    ['huge.zip', said('zipTooLarge', { size: '300 MiB', limit: '256 MiB' })],
    ['endless.zip', said('zipOverLimit', { limit: '256 MiB' })],
    ['page.zip', said('notZip')],
    ['https://other.invalid/story.zip', said('otherSite')],
  ];
  for (const [address, message] of cases) {
    await assert.rejects(async () => (await fromAddress(address, base, { stories, read })).files(),
      storyError(message), address);
  }
  assert.equal(kept.size, 0, 'nothing was stored');
  const closed = sent.find((line) => typeof line === 'string');
  assert.ok(closed && Number(closed.match(/\d+/)[0]) < 512, `the endless download stopped early (${closed})`);
});
