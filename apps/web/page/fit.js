// The screen as large as the window lets it be beside its keys, at least
// three quarters of that: a whole number of device pixels to the screen's
// pixel, with the text below in view where that can be; else the size
// that leaves the text in view; else the largest, the text below the
// fold. The pixels stay square and sharp at any size. On a narrow upright
// screen, where the holes would be too close for a thumb, only the columns
// the game shows a player anything in are shown, as large as they can be.
const canvas = document.getElementById("screen");
const box = document.getElementById("screen-box");
const stage = document.getElementById("stage");
const below = document.getElementById("below");
const keyRow = document.getElementById("keys");
const lineEntry = document.getElementById("line-entry");
const landscape = window.matchMedia("(orientation: landscape)");
const GAP = 8;  // between the screen and its keys, as the stage's gap
const HOLES_APART = 40;  // in the screen's pixels
const THUMB_APART = 36;  // in CSS pixels: closer holes are shown larger
const PROMPT_LEFT = 152, PROMPT_BELOW = 41, MAIN_WINDOW_RIGHT = 505;  // where the name field goes

// The columns the program says a narrow screen may show alone, and whether
// the player asked for the whole screen all the same.
let shownColumns = {left: 145, right: 505};
let wholeAsked = false;

// The scale of `columns` of the screen in a room of `width` x `height`,
// `textBelow` high of it for the text below.
function scaleFor(columns, width, height, textBelow) {
  const largest = Math.min(width / columns, height / 480);
  const withText = Math.min(width / columns, (height - textBelow) / 480);
  const ratio = window.devicePixelRatio || 1;
  let whole = Math.floor(withText * ratio) / ratio;
  if (whole < 0.75 * largest) whole = Math.floor(largest * ratio) / ratio;
  return whole >= 0.75 * largest ? whole : withText >= 0.75 * largest ? withText : largest;
}

export function fit() {
  const full = Boolean(document.fullscreenElement);
  // The stage's width leaves out a scrollbar's room, taken or kept.
  let width = stage.clientWidth;
  let height = full ? stage.clientHeight : window.innerHeight;
  if (!keyRow.hidden && landscape.matches) width -= keyRow.offsetWidth + GAP;
  else if (!keyRow.hidden) height -= keyRow.offsetHeight + GAP;
  const textBelow = full ? 0 : below.offsetHeight;
  let scale = scaleFor(640, width, height, textBelow);
  const tooClose = !landscape.matches && scale * HOLES_APART < THUMB_APART;
  const cropping = tooClose && !wholeAsked;
  const left = cropping ? shownColumns.left : 0;
  const columns = cropping ? shownColumns.right - shownColumns.left + 1 : 640;
  if (cropping) scale = scaleFor(columns, width, height, textBelow);
  box.style.width = columns * scale + "px";
  box.style.height = 480 * scale + "px";
  canvas.style.width = 640 * scale + "px";
  canvas.style.height = 480 * scale + "px";
  canvas.style.marginLeft = -left * scale + "px";
  lineEntry.style.left = Math.max(0, PROMPT_LEFT - left) * scale + "px";
  lineEntry.style.top = PROMPT_BELOW * scale + "px";
  lineEntry.style.width = (MAIN_WINDOW_RIGHT - PROMPT_LEFT) * scale + "px";
  const wholeKey = document.getElementById("whole-screen");
  if (wholeKey) {
    wholeKey.parentElement.hidden = !tooClose;
    wholeKey.setAttribute("aria-pressed", String(wholeAsked));
  }
}

// The program's columns for the screen it shows now: the whole width for
// the text screen after the game.
export function setShownColumns(left, right) {
  shownColumns = {left: left, right: right};
  fit();
}

export function toggleWholeScreen() {
  wholeAsked = !wholeAsked;
  fit();
}

// Fitted again as the window changes, the device turns, or the keys or the
// text below change size. Full screen fits it as it comes and goes.
export function fitOnResize() {
  window.addEventListener("resize", fit);
  landscape.addEventListener("change", fit);
  if (window.ResizeObserver) {
    const resized = new ResizeObserver(fit);
    resized.observe(below);
    resized.observe(keyRow);
  }
}
