// A page's lines apart from the picture (web/page/lines.js) under Node: each line's language, and
// where the picture's text is too small to read.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { kDefaultTextSize, kTextSizes, lineLanguage, needsLinesBeneath } from '../../../web/page/lines.js';

test('each line has its own language: Japanese writing, Latin letters alone, or neither', () => {
  const cases = [
    ['夜の港に灯りがともる。', 'ja'],
    ['ひらがな', 'ja'],
    ['ｶﾀｶﾅ', 'ja'],
    ['The lantern is lit.', 'en'],
    ['Café, naïve', 'en'],
    ['BGM: 海の歌', 'ja'],
    ['1999 ……！', ''],
    ['', ''],
  ];
  for (const [line, language] of cases) assert.equal(lineLanguage(line), language, line);
});

test('the lines show beneath the picture where its text would be smaller than 14 CSS pixels', () => {
  const textHeight = 19;
  const cases = [
    [390, true, 'a phone in portrait: 12.4 px'],
    [440, true, 'just under: 13.9 px'],
    [443, false, 'just over: 14.0 px'],
    [585, false, 'a phone in landscape: 18.5 px'],
    [952, false, 'a desktop window'],
    [0, false, 'not laid out yet'],
  ];
  for (const [shownWidth, expected, name] of cases) {
    assert.equal(needsLinesBeneath({ textHeight, pictureWidth: 600, shownWidth }), expected, name);
  }
  assert.equal(needsLinesBeneath({ textHeight: 0, pictureWidth: 600, shownWidth: 390 }), false, 'before the player tells its text height');
});

test('the reader\'s sizes run from 16 CSS pixels to twice that', () => {
  assert.equal(kDefaultTextSize, 16);
  assert.equal(Math.max(...kTextSizes), 2 * kDefaultTextSize);
  assert.deepEqual([...kTextSizes].sort((a, b) => a - b), kTextSizes);
});
