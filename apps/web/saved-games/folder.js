// The saved games' folder: read in from the store as the program starts,
// the classic boards put in on the first visit and put back when asked, and
// the list the page shows.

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

function sendSavedGames() {
  if (!savedGames.ready) return;
  var files = Array.from(savedGames.files.keys()).sort().map(function (name) {
    return {name: name, bytes: savedGames.files.get(name)};
  });
  postMessage({type: "savedGames", files: files});
}
