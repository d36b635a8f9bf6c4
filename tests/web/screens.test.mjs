// The page on phones, tablets and desktops: the screen fits, the on-screen
// keys sit beside or below it, and a whole game is played by touch alone,
// its answers and a file name given with the page's keys and text field.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { expectCanvas, onCanvas, openBrowser, openPage, recordTones, replay, serveSite } from "./harness.mjs";

let server;

before(async () => {
    server = await serveSite();
});

after(() => server.close());

const touch = { hasTouch: true, isMobile: true };

// A page of its own browser, which a touch screen needs.
async function openOnDevice(options) {
    const browser = await openBrowser(options);
    const { page, errors } = await openPage(browser, server.url, { scripts: [recordTones] });
    return {
        page,
        errors,
        close: async () => {
            await browser.close();
            assert.deepEqual(browser.requests.filter((url) => !url.startsWith(server.url)), []);
        },
    };
}

// The names a screen reader reads for the on-screen keys, in their order;
// the whole screen's key only where the screen shows its middle columns.
const keyNames = ["Left", "Up", "Down", "Right", "Enter", "Esc, escape", "S, save", "L, load", "Plus, next colour",
    "Minus, colour before", "y, yes", "n, no", "Hint", "Full screen"];
const onScreenKey = (page, name) => page.locator("#keys").getByRole("button", { name, exact: true });

// The game's columns a narrow upright screen shows: the main window's edges.
const MAIN_WINDOW = { left: 145, right: 505 };

test("the screen fits at every size, as large as it can be, its pixels square and sharp; the keys beside it; upright and narrow, its middle columns, the holes a thumb apart", async () => {
    // `apart`: the least distance between holes where the middle is shown.
    const cases = [
        { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, ...touch, apart: 38 },
        { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch, apart: 40 },
        { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...touch },
        { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, ...touch },
        { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
        { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 },
        { viewport: { width: 1100, height: 800 }, deviceScaleFactor: 3 },
    ];
    for (const options of cases) {
        const { width, height } = options.viewport;
        const what = `${width} x ${height} at ${options.deviceScaleFactor}${options.hasTouch ? " by touch" : ""}`;
        const { page, errors, close } = await openOnDevice(options);
        // The layout once the saved games are listed: the list's rows take
        // their room below, and the screen is fitted again.
        await page.waitForSelector("#saved-games li");
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const screen = await page.locator("#screen").boundingBox();
        const shown = await page.locator("#screen-box").boundingBox();
        assert.ok(shown.x >= 0 && shown.y >= 0 && shown.x + shown.width <= width + 0.01 &&
            shown.y + shown.height <= height + 0.01, `${what}: what is shown is in view: ${JSON.stringify(shown)}`);
        // The whole screen, or its middle columns and every row.
        const scale = screen.width / 640;
        const columns = options.apart ? MAIN_WINDOW : { left: 0, right: 639 };
        const columnCount = columns.right - columns.left + 1;
        assert.ok(Math.abs(shown.x - (screen.x + columns.left * scale)) < 0.02 &&
            Math.abs(shown.width - columnCount * scale) < 0.02 && Math.abs(shown.y - screen.y) < 0.02 &&
            Math.abs(shown.height - screen.height) < 0.02,
        `${what}: columns ${columns.left} to ${columns.right} shown: ${JSON.stringify({ screen, shown })}`);
        if (options.apart) {
            assert.ok(40 * scale >= options.apart, `${what}: the holes ${40 * scale} px apart`);
        }
        const sideways = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
        assert.ok(sideways <= 0, `${what}: the page scrolls ${sideways} px sideways`);
        // Layout keeps sizes to a 64th of a pixel.
        assert.ok(Math.abs(screen.width * 3 - screen.height * 4) < 0.2, `${what}: square pixels`);
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("screen")).imageRendering),
            "pixelated", what);

        // The keys: on a touch screen, every one in view beside or below the
        // screen and clear of it; where a keyboard is the input, hidden.
        const keys = await page.locator("#keys").boundingBox();
        assert.equal(keys !== null, Boolean(options.hasTouch), `${what}: the on-screen keys shown on a touch screen only`);
        let room = { width, height };
        if (keys) {
            const names = await page.locator("#keys li:not([hidden]) button")
                .evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label")));
            const shownNames = options.apart ? [...keyNames, "Whole screen"] : keyNames;
            assert.deepEqual(names, shownNames, what);
            for (const name of shownNames) {
                const key = await onScreenKey(page, name).boundingBox();
                assert.ok(key.width >= 44 && key.height >= 44, `${what}: the key ${name} is ${key.width} x ${key.height}`);
                assert.ok(key.x >= 0 && key.y >= 0 && key.x + key.width <= width && key.y + key.height <= height,
                    `${what}: the key ${name} is in view`);
                const apart = key.x >= shown.x + shown.width || key.x + key.width <= shown.x ||
                    key.y >= shown.y + shown.height || key.y + key.height <= shown.y;
                assert.ok(apart, `${what}: the key ${name} covers the screen`);
            }
            const beside = keys.x >= shown.x + shown.width;
            assert.equal(beside, width > height, `${what}: the keys beside the screen in landscape, below it in portrait`);
            room = beside ? { width: width - keys.width, height } : { width, height: height - keys.height };
        }
        // At least three quarters of the largest the room around the keys
        // allows; a whole number of device pixels to the screen's pixel
        // wherever one gives three quarters of that.
        const largest = Math.min(room.width / columnCount, room.height / 480);
        assert.ok(scale >= 0.75 * largest, `${what}: the screen at ${scale}, the room allows ${largest}`);
        const devicePixels = scale * options.deviceScaleFactor;
        const whole = Math.round(devicePixels);
        if (Math.abs(devicePixels - whole) > 0.01) {
            const wholeFits = Math.floor(largest * options.deviceScaleFactor);
            assert.ok(wholeFits < 0.75 * largest * options.deviceScaleFactor,
                `${what}: ${devicePixels} device pixels to the pixel, where ${wholeFits} would do`);
        }
        assert.deepEqual(errors, [], what);
        await close();
    }
});

