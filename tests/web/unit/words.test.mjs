// The page's words (web/page/words.js) under Node: both languages complete, the choice of language,
// the English line for each message of the player's boxes (checked against the messages in the
// player's own sources), and the words the page's markup names.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import {
  Phrase, chooseLanguage, explainPlayerMessage, format, kLanguages, kPlayerMessages, kWords,
} from '../../../web/page/words.js';

const source = (path) => readFileSync(new URL(`../../../${path}`, import.meta.url), 'utf8');
const placeholders = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1]).sort();
// Every text of a word: itself, or each form of a word that counts.
const forms = (word) => (typeof word === 'string' ? [word] : Object.entries(word).filter(([form]) => form !== 'count').map(([, text]) => text));

test('every word exists in Japanese and in English, with the same placeholders and code marks', () => {
  assert.deepEqual(kLanguages, Object.keys(kWords));
  const [ja, en] = [kWords.ja, kWords.en];
  assert.deepEqual(Object.keys(ja).sort(), Object.keys(en).sort(), 'the same keys');
  for (const key of Object.keys(en)) {
    const texts = [...forms(ja[key]), ...forms(en[key])];
    assert.ok(texts.every((text) => text.trim()), `${key} says something in both`);
    for (const text of texts) {
      assert.deepEqual(placeholders(text), placeholders(forms(en[key])[0]), `${key}: the same placeholders`);
      assert.equal(text.split('`').length, forms(en[key])[0].split('`').length, `${key}: the same code marks`);
    }
    // A word that counts has the forms its language needs, and counts a value it names.
    for (const [language, counted] of [['ja', ja[key]], ['en', en[key]]]) {
      if (typeof counted === 'string') continue;
      assert.ok(placeholders(counted.other).includes(counted.count), `${key}: counts one of its values`);
      for (const form of new Intl.PluralRules(language).resolvedOptions().pluralCategories) {
        if (form !== 'many') assert.ok(form in counted, `${key}: the ${language} form '${form}'`);
      }
    }
  }
  // No Japanese slips into the English table, and no English word stands untranslated in the
  // Japanese one (but the names of the languages and the boxes' OK).
  for (const key of Object.keys(en).filter((name) => name !== 'otherLanguage')) {
    for (const text of forms(en[key])) assert.doesNotMatch(text, /[\u3040-\u30ff\u4e00-\u9fff]/, `${key}: the English has no Japanese`);
    if (key !== 'boxOk') assert.notDeepEqual(ja[key], en[key], `${key}: the Japanese is translated`);
  }
});

test('a word that counts takes the form its number needs, in either language', () => {
  const cases = [
    ['continueDetail', { turned: 1 }, 'en', 'Last time you turned 1 page of this story.'],
    ['continueDetail', { turned: 3 }, 'en', 'Last time you turned 3 pages of this story.'],
    ['continueDetail', { turned: 0 }, 'en', 'Last time you turned 0 pages of this story.'],
    ['continueDetail', { turned: 1 }, 'ja', 'この物語は前回 1 ページめくったところで止まっています。'],
    ['continueDetail', { turned: 21 }, 'ja', 'この物語は前回 21 ページめくったところで止まっています。'],
    ['zipTooSlow', { seconds: 1 }, 'en', /^One step of reading this archive took longer than 1 second,/],
    ['zipTooSlow', { seconds: 20 }, 'en', /^One step of reading this archive took longer than 20 seconds,/],
  ];
  for (const [key, values, language, expected] of cases) {
    const said = new Phrase(key, values).in(language);
    if (expected instanceof RegExp) assert.match(said, expected);
    else assert.equal(said, expected);
  }
});

test('phrases are worded in either language, a phrase inside a phrase too', () => {
  const unreachable = new Phrase('storyUnreachable', { address: 'a.zip', detail: new Phrase('browserSaid', { detail: 'Failed to fetch' }) });
  assert.equal(unreachable.in('en'), 'The story a.zip could not be fetched: the site cannot be reached. Check the connection '
    + 'and try again. (the browser said: Failed to fetch)');
  assert.equal(unreachable.in('ja'), '物語 a.zip を取得できませんでした。サイトに接続できません。接続を確認して、もう一度お試しください。'
    + '（ブラウザーの説明: Failed to fetch）');
  assert.equal(format('{a} and {b}', { a: 1 }), '1 and {b}', 'a value not given stays a placeholder');
  assert.throws(() => new Phrase('noSuchWord'), /no words for noSuchWord/);
});

