// runtime/web/WebWindow.js -- the page side of the browser window backend (WebBackend.cpp): the canvas,
// the input queue, the in-page boxes, the waits that suspend the program, the shown pages, the
// reader's still-pictures choice and pace, and whether the page's controls cover the picture. Runs
// inside the module (--pre-js). The page passes:
//   Module.canvas     the canvas the picture is drawn on;
//   Module.inputArea  the element around it whose clicks and taps turn the page (default: the canvas):
//                     a press is reported where it falls in picture pixels, outside the picture too
//                     (the program takes it at the nearest edge of the picture). A touch is a tap when
//                     its one finger lifts where it came down, and a swipe when it was swept sideways
//                     at the page's own zoom (the program says what each means); a gesture of more
//                     than one finger (a pinch that zooms the page), or of one that pans the zoomed
//                     page, counts not at all. While the page is zoomed in the input area carries
//                     data-zoomed, for the scrolling parts inside it to let one finger pan too;
//   Module.boxWords   (text) => { ok, explanation }: the words of a box's button, and a line under its
//                     text in the page's language ('' for none);
//   Module.askToContinue  (page) => a promise of true to continue the story at `page`, where the
//                     reader stopped, or false to start at its first page (the program decides when
//                     to ask and which page; the page asks in its own words). None: the first page;
//   Module.state      the page's storage for what the program keeps between visits (host/web/State.cpp):
//                     read(item) (its text, or null), write(item, text) and remove(item) (true when
//                     done);
//   Module.still      the still-pictures choice at start (setStill changes it);
//   Module.autoPace   the milliseconds a character that pages turning by themselves wait, one of the
//                     program's paces (else its normal one; setAutoPace changes it).
// The canvas gets the picture's size at create and announces it with a vestrelcreate event
// ({ textHeight, autoPaces, autoPace }: the page text's cell height in picture pixels, the paces the
// program offers ({ name, milliseconds }, slow to fast) and the one in use); each frame shown is a
// vestrelframe event, each page shown a vestrelpage event ({ page, lines } in Unicode), the story so
// far a vestrelhistory event ({ first, pages: [{ page, lines }] }, the pages as the program read them,
// for the page's own view of it), and each action of the reader's that the page does itself (reading
// aloud) a vestrelaction event ({ action }). The page asks the program for the reader's other actions
// (act), the story so far and going to one of its pages included, and tells it while its own
// controls cover the picture (setCovered).
'use strict';

