// The hint: the solver's answer for the board the game shows, in the line
// below the screen until the next key or press sent to the game. The
// solver is a program of its own, started in a worker at the first hint,
// so that a player who never asks loads none of it. Every key and press
// counts, and an answer asked before the last of them is dropped: it
// would describe an old board.
import { giveKeysToGame, send } from "./program.js";

const hintLine = document.getElementById("hint");
const hintFollow = document.getElementById("hint-follow");
const FOLLOW_KEY = "pelligran hint after every jump";
let hintWorker = null;
let keysSent = 0;

function hintFor(board) {
  if (!hintWorker) {
    hintWorker = new Worker("pelligran-hint.js");
    hintWorker.onmessage = (event) => {
      if (event.data.type === "hint" && event.data.id === keysSent) showHint(event.data.text);
    };
  }
  hintWorker.postMessage({type: "hint", board: board, id: keysSent});
}

// The answer, its jump ("d2-d4") kept on one line: a narrow screen would
// break it after the hyphen.
function showHint(text) {
  const parts = text.split(/([a-g][1-7]-[a-g][1-7])/);
  hintLine.replaceChildren(...parts.map((part, i) => {
    if (i % 2 === 0) return part;
    const jump = document.createElement("span");
    jump.style.whiteSpace = "nowrap";
    jump.textContent = part;
    return jump;
  }));
}

// The board is read from the game's worker; the game gets nothing.
export function askForHint() {
  send({type: "board", id: keysSent});
}

export function keySent() {
  keysSent++;
  if (hintLine.textContent) hintLine.textContent = "";  // no needless layout on every key
}

// The program's `board` (the answer to askForHint), or the `hint` itself
// before a game, and `boardChanged` (after a jump, with "after every jump").
export function hintMessage(message) {
  if (message.type === "board" && message.id === keysSent) hintFor(message.board);
  else if (message.type === "hint" && message.id === keysSent) showHint(message.text);
  else if (message.type === "boardChanged" && hintFollow.checked) hintFor(message.board);
}

function followBoard() {
  send({type: "followBoard", on: hintFollow.checked});
}

// The button, and "after every jump" as the player last left it.
export function setUpHint() {
  document.getElementById("hint-button").addEventListener("click", () => {
    askForHint();
    giveKeysToGame();
  });
  try {
    hintFollow.checked = localStorage.getItem(FOLLOW_KEY) === "on";
  } catch (error) {}  // a browser that keeps no storage: off
  hintFollow.addEventListener("change", () => {
    try {
      localStorage.setItem(FOLLOW_KEY, hintFollow.checked ? "on" : "off");
    } catch (error) {}
    followBoard();
    if (hintFollow.checked) askForHint();
    giveKeysToGame();
  });
  followBoard();
}
