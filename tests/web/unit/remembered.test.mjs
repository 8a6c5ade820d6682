// What the page remembers (web/page/remembered.js) under Node: what the program keeps, choices, and
// storage that fails (the choices then hold while the page is open).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Remembered } from '../../../web/page/remembered.js';

// A Storage as the browser gives it, over a Map.
function storage() {
  const items = new Map();
  return {
    items,
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => items.set(key, String(value)),
    removeItem: (key) => items.delete(key),
  };
}

test('what the program keeps and the reader\'s choices are kept, each on its own', () => {
  const store = storage();
  const remembered = new Remembered(store);
  assert.equal(remembered.programItem('place-k1'), null);
  remembered.setProgramItem('place-k1', '3\n');
  remembered.setProgramItem('place-k2', '7\n');
  assert.equal(remembered.programItem('place-k1'), '3\n');
  assert.equal(store.items.get('vestrel-place-k2'), '7\n', 'where the page has always kept places');
  store.items.set('vestrel-place-k3', '4');
  assert.equal(new Remembered(() => store).programItem('place-k3'), '4', 'a later visit finds a place kept before');
  remembered.removeProgramItem('place-k1');
  remembered.removeProgramItem('place-k2');
  remembered.removeProgramItem('place-k3');
  assert.equal(store.items.size, 0);

  assert.equal(remembered.stillPictures(), null, 'no choice made');
  remembered.setStillPictures(false);
  assert.equal(remembered.stillPictures(), false);
  remembered.setStillPictures(true);
  assert.equal(remembered.stillPictures(), true);
  assert.equal(remembered.language(), null);
  remembered.setLanguage('ja');
  assert.equal(remembered.language(), 'ja');

  assert.equal(remembered.textSize(16, 32), null);
  remembered.setTextSize(24);
  assert.equal(new Remembered(store).textSize(16, 32), 24);
  assert.equal(remembered.readAloud(), false, 'reading aloud is off until turned on');
  remembered.setReadAloud(true);
  remembered.setVoice('Japanese+Annie espeak-ng');
  remembered.setRate(1.25);
  const later = new Remembered(store);
  assert.deepEqual([later.readAloud(), later.voice(), later.rate(0.5, 2)], [true, 'Japanese+Annie espeak-ng', 1.25]);
});

test('what storage holds that the page did not write there counts as nothing', () => {
  const store = storage();
  const remembered = new Remembered(store);
  store.items.set('vestrel-still-pictures', 'yes');
  assert.equal(remembered.stillPictures(), null);
  store.items.set('vestrel-language', 'fr');
  assert.equal(remembered.language(), null);
  for (const value of ['12', '40', 'big', '', '2e1x']) {
    store.items.set('vestrel-text-size', value);
    assert.equal(remembered.textSize(16, 32), null, value);
  }
  store.items.set('vestrel-rate', '9');
  assert.equal(remembered.rate(0.5, 2), null);
  store.items.set('vestrel-read-aloud', 'yes');
  assert.equal(remembered.readAloud(), false);
});

test('storage that fails (private browsing, a full quota, turned off) is silent; choices hold while the page is open', () => {
  const failing = {
    getItem() { throw new Error('SecurityError'); },
    setItem() { throw new Error('QuotaExceededError'); },
    removeItem() { throw new Error('SecurityError'); },
  };
  // A full quota: what was stored before can be read, nothing new can be written.
  const full = { ...storage(), setItem() { throw new Error('QuotaExceededError'); } };
  full.items.set('vestrel-still-pictures', 'off');
  const cases = [
    ['every call fails', () => new Remembered(failing)],
    ['no storage at all', () => new Remembered(() => { throw new Error('SecurityError'); })],
    ['none given', () => new Remembered(null)],
    ['a full quota', () => new Remembered(full)],
  ];
  for (const [name, open] of cases) {
    const remembered = open();
    remembered.setProgramItem('place-k', '3\n');
    remembered.setStillPictures(true);
    remembered.setLanguage('ja');
    remembered.setTextSize(32);
    assert.equal(remembered.programItem('place-k'), '3\n', name);
    assert.equal(remembered.stillPictures(), true, `${name}: the choice holds`);
    assert.equal(remembered.language(), 'ja', name);
    assert.equal(remembered.textSize(16, 32), 32, name);
    remembered.removeProgramItem('place-k');
    assert.equal(remembered.programItem('place-k'), null, name);
    const nextVisit = open();
    assert.equal(nextVisit.textSize(16, 32), null, `${name}: nothing is kept past the page`);
    assert.equal(nextVisit.stillPictures(), name === 'a full quota' ? false : null, name);
  }
});
