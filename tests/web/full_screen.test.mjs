// Esc in full screen, in a windowed Chromium on an X server of its own, the
// keys real X keys from xdotool: the browser leaves full screen only for
// those. Where the page holds Esc (the Keyboard Lock API), a short press goes
// to the game and a second's hold leaves full screen; where it cannot, the
// browser's Esc leaves full screen and the game never sees it.
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { expectCanvas, openBrowser, openPage, programWorker, replay, serveSite } from "./harness.mjs";

const missing = ["Xvfb", "xdotool"].filter((tool) => spawnSync("sh", ["-c", `command -v ${tool}`]).status !== 0);
const skip = missing.length ? `${missing.join(" and ")} not installed (make test-deps)` : false;

let server;
let x = null;
let folder;
let display;

before(async () => {
    if (skip) return;
    server = await serveSite();
    folder = mkdtempSync(join(tmpdir(), "pelligran-x-"));
    const told = openSync(join(folder, "display"), "w");
    x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
        { stdio: ["ignore", "ignore", "ignore", told] });
    closeSync(told);
    const deadline = Date.now() + 10000;
    while (!readFileSync(join(folder, "display"), "utf8").trim()) {
        if (Date.now() > deadline) throw new Error("Xvfb did not start");
        await new Promise((done) => setTimeout(done, 50));
    }
    display = `:${readFileSync(join(folder, "display"), "utf8").trim()}`;
});

after(() => {
    if (skip) return;
    server.close();
    x.kill();
    rmSync(folder, { recursive: true, force: true });
});

const xdotool = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display } }).toString();

// The page in a browser window filling the X screen, with the keyboard's
// focus; `before` runs in the page ahead of its scripts.
async function openWindow(before = () => {}) {
    const browser = await openBrowser({
        headless: false,
        viewport: null,
        env: { ...process.env, DISPLAY: display },
        args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--window-position=0,0", "--window-size=1280,800"],
    });
    const { page, errors } = await openPage(browser, server.url, { scripts: [before] });
    await programWorker(page);
    // The window takes the keys once clicked, here on the black beside the screen.
    const window = xdotool("search", "--name", "Pelligran").trim().split("\n")[0];
    xdotool("windowfocus", "--sync", window);
    const beside = await page.evaluate(() => ({ x: screenX + 4, y: screenY + outerHeight - innerHeight + 40 }));
    xdotool("mousemove", String(beside.x), String(beside.y), "click", "1");
    return { browser, page, errors };
}

const fullScreen = (page) => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
const run = replay("Space Esc Space", {});

async function enterFullScreen(page) {
    xdotool("key", "F11");
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForTimeout(500);  // the lock is asked for as the page goes full screen
}

test("with the Keyboard Lock: a short Esc goes to the game in full screen, a held one only leaves full screen", { skip }, async () => {
    const { browser, page, errors } = await openWindow();
    await expectCanvas(page, run.shots[0], "the title");
    xdotool("key", "space");
    await expectCanvas(page, run.shots[1], "the playfield");
    await enterFullScreen(page);
    assert.equal(await fullScreen(page), "stage");

    xdotool("keydown", "Escape");
    await page.waitForTimeout(1500);
    assert.equal(await fullScreen(page), null, "a second's hold of Esc leaves full screen");
    xdotool("keyup", "Escape");
    await page.waitForTimeout(500);
    await expectCanvas(page, run.shots[1], "the playfield still: the game did not get the held Esc");

    await enterFullScreen(page);
    xdotool("keydown", "Escape");
    await page.waitForTimeout(300);
    await expectCanvas(page, run.shots[1], "the playfield while Esc is down: the game gets it as it is let go");
    xdotool("keyup", "Escape");
    await expectCanvas(page, run.shots[2], "the credits: the short Esc left the game");
    assert.equal(await fullScreen(page), "stage", "the page stays in full screen");
    assert.deepEqual(errors, []);
    await browser.close();
});

test("without the Keyboard Lock: the browser's Esc leaves full screen and never reaches the game", { skip }, async () => {
    const { browser, page, errors } = await openWindow(() => {
        Object.defineProperty(Navigator.prototype, "keyboard", { get: () => undefined });
    });
    await expectCanvas(page, run.shots[0], "the title");
    xdotool("key", "space");
    await expectCanvas(page, run.shots[1], "the playfield");
    await enterFullScreen(page);
    xdotool("key", "Escape");
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.waitForTimeout(500);
    await expectCanvas(page, run.shots[1], "the playfield still: the game did not get the Esc");
    // Out of full screen, Esc is the game's.
    xdotool("key", "Escape");
    await expectCanvas(page, run.shots[2], "the credits after Esc in the window");
    assert.deepEqual(errors, []);
    await browser.close();
});
