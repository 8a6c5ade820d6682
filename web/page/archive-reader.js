// web/page/archive-reader.js -- the page's side of the archive reader: a story's archive opened in its
// worker (archive-worker.js), which lives as long as the story plays and answers the page's requests
// (the story's files, then a file's bytes a piece at a time), each within a deadline: a worker that
// takes longer on one (a hostile archive) is ended, and so is every request after it.
import { ArchiveError, kRequestTimeLimit } from './archive.js';

// Calls `expire` once `limit` milliseconds have been counted, counting only while running (start and
// pause switch it; a pause keeps what was counted).
class Stopwatch {
  constructor(limit, expire) {
    this.left = limit;
    this.expire = expire;
    this.timer = null;
  }

  start() {
    if (this.timer !== null) return;
    this.began = Date.now();
    this.timer = setTimeout(this.expire, Math.max(0, this.left));
  }

  pause() {
    if (this.timer === null) return;
    clearTimeout(this.timer);
    this.timer = null;
    this.left -= Date.now() - this.began;
  }
}

// Opens the archive `source` ({ blob }, a File or Blob; or { url, size, validator, tail }, a
// published archive read with range requests; or a promise of one, the worker starting meanwhile) in a
// worker. Resolves with { files ([{ path, size }]
// below the story folder), open(path) (a handle, or null), read(handle, length) (the next bytes),
// close(handle), end() }; rejects with an ArchiveError. `onBroken(error)` hears once when the worker
// is ended for taking too long, after which every request fails; `signal` ends it when the reader
// leaves the story.
export function openArchive(source, { signal, timeLimit = kRequestTimeLimit, onBroken = () => {} } = {}) {
  const worker = new Worker(new URL('./archive-worker.js', import.meta.url), { type: 'module' });
  const pending = new Map();
  let nextId = 1;
  let broken = null;
  let busy = false;
  let listed;
  const opened = new Promise((resolve, reject) => { listed = { resolve, reject }; });
  // The request the worker works on (requests are answered in turn), and its deadline.
  let watch = null;
  const watchNext = () => {
    watch?.pause();
    watch = null;
    const first = pending.values().next().value;
    if (first) {
      watch = first.watch;
      if (!busy) watch.start();
    }
  };

  const end = (error) => {
    if (broken) return;
    broken = error;
    watch?.pause();
    signal?.removeEventListener('abort', left);
    worker.terminate();
    listed.reject(error);
    for (const request of pending.values()) request.reject(error);
    pending.clear();
  };
  const left = () => end(new DOMException('The reader left the story.', 'AbortError'));
  // Past the listing, the story is playing: it hears that its archive cannot be read on.
  let playing = false;
  const tooSlow = () => {
    end(new ArchiveError('tooSlow'));
    if (playing) onBroken(broken);
  };
  signal?.addEventListener('abort', left, { once: true });

  const ask = (message, transfer = []) => new Promise((resolve, reject) => {
    if (broken) {
      reject(broken);
      return;
    }
    const id = nextId;
    nextId += 1;
    pending.set(id, { resolve, reject, watch: new Stopwatch(timeLimit, tooSlow) });
    worker.postMessage({ ...message, id }, transfer);
    if (pending.size === 1) watchNext();
  });

  worker.addEventListener('message', ({ data }) => {
    if (data.type === 'io') {
      busy = data.busy;
      if (busy) watch?.pause();
      else watch?.start();
    } else if (data.type === 'listed' || data.type === 'failed') {
      const request = pending.get(0);
      pending.delete(0);
      watchNext();
      if (data.type === 'listed') request.resolve(data.files);
      else request.reject(new ArchiveError(data.reason, data.detail));
    } else {
      const request = pending.get(data.id);
      if (!request) return;
      pending.delete(data.id);
      watchNext();
      if ('result' in data) request.resolve(data.result);
      else request.reject(new ArchiveError(data.reason, data.detail));
    }
  });
  // The worker's script or the reader could not be loaded.
  worker.addEventListener('error', (event) => {
    event.preventDefault();
    end(new ArchiveError('unreadable', event.message || 'the archive reader could not start'));
  });

  // The listing is request 0, once the page knows where the archive lies.
  Promise.resolve(source).then((where) => {
    if (broken) return;
    pending.set(0, { resolve: (files) => listed.resolve(files), reject: (error) => listed.reject(error), watch: new Stopwatch(timeLimit, tooSlow) });
    watchNext();
    worker.postMessage({ type: 'open', source: where });
  }, (error) => end(error));

  return opened.then((files) => {
    playing = true;
    return {
      files,
      open: (path) => ask({ type: 'openFile', path }),
      read: (handle, length) => ask({ type: 'read', handle, length }),
      close: (handle) => ask({ type: 'close', handle }).catch(() => {}),
      end: () => end(new DOMException('The story was closed.', 'AbortError')),
    };
  }, (error) => {
    end(error);
    throw error;
  });
}
