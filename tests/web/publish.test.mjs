// Publishing as the README says, on Debian's nginx with its default MIME types and a configuration of
// the test's own: the web zip unpacked into the site, story.zip beside index.html, a link with
// ?story=. Then what a reader meets over time: the first visit, offline, a replaced story, a new
// version of the page, and a story too large to play. The site's files are 30 days old, as on a
// server that sends Last-Modified and no Cache-Control.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import {
  chmodSync, closeSync, copyFileSync, ftruncateSync, mkdirSync, openSync, readFileSync, readdirSync, statSync,
  utimesSync, writeFileSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  assertShows, clickPicture, kSample, kScreenshotDir, kSourceDir, newVersion, openSession, playThrough, previewPages,
  scratch,
} from './harness.mjs';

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

// Debian's nginx serving `root` on a free port of 127.0.0.1, stopped when the test ends.
async function startNginx(t, root) {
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
  access_log ${run.folder}/access.log;
  ${temp}
  server {
    listen 127.0.0.1:${port};
    root ${root};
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
  return { url, close: async () => {} };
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

test('published on nginx as the README says: first visit, offline, a new story, a new version, a huge story', async (t) => {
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

  // 3. Link to index.html?story=story.zip: the story plays at once.
  await browser.goto(`${address}index.html?story=story.zip`);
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

  // An archive over the limit is refused from its size, and nothing of it is stored.
  const huge = openSync(join(page, 'huge.zip'), 'w');
  ftruncateSync(huge, 300 * 1024 * 1024);
  closeSync(huge);
  age(www.folder);
  const usage = () => browser.evaluate(async () => (await navigator.storage.estimate()).usage);
  const before = await usage();
  await browser.goto(`${address}index.html?story=huge.zip`);
  await message.waitFor({ state: 'visible', timeout: 20000 });
  assert.equal(await message.textContent(), 'This archive is 300 MiB, larger than the 256 MiB this page reads.');
  const after = await usage();
  assert.ok(after - before < 1024 * 1024, `the site's storage stayed as it was (${before} -> ${after} bytes)`);
  assert.ok(!Object.values(await cachesOf(browser)).flat().some((path) => path.endsWith('huge.zip')));
  session.assertClean();
});
