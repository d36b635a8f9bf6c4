// The page's main paths in a second engine: Debian's Firefox ESR, driven
// over WebDriver BiDi by puppeteer-core. Firefox's workers cannot be
// evaluated in over BiDi, and with screenshots of the page taken as it
// played the game often stopped at its first key until the tab was
// activated again, so the site is served with a program that hands
// over its canvas's pixels when the page asks, its service worker written
// for it, and the canvas is compared with the replay pixel for pixel.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import puppeteer from "puppeteer-core";
import { axeOptions, axeScript, replay, serveSite, siteCopy } from "./harness.mjs";

let browser;
const copy = siteCopy({
    "pelligran.js": (body) => `self.addEventListener("message", (event) => {
    if (event.data.type === "pixels?") postMessage({ type: "pixels", rgba: Module.screen.getImageData(0, 0, 640, 480).data });
});
${body}`,
});

// Keeps the page's worker where the test can talk to it.
function keepWorker() {
    const Original = window.Worker;
    window.Worker = function (...args) {
        window.pelligranWorker = new Original(...args);
        return window.pelligranWorker;
    };
}

before(async () => {
    browser = await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr",
        protocol: "webDriverBiDi", headless: true });
});

after(async () => {
    await browser.close();
    copy.remove();
});

async function openPage(url) {
    const [page] = await browser.pages();  // the browser's one tab, for each test in turn
    await page.setViewport({ width: 800, height: 600 });
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.evaluateOnNewDocument(keepWorker);
    await page.goto(url);
    await page.bringToFront();
    return { page, errors };
}

// Where the centre of the screen's pixel (x, y) lies on the page.
async function onCanvas(page, { x, y }) {
    const box = await (await page.$("#screen")).boundingBox();
    return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}

// How many pixels of the canvas differ from `window.pelligranExpected`.
function canvasDiffers() {
    const worker = window.pelligranWorker;
    return new Promise((resolve) => {
        const take = (event) => {
            if (event.data.type !== "pixels") return;
            worker.removeEventListener("message", take);
            const want = window.pelligranExpected;
            const have = event.data.rgba;
            let count = 0;
            for (let i = 0, j = 0; i < have.length; i += 4, j += 3) {
                if (have[i] !== want.charCodeAt(j) || have[i + 1] !== want.charCodeAt(j + 1) ||
                    have[i + 2] !== want.charCodeAt(j + 2)) count++;
            }
            resolve(count);
        };
        worker.addEventListener("message", take);
        worker.postMessage({ type: "pixels?" });
    });
}

async function differing(page, rgb) {
    await page.evaluate((expected) => { window.pelligranExpected = atob(expected); }, rgb);
    return page.evaluate(canvasDiffers);
}

// Waits until the canvas shows `rgb` exactly; the cursor blinks, so one look may miss it.
async function expectShown(page, rgb, what, seconds = 10) {
    const deadline = Date.now() + seconds * 1000;
    let differ = "all";
    while (Date.now() < deadline) {
        differ = await differing(page, rgb).catch(() => "all");  // a page a reload has ended
        if (differ === 0) return;
        await new Promise((done) => setTimeout(done, 25));
    }
    throw new Error(`the screen does not show ${what}: ${differ} pixels differ`);
}

const keyNames = { Space: " ", Down: "ArrowDown", Up: "ArrowUp", Left: "ArrowLeft", Right: "ArrowRight" };

// Plays the keys `from` to `to` of a replayed script, each once the screen
// shows the replay's screen before it.
async function play(page, run, from = 0, to = run.keys.length) {
    for (let n = from; n < to; n++) {
        await expectShown(page, run.shots[n], `the screen before key ${n + 1} (${run.keys[n]})`);
        await page.keyboard.press(keyNames[run.keys[n]] || run.keys[n]);
    }
}

// The marble below the cursor jumped into the centre by keys, then the one
// below the centre over it by two clicks: on the marble (Down, Enter) and
// on its landing hole (Up).
const jumps = replay("Space Down Enter Down Down Enter Up", {});
const hole = (c, r) => ({ x: 200 + 40 * c, y: 100 + 40 * r });

test("Firefox: the title, a jump by keys and one by clicks", async () => {
    const server = await serveSite({}, copy.dir);
    try {
        const { page, errors } = await openPage(server.url);
        assert.equal(await page.title(), "Pelligran");
        await play(page, jumps, 0, 4);
        await expectShown(page, jumps.shots[4], "the marble jumped into the centre by keys");
        const marble = await onCanvas(page, hole(3, 4));
        await page.mouse.click(marble.x, marble.y);
        await expectShown(page, jumps.shots[6], "the marble below the centre picked up by a click");
        const landing = await onCanvas(page, hole(3, 2));
        await page.mouse.click(landing.x, landing.y);
        await expectShown(page, jumps.shots[7], "the marble jumped by a click");
        assert.deepEqual(errors, []);
    } finally {
        server.close();
    }
});

test("Firefox: a board saved, and loaded after a reload", async () => {
    const server = await serveSite({}, copy.dir);
    try {
        const { page, errors } = await openPage(server.url);
        const saved = replay("Space Down Enter Down S g a m e 1 Enter Up", {});
        await play(page, saved);
        await expectShown(page, saved.shots.at(-1), "the board after the save");
        await page.reload();
        await page.waitForFunction(() => [...document.querySelectorAll("#saved-games a")]
            .some((link) => link.textContent === "game1"));
        const loaded = replay("Space L g a m e 1 Enter Up", { game1: saved.files.game1 });
        await play(page, loaded);
        await expectShown(page, loaded.shots.at(-1), "the saved board loaded");
        assert.deepEqual(errors, []);
    } finally {
        server.close();
    }
});

test("Firefox: axe-core finds nothing, the on-screen keys hidden and shown; Tab leaves the screen and comes back to it", async () => {
    const server = await serveSite({}, copy.dir);
    try {
        const { page, errors } = await openPage(server.url);
        await page.waitForFunction(() => document.querySelectorAll("#saved-games li").length > 0);
        await play(page, jumps, 0, 1);
        await expectShown(page, jumps.shots[1], "the playfield");
        await page.addScriptTag({ path: axeScript });
        for (const keys of ["hidden", "shown"]) {
            const results = await page.evaluate((options) => window.axe.run(document, options), axeOptions);
            assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`), [],
                `the on-screen keys ${keys}`);
            await page.click("#show-keys");
        }
        const focused = () => page.evaluate(() => document.activeElement.id);
        assert.equal(await focused(), "screen", "a click on a control gives the keys back to the screen");
        await page.keyboard.press("Tab");
        assert.notEqual(await focused(), "screen", "Tab leaves the screen");
        await page.keyboard.down("Shift");
        await page.keyboard.press("Tab");
        await page.keyboard.up("Shift");
        assert.equal(await focused(), "screen", "Shift+Tab comes back");
        await page.keyboard.press("ArrowDown");
        await expectShown(page, jumps.shots[2], "the cursor moved by the screen's keys");
        assert.deepEqual(errors, []);
    } finally {
        server.close();
    }
});

test("Firefox: after a visit, a reload without a network plays", async () => {
    const server = await serveSite({}, copy.dir);
    try {
        const { page, errors } = await openPage(server.url);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        // The server goes away as well: the page must not need it at all.
        await page.setOfflineMode(true);
        server.close();
        await page.reload();
        assert.equal(await page.title(), "Pelligran");
        await play(page, jumps, 0, 4);
        await expectShown(page, jumps.shots[4], "the marble jumped into the centre, offline");
        assert.deepEqual(errors, []);
    } finally {
        server.close();
    }
});
