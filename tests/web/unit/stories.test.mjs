// The page's story sources (web/page/stories.js) under Node: names, the story folder, sizes, and
// zips read into the files the player gets.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  StoryError, cleanPath, fromDatFiles, fromFolderPicker, fromZip, kStoryLimit, kText, sameIgnoringCase, storyFiles,
} from '../../../web/page/stories.js';
import { makeZip } from './zip-writer.mjs';

// A picked file as the folder picker gives it.
function picked(path, content = 'x') {
  const file = new File([content], path.split('/').pop());
  Object.defineProperty(file, 'webkitRelativePath', { value: path });
  return file;
}

const paths = (files) => files.map((file) => file.names.join('/'));
// Code page 932 names as the tests' stand-in for the player's conversion: 海 and 丘, the rest ASCII.
const kCp932 = new Map([['8a43', '海'], ['8b75', '丘']]);
function decodeCp932(bytes) {
  let name = '';
  for (let i = 0; i < bytes.length; i += 1) {
    const pair = kCp932.get(Buffer.from(bytes.subarray(i, i + 2)).toString('hex'));
    if (pair) {
      name += pair;
      i += 1;
    } else {
      name += String.fromCharCode(bytes[i]);
    }
  }
  return name;
}

test('letter case is ignored for A to Z only, as the player ignores it', () => {
  const cases = [
    ['DAT', 'dat', true], ['Story.TXT', 'story.txt', true], ['dat', 'data', false],
    ['\u00c9', '\u00e9', false], ['\uff21', '\uff41', false], ['\u0130', 'i', false], ['\u212a', 'k', false],
    ['K', 'k', true],
  ];
  for (const [a, b, same] of cases) assert.equal(sameIgnoringCase(a, b), same, `${a} and ${b}`);
});

test('paths become names; a path that climbs out or holds NUL is dropped', () => {
  const cases = [
    ['dat/story.txt', ['dat', 'story.txt']], ['dat\\sea.bmp', ['dat', 'sea.bmp']], ['./dat//a.bmp', ['dat', 'a.bmp']],
    ['../dat/a.bmp', null], ['dat/../../a', null], ['dat/a\0.bmp', null], ['', null],
  ];
  for (const [path, names] of cases) assert.deepEqual(cleanPath(path), names, path);
});

test('the story folder is the chosen one or the one folder inside it that holds dat/', () => {
  const cases = [
    ['dat at the top', ['dat/story.txt', 'dat/a.bmp'], ['dat/story.txt', 'dat/a.bmp']],
    ['one folder around it', ['lantern/dat/story.txt', 'lantern/dat/a.bmp'], ['dat/story.txt', 'dat/a.bmp']],
    ['DAT from Windows', ['Lantern/DAT/Story.TXT'], ['DAT/Story.TXT']],
  ];
  for (const [name, given, expected] of cases) {
    assert.deepEqual(paths(storyFiles(given.map((path) => ({ path, size: 1 })))), expected, name);
  }
});

test('the folder picker, the files of dat/, and the limit on a story\'s size', async () => {
  const folder = await fromFolderPicker([picked('lantern/dat/story.txt'), picked('lantern/dat/a.bmp')]).files();
  assert.deepEqual(paths(folder), ['dat/story.txt', 'dat/a.bmp']);
  const dat = await fromDatFiles([new File(['x'], 'story.txt')]).files();
  assert.deepEqual(paths(dat), ['dat/story.txt']);
  assert.throws(() => storyFiles([{ path: 'dat/a.bmp', size: kStoryLimit + 1 }]),
    new StoryError(kText.storyTooLarge('128.0 MiB', '128 MiB')));
  assert.throws(() => storyFiles([]), new StoryError(kText.noFiles()));
});

test('a zip: names marked as UTF-8 taken as they are, others converted as the player converts them', async () => {
  const zip = makeZip([
    { name: 'dat/', data: Buffer.alloc(0) },
    { name: 'dat/story.txt', data: Buffer.from('#cg sea.bmp\n') },
    { name: 'dat/海.bmp', data: Buffer.alloc(10, 1), utf8: true },
    { name: Buffer.from('dat/\x8b\x75.bmp', 'latin1'), data: Buffer.alloc(20, 2) },
  ]);
  const files = await fromZip(zip).files(decodeCp932);
  assert.deepEqual(paths(files), ['dat/story.txt', 'dat/海.bmp', 'dat/丘.bmp']);
  assert.deepEqual([...new Uint8Array(await files[2].read())], Array(20).fill(2));
});

test('zips the page cannot play: the reader is told why', async () => {
  const cases = [
    ['not a zip', () => fromZip(Buffer.from('#cg sea.bmp\n')), kText.notZip()],
    ['damaged', () => fromZip(makeZip([{ name: 'dat/a.bmp', data: Buffer.alloc(100) }]).subarray(0, 60)),
      /^This zip archive is damaged and cannot be read \(.+\)\.$/],
    ['declaring more than the limit', () => fromZip(makeZip([
      { name: 'dat/a.bmp', data: Buffer.alloc(10), size: kStoryLimit },
      { name: 'dat/b.bmp', data: Buffer.alloc(10), size: 10 },
    ])), kText.unpacksTooLarge('128 MiB')],
  ];
  for (const [name, open, message] of cases) {
    await assert.rejects(async () => (await open()).files(decodeCp932), (error) => {
      assert.ok(error instanceof StoryError, name);
      if (message instanceof RegExp) assert.match(error.message, message, name);
      else assert.equal(error.message, message, name);
      return true;
    });
  }
});
