// The game in a real Chromium, key for key against pelligran-replay on the
// same script: every screen compared pixel for pixel with the canvas; and
// played with the mouse and by touch, against the replay of the keys those
// give.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { expectCanvas, onCanvas, openBrowser, openPage, play, recordTones, replay, rgbOf, siteInChromium } from "./harness.mjs";

const served = siteInChromium();

// `before` runs in the page ahead of its own scripts, as a browser's own
// differences would.
const openGame = (viewport, before = () => {}) =>
    openPage(served.browser, served.server.url, { viewport, scripts: [recordTones, before] });

// Waits until the list of saved games beside the screen shows `name`.
const listed = (page, name) => page.waitForFunction(
    (wanted) => [...document.querySelectorAll("#saved-games a")].some((link) => link.textContent === wanted), name);

// A page smaller than the screen and its bar below, so that it could scroll.
test("playing, saving, reloading and loading, and a board file in and out", async () => {
    const { page, errors } = await openGame({ width: 800, height: 500 });
    assert.equal(await page.title(), "Pelligran");
    assert.equal(await page.getAttribute('link[rel="icon"]', "href"), "pelligran-32.png");

    const first = replay(`
        Space
        Right Left Left Left Up Down Down K k Left Left M P H h Right Right Up
        Down*6 Up*5
        + + + + - - - - -
        Enter Up
        Enter Down
        S g a m e 2 Backspace 1 Enter
        Up`, {});
    const url = page.url();
    await play(page, first, 0);
    await expectCanvas(page, first.shots.at(-1), "the board after the save");
    assert.equal(await page.evaluate(() => window.scrollY), 0, "the arrow keys do not scroll the page");
    assert.equal(page.url(), url, "Backspace at the prompt does not leave the page");

    const tones = await page.evaluate(() => window.pelligranTones);
    assert.equal(tones.length, 1, "one tone, for the refused jump");
    assert.equal(tones[0].type, "square");
    assert.equal(tones[0].hz, 800);
    assertToneEnds(tones[0]);

    // The save is stored away and listed; its download is the replay's file.
    await listed(page, "game1");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#saved-games a:text-is('game1')")]);
    const saved = readFileSync(await download.path());
    assert.equal(saved.length, 98);
    assert.deepEqual(saved, first.files.game1, "the downloaded board is the file the desktop game writes");

    // After a reload the board is there under its name and loads.
    await page.reload();
    await listed(page, "game1");
    const loaded = replay("Space L g a m e 1 Enter Up", { game1: saved });
    await play(page, loaded, 0);
    await expectCanvas(page, loaded.shots.at(-1), "the loaded board");

    // A board file opened from the desktop goes into the folder and loads.
    const corner = Buffer.from(first.files.game1);
    corner.writeInt16LE(0, 14 * 2 + 2 * 0);
    await page.setInputFiles("#open-board", { name: "from-desktop", mimeType: "application/octet-stream", buffer: corner });
    await listed(page, "from-desktop");
    const opened = replay("Space L g a m e 1 Enter Up L f r o m - d e s k t o p Enter Right", { game1: saved, "from-desktop": corner });
    await page.reload();
    await play(page, opened, 0);
    await expectCanvas(page, opened.shots.at(-1), "the board opened from a file");
    assert.deepEqual(errors, []);
    await page.close();
});

test("the classic boards are in the page's folder, and load", async () => {
    const { page, errors } = await openGame();
    for (const name of ["arrow.board", "central.board", "cross.board", "diamond.board", "fireplace.board",
        "plus.board", "pyramid.board"]) await listed(page, name);
    const boards = join(import.meta.dirname, "../../boards");
    const cross = replay("Space L c r o s s . b o a r d Enter Up", { "cross.board": readFileSync(join(boards, "cross.board")) });
    await play(page, cross, 0);
    await expectCanvas(page, cross.shots.at(-1), "the cross loaded");
    assert.deepEqual(errors, []);
    await page.close();
});

