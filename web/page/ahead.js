// web/page/ahead.js -- a story source (stories.js) with the next pages' pictures read ahead: the
// player says which files its next pages read (Host::ReadAhead), and they are read whole, in that
// order, into memory within a byte budget, one at a time, while nothing else is asked; a file the
// player opens is taken from there when it is. Files the player no longer wants are let go. No DOM:
// Node tests it as it is.

import { memoryFile } from './stories.js';

// The bytes held ahead at most: a phone's tab must not notice, and at 600 × 400 eleven pictures fit.
export const kReadAheadBudget = 8 * 1024 * 1024;

// The file at `path` of `source` read whole when it is at most `most` bytes and holds what it
// declares; else null.
async function readWhole(source, path, most) {
  const file = await source.open(path);
  if (!file) return null;
  try {
    if (file.size > most) return null;
    const bytes = await file.read(file.size + 1);
    return bytes.length === file.size ? bytes : null;
  } finally {
    file.close();
  }
}

// `source` with readAhead(paths), the files the player will likely read next, and keep(path, bytes),
// a file the page has read whole (the script), kept until the player has read ahead once.
export function withReadAhead(source, { budget = kReadAheadBudget } = {}) {
  const held = new Map();
  let wanted = [];
  // Files of the wanted ones that did not fit or could not be read: not tried again until the player
  // says anew what it wants.
  let passed = new Set();
  // The file being read ahead: { path, done } (a promise that settles once it is held or not).
  let reading = null;
  const used = () => [...held.values()].reduce((sum, bytes) => sum + bytes.length, 0);

  function readOn() {
    if (reading) return;
    const next = wanted.find((path) => !held.has(path) && !passed.has(path));
    if (!next) return;
    reading = { path: next };
    reading.done = readWhole(source, next, budget - used()).catch(() => null).then((bytes) => {
      if (bytes && wanted.includes(next)) held.set(next, bytes);
      else if (!bytes) passed.add(next);
      reading = null;
      readOn();
    });
  }

  return {
    ...source,
    async open(path) {
      if (reading && reading.path === path) await reading.done;
      if (held.has(path)) return memoryFile(held.get(path));
      return source.open(path);
    },
    readAhead(paths) {
      wanted = paths;
      passed = new Set();
      for (const path of held.keys()) if (!wanted.includes(path)) held.delete(path);
      readOn();
    },
    keep(path, bytes) {
      if (bytes.length <= budget - used()) held.set(path, bytes);
    },
    // What is held ahead now, for tests.
    held: () => [...held.keys()],
  };
}
