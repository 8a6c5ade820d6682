// Reading as readers do, on a desktop and a phone: the keyboard alone, taps anywhere on the stage,
// continuing where the reader stopped, the page's text for screen readers, still pictures, the page in
// Japanese and English, full screen and the way back to the start; screenshots of each.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  assertShows, canvasPixels, clickPicture, frameCount, kDesktop, kPhone, kSample, kScreenshotDir, kSite, openSession,
  previewPages, scratch, waitForLiveText, waitFrames,
} from './harness.mjs';
import { serve } from './server.mjs';

const sample = previewPages(kSample);
mkdirSync(kScreenshotDir, { recursive: true });
const kNoText = { en: 'A picture without text', ja: '文のない絵のページ' };

// The sample's script decoded from code page 932 here, apart from the player.
const sampleScript = new TextDecoder('shift_jis').decode(readFileSync(join(kSample, 'dat', 'story.txt')));
// What the live region must say for step i (0-based) of the sample: its lines, or that it has none.
function spoken(i, language = 'en') {
  const lines = sample.steps[i].text;
  return lines.length === 0 ? kNoText[language] : lines.join('\n');
}

const liveText = (page) => page.locator('#page-text').textContent();
// The page numbers the story so far lists.
const historyPages = (page) => page.locator('#history-pages button.history-go').allTextContents();

// The focused element: its id, its tag, and whether a focus ring is drawn around it.
const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  const style = getComputedStyle(element);
  return { id: element.id, tag: element.tagName, ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
});

test('the keyboard alone: Tab to the sample, Enter, then Space, Enter, → and PageDown turn every page; the live region reads each', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.locator('#start').waitFor({ state: 'visible' });
  // Every control on the way is a real button with a visible focus ring.
  let stop = null;
  for (let i = 0; i < 8 && !stop; i += 1) {
    await page.keyboard.press('Tab');
    const now = await focused(page);
    assert.equal(now.tag, 'BUTTON', `Tab ${i + 1} reaches a button`);
    assert.ok(now.ring, `${now.id || 'the button'} shows its focus ring`);
    if (now.id === 'play-sample') stop = now;
  }
  assert.ok(stop, 'Tab reaches "Play the sample story"');
  await page.keyboard.press('Enter');
  await waitForLiveText(page, spoken(0));
  assert.equal((await focused(page)).id, 'screen', 'the picture has the focus');

  const keys = ['Space', 'Enter', 'ArrowRight', 'PageDown'];
  for (let i = 1; i < sample.steps.length; i += 1) {
    const step = sample.steps[i];
    if (step.quit) break;
    await page.keyboard.press(keys[i % keys.length]);
    await waitForLiveText(page, spoken(i));
    // The lines are the script's, decoded from code page 932.
    for (const line of step.text) assert.ok(sampleScript.includes(line), `step ${i + 1}: "${line}" is a line of the script`);
  }
  assert.equal(await page.locator('#page-text').getAttribute('aria-live'), 'polite');

  // The menu: Tab to it, Enter opens it at its first choice, Escape closes it and gives the focus back.
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(page), { id: 'menu-button', tag: 'BUTTON', ring: true });
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#menu-button').getAttribute('aria-expanded'), 'true');
  assert.equal((await focused(page)).id, 'menu-back');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#menu-panel').isHidden(), true);
  assert.equal((await focused(page)).id, 'menu-button');
  // Enter on the menu's button opened the menu and turned no page; back on the picture, Space ends the story.
  assert.equal(await liveText(page), spoken(sample.steps.length - 2));
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Space');
  await page.locator('#ended').waitFor({ state: 'visible', timeout: 20000 });
  assert.equal((await focused(page)).id, 'play-again');
  assertClean();
});

