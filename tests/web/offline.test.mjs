// The page installed and offline, in Chromium: its manifest and icons, a
// reload without a network that plays, and a new build that replaces the
// cached one as a whole while the data caches stay.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { expectCanvas, openBrowser, openPage, play, programWorker, replay, serveSite, site, siteCopy } from "./harness.mjs";

// A key and a jump: the marble below the cursor picked up and jumped into
// the centre.
const jump = replay("Space Down Enter Down", {});

// The names of the caches the page's origin holds.
const cacheNames = async (page) => (await page.evaluate(() => caches.keys())).sort();

// Waits until the newest service worker of the page's registration, the
// one an update finds now or found before, has taken over, or was given
// up: its state then. Its activation ends only once the other builds'
// caches are deleted, and the worker is claimed. A worker stuck on its way
// gives its state after a minute, so that the test fails instead of hanging.
const newestWorkerSettled = (page) => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing || registration.waiting || registration.active;
    await new Promise((done) => {
        const settled = () => ["activated", "redundant"].includes(worker.state) && done();
        worker.addEventListener("statechange", settled);
        setTimeout(done, 60000);
        settled();
    });
    return worker.state;
});

// A first visit: the page, then its service worker in control with the
// build's cache filled.
async function visit(browser, url) {
    const opened = await openPage(browser, url);
    await opened.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    return opened;
}

// The width and height a PNG's header gives.
function pngSize(file) {
    const bytes = readFileSync(file);
    assert.equal(bytes.toString("latin1", 1, 4), "PNG", `${file} is a PNG`);
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test("the manifest names the game, with its icons at their sizes, and Chromium can install the page", async () => {
    const manifest = JSON.parse(readFileSync(join(site, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.name, "Pelligran");
    assert.equal(manifest.short_name, "Pelligran");
    assert.ok(["standalone", "fullscreen"].includes(manifest.display));
    assert.equal(manifest.orientation, "any");
    assert.equal(manifest.theme_color, "#000000");
    assert.equal(manifest.background_color, "#000000");
    // Relative, so that the site plays from any folder it is put in.
    for (const field of ["start_url", "scope", "id"]) assert.equal(manifest[field], "./", field);
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ["192x192", "512x512"]);
    for (const icon of manifest.icons) {
        assert.equal(icon.type, "image/png");
        assert.deepEqual(pngSize(join(site, icon.src)), icon.sizes.split("x").map(Number), icon.src);
    }

    const server = await serveSite();
    const browser = await openBrowser({ serviceWorkers: "allow" });
    try {
        const { page, errors } = await visit(browser, `${server.url}index.html`);
        assert.equal(await page.getAttribute('meta[name="theme-color"]', "content"), "#000000");
        const cdp = await browser.context.newCDPSession(page);
        const { errors: parsed } = await cdp.send("Page.getAppManifest");
        assert.deepEqual(parsed, [], "the manifest parses without a complaint");
        const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors, [], "nothing keeps the page from being installed");
        assert.deepEqual(errors, []);
    } finally {
        await browser.close();
        server.close();
    }
});

test("after a visit, a reload without a network plays", async () => {
    const server = await serveSite();
    const browser = await openBrowser({ serviceWorkers: "allow" });
    try {
        const { page, errors } = await visit(browser, server.url);
        const names = await cacheNames(page);
        assert.equal(names.filter((name) => name.startsWith("pelligran-site-")).length, 1, names.join(" "));
        await browser.context.setOffline(true);
        server.close();
        await page.reload();
        assert.equal(await page.title(), "Pelligran");
        await play(page, jump, 0);
        await expectCanvas(page, jump.shots.at(-1), "the marble jumped into the centre, offline");
        assert.deepEqual(errors, []);
    } finally {
        await browser.close();
        server.close();
    }
});

test("a new build replaces the cached one as a whole, only once it is all there; the data caches stay", async () => {
    const copy = siteCopy();
    const firstBuild = copy.build;
    const firstPage = readFileSync(join(copy.dir, "index.html"));
    // For a while the server sends the new worker with the old page, as
    // a site half copied over would.
    let halfCopied = false;
    const server = await serveSite({ "index.html": (body) => (halfCopied ? firstPage : body) }, copy.dir);
    const browser = await openBrowser({ serviceWorkers: "allow" });
    try {
        const { page, errors } = await visit(browser, server.url);
        await page.evaluate(async () => {
            const data = await caches.open("pelligran-data-0123abcd");
            await data.put("census-0123abcd.bin", new Response("the census"));
        });

        // The next build: another page and script.
        const nextBuild = copy.rebuild({
            "index.html": (body) => body.toString().replace("<title>", '<meta name="build" content="next">\n<title>'),
            "pelligran.js": (body) => `self.pelligranBuild = "next";\n${body}`,
        });
        assert.notEqual(nextBuild, firstBuild);

        const update = () => page.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            await registration.update();
            while (registration.installing) await new Promise((done) => setTimeout(done, 20));
            return registration.waiting === null;
        });
        halfCopied = true;
        assert.ok(await update(), "a worker whose files do not match is not kept");
        assert.deepEqual(await cacheNames(page), ["pelligran-data-0123abcd", `pelligran-site-${firstBuild}`]);
        await page.reload();
        assert.equal(await page.$('meta[name="build"]'), null, "the first build plays on meanwhile");

        halfCopied = false;
        await page.reload();  // the navigation looks for a new worker
        assert.equal(await newestWorkerSettled(page), "activated", "the new build's worker takes over");
        assert.deepEqual(await cacheNames(page), ["pelligran-data-0123abcd", `pelligran-site-${nextBuild}`]);

        await page.reload();
        assert.equal(await page.getAttribute('meta[name="build"]', "content"), "next");
        const worker = await programWorker(page);
        assert.equal(await worker.evaluate(() => self.pelligranBuild), "next", "the program is the new build's");
        assert.equal(await page.evaluate(() => fetch("census-0123abcd.bin").then((response) => response.text())),
            "the census", "the data is answered from its cache");
        await play(page, jump, 0);
        await expectCanvas(page, jump.shots.at(-1), "the marble jumped in the new build");
        assert.deepEqual(errors, []);
    } finally {
        await browser.close();
        server.close();
        copy.remove();
    }
});
