// The sample story as the page keeps it (web/page/sample.js), under Node: its files fetched beside
// the page and unpacked, with their progress; a file that cannot be fetched is the page's message.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { Progress } from '../../../web/page/download.js';
import { fromSample } from '../../../web/page/sample.js';
import { StoryError } from '../../../web/page/stories.js';
import { Phrase } from '../../../web/page/words.js';

const kBase = 'https://example.test/page/index.html';
const kSample = { place: 'sample/', files: ['dat/story.txt', 'dat/sea.bmp'] };
const kContents = { 'dat/story.txt': Buffer.from('#cg sea.bmp\nA line.\n'), 'dat/sea.bmp': Buffer.from('BM picture') };

// The site's files by address, gzip-compressed as the build writes them; `status` for the missing.
function site({ missing = null } = {}) {
  const asked = [];
  const fetch = async (url, init) => {
    asked.push([String(url), init.cache]);
    const path = String(url).replace('https://example.test/page/sample/', '').replace(/\.gz$/, '');
    if (path === missing) return new Response('', { status: 404, statusText: 'Not Found' });
    return new Response(gzipSync(kContents[path]));
  };
  return { fetch, asked };
}

test('the sample: every file fetched fresh beside the page and unpacked, as the player gets them', async () => {
  const { fetch, asked } = site();
  const progress = new Progress();
  const story = await fromSample(kSample, kBase, { fetch, progress });
  assert.deepEqual(asked, [['https://example.test/page/sample/dat/story.txt.gz', 'no-cache'],
    ['https://example.test/page/sample/dat/sea.bmp.gz', 'no-cache']]);
  const files = await story.list();
  assert.deepEqual(files.map((file) => file.path), ['dat/story.txt', 'dat/sea.bmp']);
  for (const { path } of files) assert.deepEqual(Buffer.from(await (await story.open(path)).read(100)), kContents[path]);
  assert.equal(progress.phase, 'done');
});

test('a file of the sample that cannot be fetched: the page says which', async () => {
  const { fetch } = site({ missing: 'dat/sea.bmp' });
  const said = new Phrase('fetchFailed', { address: 'sample/dat/sea.bmp', status: '404 Not Found' }).in('en');
  await assert.rejects(fromSample(kSample, kBase, { fetch }), (error) => error instanceof StoryError && error.message === said);
});