test('back a page, the wheel, the story so far and pages turning by themselves, by keys, the wheel and the menu', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.click('#play-sample');
  await waitForLiveText(page, spoken(0));
  await page.keyboard.press('Space');
  await waitForLiveText(page, spoken(1));
  const picture = await page.locator('#screen').boundingBox();
  await page.mouse.move(picture.x + picture.width / 2, picture.y + picture.height / 2);
  await page.mouse.wheel(0, 100);
  await waitForLiveText(page, spoken(2));
  // ← shows the page before, as it was first shown.
  await page.keyboard.press('ArrowLeft');
  await waitForLiveText(page, spoken(1));
  await assertShows(page, sample.images, sample.steps[1].image, 'back on page 2');
  // The menu's previous page: to page 1, where the key does nothing more.
  await page.click('#menu-button');
  await page.click('#menu-back-page');
  await waitForLiveText(page, spoken(0));
  await page.keyboard.press('Escape');
  await assertShows(page, sample.images, sample.steps[0].image, 'back on page 1');
  // The wheel turned up shows the story so far, which H closes; ↑ opens it again and Escape closes it.
  await page.mouse.wheel(0, -100);
  await page.locator('#history').waitFor({ state: 'visible' });
  await page.keyboard.press('KeyH');
  await page.locator('#history').waitFor({ state: 'hidden' });
  await page.locator('#screen').focus();
  await page.keyboard.press('ArrowUp');
  await page.locator('#history').waitFor({ state: 'visible' });
  await page.keyboard.press('Escape');
  await page.locator('#history').waitFor({ state: 'hidden' });
  assert.equal(await liveText(page), spoken(0), 'the story so far turned no page');
  // Pages turning by themselves, from the menu: page 2 comes by itself, a click stops them there.
  await page.click('#menu-button');
  await page.click('#menu-auto');
  await page.waitForFunction(() => document.getElementById('menu-auto').getAttribute('aria-pressed') === 'true');
  await waitForLiveText(page, spoken(1));
  await clickPicture(page);
  await page.waitForFunction(() => document.getElementById('menu-auto').getAttribute('aria-pressed') === 'false');
  await page.waitForTimeout(6000);
  assert.equal(await liveText(page), spoken(1), 'the click stopped them and turned no page');
  assertClean();
});

test('the story so far from the program: pages 1 to the one shown, each number going back to its page; the picture focused after it', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.click('#play-sample');
  await waitForLiveText(page, spoken(0));
  await page.locator('#screen').focus();
  for (let i = 1; i <= 3; i += 1) {
    await page.keyboard.press('Space');
    await waitForLiveText(page, spoken(i));
  }
  await page.keyboard.press('ArrowLeft');
  await waitForLiveText(page, spoken(2));
  // H: pages 1 to 3 (not the log of pages shown), the newest chosen; Escape gives the picture the focus.
  await page.keyboard.press('KeyH');
  await page.locator('#history').waitFor({ state: 'visible' });
  assert.deepEqual(await historyPages(page), ['Page 1', 'Page 2', 'Page 3']);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.page), '3');
  assert.equal(await page.locator('#history-pages section:nth-child(2) p').textContent(), sample.steps[1].text.join('\n'));
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-history-pages-en.png') });
  await page.keyboard.press('Escape');
  await page.locator('#history').waitFor({ state: 'hidden' });
  assert.equal((await focused(page)).id, 'screen');
  await page.keyboard.press('Space');
  await waitForLiveText(page, spoken(3));

  // From the menu, at the reader's text size: a click on page 1's number goes back to page 1.
  await page.evaluate(() => {
    const select = document.getElementById('menu-text-size');
    select.value = '24';
    select.dispatchEvent(new Event('change'));
  });
  await page.click('#menu-button');
  await page.click('#menu-history');
  await page.locator('#history').waitFor({ state: 'visible' });
  assert.deepEqual(await historyPages(page), ['Page 1', 'Page 2', 'Page 3', 'Page 4']);
  assert.equal(await page.locator('#history-pages section p').first().evaluate((p) => getComputedStyle(p).fontSize), '24px');
  await page.locator('#history-pages button.history-go').first().click();
  await page.locator('#history').waitFor({ state: 'hidden' });
  await waitForLiveText(page, spoken(0));
  await assertShows(page, sample.images, sample.steps[0].image, 'page 1 gone back to');
  assert.equal((await focused(page)).id, 'screen');

  // By the keyboard: → to page 2, then H, ← to page 1's number and Enter.
  await page.keyboard.press('ArrowRight');
  await waitForLiveText(page, spoken(1));
  await page.keyboard.press('KeyH');
  await page.locator('#history').waitFor({ state: 'visible' });
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.page), '1');
  await page.keyboard.press('Enter');
  await page.locator('#history').waitFor({ state: 'hidden' });
  await waitForLiveText(page, spoken(0));
  assert.equal((await focused(page)).id, 'screen');
  await page.keyboard.press('Space');
  await waitForLiveText(page, spoken(1));
  assertClean();
});

