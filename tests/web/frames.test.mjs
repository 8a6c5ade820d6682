// The page's frames against the desktop's: with the page's clock fixed, the player seeds its random
// generator from that time, so its frames are those of vestrel-preview frames with that seed.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { kSample, openSession, previewFrames, scratch } from './harness.mjs';

// 10:20:30.456 in universal time: the seed is the milliseconds since midnight.
const kTime = Date.UTC(2024, 0, 1, 10, 20, 30, 456);
const kSeed = ((10 * 60 + 20) * 60 + 30) * 1000 + 456;
const kFrames = 6;

// Plays the story folder in the page with the clock fixed and returns its first frames as RGBA.
async function pageFrames(t, storyDir) {
  const { server, page, assertClean } = await openSession(t);
  await page.clock.setFixedTime(kTime);
  await page.addInitScript((count) => {
    window.capturedFrames = [];
    document.addEventListener('DOMContentLoaded', () => {
      const canvas = document.getElementById('screen');
      canvas.addEventListener('vestrelframe', () => {
        if (window.capturedFrames.length >= count) return;
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        window.capturedFrames.push(btoa(text));
      });
    });
  }, kFrames);
  await page.goto(server.url);
  await page.setInputFiles('#choose-folder', storyDir);
  await page.waitForFunction((count) => window.capturedFrames.length >= count, kFrames, { timeout: 20000 });
  const frames = (await page.evaluate(() => window.capturedFrames)).map((frame) => Buffer.from(frame, 'base64'));
  assertClean();
  return frames;
}

// How two RGBA pictures differ: the largest difference of a channel, the number of pixels that
// differ at all, and the rows they lie in.
function differences(a, b) {
  const found = { largest: 0, pixels: 0, top: Infinity, bottom: -Infinity };
  for (let i = 0; i < a.length; i += 4) {
    const difference = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    if (difference === 0) continue;
    const row = Math.floor(i / 4 / 600);
    found.largest = Math.max(found.largest, difference);
    found.pixels += 1;
    found.top = Math.min(found.top, row);
    found.bottom = Math.max(found.bottom, row);
  }
  return found;
}

test('frames of a story without text equal the desktop\'s byte for byte', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  mkdirSync(join(folder.folder, 'dat'));
  writeFileSync(join(folder.folder, 'dat', 'story.txt'), '#cg hills.bmp\n#notext\n');
  writeFileSync(join(folder.folder, 'dat', 'hills.bmp'), readFileSync(join(kSample, 'dat', 'hills.bmp')));
  const expected = previewFrames(folder.folder, kSeed, kFrames);
  const frames = await pageFrames(t, folder.folder);
  for (let i = 0; i < kFrames; i += 1) {
    assert.ok(frames[i].equals(expected[i]), `frame ${i + 1} equals vestrel-preview's`);
  }
  // Another seed gives other frames, so the equality above is the seed's doing.
  assert.ok(!frames[kFrames - 1].equals(previewFrames(folder.folder, kSeed + 1, kFrames)[kFrames - 1]));
});

// The page's FreeType renders glyphs as the desktop's does, so frames with text are equal too.
test('frames of the sample, with its text, equal the desktop\'s byte for byte', async (t) => {
  const expected = previewFrames(kSample, kSeed, kFrames);
  const frames = await pageFrames(t, kSample);
  for (let i = 0; i < kFrames; i += 1) {
    assert.deepEqual(differences(frames[i], expected[i]), { largest: 0, pixels: 0, top: Infinity, bottom: -Infinity },
      `frame ${i + 1} equals vestrel-preview's`);
  }
});
