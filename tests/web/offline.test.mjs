// The page after its first visit: with the network cut and the server gone, a second visit still
// plays the sample, from what the service worker kept.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clickPicture, kSample, openSession, playThrough, previewPages } from './harness.mjs';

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
  await playThrough(page, previewPages(kSample), () => clickPicture(page));
  assertClean();
});
