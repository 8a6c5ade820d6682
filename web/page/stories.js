// web/page/stories.js -- where a story comes from on the reader's device: a picked folder, the files
// of its dat folder, an archive, zip or LHA (picked or dropped), or what a drop holds; each turned into
// a story source that reads the story's files where they lie, a piece at a time, as the player asks.
// Published stories (?story=) are published.js's. No DOM here: Node tests it as it is.
//
// A story source:
//   list()          resolves with the story's files [{ path, size }] (below the story folder, "dat/...",
//                   or as picked, the story folder among them: the program finds it), or null when
//                   they cannot be listed (a published folder: the player asks for names as its
//                   script writes them);
//   open(path)      resolves with a file { size, read(length) (the next bytes: fewer only at its end),
//                   close() }, or null when there is none; rejects when it cannot be reached;
//   close()         the reader left the story: what reads it is let go;
//   again(options)  resolves with a new source of the same story, read again from where it is kept.
import { ArchiveError, kRequestTimeLimit } from './archive.js';
import { phrase } from './words.js';

// Where the page keeps the stories it fetched with ?story=, for reading them offline.
export const kStoryCache = 'vestrel-stories';

// A problem with the story that the reader can do something about, said on the page: `phrase` is
// what to say (words.js), worded when shown; the message is the English, for the console.
export class StoryError extends Error {
  constructor(key, values = {}) {
    const said = phrase(key, values);
    super(said.in('en'));
    this.phrase = said;
  }
}

export const fail = (key, values) => new StoryError(key, values);

export function megabytes(bytes) {
  const mebibytes = bytes / (1024 * 1024);
  return `${Number.isInteger(mebibytes) ? mebibytes : mebibytes.toFixed(1)} MiB`;
}

// What the browser said of a failure, as a detail for the page's own words.
export const browserSaid = (error) => phrase('browserSaid', { detail: String((error && error.message) || error) });

// A File or Blob as a file of a source, read in slices from where the browser keeps it.
export function blobFile(blob) {
  let at = 0;
  return {
    size: blob.size,
    async read(length) {
      const bytes = new Uint8Array(await blob.slice(at, at + length).arrayBuffer());
      at += bytes.length;
      return bytes;
    },
    close() {},
  };
}

// Bytes in memory as a file of a source; each read a view of them, never a copy (its reader copies
// what it keeps, and nothing writes into them).
export function memoryFile(bytes) {
  let at = 0;
  return {
    size: bytes.length,
    async read(length) {
      const piece = bytes.subarray(at, at + length);
      at += piece.length;
      return piece;
    },
    close() {},
  };
}

// A story whose files are in memory ([{ path, bytes }]: the sample, which is small).
export function memorySource(files) {
  const byPath = new Map(files.map(({ path, bytes }) => [path, bytes]));
  const source = {
    list: async () => files.map(({ path, bytes }) => ({ path, size: bytes.length })),
    open: async (path) => (byPath.has(path) ? memoryFile(byPath.get(path)) : null),
    close() {},
    again: async () => source,
  };
  return source;
}

// Picked files by their paths ([{ path, file }]: "lantern/dat/a.bmp"), listed as they were picked and
// read in place; the program finds the story among them (its folder, its dat/ files), as it finds
// an archive's.
export function filesSource(files) {
  const byPath = new Map(files.map(({ path, file }) => [path, file]));
  const source = {
    list: async () => files.map(({ path, file }) => ({ path, size: file.size })),
    open: async (path) => (byPath.has(path) ? blobFile(byPath.get(path)) : null),
    close() {},
    again: async () => source,
  };
  return source;
}

// A folder chosen with the folder picker: paths start with the chosen folder's name.
export function fromFolderPicker(fileList) {
  return filesSource([...fileList].map((file) => ({ path: file.webkitRelativePath || file.name, file })));
}

// Files chosen one by one are the files of dat/.
export function fromDatFiles(fileList) {
  return filesSource([...fileList].map((file) => ({ path: `dat/${file.name}`, file })));
}

// Why an archive cannot be read (archive.js's ArchiveError), in the page's words.
export function archiveFailure(error) {
  if (!(error instanceof ArchiveError)) return error;
  const path = error.detail;
  switch (error.reason) {
    case 'noStory': return fail('noStory');
    case 'severalStories': return fail('severalStories', { names: error.detail });
    case 'encrypted': return fail('unsupportedZip', { detail: phrase('archive.encrypted', { path }) });
    case 'tooManyFiles': return fail('tooManyFiles');
    case 'tooSlow': return fail('zipTooSlow', { seconds: kRequestTimeLimit / 1000 });
    case 'otherSite': return fail('otherSite');
    case 'unreadable': return fail('archiveUnreadable', { detail: phrase('browserSaid', { detail: error.detail }) });
    default: return fail('damagedZip', { detail: error.detail || error.reason });
  }
}

// True for the start of a zip ("PK") or an LHA archive ("-lh5-" and the like after two bytes).
export function looksLikeArchive(data) {
  const method = String.fromCharCode(...data.subarray(2, 7));
  return (data.length >= 4 && data[0] === 0x50 && data[1] === 0x4b) || /^-l[hz][0-9a-z]-$/.test(method);
}

// The story in an archive opened by `openArchive` (archive-reader.js's, or a stand-in under Node) from
// `where` ({ blob } or a published archive's { url, size, validator, tail }, or a promise of either).
// `again` makes the source anew; `options` go to openArchive (signal, onBroken).
export async function archiveSource(openArchive, where, options, again) {
  let archive;
  try {
    archive = await openArchive(where, options);
  } catch (error) {
    throw archiveFailure(error);
  }
  const sizes = new Map(archive.files.map((file) => [file.path, file.size]));
  const worded = (error) => { throw archiveFailure(error); };
  return {
    list: async () => archive.files,
    async open(path) {
      const handle = await archive.open(path).catch(worded);
      if (handle === null) return null;
      return {
        size: sizes.get(path),
        read: (length) => archive.read(handle, length).catch(worded),
        close: () => archive.close(handle),
      };
    },
    close: () => archive.end(),
    again,
  };
}

// An archive the reader picked or dropped (a File), read in place by the archive reader.
export async function fromArchiveFile(file, { openArchive, signal, onBroken } = {}) {
  if (!looksLikeArchive(new Uint8Array(await file.slice(0, 8).arrayBuffer()))) throw fail('notZip');
  const again = (options) => fromArchiveFile(file, { openArchive, ...options });
  return archiveSource(openArchive, { blob: file }, { signal, onBroken }, again);
}

// What a drop holds (a DataTransfer), taken while the drop is handled: its entries and its files.
export function takeDrop(dataTransfer) {
  return {
    entries: [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean),
    files: [...dataTransfer.files],
  };
}

// What was dropped (takeDrop's): a folder (read through its entries), an archive, or the files of dat/.
export async function fromDrop({ entries, files }, options = {}) {
  if (entries.some((entry) => entry.isDirectory)) {
    const found = [];
    for (const entry of entries) await collectEntry(entry, '', found);
    return filesSource(found);
  }
  if (files.length === 1 && /\.(zip|lzh|lha)$/i.test(files[0].name)) return fromArchiveFile(files[0], options);
  return fromDatFiles(files);
}

async function collectEntry(entry, prefix, files) {
  const path = prefix + entry.name;
  if (entry.isFile) {
    files.push({ path, file: await new Promise((resolve, reject) => entry.file(resolve, reject)) });
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await collectEntry(child, `${path}/`, files);
  }
}
