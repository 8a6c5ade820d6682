// Stories far larger than a phone's memory, chosen from disk: the sample with a film of 300 MiB in its
// dat/ folder (a sparse file: nothing of it is written on the disk), as a folder and as a zip whose
// film lies before the pictures. Each plays like the sample, read where it lies a slice at a time: the
// tab's peak memory stays within a few MiB of the sample's own.
import assert from 'node:assert/strict';
import { closeSync, cpSync, ftruncateSync, openSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { clickPicture, kSample, openSession, playThrough, previewPages, scratch } from './harness.mjs';
import { writeZip } from './unit/zip-writer.mjs';

const kFilm = 300 * 1024 * 1024;
// What the tab may hold beyond what the sample takes: the read-ahead's budget and room for the
// browser's own caches, far below the film.
const kMostAbove = 48 * 1024 * 1024;
const sample = previewPages(kSample);

// The sample's files, the film before its pictures.
function sampleWithFilm() {
  const names = readdirSync(join(kSample, 'dat')).sort();
  return [{ name: 'dat/story.txt', data: readFileSync(join(kSample, 'dat', 'story.txt')) },
    { name: 'dat/film.mpg', zeros: kFilm },
    ...names.filter((name) => name !== 'story.txt').map((name) => ({ name: `dat/${name}`, data: readFileSync(join(kSample, 'dat', name)) }))];
}

// The tab's peak memory after playing the story `input` chooses (a folder or a zip) to its end, and
// again ("Play it again" reads it again from the disk).
async function playChosen(t, input, path) {
  const session = await openSession(t);
  await session.page.goto(session.server.url);
  await session.page.setInputFiles(input, path);
  await playThrough(session.page, sample, () => clickPicture(session.page));
  await session.page.click('#play-again');
  await playThrough(session.page, sample, () => clickPicture(session.page));
  session.assertClean();
  return session.peakMemory();
}

test('a story of 300 MiB chosen as a folder and as a zip plays, read where it lies, in the sample\'s memory', async (t) => {
  const folder = scratch();
  t.after(folder.remove);
  const story = join(folder.folder, 'large');
  cpSync(kSample, story, { recursive: true });
  const film = openSync(join(story, 'dat', 'film.mpg'), 'w');
  ftruncateSync(film, kFilm);
  closeSync(film);
  const zip = join(folder.folder, 'large.zip');
  writeZip(zip, sampleWithFilm());

  const baseline = await playChosen(t, '#choose-folder', kSample);
  const figures = [];
  for (const [name, input, path] of [['folder', '#choose-folder', story], ['zip', '#choose-zip', zip]]) {
    const peak = await playChosen(t, input, path);
    figures.push(`${name} ${(peak / 1048576).toFixed(0)} MiB`);
    assert.ok(peak < baseline + kMostAbove, `the ${name}'s tab peaked at ${(peak / 1048576).toFixed(0)} MiB, the sample's at `
      + `${(baseline / 1048576).toFixed(0)} MiB`);
  }
  console.log(`tab peaks: the sample ${(baseline / 1048576).toFixed(0)} MiB, ${figures.join(', ')}`);
});
