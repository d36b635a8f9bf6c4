// The notice below the saved games says what became of the last save,
// upload, deletion or putting back; a deletion can be undone from there.
import { giveKeysToGame, send } from "./program.js";

let undoMessage = null;

// `undo`: the message to the program that undoes it, or none.
export function showNotice(text, undo) {
  document.getElementById("notice-text").textContent = text;
  undoMessage = undo || null;
  document.getElementById("undo").hidden = !undoMessage;
}

// The program's question: its `yes` message goes back, or its `no` is the notice.
export function ask(message) {
  if (window.confirm(message.question)) send(message.yes);
  else showNotice(message.no);
}

export function setUpUndo() {
  document.getElementById("undo").addEventListener("click", () => {
    if (undoMessage) send(undoMessage);
    showNotice("");
    giveKeysToGame();
  });
}
