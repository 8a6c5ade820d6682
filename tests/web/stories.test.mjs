// Stories that are not the sample: a missing picture and its box, a folder from Windows, the same
// story as Japanese Windows, Linux and macOS zip it and as LHA packs it (played against
// vestrel-preview of its folder), a film beside dat/, and what the page says about input it cannot
// play.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  assertShows, clickPicture, frameCount, kSample, kScreenshotDir, kSite, kSourceDir, openSession, playThrough, previewPages,
  scratch,
} from './harness.mjs';
import { makeZip } from './unit/zip-writer.mjs';

const kSeaCp932 = Buffer.from([0x8a, 0x43]);  // 海
const kHillsCp932 = Buffer.from([0x8b, 0x75]);  // 丘

// A story folder in a scratch folder: files by relative path (a Buffer path keeps raw bytes).
function storyFolder(t, files) {
  const folder = scratch();
  t.after(folder.remove);
  for (const [path, content] of files) {
    const full = Buffer.concat([Buffer.from(`${folder.folder}/`), Buffer.isBuffer(path) ? path : Buffer.from(path)]);
    mkdirSync(full.subarray(0, full.lastIndexOf('/')), { recursive: true });
    writeFileSync(full, content);
  }
  return folder.folder;
}

const picture = (name) => readFileSync(join(kSample, 'dat', name));
const cp932 = (...parts) => Buffer.concat(parts.map((part) => (Buffer.isBuffer(part) ? part : Buffer.from(part, 'latin1'))));

async function openPage(t, options) {
  const session = await openSession(t, options);
  await session.page.goto(session.server.url);
  return session;
}

async function message(page) {
  const shown = page.locator('#message');
  await shown.waitFor({ state: 'visible', timeout: 20000 });
  return shown.textContent();
}

test('a missing picture: its box, no frame and no click taken while it is up, then the story goes on', async (t) => {
  const folder = storyFolder(t, [
    ['story/dat/story.txt', '#cg sea.bmp\nfirst\n\n#cg missing.bmp\nsecond\n\n#cg hills.bmp\nthird\n'],
    ['story/dat/sea.bmp', picture('sea.bmp')],
    ['story/dat/hills.bmp', picture('hills.bmp')],
  ]);
  const expected = previewPages(join(folder, 'story'));
  assert.deepEqual(expected.steps[1].boxes.map((box) => box.text), ['ファイル dat\\missing.bmp は開けません.']);
  const { page, assertClean } = await openPage(t);
  await page.setInputFiles('#choose-folder', join(folder, 'story'));
  await playThrough(page, expected, () => clickPicture(page), async () => {
    const frames = await frameCount(page);
    await page.waitForTimeout(600);
    await clickPicture(page, 300, 350);
    await page.waitForTimeout(300);
    assert.equal(await frameCount(page), frames, 'no frame runs while the box is up');
    await page.screenshot({ path: join(kScreenshotDir, 'desktop-box.png') });
    await page.keyboard.press('Escape');
  });
  assertClean();
});

test('a folder from Windows: DAT/Story.TXT and pictures in other letter case', async (t) => {
  const folder = storyFolder(t, [
    ['Lantern/DAT/Story.TXT', '#CG Sea.BMP\nfrom Windows\n\n#cg hills.bmp\nsecond page\n#End\n'],
    ['Lantern/DAT/sea.bmp', picture('sea.bmp')],
    ['Lantern/DAT/HILLS.Bmp', picture('hills.bmp')],
  ]);
  const expected = previewPages(join(folder, 'Lantern'));
  assert.equal(expected.steps.length, 3);
  const { page, assertClean } = await openPage(t);
  await page.setInputFiles('#choose-folder', join(folder, 'Lantern'));
  await playThrough(page, expected, () => clickPicture(page));
  assertClean();
});

// Both zips hold the same story, whose script and pictures are named in Japanese.
const zips = [
  {
    name: 'raw code page 932 names (a zip made on Windows)',
    make(folder) {
      execFileSync('zip', ['-q', '-r', 'story.zip', 'dat'], { cwd: folder });
    },
  },
  {
    name: 'names marked as UTF-8',
    make(folder) {
      const script = `
import os, sys, zipfile
os.chdir(sys.argv[1])
with zipfile.ZipFile('story.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for name in sorted(os.listdir(b'dat')):
        z.write(b'dat/' + name, 'dat/' + name.decode('cp932'))
`;
      execFileSync('python3', ['-c', script, folder]);
    },
  },
];