test('the language: the stored choice, else the first of the browser\'s that is Japanese or English', () => {
  const cases = [
    [null, ['ja-JP', 'en-US'], 'ja'],
    [null, ['en-US', 'ja'], 'en'],
    [null, ['fr-FR', 'ja', 'en'], 'ja'],
    [null, ['de', 'EN-gb'], 'en'],
    [null, ['ko', 'zh-TW'], 'en'],
    [null, [], 'en'],
    [null, undefined, 'en'],
    ['en', ['ja-JP'], 'en'],
    ['ja', ['en-US'], 'ja'],
    ['fr', ['ja-JP'], 'ja'],
  ];
  for (const [stored, languages, expected] of cases) {
    assert.equal(chooseLanguage(stored, languages), expected, `${stored} ${languages}`);
  }
});

test('each known message of the player\'s boxes gets its English line; others get none', () => {
  const cases = [
    ['MyScript: missing story', '『dat\\story.txt』が見つかりません。終了します。', 'The story file dat\\story.txt was not found. The player ends.'],
    ['a picture that cannot be opened', 'ファイル dat\\海.bmp は開けません.', 'The file dat\\海.bmp cannot be opened.'],
    ['a file too large', 'ファイル dat\\story.txt は大きすぎます (上限 32 MiB)', 'The file dat\\story.txt is too large (at most 32 MiB).'],
    ['an invalid bitmap', 'ビットマップイメージが不正です.', 'The picture is not a valid bitmap.'],
    ['a truncated bitmap', 'ストリームからの読み込みエラー.', 'The picture file ends too soon.'],
    ['an I/O error', 'I/O エラー (30)', 'Input or output failed (error 30).'],
    ['out of memory', 'メモリが不足しています.', 'There is not enough memory.'],
    ['unexpected, with its detail', '予期しないエラーが発生しました (vector)', 'An unexpected error happened (vector).'],
    ['unexpected', '予期しないエラーが発生しました.', 'An unexpected error happened.'],
    ['too many lines', 'text line over(max: 3)', 'A page has more than three lines of text; the line after the third is left out.'],
    ['a message it does not know', '何かが起きました。', ''],
    ['a known message inside another', '前置き: ビットマップイメージが不正です.', ''],
  ];
  for (const [name, text, english] of cases) assert.equal(explainPlayerMessage(text), english, name);
});

// The player's own messages, as its sources write them: every Japanese piece of a message (and the
// English one of the text line overflow) is part of one of the page's known messages, so a message
// reworded in the player cannot lose its English line unnoticed.
test('the known messages cover every message the player and its host write', () => {
  const literals = (text) => [...text.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((match) => match[1].replace(/\\\\/g, '\\'));
  const pieces = [
    ...literals(source('host/Errors.cpp')).filter((text) => /[^\x00-\x7f]/.test(text)),
    ...literals(source('script/MyScript.cpp')).filter((text) => /[^\x00-\x7f]/.test(text)),
    ...[...source('page/UnitCommon.cpp').matchAll(/ShowMessageBox\("([^"]*)"/g)].map((match) => match[1]),
  ];
  assert.ok(pieces.length >= 15, `the sources' messages were found (${pieces.length})`);
  for (const piece of pieces) {
    assert.ok(kPlayerMessages.some((message) => message.ja.includes(piece.trim())), `a known message holds "${piece}"`);
  }
  for (const message of kPlayerMessages) {
    assert.deepEqual(placeholders(message.ja), placeholders(message.en), `${message.ja}: the same placeholders`);
  }
});

test('every reason the archive reader gives is worded by the page', () => {
  const reasons = new Set([...source('opening/web/StoryArchive.cpp').matchAll(/Fail\("(\w+)"/g)].map((match) => match[1]));
  const worded = new Set([...source('web/page/stories.js').matchAll(/case '(\w+)':/g)].map((match) => match[1]));
  assert.ok(reasons.size >= 4, `the reader's reasons: ${[...reasons]}`);
  // A damaged archive is what the page says of any reason it does not know.
  for (const reason of reasons) assert.ok(reason === 'damaged' || worded.has(reason), reason);
});

test('every word the page\'s markup and the build name exists', () => {
  const html = source('web/page/index.html');
  const named = [...html.matchAll(/data-word(?:-label)?="([^"]+)"/g)].map((match) => match[1]);
  assert.ok(named.length > 20);
  for (const key of named) assert.ok(key in kWords.en, key);
  for (const key of ['fromFile', 'notLoaded', 'tooOld', 'noScript', 'description']) assert.ok(key in kWords.en, key);
});
