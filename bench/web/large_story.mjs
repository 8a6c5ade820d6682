// bench/web/large_story.mjs -- a story of any size in the browser: the bytes and the time from the
// navigation to the first page of a story of 560 full-size pictures (about 400 MB, written by
// bench/large_story.py) published beside the page as a zip, an LHA archive and a folder, each beside
// the same story of 3 pictures as a zip (about 2 MB), over a link of 10 Mbit/s with a round trip of
// 40 ms (link.mjs); then the tab's memory (the resident memory of its renderer, the page and its
// workers, in a browser driven bare: bare_browser.mjs) after 100 pages of the large story, chosen
// from disk as a folder and as a zip and published as a zip, beside the same 100 pages of the small
// story. Each time is the median of three fresh profiles (empty caches); service workers are kept out
// of the first visits.
//
//   node bench/web/large_story.mjs [--site build/web/web/site] [--pictures 560] [--pages 100] [--part first|memory]
//
// It needs the web build (bash scripts/web.sh) and playwright-core from tests/web (npm ci there).
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launchBareBrowser } from './bare_browser.mjs';
import { firstVisit, serveOverLink } from './link.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const require = createRequire(join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');

const options = { site: join(root, 'build/web/web/site'), pictures: 560, pages: 100, part: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const [flag, value] = [process.argv[i], process.argv[i + 1]];
  if (flag === '--site') options.site = resolve(value);
  else if (flag === '--pictures') options.pictures = Number(value);
  else if (flag === '--pages') options.pages = Number(value);
  else if (flag === '--part' && ['first', 'memory'].includes(value)) options.part = value;
  else {
    console.log('Usage: node bench/web/large_story.mjs [--site DIR] [--pictures N] [--pages N] [--part first|memory]');
    process.exit(flag === '--help' ? 0 : 2);
  }
}

const kNetwork = { name: '10 Mbit/s', bits: 10e6, latency: 40 };
const kUnthrottled = { bits: 1e12, latency: 0 };
const kRuns = 3;
const kChromium = { executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] };
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

// The site with the stories published beside index.html: small.zip, large.zip, large.lzh, large/.
function publish(scratch) {
  const site = join(scratch, 'site');
  cpSync(options.site, site, { recursive: true });
  const write = (out, pictures) => execFileSync('python3', [join(root, 'bench/large_story.py'), out, '--pictures',
    String(pictures), '--pages', String(Math.max(pictures, options.pages + 1))], { stdio: 'ignore' });
  write(join(site, 'small.zip'), 3);
  write(join(site, 'large.zip'), options.pictures);
  write(join(site, 'large.lzh'), options.pictures);
  write(join(site, 'large'), options.pictures);
  write(join(scratch, 'small'), 3);
  return site;
}

// The resident memory of the tab's renderer (the page and its workers): the largest renderer of the
// profile (the others are the browser's spare ones), now and at its peak.
function tabMemory(profile) {
  let tab = { now: 0, peak: 0 };
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let command;
    try {
      command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    } catch {
      continue;
    }
    if (!command.includes('--type=renderer') || !command.includes(`--user-data-dir=${profile}`)) continue;
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const now = Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) * 1024;
    if (now > tab.now) tab = { now, peak: Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) * 1024 };
  }
  return tab;
}

// The tab's memory at the start screen and after `pages` pages of a story, in a browser driven bare
// (bare_browser.mjs): `open(browser, url)` starts the story (a choice from disk, or the address of a
// published one); each page is waited for by its first line ("N ページ目"), then Space turns it.
async function memoryAfterPages(site, open) {
  const server = await serveOverLink(site, kUnthrottled);
  const browser = await launchBareBrowser();
  try {
    await browser.goto(server.url);
    await browser.waitFor("!document.getElementById('start').hidden");
    await sleep(2000);
    const start = tabMemory(browser.profile);
    await open(browser, server.url);
    for (let number = 1; number <= options.pages; number += 1) {
      await browser.waitFor(`document.getElementById('page-text').textContent.startsWith('${number} ページ目')`);
      if (number < options.pages) {
        await browser.evaluate("document.getElementById('screen').focus()");
        await browser.press(' ', 'Space');
      }
    }
    await sleep(2000);
    return { start, end: tabMemory(browser.profile) };
  } finally {
    await browser.close();
    server.close();
  }
}

const scratch = mkdtempSync(join(tmpdir(), 'vestrel-large-story-'));
try {
  console.log(`writing the stories (${options.pictures} pictures) ...`);
  const site = publish(scratch);
  const browser = await chromium.launch(kChromium);
  const figures = {};
  for (const story of options.part === 'memory' ? [] : ['small.zip', 'large.zip', 'large.lzh', 'large/']) {
    const runs = [];
    // Counted from the navigation (performance.now() is 0 there).
    const open = async (page, url) => {
      await page.goto(`${url}index.html?story=${story}`, { waitUntil: 'commit' });
      return 0;
    };
    for (let i = 0; i < kRuns; i += 1) runs.push(await firstVisit(browser, site, kNetwork, open));
    figures[story] = {
      seconds: median(runs.map((run) => run.milliseconds)) / 1000, bytes: median(runs.map((run) => run.bytes)),
      requests: median(runs.map((run) => run.requests)),
    };
  }
  await browser.close();
  const small = figures['small.zip'];
  for (const [story, figure] of Object.entries(figures)) {
    console.log(`first page of ${story} at ${kNetwork.name}: ${(figure.bytes / 1e6).toFixed(2)} MB in ${figure.requests} requests, `
      + `${figure.seconds.toFixed(2)} s (bytes ${(figure.bytes / small.bytes).toFixed(2)} x, time `
      + `${(figure.seconds / small.seconds).toFixed(2)} x the small zip's)`);
  }
  const choose = (input, path) => async (browser) => browser.chooseFiles(input, [path]);
  const published = (story) => async (browser, url) => browser.goto(`${url}index.html?story=${story}`);
  const cases = [
    ['the small story chosen as a folder', choose('#choose-folder', join(scratch, 'small'))],
    ['the large story chosen as a folder', choose('#choose-folder', join(site, 'large'))],
    ['the large story chosen as a zip', choose('#choose-zip', join(site, 'large.zip'))],
    ['the large story published as a zip', published('large.zip')],
  ];
  for (const [name, open] of options.part === 'first' ? [] : cases) {
    const { start, end } = await memoryAfterPages(site, open);
    console.log(`the tab after ${options.pages} pages of ${name}: ${mib(end.now)} (at most ${mib(end.peak)}; `
      + `${mib(start.now)} at the start screen)`);
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