test("a whole game won, played again, left, wiped and its credits", async () => {
    const { page, errors } = await openGame();
    const won = replay(readFileSync(join(import.meta.dirname, "../scripts/win.keys"), "utf8"), {});
    await play(page, won, 0, won.keys.length - 1);
    await expectCanvas(page, won.shots.at(-1), "the credits after both closing wipes");
    assert.ok(await page.isHidden("#ended"), "the game waits for its last key");
    await page.keyboard.press("Space");
    await page.waitForSelector("#ended", { state: "visible" });
    await expectCanvas(page, won.shots.at(-1), "the last screen kept after the end");
    await page.click("#again");
    await page.waitForSelector("#ended", { state: "hidden" });
    const title = replay("Space", {});
    await expectCanvas(page, title.shots[0], "the title of a new start");
    assert.deepEqual(errors, []);
    await page.close();
});

// A tone reaches the page as two messages from the game's worker, and a
// loaded machine may hand either of them late: each tone must sound and end
// by itself before the second of quiet, and its length is that of the
// game's delay in at least one of several beeps, which a tone that is
// always long, as one ended at a clock tick would be, never is.
function assertToneEnds(tone) {
    const length = tone.stop - tone.start;
    assert.ok(length >= 50 && length < 1000, `the tone lasts ${length} ms, not 100`);
}

function assertToneLengths(tones) {
    tones.forEach(assertToneEnds);
    const lengths = tones.map((tone) => tone.stop - tone.start);
    assert.ok(lengths.some((length) => length >= 95 && length <= 130), `the tones last ${lengths} ms, not 100`);
}

// A running audio context renders silence on a core of its own.
test("the sound output sleeps while quiet and wakes for the next beep", async () => {
    const { page, errors } = await openGame();
    const beeps = replay("Space Enter Up Enter Up Enter Up Enter Up", {});
    await play(page, beeps, 0, 3);
    for (let tone = 1; tone <= 3; tone++) {
        await page.waitForFunction((count) => window.pelligranTones.length === count &&
            window.pelligranTones[count - 1].stop, tone);
        await page.waitForFunction(() => window.pelligranAudio.state === "suspended", null, { timeout: 3000 });
        await play(page, beeps, 1 + 2 * tone, 2);
    }
    await expectCanvas(page, beeps.shots.at(-1), "the board after the last refused jump");
    await page.waitForFunction(() => window.pelligranTones.length === 4 && window.pelligranTones[3].stop);
    const [, ...woken] = await page.evaluate(() => window.pelligranTones);
    assert.deepEqual(woken.map((tone) => tone.hz), [800, 800, 800]);
    assertToneLengths(woken);
    await page.waitForFunction(() => window.pelligranAudio.currentTime > 0.2 + window.pelligranTones[3].audioAt,
        null, { timeout: 3000 });
    assert.deepEqual(errors, []);
    await page.close();
});

test("a browser that cannot hand its canvas to a worker shows the same screens", async () => {
    const { page, errors } = await openGame(undefined,
        () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    const run = replay("Space Right Left Up Enter Down K k Enter Up", {});
    await play(page, run, 0);
    await expectCanvas(page, run.shots.at(-1), "the board after a jump");
    assert.equal(await page.evaluate(() => document.getElementById("screen").getContext("2d") !== null), true,
        "the page draws on its canvas itself");
    assert.deepEqual(errors, []);
    await page.close();
});

test("a browser without WebAssembly gets a sentence", async () => {
    const { page } = await openGame(undefined, () => { delete window.WebAssembly; });
    assert.ok(await page.isVisible("#no-wasm"));
    assert.match(await page.textContent("#no-wasm"), /needs a browser with WebAssembly/);
    await page.close();
});

test("F11 and Alt+Enter switch to full screen and back, and never reach the game, nor do Ctrl and Alt with a digit", async () => {
    const { page, errors } = await openGame();
    const title = replay("Space", {});
    await expectCanvas(page, title.shots[0], "the title");
    // What the worker draws is what the page shows.
    const shown = join(mkdtempSync(join(tmpdir(), "pelligran-shown-")), "screen.png");
    const box = await page.locator("#screen").boundingBox();
    await page.screenshot({ path: shown, clip: { x: Math.round(box.x), y: Math.round(box.y), width: 640, height: 480 } });
    assert.ok(rgbOf(shown) === title.shots[0], "the page shows the title the worker drew");
    rmSync(dirname(shown), { recursive: true });
    const fullScreen = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
    for (const key of ["F11", "Alt+Enter"]) {
        await page.keyboard.press(key);
        await page.waitForFunction(() => document.fullscreenElement !== null);
        assert.equal(await fullScreen(), "stage", `${key} shows the screen full`);
        await page.keyboard.press(key);
        await page.waitForFunction(() => document.fullscreenElement === null);
    }
    // A text key with Ctrl or Alt is no PC key: the browser keeps its zoom and tabs.
    await page.evaluate(() => {
        window.pelligranKept = {};
        document.addEventListener("keydown", (event) => {
            if (/^(Control|Alt)/.test(event.code)) return;
            window.pelligranKept[`${event.ctrlKey ? "Control+" : ""}${event.altKey ? "Alt+" : ""}${event.code}`] =
                event.defaultPrevented;
        });
    });
    for (const key of ["Control+Minus", "Control+Equal", "Alt+Digit1"]) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => window.pelligranKept),
        { "Control+Minus": false, "Control+Equal": false, "Alt+Digit1": false });
    await page.waitForTimeout(200);
    await expectCanvas(page, title.shots[0], "the title still: the game saw no key");
    assert.deepEqual(errors, []);
    await page.close();
});

