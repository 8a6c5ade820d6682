// web/page/stories.js -- where a story comes from: a picked folder, the files of its dat folder, an
// archive, zip or LHA (picked, dropped or fetched from this site with ?story=), each turned into the
// list of files the player gets, by their path relative to the story folder: its dat/ files alone.
// No DOM here: Node tests it as it is.
import { Progress, TooLarge, readBody } from './download.js';
import { ArchiveError } from './archive.js';
import { phrase } from './words.js';

// The largest story the page copies in (its dat/ files): the player keeps it all in memory.
export const kStoryLimit = 128 * 1024 * 1024;
// The largest archive the page reads, as the desktop player (host/Archive.h's kMaxArchiveBytes,
// which the archive reader holds to as well): a story's archive may carry more than its story.
export const kArchiveLimit = 256 * 1024 * 1024;
// The longest an archive may take to unpack before the page gives up on it.
export const kZipTimeLimit = 20 * 1000;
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

const fail = (key, values) => new StoryError(key, values);

export function megabytes(bytes) {
  const mebibytes = bytes / (1024 * 1024);
  return `${Number.isInteger(mebibytes) ? mebibytes : mebibytes.toFixed(1)} MiB`;
}

// Letter case ignored as the player ignores it in names: A to Z only, every other character as it is.
export function sameIgnoringCase(a, b) {
  const fold = (text) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
  return a.length === b.length && fold(a) === fold(b);
}

// A path as a list of names: "/" or "\" between names, no empty or "." names; null for a path
// with a ".." name (an archive cannot reach outside the story folder) or a NUL.
export function cleanPath(path) {
  const names = path.split(/[\\/]/).filter((name) => name !== '' && name !== '.');
  if (names.length === 0 || names.some((name) => name === '..' || name.includes('\0'))) return null;
  return names;
}

// What other systems leave beside a story: macOS's __MACOSX/ folder in its zips, and dot-files
// (.DS_Store, ._name, .git/).
function isLeftBeside(names) {
  return names.some((name) => name === '__MACOSX' || name.startsWith('.'));
}

const isStoryScript = (names, at) =>
  names.length === at + 2 && sameIgnoringCase(names[at], 'dat') && sameIgnoringCase(names[at + 1], 'story.txt');

// The story folder: the one that holds dat/story.txt (letter case ignored), at the top or one folder
// down. Returns its path as a list of names.
function storyRoot(files) {
  if (files.some((file) => isStoryScript(file.names, 0))) return [];
  const folders = [...new Set(files.filter((file) => isStoryScript(file.names, 1)).map((file) => file.names[0]))];
  if (folders.length === 1) return folders;
  if (folders.length > 1) throw fail('severalStories', { names: folders.sort().join(', ') });
  throw fail('noStory');
}

// The story's files as the player gets them, from files with a `path` and a `size`: each gets
// `names`, its path below the story folder; only the files of its dat/ folder are kept (nothing
// else of the folder is read or counted), and what other systems leave beside a story is dropped.
// Throws a StoryError when there is no story or it is too large.
export function storyFiles(files) {
  const named = [];
  for (const file of files) {
    const names = cleanPath(file.path);
    if (names && !isLeftBeside(names)) named.push({ ...file, names });
  }
  if (named.length === 0) throw fail('noFiles');
  const root = storyRoot(named);
  const inside = named.filter((file) => root.every((name, i) => file.names[i] === name)
    && file.names.length > root.length + 1 && sameIgnoringCase(file.names[root.length], 'dat'))
    .map((file) => ({ ...file, names: file.names.slice(root.length) }));
  return withinLimit(inside);
}

// The story's files, unless together they are larger than the page plays.
function withinLimit(files) {
  const total = files.reduce((sum, file) => sum + file.size, 0);
  if (total > kStoryLimit) throw fail('storyTooLarge', { size: megabytes(total), limit: megabytes(kStoryLimit) });
  return files;
}

// The story's script among its files (each with `names`): dat/story.txt, as the player finds it (the
// exact name, else the one that matches ignoring letter case); null for none.
export function storyScript(files) {
  const scripts = files.filter((file) => isStoryScript(file.names, 0));
  return scripts.find((file) => file.names[0] === 'dat' && file.names[1] === 'story.txt') || scripts[0] || null;
}

// A story as the page has it before its files are read: files() resolves with them; keep() stores it
// for offline reading where that applies.
function story(files) {
  return { files: async () => files, keep: async () => {} };
}

// A picked file as a file of the story.
const pickedFile = (path, file) => ({ path, size: file.size, read: () => file.arrayBuffer() });

// A folder chosen with the folder picker: paths start with the chosen folder's name.
export function fromFolderPicker(fileList) {
  return story(storyFiles([...fileList].map((file) => pickedFile(file.webkitRelativePath || file.name, file))));
}

// Files chosen one by one are the files of dat/.
export function fromDatFiles(fileList) {
  return story(storyFiles([...fileList].map((file) => pickedFile(`dat/${file.name}`, file))));
}

