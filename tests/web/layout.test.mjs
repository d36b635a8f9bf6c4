// The page around the screen as a phone, a tablet and a desktop lay it
// out: on a narrow upright screen the main window's columns alone, large
// enough for a thumb, with nothing the game shows a player left out; the
// prompt and its name field in view while a name is typed, the phone's
// keyboard up or not; a fit that settles where a scrollbar takes room; and
// full screen by touch.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { expectCanvas, onCanvas, openBrowser, openOnDevice, openPage, replay, serveSite } from "./harness.mjs";

let server;

before(async () => {
    server = await serveSite();
});

after(() => server.close());

const touch = { hasTouch: true, isMobile: true };
const MAIN_WINDOW = { left: 145, right: 505 };  // the columns a narrow upright screen shows

const frames = (page, count = 2) => page.evaluate((n) => new Promise((done) => {
    const next = (left) => (left === 0 ? done() : requestAnimationFrame(() => next(left - 1)));
    next(n);
}), count);

const onScreenKey = (page, name) => page.locator("#keys").getByRole("button", { name, exact: true });

// The screen's columns the page shows, and where its top lies on the page.
async function shownColumns(page) {
    const screen = await page.locator("#screen").boundingBox();
    const shown = await page.locator("#screen-box").boundingBox();
    const scale = screen.width / 640;
    return { left: Math.round((shown.x - screen.x) / scale), right: Math.round((shown.x + shown.width - screen.x) / scale) - 1,
        top: shown.y, bottom: shown.y + shown.height, x: shown.x, width: shown.width, scale };
}

// The columns where two pictures of the screen (base64 RGB) differ, or
// where `picture` has any of `colours`.
function columnsOf(picture, test) {
    const rgb = Buffer.from(picture, "base64");
    let left = 640, right = -1;
    for (let y = 0; y < 480; y++) {
        for (let x = 0; x < 640; x++) {
            if (!test(rgb, (y * 640 + x) * 3)) continue;
            left = Math.min(left, x);
            right = Math.max(right, x);
        }
    }
    return { left, right };
}
const changedColumns = (a, b) => {
    const before = Buffer.from(a, "base64");
    return columnsOf(b, (rgb, at) => rgb[at] !== before[at] || rgb[at + 1] !== before[at + 1] || rgb[at + 2] !== before[at + 2]);
};
const colourColumns = (picture, colours) =>
    columnsOf(picture, (rgb, at) => colours.includes((rgb[at] << 16) | (rgb[at + 1] << 8) | rgb[at + 2]));

const within = (columns, what) => assert.ok(columns.right >= 0 && columns.left >= MAIN_WINDOW.left &&
    columns.right <= MAIN_WINDOW.right, `${what} lies in columns ${columns.left} to ${columns.right}`);

// A name as long as the prompt's line takes within the main window.
const longName = "abcdefghijklmnopqrstuvwxyz0123456";

