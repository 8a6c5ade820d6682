// web/page/published.js -- a story published beside the page (?story=), read from the page's own site
// as the player asks for it: a published folder ("stories/one/", the story as it lies) a file at a
// time by the names its script writes; a zip or LHA archive with HTTP range requests (its last 64 KiB
// first, then what the archive reader asks for), or, from a server that ignores ranges, downloaded
// whole with its progress and kept as a Blob. Every answer must come from the page's own site, where
// it was asked (a redirect elsewhere is refused). What was read is kept for offline reading, and the
// rest of a kept story comes after its first page, within the storage the browser grants. No DOM:
// Node tests it as it is.
import { Progress, TooLarge, declaredLength, joined, readBody } from './download.js';
import { archiveSource, browserSaid, fail, looksLikeArchive, megabytes } from './stories.js';

// The archive's end asked for first: its central directory lies there (a zip's), and the answer
// tells whether the server answers ranges and the archive's size.
export const kTailBytes = 64 * 1024;
// The longest file of unknown length (a server that compresses it on the way) read whole.
export const kUnknownLengthLimit = 64 * 1024 * 1024;
// What a whole download is gathered into a Blob by: the rest of it is the browser's, not the page's.
const kGatherBytes = 8 * 1024 * 1024;

const isArchiveAddress = (url) => /\.(zip|lzh|lha)$/i.test(url.pathname);

// The story published at `address` relative to `base` (the page's address), as a story source of
// stories.js. Options: fetch, stories (what the page keeps: match, put), online() (whether the
// browser thinks it is online), progress (of a whole download), signal (the reader left),
// openArchive and onBroken (archive-reader.js's).
export async function fromAddress(address, base, options = {}) {
  const url = new URL(address, base);
  if (url.origin !== new URL(base).origin) throw fail('otherSite');
  const again = (more) => fromAddress(address, base, { ...options, ...more });
  if (isArchiveAddress(url)) return publishedArchive(url, address, { ...options, again });
  if (!url.pathname.endsWith('/')) url.pathname += '/';
  return publishedFolder(url, address.endsWith('/') ? address : `${address}/`, { ...options, again });
}

// True when the answer came from the page's own site (after any redirect).
const fromOwnSite = (response, url) => !response.url || new URL(response.url).origin === url.origin;

// Asks the network, and the store when the network cannot be reached (or the browser is offline):
// the response, and whether it came from the store; null from a store without it.
async function fetchOrKept(url, address, { fetch = globalThis.fetch, stories = null, online = () => true, signal }, init = {}) {
  const kept = async (failure) => {
    const response = stories ? await stories.match(url) : undefined;
    if (!response) throw failure;
    return { response, stored: true };
  };
  if (!online()) return kept(fail('offlineNotSaved', { address }));
  let response;
  try {
    // Same-origin: a redirect to another site fails here, before anything is asked of that site.
    response = await fetch(url, { cache: 'no-cache', signal, mode: 'same-origin', ...init });
  } catch (error) {
    if (signal?.aborted) throw error;
    // Told apart from a site that cannot be reached by the redirect itself, not followed.
    const redirect = await fetch(url, { cache: 'no-cache', signal, redirect: 'manual' }).catch(() => null);
    if (redirect && (redirect.type === 'opaqueredirect' || (redirect.status >= 300 && redirect.status < 400))) {
      throw fail('otherSite');
    }
    return kept(fail('storyUnreachable', { address, detail: browserSaid(error) }));
  }
  if (!fromOwnSite(response, url)) {
    response.body?.cancel().catch(() => {});
    throw fail('otherSite');
  }
  return { response, stored: false };
}

const statusOf = (response) => `${response.status} ${response.statusText}`.trim();

// A response's body as a file of a source, read as it arrives; its size is the declared length, or,
// where none is declared, the body read whole (at most kUnknownLengthLimit).
async function responseFile(response, address) {
  let size = declaredLength(response);
  if (!size && response.status !== 204) {
    let bytes;
    try {
      bytes = await readBody(response, { limit: kUnknownLengthLimit });
    } catch (error) {
      if (error instanceof TooLarge) throw fail('fileOverLimit', { address, limit: megabytes(kUnknownLengthLimit) });
      throw fail('storyUnreachable', { address, detail: browserSaid(error) });
    }
    size = bytes.length;
    response = new Response(bytes);
  }
  const reader = response.body ? response.body.getReader() : null;
  let waiting = new Uint8Array(0);
  let ended = !reader;
  return {
    size,
    async read(length) {
      const parts = [];
      let count = 0;
      while (count < length) {
        if (waiting.length === 0) {
          if (ended) break;
          const { done, value } = await reader.read();
          if (done) {
            ended = true;
            break;
          }
          waiting = value;
        }
        const part = waiting.subarray(0, length - count);
        waiting = waiting.subarray(part.length);
        parts.push(part);
        count += part.length;
      }
      return joined(parts);
    },
    close() {
      if (!ended) reader.cancel().catch(() => {});
      ended = true;
    },
  };
}

