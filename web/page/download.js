// web/page/download.js -- a download's progress, and a response's body read within a limit with its
// progress told as it goes. No DOM: Node tests it as it is.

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
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
