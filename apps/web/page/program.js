// The program, in a worker of the page. Every part of the page talks to it
// through `send` and hears it through the handlers given to `startProgram`.
const canvas = document.getElementById("screen");
let worker = null;

// Starts the program with the page's canvas: the worker draws on it itself
// where the browser can hand it over; elsewhere it sends the pictures to
// put. `handlers` maps the type of each other message of the program to
// what the page does with it.
export function startProgram(handlers) {
  worker = new Worker("pelligran.js");
  let screenContext = null;
  if (canvas.transferControlToOffscreen) {
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({type: "canvas", canvas: offscreen}, [offscreen]);
  } else {
    screenContext = canvas.getContext("2d", {alpha: false});
    worker.postMessage({type: "canvas", canvas: null});
  }
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === "put") {
      const pixels = new Uint8ClampedArray(message.pixels.buffer);
      screenContext.putImageData(new ImageData(pixels, message.width, message.height), message.left, message.top);
    } else if (handlers[message.type]) {
      handlers[message.type](message);
    }
  };
}

export function send(message) {
  worker.postMessage(message);
}

// Whether the player's last press was a pointer's rather than a key's.
let pressedByPointer = false;
document.addEventListener("pointerdown", () => { pressedByPointer = true; }, true);
document.addEventListener("keydown", () => { pressedByPointer = false; }, true);

// After a control was used: the keys go back to the game, the focus to the
// screen, when it was clicked or tapped, or when it is gone; a control used
// from the keyboard keeps the focus, for the next Tab.
export function giveKeysToGame() {
  const focused = document.activeElement;
  if (pressedByPointer || !focused || focused === document.body) canvas.focus({preventScroll: true});
}
