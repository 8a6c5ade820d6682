// web/page/history.js -- the story so far on the page: the pages the program hands over when the reader
// asks for it (the newest the program keeps of pages 1 to the one shown, as the reader saw them, with a
// note for the pages left out), at the reader's text size, each page's number a button that goes back
// to that page through the program. It takes the program's history keys, wheel and press (the arrows
// and Page Up and Down scroll, Left and Right move between the pages' buttons, Escape and H close it,
// so do the wheel past its end and a press beside it), as the program's own table says; the picture
// has the focus again once it is closed.
import { showLines, textSize } from './beneath.js';
import { show } from './language.js';
import { phrase } from './words.js';

const $ = (id) => document.getElementById(id);

let player = null;

// One page of the story so far: its number, a button that goes to it, then its lines (a page without
// text says so).
function pageEntry({ page, lines }) {
  const entry = document.createElement('section');
  entry.className = 'history-page';
  const title = document.createElement('h3');
  const go = document.createElement('button');
  go.type = 'button';
  go.className = 'history-go';
  go.dataset.page = String(page);
  show(go, phrase('historyPage', { page }));
  title.append(go);
  const text = document.createElement('p');
  if (lines.length === 0) {
    text.className = 'no-text';
    show(text, phrase('noText'));
  } else {
    showLines(text, lines);
  }
  entry.append(title, text);
  return entry;
}

const pageButtons = () => [...$('history-pages').querySelectorAll('button.history-go')];

// The story so far from the program: `pages` from page `first` on.
function open({ first, pages }) {
  const dialog = $('history');
  const list = $('history-pages');
  const entries = pages.map(pageEntry);
  if (entries.length === 0) {
    const empty = document.createElement('p');
    show(empty, phrase('historyEmpty'));
    entries.push(empty);
  } else if (first > 1) {
    const note = document.createElement('p');
    note.className = 'history-note';
    show(note, phrase('historyLeftOut', { pages: first - 1 }));
    entries.unshift(note);
  }
  list.replaceChildren(...entries);
  list.style.setProperty('--text-size', `${textSize()}px`);
  if (!dialog.open) dialog.showModal();
  // The newest page in view and chosen: Enter goes back to it, Left and Right choose another.
  list.scrollTop = list.scrollHeight;
  const buttons = pageButtons();
  if (buttons.length > 0) buttons[buttons.length - 1].focus({ preventScroll: true });
  else list.focus();
}

// Closes the story so far; the picture has the focus again, so the next key turns the page.
export function closeHistory() {
  if ($('history').open) $('history').close();
}

// The page button that has the focus, or the one `by` buttons from it (none before the first).
function moveAmongPages(by) {
  const buttons = pageButtons();
  const at = buttons.indexOf(document.activeElement);
  const next = buttons[at < 0 ? buttons.length - 1 : Math.min(Math.max(at + by, 0), buttons.length - 1)];
  if (next) next.focus();
}

// A page button scrolled out of view gives the focus to the nearest one in view, so Enter goes to a
// page the reader can see.
function keepChoiceInView() {
  const list = $('history-pages');
  const focused = document.activeElement;
  if (!focused || !focused.classList.contains('history-go')) return;
  const view = list.getBoundingClientRect();
  const inView = (button) => {
    const box = button.getBoundingClientRect();
    return box.bottom > view.top && box.top < view.bottom;
  };
  if (inView(focused)) return;
  const visible = pageButtons().filter(inView);
  if (visible.length === 0) return;
  const above = focused.getBoundingClientRect().bottom <= view.top;
  (above ? visible[0] : visible[visible.length - 1]).focus({ preventScroll: true });
}

// Wires the story so far once; `playing()` is the player in play, or null.
export function setUpHistory(playing) {
  const dialog = $('history');
  const list = $('history-pages');
  $('screen').addEventListener('vestrelhistory', ({ detail }) => open(detail));
  const line = () => parseFloat(getComputedStyle(list).lineHeight) || 24;
  const scrolls = {
    scrollUp: () => -line(), scrollDown: () => line(),
    pageUp: () => -list.clientHeight * 0.9, pageDown: () => list.clientHeight * 0.9,
  };
  dialog.addEventListener('keydown', (event) => {
    player = playing();
    const action = player ? player.webWindow.keyAction(event, 'history') : '';
    if (action === 'closeHistory') {
      event.preventDefault();
      closeHistory();
    } else if (action in scrolls) {
      event.preventDefault();
      list.scrollBy({ top: scrolls[action]() });
    } else if (action === 'chooseEarlierPage' || action === 'chooseLaterPage') {
      event.preventDefault();
      moveAmongPages(action === 'chooseEarlierPage' ? -1 : 1);
    }
    // Enter on a page's button presses it, as the browser does.
  });
  list.addEventListener('scroll', keepChoiceInView);
  list.addEventListener('click', (event) => {
    const go = event.target.closest('button.history-go');
    if (!go) return;
    player = playing();
    closeHistory();
    if (player) player.webWindow.act('goToPage', Number(go.dataset.page));
  });
  // The wheel and a press act as the program says they do in its story so far: turned down, the wheel
  // scrolls (the browser's own scrolling) or closes it once its end is in view, and the rest of that
  // turn of the wheel turns no page; a press on the backdrop (it lands on the dialog itself) closes it.
  dialog.addEventListener('wheel', (event) => {
    player = playing();
    const action = player ? player.webWindow.wheelAction(event, 'history') : '';
    const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 1;
    if (!(action === 'scrollDownOrClose' && atEnd)) return;
    closeHistory();
    player.webWindow.wheelUsed();
  });
  dialog.addEventListener('click', (event) => {
    if (event.target !== dialog) return;
    player = playing();
    if (!player || player.webWindow.pressAction('history') === 'closeHistory') closeHistory();
  });
  $('history-close').addEventListener('click', closeHistory);
  // Closed while a story plays, the picture has the focus (not when the story has left the stage).
  dialog.addEventListener('close', () => {
    if (playing()) $('screen').focus({ preventScroll: true });
  });
}