// A finger's swipe goes to the browser as touch events.
async function swipe(page, from, to) {
    const cdp = await page.context().newCDPSession(page);
    const send = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    await send("touchStart", [from]);
    for (let step = 1; step <= 8; step++) {
        await send("touchMove", [{ x: from.x + (to.x - from.x) * step / 8, y: from.y + (to.y - from.y) * step / 8 }]);
    }
    await send("touchEnd", []);
}

test("a phone on its side: the counter in view, and a swipe on the screen does not scroll the page", async () => {
    const { page, errors, close } = await openOnDevice({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...touch });
    const title = replay("Space Up", {});
    await expectCanvas(page, title.shots[0], "the title");
    const screen = await page.locator("#screen").boundingBox();
    assert.ok(screen.y + screen.height <= 390, "the bottom of the screen, the counter's row, is in view");
    assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight),
        "the text below the screen is further down, for a swipe to scroll to");
    await swipe(page, await onCanvas(page, { x: 320, y: 400 }), await onCanvas(page, { x: 320, y: 40 }));
    await expectCanvas(page, title.shots[1], "the playfield after the swipe's tap");
    assert.equal(await page.evaluate(() => window.scrollY), 0, "the page did not scroll");
    assert.deepEqual(errors, []);
    await close();
});

const winKeys = readFileSync(join(import.meta.dirname, "../scripts/win.keys"), "utf8");
const won = replay(winKeys, {});

