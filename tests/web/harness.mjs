// tests/web/harness.mjs -- what the web build's end-to-end tests share: the built page served on
// 127.0.0.1, Debian's Chromium driven headless by playwright-core (speaking, where a case asks, through
// a speech-dispatcher of the test's own), the player's frames read from the canvas, the desktop's
// vestrel-preview as the oracle of what each page must show, a new version of the page, fingers on a
// touch screen, and axe-core's findings.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './server.mjs';

export const kSite = process.env.VESTREL_SITE;
export const kPreview = process.env.VESTREL_PREVIEW;
export const kSourceDir = process.env.VESTREL_SOURCE_DIR;
export const kScreenshotDir = process.env.VESTREL_SCREENSHOTS || join(kSourceDir || '.', 'build/web/screenshots');
if (!kSite || !kPreview || !kSourceDir) {
  throw new Error('Set VESTREL_SITE (the built page), VESTREL_PREVIEW and VESTREL_SOURCE_DIR (bash scripts/web.sh --test does)');
}
export const kSample = join(kSourceDir, 'sample');

// The browser's language is English unless a case says otherwise (the page follows it).
export const kDesktop = { viewport: { width: 1000, height: 700 }, locale: 'en-US' };
export const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true, locale: 'en-US' };

// Chromium's flags here: no sandbox (root), no GPU, and none of its own connections to other sites.
const kChromiumArguments = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// A scratch folder, removed by the returned function.
export function scratch() {
  const folder = mkdtempSync(join(tmpdir(), 'vestrel-web-test-'));
  return { folder, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// Debian's speech-dispatcher with its espeak-ng voices, started for one case with a configuration of
// its own: sound goes to ALSA's null device (there is no sound card here), and nothing outside the
// case's scratch folder is touched. Resolves with the address Chromium's speech client connects to;
// stopped when the case ends.
async function startSpeechDispatcher(t) {
  const run = scratch();
  const config = join(run.folder, 'config');
  cpSync('/etc/speech-dispatcher', config, { recursive: true });
  writeFileSync(join(config, 'speechd.conf'), `${readFileSync(join(config, 'speechd.conf'), 'utf8')}
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
`);
  const socket = join(run.folder, 'speechd.sock');
  const server = spawn('speech-dispatcher', ['--run-single', '--timeout', '60', '--communication-method', 'unix_socket',
    '--socket-path', socket, '--config-dir', config, '--log-dir', run.folder, '--pid-file', join(run.folder, 'pid')],
  { stdio: 'ignore' });
  const exited = new Promise((resolve) => server.once('exit', resolve));
  t.after(async () => {
    server.kill('SIGTERM');
    await exited;
    run.remove();
  });
  for (let tries = 0; !existsSync(socket); tries += 1) {
    if (tries > 100) throw new Error('speech-dispatcher did not start');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return `unix_socket:${socket}`;
}

// The peak resident memory of the renderer processes of a browser profile (the tab's page and its
// workers), in bytes, from /proc: their VmHWM.
export function tabPeakMemory(profile) {
  let peak = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let command;
    try {
      // A renderer writes its command line over its arguments: one string with spaces between them.
      command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    } catch {
      continue;
    }
    if (!command.includes('--type=renderer') || !command.includes(`--user-data-dir=${profile}`)) continue;
    if (command.includes('--top-chrome-webui')) continue;
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    peak += Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) * 1024;
  }
  return peak;
}

// A fresh browser profile with the page served (by `server`, an address and a close(): by default
// the built page on the tests' own server), closed when the test ends; `session.page` is its page.
// With `speech`, the browser speaks through a speech-dispatcher of the case's own; without, it has no
// voice at all. `otherSites` are addresses the page may be sent to (a redirect a case makes), which
// are neither blocked nor counted against it; the browser's own console error for such a request
// refused (`refusedConsole`, matched) is not counted either.
export async function openSession(t, options = kDesktop, { server = null, speech = false, otherSites = [], refusedConsole = null } = {}) {
  server = server || (await serve(kSite));
  const profile = scratch();
  const speechAddress = speech ? await startSpeechDispatcher(t) : null;
  const context = await chromium.launchPersistentContext(profile.folder, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: speech ? [...kChromiumArguments, '--enable-speech-dispatcher'] : kChromiumArguments,
    ...(speech && { env: { ...process.env, SPEECHD_ADDRESS: speechAddress } }),
    ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  const watch = (target) => {
    target.on('pageerror', (error) => problems.push(`uncaught error: ${error.message}`));
    target.on('console', (message) => {
      if (message.type() === 'error' && !(refusedConsole && refusedConsole.test(message.text()))) {
        problems.push(`console error: ${message.text()}`);
      }
    });
  };
  watch(page);
  const ours = (url) => [server.url, ...otherSites].some((site) => url.startsWith(site));
  context.on('request', (request) => {
    if (!ours(request.url())) problems.push(`request to another site: ${request.url()}`);
  });
  // Whatever the page asked of another site would be recorded above, and goes nowhere.
  await context.route((url) => !ours(url.href), (route) => route.abort());
  // Frames and players' windows, counted over every run of the player in this page.
  await context.addInitScript(() => {
    window.vestrelFrames = 0;
    window.vestrelWindows = 0;
    document.addEventListener('DOMContentLoaded', () => {
      const screen = document.getElementById('screen');
      screen.addEventListener('vestrelframe', () => { window.vestrelFrames += 1; });
      screen.addEventListener('vestrelcreate', () => { window.vestrelWindows += 1; });
    });
  });
  t.after(async () => {
    await context.close();
    await server.close();
    profile.remove();
  });
  return {
    server, context, page,
    // The tab's peak memory so far (tabPeakMemory).
    peakMemory: () => tabPeakMemory(profile.folder),
    // Every case ends with this: no uncaught error, no console error, no request to another site.
    assertClean() {
      assert.deepEqual(problems, [], 'the page saw no uncaught error and asked no other site');
    },
  };
}

export async function frameCount(page) {
  return page.evaluate(() => window.vestrelFrames);
}

// Waits until `count` more frames have been shown.
export async function waitFrames(page, count) {
  const start = await frameCount(page);
  await page.waitForFunction((target) => window.vestrelFrames >= target, start + count, { timeout: 20000 });
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// A 24-bit BMP as RGBA bytes, top row first (vestrel-preview writes them bottom-up).
export function readBmp(path) {
  const file = readFileSync(path);
  const offset = file.readUInt32LE(10);
  const width = file.readInt32LE(18);
  const height = file.readInt32LE(22);
  assert.equal(file.readUInt16LE(28), 24, `${path} is a 24-bit BMP`);
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgba = Buffer.alloc(width * Math.abs(height) * 4);
  for (let y = 0; y < Math.abs(height); y += 1) {
    const row = offset + stride * (height > 0 ? height - 1 - y : y);
    for (let x = 0; x < width; x += 1) {
      const at = (y * width + x) * 4;
      rgba[at] = file[row + 3 * x + 2];
      rgba[at + 1] = file[row + 3 * x + 1];
      rgba[at + 2] = file[row + 3 * x];
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

// The mean difference per channel between two RGBA pictures of the same size.
export function meanDifference(a, b) {
  assert.equal(a.length, b.length);
  let sum = 0;
  for (let i = 0; i < a.length; i += 4) {
    sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
  }
  return sum / ((a.length / 4) * 3);
}

// What the desktop player does with a story, step by step: vestrel-preview pages.
export function previewPages(storyDir) {
  const out = scratch();
  execFileSync(kPreview, ['pages', '--out', out.folder, storyDir], { stdio: ['ignore', 'ignore', 'inherit'] });
  const steps = readFileSync(join(out.folder, 'pages.jsonl'), 'utf8').trim().split('\n').map((line) => JSON.parse(line));
  const images = {};
  for (const name of readdirSync(out.folder).filter((file) => file.endsWith('.bmp'))) {
    images[name] = readBmp(join(out.folder, name));
  }
  out.remove();
  return { steps, images };
}

// The frames the desktop draws from a fixed seed: frame-1 to frame-count as RGBA.
export function previewFrames(storyDir, seed, count) {
  const out = scratch();
  execFileSync(kPreview, ['frames', '--seed', String(seed), '--count', String(count), '--each', '--out', out.folder, storyDir],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const frames = [];
  for (let i = 1; i <= count; i += 1) frames.push(readBmp(join(out.folder, `frame-${i}.bmp`)));
  out.remove();
  return frames;
}

// Waits until the live region says `text` (a page's lines, one a line).
export async function waitForLiveText(page, text) {
  await page.waitForFunction((expected) => document.getElementById('page-text').textContent === expected, text,
    { timeout: 20000 });
}

export async function visibleBox(page) {
  const box = page.locator('dialog.vestrel-box');
  if ((await box.count()) === 0) return null;
  return { caption: await box.locator('h2').textContent(), text: await box.locator('p.vestrel-box-text').textContent() };
}

// Waits for the dissolve to carry the screen to a page, then checks that the canvas shows `image`
// of `images` (page images by name): nearly equal to it, and nearer to it than to any other.
export async function assertShows(page, images, image, label) {
  await waitFrames(page, 8);
  const shown = await canvasPixels(page);
  const distances = Object.entries(images).map(([name, pixels]) => [name, meanDifference(shown, pixels)]);
  const own = distances.find(([name]) => name === image)[1];
  assert.ok(own < 12, `${label}: the canvas shows ${image} (mean difference ${own.toFixed(2)})`);
  for (const [name, distance] of distances) {
    assert.ok(own <= distance, `${label}: the canvas is nearer to ${name} than to ${image}`);
  }
}

// Plays a story that the page has started, as the desktop player plays it (`expected` from
// previewPages): at each step the canvas must show that step's page (nearer to it than to any other
// page of the story) and the boxes the desktop shows; `answer` dismisses each (default: OK), then
// `advance` turns the page. After the last step the page must say the story has ended.
export async function playThrough(page, expected, advance, answer = (p) => p.locator('dialog.vestrel-box button').click()) {
  const { steps, images } = expected;
  let image = null;
  for (const step of steps) {
    for (const box of step.boxes) {
      await page.waitForSelector('dialog.vestrel-box', { timeout: 20000 });
      assert.deepEqual(await visibleBox(page), { caption: box.caption, text: box.text }, `step ${step.step}: the box`);
      await answer(page);
      await page.waitForSelector('dialog.vestrel-box', { state: 'detached' });
    }
    if (step.quit) break;
    image = step.image || image;
    await assertShows(page, images, image, `step ${step.step}`);
    await advance();
  }
  await page.waitForSelector('#ended:not([hidden])', { timeout: 20000 });
  assert.equal(await page.locator('#ended-title').textContent(), 'The story has ended.');
  assert.equal(await page.locator('#ended-detail').isHidden(), true, 'the player ended with exit code 0');
}

// A click on the picture, at a point of the canvas given in picture pixels.
export async function clickPicture(page, x = 300, y = 200, options = {}) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + (x * box.width) / 600, box.y + (y * box.height) / 400, options);
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A new version of the page in the site folder `site`, as a new build would make it: index.html
// changed, and the service worker naming its new SHA-256 under a new version. Returns the version.
export function newVersion(site) {
  const index = join(site, 'index.html');
  const old = readFileSync(index);
  const changed = Buffer.from(old.toString().replace('<title>', '<meta name="vestrel-test" content="new">\n<title>'));
  writeFileSync(index, changed);
  const worker = join(site, 'sw.js');
  const text = readFileSync(worker, 'utf8');
  const version = text.match(/const kVersion = '([^']+)';/)[1];
  writeFileSync(worker, text.replace(sha256(old), sha256(changed)).replace(version, `${version}-new`));
  return `${version}-new`;
}

export async function tapPicture(page, x = 300, y = 200) {
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + (x * box.width) / 600, box.y + (y * box.height) / 400);
}

// Fingers on a touch screen, as real touch events through the DevTools protocol: each finger goes
// from its first point to its last ([{ x, y }, { x, y }] in the page's CSS pixels), put down one
// after the other, moved together in `steps`, and lifted together.
export async function touch(page, fingers, { steps = 12 } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const at = (step) => fingers.map(([from, to], id) => ({
    id, x: from.x + ((to.x - from.x) * step) / steps, y: from.y + ((to.y - from.y) * step) / steps,
  }));
  const down = at(0);
  for (let count = 1; count <= down.length; count += 1) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: down.slice(0, count) });
  }
  for (let step = 1; step <= steps; step += 1) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(step) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// A pinch of two fingers spread apart across the middle of the picture, which zooms the page in.
export async function pinch(page) {
  const picture = await page.locator('#screen').boundingBox();
  const y = picture.y + picture.height / 2;
  const centre = picture.x + picture.width / 2;
  await touch(page, [[{ x: centre - 30, y }, { x: centre - 150, y }], [{ x: centre + 30, y }, { x: centre + 150, y }]]);
}

const kAxe = readFileSync(new URL('./node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

// axe-core's findings on the page as it stands, but the minor ones.
export async function axeFindings(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: kAxe });
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
    .map((rule) => ({ id: rule.id, impact: rule.impact, nodes: rule.nodes.map((node) => node.target.join(' ')) })));
  return violations.filter((rule) => rule.impact !== 'minor');
}
