// web/page/download.js -- a download's progress, a response's body read within a limit with its
// progress told as it goes, and the page's gzip-compressed files unpacked. No DOM: Node tests it as
// it is.

// How far a download (or the unpacking after it) has come: received of total bytes (total 0 when
// the size is not known), in a phase: 'waiting', 'downloading', 'unpacking', 'done' or 'failed'.
// Listeners hear 'change'.
export class Progress extends EventTarget {
  constructor() {
    super();
    this.phase = 'waiting';
    this.received = 0;
    this.total = 0;
  }

  set(values) {
    Object.assign(this, values);
    this.dispatchEvent(new Event('change'));
  }
}

// `count` progresses of downloads that `progress` tells as one: waiting until every one of them
// has begun, then the bytes of all of them.
export function sharedProgress(progress, count) {
  const parts = Array.from({ length: count }, () => new Progress());
  const sum = (name) => parts.reduce((total, part) => total + part[name], 0);
  for (const part of parts) {
    part.addEventListener('change', () => {
      if (parts.every((each) => each.phase !== 'waiting')) {
        progress.set({ phase: 'downloading', received: sum('received'), total: sum('total') });
      }
    });
  }
  return parts;
}

// A file the site keeps gzip-compressed, unpacked; as it is when it is not compressed (a server that
// sent it with Content-Encoding: gzip has unpacked it already). Rejects when it is damaged.
export async function gunzipped(bytes) {
  if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes;
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A body larger than the limit: `size` is its length where the response told it, else 0.
export class TooLarge extends Error {
  constructor(size) {
    super('too large');
    this.size = size;
  }
}

// The length the response declares for the bytes it delivers; 0 when it declares none, or when the
// bytes are content-encoded (the declared length is then the encoded one).
export function declaredLength(response) {
  if (response.headers.get('Content-Encoding')) return 0;
  const length = Number(response.headers.get('Content-Length'));
  return Number.isSafeInteger(length) && length > 0 ? length : 0;
}

// The whole body as bytes. Throws TooLarge before reading when the declared length is over
// `limit`, and stops reading as soon as the bytes received pass it.
export async function readBody(response, { limit = Infinity, progress = new Progress() } = {}) {
  const total = declaredLength(response);
  if (total > limit) {
    response.body?.cancel().catch(() => {});
    throw new TooLarge(total);
  }
  progress.set({ phase: 'downloading', received: 0, total });
  const chunks = [];
  let received = 0;
  if (response.body) {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      received += value.length;
      if (received > limit) {
        reader.cancel().catch(() => {});
        throw new TooLarge(total);
      }
      chunks.push(value);
      progress.set({ received });
    }
  }
  return joined(chunks);
}

// Pieces of bytes one after the other, as one array.
export function joined(pieces) {
  const bytes = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}
