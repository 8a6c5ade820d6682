// Reading aloud (web/page/aloud.js) under Node, with a speech synthesis of the test's own that keeps
// what it is asked to say and says it when told: the Japanese voices, the reader's voice and rate,
// each line in its language, a new page stopping the last, when a page has been read, and a page
// whose synthesis never ends a line.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ReadAloud, kLineBaseMs, kLineMsPerCharacter, kRead, kSilent, kStopped } from '../../../web/page/aloud.js';
import { Remembered } from '../../../web/page/remembered.js';

// A synthesis as the browser's behaves: utterances queue, each ends in turn (finish()), cancel() ends
// the queue with an 'interrupted' error; voices may come late (voiceschanged).
class Synthesis extends EventTarget {
  constructor(voices) {
    super();
    this.voiceList = voices;
    this.queue = [];
    this.spoken = [];
  }

  getVoices() { return this.voiceList; }

  speak(utterance) {
    this.queue.push(utterance);
    this.spoken.push({ text: utterance.text, lang: utterance.lang, voice: utterance.voice?.name, rate: utterance.rate });
  }

  cancel() {
    for (const utterance of this.queue.splice(0)) utterance.onerror?.({ error: 'interrupted' });
  }

  // The first utterance in the queue is said to its end (or fails).
  finish({ fail = false } = {}) {
    const utterance = this.queue.shift();
    if (fail) utterance.onerror?.({ error: 'synthesis-failed' });
    else utterance.onend?.({});
  }

  setVoices(voices) {
    this.voiceList = voices;
    this.dispatchEvent(new Event('voiceschanged'));
  }
}

const kVoices = [
  { name: 'English', lang: 'en-US', default: true },
  { name: 'Japanese A', lang: 'ja', default: false },
  { name: 'Japanese B', lang: 'ja-JP', default: false },
  { name: 'Javanese', lang: 'jv', default: false },
];

// Timers of the test's own: each set is kept with its delay and run when the test says.
class Timers {
  constructor() {
    this.pending = new Map();
    this.next = 1;
    this.set = (callback, delay) => {
      this.pending.set(this.next, { callback, delay });
      return this.next++;
    };
    this.clear = (id) => this.pending.delete(id);
  }

  // The one timer pending: its delay, and a way to let it run out.
  only() {
    assert.equal(this.pending.size, 1, 'one timer pending');
    const [[id, timer]] = this.pending;
    return { delay: timer.delay, runOut: () => { this.pending.delete(id); timer.callback(); } };
  }
}

function reader(voices = kVoices, store = new Remembered(null)) {
  const synthesis = new Synthesis(voices);
  const timers = new Timers();
  const aloud = new ReadAloud({ synthesis, makeUtterance: (text) => ({ text }), store, timers });
  return { synthesis, aloud, store, timers };
}

// Whether a promise has settled yet, and with what.
async function settled(promise) {
  const pending = Symbol('pending');
  return Promise.race([promise, new Promise((resolve) => setImmediate(() => resolve(pending)))])
    .then((value) => (value === pending ? 'pending' : value));
}

test('only the Japanese voices are offered; the reader\'s choices are kept', () => {
  const { aloud, store } = reader();
  assert.deepEqual(aloud.voices().map((voice) => voice.name), ['Japanese A', 'Japanese B']);
  assert.equal(aloud.voice().name, 'Japanese A', 'the first, until the reader chooses');
  aloud.setVoice('Japanese B');
  aloud.setRate(1.5);
  assert.deepEqual([store.voice(), aloud.voice().name, aloud.rate()], ['Japanese B', 'Japanese B', 1.5]);
  aloud.setVoice('A voice of another browser');
  assert.equal(aloud.voice().name, 'Japanese A', 'a voice the browser no longer has gives way to the first');
  assert.equal(reader([kVoices[0]]).aloud.available, false, 'no Japanese voice');
  assert.equal(new ReadAloud({ synthesis: null, makeUtterance: () => ({}), store }).available, false, 'no speech synthesis');
});

test('a page is read line by line, each in its language, and has been read once its last line ends', async () => {
  const { synthesis, aloud } = reader();
  aloud.setOn(true);
  aloud.setRate(1.25);
  const heard = [];
  aloud.addEventListener('pageread', () => heard.push('pageread'));
  const read = aloud.read(['一行目', '\x1b[2Jsecond\tline\x07', '\t\x1b']);
  assert.deepEqual(synthesis.spoken, [
    { text: '一行目', lang: 'ja-JP', voice: 'Japanese A', rate: 1.25 },
    { text: '[2Jsecond line', lang: 'en-US', voice: 'English', rate: 1.25 },
  ], 'the English line in the English voice; no control character said, and no line of nothing else');
  synthesis.finish();
  assert.equal(await settled(read), 'pending', 'not read while a line is left');
  synthesis.finish();
  assert.equal(await read, kRead);
  assert.equal(await aloud.whenRead(), kRead);
  assert.deepEqual(heard, ['pageread']);
});

test('a new page stops the one being read; so does turning reading off', async () => {
  const { synthesis, aloud } = reader();
  aloud.setOn(true);
  const first = aloud.read(['一', '二']);
  synthesis.finish();
  const second = aloud.read(['三']);
  assert.equal(await first, kStopped, 'the first page was stopped');
  assert.equal(synthesis.queue.length, 1, 'only the new page is left to say');
  assert.equal(await settled(aloud.whenRead()), 'pending', 'the new page is being read');
  aloud.setOn(false);
  assert.equal(await second, kStopped);
  assert.equal(await aloud.whenRead(), kSilent, 'nothing to wait for once reading is off');
  assert.equal(synthesis.queue.length, 0);
});

test('nothing is said, and nothing waited for, when there is nothing to read', async () => {
  const cases = [
    ['reading off', reader(), false, ['一']],
    ['no Japanese voice', reader([kVoices[0]]), true, ['一']],
    ['a page without text', reader(), true, []],
  ];
  for (const [name, { synthesis, aloud }, on, lines] of cases) {
    if (on) aloud.setOn(true);
    assert.equal(await aloud.read(lines), kSilent, name);
    assert.deepEqual(synthesis.spoken, [], name);
  }
});

test('a line whose end never comes stops the page once its time is out', async () => {
  const { synthesis, aloud, timers } = reader();
  aloud.setOn(true);
  aloud.setRate(2);
  const read = aloud.read(['一二三', '四']);
  assert.equal(timers.only().delay, (kLineBaseMs + 3 * kLineMsPerCharacter) / 2, 'the first line\'s time, at the rate');
  synthesis.finish();
  const next = timers.only();
  assert.equal(next.delay, (kLineBaseMs + kLineMsPerCharacter) / 2, 'the next line\'s time from its start');
  assert.equal(await settled(read), 'pending');
  next.runOut();
  assert.equal(await read, kStopped, 'not read: the synthesis never said the end');
  assert.equal(synthesis.queue.length, 0, 'what was left is cancelled');
  assert.equal(timers.pending.size, 0);
});

test('a line the synthesis fails to say stops the page; voices that come late are heard of', async () => {
  const { synthesis, aloud } = reader([]);
  const changes = [];
  aloud.addEventListener('change', () => changes.push(aloud.available));
  synthesis.setVoices(kVoices);
  assert.deepEqual(changes, [true]);
  aloud.setOn(true);
  const read = aloud.read(['一', '二']);
  synthesis.finish({ fail: true });
  assert.equal(await read, kStopped);
  assert.equal(synthesis.queue.length, 0, 'the rest of the page was cancelled');
});