test('the story so far takes the program\'s input rules: H held opens it and its repeat closes nothing; the wheel at its end and a press beside it close it and turn no page', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.click('#play-sample');
  await waitForLiveText(page, spoken(0));
  await page.locator('#screen').focus();
  await page.keyboard.press('Space');
  await waitForLiveText(page, spoken(1));
  // H held down: the first key-down opens it, the repeats do nothing more (as on the desktop); the
  // dialog still takes its keys after them.
  await page.keyboard.down('KeyH');
  await page.locator('#history').waitFor({ state: 'visible' });
  await page.keyboard.down('KeyH');
  await page.keyboard.down('KeyH');
  await page.keyboard.up('KeyH');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.page), '1');
  assert.ok(await page.locator('#history').isVisible(), 'a held H left the story so far open');
  // Two pages are all in view: the wheel turned down closes it, and that turn of the wheel turns no page.
  const picture = await page.locator('#screen').boundingBox();
  await page.mouse.move(picture.x + picture.width / 2, picture.y + picture.height / 2);
  await page.mouse.wheel(0, 100);
  await page.locator('#history').waitFor({ state: 'hidden' });
  await page.keyboard.press('Space');
  await waitForLiveText(page, spoken(2));
  // A press beside the story so far (on its backdrop) closes it and turns no page either.
  await page.keyboard.press('KeyH');
  await page.locator('#history').waitFor({ state: 'visible' });
  await page.mouse.click(2, 2);
  await page.locator('#history').waitFor({ state: 'hidden' });
  await page.keyboard.press('Space');
  await waitForLiveText(page, spoken(3));
  assertClean();
});

test('a phone: taps on the bars above and below the picture, and beside the menu, turn the page', async (t) => {
  const { server, page, assertClean } = await openSession(t, kPhone);
  await page.goto(server.url);
  await page.tap('#play-sample');
  await waitForLiveText(page, spoken(0));
  const picture = await page.locator('#screen').boundingBox();
  const menu = await page.locator('#menu-button').boundingBox();
  const taps = [
    ['the bar below the picture', 195, picture.y + picture.height + 100],
    ['the bar above the picture', 195, picture.y / 2],
    ['beside the menu button', 30, menu.y + menu.height / 2],
  ];
  for (const [i, [where, x, y]] of taps.entries()) {
    assert.ok(y < picture.y || y > picture.y + picture.height, `${where} is outside the picture`);
    await page.touchscreen.tap(x, y);
    await waitForLiveText(page, spoken(i + 1));
  }
  // The stage takes no double-tap zoom, only two fingers' (portrait.test.mjs); the start screen lets the reader zoom.
  assert.equal(await page.locator('#stage').evaluate((stage) => getComputedStyle(stage).touchAction), 'pinch-zoom');
  const viewport = await page.locator('meta[name="viewport"]').getAttribute('content');
  assert.doesNotMatch(viewport, /user-scalable=no|maximum-scale/);
  assertClean();
});

