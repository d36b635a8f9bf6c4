// The worker's half of the page: everything the program says to the page
// and everything the page says to the program passes here. The page sends
// its canvas first (none when it cannot hand it over), so it is here before
// the program starts; the program waits for it all the same.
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

var wakeFromSleep = null;
Module.sleep = function (ms) {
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

// The saved games. The working directory holds a copy of what the browser
// stores: one IndexedDB record a file, in the layout of Emscripten's IDBFS
// (the file's path as key; timestamp, mode and contents), so that the games
// earlier versions of the page saved are read in. Each change is written
// alone in a transaction of its own, committed before the save that made it
// ends, and told to the page's other tabs, which take it into their folders:
// no tab writes over or removes a file it did not itself save or delete.
var STORE = "FILE_DATA";
var STORE_VERSION = 21;
var FILE_MODE = 0o100644;  // a regular file, rw-r--r--
// A key that is no file's path: the classic boards were put in once, and a
// player who deletes one keeps it deleted.
var CLASSIC_BOARDS_PLACED = "classic boards placed";
var UPLOAD = "/tmp/pelligran-upload";

var savedGames = {
  folder: "",
  classicBoards: "",
  db: null,             // null where the browser keeps no storage for the page,
  noStorage: null,      // and then the error that said so
  files: new Map(),     // name -> bytes, as stored
  channel: null,        // to the page's other tabs
  readingIn: null,      // what the other tabs say waits until the read-in is done
  ready: false,         // read in and listed: the program may run
};

function openStorage(name) {
  return new Promise(function (resolve, reject) {
    if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("the browser offers no IndexedDB here");
    var request = indexedDB.open(name, STORE_VERSION);
    request.onupgradeneeded = function () {
      var db = request.result;
      var store = db.objectStoreNames.contains(STORE) ? request.transaction.objectStore(STORE)
        : db.createObjectStore(STORE);
      // Emscripten's IDBFS reads the files through it.
      if (!store.indexNames.contains("timestamp")) store.createIndex("timestamp", "timestamp", {unique: false});
    };
    request.onsuccess = function () { resolve(request.result); };
    request.onerror = function (event) {
      event.preventDefault();
      reject(request.error);
    };
  });
}

function loseStorage(error) {
  savedGames.db = null;
  savedGames.noStorage = error;
}

// Runs `work(store, answer, transaction)` in a transaction of its own;
// resolves with `answer`, which the requests of `work` fill in, once the
// transaction is committed, or rejects with the browser's error.
function transact(mode, work) {
  return new Promise(function (resolve, reject) {
    if (!savedGames.db) throw savedGames.noStorage;
    var transaction = savedGames.db.transaction(STORE, mode);
    var answer = {};
    transaction.oncomplete = function () { resolve(answer); };
    transaction.onabort = function () {
      reject(transaction.error || new DOMException("The browser ended the change unfinished.", "AbortError"));
    };
    try {
      work(transaction.objectStore(STORE), answer, transaction);
    } catch (error) {
      reject(error);
      transaction.abort();
    }
  });
}

// No request follows: the change is handed to the browser's storage now.
function commit(transaction) {
  if (transaction.commit) transaction.commit();
}

function pathOf(name) {
  return savedGames.folder + "/" + name;
}

// The folder and the list take `name` with `bytes`, or lose it (null).
function keep(name, bytes) {
  if (bytes) {
    FS.writeFile(pathOf(name), bytes);
    savedGames.files.set(name, bytes);
  } else {
    if (FS.analyzePath(pathOf(name)).exists) FS.unlink(pathOf(name));
    savedGames.files.delete(name);
  }
}

function tellOtherTabs(message) {
  if (savedGames.channel) savedGames.channel.postMessage(message);
}

// Stores `bytes` as the saved game `name`, keeps it in the folder and tells
// the other tabs; unless `replace`, only where no game of that name is
// stored. Resolves to "stored" or "exists".
function storeFile(name, bytes, replace) {
  return transact("readwrite", function (store, answer, transaction) {
    function put() {
      store.put({timestamp: new Date(), mode: FILE_MODE, contents: bytes}, pathOf(name));
      answer.outcome = "stored";
      commit(transaction);
    }
    if (replace) {
      put();
      return;
    }
    store.count(pathOf(name)).onsuccess = function (event) {
      if (event.target.result) answer.outcome = "exists";
      else put();
    };
  }).then(function (answer) {
    if (answer.outcome === "stored") {
      keep(name, bytes);
      tellOtherTabs({type: "stored", name: name, bytes: bytes});
      sendSavedGames();
    }
    return answer.outcome;
  });
}

function deleteFile(name) {
  return transact("readwrite", function (store, answer, transaction) {
    store.delete(pathOf(name));
    commit(transaction);
  }).then(function () {
    keep(name, null);
    tellOtherTabs({type: "deleted", name: name});
    sendSavedGames();
  });
}

// Makes the folder what is stored; resolves to whether the classic boards
// were ever put in.
function readIn() {
  return transact("readonly", function (store, answer) {
    store.getAllKeys().onsuccess = function (event) { answer.keys = event.target.result; };
    store.getAll().onsuccess = function (event) { answer.records = event.target.result; };
  }).then(function (answer) {
    var prefix = savedGames.folder + "/";
    var stored = new Map();
    answer.keys.forEach(function (key, i) {
      var record = answer.records[i];
      var name = typeof key === "string" && key.startsWith(prefix) ? key.slice(prefix.length) : "";
      if (name && name.indexOf("/") < 0 && record && record.contents && FS.isFile(record.mode)) {
        stored.set(name, new Uint8Array(record.contents));
      }
    });
    savedGames.files.forEach(function (bytes, name) { if (!stored.has(name)) keep(name, null); });
    stored.forEach(function (bytes, name) { keep(name, bytes); });
    return answer.keys.indexOf(CLASSIC_BOARDS_PLACED) >= 0;
  });
}

// What another tab changed, once this one has read in. A browser without
// BroadcastChannel still loses nothing: its tabs only see each other's
// saves after a reload.
function listenToOtherTabs() {
  if (typeof BroadcastChannel !== "function") return;
  savedGames.channel = new BroadcastChannel("pelligran saved games");
  savedGames.channel.onmessage = function (event) {
    var message = event.data;
    savedGames.readingIn.then(function () {
      keep(message.name, message.type === "stored" ? message.bytes : null);
      sendSavedGames();
    });
  };
}

// The classic boards the folder lost: {missing, changed}.
function lostClassicBoards() {
  var lines = askProgram("pelligran_lost_classic_boards").split("\n");
  function names(line) { return line.split(" ").filter(Boolean); }
  return {missing: names(lines[0]), changed: names(lines[1])};
}

// Stores the classic boards the folder lacks, and with `replace` those saved
// over; a board another tab has stored meanwhile stays. Resolves to the
// names put back.
function putBackClassicBoards(replace) {
  var lost = lostClassicBoards();
  var boards = lost.missing.map(function (name) { return {name: name, replace: false}; });
  if (replace) boards = boards.concat(lost.changed.map(function (name) { return {name: name, replace: true}; }));
  var putBack = [];
  return boards.reduce(function (done, board) {
    return done.then(function () {
      return storeFile(board.name, FS.readFile(savedGames.classicBoards + "/" + board.name), board.replace);
    }).then(function (outcome) {
      if (outcome === "stored") putBack.push(board.name);
    });
  }, Promise.resolve()).then(function () { return putBack; });
}

function markClassicBoardsPlaced() {
  return transact("readwrite", function (store, answer, transaction) {
    store.put(true, CLASSIC_BOARDS_PLACED);
    commit(transaction);
  });
}

Module.mountSavedGames = function (folder, classicBoards) {
  savedGames.folder = folder;
  savedGames.classicBoards = classicBoards;
  FS.mkdir(folder);
  savedGames.readingIn = openStorage(folder).then(function (db) {
    savedGames.db = db;
    // A newer page that changes the storage's layout takes it over.
    db.onversionchange = function () {
      db.close();
      loseStorage(new Error("a newer version of the page, open in another tab, took it over; reload this tab"));
    };
    db.onclose = function () { loseStorage(new Error("the browser closed it")); };
    listenToOtherTabs();
    return readIn();
  }).then(function (classicBoardsPlaced) {
    if (classicBoardsPlaced) return;
    return putBackClassicBoards(false).then(markClassicBoardsPlaced).catch(function (error) {
      say("The classic boards were not put in: " + storageProblem(error) + ".");
    });
  }, function (error) {
    // The game runs all the same, with the classic boards to load, but
    // nothing it saves could last: a save fails, and the page says why.
    loseStorage(error);
    lostClassicBoards().missing.forEach(function (name) {
      keep(name, FS.readFile(classicBoards + "/" + name));
    });
    say("This browser keeps no storage for this page, so no game can be saved here (" + describe(error) + ").");
  });
  return savedGames.readingIn.then(function () {
    savedGames.ready = true;
    sendSavedGames();
  });
};

// A string answer of the program, which decides what a file is and what it
// is called. Not ccall: with the program asleep in a wait, ccall takes any
// call for one that had to wait too, and answers with a promise.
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

function describe(error) {
  return error && error.message ? error.message : String(error);
}

function storageProblem(error) {
  if (!savedGames.db) return "this browser keeps no storage for this page (" + describe(savedGames.noStorage) + ")";
  if (error && error.name === "QuotaExceededError") return "the browser's storage for this page is full";
  return "the browser's storage refused it (" + describe(error) + ")";
}

function say(text, undo) {
  postMessage({type: "notice", text: text, undo: undo});
}

// The save prompt's last step: the file is stored before the save ends.
Module.storeSavedGame = function (name) {
  return storeFile(name, FS.readFile(pathOf(name)), true).then(function () {
    say("Saved “" + name + "”.");
    return 1;
  }, function (error) {
    // The folder goes back to what is stored, as after a write that failed.
    keep(name, savedGames.files.get(name) || null);
    say("“" + name + "” was not saved: " + storageProblem(error) + ". The games saved before are all kept.");
    return 0;
  });
};

Module.tellSaveLeftFolder = function (name) {
  say("“" + name + "” was not saved: the page keeps its games in one folder, and this name leads out of it.");
};

function sendSavedGames() {
  if (!savedGames.ready) return;
  var files = Array.from(savedGames.files.keys()).sort().map(function (name) {
    return {name: name, bytes: savedGames.files.get(name)};
  });
  postMessage({type: "savedGames", files: files});
}

// Stores a file the page brought, asking the player before it replaces one.
function bringIn(name, message, notDone, done) {
  storeFile(name, message.bytes, Boolean(message.replace)).then(function (outcome) {
    if (outcome === "stored") {
      say(done);
      return;
    }
    postMessage({type: "ask", question: "A saved game named “" + name + "” is there already. Replace it?",
      yes: Object.assign({}, message, {replace: true}), no: notDone + ": “" + name + "” stays as it was."});
  }, function (error) {
    say(notDone + ": " + storageProblem(error) + ".");
  });
}

// A board file from the player's computer: checked as the game's loader
// checks a file, and kept under a name the prompt can take.
function openBoardFile(message) {
  FS.writeFile(UPLOAD, message.bytes);
  var problem = askProgram("pelligran_board_file_problem", UPLOAD);
  FS.unlink(UPLOAD);
  var notOpened = "“" + message.name + "” was not opened";
  if (problem) {
    say(notOpened + ": " + problem + ".");
    return;
  }
  var name = askProgram("pelligran_prompt_name_for", message.name);
  bringIn(name, message, notOpened, name === message.name ? "Opened “" + name + "”: load it with L and its name."
    : "Opened “" + message.name + "” as “" + name + "”, a name the game's prompt can take: load it with L and that name.");
}

function deleteSavedGame(name) {
  var bytes = savedGames.files.get(name);
  if (!bytes) return;
  deleteFile(name).then(function () {
    say("Deleted “" + name + "”.", {type: "restore", name: name, bytes: bytes});
  }, function (error) {
    say("“" + name + "” was not deleted: " + storageProblem(error) + ".");
  });
}

function putBackClassicBoardsAsked(replace) {
  var lost = lostClassicBoards();
  if (lost.changed.length && !replace) {
    postMessage({type: "ask", question: "Put back the classic boards? This replaces your " + lost.changed.join(", ") +
      " with the classic " + (lost.changed.length > 1 ? "ones." : "one."),
      yes: {type: "putBackClassicBoards", replace: true}, no: "The classic boards stay as they are."});
    return;
  }
  putBackClassicBoards(replace).then(function (names) {
    say(names.length ? "Put back " + names.join(", ") + "." : "The classic boards are all there, as they came.");
  }, function (error) {
    say("The classic boards were not put back: " + storageProblem(error) + ".");
  });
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
  if (message.type === "keydown") {
    Module.ccall("pelligran_key_down", null, ["string", "string", "number", "number", "number", "number"],
      [message.code, message.key, message.shift, message.ctrl, message.alt, message.repeat]);
  } else if (message.type === "keyup") {
    Module.ccall("pelligran_key_up", null, ["string"], [message.code]);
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
  } else if (message.type === "board") {
    // Read, not asked of the game: the hint sends it nothing.
    postMessage({type: "board", board: askProgram("pelligran_board"), id: message.id});
  } else if (message.type === "readIn") {
    // Back from the browser's page cache, where the other tabs went unheard.
    savedGames.readingIn = savedGames.readingIn.then(readIn).then(sendSavedGames, function () {});
  }
};
