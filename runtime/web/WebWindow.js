// runtime/web/WebWindow.js -- the page side of the browser window backend (WebBackend.cpp): the canvas,
// the input queue, the in-page boxes and the waits that suspend the program. Runs inside the
// module (--pre-js); the page passes the canvas as Module.canvas.
'use strict';

Module.webWindow = (() => {
  const kWidth = 600;
  const kHeight = 400;
  const kMouseDown = 1;
  const kKeyDown = 2;
  const kShift = 1, kAlt = 2, kCtrl = 4;
  const kVkAlt = 18, kVkF10 = 121;

  // Windows virtual-key codes of the keys the program knows, by KeyboardEvent.code.
  const kNamedKeys = {
    AltLeft: 18, AltRight: 18, ShiftLeft: 16, ShiftRight: 16, ControlLeft: 17, ControlRight: 17,
    Enter: 13, NumpadEnter: 13, Escape: 27, Space: 32, Tab: 9, Backspace: 8,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
    PageUp: 33, PageDown: 34, End: 35, Home: 36, Insert: 45, Delete: 46,
  };
  function virtualKey(code) {
    let match;
    if ((match = /^Key([A-Z])$/.exec(code))) return match[1].charCodeAt(0);
    if ((match = /^Digit([0-9])$/.exec(code))) return match[1].charCodeAt(0);
    if ((match = /^F([0-9]+)$/.exec(code)) && +match[1] >= 1 && +match[1] <= 24) return 111 + +match[1];
    return kNamedKeys[code] || 0;
  }
  function shiftState(event) {
    return (event.shiftKey ? kShift : 0) | (event.altKey ? kAlt : 0) | (event.ctrlKey ? kCtrl : 0);
  }
  // MouseButton: left, right, middle, other. Touch and pen contacts are the left button.
  function mouseButton(button) {
    return button === 0 ? 0 : button === 2 ? 1 : button === 1 ? 2 : 3;
  }

  let canvas = null;
  let context = null;
  const queue = [];
  let wake = null;       // resolves the wait in progress, if any
  let boxOpen = false;
  let frames = 0;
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

  function onPointerDown(event) {
    event.preventDefault();
    const rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    const x = Math.floor((event.clientX - rect.left) * kWidth / rect.width);
    const y = Math.floor((event.clientY - rect.top) * kHeight / rect.height);
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    push([kMouseDown, mouseButton(event.button), shiftState(event), x, y, 0]);
  }

  function onKeyDown(event) {
    const key = virtualKey(event.code);
    if (key === 0 || boxOpen) return;
    // The program drops Alt and F10; the browser must not act on them either.
    if (key === kVkAlt || key === kVkF10) event.preventDefault();
    push([kKeyDown, 0, shiftState(event), 0, 0, key]);
  }

  // The box: a modal dialog with the caption, the text and OK, which Return and Escape also press.
  function box(text, caption, error) {
    return new Promise((resolve) => {
      const dialog = document.createElement('dialog');
      dialog.className = error ? 'vestrel-box vestrel-box-error' : 'vestrel-box';
      dialog.setAttribute('aria-labelledby', 'vestrel-box-caption');
      const title = document.createElement('h2');
      title.id = 'vestrel-box-caption';
      title.textContent = caption;
      const message = document.createElement('p');
      message.textContent = text;
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = 'OK';
      dialog.append(title, message, ok);
      document.body.append(dialog);
      boxOpen = true;
      queue.length = 0;
      let closed = false;
      const close = () => {
        if (closed) return;
        closed = true;
        dialog.remove();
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
    create(caption) {
      canvas = Module.canvas;
      canvas.width = kWidth;
      canvas.height = kHeight;
      context = canvas.getContext('2d', { alpha: false });
      canvas.style.touchAction = 'none';
      listen(canvas, 'pointerdown', onPointerDown);
      listen(canvas, 'contextmenu', (event) => event.preventDefault());
      listen(window, 'keydown', onKeyDown);
      document.title = caption;
    },
    setTitle(caption) {
      document.title = caption;
    },
    // Writes the oldest input event into the six int fields at `pointer`; 0 when there is none.
    poll(pointer) {
      const event = queue.shift();
      if (!event) return 0;
      HEAP32.set(event, pointer >> 2);
      return 1;
    },
    // Resolves when input arrives or after timeoutMs (never, for a negative timeout).
    wait(timeoutMs) {
      if (queue.length > 0) return Promise.resolve();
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
      if (!context) return;
      context.fillStyle = `rgb(${grey}, ${grey}, ${grey})`;
      context.fillRect(0, 0, kWidth, kHeight);
    },
    present(pointer, x, y, width, height) {
      if (!context) return;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), x, y);
      frames += 1;
      canvas.dispatchEvent(new CustomEvent('vestrelframe', { detail: { frame: frames } }));
    },
    // Detaches from the page once the program has ended.
    close() {
      for (const remove of listeners.splice(0)) remove();
      queue.length = 0;
      if (wake) wake();
    },
  };
})();
