// The page after its first visit: with the network cut and the server gone, a second visit still
// plays the sample, from what the service worker kept. A new version of the page: every open tab is
// told, the notice stands beside the picture, and its Reload brings the new version in every tab.
import assert from 'node:assert/strict';
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  clickPicture, kSample, kScreenshotDir, kSite, newVersion, openSession, playThrough, previewPages, scratch,
  waitForLiveText,
} from './harness.mjs';
import { serve } from './server.mjs';

const sample = previewPages(kSample);

test('offline: a second visit plays the sample', async (t) => {
  const { server, page, context, assertClean } = await openSession(t);
  await page.goto(server.url);
  // The first visit: the service worker takes over once it has kept every file of the page.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  assert.equal(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), true);

  await server.close();
  await context.setOffline(true);
  await page.goto(server.url);
  await page.click('#play-sample');
  await playThrough(page, sample, () => clickPicture(page));
  assertClean();
});

test('a new version in two tabs: the notice beside the picture, put away with "Not now"; Reload works in either tab', async (t) => {
  const site = scratch();
  t.after(site.remove);
  cpSync(kSite, site.folder, { recursive: true });
  const { server, context, page: first, assertClean } = await openSession(t, undefined, { server: await serve(site.folder) });
  await first.goto(server.url);
  await first.evaluate(() => navigator.serviceWorker.ready);
  await first.reload();
  const second = await context.newPage();
  await second.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(second, sample.steps[0].text.join('\n'));

  // The first tab's next visit finds the new version, and both tabs say so.
  newVersion(site.folder);
  await first.reload();
  for (const tab of [first, second]) await tab.locator('#update').waitFor({ state: 'visible', timeout: 30000 });
  await second.waitForTimeout(300);
  const picture = await second.locator('#screen').boundingBox();
  const notice = await second.locator('#update').boundingBox();
  assert.ok(picture.y + picture.height <= notice.y, `the picture (to ${picture.y + picture.height}) ends above the notice (from ${notice.y})`);
  await second.screenshot({ path: join(kScreenshotDir, 'desktop-update-stage.png') });

  // "Not now" puts it away; the next visit offers it again, and its Reload brings the new version.
  await first.click('#update-not-now');
  assert.equal(await first.locator('#update').isHidden(), true);
  await first.reload();
  await first.locator('#update').waitFor({ state: 'visible', timeout: 30000 });
  await Promise.all([first.waitForEvent('load', { timeout: 30000 }), first.click('#update-reload')]);
  await first.locator('meta[name="vestrel-test"]').waitFor({ state: 'attached', timeout: 10000 });

  // The other tab's Reload, offered before, brings it too.
  await Promise.all([second.waitForEvent('load', { timeout: 30000 }), second.click('#update-reload')]);
  await second.locator('meta[name="vestrel-test"]').waitFor({ state: 'attached', timeout: 10000 });
  assertClean();
});
