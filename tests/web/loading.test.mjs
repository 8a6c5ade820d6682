// What happens around the player: the loading screen, one story at a time, a page that cannot load
// its scripts or its program, and zips made to freeze a page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { deflateRawSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import {
  clickPicture, frameCount, kDesktop, kPhone, kSample, kScreenshotDir, kSite, kSourceDir, openSession, playThrough,
  previewPages, scratch,
} from './harness.mjs';
import { serve } from './server.mjs';
import { makeZip } from './unit/zip-writer.mjs';

const sample = previewPages(kSample);
mkdirSync(kScreenshotDir, { recursive: true });
// Figures the tests print for the report: the time each hostile zip took to its message.
const kFigures = join(kSourceDir, 'build/web/figures.txt');

// Holds the page's requests for `pattern` until release() is called.
async function holdRequests(context, pattern) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  await context.route(pattern, async (route) => {
    await released;
    await route.continue();
  });
  return release;
}

for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
  test(`${name}: the loading screen shows at once, with the player, the font and the story`, async (t) => {
    const { server, context, page, assertClean } = await openSession(t, options);
    const release = await holdRequests(context, '**/vestrel.wasm.gz');
    await page.goto(server.url);
    await page.click('#play-sample');
    const loading = page.locator('#loading');
    await loading.waitFor({ state: 'visible', timeout: 2000 });
    assert.match(await loading.textContent(), /The player.*Waiting.*The font.*The story/s);
    await page.screenshot({ path: join(kScreenshotDir, `${name}-loading.png`) });
    release();
    await page.locator('#stage').waitFor({ state: 'visible', timeout: 20000 });
    assert.equal(await loading.isHidden(), true);
    assertClean();
  });
}

test('a double tap on the sample starts one player; after its end no frame is drawn, and it plays again', async (t) => {
  const { server, context, page, assertClean } = await openSession(t);
  const release = await holdRequests(context, '**/sample/dat/story.txt.gz');
  await page.goto(server.url);
  await page.dblclick('#play-sample');
  await page.evaluate(() => document.getElementById('play-sample').click());
  release();
  await playThrough(page, sample, () => clickPicture(page));
  assert.equal(await page.evaluate(() => window.vestrelWindows), 1, 'one player was started');
  const frames = await frameCount(page);
  await page.waitForTimeout(1000);
  assert.equal(await frameCount(page), frames, 'no frame after the end');
  await page.click('#play-again');
  await playThrough(page, sample, () => clickPicture(page));
  assert.equal(await page.evaluate(() => window.vestrelWindows), 2);
  assertClean();
});

test('a story can be left while it loads (Cancel) and while it plays or has ended (the browser\'s Back)', async (t) => {
  const { server, context, page, assertClean } = await openSession(t);
  const release = await holdRequests(context, '**/sample/dat/story.txt.gz');
  await page.goto(server.url);
  await page.click('#play-sample');
  await page.locator('#loading').waitFor({ state: 'visible' });
  await page.click('#loading-cancel');
  await page.locator('#start').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#play-sample').isEnabled(), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'play-sample');
  release();

  // Each story is an entry of the history: Back leaves it for the start screen, and its frames end.
  for (const leave of ['playing', 'ended']) {
    await page.click('#play-sample');
    await page.locator('#stage').waitFor({ state: 'visible', timeout: 20000 });
    if (leave === 'ended') await playThrough(page, sample, () => clickPicture(page));
    await page.goBack();
    await page.locator('#start').waitFor({ state: 'visible', timeout: 20000 });
    assert.equal(new URL(page.url()).origin + '/', server.url, `${leave}: Back stays on the page`);
    const frames = await frameCount(page);
    await page.waitForTimeout(500);
    assert.equal(await frameCount(page), frames, `${leave}: no frame after leaving`);
  }
  // The menu's way back goes back from the story's entry too, to the page's own.
  await page.click('#play-sample');
  await page.locator('#stage').waitFor({ state: 'visible', timeout: 20000 });
  assert.deepEqual(await page.evaluate(() => history.state), { vestrelStory: true });
  await page.click('#menu-button');
  await page.click('#menu-back');
  await page.locator('#start').waitFor({ state: 'visible' });
  await page.waitForFunction(() => history.state === null);
  assertClean();
});

// A module that compiles but cannot be instantiated with the player's imports.
const kUnlinkableModule = Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
  0x02, 0x15, 0x01, 0x03, ...Buffer.from('env'), 0x0c, ...Buffer.from('nothing_here'), 0x00, 0x00,
]);

