// The page's service worker: keeps one build of the site for playing
// offline. The build writes in its id and each file's SHA-256
// (service-worker.cmake), so a new build is a new worker, whose cache
// replaces the old one as a whole.
//
// A page's script and its WebAssembly always come from one build: each
// file is checked against its hash as it is cached, and a new build's
// worker takes over only once no page is between its navigation and its
// WebAssembly, the last file of a build a page asks for. Data that does
// not change between builds, under `pelligran-data-*`, is cached by the
// page itself under its content's hash and kept across builds.
"use strict";

const build = "@BUILD_ID@";
const siteFiles = @SITE_FILES@;
const siteCache = `pelligran-site-${build}`;
const lastFile = new URL("pelligran.wasm", self.location).href;
const pages = new URL("./", self.location).href;

// Pages of this worker that have their page but not yet their WebAssembly,
// and the new build's worker waiting for them to have it.
let starting = 0;
let successor = null;

function hex(bytes) {
    return [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

// A file of this build from the network, never from the HTTP cache, which
// may hold a file of another.
async function fetchChecked(name, digest) {
    const response = await fetch(new Request(name, { cache: "no-store" }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const have = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
    if (have !== digest) throw new Error(`${name} is not the one of build ${build}`);
    return response;
}

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(siteCache);
        try {
            await Promise.all(Object.entries(siteFiles).map(async ([name, digest]) =>
                cache.put(name, await fetchChecked(name, digest))));
        } catch (error) {
            await caches.delete(siteCache);  // the next navigation tries again
            throw error;
        }
        // The first build takes over at once; a later one when the
        // running one says its pages have all their files.
        if (self.registration.active) self.registration.active.postMessage({ type: "installed" });
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        const old = (await caches.keys()).filter((name) => name.startsWith("pelligran-site-") && name !== siteCache);
        await Promise.all(old.map((name) => caches.delete(name)));
        await self.clients.claim();
    })());
});

function letSuccessorIn() {
    if (successor && starting === 0) {
        successor.postMessage({ type: "take over" });
        successor = null;
    }
}

self.addEventListener("message", (event) => {
    const type = event.data && event.data.type;
    if (type === "installed") {
        successor = event.source;
        letSuccessorIn();
    } else if (type === "take over") {
        self.skipWaiting();
    }
});

// Caches are looked in by name, never opened: opening one makes it, and a
// build's worker may still answer as its successor deletes its cache.
async function answer(request, isPage) {
    for (const name of await caches.keys()) {
        if (!name.startsWith("pelligran-data-")) continue;
        const data = await caches.match(request, { cacheName: name });
        if (data) return data;
    }
    const found = await caches.match(isPage ? "index.html" : request, { cacheName: siteCache });
    return found || fetch(request);
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET") return;
    const url = new URL(request.url);
    url.search = "";
    if (!url.href.startsWith(pages)) return;
    const isPage = request.mode === "navigate" && (url.href === pages || url.href === `${pages}index.html`);
    if (isPage) starting++;
    const response = answer(request, isPage);
    event.respondWith(response);
    if (url.href === lastFile) {
        const started = () => {
            starting = Math.max(0, starting - 1);
            letSuccessorIn();
        };
        event.waitUntil(response.then(started, started));
    }
});
