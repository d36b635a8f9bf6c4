// The hint worker's half of the talk with the page: a board comes in, its
// sentence goes out. The census table is fetched once, at the start, and kept
// in the browser's Cache Storage under a name of its contents; until it is
// here, a question waits for it a moment, then the bounded search answers
// alone.
var TABLE_WAIT_MS = 1000;
var tableArrived = null;  // resolves once the table is taken or lost

function cachedTable(name) {
  var url = new URL(name, self.location.href).href;
  var cacheName = "pelligran-data-" + name.replace(/^winnable-|\.table$/g, "");
  if (!self.caches) return fetch(url).then(bytesOf);
  return caches.open(cacheName).then(function (cache) {
    return cache.match(url).then(function (found) {
      if (found) return bytesOf(found);
      return fetch(url).then(function (response) {
        if (!response.ok) throw new Error("the table's fetch answered " + response.status);
        return cache.put(url, response.clone()).catch(function () {}).then(function () { return bytesOf(response); });
      });
    });
  });
}

function bytesOf(response) {
  if (!response.ok) throw new Error("the table's fetch answered " + response.status);
  return response.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
}

// The program's start, then the table's fetch, begun at once.
var started = new Promise(function (done) { Module.onRuntimeInitialized = done; }).then(function () {
  tableArrived = cachedTable(UTF8ToString(Module._pelligran_hint_table_name())).then(function (bytes) {
    var at = Module._malloc(bytes.length);
    HEAPU8.set(bytes, at);
    Module._pelligran_hint_take_table(at, bytes.length);
  }).catch(function () {});  // without it the search answers alone
});

function answer(board) {
  var stack = stackSave();
  var size = lengthBytesUTF8(board) + 1;
  var argument = stackAlloc(size);
  stringToUTF8(board, argument, size);
  var text = UTF8ToString(Module._pelligran_hint(argument));
  stackRestore(stack);
  return text;
}

onmessage = function (event) {
  var message = event.data;
  if (message.type !== "hint") return;
  started.then(function () {
    var waited = new Promise(function (done) { setTimeout(done, TABLE_WAIT_MS); });
    return Promise.race([tableArrived, waited]);
  }).then(function () {
    var asked = performance.now();
    var text = answer(message.board);
    postMessage({type: "hint", id: message.id, text: text, ms: performance.now() - asked});
  });
};
