// bench/web/link.mjs -- a folder of static files served over a link of the server's own, for the
// web benchmarks: every response shares its bandwidth and waits a round trip first, whoever asked
// (the page, or a worker of it, which Chromium's network emulation would not slow down); a range
// request (bytes=A-B, bytes=A- or bytes=-N) is answered with that part (206), as nginx answers it;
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

// The part [start, end] of a file of `size` bytes that a Range header asks for; null for the whole.
function rangeOf(header, size) {
  const range = /^bytes=(\d*)-(\d*)$/.exec(header || '');
  if (!range || (range[1] === '' && range[2] === '')) return null;
  if (range[1] === '') return { start: Math.max(0, size - Number(range[2])), end: size - 1 };
  return { start: Number(range[1]), end: range[2] === '' ? size - 1 : Math.min(size - 1, Number(range[2])) };
}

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
    const range = rangeOf(request.headers.range, size);
    const { start, end } = range || { start: 0, end: size - 1 };
    const headers = {
      'Content-Type': kTypes[extname(file)] || 'application/octet-stream', 'Content-Length': end - start + 1,
      'Cache-Control': 'no-cache', 'Accept-Ranges': 'bytes', ...(range && { 'Content-Range': `bytes ${start}-${end}/${size}` }),
    };
    response.writeHead(range ? 206 : 200, headers);
    sent.bytes += JSON.stringify(headers).length + 40;
    sent.requests += 1;
    const descriptor = openSync(file, 'r');
    try {
      for (let at = start; at <= end && !response.destroyed; at += kChunk) {
        // A chunk of its own each time: the response may still hold the last one.
        const chunk = Buffer.allocUnsafe(kChunk);
        const length = readSync(descriptor, chunk, 0, Math.min(kChunk, end + 1 - at), at);
        linkFree = Math.max(linkFree, performance.now()) + (length * 8 * 1000) / network.bits;
        await sleep(Math.max(0, linkFree - performance.now()));
        sent.bytes += length;
        response.write(chunk.subarray(0, length));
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
