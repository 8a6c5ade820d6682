// web/page/language.js -- the page in the reader's language: every element marked data-word="key"
// (its text, with values from data-word-values) or data-word-label="key" (its aria-label) worded from
// words.js, and worded again when the reader switches, as is text shown as a phrase (show);
// <html lang>, the page's description and its manifest follow.
import { Phrase, chooseLanguage, format, kWords } from './words.js';

let language = 'en';
let remembered = null;
// The phrase each element shows, where it shows one that is not its static data-word.
const phrases = new WeakMap();
const listeners = [];

export const currentLanguage = () => language;

// A word of the page in its language now.
export function word(key, values = {}) {
  return format(kWords[language][key], values, language);
}

// A phrase or plain text as the reader reads it now.
export function wording(said) {
  return said instanceof Phrase ? said.in(language) : String(said);
}

// Text in which `code` marks code, as nodes: code in <code>, the rest as text.
function withCode(text) {
  return text.split('`').map((part, i) => {
    if (i % 2 === 0) return document.createTextNode(part);
    const code = document.createElement('code');
    code.textContent = part;
    return code;
  });
}

function applyTo(element) {
  const said = phrases.get(element);
  if (said) {
    element.textContent = wording(said);
  } else if (element.dataset.word) {
    const values = element.dataset.wordValues ? JSON.parse(element.dataset.wordValues) : {};
    element.replaceChildren(...withCode(word(element.dataset.word, values)));
  }
  if (element.dataset.wordLabel) element.setAttribute('aria-label', word(element.dataset.wordLabel));
}

// Shows `said` (a Phrase, or plain text) in an element: a phrase in the page's language now and
// after a switch.
export function show(element, said) {
  if (said instanceof Phrase) {
    phrases.set(element, said);
    element.dataset.phrase = said.key;
  } else {
    phrases.delete(element);
    delete element.dataset.phrase;
  }
  element.textContent = wording(said);
}

// Words every marked element of `root`.
export function applyWords(root = document) {
  for (const element of root.querySelectorAll('[data-word], [data-word-label], [data-phrase]')) applyTo(element);
}

function apply() {
  const html = document.documentElement;
  html.lang = language;
  document.querySelector('meta[name="description"]')?.setAttribute('content', word('description'));
  document.querySelector('link[rel="manifest"]')
    ?.setAttribute('href', language === 'en' ? 'manifest.webmanifest' : `manifest-${language}.webmanifest`);
  // A switch names the other language in that language.
  const other = language === 'ja' ? 'en' : 'ja';
  for (const button of document.querySelectorAll('.switch-language')) button.lang = other;
  applyWords();
  for (const listener of listeners) listener(language);
}

// Hears of each switch, after the page's words have been worded again.
export function onLanguageChange(listener) {
  listeners.push(listener);
}

// The language from the reader's stored choice or the browser's languages; the switches wired.
export function setUpLanguage(store) {
  remembered = store;
  language = chooseLanguage(store.language(), navigator.languages || [navigator.language]);
  for (const button of document.querySelectorAll('.switch-language')) {
    button.addEventListener('click', () => switchLanguage(language === 'ja' ? 'en' : 'ja'));
  }
  apply();
}

export function switchLanguage(to) {
  language = to;
  if (remembered) remembered.setLanguage(to);
  apply();
}
