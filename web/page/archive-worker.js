// web/page/archive-worker.js -- reads a story's archive off the page's thread (archive.js with the
// archive reader, vestrel-archive), so that no archive can hold up the page. Messages: the page sends
// { bytes, deadline }; the worker answers { type: 'directory', files }, the page { type: 'pick',
// indices }; then the worker sends { type: 'inflated', size } for each file read and { type:
// 'entries', contents } at the end, or { type: 'error', reason, detail }.
import createArchiveReader from './vestrel-archive.js';
import { ArchiveError, readArchive } from './archive.js';
import { gunzipped } from './download.js';

let pick = null;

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

self.addEventListener('message', async ({ data }) => {
  if (data.type === 'pick') {
    pick(data.indices);
    return;
  }
  try {
    const reader = await startReader(await compileReader());
    const contents = await readArchive(reader, data.bytes, (files) => new Promise((resolve) => {
      pick = resolve;
      self.postMessage({ type: 'directory', files });
    }), { deadline: data.deadline, onInflated: (size) => self.postMessage({ type: 'inflated', size }) });
    self.postMessage({ type: 'entries', contents }, contents.map((content) => content.buffer));
  } catch (error) {
    const known = error instanceof ArchiveError;
    self.postMessage({ type: 'error', reason: known ? error.reason : 'damaged', detail: known ? error.detail : String(error.message) });
  }
});
