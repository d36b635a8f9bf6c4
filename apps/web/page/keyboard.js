// The keys go to the program while the screen has the focus (or the name
// field, or nothing does), and it also follows the modifiers held; those it
// takes are kept from the browser: no scrolling on the arrows, no going back
// on Backspace. With the focus on one of the page's controls the keys are
// the browser's, Tab among them, which goes from control to control and back
// to the screen. F1 is the page's, for the hint; Esc in full screen and keys
// typed into the name field go their own ways.
import { escapeLetGo, escapeWaits } from "./full-screen.js";
import { askForHint } from "./hint.js";
import { keyDown, keyUp } from "./input.js";
import { typedInField } from "./name-field.js";

const canvas = document.getElementById("screen");
const lineField = document.getElementById("line");

// KeyboardEvent.code names of the keys the program takes, and of the text
// keys among them, which it does not take with Ctrl or Alt.
let gameKeys = new Set(), textKeys = new Set();

// As the program tells them; none once the game has ended, when the keys
// are the browser's again.
export function setGameKeys(codes, textCodes) {
  gameKeys = new Set(codes);
  textKeys = new Set(textCodes);
}

function forGame(event) {
  const target = event.target;
  return target === canvas || target === lineField || target === document.body || target === document.documentElement;
}

export function sendKeys() {
  window.addEventListener("keydown", (event) => {
    if (event.code === "F1") {
      event.preventDefault();
      if (!event.repeat) askForHint();
      return;
    }
    if (!forGame(event)) return;
    const forBrowser = textKeys.has(event.code) && (event.ctrlKey || event.altKey);
    const gameKey = gameKeys.has(event.code) && !forBrowser;
    if (gameKey) event.preventDefault();
    if (escapeWaits(event)) return;
    if (!gameKey && typedInField(event)) return;
    keyDown(event.code, event.key, event);
  }, true);
  window.addEventListener("keyup", (event) => {
    if (!escapeLetGo(event)) keyUp(event.code);
  }, true);
}
