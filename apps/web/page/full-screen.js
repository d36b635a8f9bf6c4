// Full screen, by F11, Alt+Enter or the on-screen key, and Esc in it. Esc is the browser's key out of full screen
// as well as the game's, and a game that saw it would end. In full screen
// it goes to the game as it is let go, and only when the page is still in
// full screen then: where the page holds the key (the Keyboard Lock API),
// holding it a second leaves full screen instead; elsewhere the browser's
// own Esc leaves it. An Esc told only after it left full screen is that
// same Esc.
import { fit } from "./fit.js";
import { pressKey } from "./input.js";

const stage = document.getElementById("stage");
const ESCAPE_LEAVES_MS = 1000;
let keyboardLocked = false;
let escapeHeld = null;  // {timer, leftFullScreen} while a full screen's Esc is down
let leftFullScreenAt = -Infinity;

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
}

// Whether the keydown of Esc `event` waits for its release, or is dropped.
export function escapeWaits(event) {
  if (event.code !== "Escape") return false;
  if (escapeHeld) return true;  // its repeats
  if (!document.fullscreenElement) return performance.now() - leftFullScreenAt < 500;
  const held = {leftFullScreen: false, timer: null};
  if (keyboardLocked) {
    held.timer = setTimeout(() => {
      held.leftFullScreen = true;
      document.exitFullscreen();
    }, ESCAPE_LEAVES_MS);
  }
  escapeHeld = held;
  return true;
}

// The keyup of Esc `event`: whether it was one that waited, which is then
// done with.
export function escapeLetGo(event) {
  if (event.code !== "Escape" || !escapeHeld) return false;
  const held = escapeHeld;
  escapeHeld = null;
  clearTimeout(held.timer);
  if (!held.leftFullScreen && document.fullscreenElement) pressKey("Escape", "Escape");
  return true;
}

export function setUpFullScreen() {
  document.addEventListener("fullscreenchange", () => {
    const keyboard = navigator.keyboard;
    if (document.fullscreenElement) {
      if (keyboard && keyboard.lock) keyboard.lock(["Escape"]).then(() => {
        keyboardLocked = Boolean(document.fullscreenElement);
      }, () => {});
    } else {
      keyboardLocked = false;
      leftFullScreenAt = performance.now();
      if (keyboard && keyboard.unlock) keyboard.unlock();
    }
    document.getElementById("full-screen").setAttribute("aria-pressed", String(Boolean(document.fullscreenElement)));
    fit();
  });
  window.addEventListener("blur", () => {
    if (!escapeHeld) return;
    clearTimeout(escapeHeld.timer);
    escapeHeld = null;
  });
}
