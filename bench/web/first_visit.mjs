// bench/web/first_visit.mjs -- a reader's first visit, beside another build of the page: the bytes the
// page fetches up to the sample's first frame, and the time from the tap on "Play the sample story"
// (made as soon as the start screen shows) to that frame, at 1.6 and 10 Mbit/s with Chromium's
// network emulation. Each figure is the median of three fresh profiles (empty caches); service workers are kept
// out, since the emulation does not reach their downloads.
//
//   node bench/web/first_visit.mjs [--site build/web/web/site] [--vs OTHER_SITE]
//
// It needs the web build (bash scripts/web.sh) and playwright-core from tests/web (npm ci there).
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

const root = resolve(new URL('../..', import.meta.url).pathname);
const require = createRequire(join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(join(root, 'tests/web/server.mjs'));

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

async function firstVisit(browser, url, network) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, serviceWorkers: 'block' });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: network.latency, downloadThroughput: network.bits / 8, uploadThroughput: network.bits / 8,
    });
    let bytes = 0;
    let counting = true;
    cdp.on('Network.loadingFinished', (event) => { if (counting) bytes += event.encodedDataLength; });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    const milliseconds = await page.evaluate(() => new Promise((done) => {
      const start = performance.now();
      document.getElementById('screen').addEventListener('vestrelframe', () => done(performance.now() - start), { once: true });
      document.getElementById('play-sample').click();
    }));
    counting = false;
    return { milliseconds, bytes };
  } finally {
    await context.close();
  }
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(site) {
  const server = await serve(site);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const figures = {};
    for (const network of kNetworks) {
      const runs = [];
      for (let i = 0; i < kRuns; i += 1) runs.push(await firstVisit(browser, server.url, network));
      figures[network.name] = { seconds: median(runs.map((run) => run.milliseconds)) / 1000, bytes: median(runs.map((run) => run.bytes)) };
    }
    return figures;
  } finally {
    await browser.close();
    await server.close();
  }
}

const sites = [['this page', options.site], ...(options.vs ? [['the other', options.vs]] : [])];
const results = [];
for (const [name, site] of sites) results.push([name, await measure(site)]);
for (const network of kNetworks) {
  const line = results.map(([name, figures]) => {
    const { seconds, bytes } = figures[network.name];
    return `${name} ${(bytes / 1e6).toFixed(2)} MB, ${seconds.toFixed(1)} s`;
  });
  const ratio = results.length > 1
    ? ` (time ${(results[0][1][network.name].seconds / results[1][1][network.name].seconds).toFixed(2)} x the other's)` : '';
  console.log(`${network.name}: tap to first frame: ${line.join('; ')}${ratio}`);
}