test("upright and narrow: the main window's columns, in which the game draws everything a player needs; the text screen whole; and the whole screen on asking", async (t) => {
    // What the game draws: the title's words, the prompt and a long name,
    // the counter, the rating and "Play Again [y/n] :".
    const prompt = replay(`Space S ${longName.split("").join(" ")} Esc`, {});
    within(colourColumns(prompt.shots[0], [0x55ff55, 0xffffff]), "the title's words");
    within(changedColumns(prompt.shots[1], prompt.shots[2 + longName.length]), "the prompt, its name and the counter");
    const won = replay(readFileSync(join(import.meta.dirname, "../scripts/win.keys"), "utf8"), {});
    const rating = won.keys.length - 4;  // the screen before the rating's key
    within(changedColumns(won.shots[rating - 3], won.shots[rating]), "the last jump, the counter and the rating");
    within(changedColumns(won.shots[rating], won.shots[rating + 1]), "\"Play Again [y/n] :\"");

    const ends = replay("Space Esc Space", {});
    for (const viewport of [{ width: 360, height: 640 }, { width: 390, height: 844 }]) {
        const what = `${viewport.width} x ${viewport.height}`;
        const { page, errors, close } = await openOnDevice(t, server.url, { viewport, deviceScaleFactor: 3, ...touch });
        await expectCanvas(page, ends.shots[0], `${what}: the title`);
        await frames(page);
        let shown = await shownColumns(page);
        assert.deepEqual([shown.left, shown.right], [MAIN_WINDOW.left, MAIN_WINDOW.right], what);
        assert.ok(shown.top >= 0 && shown.bottom <= viewport.height && shown.x >= 0 && shown.x + shown.width <= viewport.width,
            `${what}: every row of them in view`);
        // The whole screen on asking, and the middle again.
        const whole = onScreenKey(page, "Whole screen");
        await whole.tap();
        await frames(page);
        assert.deepEqual([(await shownColumns(page)).left, (await shownColumns(page)).right], [0, 639], `${what}: asked for whole`);
        assert.equal(await whole.getAttribute("aria-pressed"), "true");
        await whole.tap();
        await frames(page);
        assert.equal((await shownColumns(page)).left, MAIN_WINDOW.left, what);
        // The credits start at the screen's left edge: the text screen is shown whole.
        const { x, y } = await onCanvas(page, { x: 320, y: 240 });
        await page.touchscreen.tap(x, y);
        await expectCanvas(page, ends.shots[1], `${what}: the playfield`);
        await onScreenKey(page, "Esc, escape").tap();
        await expectCanvas(page, ends.shots[2], `${what}: the credits`);
        await page.waitForFunction(() => document.getElementById("screen").style.marginLeft === "0px");
        await frames(page);
        shown = await shownColumns(page);
        assert.deepEqual([shown.left, shown.right], [0, 639], `${what}: the text screen whole`);
        assert.ok(shown.x >= 0 && shown.x + shown.width <= viewport.width + 0.01, `${what}: in view`);
        assert.deepEqual(errors, [], what);
        await close();
    }
});

