// The page for readers of every kind, in Japanese on a phone and in English on a desktop: axe-core on
// every screen (start, loading, stage, menu, history, a box, the continue question, the end, a
// message) finds nothing moderate, serious or critical; the keyboard's focus ring stands out 3:1
// from whatever it is drawn on; a page's lines reach screen readers each in its own language.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  axeFindings, clickPicture, kDesktop, kPhone, kSample, kScreenshotDir, openSession, previewPages, scratch, waitForLiveText,
} from './harness.mjs';

const sample = previewPages(kSample);
const lines = (i) => sample.steps[i].text.join('\n');

// The contrast ratio of two colours given as CSS rgb() text (WCAG's relative luminance).
function contrast(a, b) {
  const luminance = (text) => {
    const [r, g, b2] = text.match(/[\d.]+/g).slice(0, 3).map((value) => {
      const c = Number(value) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Tabs through the controls of the screen (at most `count`), and for each keeps its focus ring and
// the colour the ring is drawn on (the first opaque background around the control).
async function focusRings(page, count) {
  const rings = [];
  for (let i = 0; i < count; i += 1) {
    await page.keyboard.press('Tab');
    const ring = await page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      let around = element.parentElement;
      while (around && /rgba\(.*, 0\)|transparent/.test(getComputedStyle(around).backgroundColor)) around = around.parentElement;
      return {
        control: element === document.body ? 'BODY' : element.id || element.textContent.trim().slice(0, 20) || element.tagName,
        drawn: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
        colour: style.outlineColor,
        on: around ? getComputedStyle(around).backgroundColor : 'rgb(255, 255, 255)',
      };
    });
    if (ring.control === 'BODY') continue;
    if (rings.some((seen) => seen.control === ring.control)) break;
    rings.push(ring);
  }
  return rings;
}

function assertRings(rings, where) {
  assert.ok(rings.length > 0, `${where}: the keyboard reaches a control`);
  for (const ring of rings) {
    assert.ok(ring.drawn, `${where}: ${ring.control} shows a focus ring`);
    const ratio = contrast(ring.colour, ring.on);
    assert.ok(ratio >= 3, `${where}: ${ring.control}'s ring ${ring.colour} on ${ring.on} stands out ${ratio.toFixed(2)}:1`);
  }
}

// Each screen: axe finds nothing that matters, and (where `rings`) every focus ring stands out.
async function check(page, where, { rings = 0 } = {}) {
  assert.deepEqual(await axeFindings(page), [], `${where}: axe-core's findings`);
  if (rings > 0) assertRings(await focusRings(page, rings), where);
}

// The lines of a page where screen readers take them (the live region, the history's last page): each
// with its language.
const linesAt = (page, selector) => page.evaluate((where) => [...document.querySelector(where).children]
  .map((line) => [line.lang, line.textContent]), selector);

for (const [name, options] of [['phone, Japanese', { ...kPhone, locale: 'ja-JP' }], ['desktop, English', kDesktop]]) {
  test(`every screen for every reader (${name})`, async (t) => {
    const folder = scratch();
    t.after(folder.remove);
    mkdirSync(join(folder.folder, 'boxed', 'dat'), { recursive: true });
    writeFileSync(join(folder.folder, 'boxed', 'dat', 'story.txt'), Buffer.from('#cg missing.bmp\nhello\n'));
    writeFileSync(join(folder.folder, 'not-a.zip'), 'not a zip');

    const { server, context, page, assertClean } = await openSession(t, options);
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await context.route('**/sample.zip', async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(server.url);
    await page.locator('#start').waitFor({ state: 'visible' });
    await check(page, 'the start screen', { rings: 8 });

    await page.click('#play-sample');
    await page.locator('#loading').waitFor({ state: 'visible' });
    await check(page, 'the loading screen', { rings: 2 });
    release();
    await waitForLiveText(page, lines(0));
    await check(page, 'the stage', { rings: 2 });
    await page.click('#menu-button');
    await check(page, 'the stage\'s menu', { rings: 10 });
    await page.keyboard.press('Escape');

    // A page with a Japanese and an English line: each in its own language, for the live region and
    // in the history.
    await clickPicture(page);
    await waitForLiveText(page, lines(1));
    const expected = [['ja', sample.steps[1].text[0]], ['en', sample.steps[1].text[1]]];
    assert.deepEqual(await linesAt(page, '#page-text'), expected);
    await page.click('#menu-button');
    await page.click('#menu-history');
    await page.locator('#history').waitFor({ state: 'visible' });
    assert.deepEqual(await linesAt(page, '#history-pages section:last-child p'), expected);
    await check(page, 'the story so far', { rings: 3 });
    await page.keyboard.press('Escape');

    await page.reload();
    await page.click('#play-sample');
    await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
    await check(page, 'the continue question', { rings: 3 });
    await page.click('#continue-reading');
    await waitForLiveText(page, lines(1));
    for (let i = 2; !sample.steps[i].quit; i += 1) {
      await clickPicture(page);
      await waitForLiveText(page, sample.steps[i].text.length ? lines(i) : /ja/.test(options.locale) ? '文のない絵のページ' : 'A picture without text');
    }
    await clickPicture(page);
    await page.locator('#ended').waitFor({ state: 'visible', timeout: 20000 });
    await check(page, 'the end', { rings: 3 });

    await page.setInputFiles('#choose-folder', join(folder.folder, 'boxed'));
    await page.locator('dialog.vestrel-box').waitFor({ timeout: 20000 });
    await check(page, 'a box of the player', { rings: 2 });
    await page.keyboard.press('Enter');
    await page.click('#menu-button');
    await page.click('#menu-back');
    await page.setInputFiles('#choose-zip', join(folder.folder, 'not-a.zip'));
    await page.locator('#message').waitFor({ state: 'visible' });
    await check(page, 'a message on the start screen');
    await page.screenshot({ path: join(kScreenshotDir, `${options.isMobile ? 'phone' : 'desktop'}-message-${options.locale.slice(0, 2)}.png`) });
    assertClean();
  });
}
