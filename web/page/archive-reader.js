// web/page/archive-reader.js -- the page's side of the archive reader: archive.js's readArchive run in
// its worker (archive-worker.js), which the page ends when the archive is read, when the page's choice
// fails, when the reader leaves the story, or at the deadline.
import { ArchiveError } from './archive.js';

// readArchive's contract (less the reader, which the worker brings), run in a worker that is ended
// when the archive is read, when the page's choice fails, when `signal` aborts (the reader left the
// story), or at the deadline: a long step of the reader cannot be interrupted from inside.
export function readArchiveInWorker(bytes, choose, { deadline = Date.now() + 60000, onInflated = () => {}, signal } = {}) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./archive-worker.js', import.meta.url), { type: 'module' });
    let timer = null;
    const left = () => finish(new DOMException('The reader left the story.', 'AbortError'));
    const finish = (error, contents) => {
      clearTimeout(timer);
      signal?.removeEventListener('abort', left);
      worker.terminate();
      if (error) reject(error);
      else resolve(contents);
    };
    timer = setTimeout(() => finish(new ArchiveError('tooSlow')), Math.max(0, deadline - Date.now()));
    signal?.addEventListener('abort', left, { once: true });
    worker.addEventListener('message', async ({ data }) => {
      switch (data.type) {
        case 'directory':
          try {
            worker.postMessage({ type: 'pick', indices: await choose(data.files) });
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
    // The worker's script or the reader could not be loaded.
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      finish(new Error(event.message || 'the archive reader could not start'));
    });
    worker.postMessage({ bytes, deadline });
  });
}
