// tests/web/server.mjs -- serves a folder of static files on 127.0.0.1, for the web build's tests and
// for trying the page (bash scripts/web.sh --serve).
//   node tests/web/server.mjs FOLDER [PORT]    prints the address, serves until interrupted
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.gz': 'application/gzip',
  '.zip': 'application/zip',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `folder` on 127.0.0.1 (port 0: any free one). Resolves with the address and a close().
// Every request is passed to onRequest(path) first, so a test can see what the page asked for;
// `types` replaces content types by extension (a server set up wrongly).
export function serve(folder, { port = 0, onRequest = () => {}, types = {} } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    onRequest(path);
    let file = resolve(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': { ...kTypes, ...types }[extname(file).toLowerCase()] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: chosen } = server.address();
      resolveServer({
        url: `http://127.0.0.1:${chosen}/`,
        close: () => new Promise((done) => {
          server.close(() => done());
          server.closeAllConnections();
        }),
      });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port] = process.argv.slice(2);
  if (!folder || folder === '--help') {
    console.log('Usage: node tests/web/server.mjs FOLDER [PORT]\n\nServes FOLDER on 127.0.0.1 until interrupted.');
    process.exit(folder ? 0 : 2);
  }
  const { url } = await serve(folder, { port: Number(port || 0) });
  console.log(`Serving ${folder} at ${url} (Ctrl+C stops)`);
}
