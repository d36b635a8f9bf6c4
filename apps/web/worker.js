// The worker's half of the page: everything the program says to the page
// and everything the page says to the program passes here; the saved
// games' store, in saved-games/, follows it into pelligran.js. The page
// sends its canvas first (none when it cannot hand it over), so it is here
// before the program starts; the program waits for it all the same.
(Module.preRun = Module.preRun || []).push(function () {
  Module.waitingForScreen = !("screen" in Module);
  if (Module.waitingForScreen) addRunDependency("screen");
});

// The program's calls, from its device and its main.

// With the page's "after every jump", the board is looked at as each wait
// begins, and a new one is sent; the program fills it in before each key.
// The first look takes the board as it stands (the page asks for it itself).
var followBoard = {on: false, last: null};
function sendBoardIfChanged() {
  var board = askProgram("pelligran_board");
  if (board === followBoard.last) return;
  if (followBoard.last !== null) postMessage({type: "boardChanged", board: board});
  followBoard.last = board;
}

// What the page says aloud, and the columns of the screen it may show alone,
// from the program's view as each wait begins; the blink's waits find
// nothing new to say.
var shownColumns = null;
function tellView() {
  var words = askProgram("pelligran_news");
  if (words) postMessage({type: "say", text: words});
  var columns = askProgram("pelligran_shown_columns");
  if (columns === shownColumns) return;
  shownColumns = columns;
  var edges = columns.split(" ").map(Number);
  postMessage({type: "shownColumns", left: edges[0], right: edges[1]});
}

var wakeFromSleep = null;
Module.sleep = function (ms) {
  tellView();
  if (followBoard.on) sendBoardIfChanged();
  return new Promise(function (resolve) {
    var timer = null;
    wakeFromSleep = function () {
      wakeFromSleep = null;
      if (timer) clearTimeout(timer);
      resolve();
    };
    if (ms != Infinity) timer = setTimeout(wakeFromSleep, ms);
  });
};
Module.wake = function () {
  if (wakeFromSleep) wakeFromSleep();
};

// An image of only the area drawn: the browser copies a whole image however
// small the part of it put. A page that could not hand its canvas over is
// sent the picture to put.
Module.putOnCanvas = function (rgba, left, top, width, height) {
  if (Module.screen) {
    Module.screen.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length),
      width, height), left, top);
    return;
  }
  var pixels = rgba.slice();
  postMessage({type: "put", left: left, top: top, width: width, height: height, pixels: pixels}, [pixels.buffer]);
};

Module.playTone = function (hz) {
  postMessage({type: "tone", hz: hz});
};

Module.toggleFullScreen = function () {
  postMessage({type: "fullScreen"});
};

// The page keeps from the browser the keys that have a PC key, but not a
// text key with Ctrl or Alt, which gives none.
Module.tellKeyCodes = function (codes, textCodes) {
  postMessage({type: "keyCodes", codes: codes, textCodes: textCodes});
};

Module.tellReadingLine = function (reading) {
  postMessage({type: "readingLine", reading: reading});
};

Module.tellGameEnded = function (status) {
  postMessage({type: "ended", status: status});
};

// A string answer of the program, which decides what a file is and what it
// is called. Not ccall: while the program is asleep in a wait, ccall takes
// any call for one that began a wait, and answers with a promise that
// settles only as the program ends. The exported function is called
// directly instead; none of these waits, so each runs and answers at once,
// the program asleep or not.
function askProgram(exported, text) {
  var stack = stackSave();
  var argument = 0;
  if (text !== undefined) {
    var size = lengthBytesUTF8(text) + 1;
    argument = stackAlloc(size);
    stringToUTF8(text, argument, size);
  }
  var answer = UTF8ToString(Module["_" + exported](argument));
  stackRestore(stack);
  return answer;
}

// The page's messages.
onmessage = function (event) {
  var message = event.data;
  if (message.type === "canvas") {
    Module.screen = message.canvas && message.canvas.getContext("2d", {alpha: false});
    if (Module.waitingForScreen) removeRunDependency("screen");
    return;
  }
  if (message.type === "followBoard") {
    // Looked at from the program's next wait on.
    followBoard = {on: message.on, last: null};
    return;
  }
  // Until the stored folder is read in and listed, nothing runs to take them.
  if (!savedGames.ready) return;
  // The game's keys and presses. Messages come while the program is asleep
  // in a wait, and ccall is right for these all the same: a call that does
  // not wait itself runs at once and to its end, and these only queue the
  // key and end the program's wait. The program's wait shows only in what
  // ccall hands back: taking it for one the call began, a promise, settled
  // at the program's end if ever, and the strings it put on the stack kept
  // there until the woken program returns from its wait. These answer
  // nothing, and the promise is dropped.
  if (message.type === "keydown") {
    Module.ccall("pelligran_key_down", null, ["string", "string", "number", "number", "number", "number"],
      [message.code, message.key, message.shift, message.ctrl, message.alt, message.repeat]);
  } else if (message.type === "keyup") {
    Module.ccall("pelligran_key_up", null, ["string"], [message.code]);
  } else if (message.type === "nameField") {
    Module.ccall("pelligran_name_field", null, ["string"], [message.text]);
  } else if (message.type === "pointerdown") {
    Module.ccall("pelligran_pointer_down", null, ["number", "number"], [message.x, message.y]);
  } else if (message.type === "pointerup") {
    Module.ccall("pelligran_pointer_up", null, ["number", "number"], [message.x, message.y]);
  } else if (message.type === "open") {
    openBoardFile(message);
  } else if (message.type === "restore") {
    bringIn(message.name, message, "“" + message.name + "” was not put back", "Put back “" + message.name + "”.");
  } else if (message.type === "delete") {
    deleteSavedGame(message.name);
  } else if (message.type === "putBackClassicBoards") {
    putBackClassicBoardsAsked(message.replace);
  } else if (message.type === "readBoard") {
    postMessage({type: "say", text: askProgram("pelligran_board_aloud")});
  } else if (message.type === "board") {
    // Read, not asked of the game: the hint sends it nothing. Before a
    // game there is no board to ask the solver about.
    var before = askProgram("pelligran_hint_before_a_game");
    if (before) postMessage({type: "hint", text: before, id: message.id});
    else postMessage({type: "board", board: askProgram("pelligran_board"), id: message.id});
  } else if (message.type === "readIn") {
    // Back from the browser's page cache, where the other tabs went unheard.
    savedGames.readingIn = savedGames.readingIn.then(readIn).then(sendSavedGames, function () {});
  }
};