// The replay's screen after each jump of win.keys: the screen before the
// first key of the next line. Taps on the marble and on its landing hole
// leave the cursor where the keys leave it, so the screens are the same.
function screensAfterJumps() {
    const lines = winKeys.split("\n").map((line) => line.replace(/#.*/, "").trim()).filter(Boolean);
    const shots = [];
    let keys = lines[0].split(/\s+/).length;  // the title's Space
    for (const line of lines.slice(1)) {
        keys += line.split(/\s+/).length;
        if (shots.length < 31) shots.push(won.shots[keys]);
    }
    return shots;
}

test("a whole game won by taps at a phone's size, played again with the on-screen y", async () => {
    const { page, errors, close } = await openOnDevice({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch });
    const tap = async (at) => {
        const { x, y } = await onCanvas(page, at);
        await page.touchscreen.tap(x, y);
    };
    const jumps = readFileSync(join(import.meta.dirname, "../scripts/win.clicks"), "utf8").split("\n")
        .filter((line) => line && !line.startsWith("#"))
        .map((line) => line.split(" ").map((point) => {
            const [x, y] = point.split(",").map(Number);
            return { x, y };
        }));
    const after = screensAfterJumps();
    assert.equal(jumps.length, after.length);
    await expectCanvas(page, won.shots[0], "the title");
    await tap({ x: 320, y: 240 });
    await expectCanvas(page, won.shots[1], "the first playfield");
    for (const [n, [marble, hole]] of jumps.entries()) {
        await tap(marble);
        await tap(hole);
        await expectCanvas(page, after[n], `the board after jump ${n + 1}`);
    }
    const question = won.keys.length - 3;  // the screen before y
    await expectCanvas(page, won.shots[question - 1], "the rating");
    await tap({ x: 320, y: 240 });
    await expectCanvas(page, won.shots[question], "\"Play Again [y/n] :\"");
    await tap({ x: 320, y: 240 });
    await page.waitForTimeout(300);
    await expectCanvas(page, won.shots[question], "\"Play Again [y/n] :\" still: a tap answers nothing");
    await onScreenKey(page, "y, yes").tap();
    await expectCanvas(page, won.shots[question + 1], "a fresh board of 32 marbles");
    assert.deepEqual(errors, []);
    await close();
});

test("a board saved by touch: the on-screen S, a name typed on the phone's keyboard, its Enter", async () => {
    const { page, errors, close } = await openOnDevice({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, ...touch });
    const saved = replay("Space Down Enter Down S g a m x Backspace e 1 Enter Up", {});
    const field = page.locator("#line");
    await expectCanvas(page, saved.shots[0], "the title");
    const { x, y } = await onCanvas(page, { x: 320, y: 240 });
    await page.touchscreen.tap(x, y);
    await expectCanvas(page, saved.shots[1], "the first playfield");
    await onScreenKey(page, "Down").tap();
    await onScreenKey(page, "Enter").tap();
    await onScreenKey(page, "Down").tap();
    await expectCanvas(page, saved.shots[4], "the first jump made with the on-screen keys");
    assert.ok(await field.isHidden(), "no text field while the game reads no line");
    await onScreenKey(page, "S, save").tap();
    await field.waitFor({ state: "visible" });
    assert.ok(await field.evaluate((input) => document.activeElement === input), "the field has the focus");
    // A phone's keyboard types text without key codes, and takes a
    // character back by editing the field.
    await page.keyboard.insertText("gamx");
    await page.evaluate(() => document.execCommand("delete"));
    await page.keyboard.insertText("e1");
    assert.equal(await field.inputValue(), "game1");
    await expectCanvas(page, saved.shots[12], "the name typed at the prompt");
    await page.keyboard.press("Enter");
    await field.waitFor({ state: "hidden" });
    assert.ok(await page.evaluate(() => document.activeElement.id === "screen"), "the focus is back on the screen");
    await page.waitForFunction(() => [...document.querySelectorAll("#saved-games a")].some((link) => link.textContent === "game1"));
    await onScreenKey(page, "Up").tap();
    await expectCanvas(page, saved.shots.at(-1), "the board after the save, its cursor moved");
    assert.deepEqual(errors, []);
    await close();
});

test("with a keyboard: the keys are hidden until asked for, and the name field takes no key twice", async () => {
    const { page, errors, close } = await openOnDevice({ viewport: { width: 1280, height: 800 } });
    const saved = replay("Space s g a m e 2 Enter Up", {});
    await expectCanvas(page, saved.shots[0], "the title");
    assert.ok(await page.locator("#keys").isHidden());
    assert.ok(await page.locator("#touch-help").isHidden(), "no word of touch where there is none");
    const toggle = page.getByRole("button", { name: "Show on-screen keys" });
    assert.equal(await toggle.getAttribute("aria-expanded"), "false");
    await toggle.click();
    await page.locator("#keys").waitFor({ state: "visible" });
    assert.equal(await page.getByRole("button", { name: "Hide on-screen keys" }).getAttribute("aria-expanded"), "true");
    const screen = await page.locator("#screen").boundingBox();
    assert.ok(screen.y + screen.height <= 800 && screen.x + screen.width <= 1280, "the screen still fits whole");
    await page.keyboard.press("Space");
    await page.keyboard.press("s");
    await page.locator("#line").waitFor({ state: "visible" });
    await page.keyboard.type("game2");
    await page.keyboard.press("Enter");
    await page.locator("#line").waitFor({ state: "hidden" });
    await page.waitForFunction(() => [...document.querySelectorAll("#saved-games a")].some((link) => link.textContent === "game2"));
    await page.keyboard.press("ArrowUp");
    await expectCanvas(page, saved.shots.at(-1), "the board saved as game2, the keys each taken once");
    assert.deepEqual(errors, []);
    await close();
});

test("the text around the screen: the keys, F11, touch, a heading and landmarks", async () => {
    const { page, errors, close } = await openOnDevice({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch });
    const text = async (selector) => (await page.textContent(selector)).replace(/\s+/g, " ");
    assert.match(await text("#key-help"),
        /Arrow keys move · Enter picks up a marble, then an arrow key jumps it · \+ and − change the marbles' colour · S saves · L loads · Esc leaves · F1 hint · F11 full screen/);
    assert.match(await text("#touch-help"), /tap a marble, then the hole two away, or drag the marble onto it/);
    assert.equal(await page.locator("h1").count(), 1);
    assert.equal(await page.locator("main").count(), 1);
    assert.equal(await page.getByRole("region", { name: "Saved games" }).count(), 1);
    assert.equal(await page.getAttribute("#screen", "aria-label"), "The game's screen");
    assert.ok((await page.getAttribute('meta[name="description"]', "content")).length > 40);
    assert.deepEqual(errors, []);
    await close();
});
