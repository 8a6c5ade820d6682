// web/page/lines.js -- a page's lines as the page shows them apart from the picture: the language of
// each line, whether the picture's own text shows too small to read (the lines then show beneath the
// picture too), and the sizes the reader may choose for them. No DOM: Node tests it as it is.

// Characters of Japanese writing (kana, kanji, half-width katakana).
const kJapanese = /[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff\uff66-\uff9f]/;
const kLatinLetter = /[A-Za-z\u00c0-\u024f]/;

// The language of a line, for a screen reader and the text beneath: 'ja' for a line with Japanese
// writing, 'en' for one written in Latin letters alone, '' for neither (digits and signs, which the
// page's language reads well enough).
export function lineLanguage(line) {
  if (kJapanese.test(line)) return 'ja';
  return kLatinLetter.test(line) ? 'en' : '';
}

// Below this size in CSS pixels the picture's text is too small to read comfortably.
export const kReadableSize = 14;

// The sizes of the text beneath the picture, in CSS pixels: the default first, up to twice it.
export const kTextSizes = [16, 20, 24, 28, 32];
export const kDefaultTextSize = kTextSizes[0];

// Whether the picture's text (its cell `textHeight` picture pixels high) shows smaller than readable
// when the picture, `pictureWidth` pixels wide, is shown `shownWidth` CSS pixels wide. Nothing is
// known before the player has said its text height.
export function needsLinesBeneath({ textHeight, pictureWidth, shownWidth }) {
  if (!(textHeight > 0 && pictureWidth > 0 && shownWidth > 0)) return false;
  return (textHeight * shownWidth) / pictureWidth < kReadableSize;
}
