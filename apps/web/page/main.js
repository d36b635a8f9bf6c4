// The page around the game's screen, each part a module of its own: here
// they are set up in turn, and the program's messages handed to the part
// each is for.
import { say, setUpReadingAloud } from "./aloud.js";
import { fitOnResize, setShownColumns } from "./fit.js";
import { setUpFullScreen, toggleFullScreen } from "./full-screen.js";
import { hintMessage, setUpHint } from "./hint.js";
import { sendPresses } from "./input.js";
import { sendKeys, setGameKeys } from "./keyboard.js";
import { setReadingLine, setUpNameField } from "./name-field.js";
import { ask, setUpUndo, showNotice } from "./notice.js";
import { keepForOffline } from "./offline.js";
import { setUpOnScreenKeys } from "./on-screen-keys.js";
import { send, startProgram } from "./program.js";
import { setUpFileControls, showSavedGames } from "./saved-games.js";
import { playTone } from "./sound.js";

// What the page does with each message of the program.
const fromProgram = {
  tone: (message) => playTone(message.hz),
  fullScreen: toggleFullScreen,
  readingLine: (message) => setReadingLine(message.reading),
  keyCodes: (message) => setGameKeys(message.codes, message.textCodes),
  savedGames: (message) => showSavedGames(message.files),
  notice: (message) => showNotice(message.text, message.undo),
  ask: ask,
  board: hintMessage,
  hint: hintMessage,
  boardChanged: hintMessage,
  ended: () => {
    setGameKeys([], []);
    setReadingLine(false);
    document.getElementById("ended").hidden = false;
    document.getElementById("again").focus({preventScroll: true});
  },
  say: (message) => say(message.text),
  shownColumns: (message) => setShownColumns(message.left, message.right),
};

function play() {
  startProgram(fromProgram);
  setUpReadingAloud();
  setUpUndo();
  setUpFullScreen();
  setUpHint();
  sendKeys();
  setUpNameField();
  sendPresses();
  setUpFileControls();
  // A page back from the browser's page cache missed what the other tabs
  // changed meanwhile.
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) send({type: "readIn"});
  });
  document.getElementById("again").addEventListener("click", () => { location.reload(); });
}

fitOnResize();
setUpOnScreenKeys();
// The keys are the game's from the start.
document.getElementById("screen").focus({preventScroll: true, focusVisible: false});
if (typeof WebAssembly === "object") play();
else document.getElementById("no-wasm").hidden = false;
keepForOffline();
