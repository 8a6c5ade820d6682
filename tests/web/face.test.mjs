// The face in pieces: a story fetches only the pieces of the face its text needs, and draws its first
// page byte for byte as the desktop does from the whole face; a character the page's early guess
// misses is fetched when the player asks for it; after one visit the offline copy has every piece; a
// piece that cannot be fetched stops the story with the page's message.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  canvasPixels, kDesktop, kSample, kSite, kSourceDir, openSession, previewPages, scratch,
} from './harness.mjs';

const { kFace } = await import(pathToFileURL(join(kSite, 'page-facts.js')).href);
const { piecesFor, piecesOfCodes } = await import(pathToFileURL(join(kSourceDir, 'web/page/pieces.js')).href);

// The stories, their lines in code page 932 (hexadecimal), each a picture and one page of text.
const kStories = {
  // 今日は朝から雨が降っていた。 / 私は窓の外を見ながら、友だちのことを考えた。
  common: ['8da193fa82cd92a982a982e7894a82aa8d7e82c182c482a282bd8142',
    '8e8482cd918b82cc8a4f82f08ca982c882aa82e78141974682be82bf82cc82b182c682f08d6c82a682bd8142'],
  // ①髙橋さんと﨑山さんは㈱薔薇書房に勤めている。 (NEC's rows: 髙 EEE0, 﨑 ED95) /
  // 鬱蒼とした森に纏う霧、彅、∮、ⅰ、№、≒。 / 髙﨑ⅰ㈱ in IBM's rows (FBFC, FAB1, FA40) and NEC's
  rare: ['8740eee08bb482b382f182c6ed958e5282b382f182cd878ae54be54e8f91965b82c98bce82df82c482a282e98142',
    '9f54919382c682b582bd905882c9935a82a496b68141ed4b814187938141eeef81418782814181e08142', 'fbfcfab1fa40878d'],
  // ﾊﾝｶｸ ｶﾀｶﾅ ﾃﾞｽ｡ｧｨｩｪｫｯｬｭｮｰ｢｣､･ / ABC xyz 0123 ~\ #@!?
  halfWidth: ['caddb6b820b6c0b6c520c3debda1a7a8a9aaabafacadaeb0a2a3a4a5', '4142432078797a2030313233207e5c202340213f'],
};

// A story whose 鬱 (9F54) has a stray CR between its bytes, which the script drops: the page's early
// guess reads the bytes as they stand and sees no 鬱.
const kUnguessed = [kStories.common[0], '9f0d54'];

// Writes the story `name` into `folder`: its script (CR LF line ends) and its picture.
async function writeStory(folder, name, hexLines = kStories[name]) {
  const dir = join(folder, name);
  mkdirSync(join(dir, 'dat'), { recursive: true });
  const lines = hexLines.map((line) => Buffer.from(`${line}0d0a`, 'hex'));
  const script = Buffer.concat([Buffer.from('#cg hills.bmp\r\n'), ...lines, Buffer.from('#end\r\n')]);
  writeFileSync(join(dir, 'dat', 'story.txt'), script);
  writeFileSync(join(dir, 'dat', 'hills.bmp'), readFileSync(join(kSample, 'dat', 'hills.bmp')));
  return { dir, pieces: await piecesFor(kFace, script) };
}

const pieceRequested = (path) => /^\/fonts\/(face-\d+\.ttf)\.gz$/.exec(path)?.[1];

// Plays the story folder from the start screen and waits until the canvas shows its first page
// exactly (the pictures stand still: the page shows at once); fails with how many bytes differ.
async function assertFirstPage(page, story, label) {
  await page.setInputFiles('#choose-folder', story.dir);
  const expected = story.expected.images[story.expected.steps[0].image];
  await page.waitForFunction(() => window.vestrelFrames > 0, null, { timeout: 20000 });
  let shown;
  for (let tries = 0; tries < 50; tries += 1) {
    shown = await canvasPixels(page);
    if (shown.equals(expected)) return;
    await page.waitForTimeout(100);
  }
  const differing = shown.reduce((count, byte, i) => count + (byte !== expected[i] ? 1 : 0), 0);
  assert.fail(`${label}: the first page equals vestrel-preview's (${differing} bytes differ)`);
}