// A whole number of device pixels to the screen's pixel where one keeps
// three quarters of the largest size, the text below in view if it can be;
// else the size that keeps the text in view, if that is three quarters.
test("the screen is scaled by whole numbers of device pixels where they keep three quarters of the largest that fits, else to fit; sharp, letterboxed in black", async () => {
    const cases = [
        { viewport: { width: 800, height: 600 }, ratio: 1, scale: () => 1 },
        { viewport: { width: 1400, height: 1100 }, ratio: 1, scale: () => 2 },
        { viewport: { width: 2000, height: 1100 }, ratio: 1, scale: () => 2 },
        { viewport: { width: 1100, height: 840 }, ratio: 3, scale: () => 4 / 3 },
        { viewport: { width: 1100, height: 800 }, ratio: 2, scale: () => 3 / 2 },
        { viewport: { width: 1280, height: 800 }, ratio: 1, scale: (below) => (800 - below) / 480 },
        { viewport: { width: 700, height: 360 }, ratio: 1, scale: () => 360 / 480 },
    ];
    for (const { viewport, ratio, scale } of cases) {
        const what = `${viewport.width} x ${viewport.height} at ${ratio}`;
        const highDensity = ratio === 1 ? null : await openBrowser({ viewport, deviceScaleFactor: ratio });
        const { page } = await openPage(highDensity || served.browser, served.server.url, { viewport });
        await page.waitForSelector("#saved-games li");
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const below = await page.evaluate(() => document.getElementById("below").offsetHeight);
        const box = await page.locator("#screen").boundingBox();
        assert.ok(Math.abs(box.width - 640 * scale(below)) < 0.01, `${what}: ${box.width} wide, not ${640 * scale(below)}`);
        assert.ok(Math.abs(box.height - 480 * scale(below)) < 0.01, `${what}: ${box.height} high`);
        const style = await page.evaluate(() => ({
            rendering: getComputedStyle(document.getElementById("screen")).imageRendering,
            around: getComputedStyle(document.getElementById("stage")).backgroundColor,
        }));
        assert.equal(style.rendering, "pixelated");
        assert.equal(style.around, "rgb(0, 0, 0)");
        await page.close();
        if (highDensity) await highDensity.close();
    }
});

// ---- The pointer

const hole = (c, r) => ({ x: 200 + 40 * c, y: 100 + 40 * r });

// The keys the pointer's moves below give, and the replay's screens before
// each of them: the title's Space; a click on the marble below the cursor,
// Down and Enter; a click on its landing hole, Down; a drag from the marble
// below over the next into the empty hole, Down, Enter and Up; a drag onto
// the full hole beyond the next marble, Enter and Up, refused with a beep.
const moves = replay("Space Down Enter Down Down Enter Up Enter Up", {});

