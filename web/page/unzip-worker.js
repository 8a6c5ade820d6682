// web/page/unzip-worker.js -- unpacks a zip off the page's thread (archive.js with zip.js), so that no
// archive can hold up the page. Messages: the page sends { bytes, deadline }; the worker answers
// { type: 'directory', entries }, the page { type: 'pick', indices }; then the worker sends
// { type: 'inflated', size } for each entry read and { type: 'entries', contents } at the end, or
// { type: 'error', reason, detail }.
import * as zip from './zipjs.js';
import { ArchiveError, unzipArchive } from './archive.js';

// One thread is all this worker is; inflating is fed in small slices, so that little output is
// held at once whatever an entry's ratio.
zip.configure({ useWebWorkers: false, chunkSize: 32 * 1024 });

let pick = null;

self.addEventListener('message', async ({ data }) => {
  if (data.type === 'pick') {
    pick(data.indices);
    return;
  }
  try {
    const contents = await unzipArchive(zip, data.bytes, (entries) => new Promise((resolve) => {
      pick = resolve;
      self.postMessage({ type: 'directory', entries });
    }), { deadline: data.deadline, onInflated: (size) => self.postMessage({ type: 'inflated', size }) });
    self.postMessage({ type: 'entries', contents }, contents.map((content) => content.buffer));
  } catch (error) {
    const known = error instanceof ArchiveError;
    self.postMessage({ type: 'error', reason: known ? error.reason : 'damaged', detail: known ? error.detail : String(error.message) });
  }
});