test('continue: three pages turned, the page reloaded, the reader continues at page four; a changed story offers none', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  const address = `${server.url}index.html?story=sample.zip`;
  await page.goto(address);
  await waitForLiveText(page, spoken(0));
  for (let i = 1; i <= 3; i += 1) {
    await clickPicture(page);
    await waitForLiveText(page, spoken(i));
  }
  await page.reload();
  await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
  assert.equal(await page.locator('#continue-reading').textContent(), 'Continue from page 4');
  assert.equal((await focused(page)).id, 'continue-reading');
  await page.screenshot({ path: join(kScreenshotDir, 'desktop-continue.png') });
  await page.click('#continue-reading');
  // Page four, its text and its picture, as if clicked to; the pages before it said nothing.
  await waitForLiveText(page, spoken(3));
  await assertShows(page, sample.images, sample.steps[3].image, 'the page continued at');
  await page.click('#menu-button');
  await page.click('#menu-history');
  await page.locator('#history').waitFor({ state: 'visible' });
  assert.deepEqual(await historyPages(page), ['Page 1', 'Page 2', 'Page 3', 'Page 4'], 'the pages before it too, as the program reads them');
  await page.keyboard.press('Escape');

  // Starting again from the beginning is the other choice.
  await page.reload();
  await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
  await page.click('#start-over');
  await waitForLiveText(page, spoken(0));

  // The same story with one byte more is another story: no place to continue from.
  await clickPicture(page);
  await waitForLiveText(page, spoken(1));
  const folder = scratch();
  t.after(folder.remove);
  cpSync(kSample, join(folder.folder, 'changed'), { recursive: true });
  writeFileSync(join(folder.folder, 'changed', 'dat', 'story.txt'), Buffer.concat([readFileSync(join(kSample, 'dat', 'story.txt')), Buffer.from('\n')]));
  await page.click('#menu-button');
  await page.click('#menu-back');
  await page.setInputFiles('#choose-folder', join(folder.folder, 'changed'));
  await waitForLiveText(page, spoken(0));
  assert.equal(await page.locator('#continue').isHidden(), true, 'no continue offered');

  // A story read to its end keeps no place: the next visit starts at its beginning.
  for (let i = 1; !sample.steps[i].quit; i += 1) {
    await clickPicture(page);
    await waitForLiveText(page, spoken(i));
  }
  await clickPicture(page);
  await page.locator('#ended').waitFor({ state: 'visible', timeout: 20000 });
  await page.click('#play-again');
  await waitForLiveText(page, spoken(0));
  assert.equal(await page.locator('#continue').isHidden(), true, 'an ended story starts again at page one');
  assertClean();
});

test('continue by the program\'s record: a place kept as the page kept it before is offered, one beyond the story\'s end offers its last page', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(page, spoken(0));
  await clickPicture(page);
  await waitForLiveText(page, spoken(1));
  // The program records the pages turned where the page has always kept them.
  const kept = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('vestrel-place-')));
  assert.equal(kept.length, 1);
  assert.equal(Number(await page.evaluate((key) => localStorage.getItem(key), kept[0])), 1);
  const pages = sample.steps.filter((step) => !step.quit).length;
  const cases = [
    ['2', 3, 'two pages turned, as the page wrote a place before'],
    ['1000', pages, 'more pages turned than the story has (storage changed by hand): its last page'],
  ];
  for (const [record, offered, what] of cases) {
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [kept[0], record]);
    await page.reload();
    await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
    assert.equal(await page.locator('#continue-reading').textContent(), `Continue from page ${offered}`, what);
    await page.click('#continue-reading');
    await waitForLiveText(page, spoken(offered - 1));
    await assertShows(page, sample.images, sample.steps[offered - 1].image, what);
  }
  assertClean();
});

test('storage that cannot be used (turned off) keeps nothing past the page and stops nothing; still pictures work', async (t) => {
  const { server, page, context, assertClean } = await openSession(t);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
  });
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(page, spoken(0));
  // The reader's choice holds while the page is open.
  await page.click('#menu-button');
  await page.click('#menu-still');
  assert.equal(await page.locator('#menu-still').getAttribute('aria-pressed'), 'true');
  await page.keyboard.press('Escape');
  await clickPicture(page);
  await waitForLiveText(page, spoken(1));
  await page.waitForTimeout(300);
  assert.deepEqual(await standingStill(page), { same: true, frames: 0 }, 'the page stands still');
  await page.reload();
  await waitForLiveText(page, spoken(0));
  assert.equal(await page.locator('#continue').isHidden(), true);
  assertClean();
});

