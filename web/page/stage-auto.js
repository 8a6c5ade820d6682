// web/page/stage-auto.js -- pages turning by themselves on the stage: the program says when they start
// and stop (the menu's entry pressed or not, the mark beside the menu shown or not) and which paces it
// offers (at create, slow to fast); the menu asks it to start or stop them, and offers its paces
// whether they turn or not, the reader's choice remembered.
import { fillChoices } from './beneath.js';
import { onLanguageChange, word } from './language.js';
import { closeMenu } from './stage-menu.js';

const $ = (id) => document.getElementById(id);

let autoPaces = [];  // { name, milliseconds }, slow to fast

export function followAuto(on) {
  $('menu-auto').setAttribute('aria-pressed', String(on));
  $('auto-mark').hidden = !on;
}

function offerPaces(chosen) {
  const label = (milliseconds) => word(`autoPace.${autoPaces.find((pace) => pace.milliseconds === milliseconds).name}`);
  fillChoices($('menu-auto-pace'), autoPaces.map((pace) => pace.milliseconds), label, chosen);
}

// Wires the menu's entries once: `store` keeps the reader's pace, `playing()` is the player in play
// or null. The menu's page before is here too: it asks the program, as the start and stop do.
export function setUpAuto({ store, playing }) {
  $('screen').addEventListener('vestrelauto', ({ detail }) => followAuto(detail.on));
  $('screen').addEventListener('vestrelcreate', ({ detail }) => {
    autoPaces = detail?.autoPaces || [];
    offerPaces(detail?.autoPace);
  });
  $('menu-auto').addEventListener('click', () => {
    playing()?.webWindow.act('toggleAuto');
    closeMenu();
  });
  $('menu-auto-pace').addEventListener('change', (event) => {
    store.setAutoPace(Number(event.target.value));
    playing()?.webWindow.setAutoPace(Number(event.target.value));
  });
  $('menu-back-page').addEventListener('click', () => {
    playing()?.webWindow.act('backPage');
  });
  onLanguageChange(() => offerPaces(Number($('menu-auto-pace').value)));
  followAuto(false);
}
