// web/page/archive-worker.js -- a story's archive read off the page's thread (archive.js with the
// archive reader, vestrel-archive), for as long as the story plays, so that no archive can hold up the
// page. The archive stays where the page keeps it: a File or Blob read in slices (FileReaderSync), or
// a published archive read with HTTP range requests (synchronous, as the reader reads), each checked
// to come from the page's own site.
//
// Messages: the page sends { type: 'open', source } (source: { blob } or { url, size, validator,
// tail: { offset, bytes } }, the archive's last bytes the page has already); the worker answers
// { type: 'listed', files } or { type: 'failed', reason, detail }. Then each request { id, type:
// 'openFile', path } (a handle, or null), { id, type: 'read', handle, length } (the bytes) and { id,
// type: 'close', handle } is answered { id, result } or { id, reason, detail }. While it waits on the
// network the worker says { type: 'io', busy }, so that the page's deadline counts only its own work.
import createArchiveReader from './vestrel-archive.js';
import { ArchiveError, StoryArchive, windowedReads } from './archive.js';
import { gunzipped } from './download.js';

let archive = null;

// The reader's compiled module, which the site keeps gzip-compressed.
async function compileReader() {
  const response = await fetch(new URL('./vestrel-archive.wasm.gz', import.meta.url));
  if (!response.ok) throw new Error(`the archive reader could not be fetched (${response.status})`);
  return WebAssembly.compile(await gunzipped(new Uint8Array(await response.arrayBuffer())));
}

// An instance of the reader; rejects when the module cannot be instantiated (the reader's own
// loader would wait for ever).
function startReader(module) {
  let refuse;
  const refused = new Promise((resolve, reject) => { refuse = reject; });
  const ready = createArchiveReader({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), refuse);
      return {};
    },
  });
  return Promise.race([ready, refused]);
}

// A File or Blob read at any offset.
function blobReader(blob) {
  const reader = new FileReaderSync();
  return windowedReads((offset, end) => {
    try {
      return new Uint8Array(reader.readAsArrayBuffer(blob.slice(offset, end)));
    } catch (error) {
      throw new ArchiveError('unreadable', error.message);
    }
  }, blob.size);
}

// A published archive read with range requests: the bytes of [offset, end) of the file at `url`,
// refused when the answer comes from another site or is not that part of the same file.
function rangeRequest(url, validator, offset, end) {
  const request = new XMLHttpRequest();
  request.open('GET', url, false);
  request.responseType = 'arraybuffer';
  request.timeout = 60000;
  request.setRequestHeader('Range', `bytes=${offset}-${end - 1}`);
  // A file replaced on the server since the page looked answers whole (200), and is refused.
  if (validator) request.setRequestHeader('If-Range', validator);
  self.postMessage({ type: 'io', busy: true });
  try {
    request.send();
  } catch (error) {
    throw new ArchiveError('unreadable', error.message);
  } finally {
    self.postMessage({ type: 'io', busy: false });
  }
  if (request.responseURL && new URL(request.responseURL).origin !== self.location.origin) throw new ArchiveError('otherSite');
  const range = /^bytes (\d+)-(\d+)\//.exec(request.getResponseHeader('Content-Range') || '');
  if (request.status !== 206 || !range || Number(range[1]) !== offset) {
    throw new ArchiveError('unreadable', `${request.status} ${request.statusText}`.trim());
  }
  const bytes = new Uint8Array(request.response);
  if (bytes.length !== end - offset) throw new ArchiveError('unreadable', 'a part of the archive came short');
  return bytes;
}

// A published archive of `size` bytes read at any offset, beginning with the last bytes the page
// has (the end, where a zip's directory lies).
function urlReader({ url, size, validator, tail }) {
  const read = windowedReads((offset, end) => rangeRequest(url, validator, offset, end), size);
  return (offset, length) => {
    const end = Math.min(size, offset + length);
    if (offset >= tail.offset && end <= tail.offset + tail.bytes.length) {
      return tail.bytes.subarray(offset - tail.offset, end - tail.offset);
    }
    return read(offset, length);
  };
}

async function open(source) {
  const reader = await startReader(await compileReader());
  const readAt = source.blob ? blobReader(source.blob) : urlReader(source);
  archive = new StoryArchive(reader, readAt, source.blob ? source.blob.size : source.size);
  return archive.files;
}

const requests = {
  openFile: ({ path }) => archive.open(path),
  read: ({ handle, length }) => archive.read(handle, length),
  close: ({ handle }) => archive.close(handle),
};

const failure = (error) => (error instanceof ArchiveError
  ? { reason: error.reason, detail: error.detail } : { reason: 'damaged', detail: String(error.message || error) });

self.addEventListener('message', async ({ data }) => {
  if (data.type === 'open') {
    try {
      self.postMessage({ type: 'listed', files: await open(data.source) });
    } catch (error) {
      self.postMessage({ type: 'failed', ...failure(error) });
    }
    return;
  }
  try {
    const result = requests[data.type](data);
    self.postMessage({ id: data.id, result }, result instanceof Uint8Array ? [result.buffer] : []);
  } catch (error) {
    self.postMessage({ id: data.id, ...failure(error) });
  }
});
