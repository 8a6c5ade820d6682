// A story published beside the page (web/page/published.js) under Node, against a site on 127.0.0.1
// whose answers each case sets: a zip read with range requests from a server that answers them and
// downloaded whole from one that does not; a published folder read by its names; what is kept for
// offline reading and read back offline; answers from another site refused; failures in the page's
// words with the browser's message as a detail only.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { test } from 'node:test';
import { Progress } from '../../../web/page/download.js';
import { fromAddress, kTailBytes } from '../../../web/page/published.js';
import { StoryError } from '../../../web/page/stories.js';
import { Phrase } from '../../../web/page/words.js';
import { openArchive } from './archive-reader.mjs';
import { makeZip } from './zip-writer.mjs';

const said = (key, values) => new Phrase(key, values).in('en');
const storyError = (message) => (error) => error instanceof StoryError && error.message === message;

// A site on 127.0.0.1: `files` by path (each answered whole, or in ranges where `ranges` is on),
// `answers` for a case's own; every request's path, Range header and bytes sent are recorded; what the
// page keeps (a Cache's match and put) is `kept`.
async function site(t, { ranges = true } = {}) {
  const files = new Map();
  const answers = new Map();
  const asked = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const record = { path, range: request.headers.range || null, sent: 0 };
    asked.push(record);
    if (answers.has(path)) {
      answers.get(path)(request, response);
      return;
    }
    const body = files.get(path);
    if (!body) {
      response.writeHead(404, 'Not Found').end();
      return;
    }
    const range = ranges && /^bytes=(\d*)-(\d*)$/.exec(request.headers.range || '');
    if (range) {
      const start = range[1] === '' ? Math.max(0, body.length - Number(range[2])) : Number(range[1]);
      const end = range[1] === '' || range[2] === '' ? body.length - 1 : Math.min(body.length - 1, Number(range[2]));
      record.sent = end - start + 1;
      response.writeHead(206, { 'Content-Range': `bytes ${start}-${end}/${body.length}`, 'Content-Length': record.sent,
        ETag: '"one"' }).end(body.subarray(start, end + 1));
      return;
    }
    record.sent = body.length;
    response.writeHead(200, { 'Content-Length': body.length }).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  t.after(close);
  const kept = new Map();
  const stories = {
    match: async (url) => kept.get(String(url))?.clone(),
    put: async (url, response) => { kept.set(String(url), new Response(await response.arrayBuffer())); },
  };
  return { files, answers, asked, base: `${origin}/page/index.html`, origin, stories, kept, close };
}

const readWhole = async (source, path) => {
  const file = await source.open(path);
  const bytes = Buffer.from(await file.read(file.size + 1));
  file.close();
  return bytes;
};

const picture = Buffer.alloc(300000, 9);
const zipOf = (script) => makeZip([{ name: 'dat/story.txt', data: Buffer.from(script) },
  { name: 'dat/sea.bmp', data: picture, method: 0 }]);

test('a published zip from a server that answers ranges: its end first, then the archive read where it lies', async (t) => {
  const { files, asked, base, stories, kept } = await site(t);
  const zipped = zipOf('one\n');
  files.set('/page/story.zip', zipped);
  let where = null;
  const story = await fromAddress('story.zip', base, {
    stories, openArchive: async (given) => { where = await given; return openArchive({ bytes: zipped }); },
  });
  assert.deepEqual(asked.map((request) => request.range), [`bytes=-${kTailBytes}`], 'one request: the archive\'s end');
  assert.equal(where.size, zipped.length);
  assert.equal(where.validator, '"one"', 'later parts are asked for of the same file');
  assert.deepEqual(Buffer.from(where.tail.bytes), Buffer.from(zipped.subarray(zipped.length - where.tail.bytes.length)));
  assert.equal(where.tail.offset + where.tail.bytes.length, zipped.length);
  assert.equal((await readWhole(story, 'dat/story.txt')).toString(), 'one\n');
  assert.equal(kept.size, 0, 'nothing is kept before the reader reads');

  // The reader keeps it: the whole archive comes for offline reading, and plays from there offline.
  await story.keepRest();
  assert.deepEqual([...kept.keys()], [new URL('story.zip', base).href]);
  const offline = await fromAddress('story.zip', base, { stories, openArchive, online: () => false });
  assert.equal((await readWhole(offline, 'dat/story.txt')).toString(), 'one\n');
});

test('a published zip from a server without ranges: downloaded whole with its progress, then read', async (t) => {
  const { files, asked, base, stories, kept } = await site(t, { ranges: false });
  files.set('/page/story.zip', zipOf('two\n'));
  const progress = new Progress();
  const story = await fromAddress('story.zip', base, { stories, openArchive, progress });
  assert.equal(asked.length, 1, 'the answer to the first request is the whole download');
  assert.deepEqual([progress.received, progress.total], [asked[0].sent, asked[0].sent]);
  assert.deepEqual(await readWhole(story, 'dat/sea.bmp'), picture);
  await story.keepRest();
  assert.equal(kept.size, 1, 'the downloaded archive is what is kept');
  assert.equal(asked.length, 1, 'and is not downloaded again for it');
});

