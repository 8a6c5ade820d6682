// web/localise.mjs -- writes the words that must work without the page's modules into the assembled
// site, from the one table of words (page/words.js): index.html's fallback messages (the page opened
// from a file, its scripts refused, a browser too old), the choice of language they use, the
// <noscript> text and the page's description; and the manifests, one per language, whose
// descriptions the page switches between. Run by web/assemble.cmake: node web/localise.mjs SITE
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chooseLanguage, kLanguages, kWords } from './page/words.js';
import { kLanguageStorageKey } from './page/remembered.js';

const site = process.argv[2];
if (!site) {
  console.error('usage: node web/localise.mjs SITE');
  process.exit(2);
}

const kFallbackKeys = ['fromFile', 'notLoaded', 'tooOld'];
const html = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
// JSON that may stand inside a <script> element.
const scriptJson = (value) => JSON.stringify(value).replace(/</g, '\\u003c');

const fallback = {
  storageKey: kLanguageStorageKey,
  words: Object.fromEntries(kLanguages.map((language) =>
    [language, Object.fromEntries(kFallbackKeys.map((key) => [key, kWords[language][key]]))])),
};
const fallbackScript = `{ storageKey: ${scriptJson(fallback.storageKey)}, words: ${scriptJson(fallback.words)},\n` +
  `    chooseLanguage: ${chooseLanguage.toString().replace(/\n/g, '\n    ')} }`;

const indexPath = join(site, 'index.html');
const index = readFileSync(indexPath, 'utf8')
  .replace('@FALLBACK@', () => fallbackScript)
  .replace('@DESCRIPTION@', () => html(kWords.en.description))
  .replace('@NOSCRIPT_JA@', () => html(kWords.ja.noScript))
  .replace('@NOSCRIPT_EN@', () => html(kWords.en.noScript));
const left = index.match(/@[A-Z_]+@/);
if (left) throw new Error(`index.html: ${left[0]} was not filled in`);
writeFileSync(indexPath, index);

// manifest.webmanifest in English (what the page names first), manifest-ja.webmanifest in Japanese.
const manifestPath = join(site, 'manifest.webmanifest');
const manifest = JSON.parse(readFileSync(manifestPath, 'utf8'));
for (const language of kLanguages) {
  const localised = { ...manifest, lang: language, description: kWords[language].description };
  const name = language === 'en' ? 'manifest.webmanifest' : `manifest-${language}.webmanifest`;
  writeFileSync(join(site, name), `${JSON.stringify(localised, null, 2)}\n`);
}
