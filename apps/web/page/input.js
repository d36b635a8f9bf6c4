// What goes to the game from the player: keys, with the modifiers held,
// the name field's text and presses on the screen, which also give the
// screen the focus. Each takes the hint's line away and wakes the sound,
// since that is what makes a beep.
import { keySent } from "./hint.js";
import { send } from "./program.js";
import { wakeAudio } from "./sound.js";

const canvas = document.getElementById("screen");
const lineField = document.getElementById("line");

export function keyDown(code, key, event) {
  keySent();
  wakeAudio();
  send({type: "keydown", code: code, key: key, shift: Boolean(event.shiftKey),
    ctrl: Boolean(event.ctrlKey), alt: Boolean(event.altKey), repeat: Boolean(event.repeat)});
}

export function keyUp(code) {
  send({type: "keyup", code: code});
}

// A key the page presses itself: down and up at once.
export function pressKey(code, key) {
  keyDown(code, key, {});
  keyUp(code);
}

// What the name field holds now, after a phone's keyboard changed it.
export function nameFieldChanged(text) {
  keySent();
  wakeAudio();
  send({type: "nameField", text: text});
}

// Where the pointer goes down on the screen and comes up, in the screen's
// pixels: the program makes the game's keys of them. One pointer, its
// main button; the canvas keeps it until it comes up, wherever that is.
function pointerMessage(type, event) {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * 640 / box.width);
  const y = Math.floor((event.clientY - box.top) * 480 / box.height);
  return {type: type, x: Math.max(0, Math.min(639, x)), y: Math.max(0, Math.min(479, y))};
}

export function sendPresses() {
  canvas.addEventListener("pointerdown", (event) => {
    if (!event.isPrimary || event.button !== 0) return;
    event.preventDefault();
    if (document.activeElement !== lineField) canvas.focus({preventScroll: true});
    canvas.setPointerCapture(event.pointerId);
    keySent();
    wakeAudio();
    send(pointerMessage("pointerdown", event));
  });
  canvas.addEventListener("pointerup", (event) => {
    if (!event.isPrimary || event.button !== 0) return;
    wakeAudio();  // a touch counts as the user's gesture only as it ends
    send(pointerMessage("pointerup", event));
  });
  canvas.addEventListener("contextmenu", (event) => { event.preventDefault(); });
}
