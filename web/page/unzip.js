// web/page/unzip.js -- the page's side of unzip-worker.js: archive.js's unzipArchive contract (less
// the library, which the worker brings), run in a worker that is ended when the archive is read,
// when the page's choice fails, when `signal` aborts (the reader left the story), or at the deadline
// at the latest (with a moment's grace, for a worker stuck inside one long step).
import { ArchiveError } from './archive.js';

const kGraceMs = 2000;

export function unzipInWorker(bytes, choose, { deadline = Date.now() + 60000, onInflated = () => {}, signal } = {}) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./unzip-worker.js', import.meta.url), { type: 'module' });
    let timer = null;
    const left = () => finish(new DOMException('The reader left the story.', 'AbortError'));
    const finish = (error, contents) => {
      clearTimeout(timer);
      signal?.removeEventListener('abort', left);
      worker.terminate();
      if (error) reject(error);
      else resolve(contents);
    };
    timer = setTimeout(() => finish(new ArchiveError('tooSlow')), Math.max(0, deadline - Date.now()) + kGraceMs);
    signal?.addEventListener('abort', left, { once: true });
    worker.addEventListener('message', async ({ data }) => {
      switch (data.type) {
        case 'directory':
          try {
            worker.postMessage({ type: 'pick', indices: await choose(data.entries) });
          } catch (error) {
            finish(error);
          }
          break;
        case 'inflated':
          onInflated(data.size);
          break;
        case 'entries':
          finish(null, data.contents);
          break;
        default:
          finish(new ArchiveError(data.reason, data.detail));
      }
    });
    // The worker's script could not run (it failed to load).
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      finish(new Error(event.message || 'the zip reader could not start'));
    });
    worker.postMessage({ bytes, deadline });
  });
}
