// The saved games, below the screen. Each is a link that downloads its
// file, with a button that deletes it. A new list changes only the entries
// that changed: a download link is a blob the browser keeps. Beside the
// list, a board file from the player's computer comes in, and the classic
// boards are put back.
import { giveKeysToGame, send } from "./program.js";

const entries = new Map();  // name -> {item, link, bytes}

function sameBytes(a, b) {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

function linkTo(bytes) {
  return URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
}

function entryFor(file) {
  const link = document.createElement("a");
  link.textContent = file.name;
  link.download = file.name;
  link.href = linkTo(file.bytes);
  const remove = document.createElement("button");
  remove.type = "button";
  remove.className = "delete";
  remove.textContent = "\u00d7";
  remove.title = "Delete " + file.name;
  remove.setAttribute("aria-label", remove.title);
  remove.addEventListener("click", () => {
    send({type: "delete", name: file.name});
    giveKeysToGame();
  });
  const item = document.createElement("li");
  item.append(link, remove);
  return {item: item, link: link, bytes: file.bytes};
}

// `files`: {name, bytes} each, in the list's order.
export function showSavedGames(files) {
  const list = document.getElementById("saved-games");
  const listed = new Set(files.map((file) => file.name));
  entries.forEach((entry, name) => {
    if (listed.has(name)) return;
    URL.revokeObjectURL(entry.link.href);
    entry.item.remove();
    entries.delete(name);
  });
  files.forEach((file, i) => {
    let entry = entries.get(file.name);
    if (!entry) {
      entry = entryFor(file);
      entries.set(file.name, entry);
    } else if (!sameBytes(entry.bytes, file.bytes)) {
      URL.revokeObjectURL(entry.link.href);
      entry.link.href = linkTo(file.bytes);
      entry.bytes = file.bytes;
    }
    if (list.children[i] !== entry.item) list.insertBefore(entry.item, list.children[i] || null);
  });
}

export function setUpFileControls() {
  document.getElementById("open-board").addEventListener("change", (event) => {
    const file = event.target.files[0];
    if (!file) return;
    file.arrayBuffer().then((bytes) => {
      send({type: "open", name: file.name, bytes: new Uint8Array(bytes)});
      event.target.value = "";
      giveKeysToGame();
    });
  });
  document.getElementById("put-back").addEventListener("click", () => {
    send({type: "putBackClassicBoards", replace: false});
    giveKeysToGame();
  });
}
