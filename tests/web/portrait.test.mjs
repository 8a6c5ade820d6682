// Reading on a phone in portrait (390 x 844): the page's lines beneath the picture, whose own text
// shows too small there, following each page in their own languages, at the reader's size (larger,
// and remembered); a pinch zooms and turns no page. Screenshots in Japanese and English, at the
// default size and the largest.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  kPhone, kSample, kScreenshotDir, openSession, pinch, previewPages, tapPicture, waitForLiveText, waitFrames,
} from './harness.mjs';

const sample = previewPages(kSample);
mkdirSync(kScreenshotDir, { recursive: true });
const lines = (i) => sample.steps[i].text;

// The text beneath the picture as the reader sees it: each line with its language, its size, where it
// stands against the picture, and whether the story's own face draws it.
const beneath = (page) => page.evaluate(() => {
  const element = document.getElementById('page-lines');
  const picture = document.getElementById('screen').getBoundingClientRect();
  const box = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  return {
    visible: style.display !== 'none' && box.height > 0,
    lines: [...element.querySelectorAll('p')].map((line) => [line.lang, line.textContent]),
    size: parseFloat(style.fontSize),
    belowPicture: box.top >= picture.bottom - 0.5,
    onScreen: box.bottom <= window.innerHeight && box.left >= 0 && box.right <= window.innerWidth,
    storyFace: document.fonts.check(`${style.fontSize} "Vestrel story text"`, 'あ')
      && [...document.fonts].some((face) => face.family.includes('Vestrel story text') && face.status === 'loaded'),
  };
});

async function waitForLinesBeneath(page, expected) {
  await page.waitForFunction((texts) => JSON.stringify([...document.querySelectorAll('#page-lines p')]
    .map((line) => line.textContent)) === JSON.stringify(texts), expected, { timeout: 20000 });
}

test('a phone in portrait: the lines beneath the picture, at the reader\'s size in both languages; a pinch turns no page', async (t) => {
  const { server, page, assertClean } = await openSession(t, { ...kPhone, locale: 'ja-JP' });
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(page, lines(0).join('\n'));
  await waitForLinesBeneath(page, lines(0));
  await page.waitForFunction(() => [...document.fonts].some((face) => face.family.includes('Vestrel story text')));
  const first = await beneath(page);
  assert.deepEqual(first, {
    visible: true, lines: lines(0).map((line) => ['ja', line]), size: 16, belowPicture: true, onScreen: true, storyFace: true,
  });
  await waitFrames(page, 8);
  await page.screenshot({ path: join(kScreenshotDir, 'phone-beneath-ja.png') });

  // The lines follow the page, each in its own language.
  await tapPicture(page);
  await waitForLinesBeneath(page, lines(1));
  assert.deepEqual((await beneath(page)).lines, [['ja', lines(1)[0]], ['en', lines(1)[1]]]);

  // The largest size from the menu; it stays for the next visit.
  await page.tap('#menu-button');
  await page.locator('#menu-text-size').selectOption('32');
  await page.keyboard.press('Escape');
  assert.equal((await beneath(page)).size, 32);
  await page.reload();
  await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
  await page.tap('#start-over');
  await waitForLinesBeneath(page, lines(0));
  const largest = await beneath(page);
  assert.deepEqual({ ...largest, lines: undefined }, {
    visible: true, lines: undefined, size: 32, belowPicture: true, onScreen: true, storyFace: true,
  });
  await waitFrames(page, 8);
  await page.screenshot({ path: join(kScreenshotDir, 'phone-beneath-largest-ja.png') });

  // The page in English: the story's lines stay as they are.
  await page.tap('#menu-button');
  await page.tap('#menu-panel .switch-language');
  await page.locator('#menu-text-size').selectOption('16');
  await page.screenshot({ path: join(kScreenshotDir, 'phone-menu-text-size-en.png') });
  await page.keyboard.press('Escape');
  await tapPicture(page);
  await waitForLinesBeneath(page, lines(1));
  await waitFrames(page, 8);
  await page.screenshot({ path: join(kScreenshotDir, 'phone-beneath-en.png') });
  await page.tap('#menu-button');
  await page.locator('#menu-text-size').selectOption('32');
  await page.keyboard.press('Escape');
  await page.screenshot({ path: join(kScreenshotDir, 'phone-beneath-largest-en.png') });
  assert.equal((await beneath(page)).size, 32);

  // Two fingers zoom the page and turn none.
  await pinch(page);
  await page.waitForTimeout(500);
  assert.deepEqual((await beneath(page)).lines.map(([, line]) => line), lines(1), 'the pinch turned no page');
  assert.ok(await page.evaluate(() => window.visualViewport.scale) > 1.2, 'the pinch zoomed the page');
  assertClean();
});