// Two screenshots a second apart, and the frames drawn in that second.
async function standingStill(page) {
  const frames = await frameCount(page);
  const before = await page.locator('#screen').screenshot();
  await page.waitForTimeout(1000);
  const after = await page.locator('#screen').screenshot();
  return { same: before.equals(after), frames: (await frameCount(page)) - frames };
}

test('still pictures with reduced motion: each page shows at once and stands still, the page exactly', async (t) => {
  const { server, page, assertClean } = await openSession(t, { ...kDesktop, reducedMotion: 'reduce' });
  await page.goto(server.url);
  await page.click('#play-sample');
  for (const i of [0, 1]) {
    if (i > 0) await clickPicture(page);
    await waitForLiveText(page, spoken(i));
    await page.waitForFunction(() => window.vestrelFrames > 0);
    assert.deepEqual(await standingStill(page), { same: true, frames: 0 }, `page ${i + 1} stands still`);
    assert.ok((await canvasPixels(page)).equals(sample.images[sample.steps[i].image]), `page ${i + 1} is the page exactly`);
  }
  await page.click('#menu-button');
  assert.equal(await page.locator('#menu-still').getAttribute('aria-pressed'), 'true');
  assertClean();
});

test('still pictures by the reader\'s choice: on from the menu, remembered, and off again', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(`${server.url}index.html?story=sample.zip`);
  await waitForLiveText(page, spoken(0));
  await waitFrames(page, 3);
  await page.click('#menu-button');
  assert.equal(await page.locator('#menu-still').getAttribute('aria-pressed'), 'false');
  await page.click('#menu-still');
  assert.equal(await page.locator('#menu-still').getAttribute('aria-pressed'), 'true');
  await page.keyboard.press('Escape');
  await page.waitForTimeout(300);
  assert.deepEqual(await standingStill(page), { same: true, frames: 0 });
  assert.ok((await canvasPixels(page)).equals(sample.images[sample.steps[0].image]));

  await page.reload();
  await waitForLiveText(page, spoken(0));
  await page.waitForTimeout(300);
  assert.deepEqual(await standingStill(page), { same: true, frames: 0 }, 'the choice was remembered');
  await page.click('#menu-button');
  await page.click('#menu-still');
  await waitFrames(page, 3);
  assertClean();
});