// The path of a story's file below the folder's address, each name escaped.
const fileAddress = (folder, path) => new URL(path.split('/').map(encodeURIComponent).join('/'), folder);

// A published folder: each file fetched by its name when the player asks for it, and kept (a copy of
// the answer into the store) as it is read.
function publishedFolder(folder, address, options) {
  const { stories = null, again } = options;
  return {
    list: async () => null,
    async open(path) {
      const url = fileAddress(folder, path);
      const { response, stored } = await fetchOrKept(url, `${address}${path}`, options);
      if (response.status === 404) return null;
      if (!response.ok) throw fail('fetchFailed', { address: `${address}${path}`, status: statusOf(response) });
      if (stories && !stored) stories.put(url, response.clone()).catch(() => {});
      return responseFile(response, `${address}${path}`);
    },
    close() {},
    again,
    // The rest of the story's files (`paths`, as its script names them) kept for offline reading,
    // beside those that were read.
    async keepRest(paths) {
      if (!stories) return;
      for (const path of paths) {
        const url = fileAddress(folder, path);
        if (await stories.match(url)) continue;
        const { response, stored } = await fetchOrKept(url, `${address}${path}`, options);
        if (response.ok && !stored) await stories.put(url, response);
      }
    },
  };
}

// The first answer for a published archive: its last kTailBytes, asked with a range request. Says
// whether the server answers ranges: a 206 with the archive's size in Content-Range, not encoded on
// the way.
function rangeAnswer(response) {
  if (response.status !== 206 || response.headers.get('Content-Encoding')) return null;
  const range = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(response.headers.get('Content-Range') || '');
  if (!range) return null;
  return { offset: Number(range[1]), size: Number(range[3]) };
}

// A whole download gathered into a Blob, a few MiB at a time, with its progress.
async function downloadWhole(response, address, progress = new Progress()) {
  const total = declaredLength(response);
  progress.set({ phase: 'downloading', received: 0, total });
  let blob = new Blob([]);
  let parts = [];
  let gathered = 0;
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      gathered += value.length;
      if (gathered >= kGatherBytes) {
        blob = new Blob([blob, ...parts]);
        parts = [];
        gathered = 0;
      }
      progress.set({ received: progress.received + value.length });
    }
  } catch (error) {
    throw fail('storyUnreachable', { address, detail: browserSaid(error) });
  }
  return new Blob([blob, ...parts], { type: 'application/zip' });
}

// A published archive: read with range requests where the server answers them, else downloaded whole
// into a Blob (as is the copy kept for offline reading). The archive reader's worker starts at once,
// while the page asks the server.
async function publishedArchive(url, address, options) {
  const { fetch = globalThis.fetch, stories = null, progress, openArchive, signal, onBroken, again } = options;
  let found;
  const where = new Promise((resolve, reject) => { found = { resolve, reject }; });
  // Its failure is told by the answer below; the worker hears of it when it gets there.
  where.catch(() => {});
  const opening = archiveSource(openArchive, where, { signal, onBroken }, again);
  opening.catch(() => {});
  let keepRest;
  let size;
  try {
    const { response, stored } = await fetchOrKept(url, address, options, { headers: { Range: `bytes=-${kTailBytes}` } });
    if (!response.ok) throw fail('fetchFailed', { address, status: statusOf(response) });
    const range = !stored && rangeAnswer(response);
    if (range) {
      const tail = new Uint8Array(await response.arrayBuffer());
      const validator = response.headers.get('ETag') || response.headers.get('Last-Modified');
      found.resolve({ url: url.href, size: range.size, validator, tail: { offset: range.offset, bytes: tail } });
      size = range.size;
      // The rest of the story, kept for offline reading once the reader keeps it: the whole archive.
      keepRest = async () => {
        if (!stories || (await stories.match(url))) return;
        const whole = await fetch(url, { cache: 'no-cache' });
        if (whole.ok && fromOwnSite(whole, url) && !whole.headers.get('Content-Encoding')) await stories.put(url, whole);
      };
    } else {
      // Encoded on the way, a part's bytes are not the archive's: the archive is asked for again, whole.
      let whole = response;
      if (response.status === 206) {
        response.body?.cancel().catch(() => {});
        whole = (await fetchOrKept(url, address, options)).response;
        if (!whole.ok) throw fail('fetchFailed', { address, status: statusOf(whole) });
      }
      // The kept copy is the browser's already: read from where it keeps it.
      const blob = stored ? await whole.blob() : await downloadWhole(whole, address, progress);
      if (!looksLikeArchive(new Uint8Array(await blob.slice(0, 8).arrayBuffer()))) throw fail('notZip');
      found.resolve({ blob });
      size = blob.size;
      keepRest = async () => {
        if (stories && !stored) await stories.put(url, new Response(blob, { headers: { 'Content-Type': 'application/zip' } }));
      };
    }
  } catch (error) {
    found.reject(error);
    throw error;
  }
  const source = await opening;
  source.keepRest = keepRest;
  source.size = size;
  return source;
}