// Why an archive cannot be read (archive.js's ArchiveError), in the page's words.
function archiveFailure(error) {
  if (!(error instanceof ArchiveError)) return error;
  const path = error.detail;
  switch (error.reason) {
    case 'noStory': return fail('noStory');
    case 'severalStories': return fail('severalStories', { names: error.detail });
    case 'encrypted': return fail('unsupportedZip', { detail: phrase('archive.encrypted', { path }) });
    case 'larger': case 'smaller': return fail('damagedZip', { detail: phrase(`archive.${error.reason}`, { path }) });
    case 'tooLarge': return fail('zipOverLimit', { limit: megabytes(kArchiveLimit) });
    case 'tooSlow': return fail('zipTooSlow', { seconds: kZipTimeLimit / 1000 });
    default: return fail('damagedZip', { detail: error.detail || error.reason });
  }
}

// True for the start of a zip ("PK") or an LHA archive ("-lh5-" and the like after two bytes).
function looksLikeArchive(data) {
  const method = String.fromCharCode(...data.subarray(2, 7));
  return (data.length >= 4 && data[0] === 0x50 && data[1] === 0x4b) || /^-l[hz][0-9a-z]-$/.test(method);
}

// An archive's bytes: checked at once to be a zip or LHA archive within the limit; read, by `read`
// (the page's worker, archive-reader.js's readArchiveInWorker, or readArchive with its reader bound), when
// its files are asked for; `signal` stops the reading when the reader leaves.
export function fromArchive(bytes, { read, progress = new Progress(), signal } = {}) {
  const data = new Uint8Array(bytes);
  if (!looksLikeArchive(data)) throw fail('notZip');
  if (data.length > kArchiveLimit) throw fail('zipTooLarge', { size: megabytes(data.length), limit: megabytes(kArchiveLimit) });
  return {
    keep: async () => {},
    async files() {
      let chosen = [];
      // The story's files, by their paths and sizes, before anything is unpacked.
      const choose = (files) => {
        chosen = withinLimit(files.map((file, index) => ({ index, size: file.size, names: file.path.split('/') })));
        progress.set({ phase: 'unpacking', received: 0, total: chosen.reduce((sum, file) => sum + file.size, 0) });
        return chosen.map((file) => file.index);
      };
      let unpacked = 0;
      let contents;
      try {
        contents = await read(data, choose, {
          deadline: Date.now() + kZipTimeLimit,
          onInflated: (size) => progress.set({ received: (unpacked += size) }),
          signal,
        });
      } catch (error) {
        throw archiveFailure(error);
      }
      progress.set({ phase: 'done' });
      return chosen.map((file, i) => ({ names: file.names, size: file.size, read: async () => contents[i] }));
    },
  };
}

export async function fromArchiveFile(file, options = {}) {
  if (file.size > kArchiveLimit) throw fail('zipTooLarge', { size: megabytes(file.size), limit: megabytes(kArchiveLimit) });
  return fromArchive(await file.arrayBuffer(), options);
}

// An archive of this site, by its address relative to `base` (the page's address): fresh from the
// network (revalidated, so a replaced zip plays at the next visit) and from `stories` (match and
// put, as a Cache has them) when the network cannot be reached. Only a story that was read is stored, by its keep(); a
// response that is refused (an error status, over the limit, not a zip) never is, and a download
// stops as soon as it passes the limit, or when `signal` aborts (the reader left the story).
// `online()` tells whether the browser thinks it is online: when it does not, the store is all there is.
export async function fromAddress(address, base, {
  fetch = globalThis.fetch, stories = null, online = () => true, progress = new Progress(), signal, ...options
} = {}) {
  const url = new URL(address, base);
  if (url.origin !== new URL(base).origin) throw fail('otherSite');
  let response;
  let stored = false;
  const fromStore = async (failure) => {
    response = stories ? await stories.match(url) : undefined;
    if (!response) throw failure;
    stored = true;
  };
  if (!online()) {
    await fromStore(fail('offlineNotSaved', { address }));
  } else {
    try {
      response = await fetch(url, { cache: 'no-cache', signal });
    } catch (error) {
      await fromStore(fail('fetchFailed', { address, detail: error.message }));
    }
  }
  if (!response.ok) throw fail('fetchFailed', { address, detail: `${response.status} ${response.statusText}`.trim() });
  let bytes;
  try {
    bytes = await readBody(response, { limit: kArchiveLimit, progress });
  } catch (error) {
    if (!(error instanceof TooLarge)) throw fail('fetchFailed', { address, detail: error.message });
    throw error.size
      ? fail('zipTooLarge', { size: megabytes(error.size), limit: megabytes(kArchiveLimit) })
      : fail('zipOverLimit', { limit: megabytes(kArchiveLimit) });
  }
  const archive = fromArchive(bytes, { ...options, progress, signal });
  return {
    files: archive.files,
    async keep() {
      if (!stories || stored) return;
      await stories.put(url, new Response(bytes, { headers: { 'Content-Type': 'application/zip' } }));
    },
  };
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
    return story(storyFiles(found));
  }
  if (files.length === 1 && /\.(zip|lzh|lha)$/i.test(files[0].name)) return fromArchiveFile(files[0], options);
  return fromDatFiles(files);
}

async function collectEntry(entry, prefix, files) {
  const path = prefix + entry.name;
  if (entry.isFile) {
    files.push(pickedFile(path, await new Promise((resolve, reject) => entry.file(resolve, reject))));
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await collectEntry(child, `${path}/`, files);
  }
}