test('a page that cannot load its scripts or its program says so, and what to do', async (t) => {
  const cases = [
    {
      name: '.js served as text/plain',
      server: () => serve(kSite, { types: { '.js': 'text/plain' } }),
      expected: /^This page could not load its scripts\. Reload the page;.*text\/javascript/,
    },
    {
      name: 'the program refused when instantiated',
      server: () => serve(kSite),
      prepare: (context) => context.route('**/vestrel.wasm.gz', (route) => route.fulfill({
        status: 200, contentType: 'application/wasm', body: kUnlinkableModule,
      })),
      start: (page) => page.click('#play-sample'),
      expected: /^This browser could not start the player \(.+\)\. Reload the page;/,
    },
    {
      name: 'the program\'s script missing',
      server: () => serve(kSite),
      prepare: (context) => context.route('**/vestrel.js.gz', (route) => route.fulfill({ status: 404, body: 'not found' })),
      start: (page) => page.click('#play-sample'),
      expected: /^The player could not be downloaded \(the site answered 404/,
    },
    {
      name: 'the program missing',
      server: () => serve(kSite),
      prepare: (context) => context.route('**/vestrel.wasm.gz', (route) => route.fulfill({ status: 404, body: '' })),
      start: (page) => page.click('#play-sample'),
      expected: /^The player could not be downloaded \(the site answered 404/,
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t2) => {
      const { server, context, page } = await openSession(t2, { ...kDesktop, serviceWorkers: 'block' },
        { server: await c.server() });
      if (c.prepare) await c.prepare(context);
      await page.goto(server.url);
      if (c.start) await c.start(page);
      const message = page.locator(c.start ? '#message' : '#page-failed-message');
      await message.waitFor({ state: 'visible', timeout: 20000 });
      assert.match(await message.textContent(), c.expected);
      assert.equal(await page.locator('#stage').isHidden(), true);
      if (c.name.startsWith('.js')) await page.screenshot({ path: join(kScreenshotDir, 'desktop-not-loaded.png') });
    });
  }
  // Opened from a file: a browser of its own, since the tests' session takes only its server's pages.
  await t.test('index.html opened from disk', async () => {
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
    try {
      const page = await browser.newPage(kPhone);
      await page.goto(pathToFileURL(join(resolve(kSite), 'index.html')).href);
      const message = page.locator('#page-failed-message');
      await message.waitFor({ state: 'visible', timeout: 10000 });
      assert.match(await message.textContent(), /^This page was opened from a file on this device/);
      assert.equal(await page.locator('#play-sample').isVisible(), false, 'no choices that would do nothing');
      await page.screenshot({ path: join(kScreenshotDir, 'phone-from-disk.png') });
    } finally {
      await browser.close();
    }
  });
});

// Zips made to hold a page up. Each is read a piece at a time while the page's own thread stays
// free (no task on it takes a second): a script or a picture that inflates past what it declares is
// the player's box, as any file that cannot be read is.
test('hostile zips get a box or a message, and the page stays responsive', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const gib = Buffer.alloc(1024 * 1024 * 1024);
  const zeros = deflateRawSync(gib);
  const story = { name: 'dat/story.txt', data: Buffer.from('#cg 0.bmp\none\n') };
  const cases = [
    {
      // libarchive finds the size wrong at the end of the entry's data: the player, which reads the
      // script whole (within its limit), is told it cannot be read.
      name: 'a script declaring 60,000 bytes that inflates to 64 MiB',
      zip: () => makeZip([{ name: 'dat/story.txt', data: gib.subarray(0, 64 << 20), size: 60000 }]),
      box: 'I/O エラー (30)',
    },
    {
      name: '2,000 entries sharing one deflate stream of 1 GiB of zeros, each declaring 60,000 bytes',
      zip: () => makeZip([story, { name: 'dat/0.bmp', data: gib, compressed: zeros, size: 60000 },
        ...Array.from({ length: 1999 }, (_, i) => ({ name: `dat/${i + 1}.bmp`, sameDataAs: 1, size: 60000 }))]),
      // The picture reader reads what its headers say and no further: zeros are no bitmap.
      box: 'ビットマップイメージが不正です.',
    },
  ];
  writeFileSync(kFigures, '');
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.evaluate(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
    }).observe({ type: 'longtask' });
  });
  for (const c of cases) {
    const path = join(folder.folder, 'hostile.zip');
    writeFileSync(path, c.zip());
    await page.evaluate(() => { window.longestTask = 0; });
    const started = Date.now();
    await page.setInputFiles('#choose-zip', path);
    const box = page.locator('dialog.vestrel-box p.vestrel-box-text');
    await box.waitFor({ state: 'visible', timeout: 60000 });
    assert.equal(await box.textContent(), c.box, c.name);
    const seconds = (Date.now() - started) / 1000;
    const longest = await page.evaluate(() => window.longestTask);
    assert.ok(longest < 1000, `${c.name}: the page's thread was never held a second (longest task ${longest} ms)`);
    appendFileSync(kFigures, `hostile zip: ${c.name}: told after ${seconds.toFixed(2)} s, longest task ${longest.toFixed(0)} ms\n`);
    // Back to the start, whose choices take the next.
    await page.click('dialog.vestrel-box button');
    await page.click('#menu-button');
    await page.click('#menu-back');
    await page.locator('#start').waitFor({ state: 'visible' });
  }
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-hostile-zip.png') });
  assertClean();
});

test('a zip made by macOS Finder (a folder, __MACOSX/ and .DS_Store beside it) plays', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const script = `
import os, sys, zipfile
sample, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(os.path.join(sample, 'dat'))):
        z.write(os.path.join(sample, 'dat', name), 'lantern/dat/' + name)
        z.writestr('__MACOSX/lantern/dat/._' + name, b'\\0\\5\\026\\7' + bytes(200))
    z.writestr('lantern/.DS_Store', bytes(600))
    z.writestr('__MACOSX/lantern/._.DS_Store', bytes(120))
`;
  const zip = join(folder.folder, 'lantern.zip');
  execFileSync('python3', ['-c', script, kSample, zip]);
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.setInputFiles('#choose-zip', zip);
  await playThrough(page, sample, () => clickPicture(page));
  assertClean();
});
