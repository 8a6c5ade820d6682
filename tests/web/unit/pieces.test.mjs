// Which pieces of the face a story's text needs (web/page/pieces.js), under Node, with a small table
// of the shape the build writes: single bytes, and lead bytes 0x81 and 0x82 with their trail bytes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ScriptPieces, piecesFor, piecesOfCodes } from '../../../web/page/pieces.js';

const row = (entries, length) => {
  const characters = Array(length).fill('-');
  for (const [at, digit] of entries) characters[at] = digit;
  return characters.join('');
};
const kTable = {
  digits: '0123456789AB',
  // 'A' and 'B' in piece 0, the half-width katakana 0xB1 in piece 3; 0x81 and 0x82 are lead bytes.
  single: row([[0x41, '0'], [0x42, '0'], [0xb1, '3']], 256),
  pairs: {
    0x81: row([[0x40, '1'], [0x41, '4']], 0x42),
    // A lead byte whose row holds no character still takes the byte after it.
    0x82: '',
    0x83: row([[0x0a, '9'], [0x0d, 'A'], [0x42, 'B']], 0x43),
  },
};

test('the page\'s guess at a story\'s pieces: piece 0 always, then those of the characters its bytes hold', async () => {
  const cases = [
    { name: 'no script', script: null, pieces: [0] },
    { name: 'single bytes', script: [0x41, 0xb1, 0x42], pieces: [0, 3] },
    { name: 'pairs', script: [0x81, 0x41, 0x41, 0x81, 0x40], pieces: [0, 1, 4] },
    { name: 'a trail byte that looks like a single byte is taken with its lead', script: [0x81, 0xb1], pieces: [0] },
    { name: 'a lead byte with an empty row', script: [0x82, 0xb1, 0x81, 0x40], pieces: [0, 1] },
    { name: 'a lead byte takes a line end after it too', script: [0x83, 0x0a, 0x42, 0x83, 0x0d], pieces: [0, 9, 10] },
    { name: 'a lead byte at the end stands alone', script: [0x41, 0x81], pieces: [0] },
    { name: 'a code past its row\'s end needs no piece', script: [0x81, 0xfc], pieces: [0] },
  ];
  // A pair across two of the steps the walk takes (4 MiB each).
  const long = new Uint8Array(4 * 1024 * 1024 + 1).fill(0x41);
  long.set([0x81, 0x40], 4 * 1024 * 1024 - 1);
  cases.push({ name: 'a pair across the walk\'s steps', script: long, pieces: [0, 1] });
  for (const c of cases) {
    assert.deepEqual(await piecesFor(kTable, c.script && new Uint8Array(c.script)), c.pieces, c.name);
  }
});

test('a script walked as it arrives in pieces needs what it needs whole, a pair cut between pieces too', async () => {
  const script = new Uint8Array([0x41, 0x81, 0x41, 0x83, 0x0a, 0xb1, 0x81, 0x40, 0x0d, 0x0a, 0x83, 0x42]);
  const whole = await piecesFor(kTable, script);
  for (let cut = 1; cut < script.length; cut += 1) {
    const walk = new ScriptPieces(kTable);
    await walk.add(script.subarray(0, cut));
    await walk.add(script.subarray(cut));
    assert.deepEqual(walk.pieces(), whole, `cut at ${cut}`);
  }
});

test('the pieces of the codes the player lists: each once, in order, none for a code no piece holds', () => {
  assert.deepEqual(piecesOfCodes(kTable, [0x41, 0xb1, 0x8141, 0x8140, 0x8341, 0x81fc, 0x82]), [0, 1, 3, 4]);
  assert.deepEqual(piecesOfCodes(kTable, []), []);
});