// The same story as other systems pack it, written by the desktop tests' archives.py (the archive is
// named story.zip whatever its kind: the page reads what it holds).
const packedBy = (call) => (folder) => {
  const script = `
import os, sys
sys.path.insert(0, os.path.join(sys.argv[2], 'tests', 'e2e'))
import archives
os.chdir(sys.argv[1])
files = {'dat/' + name.decode('cp932'): open(b'dat/' + name, 'rb').read() for name in sorted(os.listdir(b'dat'))}
open('story.zip', 'wb').write(${call})
`;
  execFileSync('python3', ['-c', script, folder, kSourceDir]);
};
zips.push(
  { name: 'UTF-8 names unmarked (Info-ZIP on Linux)', make: packedBy("archives.zip_bytes(files, names='utf-8-unmarked')") },
  {
    name: 'decomposed UTF-8 names unmarked, in a folder, with __MACOSX/ (macOS)',
    make: packedBy("archives.zip_bytes(dict({'物語/' + k: v for k, v in files.items()}, "
      + "**{'__MACOSX/物語/dat/._x': b'x'}), names='macos')"),
  },
  { name: 'LHA level 2 headers and code page 932 names (an .lzh)', make: packedBy('archives.lzh_bytes(files, level=2)') },
  // Only dat/ counts: a film of 140 MiB beside it (deflated to little) is never read.
  {
    name: 'a film of 140 MiB beside dat/',
    make: packedBy("archives.zip_bytes(dict(files, **{'film.mpg': bytes(140 << 20)}), names='utf-8')"),
  },
);

for (const zip of zips) {
  test(`a zip with ${zip.name}`, async (t) => {
    const folder = storyFolder(t, [
      ['dat/story.txt', cp932('#cg ', kSeaCp932, '.bmp\n', kSeaCp932, '\n\n#cg ', kHillsCp932, '.bmp\n', kHillsCp932, '\n')],
      [cp932('dat/', kSeaCp932, '.bmp'), picture('sea.bmp')],
      [cp932('dat/', kHillsCp932, '.bmp'), picture('hills.bmp')],
    ]);
    const expected = previewPages(folder);
    assert.deepEqual(expected.steps.map((step) => step.picture), ['海.bmp', '丘.bmp', '丘.bmp']);
    zip.make(folder);
    const { page, assertClean } = await openPage(t);
    await page.setInputFiles('#choose-zip', join(folder, 'story.zip'));
    await playThrough(page, expected, () => clickPicture(page));
    assertClean();
  });
}

// The page's side of the archive reader (archive-reader.js's openArchive) in the browser: a request
// the worker takes longer on than its limit ends the worker, and every request after it; a zip bomb
// gives no more than each read asks and is refused as damaged at its end; the page answers all along.
test('the archive reader\'s worker: ended past a request\'s limit; a zip bomb read a piece at a time, then refused', async (t) => {
  const entries = [{ name: 'dat/story.txt', data: Buffer.from('#cg 0.bmp\none\n') },
    { name: 'dat/0.bmp', data: Buffer.alloc(8 * 1024 * 1024), size: 60000 }];
  for (let i = 1; i < 200; i += 1) entries.push({ name: `dat/${i}.bmp`, sameDataAs: 1, size: 60000 });
  const bomb = Buffer.from(makeZip(entries)).toString('base64');
  const { page, assertClean } = await openPage(t);
  const outcomes = await page.evaluate(async (packed) => {
    const { openArchive } = await import('./archive-reader.js');
    const blob = new Blob([Uint8Array.from(atob(packed), (c) => c.charCodeAt(0))]);
    const outcome = (promise) => promise.then(() => 'read', (error) => error.reason || error.message);
    let ticks = 0;
    const ticking = setInterval(() => { ticks += 1; }, 10);
    let heard = null;
    const late = await outcome(openArchive({ blob }, { timeLimit: 1, onBroken: (error) => { heard = error.reason; } }));
    const archive = await openArchive({ blob });
    const listed = archive.files.length;
    // Read on until the reader ends it or says it is damaged (libarchive checks the size at the end of
    // the entry's data): each read gives what was asked at most.
    const handle = await archive.open('dat/0.bmp');
    let given = 0;
    let bomb = 'read';
    let largest = 0;
    for (let reads = 0; reads < 200 && bomb === 'read'; reads += 1) {
      bomb = await archive.read(handle, 1 << 16).then((bytes) => {
        given += bytes.length;
        largest = Math.max(largest, bytes.length);
        return bytes.length > 0 ? 'read' : 'ended';
      }, (error) => error.reason);
    }
    const script = new TextDecoder().decode(await archive.read(await archive.open('dat/story.txt'), 100));
    archive.end();
    const ended = await outcome(archive.open('dat/story.txt'));
    clearInterval(ticking);
    return { late, heard, listed, bomb, given, largest, script, ended, ticks };
  }, bomb);
  assert.equal(outcomes.late, 'tooSlow');
  assert.equal(outcomes.heard, null, 'a listing too slow is told by its own answer');
  // libarchive lists a zip from its directory by where each entry's data lies: entries sharing one
  // place are one.
  assert.equal(outcomes.listed, 2);
  assert.equal(outcomes.bomb, 'damaged');
  assert.ok(outcomes.largest <= 1 << 16 && outcomes.given <= 8 << 20, `${outcomes.given} bytes given, ${outcomes.largest} at most at once`);
  assert.equal(outcomes.script, '#cg 0.bmp\none\n', 'the reader reads on after a damaged file');
  assert.match(outcomes.ended, /closed/, 'a request after the end fails');
  assert.ok(outcomes.ticks > 5, `the page's own timer ran meanwhile (${outcomes.ticks} ticks)`);
  assertClean();
});

