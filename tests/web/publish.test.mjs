// Publishing as the README says, on Debian's nginx with its default MIME types and a configuration of
// the test's own: the web zip unpacked into the site, story.zip beside index.html, a link with
// ?story=. Then what a reader meets over time: the first visit, offline, a replaced story, a new
// version of the page. A story far larger than a phone's memory published as a zip (read with range
// requests: the bytes nginx sends are counted), as LHA and as a folder; one that redirects to
// another site; servers that compress or change the page's files on the way, and what the page then
// says of offline reading. The site's files are 30 days old, as on a server that sends
// Last-Modified and no Cache-Control.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import {
  chmodSync, copyFileSync, cpSync, mkdirSync, readFileSync, readdirSync, statSync, utimesSync, writeFileSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  assertShows, clickPicture, kPhone, kSample, kScreenshotDir, kSourceDir, newVersion, openSession, playThrough,
  previewPages, scratch,
} from './harness.mjs';
import { serve } from './server.mjs';
import { writeZip } from './unit/zip-writer.mjs';

const kNginx = '/usr/sbin/nginx';
const kMonthAgo = new Date(Date.now() - 30 * 24 * 3600 * 1000);

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Debian's nginx serving `root` on a free port of 127.0.0.1, stopped when the test ends; `http` and
// `server` are more of its configuration, in those blocks. Each request is logged (path, status,
// bytes of the body sent, the Range asked for): `requests()` reads them.
async function startNginx(t, root, { http = '', server = '' } = {}) {
  const run = scratch();
  t.after(run.remove);
  const port = await freePort();
  const config = join(run.folder, 'nginx.conf');
  // Run as root (as the tests are), nginx's workers take the user Debian gives them.
  const user = process.getuid() === 0 ? 'user www-data;' : '';
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((kind) => `${kind}_temp_path ${run.folder}/${kind};`).join('\n  ');
  writeFileSync(config, `${user}
daemon off;
worker_processes 1;
pid ${run.folder}/nginx.pid;
error_log ${run.folder}/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  log_format sent '$uri $status $body_bytes_sent "$http_range"';
  access_log ${run.folder}/access.log sent;
  ${temp}
  ${http}
  server {
    listen 127.0.0.1:${port};
    root ${root};
    ${server}
  }
}
`);
  const nginx = spawn(kNginx, ['-e', join(run.folder, 'early.log'), '-p', run.folder, '-c', config],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const exited = new Promise((resolve) => nginx.once('exit', resolve));
  t.after(async () => {
    nginx.kill('SIGTERM');
    await exited;
  });
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; ; tries += 1) {
    try {
      await fetch(url);
      break;
    } catch (error) {
      if (tries > 100) throw new Error(`nginx did not start: ${readFileSync(join(run.folder, 'error.log'), 'utf8')}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const requests = () => readFileSync(join(run.folder, 'access.log'), 'utf8').trim().split('\n').filter(Boolean)
    .map((line) => {
      const [, path, status, sent, range] = /^(\S+) (\d+) (\d+) "(.*)"$/.exec(line);
      return { path: decodeURIComponent(path), status: Number(status), sent: Number(sent), range: range === '-' ? null : range };
    });
  return { url, requests, close: async () => {} };
}

// Every file below `folder` made 30 days old, readable by the server's workers.
function age(folder) {
  chmodSync(folder, 0o755);
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) age(path);
    else chmodSync(path, 0o644);
    utimesSync(path, kMonthAgo, kMonthAgo);
  }
}

// The caches of the page's site: name, and the paths each holds.
const cachesOf = (page) => page.evaluate(async () => Object.fromEntries(await Promise.all((await caches.keys()).map(
  async (name) => [name, (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname)]))));

test('published on nginx as the README says: first visit, offline, a new story, a new version', async (t) => {
  const www = scratch();
  t.after(www.remove);
  // 1. Unzip the web zip into a folder of the site.
  const version = execFileSync('bash', [join(kSourceDir, 'scripts/version.sh')], { encoding: 'utf8' }).trim();
  execFileSync('unzip', ['-q', join(kSourceDir, 'dist', `vestrel-${version}-web.zip`), '-d', www.folder]);
  const page = join(www.folder, `vestrel-${version}-web`);
  // 2. Zip the story with dat/ at its top, name it story.zip and put it beside index.html.
  execFileSync('zip', ['-q', '-r', join(page, 'story.zip'), 'dat'], { cwd: kSample });
  age(www.folder);
  const server = await startNginx(t, www.folder);
  const session = await openSession(t, undefined, { server });
  const browser = session.page;
  const address = `${server.url}vestrel-${version}-web/`;

  // 3. Link to index.html?story=story.zip: the story plays at once, and is kept for reading offline.
  await browser.goto(`${address}index.html?story=story.zip`);
  await browser.waitForFunction(() => document.getElementById('story-offline').textContent
    === 'This story is kept for reading offline.', null, { timeout: 20000 });
  await playThrough(browser, previewPages(kSample), () => clickPicture(browser));
  await browser.evaluate(() => navigator.serviceWorker.ready);
  await browser.evaluate(async () => (await caches.open('my-blog-offline')).put('/blog/', new Response('a post')));
  const scope = await browser.evaluate(async () => (await navigator.serviceWorker.ready).scope);
  const first = await cachesOf(browser);
  const pageCaches = (all) => Object.keys(all).filter((name) => name.startsWith(`vestrel-page ${scope} `));
  assert.equal(pageCaches(first).length, 1, 'one cache for the page');
  assert.deepEqual(first['vestrel-stories'], [`/vestrel-${version}-web/story.zip`], 'the story is kept');

  // Offline: the page and the story come from what was kept; a story never played cannot.
  await session.context.setOffline(true);
  await browser.goto(`${address}index.html?story=story.zip`);
  await assertShows(browser, previewPages(kSample).images, 'page-001.bmp', 'offline');
  await browser.goto(`${address}index.html?story=never.zip`);
  const message = browser.locator('#message');
  await message.waitFor({ state: 'visible', timeout: 20000 });
  assert.match(await message.textContent(), /^You are offline, and the story never\.zip was not saved for offline reading/);
  await browser.screenshot({ path: join(kScreenshotDir, 'desktop-offline-not-saved.png') });
  await session.context.setOffline(false);

  // A new story.zip on the site plays at the next visit.
  const other = scratch();
  t.after(other.remove);
  mkdirSync(join(other.folder, 'dat'));
  writeFileSync(join(other.folder, 'dat', 'story.txt'), '#cg hills.bmp\nA new story.\n#end\n');
  copyFileSync(join(kSample, 'dat', 'hills.bmp'), join(other.folder, 'dat', 'hills.bmp'));
  execFileSync('zip', ['-q', '-r', '-FS', join(page, 'story.zip'), 'dat'], { cwd: other.folder });
  age(www.folder);
  await browser.goto(`${address}index.html?story=story.zip`);
  await playThrough(browser, previewPages(other.folder), () => clickPicture(browser));

  // A new version of the page: the reader is told, and the page reloads into it when asked.
  const newer = newVersion(page);
  age(www.folder);
  await browser.goto(address);
  const notice = browser.locator('#update');
  await notice.waitFor({ state: 'visible', timeout: 30000 });
  assert.equal(await browser.locator('meta[name="vestrel-test"]').count(), 0, 'the old version runs until the reload');
  await browser.screenshot({ path: join(kScreenshotDir, 'desktop-update.png') });
  await browser.setViewportSize({ width: 390, height: 844 });
  await browser.screenshot({ path: join(kScreenshotDir, 'phone-update.png') });
  await browser.setViewportSize({ width: 1000, height: 700 });
  await Promise.all([browser.waitForEvent('load', { timeout: 30000 }), browser.click('#update-reload')]);
  await browser.locator('meta[name="vestrel-test"]').waitFor({ state: 'attached', timeout: 10000 });
  const updated = await cachesOf(browser);
  assert.deepEqual(pageCaches(updated), [`vestrel-page ${scope} ${newer}`], 'only the new version\'s cache is left');
  assert.deepEqual(updated['my-blog-offline'], ['/blog/'], 'another app\'s cache stays');
  assert.ok(updated['vestrel-stories'], 'the kept stories stay');

  session.assertClean();
});

// The web zip unpacked into a folder of a scratch site, as step 1 of the README: the page's folder.
function unpackPage(t) {
  const www = scratch();
  t.after(www.remove);
  const version = execFileSync('bash', [join(kSourceDir, 'scripts/version.sh')], { encoding: 'utf8' }).trim();
  execFileSync('unzip', ['-q', join(kSourceDir, 'dist', `vestrel-${version}-web.zip`), '-d', www.folder]);
  return { root: www.folder, page: join(www.folder, `vestrel-${version}-web`), path: `vestrel-${version}-web/` };
}

// The sample's files as a story: [name, bytes] in order, the script first.
const sampleFiles = () => ['story.txt', ...readdirSync(join(kSample, 'dat')).filter((name) => name !== 'story.txt').sort()]
  .map((name) => [`dat/${name}`, readFileSync(join(kSample, 'dat', name))]);

test('a story far larger than memory published on nginx plays as it arrives: a zip in ranges, LHA, a folder kept offline', async (t) => {
  const site = unpackPage(t);
  // The sample with a film of 300 MiB before its pictures (a sparse file: nothing of it is on the disk),
  // the pictures stored as they are, as pictures that deflate cannot shrink would be.
  const kFilm = 300 * 1024 * 1024;
  const [script, ...pictures] = sampleFiles();
  writeZip(join(site.page, 'large.zip'), [{ name: script[0], data: script[1] }, { name: 'dat/film.mpg', zeros: kFilm },
    ...pictures.map(([name, data]) => ({ name, data, method: 0 }))]);
  const lzh = `import json, os, sys
sys.path.insert(0, os.path.join(sys.argv[1], 'tests', 'e2e'))
import archives
files = {name: open(path, 'rb').read() for name, path in json.loads(sys.argv[2])}
open(sys.argv[3], 'wb').write(archives.lzh_bytes(files, level=2))`;
  const paths = JSON.stringify(sampleFiles().map(([name]) => [name, join(kSample, name)]));
  execFileSync('python3', ['-c', lzh, kSourceDir, paths, join(site.page, 'story.lzh')]);
  cpSync(kSample, join(site.page, 'stories', 'sample'), { recursive: true });
  age(site.root);
  const nginx = await startNginx(t, site.root);
  const { page, context, assertClean } = await openSession(t, kPhone, { server: nginx });
  // The storage a phone might grant the site (Chromium here grants gigabytes, and says so whatever
  // quota DevTools sets): less than the story, which is then not kept offline.
  await context.addInitScript(() => {
    navigator.storage.estimate = async () => ({ quota: 64 * 1024 * 1024, usage: 0 });
  });
  const expected = previewPages(kSample);
  const address = `${nginx.url}${site.path}`;
  const sent = (path) => nginx.requests().filter((request) => request.path.endsWith(path))
    .reduce((sum, request) => sum + request.sent, 0);

  // The zip: the first page after its end, its headers, the script and the first picture; then, with
  // no click, the next pages' pictures read ahead (all of the sample's fit the page's 8 MiB), and no
  // more.
  await page.goto(`${address}index.html?story=large.zip`);
  await assertShows(page, expected.images, 'page-001.bmp', 'the large zip\'s first page');
  const allPictures = pictures.reduce((sum, [, data]) => sum + data.length, 0);
  for (let tries = 0; sent('/large.zip') < allPictures; tries += 1) {
    assert.ok(tries < 200, `the pictures were read ahead (${sent('/large.zip')} bytes sent of ${allPictures})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const first = sent('/large.zip');
  assert.ok(first < allPictures + 1024 * 1024, `${first} bytes of the archive's ${kFilm} and more were sent for its first page and the pictures read ahead`);
  assert.ok(nginx.requests().filter((request) => request.path.endsWith('/large.zip')).every((request) => request.status === 206),
    'every answer was a part of the archive');
  await page.waitForFunction(() => document.getElementById('story-offline').textContent.startsWith('This story is larger than'),
    null, { timeout: 20000 });
  await page.click('#menu-button');
  await page.screenshot({ path: join(kScreenshotDir, 'phone-large-zip.png') });
  await page.goto(`${address}index.html?story=large.zip`);
  await playThrough(page, expected, () => clickPicture(page));
  assert.ok(sent('/large.zip') < 16 * 1024 * 1024, `the whole story was read with ${sent('/large.zip')} bytes of the archive`);

  // The LHA archive and the folder play the same; the folder's files are asked for by name, the
  // script's names alone.
  await page.goto(`${address}index.html?story=story.lzh`);
  await playThrough(page, expected, () => clickPicture(page));
  await page.goto(`${address}index.html?story=stories/sample/`);
  await page.waitForFunction(() => document.getElementById('story-offline').textContent
    === 'This story is kept for reading offline.', null, { timeout: 20000 });
  await playThrough(page, expected, () => clickPicture(page));
  const asked = new Set(nginx.requests().filter((request) => request.path.includes('/stories/sample/'))
    .map((request) => request.path.replace(/^.*\/stories\/sample\//, '')));
  const named = new Set(expected.steps.map((step) => step.picture).filter(Boolean).map((name) => `dat/${name}`));
  assert.deepEqual(asked, new Set(['dat/story.txt', ...named]));
  // Kept as its script names it, the folder plays offline.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.goto(`${address}index.html?story=stories/sample/`);
  await playThrough(page, expected, () => clickPicture(page));
  await context.setOffline(false);
  assertClean();
});

test('a published story that comes from another site is refused, a redirect there included', async (t) => {
  const elsewhere = scratch();
  t.after(elsewhere.remove);
  execFileSync('zip', ['-q', '-r', join(elsewhere.folder, 'story.zip'), 'dat'], { cwd: kSample });
  cpSync(kSample, join(elsewhere.folder, 'folder'), { recursive: true });
  const other = await serve(elsewhere.folder);
  t.after(other.close);
  const site = unpackPage(t);
  age(site.root);
  const nginx = await startNginx(t, site.root, {
    server: `location = /${site.path}away.zip { return 302 ${other.url}story.zip; }
    location /${site.path}away/ { return 302 ${other.url}folder/dat/story.txt; }`,
  });
  // Chromium says on the console that it refused the same-origin request sent to the other site.
  const { page, assertClean } = await openSession(t, undefined, {
    server: nginx, otherSites: [other.url], refusedConsole: new RegExp(`^Unsafe attempt to load URL ${other.url}`),
  });
  const refused = 'The page plays stories from its own site only, and this one came from another site.';
  for (const story of ['away.zip', 'away/']) {
    await page.goto(`${nginx.url}${site.path}index.html?story=${story}`);
    const message = page.locator('#message');
    await message.waitFor({ state: 'visible', timeout: 20000 });
    assert.equal(await message.textContent(), refused, story);
    assert.equal(await page.evaluate(() => window.vestrelFrames), 0, `${story}: nothing of it played`);
  }
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-other-site.png') });
  assertClean();
});

// What a server does to the page's files on the way: nginx compressing everything (the page's .gz
// files too, sent as their content), and nginx changing index.html. The start screen promises
// offline reading only once the copy is complete, and says when the server's answers cannot be kept.
test('offline honestly: a server that compresses the page\'s files keeps it offline; one that changes them says so', async (t) => {
  const cases = [
    ['compressing', 'gzip on; gzip_types *; gzip_min_length 1;', 'The page also works offline now.'],
    ['changing index.html', 'sub_filter \'</body>\' \'<!-- added by the server --></body>\';',
      'This site changes the page\'s files on the way, so the page could not keep itself for offline use. It plays online.'],
  ];
  for (const [name, http, said] of cases) {
    await t.test(name, async (t) => {
      const site = unpackPage(t);
      age(site.root);
      const nginx = await startNginx(t, site.root, { http });
      const { page, context, assertClean } = await openSession(t, undefined, { server: nginx });
      const address = `${nginx.url}${site.path}`;
      await page.goto(address);
      const state = page.locator('#offline-state');
      await state.waitFor({ state: 'visible', timeout: 30000 });
      assert.equal(await state.textContent(), said);
      await page.screenshot({ path: join(kScreenshotDir, `desktop-offline-${name.replace(/\W+/g, '-')}.png`) });
      if (name === 'compressing') {
        const encodings = nginx.requests().filter((request) => request.path.endsWith('.wasm.gz'));
        assert.ok(encodings.length > 0);
        await context.setOffline(true);
        await page.reload();
        await page.click('#play-sample');
        await playThrough(page, previewPages(kSample), () => clickPicture(page));
      } else {
        assert.equal(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), false, 'no offline copy runs the page');
      }
      assertClean();
    });
  }
});
