// web/page/stories.js -- where a story comes from: a picked folder, the files of its dat folder, a zip
// (picked, dropped or fetched from this site with ?story=), each turned into the list of files the
// player gets, by their path relative to the story folder. No DOM here: Node tests it as it is.
import { ZipError, readDirectory, readEntry } from './zip.js';

// The largest story the page copies in: the player keeps it all in memory.
export const kStoryLimit = 128 * 1024 * 1024;

// Every sentence this module says to the reader.
export const kText = {
  noFiles: () => 'There are no files in what you chose.',
  storyTooLarge: (size, limit) => `This story is ${size}, larger than the ${limit} this page plays.`,
  zipTooLarge: (size, limit) => `This zip is ${size}, larger than the ${limit} this page plays.`,
  unpacksTooLarge: (limit) => `This story unpacks to more than the ${limit} this page plays.`,
  notZip: () => 'This file is not a zip archive. Choose a .zip file, or the story folder itself.',
  damagedZip: (detail) => `This zip archive is damaged and cannot be read (${detail}).`,
  otherSite: () => 'The page plays stories from its own site only.',
  fetchFailed: (address, detail) => `The story ${address} could not be fetched (${detail}).`,
};

// A problem with the story that the reader can do something about, said on the page.
export class StoryError extends Error {}

const fail = (key, ...values) => new StoryError(kText[key](...values));

export function megabytes(bytes) {
  const mebibytes = bytes / (1024 * 1024);
  return `${Number.isInteger(mebibytes) ? mebibytes : mebibytes.toFixed(1)} MiB`;
}

// Letter case ignored as the player ignores it in names: A to Z only, every other character as it is.
export function sameIgnoringCase(a, b) {
  const fold = (text) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
  return a.length === b.length && fold(a) === fold(b);
}

// One file of a story: its path, its size, and a way to read its bytes (a promise of an
// ArrayBuffer or Uint8Array).
function storyFile(path, size, read) {
  return { path, size, read };
}

// A path as a list of names: "/" or "\" between names, no empty or "." names; null for a path
// with a ".." name (an archive cannot reach outside the story folder) or a NUL.
export function cleanPath(path) {
  const names = path.split(/[\\/]/).filter((name) => name !== '' && name !== '.');
  if (names.length === 0 || names.some((name) => name === '..' || name.includes('\0'))) return null;
  return names;
}

// The story folder is the one that holds dat/. A folder or zip that holds one folder around it
// (lantern/dat/story.txt) is taken from inside that folder.
function storyRoot(files) {
  const hasDat = (list) => list.some((file) => file.names.length > 1 && sameIgnoringCase(file.names[0], 'dat'));
  if (hasDat(files)) return files;
  const tops = new Set(files.map((file) => (file.names.length > 1 ? file.names[0] : '')));
  if (tops.size === 1 && !tops.has('')) {
    const inner = files.map((file) => ({ ...file, names: file.names.slice(1) }));
    if (hasDat(inner)) return inner;
  }
  return files;
}

function checkSize(files) {
  const total = files.reduce((sum, file) => sum + file.size, 0);
  if (total > kStoryLimit) throw fail('storyTooLarge', megabytes(total), megabytes(kStoryLimit));
}

// The story's files as the player gets them: each with `names`, its path below the story folder.
export function storyFiles(files) {
  const named = [];
  for (const file of files) {
    const names = cleanPath(file.path);
    if (names) named.push({ ...file, names });
  }
  if (named.length === 0) throw fail('noFiles');
  checkSize(named);
  return storyRoot(named);
}

// A story as the page has it before its files are read: files(decodeName) resolves with them.
// decodeName turns the bytes of a zip entry's name that the zip does not mark as UTF-8 into a name,
// as the player converts code page 932 names.
function story(files) {
  return { files: async () => files };
}

// A folder chosen with the folder picker: paths start with the chosen folder's name.
export function fromFolderPicker(fileList) {
  return story(storyFiles([...fileList].map((file) =>
    storyFile(file.webkitRelativePath || file.name, file.size, () => file.arrayBuffer()))));
}

// Files chosen one by one are the files of dat/.
export function fromDatFiles(fileList) {
  return story(storyFiles([...fileList].map((file) => storyFile(`dat/${file.name}`, file.size, () => file.arrayBuffer()))));
}

// A zip's bytes: checked at once to be a zip within the limit, unpacked when the player can
// decode its names.
export function fromZip(bytes) {
  const data = new Uint8Array(bytes);
  if (data.length < 4 || data[0] !== 0x50 || data[1] !== 0x4b) throw fail('notZip');
  if (data.length > kStoryLimit) throw fail('zipTooLarge', megabytes(data.length), megabytes(kStoryLimit));
  return { files: async (decodeName) => unzip(data, decodeName) };
}

const utf8 = new TextDecoder();

async function unzip(data, decodeName) {
  try {
    const wanted = [];
    let total = 0;
    // Sizes from the archive's directory, checked before anything is unpacked.
    for (const entry of readDirectory(data)) {
      const path = entry.utf8 ? utf8.decode(entry.name) : decodeName(entry.name);
      if (path.endsWith('/')) continue;
      total += entry.size;
      if (total > kStoryLimit) throw fail('unpacksTooLarge', megabytes(kStoryLimit));
      wanted.push({ path, entry });
    }
    const files = [];
    for (const { path, entry } of wanted) {
      const bytes = await readEntry(data, entry);
      files.push(storyFile(path, bytes.length, async () => bytes));
    }
    return storyFiles(files);
  } catch (error) {
    if (!(error instanceof ZipError)) throw error;
    throw error.reason === 'notZip' ? fail('notZip') : fail('damagedZip', error.detail || error.reason);
  }
}

export async function fromZipFile(file) {
  if (file.size > kStoryLimit) throw fail('zipTooLarge', megabytes(file.size), megabytes(kStoryLimit));
  return fromZip(await file.arrayBuffer());
}

// A zip of this site, by its address relative to `base` (the page's address).
export async function fromAddress(address, base) {
  const url = new URL(address, base);
  if (url.origin !== new URL(base).origin) throw fail('otherSite');
  let response;
  try {
    response = await fetch(url);
  } catch (error) {
    throw fail('fetchFailed', address, error.message);
  }
  if (!response.ok) throw fail('fetchFailed', address, `${response.status} ${response.statusText}`);
  const length = Number(response.headers.get('Content-Length'));
  if (length > kStoryLimit) throw fail('zipTooLarge', megabytes(length), megabytes(kStoryLimit));
  return fromZip(await response.arrayBuffer());
}

// What was dropped (a DataTransfer): a folder (read through its entries), a zip, or the files of dat/.
export async function fromDrop(dataTransfer) {
  const entries = [...dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (entries.some((entry) => entry.isDirectory)) {
    const files = [];
    for (const entry of entries) await collectEntry(entry, '', files);
    return story(storyFiles(files));
  }
  const files = [...dataTransfer.files];
  if (files.length === 1 && /\.zip$/i.test(files[0].name)) return fromZipFile(files[0]);
  return fromDatFiles(files);
}

async function collectEntry(entry, prefix, files) {
  const path = prefix + entry.name;
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    files.push(storyFile(path, file.size, () => file.arrayBuffer()));
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await collectEntry(child, `${path}/`, files);
  }
}