// Plays the moves with `pointer`: tap(point) and drag(from, to) in screen pixels.
async function playMoves(page, pointer) {
    await expectCanvas(page, moves.shots[0], "the title");
    await pointer.tap({ x: 320, y: 240 });
    await expectCanvas(page, moves.shots[1], "the first playfield");
    await pointer.tap(hole(3, 1));
    await expectCanvas(page, moves.shots[3], "the marble below the cursor picked up");
    await pointer.tap(hole(3, 3));
    await expectCanvas(page, moves.shots[4], "the marble jumped into the centre");
    await pointer.drag(hole(3, 4), hole(3, 2));
    await expectCanvas(page, moves.shots[7], "the marble below dragged over the centre");
    await pointer.drag(hole(3, 2), hole(3, 0));
    await expectCanvas(page, moves.shots[9], "the drag onto a full hole refused");
    await page.waitForFunction(() => window.pelligranTones.length === 1 && window.pelligranTones[0].stop);
    assert.equal(await page.evaluate(() => window.pelligranTones[0].hz), 800);
    // The panels, the frame, the board's corners: nothing.
    for (const at of [{ x: 80, y: 150 }, { x: 560, y: 150 }, { x: 330, y: 430 }, { x: 5, y: 5 }, hole(0, 0)]) {
        await pointer.tap(at);
    }
    await page.waitForTimeout(300);
    await expectCanvas(page, moves.shots[9], "the same board after clicks beside the holes");
    assert.equal(await page.evaluate(() => window.pelligranTones.length), 1, "no beep for them");
}

test("with the mouse: clicks and drags play, a right click gives no menu and no key", async () => {
    const { page, errors } = await openGame();
    const mouse = {
        tap: async (at) => {
            const { x, y } = await onCanvas(page, at);
            await page.mouse.click(x, y);
        },
        drag: async (from, to) => {
            const start = await onCanvas(page, from), end = await onCanvas(page, to);
            await page.mouse.move(start.x, start.y);
            await page.mouse.down();
            await page.mouse.move(end.x, end.y, { steps: 5 });
            await page.mouse.up();
        },
    };
    await playMoves(page, mouse);

    await page.evaluate(() => {
        window.pelligranMenu = [];
        document.addEventListener("contextmenu", (event) => window.pelligranMenu.push(event.defaultPrevented));
    });
    const marble = await onCanvas(page, hole(3, 4));
    await page.mouse.click(marble.x, marble.y, { button: "right" });
    assert.deepEqual(await page.evaluate(() => window.pelligranMenu), [true], "the canvas keeps its context menu");
    // A press on the screen let go over the text below selects nothing.
    const below = await page.locator("#files h2").boundingBox();
    await page.mouse.move(marble.x, marble.y);
    await page.mouse.down();
    await page.mouse.move(below.x + below.width, below.y + below.height / 2, { steps: 5 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => String(document.getSelection())), "");
    await page.waitForTimeout(300);
    await expectCanvas(page, moves.shots[9], "the same board after the right click and the drag off the screen");
    assert.deepEqual(errors, []);
    await page.close();
});

test("by touch: taps and drags play the same", async () => {
    const touchScreen = await openBrowser({ hasTouch: true, isMobile: true });
    const page = await touchScreen.context.newPage();
    await page.addInitScript(recordTones);
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(served.server.url);
    // Playwright taps; a finger's drag goes to the browser as touch events.
    const cdp = await touchScreen.context.newCDPSession(page);
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const finger = {
        tap: async (at) => {
            const { x, y } = await onCanvas(page, at);
            await page.touchscreen.tap(x, y);
        },
        drag: async (from, to) => {
            const start = await onCanvas(page, from), end = await onCanvas(page, to);
            await touch("touchStart", [start]);
            for (let step = 1; step <= 5; step++) {
                await touch("touchMove", [{ x: start.x + (end.x - start.x) * step / 5, y: start.y + (end.y - start.y) * step / 5 }]);
            }
            await touch("touchEnd", []);
        },
    };
    await playMoves(page, finger);
    assert.equal(await page.evaluate(() => window.scrollX + window.scrollY), 0, "the drags did not scroll the page");
    assert.deepEqual(errors, []);
    await touchScreen.close();
    assert.deepEqual(touchScreen.requests.filter((url) => !url.startsWith(served.server.url)), []);
});
