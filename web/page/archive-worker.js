// web/page/archive-worker.js -- a story's archive read off the page's thread (archive-reading.js with
// the archive reader, vestrel-archive), for as long as the story plays, so that no archive can hold up the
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
// A published zip's file headers are fetched together first, many ranges in one request.
import { ArchiveError } from './archive.js';
import { StoryArchive, byteRangeParts, windowedReads, zipHeaderSpans } from './archive-reading.js';
import { gunzipped, readBody } from './download.js';

let archive = null;

// A file of the reader, which the site keeps gzip-compressed, unpacked.
async function readerFile(name) {
  try {
    const response = await fetch(new URL(`./${name}.gz`, import.meta.url));
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`.trim());
    return await gunzipped(new Uint8Array(await response.arrayBuffer()));
  } catch (error) {
    throw new ArchiveError('unreadable', error.message);
  }
}

// The reader's script (a module, imported from its bytes) and its compiled wasm.
async function loadReader() {
  const [script, wasm] = await Promise.all([readerFile('vestrel-archive.js'), readerFile('vestrel-archive.wasm')]);
  const url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
  try {
    return { createArchiveReader: (await import(url)).default, module: await WebAssembly.compile(wasm) };
  } finally {
    URL.revokeObjectURL(url);
  }
}

// An instance of the reader; rejects when the module cannot be instantiated (the reader's own
// loader would wait for ever).
function startReader({ createArchiveReader, module }) {
  let refuse;
  const refused = new Promise((resolve, reject) => { refuse = reject; });
  const ready = createArchiveReader({
    // The script was imported from its bytes: nothing is located beside it.
    locateFile: (name) => name,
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

// A piece of the archive among `pieces` (sorted by offset) that holds [offset, end), or null.
function pieceHolding(pieces, offset, end) {
  let low = 0;
  let high = pieces.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const piece = pieces[middle];
    if (offset < piece.offset) high = middle - 1;
    else if (offset >= piece.offset + piece.bytes.length) low = middle + 1;
    else return end <= piece.offset + piece.bytes.length ? piece : null;
  }
  return null;
}

// The headers of a published zip's files fetched together, many ranges in one request, before
// libarchive lists the archive (which asks for each header after a seek: a round trip each, which for
// a story of hundreds of pictures costs more than its first page). Resolves with the pieces [{ offset,
// bytes }] in order; with what it has when the server answers many ranges otherwise (libarchive then
// asks for the rest itself). The requests go out together, a few hundred ranges each.
const kRangesAtOnce = 200;
async function fetchHeaderBatch({ url, validator }, batch) {
  const ranges = batch.map(({ offset, length }) => `${offset}-${offset + length - 1}`).join(',');
  const most = batch.reduce((sum, span) => sum + span.length, 0) + 1024 * batch.length;
  try {
    const response = await fetch(url, {
      mode: 'same-origin', headers: { Range: `bytes=${ranges}`, ...(validator && { 'If-Range': validator }) },
    });
    if (response.status !== 206) {
      response.body?.cancel().catch(() => {});
      return [];
    }
    const body = await readBody(response, { limit: most });
    const range = /^bytes (\d+)-/.exec(response.headers.get('Content-Range') || '');
    return byteRangeParts(body, response.headers.get('Content-Type')) || (range ? [{ offset: Number(range[1]), bytes: body }] : []);
  } catch {
    // Too much, or the network: libarchive asks for what it needs.
    return [];
  }
}
async function fetchHeaders(source) {
  const spans = zipHeaderSpans(source.tail);
  const batches = [];
  for (let first = 0; first < spans.length; first += kRangesAtOnce) batches.push(spans.slice(first, first + kRangesAtOnce));
  if (batches.length === 0) return [];
  self.postMessage({ type: 'io', busy: true });
  try {
    const parts = await Promise.all(batches.map((batch) => fetchHeaderBatch(source, batch)));
    return parts.flat().sort((a, b) => a.offset - b.offset);
  } finally {
    self.postMessage({ type: 'io', busy: false });
  }
}

// A published archive of `size` bytes read at any offset, beginning with the last bytes the page
// has (the end, where a zip's directory lies) and `headers`, pieces fetched before (fetchHeaders).
function urlReader({ url, size, validator, tail }, headers) {
  const read = windowedReads((offset, end) => rangeRequest(url, validator, offset, end), size);
  return (offset, length) => {
    const end = Math.min(size, offset + length);
    if (offset >= tail.offset && end <= tail.offset + tail.bytes.length) {
      return tail.bytes.subarray(offset - tail.offset, end - tail.offset);
    }
    const piece = pieceHolding(headers.pieces, offset, end);
    if (piece) return piece.bytes.subarray(offset - piece.offset, end - piece.offset);
    return read(offset, length);
  };
}

// The reader is fetched and compiled as the worker starts, while the page finds out where the archive
// lies.
const loaded = loadReader();
loaded.catch(() => {});

async function open(source) {
  const instance = await startReader(await loaded);
  // The headers fetched ahead serve the listing alone: the archive reader keeps what it read of them.
  const headers = { pieces: source.url ? await fetchHeaders(source) : [] };
  const readAt = source.blob ? blobReader(source.blob) : urlReader(source, headers);
  archive = new StoryArchive(instance, readAt, source.blob ? source.blob.size : source.size);
  headers.pieces = [];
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
