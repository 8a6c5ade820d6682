// runtime/web/WebWindow.js -- the page side of the browser window backend (WebBackend.cpp): the canvas,
// the input queue, the in-page boxes, the waits that suspend the program, the shown pages and the
// reader's still-pictures choice. Runs inside the module (--pre-js). The page passes:
//   Module.canvas     the canvas the picture is drawn on;
//   Module.inputArea  the element around it whose clicks and taps turn the page (default: the canvas):
//                     a press outside the picture counts at the nearest edge of the picture; a touch
//                     counts when its one finger lifts, and a gesture of more than one finger (a
//                     pinch that zooms the page) counts not at all;
//   Module.boxWords   (text) => { ok, explanation }: the words of a box's button, and a line under its
//                     text in the page's language ('' for none);
//   Module.still      the still-pictures choice at start (setStill changes it).
// The canvas gets the picture's size at create and announces it with a vestrelcreate event ({ textHeight },
// the page text's cell height in picture pixels); each frame shown is a vestrelframe event, each page
// shown a vestrelpage event ({ page, lines } in Unicode).
'use strict';

Module.webWindow = (() => {
  // The keys that turn the page, as a click does, while the picture area (or nothing) has the focus.
  const kTurnKeys = ['Space', 'Enter', 'NumpadEnter', 'ArrowRight', 'PageDown'];

  // What the program says of itself at create (WebBackend.cpp's PageFacts): the picture's size, the
  // event record, shift bits, buttons and key codes.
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

  const clamp = (value, size) => Math.min(Math.max(value, 0), size - 1);

  // A press anywhere in the input area is a click of the picture, at the nearest point of it.
  function press(event) {
    const rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    const x = clamp(Math.floor((event.clientX - rect.left) * canvas.width / rect.width), canvas.width);
    const y = clamp(Math.floor((event.clientY - rect.top) * canvas.height / rect.height), canvas.height);
    push(record({ type: facts.types.mouseDown, button: mouseButton(event.button), shift: shiftState(event), x, y }));
  }

  // The fingers on the input area, and the one whose lift is a tap: a finger that came down alone and
  // was neither joined by another nor taken by the browser (a pan of the zoomed page, a scroll).
  const fingers = new Set();
  let tapFinger = null;

  // A mouse or a pen turns the page as it presses, as on the desktop; a finger as it lifts.
  function onPointerDown(event) {
    event.preventDefault();
    if (event.pointerType !== 'touch') {
      press(event);
      return;
    }
    fingers.add(event.pointerId);
    tapFinger = fingers.size === 1 ? event.pointerId : null;
  }

  function onPointerUp(event) {
    if (!fingers.delete(event.pointerId)) return;
    if (event.pointerId === tapFinger) press(event);
    tapFinger = null;
  }

  function onPointerCancel(event) {
    fingers.delete(event.pointerId);
    if (event.pointerId === tapFinger) tapFinger = null;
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
    if (key !== 0) {
      // The program drops the keys that would enter menu mode; the browser must not act on them either.
      if (facts.menuModeKeys.includes(key)) event.preventDefault();
      push(record({ type: facts.types.keyDown, shift: shiftState(event), key }));
    }
    // A key that turns the page is a click of the picture's centre; held down, it turns one page.
    if (kTurnKeys.includes(event.code) && !event.repeat && !event.defaultPrevented && forThePicture(event.target)) {
      event.preventDefault();
      push(record({ type: facts.types.mouseDown, button: facts.buttons.left, x: canvas.width >> 1, y: canvas.height >> 1 }));
    }
  }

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
      canvas.width = facts.width;
      canvas.height = facts.height;
      context = canvas.getContext('2d', { alpha: false });
      // Pinch-zoom stays the browser's (a reader enlarges the picture with two fingers); no other
      // gesture of the browser's takes a touch from the page.
      inputArea.style.touchAction = 'pinch-zoom';
      listen(inputArea, 'pointerdown', onPointerDown);
      listen(inputArea, 'pointerup', onPointerUp);
      listen(inputArea, 'pointercancel', onPointerCancel);
      listen(inputArea, 'contextmenu', (event) => event.preventDefault());
      listen(window, 'keydown', onKeyDown);
      document.title = caption;
      canvas.dispatchEvent(new CustomEvent('vestrelcreate', { detail: { textHeight: facts.textHeight } }));
    },
    setTitle(caption) {
      document.title = caption;
    },
    // Writes the oldest input event into the six int fields at `pointer` (a change of the
    // still-pictures choice first); 0 when there is none.
    poll(pointer) {
      let event = queue.shift();
      if (stillChanged) {
        if (event) queue.unshift(event);
        event = record({ type: facts.types.stillPictures });
        stillChanged = false;
      }
      if (!event) return 0;
      HEAP32.set(event, pointer >> 2);
      return 1;
    },
    // Resolves when input arrives or after timeoutMs (never, for a negative timeout, or once the
    // window is closed: a program the page has left stays suspended until it is dropped).
    wait(timeoutMs) {
      if (closed) return new Promise(() => {});
      if (queue.length > 0 || stillChanged) return Promise.resolve();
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
    // A page has been shown: its number and its lines, for the page's live region and history.
    pageShown(page, lines) {
      if (closed) return;
      canvas.dispatchEvent(new CustomEvent('vestrelpage', { detail: { page, lines } }));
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
