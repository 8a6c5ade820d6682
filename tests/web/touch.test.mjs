// The page in a reader's hands, with real touch events: swipes turn forward and back, a double tap
// turns two pages, a pinch then one finger looks around the zoomed picture and turns nothing; the
// menu opens from the lower edge and reaches its last entry on a phone held sideways; the pace by
// keyboard alone and through the roles a screen reader sees, with pages turning by themselves or not,
// which wait under the menu and the story so far; a small phone at the largest text; screenshots at
// phone and desktop sizes in both languages.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  axeFindings, kDesktop, kPhone, kSample, kScreenshotDir, openSession, pinch, previewPages, tapPicture, touch,
  waitForLiveText, waitFrames,
} from './harness.mjs';

const sample = previewPages(kSample);
mkdirSync(kScreenshotDir, { recursive: true });
const kNoText = { en: 'A picture without text', ja: '文のない絵のページ' };
const spoken = (i, language = 'en') => (sample.steps[i].text.length === 0 ? kNoText[language] : sample.steps[i].text.join('\n'));
const liveText = (page) => page.locator('#page-text').textContent();

const kSideways = { ...kPhone, viewport: { width: 844, height: 390 } };
const kSmallPhone = { ...kPhone, viewport: { width: 360, height: 640 } };
const kWideDesktop = { ...kDesktop, viewport: { width: 1366, height: 768 } };

// One finger swept across an element's middle, `by` CSS pixels sideways.
async function swipe(page, selector, by) {
  const box = await page.locator(selector).boundingBox();
  const x = box.x + box.width / 2 - by / 2;
  const y = box.y + box.height / 2;
  await touch(page, [[{ x, y }, { x: x + by, y }]]);
}

// Where the zoomed view stands in the page, and how far it is zoomed.
const view = (page) => page.evaluate(() => ({
  left: window.visualViewport.pageLeft, top: window.visualViewport.pageTop, scale: window.visualViewport.scale,
}));

test('a phone: swipes go forward and back on the picture and the text beneath, a double tap turns two pages, and zoomed in one finger looks around', async (t) => {
  const { server, page, assertClean } = await openSession(t, kPhone);
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(page, spoken(0));
  await page.locator('#page-lines').waitFor({ state: 'visible' });
  // Each stroke, and the page it leaves. A short stroke is neither a swipe nor a tap: the swipe after
  // it shows that it turned nothing.
  const strokes = [
    ['a swipe left on the picture', '#screen', -160, 1],
    ['a swipe left on the text beneath', '#page-lines', -160, 2],
    ['a swipe right on the picture', '#screen', 160, 1],
    ['a short stroke left', '#screen', -30, 1],
    ['a swipe right on the text beneath', '#page-lines', 160, 0],
  ];
  for (const [what, where, by, shown] of strokes) {
    await swipe(page, where, by);
    await waitForLiveText(page, spoken(shown));
    assert.equal(await liveText(page), spoken(shown), what);
  }

  // Every tap turns a page: a double tap turns two.
  const picture = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(picture.x + picture.width / 2, picture.y + picture.height / 2);
  await page.touchscreen.tap(picture.x + picture.width / 2, picture.y + picture.height / 2);
  await waitForLiveText(page, spoken(2));

  // Two fingers zoom in; then one finger's strokes move the view (sideways too) and turn no page.
  await pinch(page);
  await page.waitForFunction(() => window.visualViewport.scale > 1.2);
  await page.waitForFunction(() => document.getElementById('stage').hasAttribute('data-zoomed'));
  // Up and to the left (the view goes down and right), sideways to the right, then down.
  const looks = [[{ x: 300, y: 600 }, { x: 150, y: 400 }], [{ x: 100, y: 400 }, { x: 300, y: 400 }], [{ x: 200, y: 300 }, { x: 200, y: 450 }]];
  for (const look of looks) {
    const before = await view(page);
    await touch(page, [look]);
    await page.waitForFunction((was) => window.visualViewport.pageLeft !== was.left || window.visualViewport.pageTop !== was.top, before);
  }
  assert.ok((await view(page)).scale > 1.2, 'still zoomed in');
  // A tap still turns the page, and shows the one after page 3: the strokes turned none.
  await page.touchscreen.tap(200, 400);
  await waitForLiveText(page, spoken(3));
  assertClean();
});

// The menu's entries as a thumb meets them: each control's box, in order.
const menuEntries = (page) => page.evaluate(() => [...document.querySelectorAll('#menu-panel button, #menu-panel select')]
  .filter((control) => control.offsetParent !== null)
  .map((control) => {
    const box = control.getBoundingClientRect();
    return { name: control.id || control.className, top: box.top, height: box.height };
  }));