test('a published folder: the script and each picture by its name as the player asks, kept as read', async (t) => {
  const { files, asked, base, stories, kept } = await site(t);
  files.set('/stories/one/dat/story.txt', Buffer.from('#cg 海.bmp\nA line.\n'));
  files.set('/stories/one/dat/海.bmp', picture);
  const story = await fromAddress('../stories/one/', base, { stories });
  assert.equal(await story.list(), null, 'a server lists no folder');
  assert.equal(asked.length, 0, 'nothing is asked before the player asks');
  assert.equal((await readWhole(story, 'dat/story.txt')).toString(), '#cg 海.bmp\nA line.\n');
  const sea = await story.open('dat/海.bmp');
  assert.equal(sea.size, picture.length);
  assert.deepEqual(Buffer.from(await sea.read(1000)), picture.subarray(0, 1000), 'read a piece at a time');
  sea.close();
  assert.equal(await story.open('dat/missing.bmp'), null);
  assert.deepEqual(asked.map((request) => request.path), ['/stories/one/dat/story.txt', '/stories/one/dat/海.bmp',
    '/stories/one/dat/missing.bmp']);
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.deepEqual([...kept.keys()].sort(), [`${new URL('../stories/one/dat/story.txt', base)}`,
    `${new URL('../stories/one/dat/%E6%B5%B7.bmp', base)}`].sort(), 'what was read is kept, whole');

  // Offline, what was kept plays; what was not cannot, until the rest is kept as the script names it.
  const offline = await fromAddress('../stories/one', base, { stories, online: () => false });
  assert.deepEqual(await readWhole(offline, 'dat/海.bmp'), picture);
  const other = '../stories/one/dat/other.bmp';
  await assert.rejects(offline.open('dat/other.bmp'), storyError(said('offlineNotSaved', { address: other })));
  files.set('/stories/one/dat/other.bmp', picture.subarray(0, 10));
  asked.length = 0;
  await story.keepRest(['dat/story.txt', 'dat/海.bmp', 'dat/other.bmp']);
  assert.deepEqual(asked.map((request) => request.path), ['/stories/one/dat/other.bmp'], 'only what was not kept is fetched');
  assert.deepEqual(await readWhole(offline, 'dat/other.bmp'), picture.subarray(0, 10));
});

test('answers from another site are refused, a redirect there included', async (t) => {
  const { files, answers, base, stories, kept, origin } = await site(t);
  const elsewhere = await site(t);
  elsewhere.files.set('/story.zip', zipOf('three\n'));
  elsewhere.files.set('/dat/story.txt', Buffer.from('three\n'));
  const away = (path) => (request, response) => response.writeHead(302, { Location: `${elsewhere.origin}${path}` }).end();
  answers.set('/page/moved.zip', away('/story.zip'));
  answers.set('/page/moved/dat/story.txt', away('/dat/story.txt'));
  answers.set('/page/here.zip', (request, response) => response.writeHead(302, { Location: '/page/story.zip' }).end());
  files.set('/page/story.zip', zipOf('four\n'));
  const refused = storyError(said('otherSite'));
  await assert.rejects(fromAddress('https://other.invalid/story.zip', base, { stories, openArchive }), refused);
  await assert.rejects(fromAddress('moved.zip', base, { stories, openArchive }), refused);
  const folder = await fromAddress('moved/', base, { stories });
  await assert.rejects(folder.open('dat/story.txt'), refused);
  // A redirect within the site is followed.
  const here = await fromAddress(`${origin}/page/here.zip`, base, { stories, openArchive });
  assert.equal((await readWhole(here, 'dat/story.txt')).toString(), 'four\n');
  assert.equal(kept.size, 0, 'nothing refused was kept');
});

test('failures are the page\'s words, the browser\'s message only as a detail', async (t) => {
  const { base, stories, close } = await site(t);
  const missing = said('fetchFailed', { address: 'missing.zip', status: '404 Not Found' });
  await assert.rejects(fromAddress('missing.zip', base, { stories, openArchive }), storyError(missing));
  await close();
  await assert.rejects(fromAddress('gone.zip', base, { stories, openArchive }), (error) => {
    assert.ok(error instanceof StoryError);
    const japanese = error.phrase.in('ja');
    assert.match(japanese, /^物語 gone\.zip を取得できませんでした。サイトに接続できません。/);
    assert.match(japanese, /（ブラウザーの説明: .+）$/, 'the browser\'s own words stand apart, as a detail');
    return true;
  });
  await assert.rejects(fromAddress('never.zip', base, { stories, openArchive, online: () => false }),
    storyError(said('offlineNotSaved', { address: 'never.zip' })));
});
