// bench/web/first_visit.mjs -- a reader's first visit, beside another build of the page: the bytes the
// page receives from its first request to a story's first frame, and the time to that frame, at 1.6
// and 10 Mbit/s, for two stories: a small one published beside the page (index.html?story=small.zip:
// two lines of kana and common kanji, a small picture; the time from the navigation, the reader's tap
// on the link), and the sample (the time from the tap on "Play the sample story", made as soon as the
// start screen shows). The sites are served as plain static files, compressed by nothing, over a link
// of the server's own (link.mjs: every response shares its bandwidth and waits a round trip first,
// whoever asked, and the bytes are counted as the server sends them). Each figure is the median of
// three fresh profiles (empty caches); service workers are kept out (they would fetch the offline
// copy after the first frame).
//
//   node bench/web/first_visit.mjs [--site build/web/web/site] [--vs OTHER_SITE]
//
// It needs the web build (bash scripts/web.sh), zip, and playwright-core from tests/web (npm ci there).
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { firstVisit } from './link.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const require = createRequire(join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');

const options = { site: join(root, 'build/web/web/site'), vs: null };
for (let i = 2; i < process.argv.length; i += 2) {
  const [flag, value] = [process.argv[i], process.argv[i + 1]];
  if (flag === '--site') options.site = resolve(value);
  else if (flag === '--vs') options.vs = resolve(value);
  else {
    console.log('Usage: node bench/web/first_visit.mjs [--site DIR] [--vs OTHER_SITE]');
    process.exit(flag === '--help' ? 0 : 2);
  }
}

// Download speed in bits a second and round-trip latency in milliseconds.
const kNetworks = [
  { name: '1.6 Mbit/s', bits: 1.6e6, latency: 150 },
  { name: '10 Mbit/s', bits: 10e6, latency: 40 },
];
const kRuns = 3;
// The small story's script in code page 932: 今日は朝から雨が降っていた。 / 私は窓の外を見ながら、友だちのことを考えた。
const kSmallStory = Buffer.concat([Buffer.from('#cg house.bmp\r\n'),
  Buffer.from('8da193fa82cd92a982a982e7894a82aa8d7e82c182c482a282bd81420d0a', 'hex'),
  Buffer.from('8e8482cd918b82cc8a4f82f08ca982c882aa82e78141974682be82bf82cc82b182c682f08d6c82a682bd81420d0a', 'hex'),
  Buffer.from('#end\r\n')]);

// A copy of the site with the small story published beside index.html.
function publishSmallStory(site, scratch) {
  const folder = join(scratch, 'site');
  cpSync(site, folder, { recursive: true });
  const story = join(scratch, 'story');
  mkdirSync(join(story, 'dat'), { recursive: true });
  writeFileSync(join(story, 'dat', 'story.txt'), kSmallStory);
  cpSync(join(root, 'sample', 'dat', 'house.bmp'), join(story, 'dat', 'house.bmp'));
  execFileSync('zip', ['-q', '-r', '-X', join(folder, 'small.zip'), 'dat'], { cwd: story });
  return folder;
}

// The small story's address, opened: counted from the navigation (performance.now() is 0 there).
async function smallStory(page, url) {
  await page.goto(`${url}index.html?story=small.zip`, { waitUntil: 'commit' });
  return 0;
}
// The sample, tapped as soon as the start screen shows.
async function sample(page, url) {
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  return page.evaluate(() => {
    document.getElementById('play-sample').click();
    return performance.now();
  });
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(site) {
  const scratch = mkdtempSync(join(tmpdir(), 'vestrel-first-visit-'));
  const published = publishSmallStory(site, scratch);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const figures = {};
    for (const [story, start] of [['small story', smallStory], ['sample', sample]]) {
      for (const network of kNetworks) {
        const runs = [];
        for (let i = 0; i < kRuns; i += 1) runs.push(await firstVisit(browser, published, network, start));
        figures[`${story}, ${network.name}`] = {
          seconds: median(runs.map((run) => run.milliseconds)) / 1000, bytes: median(runs.map((run) => run.bytes)),
        };
      }
    }
    return figures;
  } finally {
    await browser.close();
    rmSync(scratch, { recursive: true, force: true });
  }
}

const sites = [['this page', options.site], ...(options.vs ? [['the other', options.vs]] : [])];
const results = [];
for (const [name, site] of sites) results.push([name, await measure(site)]);
for (const figure of Object.keys(results[0][1])) {
  const line = results.map(([name, figures]) => {
    const { seconds, bytes } = figures[figure];
    return `${name} ${(bytes / 1e6).toFixed(2)} MB, ${seconds.toFixed(1)} s`;
  });
  const ratio = results.length > 1
    ? ` (bytes ${(results[0][1][figure].bytes / results[1][1][figure].bytes).toFixed(2)} x, time ` +
      `${(results[0][1][figure].seconds / results[1][1][figure].seconds).toFixed(2)} x the other's)` : '';
  console.log(`${figure}: to the first frame: ${line.join('; ')}${ratio}`);
}
