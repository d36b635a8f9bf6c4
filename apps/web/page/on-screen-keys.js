// The on-screen keys, shown on a touch screen and where the player asks for
// them: each sends the key event a real key would, so the PC key comes from
// the program's key table. Beside them, the page's own: the hint, full
// screen where the browser has it, and the whole screen where a narrow
// upright one shows its middle only.
import { fit, toggleWholeScreen } from "./fit.js";
import { toggleFullScreen } from "./full-screen.js";
import { askForHint } from "./hint.js";
import { pressKey } from "./input.js";
import { showLineField } from "./name-field.js";
import { giveKeysToGame } from "./program.js";

const keyRow = document.getElementById("keys");
const showKeys = document.getElementById("show-keys");
const lineEntry = document.getElementById("line-entry");
const touchScreen = window.matchMedia("(pointer: coarse)");

// One entry a key: what it shows, the name a screen reader says (its label
// in it, as the key is seen), and the key event it stands for, or what it
// does instead.
const onScreenKeys = [
  {label: "\u2190", name: "Left", code: "ArrowLeft", key: "ArrowLeft"},
  {label: "\u2191", name: "Up", code: "ArrowUp", key: "ArrowUp"},
  {label: "\u2193", name: "Down", code: "ArrowDown", key: "ArrowDown"},
  {label: "\u2192", name: "Right", code: "ArrowRight", key: "ArrowRight"},
  {label: "Enter", name: "Enter", code: "Enter", key: "Enter"},
  {label: "Esc", name: "Esc, escape", code: "Escape", key: "Escape"},
  {label: "S", name: "S, save", code: "KeyS", key: "s"},
  {label: "L", name: "L, load", code: "KeyL", key: "l"},
  {label: "+", name: "Plus, next colour", code: "NumpadAdd", key: "+"},
  {label: "\u2212", name: "Minus, colour before", code: "NumpadSubtract", key: "-"},
  {label: "y", name: "y, yes", code: "KeyY", key: "y"},
  {label: "n", name: "n, no", code: "KeyN", key: "n"},
  {label: "Hint", name: "Hint", press: askForHint},
  {label: "Full", name: "Full screen", id: "full-screen", press: toggleFullScreen,
    shown: Boolean(document.fullscreenEnabled)},
  {label: "Whole", name: "Whole screen", id: "whole-screen", press: toggleWholeScreen},
];

function showKeyRow(shown) {
  keyRow.hidden = !shown;
  lineEntry.hidden = !shown;
  showKeys.textContent = shown ? "Hide on-screen keys" : "Show on-screen keys";
  showKeys.setAttribute("aria-expanded", String(shown));
  document.getElementById("touch-help").hidden = !touchScreen.matches;
  fit();
}

export function setUpOnScreenKeys() {
  onScreenKeys.forEach((entry) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = entry.label;
    button.setAttribute("aria-label", entry.name);
    if (entry.id) {
      button.id = entry.id;
      button.setAttribute("aria-pressed", "false");
    }
    // A press leaves the focus where it was: on the name field, or on the screen.
    button.addEventListener("pointerdown", (event) => { event.preventDefault(); });
    button.addEventListener("click", entry.press || (() => { pressKey(entry.code, entry.key); }));
    const item = document.createElement("li");
    item.hidden = entry.shown === false;
    item.append(button);
    keyRow.append(item);
  });
  showKeyRow(touchScreen.matches);
  showKeys.addEventListener("click", () => {
    showKeyRow(keyRow.hidden);
    giveKeysToGame();
    showLineField();
  });
}