test("a name typed by touch: the prompt and its field in view at every size, the phone's keyboard up or not; the whole screen back after Enter, its size kept by the notice; an accent folded, not lost", async (t) => {
    const saved = replay("Space S p h o n e 1 Enter", {});
    const sizes = [
        { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3 },
        { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
        { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3 },
        { viewport: { width: 1180, height: 820 }, deviceScaleFactor: 2 },
    ];
    for (const size of sizes) {
        const { width, height } = size.viewport;
        const what = `${width} x ${height}`;
        const { page, errors, close } = await openOnDevice(t, server.url, { ...size, ...touch });
        await page.waitForSelector("#saved-games li");
        await expectCanvas(page, saved.shots[0], `${what}: the title`);
        const { x, y } = await onCanvas(page, { x: 320, y: 240 });
        await page.touchscreen.tap(x, y);
        await expectCanvas(page, saved.shots[1], `${what}: the playfield`);
        await frames(page);
        const before = await page.locator("#screen-box").boundingBox();
        await onScreenKey(page, "S, save").tap();
        const field = page.locator("#line");
        await field.waitFor({ state: "visible" });
        await frames(page);
        assert.ok(await field.evaluate((input) => document.activeElement === input), `${what}: the field has the focus`);
        assert.equal(await page.evaluate(() => window.scrollY), 0, `${what}: the page did not scroll`);
        // "File name:" in rows 16 to 40, the field below them, both within
        // the top half of the view: a keyboard over the lower half hides neither.
        const promptInView = async (viewHeight) => {
            const shown = await shownColumns(page);
            const box = await field.boundingBox();
            const view = await page.evaluate(() => ({ top: visualViewport.offsetTop, height: visualViewport.height }));
            const promptTop = shown.top + 16 * shown.scale, promptBottom = shown.top + 41 * shown.scale;
            assert.ok(promptTop >= view.top && box.y + box.height <= view.top + Math.min(view.height, viewHeight),
                `${what}: the prompt (${promptTop}) and the field (to ${box.y + box.height}) in view ${viewHeight} high`);
            assert.ok(box.y >= promptBottom - 0.5, `${what}: the field below the prompt's line`);
            assert.ok(box.x >= 0 && box.x + box.width <= width, `${what}: the field in view across`);
        };
        await promptInView(height / 2);
        // A keyboard that takes half the window's height.
        await page.setViewportSize({ width, height: Math.round(height / 2) });
        await frames(page);
        await promptInView(Math.round(height / 2));
        await page.setViewportSize({ width, height });
        await frames(page);
        await page.keyboard.insertText("phon\u00e9" + "1");
        await expectCanvas(page, saved.shots[8], `${what}: "phone1" at the prompt, the accent folded`);
        await page.keyboard.press("Enter");
        await field.waitFor({ state: "hidden" });
        await page.waitForFunction(() => [...document.querySelectorAll("#saved-games a")].some((link) => link.textContent === "phone1"));
        await page.waitForFunction(() => document.getElementById("notice-text").textContent !== "");
        await frames(page);
        const after = await page.locator("#screen-box").boundingBox();
        assert.ok(after.y >= 0 && after.y + after.height <= height + 0.01, `${what}: the whole screen back in view`);
        assert.deepEqual(after, before, `${what}: the notice leaves the screen its size and place`);
        assert.deepEqual(errors, [], what);
        await close();
    }
});

test("with classic scrollbars the fit settles on one size at every window size from 800 x 560 to 2000 x 1320", async (t) => {
    const browser = await openBrowser({ viewport: { width: 800, height: 560 } }, { classicScrollbars: true });
    t.after(() => browser.close());
    const { page, errors } = await openPage(browser, server.url);
    await page.waitForSelector("#saved-games li");
    const size = () => page.evaluate(() => {
        const style = document.getElementById("screen").style;
        return `${style.width} x ${style.height}`;
    });
    const widths = [800, 900, 1000, 1100, 1171, 1200, 1280, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000];
    const heights = [560, 620, 680, 740, 800, 860, 920, 980, 1024, 1040, 1100, 1160, 1220, 1280, 1320];
    let scrolled = 0;
    for (const width of widths) {
        for (const height of heights) {
            await page.setViewportSize({ width, height });
            await frames(page);
            const settled = await size();
            // The room a classic scrollbar takes, kept whether it is there or not.
            assert.ok(await page.evaluate(() => innerWidth - document.body.getBoundingClientRect().width) > 0,
                `${width} x ${height}: a classic scrollbar's room`);
            if (await page.evaluate(() => innerWidth - document.documentElement.clientWidth > 0)) scrolled++;
            await frames(page, 10);
            assert.equal(await size(), settled, `${width} x ${height}: the screen changed size by itself`);
            await page.evaluate(() => window.dispatchEvent(new Event("resize")));
            await frames(page);
            assert.equal(await size(), settled, `${width} x ${height}: fitted again, another size`);
        }
    }
    assert.ok(scrolled > 0, "some sizes scroll, a scrollbar shown");
    assert.deepEqual(errors, []);
});

test("full screen by touch: a key among the on-screen keys where the browser has the Fullscreen API, none where it has not", async (t) => {
    const device = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch };
    const { page, errors, close } = await openOnDevice(t, server.url, device);
    const key = onScreenKey(page, "Full screen");
    const pressed = (state) => page.waitForFunction((want) =>
        document.getElementById("full-screen").getAttribute("aria-pressed") === want, state);
    await key.tap();
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === "stage");
    await pressed("true");
    await key.tap();
    await page.waitForFunction(() => document.fullscreenElement === null);
    await pressed("false");
    assert.deepEqual(errors, []);
    await close();

    const without = await openOnDevice(t, server.url, device, { scripts: [() => {
        Object.defineProperty(Document.prototype, "fullscreenEnabled", { get: () => false });
    }] });
    await without.page.locator("#keys").waitFor({ state: "visible" });
    assert.ok(await onScreenKey(without.page, "Full screen").isHidden(), "no key where there is no full screen");
    assert.deepEqual(without.errors, []);
    await without.close();
});
