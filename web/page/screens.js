// web/page/screens.js -- the page's screens: the start screen with its message line, the stage with
// the picture, and the screen that says how the story ended.
const $ = (id) => document.getElementById(id);

// Every sentence this module says to the reader.
export const kText = {
  ended: () => 'The story has ended.',
  exitCode: (code) => `The player stopped with exit code ${code}.`,
  stopped: () => 'The player stopped.',
  wentWrong: (detail) => `Something went wrong: ${detail}`,
};

const kScreens = ['start', 'stage', 'ended'];

export function showScreen(name) {
  for (const screen of kScreens) $(screen).hidden = screen !== name;
}

// A message on the start screen (none for empty text), which is shown.
export function say(text) {
  const message = $('message');
  message.textContent = text;
  message.hidden = !text;
  showScreen('start');
}

// The size of the largest story, in the start screen's note.
export function showLimit(size) {
  $('limit').textContent = size;
}

// The end screen: the story ended with `code`, or the player stopped with `error`.
export function showEnded({ code = 0, error = null }) {
  const detail = $('ended-detail');
  if (error) {
    $('ended-title').textContent = kText.stopped();
    detail.textContent = kText.wentWrong(error && error.message ? error.message : error);
  } else {
    $('ended-title').textContent = kText.ended();
    detail.textContent = code === 0 ? '' : kText.exitCode(code);
  }
  detail.hidden = !detail.textContent;
  showScreen('ended');
  $('play-again').focus();
}

export function disableChoices() {
  for (const control of document.querySelectorAll('.choices button, .choices input')) control.disabled = true;
}

// The canvas is scaled by CSS to fit; at a whole number of device pixels per picture pixel it is
// drawn crisp, otherwise smoothed. Its size and shape are the player's (set when its window is made).
export function fitPicture() {
  const canvas = $('screen');
  const fit = () => {
    canvas.style.setProperty('--picture-aspect', `${canvas.width} / ${canvas.height}`);
    const width = canvas.getBoundingClientRect().width;
    if (width <= 0) return;
    const scale = (width * window.devicePixelRatio) / canvas.width;
    canvas.classList.toggle('crisp', Math.abs(scale - Math.round(scale)) < 0.01);
  };
  new ResizeObserver(fit).observe(canvas);
  canvas.addEventListener('vestrelcreate', fit);
}

export const canvas = () => $('screen');