test('the page in the browser\'s language, the switch remembered; the player\'s boxes in Japanese with an English line', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  mkdirSync(join(folder.folder, 'story', 'dat'), { recursive: true });
  writeFileSync(join(folder.folder, 'story', 'dat', 'story.txt'), Buffer.from('#cg missing.bmp\nhello\n'));
  const boxOf = async (page) => {
    await page.setInputFiles('#choose-folder', join(folder.folder, 'story'));
    const box = page.locator('dialog.vestrel-box');
    await box.waitFor({ timeout: 20000 });
    const explanation = box.locator('.vestrel-box-explanation');
    return {
      text: await box.locator('.vestrel-box-text').textContent(),
      ok: await box.locator('button').textContent(),
      english: (await explanation.count()) > 0 ? await explanation.textContent() : null,
    };
  };
  const cases = [
    { locale: 'ja-JP', lang: 'ja', sample: 'サンプルの物語を再生', english: null },
    { locale: 'en-US', lang: 'en', sample: 'Play the sample story', english: 'The file dat\\missing.bmp cannot be opened.' },
  ];
  for (const c of cases) {
    await t.test(c.locale, async (t2) => {
      for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
        const { server, page, assertClean } = await openSession(t2, { ...options, locale: c.locale });
        await page.goto(server.url);
        await page.locator('#start').waitFor({ state: 'visible' });
        assert.equal(await page.evaluate(() => document.documentElement.lang), c.lang);
        assert.equal(await page.locator('#play-sample').textContent(), c.sample);
        await page.screenshot({ path: join(kScreenshotDir, `${name}-start-${c.lang}.png`) });
        if (name === 'phone') {
          assertClean();
          continue;
        }
        // The box keeps the player's Japanese; the English page adds its line under it.
        assert.deepEqual(await boxOf(page), { text: 'ファイル dat\\missing.bmp は開けません.', ok: 'OK', english: c.english });
        await page.screenshot({ path: join(kScreenshotDir, `${name}-box-${c.lang}.png`) });
        assertClean();
      }
    });
  }
  await t.test('the switch, remembered; the page said in it when its scripts cannot load', async (t2) => {
    const { server, page, assertClean } = await openSession(t2, { ...kDesktop, locale: 'ja-JP' });
    await page.goto(server.url);
    await page.locator('#start .switch-language').click();
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    assert.equal(await page.locator('#start .switch-language').textContent(), '日本語');
    assert.equal(await page.locator('link[rel="manifest"]').getAttribute('href'), 'manifest.webmanifest');
    await page.reload();
    await page.locator('#start').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#play-sample').textContent(), 'Play the sample story');
    await page.locator('#start .switch-language').click();
    assert.equal(await page.locator('#play-sample').textContent(), 'サンプルの物語を再生');
    assert.equal(await page.locator('link[rel="manifest"]').getAttribute('href'), 'manifest-ja.webmanifest');
    assertClean();

    const broken = await openSession(t2, { ...kDesktop, locale: 'ja-JP', serviceWorkers: 'block' },
      { server: await serve(kSite, { types: { '.js': 'text/plain' } }) });
    await broken.page.goto(broken.server.url);
    const message = broken.page.locator('#page-failed-message');
    await message.waitFor({ state: 'visible', timeout: 20000 });
    assert.match(await message.textContent(), /^このページのスクリプトを読み込めませんでした。/);
  });
  await t.test('the manifests\' descriptions', async () => {
    for (const [name, pattern] of [['manifest.webmanifest', /^Vestrel plays/], ['manifest-ja.webmanifest', /^Vestrel はブラウザー/]]) {
      const manifest = JSON.parse(readFileSync(join(kSite, name), 'utf8'));
      assert.match(manifest.description, pattern, name);
    }
  });
});

test('full screen from the menu, then back to the start: the story stops, its frames end, another plays', async (t) => {
  const { server, page, assertClean } = await openSession(t);
  await page.goto(server.url);
  await page.click('#play-sample');
  await waitForLiveText(page, spoken(0));
  await page.click('#menu-button');
  await page.click('#menu-fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  await page.click('#menu-button');
  assert.equal(await page.locator('#menu-fullscreen').textContent(), 'Leave full screen');
  await page.click('#menu-back');
  await page.locator('#start').waitFor({ state: 'visible' });
  assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'full screen ended with the story');
  const frames = await frameCount(page);
  await page.waitForTimeout(1000);
  assert.equal(await frameCount(page), frames, 'no frame after leaving');
  assert.equal(await page.locator('#play-sample').isEnabled(), true);
  await page.click('#play-sample');
  await waitForLiveText(page, spoken(0));
  await waitFrames(page, 3);
  assert.equal(await page.evaluate(() => window.vestrelWindows), 2);
  assertClean();
});

test('screenshots: the stage menu, the story so far and the continue choice, phone and desktop, both languages', async (t) => {
  for (const [name, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
    for (const locale of ['ja-JP', 'en-US']) {
      const lang = locale.slice(0, 2);
      const { server, page, assertClean } = await openSession(t, { ...options, locale });
      await page.goto(`${server.url}index.html?story=sample.zip`);
      await waitForLiveText(page, spoken(0, lang));
      await clickPicture(page);
      await waitForLiveText(page, spoken(1, lang));
      await waitFrames(page, 8);
      await page.click('#menu-button');
      await page.screenshot({ path: join(kScreenshotDir, `${name}-menu-${lang}.png`) });
      await page.click('#menu-history');
      await page.locator('#history').waitFor({ state: 'visible' });
      assert.equal(await page.locator('#history-pages h3').count(), 2);
      await page.screenshot({ path: join(kScreenshotDir, `${name}-history-${lang}.png`) });
      await page.reload();
      await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
      await page.screenshot({ path: join(kScreenshotDir, `${name}-continue-${lang}.png`) });
      assertClean();
    }
  }
});
