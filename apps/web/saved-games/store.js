// The saved games' store. The working directory holds a copy of what the
// browser stores: one IndexedDB record a file, in the layout of
// Emscripten's IDBFS (the file's path as key; timestamp, mode and
// contents), so that the games earlier versions of the page saved are read
// in. Each change is written alone in a transaction of its own, committed
// before the save that made it ends, and told to the page's other tabs,
// which take it into their folders: no tab writes over or removes a file it
// did not itself save or delete.
var STORE = "FILE_DATA";
var STORE_VERSION = 21;
var FILE_MODE = 0o100644;  // a regular file, rw-r--r--
// A key that is no file's path: the classic boards were put in once, and a
// player who deletes one keeps it deleted.
var CLASSIC_BOARDS_PLACED = "classic boards placed";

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

function markClassicBoardsPlaced() {
  return transact("readwrite", function (store, answer, transaction) {
    store.put(true, CLASSIC_BOARDS_PLACED);
    commit(transaction);
  });
}
