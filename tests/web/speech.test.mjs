// Reading aloud in the browser: the menu's entry, each page's lines handed to the browser's speech
// synthesis in their languages (an English line in an English voice), a page turn stopping the last page, the voice and rate remembered, and when
// a page has been read. Chromium speaks through Debian's speech-dispatcher with espeak-ng here; the
// test keeps what the page hands to speechSynthesis.speak and cancel, and passes each call on. It
// holds with a Japanese voice and without one (the entry then says so), and in a browser with no voice.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { lineLanguage } from '../../web/page/lines.js';
import {
  clickPicture, kDesktop, kSample, kScreenshotDir, openSession, previewPages, waitForLiveText,
} from './harness.mjs';

const sample = previewPages(kSample);
const lines = (i) => sample.steps[i].text;

// Keeps each call to speechSynthesis.speak (what it is asked to say, how) and cancel, then makes it.
function recordSpeech() {
  window.vestrelSpeech = [];
  const synthesis = window.speechSynthesis;
  const speak = synthesis.speak.bind(synthesis);
  const cancel = synthesis.cancel.bind(synthesis);
  synthesis.speak = (utterance) => {
    window.vestrelSpeech.push({ text: utterance.text, lang: utterance.lang, voice: utterance.voice?.name, rate: utterance.rate });
    speak(utterance);
  };
  synthesis.cancel = () => {
    window.vestrelSpeech.push('cancel');
    cancel();
  };
}

const spoken = (page) => page.evaluate(() => window.vestrelSpeech.splice(0));
const japaneseVoices = (page) => page.evaluate(() => speechSynthesis.getVoices()
  .filter((voice) => /^ja([-_]|$)/i.test(voice.lang)).map((voice) => voice.name));
// The browser's English voice (its default first), which English lines are read in.
const englishVoice = (page) => page.evaluate(() => {
  const voices = speechSynthesis.getVoices().filter((voice) => /^en([-_]|$)/i.test(voice.lang));
  return (voices.find((voice) => voice.default) || voices[0])?.name;
});
// What the page hands the synthesis for lines: Japanese in the voice given, English in english.
const said = (texts, voice, rate, english) => texts.map((text) => (lineLanguage(text) === 'en'
  ? { text, lang: 'en-US', voice: english, rate }
  : { text, lang: 'ja-JP', voice, rate }));

async function openStory(t, { speech }) {
  const session = await openSession(t, kDesktop, { speech });
  await session.context.addInitScript(recordSpeech);
  await session.page.goto(`${session.server.url}index.html?story=sample.zip`);
  await waitForLiveText(session.page, lines(0).join('\n'));
  return session;
}

// Where the browser has no Japanese voice, the entry says so and reads nothing.
async function assertNoVoice(page) {
  await page.click('#menu-button');
  const entry = page.locator('#menu-aloud');
  assert.equal(await entry.textContent(), 'Read aloud (this browser has no Japanese voice)');
  assert.equal(await entry.getAttribute('aria-disabled'), 'true');
  // Pressed all the same (the browser's actionability checks would refuse it), it does nothing.
  await entry.click({ force: true });
  await page.keyboard.press('Escape');
  await clickPicture(page);
  await waitForLiveText(page, lines(1).join('\n'));
  assert.deepEqual((await spoken(page)).filter((call) => call !== 'cancel'), [], 'nothing is said');
}

test('read aloud: each page in Japanese, stopped by a page turn, the voice and rate remembered; or the entry says there is no voice', async (t) => {
  await t.test('the browser speaking through speech-dispatcher', async (t2) => {
    const { page, assertClean } = await openStory(t2, { speech: true });
    // Chromium learns of speech-dispatcher's voices after a moment.
    await page.waitForFunction(() => speechSynthesis.getVoices().length > 0, null, { timeout: 20000 }).catch(() => {});
    const voices = await japaneseVoices(page);
    if (voices.length === 0) {
      t2.diagnostic('speech-dispatcher offers no Japanese voice here');
      await assertNoVoice(page);
      assertClean();
      return;
    }
    await page.click('#menu-button');
    const entry = page.locator('#menu-aloud');
    assert.equal(await entry.textContent(), 'Read aloud');
    assert.equal(await entry.getAttribute('aria-pressed'), 'false');
    // Turned on, it reads the page that shows, in the first Japanese voice at the voice's own rate.
    await entry.click();
    assert.equal(await entry.getAttribute('aria-pressed'), 'true');
    assert.deepEqual(await page.locator('#menu-voice option').allTextContents(), voices, 'the Japanese voices');
    const english = await englishVoice(page);
    assert.deepEqual(await spoken(page), ['cancel', ...said(lines(0), voices[0], 1, english)]);
    await page.screenshot({ path: join(kScreenshotDir, 'desktop-menu-aloud-en.png') });

    // Another voice, faster; the page turn stops the page being read and reads the next.
    const voice = voices[1] || voices[0];
    await page.locator('#menu-voice').selectOption(voice);
    await page.locator('#menu-rate').selectOption('1.5');
    await page.keyboard.press('Escape');
    await clickPicture(page);
    await waitForLiveText(page, lines(1).join('\n'));
    assert.deepEqual(await spoken(page), ['cancel', ...said(lines(1), voice, 1.5, english)]);
    assert.ok(said(lines(1), voice, 1.5, english).some((line) => line.lang === 'en-US'), 'the sample\'s English line');
    // The page is read to its end (the sound goes to a null device here), which whoever waits for it learns.
    assert.equal(await page.evaluate(async () => (await import('./stage-aloud.js')).pageRead()), 'read');

    // The next visit reads in the same voice and rate.
    await page.reload();
    await page.locator('#continue').waitFor({ state: 'visible', timeout: 20000 });
    await page.click('#start-over');
    await waitForLiveText(page, lines(0).join('\n'));
    await page.waitForFunction(() => window.vestrelSpeech.length > 0, null, { timeout: 20000 });
    assert.deepEqual((await spoken(page)).filter((call) => call !== 'cancel'), said(lines(0), voice, 1.5, english));
    // Turned off, it stops and reads no more.
    await page.click('#menu-button');
    await entry.click();
    await page.keyboard.press('Escape');
    await clickPicture(page);
    await waitForLiveText(page, lines(1).join('\n'));
    assert.deepEqual((await spoken(page)).filter((call) => call !== 'cancel'), []);
    assertClean();
  });

  await t.test('a browser without voices', async (t2) => {
    const { page, assertClean } = await openStory(t2, { speech: false });
    await assertNoVoice(page);
    assertClean();
  });
});