for (const lang of ['ja', 'en']) {
  test(`a phone held sideways (844 × 390, ${lang}): the menu opens from the lower edge, its entries a thumb apart, and scrolls to its last one`, async (t) => {
    const { server, page, assertClean } = await openSession(t, { ...kSideways, locale: lang === 'ja' ? 'ja-JP' : 'en-US' });
    await page.goto(`${server.url}index.html?story=sample.zip`);
    await waitForLiveText(page, spoken(0, lang));
    const button = await page.locator('#menu-button').boundingBox();
    assert.ok(button.y > 390 / 2 && button.y + button.height <= 390, 'the menu button is at the lower edge');
    assert.ok(button.width >= 44 && button.height >= 44, 'the menu button is a thumb\'s size');
    await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
    const panel = page.locator('#menu-panel');
    await panel.waitFor({ state: 'visible' });
    const box = await panel.boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 390, `the menu stays within the screen (${box.y} to ${box.y + box.height})`);

    const entries = await menuEntries(page);
    for (const [i, entry] of entries.entries()) {
      assert.ok(entry.height >= 44, `${entry.name} is ${entry.height} px high`);
      if (i > 0) assert.ok(entry.top - entries[i - 1].top >= 44, `${entry.name} is ${entry.top - entries[i - 1].top} px below the one before`);
    }
    assert.deepEqual(await axeFindings(page), [], 'axe-core\'s findings on the menu held sideways');
    await page.screenshot({ path: join(kScreenshotDir, `sideways-menu-${lang}.png`) });

    // A finger scrolls the menu, and the last entry, the language switch, can be tapped.
    const last = page.locator('#menu-panel .switch-language');
    assert.ok((await last.boundingBox()).y > 390, 'the last entry starts below the screen');
    for (let tries = 0; tries < 5 && (await last.boundingBox()).y + 44 > box.y + box.height; tries += 1) {
      await touch(page, [[{ x: box.x + box.width / 2, y: box.y + box.height - 30 }, { x: box.x + box.width / 2, y: box.y + 30 }]]);
    }
    const reached = await last.boundingBox();
    assert.ok(reached.y >= box.y && reached.y + reached.height <= box.y + box.height, 'the last entry is in view');
    await page.screenshot({ path: join(kScreenshotDir, `sideways-menu-end-${lang}.png`) });
    await page.touchscreen.tap(reached.x + reached.width / 2, reached.y + reached.height / 2);
    await page.waitForFunction((was) => document.documentElement.lang !== was, lang);
    assert.equal(await liveText(page), spoken(0, lang === 'ja' ? 'en' : 'ja'), 'the menu\'s taps turned no page');
    assertClean();
  });
}

// The wait of a sample page at the fast pace, in milliseconds: to come in, 1.5 s, 35 ms a character.
const fastWait = (i) => 1000 + 1500 + 35 * [...sample.steps[i].text.join('')].length;

test('the pace by keyboard alone, through the roles a screen reader sees, with pages turning or not; they wait under the menu and the story so far and go on after', async (t) => {
  const { server, page, assertClean } = await openSession(t, kWideDesktop);
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(page, spoken(0));
  const menuButton = page.getByRole('button', { name: 'Menu' });
  const auto = page.getByRole('button', { name: 'Turn pages by themselves' });
  const pace = page.getByRole('combobox', { name: 'Pace' });
  // The toggle's state while the menu is closed (out of the roles then).
  const autoTurning = () => page.locator('#menu-auto').getAttribute('aria-pressed');
  const focusOn = async (locator) => {
    for (let tries = 0; tries < 20 && !(await locator.evaluate((element) => element === document.activeElement)); tries += 1) {
      await page.keyboard.press('Tab');
    }
    assert.ok(await locator.evaluate((element) => element === document.activeElement), 'Tab reaches it');
  };

  // Auto off: the pace is there to choose, by its arrows.
  await focusOn(menuButton);
  await page.keyboard.press('Enter');
  assert.equal(await auto.getAttribute('aria-pressed'), 'false');
  await focusOn(pace);
  assert.deepEqual(await pace.locator('option').allTextContents(), ['Slow', 'Normal', 'Fast']);
  assert.equal(await pace.inputValue(), '60');
  await page.keyboard.press('ArrowDown');
  assert.equal(await pace.inputValue(), '35');
  assert.equal(await page.evaluate(() => localStorage.getItem('vestrel-auto-pace')), '35', 'the choice is remembered');
  // Turned on from the menu, which closes: the pages turn by themselves, at that pace.
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  await page.locator('#menu-panel').waitFor({ state: 'hidden' });
  assert.equal(await page.locator('#auto-mark').isVisible(), true, 'the mark shows beside the menu');
  await waitForLiveText(page, spoken(1));

  // The key that opens the menu stops nothing, and the menu holds the pages for longer than two waits;
  // the pace can be chosen meanwhile; Escape closes it, and the pages go on.
  await page.keyboard.press('Enter');
  await page.locator('#menu-panel').waitFor({ state: 'visible' });
  assert.equal(await auto.getAttribute('aria-pressed'), 'true');
  await focusOn(pace);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowDown');
  assert.equal(await pace.inputValue(), '35');
  await page.waitForTimeout(2 * fastWait(1) + 1000);
  assert.equal(await liveText(page), spoken(1), 'no page turned under the menu');
  await page.keyboard.press('Escape');
  await page.locator('#menu-panel').waitFor({ state: 'hidden' });
  assert.equal(await autoTurning(), 'true', 'Escape stopped nothing');
  await waitForLiveText(page, spoken(2));

  // The story so far holds them too: H opens it from the picture (Shift+Tab stops nothing either).
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.keyboard.press('KeyH');
  await page.locator('#history').waitFor({ state: 'visible' });
  await page.waitForTimeout(2 * fastWait(2) + 1000);
  assert.equal(await liveText(page), spoken(2), 'no page turned under the story so far');
  await page.keyboard.press('Escape');
  await page.locator('#history').waitFor({ state: 'hidden' });
  await waitForLiveText(page, spoken(3));
  assert.equal(await autoTurning(), 'true');
  // A key that turns no page of the reader's stops them: A, the toggle.
  await page.locator('#screen').focus();
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => document.getElementById('menu-auto').getAttribute('aria-pressed') === 'false');
  assert.equal(await page.locator('#auto-mark').isVisible(), false);
  assertClean();
});

