// web/page/beneath.js -- the page's lines as real text beneath the picture, where the picture shows
// its own text too small to read (a phone in portrait): at the reader's size (remembered), in the
// face the story's text is drawn in once the page has it, else the system's Japanese face. The
// picture keeps its text; only the space around it changes. Also each line in its own language,
// wherever the page shows lines.
import { kDefaultTextSize, kTextSizes, lineLanguage, needsLinesBeneath } from './lines.js';
import { word } from './language.js';

const $ = (id) => document.getElementById(id);
// The name under which the story's face is known to the page's styles (style.css names it first).
const kStoryFaceName = 'Vestrel story text';

let remembered = null;
let textHeight = 0;

// Shows `lines` in `element`, each in its own language: as paragraphs (`tag` 'p') or as spans
// with a line break between them (read as one text).
export function showLines(element, lines, tag = 'span') {
  const nodes = [];
  lines.forEach((line, i) => {
    if (i > 0 && tag === 'span') nodes.push(document.createTextNode('\n'));
    const node = document.createElement(tag);
    const language = lineLanguage(line);
    if (language) node.lang = language;
    node.textContent = line;
    nodes.push(node);
  });
  element.replaceChildren(...nodes);
}

// The reader's text size in CSS pixels, for the lines beneath and the story so far.
export const textSize = () => remembered.textSize(kTextSizes[0], kTextSizes[kTextSizes.length - 1]) ?? kDefaultTextSize;

function applyTextSize() {
  $('page-lines').style.setProperty('--text-size', `${textSize()}px`);
  $('menu-text-size').value = String(textSize());
}

// The lines beneath show while the picture's text is too small to read; the stage is told how tall
// they are, so that the picture and they fit together (style.css).
function fitLines() {
  const canvas = $('screen');
  const shown = needsLinesBeneath({ textHeight, pictureWidth: canvas.width, shownWidth: canvas.getBoundingClientRect().width });
  $('stage').classList.toggle('lines-beneath', shown);
  $('menu-text-size-choice').hidden = !shown;
}

// Fills a <select> with one option for each of `values`, worded by `label`, and chooses `chosen`.
export function fillChoices(select, values, label, chosen) {
  select.replaceChildren(...values.map((value) => {
    const option = document.createElement('option');
    option.value = String(value);
    option.textContent = label(value);
    return option;
  }));
  select.value = String(chosen);
}

function sizeChoices() {
  fillChoices($('menu-text-size'), kTextSizes, (size) => word('textSizeChoice', { size }), textSize());
  applyTextSize();
}

// The families of the face's pieces loaded so far, by piece.
const pieceFamilies = new Map();

// Makes the story's face the first face of the text beneath: the pieces of it the story's text needs
// ({ name, bytes } each), a family for each, listed in their order, so that each character comes from
// the piece that holds it (and what none holds from the system's Japanese face).
export async function useStoryFace(pieces) {
  try {
    const families = [];
    for (const { name, bytes } of pieces) {
      if (!pieceFamilies.has(name)) {
        const family = `${kStoryFaceName} ${name}`;
        document.fonts.add(await new FontFace(family, bytes).load());
        pieceFamilies.set(name, family);
      }
      families.push(`"${pieceFamilies.get(name)}"`);
    }
    $('page-lines').style.setProperty('--story-faces', families.join(', ') || `"${kStoryFaceName}"`);
  } catch (error) {
    console.warn('The text beneath the picture stays in the system\'s face:', error.message);
  }
}

// Wires the text beneath once: `store` keeps the reader's size; `onLanguageChange` hears of each switch
// of the page's language.
export function setUpLinesBeneath({ store, onLanguageChange }) {
  remembered = store;
  const canvas = $('screen');
  canvas.addEventListener('vestrelcreate', ({ detail }) => {
    textHeight = detail?.textHeight || 0;
    fitLines();
  });
  new ResizeObserver(fitLines).observe(canvas);
  new ResizeObserver(() => {
    $('stage').style.setProperty('--lines-height', `${$('page-lines').offsetHeight}px`);
  }).observe($('page-lines'));
  $('menu-text-size').addEventListener('change', (event) => {
    remembered.setTextSize(Number(event.target.value));
    applyTextSize();
  });
  sizeChoices();
  onLanguageChange(sizeChoices);
}

// A page shown: its lines beneath the picture (none for a page without text).
export function showLinesBeneath(lines) {
  showLines($('page-lines'), lines, 'p');
}
