// The sample story played in the page every way a reader can give it, page by page to its end, on a
// desktop and on a phone; screenshots of both.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  clickPicture, kPhone, kSample, kScreenshotDir, openSession, playThrough, previewPages, scratch, tapPicture,
  waitFrames,
} from './harness.mjs';

const sample = previewPages(kSample);
mkdirSync(kScreenshotDir, { recursive: true });

const cases = [
  {
    name: 'as a folder',
    start: (page) => page.setInputFiles('#choose-folder', kSample),
  },
  {
    name: 'as the files of its dat folder',
    start: (page) => {
      const dat = join(kSample, 'dat');
      return page.setInputFiles('#choose-files', readdirSync(dat).map((name) => join(dat, name)));
    },
  },
  {
    name: 'as a zip holding the story folder',
    start: async (page, t) => {
      const folder = scratch();
      t.after(folder.remove);
      const zip = join(folder.folder, 'lantern.zip');
      execFileSync('zip', ['-q', '-r', zip, 'sample'], { cwd: join(kSample, '..') });
      await page.setInputFiles('#choose-zip', zip);
    },
  },
  {
    name: 'as a zip dropped on the page',
    start: (page) => page.evaluate(async () => {
      const bytes = await (await fetch('sample.zip')).arrayBuffer();
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], 'sample.zip', { type: 'application/zip' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }),
  },
];

for (const c of cases) {
  test(`the sample ${c.name}: every page, then the end`, async (t) => {
    const { server, page, assertClean } = await openSession(t);
    await page.goto(server.url);
    await c.start(page, t);
    await playThrough(page, sample, () => clickPicture(page));
    assertClean();
  });
}

test('the sample published as ?story=sample.zip plays at once, to its end', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitFrames(page, 12);
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-sample.png') });
  // The picture has no context menu: a right click is a page turn.
  assert.equal(await page.evaluate(() => !document.getElementById('screen').dispatchEvent(
    new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))), true);
  await playThrough(page, sample, () => clickPicture(page, 560, 380, { button: 'right' }));
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-ended.png') });
  // Play it again: the same story from its first page.
  await page.click('#play-again');
  await playThrough(page, sample, () => clickPicture(page, 10, 10, { button: 'middle' }));
  assertClean();
});

test('a phone: the start screen, then the sample tapped through', async (t) => {
  const { server, page, assertClean } = await openSession(t, kPhone);
  await page.goto(server.url);
  await page.screenshot({ path: join(kScreenshotDir, 'phone-start.png') });
  await page.tap('#play-sample');
  await waitFrames(page, 12);
  await page.screenshot({ path: join(kScreenshotDir, 'phone-sample.png') });
  await playThrough(page, sample, () => tapPicture(page));
  assertClean();
});

test('a desktop: the start screen', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-start.png') });
  assertClean();
});
