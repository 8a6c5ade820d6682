// web/page/archive.js -- a story's archive (zip or LHA) read by the page's archive reader,
// vestrel-archive (opening/web/StoryArchive.cpp: the desktop player's own archive code, built for
// wasm), within bounds: the story folder, its names and its dat/ files found there; each file checked
// against the size the archive declares for it as it is unpacked. readArchive runs in the worker
// (archive-worker.js) and under Node; archive-reader.js is the page's side.
// Why an archive cannot be read: 'damaged' (with the reader's own words), 'larger', 'smaller' or
// 'encrypted' (with the file's path below the story folder), 'noStory', 'severalStories' (the
// folders' names), 'tooLarge', or 'tooSlow'.
export class ArchiveError extends Error {
  constructor(reason, detail = '') {
    super(detail ? `${reason}: ${detail}` : reason);
    this.reason = reason;
    this.detail = detail;
  }
}

// What the reader said of its last failure, as an ArchiveError.
function failure(reader) {
  const [reason, detail] = reader.UTF8ToString(reader._VestrelFailure()).split('\n');
  return new ArchiveError(reason, detail);
}

// Reads the archive `bytes` with `reader` (an instance of vestrel-archive): the story's files,
// then those that `choose` picks. choose gets [{ path (below the story folder, "dat/..."), size }]
// and returns (or resolves with) indices into it; what it throws ends the reading. Resolves with
// the picked files' bytes, in that order; onInflated(size) hears of each file read. Throws
// ArchiveError, 'tooSlow' once Date.now() passes `deadline` between two files.
export async function readArchive(reader, bytes, choose, { deadline = Infinity, onInflated = () => {} } = {}) {
  const room = reader._VestrelArchiveBuffer(bytes.length);
  if (!room) throw new ArchiveError('tooLarge');
  reader.HEAPU8.set(bytes, room);
  const count = reader._VestrelListStory();
  if (count < 0) throw failure(reader);
  const files = Array.from({ length: count }, (_, index) => ({
    path: reader.UTF8ToString(reader._VestrelStoryFilePath(index)), size: reader._VestrelStoryFileSize(index),
  }));
  const picked = await choose(files);
  const contents = [];
  for (const index of picked) {
    if (Date.now() > deadline) throw new ArchiveError('tooSlow');
    const { size } = files[index];
    const out = reader._malloc(Math.max(1, size));
    if (!out) throw new ArchiveError('tooLarge');
    try {
      if (reader._VestrelUnpackStoryFile(index, out, size) !== 0) throw failure(reader);
      contents.push(reader.HEAPU8.slice(out, out + size));
    } finally {
      reader._free(out);
    }
    onInflated(size);
  }
  return contents;
}