test('input the page cannot play gets a message on the page, and the player never starts', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const notAZip = join(folder.folder, 'story.zip');
  writeFileSync(notAZip, '#cg sea.bmp\nthis is a script, not a zip\n');
  const damaged = join(folder.folder, 'damaged.zip');
  const sampleZip = readFileSync(join(kSite, 'sample.zip'));
  writeFileSync(damaged, sampleZip.subarray(0, sampleZip.length >> 1));

  // A zip of more files than the player lists: a limit, said as one.
  const many = join(folder.folder, 'many.zip');
  execFileSync('python3', ['-c', `import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('dat/story.txt', 'one\\n')
    for i in range(100001):
        z.writestr('dat/%d.bmp' % i, b'')`, many]);

  // Folders and zips with no dat/story.txt, or with it too deep.
  const notes = storyFolder(t, [['notes/readme.txt', 'no story here\n'], ['notes/a/b/dat/story.txt', 'too deep\n']]);
  const notesZip = join(folder.folder, 'notes.zip');
  execFileSync('zip', ['-q', '-r', notesZip, 'notes'], { cwd: notes });

  const cases = [
    ['a folder without dat/story.txt', '#choose-folder', join(notes, 'notes'), /^There is no story here: a story folder holds dat\/story\.txt/],
    ['a zip without dat/story.txt', '#choose-zip', notesZip, /^There is no story here: a story folder holds dat\/story\.txt/],
    ['a file that is not a zip', '#choose-zip', notAZip, /^This file is neither a zip nor an LHA archive\./],
    ['a damaged zip', '#choose-zip', damaged, /^This archive is damaged and cannot be read \(.+\)\.$/],
    ['a zip of more files than the player lists', '#choose-zip', many, /^This story holds more files than the player lists, so it cannot play\.$/],
  ];
  const { server, page, assertClean } = await openPage(t);
  for (const [name, input, file, expected] of cases) {
    await page.reload();
    await page.setInputFiles(input, file);
    assert.match(await message(page), expected, name);
    assert.equal(await page.locator('#stage').isHidden(), true, `${name}: the player does not start`);
    assert.equal(await frameCount(page), 0, name);
    assert.equal(await page.evaluate(() => window.vestrelWindows), 0, `${name}: no player has a window`);
    if (name.startsWith('a folder without')) await page.screenshot({ path: join(kScreenshotDir, 'desktop-no-story.png') });
  }
  // A story of another site is refused before anything is asked of that site.
  await page.goto(`${server.url}index.html?story=${encodeURIComponent('http://other.invalid/story.zip')}`);
  assert.equal(await message(page), 'The page plays stories from its own site only, and this one came from another site.');
  assertClean();
});

test('a browser without WebAssembly is told so on the page', async (t) => {
  const { server, page, context, assertClean } = await openSession(t);
  await context.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(server.url);
  assert.match(await message(page), /cannot run WebAssembly/);
  assert.equal(await page.locator('#play-sample').isDisabled(), true);
  assertClean();
});

test('after the end another story can be chosen, and it plays from its start', async (t) => {
  const folder = storyFolder(t, [['four/dat/story.txt', 'one\ntwo\nthree\nfour\n']]);
  const four = previewPages(join(folder, 'four'));
  assert.equal(four.steps.length, 3);  // three lines fill a page; the fourth is the next one
  const sample = previewPages(kSample);
  const { page, assertClean } = await openPage(t);
  await page.setInputFiles('#choose-folder', join(folder, 'four'));
  await playThrough(page, four, () => clickPicture(page));
  await page.click('#choose-another');
  await page.setInputFiles('#choose-folder', kSample);
  await assertShows(page, sample.images, 'page-001.bmp', 'the sample after another story');
  assertClean();
});
