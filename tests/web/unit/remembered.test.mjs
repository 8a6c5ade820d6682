// What the page remembers (web/page/remembered.js) under Node: places, choices, and
// storage that fails.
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

test('places, the still-pictures choice and the language are kept, each on its own', () => {
  const store = storage();
  const remembered = new Remembered(store);
  assert.equal(remembered.turnedPages('k1'), 0);
  remembered.setTurnedPages('k1', 3);
  remembered.setTurnedPages('k2', 7);
  assert.equal(remembered.turnedPages('k1'), 3);
  assert.equal(new Remembered(() => store).turnedPages('k2'), 7, 'a later visit finds it');
  remembered.forgetPlace('k1');
  assert.equal(remembered.turnedPages('k1'), 0);
  remembered.setTurnedPages('k2', 0);
  assert.equal(store.items.size, 0, 'no pages turned keeps no place');

  assert.equal(remembered.stillPictures(), null, 'no choice made');
  remembered.setStillPictures(false);
  assert.equal(remembered.stillPictures(), false);
  remembered.setStillPictures(true);
  assert.equal(remembered.stillPictures(), true);
  assert.equal(remembered.language(), null);
  remembered.setLanguage('ja');
  assert.equal(remembered.language(), 'ja');
});

test('what storage holds that the page did not write there counts as nothing', () => {
  const store = storage();
  const remembered = new Remembered(store);
  for (const value of ['-2', 'three', '1.5', '1e12', '']) {
    store.items.set('vestrel-place-k', value);
    assert.equal(remembered.turnedPages('k'), 0, value);
  }
  store.items.set('vestrel-still-pictures', 'yes');
  assert.equal(remembered.stillPictures(), null);
  store.items.set('vestrel-language', 'fr');
  assert.equal(remembered.language(), null);
});

test('storage that fails (private browsing, a full quota, turned off) is silent and keeps nothing', () => {
  const failing = {
    getItem() { throw new Error('SecurityError'); },
    setItem() { throw new Error('QuotaExceededError'); },
    removeItem() { throw new Error('SecurityError'); },
  };
  const cases = [
    ['every call fails', new Remembered(failing)],
    ['no storage at all', new Remembered(() => { throw new Error('SecurityError'); })],
    ['none given', new Remembered(null)],
  ];
  for (const [name, remembered] of cases) {
    remembered.setTurnedPages('k', 3);
    remembered.forgetPlace('k');
    remembered.setStillPictures(true);
    remembered.setLanguage('ja');
    assert.equal(remembered.turnedPages('k'), 0, name);
    assert.equal(remembered.stillPictures(), null, name);
    assert.equal(remembered.language(), null, name);
  }
});
