// bench/web/frame_bench.mjs -- the web build's frame in headless Chromium beside the native frame, in
// one run, as ratios; the cost of putImageData beside a WebGL texture for the copy to the page; the
// size of the player's wasm; and the time from choosing the sample to its first frame.
//
//   node bench/web/frame_bench.mjs [--web-build build/web] [--native-bench build/bench/bench/frame_bench]
//
// It needs the web build with its benchmark (bash scripts/web.sh), the native benchmarks (see the
// README) and playwright-core from tests/web (npm ci there).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gunzipSync } from 'node:zlib';

const root = resolve(new URL('../..', import.meta.url).pathname);
const require = createRequire(join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serve } = await import(join(root, 'tests/web/server.mjs'));

const options = { webBuild: join(root, 'build/web'), nativeBench: join(root, 'build/bench/bench/frame_bench') };
for (let i = 2; i < process.argv.length; i += 2) {
  const [flag, value] = [process.argv[i], process.argv[i + 1]];
  if (flag === '--web-build') options.webBuild = resolve(value);
  else if (flag === '--native-bench') options.nativeBench = resolve(value);
  else {
    console.log('Usage: node bench/web/frame_bench.mjs [--web-build DIR] [--native-bench PROGRAM]');
    process.exit(flag === '--help' ? 0 : 2);
  }
}
const site = join(options.webBuild, 'web/site');
const kChromiumArguments = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

async function withPage(folder, run) {
  const server = await serve(folder);
  const profile = mkdtempSync(join(tmpdir(), 'vestrel-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, args: kChromiumArguments, viewport: { width: 1000, height: 700 },
  });
  try {
    return await run(context.pages()[0] || (await context.newPage()), server.url);
  } finally {
    await context.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// The native frame_bench's parts, in milliseconds per run.
function nativeFrame() {
  const output = execFileSync(options.nativeBench, [
    '--benchmark_filter=BM_DissolveStep$|BM_TextLinesTwice|BM_RenderFrameThreeLines',
    '--benchmark_format=json', '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true',
  ], { encoding: 'utf8' });
  const medians = {};
  for (const run of JSON.parse(output).benchmarks) {
    if (run.aggregate_name !== 'median') continue;
    const unit = { ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit];
    medians[run.run_name] = run.real_time * unit;
  }
  return {
    dissolve: medians.BM_DissolveStep,
    text: medians.BM_TextLinesTwice,
    frame: medians.BM_RenderFrameThreeLines,
  };
}

// The same parts in Chromium (frame_bench_web), and the copy to the page by putImageData beside a
// WebGL texture drawn over the canvas.
async function browserFrame() {
  return withPage(join(options.webBuild, 'bench/web'), async (page, url) => {
    await page.goto(`${url}frame_bench.html`);
    await page.waitForFunction(() => window.benchResult, null, { timeout: 120000 });
    const parts = await page.evaluate(() => window.benchResult);
    parts.copies = await page.evaluate(() => {
      const width = 600, height = 400, batches = 40, runsPerBatch = 10;
      const pixels = new Uint8ClampedArray(width * height * 4).map((_, i) => (i * 7) & 255);
      // The clock ticks in steps of 0.1 ms: runs are timed in batches.
      const median = (run) => {
        const times = [];
        for (let batch = 0; batch < batches; batch += 1) {
          const start = performance.now();
          for (let i = 0; i < runsPerBatch; i += 1) run();
          times.push((performance.now() - start) / runsPerBatch);
        }
        return times.sort((a, b) => a - b)[batches >> 1];
      };
      const canvas2d = document.createElement('canvas');
      canvas2d.width = width;
      canvas2d.height = height;
      const context = canvas2d.getContext('2d', { alpha: false });
      // Each copy is followed by a read of one pixel, so the work is done, not only queued.
      const putImageData = median(() => {
        context.putImageData(new ImageData(pixels, width, height), 0, 0);
        context.getImageData(0, 0, 1, 1);
      });
      const canvasGl = document.createElement('canvas');
      canvasGl.width = width;
      canvasGl.height = height;
      const gl = canvasGl.getContext('webgl', { alpha: false, antialias: false });
      if (!gl) return { putImageData, webgl: null };
      const program = gl.createProgram();
      for (const [type, source] of [
        [gl.VERTEX_SHADER, 'attribute vec2 p; varying vec2 t; void main() { t = p * vec2(0.5, -0.5) + 0.5; gl_Position = vec4(p, 0, 1); }'],
        [gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }'],
      ]) {
        const shader = gl.createShader(type);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        gl.attachShader(program, shader);
      }
      gl.linkProgram(program);
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      const pixel = new Uint8Array(4);
      const webgl = median(() => {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      });
      return { putImageData, webgl, renderer: gl.getParameter(gl.RENDERER) };
    });
    return parts;
  });
}

// From a click on "Play the sample story" to the first frame, the player and the face already
// fetched and kept by the page (as on any visit after the first): the median of five.
async function timeToFirstFrame() {
  return withPage(site, async (page, url) => {
    await page.goto(url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const times = [];
    for (let i = 0; i < 5; i += 1) {
      await page.reload();
      await page.waitForLoadState('networkidle');
      times.push(await page.evaluate(() => new Promise((done) => {
        const canvas = document.getElementById('screen');
        let start;
        canvas.addEventListener('vestrelframe', () => done(performance.now() - start), { once: true });
        start = performance.now();
        document.getElementById('play-sample').click();
      })));
    }
    return times.sort((a, b) => a - b)[2];
  });
}

const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const native = nativeFrame();
const browser = await browserFrame();
const firstFrame = await timeToFirstFrame();
const packedWasm = readFileSync(join(site, 'vestrel.wasm.gz'));
const wasm = gunzipSync(packedWasm);

const row = (name, web, desktop) => console.log(
  `${name.padEnd(28)} ${web.toFixed(3).padStart(9)} ms ${desktop === undefined ? ''.padStart(12) : `${desktop.toFixed(3).padStart(9)} ms`}` +
  `${desktop === undefined ? '' : `   x${(web / desktop).toFixed(2)}`}`);
console.log(`Load average before the run: ${load}; ${new Date().toISOString()}`);
console.log(`${'part of a frame'.padEnd(28)} ${'Chromium'.padStart(12)} ${'native'.padStart(12)}   ratio`);
row('dissolve step', browser.dissolve.median, native.dissolve);
row('text, boxed and clear', browser.text.median, native.text);
row('copy to the canvas', browser.present.median);
row('whole frame (RenderFrame)', browser.frame.median, native.frame);
console.log(`whole frame goal: <= 3 ms in Chromium: ${browser.frame.median <= 3 ? 'met' : 'missed'}`);
console.log(`copy of 600 x 400: putImageData ${browser.copies.putImageData.toFixed(3)} ms, WebGL texture ` +
  (browser.copies.webgl === null ? 'not available' :
    `${browser.copies.webgl.toFixed(3)} ms (${browser.copies.renderer}), x${(browser.copies.webgl / browser.copies.putImageData).toFixed(2)}`));
console.log(`vestrel.wasm: ${(wasm.length / 1024).toFixed(0)} KiB (${(packedWasm.length / 1024).toFixed(0)} KiB gzipped, as the site keeps it); ` +
  `goal <= 800 KB: ${wasm.length <= 800 * 1000 ? 'met' : 'missed'}`);
console.log(`choosing the sample to its first frame: ${firstFrame.toFixed(0)} ms; goal <= 1000 ms: ` +
  `${firstFrame <= 1000 ? 'met' : 'missed'}`);