test('a 360 × 640 phone at 32 px: the three lines of a page show whole beneath the picture, which gives way', async (t) => {
  for (const lang of ['ja', 'en']) {
    const { server, page, assertClean } = await openSession(t, { ...kSmallPhone, locale: lang === 'ja' ? 'ja-JP' : 'en-US' });
    await page.goto(`${server.url}index.html?story=sample.zip`);
    await waitForLiveText(page, spoken(0, lang));
    await page.tap('#menu-button');
    await page.locator('#menu-text-size').selectOption('32');
    await page.keyboard.press('Escape');
    const threeLines = sample.steps.findIndex((step) => step.text.length === 3);
    for (let i = 1; i <= threeLines; i += 1) {
      await tapPicture(page);
      await waitForLiveText(page, spoken(i, lang));
    }
    await waitFrames(page, 8);
    const fit = await page.evaluate(() => {
      const lines = document.getElementById('page-lines');
      const box = lines.getBoundingClientRect();
      return {
        count: lines.querySelectorAll('p').length,
        whole: lines.scrollHeight <= lines.clientHeight,
        onScreen: box.bottom <= window.innerHeight && box.top >= document.getElementById('screen').getBoundingClientRect().bottom - 0.5,
        size: parseFloat(getComputedStyle(lines).fontSize),
      };
    });
    assert.deepEqual(fit, { count: 3, whole: true, onScreen: true, size: 32 });
    await page.screenshot({ path: join(kScreenshotDir, `small-phone-32px-${lang}.png`) });
    assertClean();
  }
});

test('a small phone: a story that cannot be fetched is said in view, with the focus, and its long name wraps', async (t) => {
  // The browser reports the missing story on the console itself: this case asks for no clean page.
  const { server, page } = await openSession(t, kSmallPhone);
  const name = `${'AStoryWithANameMuchLongerThanAPhoneIsWide'.repeat(3)}.zip`;
  await page.goto(`${server.url}index.html?story=${name}`);
  const message = page.locator('#message');
  await message.waitFor({ state: 'visible', timeout: 20000 });
  const said = await page.evaluate(() => {
    const element = document.getElementById('message');
    const box = element.getBoundingClientRect();
    const panel = document.getElementById('start');
    return {
      focused: document.activeElement === element,
      inView: box.top >= 0 && box.bottom <= window.innerHeight,
      sideways: panel.scrollWidth > panel.clientWidth,
    };
  });
  assert.deepEqual(said, { focused: true, inView: true, sideways: false });
  assert.match(await message.textContent(), /AStoryWithAName/);
  await page.screenshot({ path: join(kScreenshotDir, 'small-phone-message-en.png') });
});

test('screenshots: the stage with pages turning by themselves and its menu, phone and desktop, both languages', async (t) => {
  const sizes = [['phone', kPhone], ['small-phone', kSmallPhone], ['sideways', kSideways], ['desktop', kWideDesktop]];
  for (const [name, options] of sizes) {
    for (const lang of ['ja', 'en']) {
      const { server, page, assertClean } = await openSession(t, { ...options, locale: lang === 'ja' ? 'ja-JP' : 'en-US' });
      await page.goto(`${server.url}index.html?story=sample.zip`);
      await waitForLiveText(page, spoken(0, lang));
      await page.click('#menu-button');
      await page.click('#menu-auto');
      await page.locator('#auto-mark').waitFor({ state: 'visible' });
      await waitFrames(page, 8);
      await page.screenshot({ path: join(kScreenshotDir, `${name}-auto-${lang}.png`) });
      await page.click('#menu-button');
      assert.deepEqual(await axeFindings(page), [], `${name}, ${lang}: axe-core's findings on the menu with pages turning`);
      await page.screenshot({ path: join(kScreenshotDir, `${name}-menu-auto-${lang}.png`) });
      assertClean();
    }
  }
});