test('the face in pieces: only a story\'s pieces are fetched, each first page is the desktop\'s byte for byte, also offline with pieces never fetched before', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const stories = {};
  for (const name of Object.keys(kStories)) {
    const story = await writeStory(folder.folder, name);
    stories[name] = { ...story, expected: previewPages(story.dir) };
  }
  const { server, page, context, assertClean } = await openSession(t, { ...kDesktop, reducedMotion: 'reduce' });
  // The page's own requests (the service worker's, which keep the offline copy, are not the page's).
  const requested = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));

  await page.goto(server.url);
  await assertFirstPage(page, stories.common, 'kana and common kanji');
  // The page fetched the story's pieces, no other.
  const fetched = [...new Set(requested.map(pieceRequested).filter(Boolean))].sort();
  assert.deepEqual(fetched, stories.common.pieces.map((number) => kFace.pieces[number]));
  const neverFetched = (name) => stories[name].pieces.filter((number) => !fetched.includes(kFace.pieces[number]));
  assert.ok(neverFetched('rare').length > 0 && neverFetched('halfWidth').length === 0, 'the rare story needs pieces not fetched yet');

  // The offline copy is made after the first page; then the site is gone.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await server.close();
  await context.setOffline(true);
  for (const name of ['rare', 'halfWidth']) {
    await page.goto(server.url);
    await assertFirstPage(page, stories[name], `${name}, offline`);
  }
  assertClean();
});

test('a character the page\'s guess misses: the player asks for its piece, and its first page is the desktop\'s byte for byte', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const story = await writeStory(folder.folder, 'unguessed', kUnguessed);
  story.expected = previewPages(story.dir);
  const [rarePiece] = piecesOfCodes(kFace, [0x9f54]);
  assert.ok(!story.pieces.includes(rarePiece), 'the guess misses the piece of 鬱');
  const { server, page, assertClean } = await openSession(t, { ...kDesktop, reducedMotion: 'reduce', serviceWorkers: 'block' });
  const requested = [];
  page.on('request', (request) => requested.push(new URL(request.url()).pathname));
  await page.goto(server.url);
  await assertFirstPage(page, story, 'a character the guess misses');
  assert.ok(requested.map(pieceRequested).includes(kFace.pieces[rarePiece]), 'the piece of 鬱 was fetched');
  assertClean();
});

test('a piece of the face that cannot be fetched, guessed by the page or asked by the player: the page\'s message, and the story does not start', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const common = await writeStory(folder.folder, 'common');
  const unguessed = await writeStory(folder.folder, 'unguessed', kUnguessed);
  const cases = [
    { name: 'guessed', story: common, missing: kFace.pieces[common.pieces.at(-1)] },
    { name: 'asked by the player', story: unguessed, missing: kFace.pieces[piecesOfCodes(kFace, [0x9f54])[0]] },
  ];
  for (const c of cases) {
    const { server, context, page } = await openSession(t, { ...kDesktop, serviceWorkers: 'block' });
    await context.route(`**/fonts/${c.missing}.gz`, (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(server.url);
    await page.setInputFiles('#choose-folder', c.story.dir);
    const message = page.locator('#message');
    await message.waitFor({ state: 'visible', timeout: 20000 });
    assert.match(await message.textContent(), /^The font could not be downloaded \(the site answered 404/, c.name);
    assert.equal(await page.locator('#stage').isHidden(), true, c.name);
    assert.equal(await page.evaluate(() => window.vestrelFrames), 0, `${c.name}: no frame was drawn`);
  }
});
