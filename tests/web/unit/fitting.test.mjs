// How the picture shows at the stage's size (web/page/fitting.js) under Node.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { showsCrisp } from '../../../web/page/fitting.js';

test('the picture is drawn crisp at a whole number of device pixels per picture pixel, within a hundredth', () => {
  const cases = [
    [600, 1, true, 'its own size'],
    [600, 2, true, 'a screen of two device pixels a CSS pixel'],
    [1200, 1, true, 'twice its size'],
    [300, 2, true, 'half its size on such a screen: one device pixel each'],
    [900, 1, false, 'one and a half'],
    [600, 1.25, false, 'a screen zoomed to 125 %'],
    [480, 1.25, true, 'at 125 %, fitted to a whole scale'],
    [1203, 1, true, 'just within a hundredth'],
    [1207, 1, false, 'just beyond'],
    [0, 1, false, 'not laid out yet'],
  ];
  for (const [shownWidth, pixelRatio, crisp, what] of cases) {
    assert.equal(showsCrisp({ shownWidth, pixelRatio, pictureWidth: 600 }), crisp, what);
  }
});
