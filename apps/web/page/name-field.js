// While the game reads a line (a file's name) and the on-screen keys are
// shown, a text field over the screen, just below the prompt's line, brings
// up the phone's keyboard. What it holds goes to the program at each
// change, which types the difference at the prompt as keys, so that a word
// the keyboard puts in whole, corrects or takes back arrives as typed.
// Keys of a real keyboard go to the game as they come and never reach the
// field. The prompt and the field stay in view while the name is typed,
// and the whole screen comes back into view after it.
import { nameFieldChanged, pressKey } from "./input.js";

const keyRow = document.getElementById("keys");
const box = document.getElementById("screen-box");
const lineField = document.getElementById("line");
const lineEntry = document.getElementById("line-entry");
let readingLine = false, focusBeforeLine = null;

// Scrolls the page as little as brings the screen's part from `top` to
// `bottom` (CSS pixels down from the screen's top) into what the browser
// shows, its visual viewport where it has one (a phone's keyboard shrinks it).
function bringIntoView(top, bottom) {
  const shown = window.visualViewport || {offsetTop: 0, height: window.innerHeight};
  const screenTop = box.getBoundingClientRect().top;
  const above = screenTop + top - shown.offsetTop, beyond = screenTop + bottom - shown.offsetTop - shown.height;
  if (above < 0) window.scrollBy(0, above);
  else if (beyond > 0) window.scrollBy(0, Math.min(beyond, above));
}

// The prompt's line and the field below it.
function keepPromptInView() {
  if (!lineEntry.classList.contains("reading")) return;
  bringIntoView(0, lineEntry.offsetTop + lineEntry.offsetHeight);
}

export function showLineField() {
  const shown = readingLine && !keyRow.hidden;
  if (shown === lineEntry.classList.contains("reading")) return;
  lineEntry.classList.toggle("reading", shown);
  if (shown) {
    focusBeforeLine = document.activeElement;
    lineField.value = "";
    lineField.focus({preventScroll: true});
    keepPromptInView();
  } else {
    if (document.activeElement === lineField) {
      if (focusBeforeLine && focusBeforeLine !== document.body) focusBeforeLine.focus({preventScroll: true});
      else lineField.blur();
    }
    bringIntoView(0, box.offsetHeight);
  }
}

// The game begins or ends reading a line.
export function setReadingLine(reading) {
  readingLine = reading;
  showLineField();
}

// Whether the keydown `event`, no key of the game's, is the field's. A
// phone's keyboard: its text comes as the field's input, but its Enter and
// Backspace as keys without a code.
export function typedInField(event) {
  if (event.target !== lineField) return false;
  if (event.key === "Enter" || event.key === "Backspace") {
    event.preventDefault();
    pressKey(event.key, event.key);
  }
  return true;
}

export function setUpNameField() {
  lineField.addEventListener("input", () => { nameFieldChanged(lineField.value); });
  if (window.visualViewport) window.visualViewport.addEventListener("resize", keepPromptInView);
}
