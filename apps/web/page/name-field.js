// While the game reads a line (a file's name) and the on-screen keys are
// shown, a text field brings up the phone's keyboard. What is typed there
// goes to the game as keys: the characters added, and a Backspace for each
// one taken away, so that a word the keyboard puts in whole, corrects or
// takes back arrives as typed. Keys of a real keyboard go to the game as
// they come and never reach the field.
// The field keeps its place beside the keys, so that the screen keeps
// its size as the field comes and goes.
import { pressKey } from "./input.js";

const keyRow = document.getElementById("keys");
const lineField = document.getElementById("line");
const lineEntry = document.getElementById("line-entry");
let readingLine = false, lineTyped = [], focusBeforeLine = null;

export function showLineField() {
  const shown = readingLine && !keyRow.hidden;
  if (shown === lineEntry.classList.contains("reading")) return;
  lineEntry.classList.toggle("reading", shown);
  if (shown) {
    focusBeforeLine = document.activeElement;
    lineField.value = "";
    lineTyped = [];
    lineField.focus();
  } else if (document.activeElement === lineField) {
    if (focusBeforeLine && focusBeforeLine !== document.body) focusBeforeLine.focus();
    else lineField.blur();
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
  lineField.addEventListener("input", () => {
    const typed = Array.from(lineField.value);
    let same = 0;
    while (same < typed.length && same < lineTyped.length && typed[same] === lineTyped[same]) same++;
    for (let i = same; i < lineTyped.length; i++) pressKey("Backspace", "Backspace");
    typed.slice(same).forEach((character) => { pressKey("", character); });
    lineTyped = typed;
  });
}
