// web/page/stage-menu.js -- the stage's menu, opening upward from its button at the lower edge of the
// picture's strip: opened and closed by its button, closed by Escape and by a press anywhere else
// (which then turns no page); its own presses never turn a page.
const $ = (id) => document.getElementById(id);

export const menuOpen = () => !$('menu-panel').hidden;

function openMenu() {
  $('menu-panel').hidden = false;
  $('menu-button').setAttribute('aria-expanded', 'true');
  $('menu-panel').querySelector('button:not([hidden])').focus();
}

// Closes the menu, giving its button the focus unless `focus` is false (the reader went elsewhere).
export function closeMenu({ focus = true } = {}) {
  if (!menuOpen()) return;
  $('menu-panel').hidden = true;
  $('menu-button').setAttribute('aria-expanded', 'false');
  if (focus) $('menu-button').focus();
}

// Wires the menu once; `onCoverChange` hears it open and close (it covers the picture while open).
export function setUpMenu({ onCoverChange }) {
  $('menu-button').addEventListener('click', () => (menuOpen() ? closeMenu() : openMenu()));
  new MutationObserver(onCoverChange).observe($('menu-panel'), { attributes: true, attributeFilter: ['hidden'] });
  // The menu's presses are the menu's, never a page turn (the strip around its button is the stage's);
  // with the menu open, a press elsewhere closes it and turns no page.
  const inMenu = (target) => $('menu-button').contains(target) || $('menu-panel').contains(target);
  for (const part of [$('menu-button'), $('menu-panel')]) part.addEventListener('pointerdown', (event) => event.stopPropagation());
  document.addEventListener('pointerdown', (event) => {
    if (!menuOpen() || inMenu(event.target)) return;
    event.stopPropagation();
    event.preventDefault();
    closeMenu({ focus: false });
  }, { capture: true });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && menuOpen()) {
      event.preventDefault();
      closeMenu();
    }
  });
}
