// The screen as large as the window lets it be beside its keys, at least
// three quarters of that: a whole number of device pixels to the screen's
// pixel, with the text below in view where that can be; else the size
// that leaves the text in view; else the largest, the text below the
// fold. The pixels stay square and sharp at any size.
const canvas = document.getElementById("screen");
const stage = document.getElementById("stage");
const below = document.getElementById("below");
const keyRow = document.getElementById("keys");
const landscape = window.matchMedia("(orientation: landscape)");
const GAP = 8;  // between the screen and its keys, as the stage's gap

export function fit() {
  const full = Boolean(document.fullscreenElement);
  // The stage's width leaves out a scrollbar's room, taken or kept.
  let width = stage.clientWidth;
  let height = full ? stage.clientHeight : window.innerHeight;
  if (!keyRow.hidden && landscape.matches) width -= keyRow.offsetWidth + GAP;
  else if (!keyRow.hidden) height -= keyRow.offsetHeight + GAP;
  const largest = Math.min(width / 640, height / 480);
  const withText = Math.min(width / 640, (height - (full ? 0 : below.offsetHeight)) / 480);
  const ratio = window.devicePixelRatio || 1;
  let whole = Math.floor(withText * ratio) / ratio;
  if (whole < 0.75 * largest) whole = Math.floor(largest * ratio) / ratio;
  const scale = whole >= 0.75 * largest ? whole : withText >= 0.75 * largest ? withText : largest;
  canvas.style.width = 640 * scale + "px";
  canvas.style.height = 480 * scale + "px";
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
