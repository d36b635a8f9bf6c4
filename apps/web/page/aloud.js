// What the page says aloud, in a polite live region a screen reader reads:
// the program's words on what changed on the screen, and the whole board
// when the player asks. The words are the program's; the page only shows
// them to the reader.
import { giveKeysToGame, send } from "./program.js";

const said = document.getElementById("said");

// The same words again are still news: a second refused jump.
export function say(text) {
  said.textContent = text === said.textContent ? text + "\u00a0" : text;
}

export function setUpReadingAloud() {
  document.getElementById("read-board").addEventListener("click", () => {
    send({type: "readBoard"});
    giveKeysToGame();
  });
}
