// What the game and the page ask of the saved games: the save prompt's
// last step, and the page's board files, deletions and putting back; each
// answered by a notice to the page.
var UPLOAD = "/tmp/pelligran-upload";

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
