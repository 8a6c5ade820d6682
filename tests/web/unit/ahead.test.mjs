// The next pages' pictures read ahead (web/page/ahead.js) under Node, over a source whose reads are
// counted and held back at will: in the player's order, within the budget, let go when no longer
// wanted, never read twice, and only a file that holds what it declares.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withReadAhead } from '../../../web/page/ahead.js';
import { memoryFile } from '../../../web/page/stories.js';

// A source of files by path ({ path: bytes }, or { bytes, declared } for a file that declares another
// size); `opened` lists each open in turn.
function countedSource(files) {
  const opened = [];
  return {
    opened,
    list: async () => Object.keys(files).map((path) => ({ path })),
    async open(path) {
      opened.push(path);
      const given = files[path];
      if (!given) return null;
      const file = memoryFile(given.bytes || given);
      return given.declared === undefined ? file : { ...file, size: given.declared };
    },
    close() {},
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 10));
const bytes = (size, value = 1) => new Uint8Array(size).fill(value);

test('the wanted files are read ahead in order within the budget, and served from memory', async () => {
  const source = countedSource({ a: bytes(400), b: bytes(400, 2), c: bytes(400, 3), d: bytes(100, 4) });
  const ahead = withReadAhead(source, { budget: 1000 });
  ahead.readAhead(['a', 'b', 'c', 'd']);
  await settle();
  assert.deepEqual(ahead.held(), ['a', 'b', 'd'], 'c does not fit beside a and b; d does');
  const b = await ahead.open('b');
  assert.deepEqual(await b.read(1000), bytes(400, 2));
  assert.deepEqual(source.opened, ['a', 'b', 'c', 'd'], 'each read once, the player\'s open served from memory');

  // The player moves on: what it no longer wants is let go, and what now fits is read.
  ahead.readAhead(['c', 'd']);
  await settle();
  assert.deepEqual(ahead.held().sort(), ['c', 'd']);
});

test('a file being read ahead when the player opens it is waited for, not read again', async () => {
  const source = countedSource({ a: bytes(10) });
  const ahead = withReadAhead(source, { budget: 100 });
  ahead.readAhead(['a']);
  const file = await ahead.open('a');
  assert.deepEqual(await file.read(100), bytes(10));
  assert.deepEqual(source.opened, ['a']);
});

test('only files that hold what they declare are held; the script the page read is kept until the player reads ahead', async () => {
  const source = countedSource({ longer: { bytes: bytes(50), declared: 20 }, shorter: { bytes: bytes(10), declared: 20 } });
  const ahead = withReadAhead(source, { budget: 100 });
  ahead.keep('dat/story.txt', bytes(5, 7));
  assert.deepEqual(await (await ahead.open('dat/story.txt')).read(10), bytes(5, 7));
  assert.deepEqual(await (await ahead.open('dat/story.txt')).read(10), bytes(5, 7), 'as often as the player opens it');
  ahead.readAhead(['longer', 'shorter', 'missing']);
  await settle();
  assert.deepEqual(ahead.held(), [], 'neither file held, the script let go');
  assert.equal(await ahead.open('missing'), null);
});
