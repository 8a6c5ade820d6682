// bench/web/link.mjs -- a folder of static files served over a link of the server's own, for the
// web benchmarks: every response shares its bandwidth and waits a round trip first, whoever asked
// (the page, or a worker of it, which Chromium's network emulation would not slow down); a range
// request (bytes=A-B, bytes=A- or bytes=-N, or several of them) is answered with those parts (206,
// several as multipart/byteranges), as nginx answers it;
// the bytes are counted as the server sends them (bodies and headers).
import { closeSync, openSync, readSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.gz': 'application/gzip', '.zip': 'application/zip',
  '.lzh': 'application/octet-stream', '.txt': 'text/plain', '.bmp': 'image/bmp',
};
const kChunk = 1460;

// The parts [{ start, end }] of a file of `size` bytes that a Range header asks for; null for the whole.
function rangesOf(header, size) {
  const match = /^bytes=(.+)$/.exec(header || '');
  if (!match) return null;
  const ranges = [];
  for (const asked of match[1].split(',')) {
    const range = /^\s*(\d*)-(\d*)\s*$/.exec(asked);
    if (!range || (range[1] === '' && range[2] === '')) return null;
    if (range[1] === '') ranges.push({ start: Math.max(0, size - Number(range[2])), end: size - 1 });
    else ranges.push({ start: Number(range[1]), end: range[2] === '' ? size - 1 : Math.min(size - 1, Number(range[2])) });
  }
  return ranges;
}
const kBoundary = 'vestrel-link-boundary';

// Serves `folder` over one link of `network`'s speed ({ bits a second, latency in ms }), shared by
// every response, each after a round trip; `sent.bytes` counts what it sends, `sent.requests` the
// requests answered.
export function serveOverLink(folder, network) {
  const sent = { bytes: 0, requests: 0 };
  let linkFree = 0;
  const server = createServer(async (request, response) => {
    let file = join(folder, decodeURIComponent(new URL(request.url, 'http://localhost').pathname));
    await sleep(network.latency);
    let size;
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      size = statSync(file).size;
    } catch {
      response.writeHead(404).end();
      return;
    }
    const ranges = rangesOf(request.headers.range, size);
    const type = kTypes[extname(file)] || 'application/octet-stream';
    // What goes out: the whole file, one part, or several parts with their own headers (as nginx sends them).
    const pieces = [];
    if (!ranges) {
      pieces.push({ start: 0, end: size - 1 });
    } else if (ranges.length === 1) {
      pieces.push(ranges[0]);
    } else {
      for (const { start, end } of ranges) {
        pieces.push(Buffer.from(`\r\n--${kBoundary}\r\nContent-Type: ${type}\r\nContent-Range: bytes ${start}-${end}/${size}\r\n\r\n`), { start, end });
      }
      pieces.push(Buffer.from(`\r\n--${kBoundary}--\r\n`));
    }
    const length = pieces.reduce((sum, piece) => sum + (Buffer.isBuffer(piece) ? piece.length : piece.end - piece.start + 1), 0);
    const headers = {
      'Content-Type': ranges && ranges.length > 1 ? `multipart/byteranges; boundary=${kBoundary}` : type,
      'Content-Length': length, 'Cache-Control': 'no-cache', 'Accept-Ranges': 'bytes',
      ...(ranges && ranges.length === 1 && { 'Content-Range': `bytes ${ranges[0].start}-${ranges[0].end}/${size}` }),
    };
    response.writeHead(ranges ? 206 : 200, headers);
    sent.bytes += JSON.stringify(headers).length + 40;
    sent.requests += 1;
    // Sent as the link allows, a chunk at a time, each chunk a buffer of its own: the response may
    // still hold the last one.
    const send = async (bytes) => {
      linkFree = Math.max(linkFree, performance.now()) + (bytes.length * 8 * 1000) / network.bits;
      await sleep(Math.max(0, linkFree - performance.now()));
      sent.bytes += bytes.length;
      response.write(bytes);
    };
    const descriptor = openSync(file, 'r');
    try {
      for (const piece of pieces) {
        if (Buffer.isBuffer(piece)) {
          await send(piece);
          continue;
        }
        for (let at = piece.start; at <= piece.end && !response.destroyed; at += kChunk) {
          const chunk = Buffer.allocUnsafe(kChunk);
          await send(chunk.subarray(0, readSync(descriptor, chunk, 0, Math.min(kChunk, piece.end + 1 - at), at)));
        }
      }
    } finally {
      closeSync(descriptor);
    }
    response.end();
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    url: `http://127.0.0.1:${server.address().port}/`, sent, close: () => { server.closeAllConnections(); server.close(); },
  })));
}

// A first visit to `site` served over `network` in a fresh context of `browser` (a phone's size, no
// service worker): the milliseconds from `start` to the first frame, the bytes sent from the first
// request to it, and the requests answered. `start(page, url)` navigates, or taps, and resolves with
// the time it counts from (performance.now()).
export async function firstVisit(browser, site, network, start) {
  const server = await serveOverLink(site, network);
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, serviceWorkers: 'block' });
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.firstFrame = new Promise((resolve) => document.addEventListener('DOMContentLoaded', () => {
        document.getElementById('screen').addEventListener('vestrelframe', () => resolve(performance.now()), { once: true });
      }));
    });
    const from = await start(page, server.url);
    const milliseconds = (await page.evaluate(() => window.firstFrame)) - from;
    return { milliseconds, bytes: server.sent.bytes, requests: server.sent.requests };
  } finally {
    await context.close();
    server.close();
  }
}