Module.webWindow = (() => {
  // What the program says of itself at create (WebBackend.cpp's PageFacts): the picture's size, the
  // event record, shift bits, buttons, key codes and the reader's keys.
  let facts = null;

  // The virtual-key code of a KeyboardEvent.code, or 0 for keys the program has no code for.
  function virtualKey(code) {
    let match;
    if ((match = /^Key([A-Z])$/.exec(code))) return facts.letterA + match[1].charCodeAt(0) - 'A'.charCodeAt(0);
    if ((match = /^Digit([0-9])$/.exec(code))) return facts.digit0 + Number(match[1]);
    if ((match = /^F([0-9]+)$/.exec(code)) && +match[1] >= 1 && +match[1] <= facts.functionKeys) return facts.f1 + +match[1] - 1;
    return facts.keys[code] || 0;
  }
  function shiftState(event) {
    const { shift, alt, ctrl } = facts.shift;
    return (event.shiftKey ? shift : 0) | (event.altKey ? alt : 0) | (event.ctrlKey ? ctrl : 0);
  }
  // The browser's button numbers (0 main, 1 middle, 2 secondary) as the program's. Touch and pen
  // contacts are the main button.
  function mouseButton(button) {
    const { left, right, middle, other } = facts.buttons;
    return button === 0 ? left : button === 2 ? right : button === 1 ? middle : other;
  }
  // An input event as the record the program reads (fields in its order).
  function record(values) {
    return facts.fields.map((field) => values[field] || 0);
  }

  let canvas = null;
  let inputArea = null;
  let context = null;
  const queue = [];
  let wake = null;       // resolves the wait in progress, if any
  let boxOpen = false;
  let openBox = null;    // the box's dialog while one is up
  let closed = false;    // the program has ended, or the page has left it: nothing more is drawn
  let frames = 0;
  let still = false;           // the reader's still-pictures choice
  let stillChanged = false;    // not yet reported to the program (a box does not hold it back)
  let covered = false;         // the page's controls cover the picture
  let coveredChanged = false;  // not yet reported to the program
  const listeners = [];

  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push(() => target.removeEventListener(type, handler, options));
  }

  function push(event) {
    if (boxOpen) return;  // a box is modal: the picture takes nothing meanwhile
    queue.push(event);
    if (wake) wake();
  }

  // A press anywhere in the input area is a click of the picture, reported in picture pixels where it
  // falls (the program takes a press outside the picture at its nearest edge).
  function press(event) {
    const rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    const x = Math.floor((event.clientX - rect.left) * canvas.width / rect.width);
    const y = Math.floor((event.clientY - rect.top) * canvas.height / rect.height);
    push(record({ type: facts.types.mouseDown, button: mouseButton(event.button), shift: shiftState(event), x, y }));
  }

  // The fingers on the input area, and the stroke of the one that came down alone (where, in client
  // pixels), as long as no other finger joined it and the browser did not take it (a pinch, a pan of
  // the zoomed page, a scroll of a part that scrolls).
  const fingers = new Set();
  let stroke = null;
  // On screen, a tap moves less than this; a swipe goes this far sideways, twice as far as up or down.
  const kTapTravel = 10;
  const kSwipeTravel = 48;
  const zoom = () => (window.visualViewport ? window.visualViewport.scale : 1);
  const zoomedIn = () => zoom() > 1.01;

  // A mouse or a pen turns the page as it presses, as on the desktop; a finger as it lifts.
  function onPointerDown(event) {
    event.preventDefault();
    if (event.pointerType !== 'touch') {
      press(event);
      return;
    }
    fingers.add(event.pointerId);
    stroke = fingers.size === 1 ? { id: event.pointerId, x: event.clientX, y: event.clientY } : null;
  }

  // A finger's stroke ended: barely moved, a tap (a click of the picture); swept sideways at the page's
  // own zoom, a swipe; else nothing (a finger looking around the zoomed picture).
  function onPointerUp(event) {
    if (!fingers.delete(event.pointerId)) return;
    const ended = stroke && stroke.id === event.pointerId ? stroke : null;
    stroke = null;
    if (!ended) return;
    const dx = (event.clientX - ended.x) * zoom();
    const dy = (event.clientY - ended.y) * zoom();
    if (Math.hypot(dx, dy) < kTapTravel) {
      press(event);
    } else if (!zoomedIn() && Math.abs(dx) >= kSwipeTravel && Math.abs(dx) >= 2 * Math.abs(dy)) {
      push(record({ type: facts.types.swipe, swipe: Math.sign(dx) }));
    }
  }

  function onPointerCancel(event) {
    fingers.delete(event.pointerId);
    if (stroke && stroke.id === event.pointerId) stroke = null;
  }

  // At the page's own zoom the browser takes two fingers only (a pinch), so that one finger's strokes
  // are the page's; zoomed in, one finger pans the view too (no double-tap zoom either way).
  function followZoom() {
    const zoomed = zoomedIn();
    inputArea.style.touchAction = zoomed ? 'manipulation' : 'pinch-zoom';
    inputArea.toggleAttribute('data-zoomed', zoomed);
  }

  // Whether a key pressed with the focus on `target` is meant for the picture: the input area or the
  // page itself, not a control or a dialog of the page (a menu button in the input area included).
  function forThePicture(target) {
    if (!target || target === document.body || target === document.documentElement) return true;
    return inputArea.contains(target) && !target.closest('button, input, select, textarea, a[href], dialog, [contenteditable]');
  }

  function onKeyDown(event) {
    if (boxOpen) return;
    const key = virtualKey(event.code);
    if (key === 0) return;
    // The reader's keys act only while the picture (or nothing) has the focus and the page has not
    // taken the key itself; then the browser must not act on them (Space would scroll).
    const reader = !event.defaultPrevented && forThePicture(event.target);
    if (reader && facts.readerKeys.includes(key)) event.preventDefault();
    // The program drops the keys that would enter menu mode; the browser must not act on them either.
    if (facts.menuModeKeys.includes(key)) event.preventDefault();
    push(record({ type: facts.types.keyDown, shift: shiftState(event), key, repeat: event.repeat ? 1 : 0, reader: reader ? 1 : 0 }));
  }

  // A turn of the wheel over the input area is one notch a gesture: a mouse's notch, or a trackpad's
  // swipe (its many small turns), however far it goes, so one swipe turns one page; a gesture ends at
  // the program's pause. Ctrl with the wheel is the browser's zoom.
  const kNotchPixels = 50;
  let wheelTravel = 0;
  let wheelNotched = false;
  let wheelPause = null;
  function gestureGoesOn() {
    clearTimeout(wheelPause);
    wheelPause = setTimeout(() => {
      wheelTravel = 0;
      wheelNotched = false;
    }, facts.wheelPauseMs);
  }
  function onWheel(event) {
    if (event.ctrlKey) return;
    event.preventDefault();
    if (boxOpen) return;
    const pixels = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 800 : 1;
    wheelTravel += event.deltaY * pixels;
    gestureGoesOn();
    if (wheelNotched || Math.abs(wheelTravel) < kNotchPixels) return;
    wheelNotched = true;
    push(record({ type: facts.types.wheel, notches: Math.sign(wheelTravel) }));
  }

  let autoPace = 0;
  let pageBeingRead = false;
  const knownPace = (milliseconds) => facts.autoPaces.some((pace) => pace.milliseconds === milliseconds);

  // The box: a modal dialog with the caption, the text and OK, which Return and Escape also press.
  function box(text, caption, error) {
    return new Promise((resolve) => {
      const dialog = document.createElement('dialog');
      dialog.className = error ? 'vestrel-box vestrel-box-error' : 'vestrel-box';
      dialog.setAttribute('aria-labelledby', 'vestrel-box-caption');
      const words = Module.boxWords ? Module.boxWords(text) : { ok: 'OK', explanation: '' };
      const title = document.createElement('h2');
      title.id = 'vestrel-box-caption';
      title.textContent = caption;
      const message = document.createElement('p');
      message.className = 'vestrel-box-text';
      message.lang = 'ja';
      message.textContent = text;
      dialog.append(title, message);
      if (words.explanation) {
        const explanation = document.createElement('p');
        explanation.className = 'vestrel-box-explanation';
        explanation.lang = document.documentElement.lang;
        explanation.textContent = words.explanation;
        dialog.append(explanation);
      }
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = words.ok;
      dialog.append(ok);
      document.body.append(dialog);
      openBox = dialog;
      boxOpen = true;
      queue.length = 0;
      let dismissed = false;
      const close = () => {
        if (dismissed) return;
        dismissed = true;
        dialog.remove();
        openBox = null;
        boxOpen = false;
        queue.length = 0;
        resolve();
      };
      ok.addEventListener('click', close);
      dialog.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' || event.key === 'Escape') {
          event.preventDefault();
          close();
        }
      });
      // Escape may also arrive as the dialog's own cancel request.
      dialog.addEventListener('cancel', (event) => {
        event.preventDefault();
        close();
      });
      dialog.showModal();
      ok.focus();
    });
  }

  return {
    create(caption, programFacts) {
      facts = programFacts;
      canvas = Module.canvas;
      inputArea = Module.inputArea || canvas;
      still = Boolean(Module.still);
      autoPace = knownPace(Module.autoPace) ? Module.autoPace : facts.defaultAutoPace;
      canvas.width = facts.width;
      canvas.height = facts.height;
      context = canvas.getContext('2d', { alpha: false });
      // Pinch-zoom stays the browser's (a reader enlarges the picture with two fingers), and panning
      // while zoomed in; no other gesture of the browser's takes a touch from the page.
      followZoom();
      if (window.visualViewport) listen(window.visualViewport, 'resize', followZoom);
      listen(inputArea, 'pointerdown', onPointerDown);
      listen(inputArea, 'pointerup', onPointerUp);
      listen(inputArea, 'pointercancel', onPointerCancel);
      listen(inputArea, 'contextmenu', (event) => event.preventDefault());
      listen(inputArea, 'wheel', onWheel, { passive: false });
      listen(window, 'keydown', onKeyDown);
      document.title = caption;
      canvas.dispatchEvent(new CustomEvent('vestrelcreate', {
        detail: { textHeight: facts.textHeight, autoPaces: facts.autoPaces, autoPace },
      }));
    },
    setTitle(caption) {
      document.title = caption;
    },
    // Writes the oldest input event into the int fields at `pointer` (a change of the
    // still-pictures choice, then of the cover, first); 0 when there is none.
    poll(pointer) {
      let event = null;
      if (stillChanged) {
        event = record({ type: facts.types.stillPictures });
        stillChanged = false;
      } else if (coveredChanged) {
        event = record({ type: facts.types.pictureCovered });
        coveredChanged = false;
      } else {
        event = queue.shift();
      }
      if (!event) return 0;
      HEAP32.set(event, pointer >> 2);
      return 1;
    },
    // Resolves when input arrives or after timeoutMs (never, for a negative timeout, or once the
    // window is closed: a program the page has left stays suspended until it is dropped).
    wait(timeoutMs) {
      if (closed) return new Promise(() => {});
      if (queue.length > 0 || stillChanged || coveredChanged) return Promise.resolve();
      return new Promise((resolve) => {
        let timer = null;
        wake = () => {
          wake = null;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      });
    },
    box,
    // The question whether to continue the story at `page`, modal as a box: the picture takes nothing
    // meanwhile.
    async askToContinue(page) {
      if (closed || !Module.askToContinue) return false;
      boxOpen = true;
      queue.length = 0;
      try {
        return Boolean(await Module.askToContinue(page));
      } finally {
        boxOpen = false;
        queue.length = 0;
      }
    },
    fill(grey) {
      if (!context || closed) return;
      context.fillStyle = `rgb(${grey}, ${grey}, ${grey})`;
      context.fillRect(0, 0, canvas.width, canvas.height);
    },
    present(pointer, x, y, width, height) {
      if (!context || closed) return;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), x, y);
      frames += 1;
      canvas.dispatchEvent(new CustomEvent('vestrelframe', { detail: { frame: frames } }));
    },
    // The reader's still-pictures choice, which the program asks for at start and after a change.
    still() {
      return still;
    },
    setStill(on) {
      if (closed || Boolean(on) === still) return;
      still = Boolean(on);
      stillChanged = true;
      if (wake) wake();
    },
    // Whether the page's own controls (its menu, its story so far) cover the picture, which the
    // program asks after a change: pages turning by themselves wait meanwhile.
    covered() {
      return covered;
    },
    setCovered(on) {
      if (closed || Boolean(on) === covered) return;
      covered = Boolean(on);
      coveredChanged = true;
      if (wake) wake();
    },
    // A story's page has been shown: its number and its lines, for the web page's live region.
    storyPageShown(page, lines) {
      if (closed) return;
      canvas.dispatchEvent(new CustomEvent('vestrelpage', { detail: { page, lines } }));
    },
    // An action of the reader's that the page's controls ask the program for (an action name of
    // ReaderInput.h: 'backPage', 'toggleAuto', 'openHistory'; 'goToPage' with the page of the story so
    // far to go to); false when the program knows no such action.
    act(name, page = 0) {
      if (closed || !facts || !(name in facts.actions)) return false;
      const number = Math.min(Math.max(0, Math.floor(Number(page)) || 0), 0x7fffffff);
      push(record({ type: facts.types.action, action: facts.actions[name], page: number }));
      return true;
    },
    // The wheel's gesture has done its action on the page (it closed the page's story so far): the
    // rest of it turns no page.
    wheelUsed() {
      if (!facts) return;
      wheelNotched = true;
      gestureGoesOn();
    },
    // The story so far, as the program hands it when the reader asks for it.
    storySoFar(first, pages) {
      if (closed) return;
      canvas.dispatchEvent(new CustomEvent('vestrelhistory', { detail: { first, pages } }));
    },
    // The action names of the program's key table, wheel and press in a mode ('reading' or
    // 'history'), for the page's own views that take the same input; '' for none. A key-down's action
    // holds its shift keys and whether it is held down repeating as the program's rule has it.
    keyAction(event, mode) {
      if (!facts) return '';
      const repeat = event.repeat ? 1 : 0;
      return facts.modes[mode].keys[`${virtualKey(event.code)} ${shiftState(event)} ${repeat}`] || '';
    },
    wheelAction(event, mode) {
      if (!facts || event.deltaY === 0) return '';
      return event.deltaY > 0 ? facts.modes[mode].wheelDown : facts.modes[mode].wheelUp;
    },
    pressAction(mode) {
      return facts ? facts.modes[mode].press : '';
    },
    // Whether pages turn by themselves, as the program says (a vestrelauto event { on } for the page).
    autoTurning(on) {
      if (closed) return;
      canvas.dispatchEvent(new CustomEvent('vestrelauto', { detail: { on: Boolean(on) } }));
    },
    // An action the web page does itself, which the program passes on (the reader's key or wheel asked).
    webPageAction(name) {
      if (closed) return;
      canvas.dispatchEvent(new CustomEvent('vestrelaction', { detail: { action: name } }));
    },
    // The pace of pages turning by themselves (one of the program's, by its milliseconds a
    // character; another is ignored), and whether the page's text is still being read aloud (they
    // wait until it has been read).
    autoPace() {
      return autoPace;
    },
    setAutoPace(milliseconds) {
      if (facts && knownPace(milliseconds)) autoPace = milliseconds;
    },
    pageBeingRead() {
      return pageBeingRead;
    },
    setPageBeingRead(reading) {
      pageBeingRead = Boolean(reading);
    },
    // Detaches from the page for good, once the program has ended or the page leaves it.
    close() {
      closed = true;
      if (openBox) openBox.remove();
      for (const remove of listeners.splice(0)) remove();
      queue.length = 0;
      wake = null;
    },
  };
})();
