// The page for a player with keys alone and for one who listens: Tab goes
// from the screen through the page's controls and back, with a ring where
// the focus is; only the keys the game or the page use are kept from the
// browser; axe-core finds nothing at phone, tablet and desktop sizes; and
// a whole game is followed from the live region's words alone.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { accessibilityViolations, expectCanvas, onCanvas, openOnDevice, play, programWorker, replay, serveSite }
    from "./harness.mjs";

let server;

before(async () => {
    server = await serveSite();
});

after(() => server.close());

const touch = { hasTouch: true, isMobile: true };

// A page whose live region is listened to, once its saved games are listed.
async function openListened(t, device = {}) {
    const opened = await openOnDevice(t, server.url, device, { scripts: [hearLiveRegion] });
    await opened.page.waitForSelector("#saved-games li");
    return opened;
}

// Keeps each text the live region is given, as a screen reader hears it.
function hearLiveRegion() {
    window.pelligranHeard = [];
    document.addEventListener("DOMContentLoaded", () => {
        const region = document.getElementById("said");
        new MutationObserver(() => window.pelligranHeard.push(region.textContent.trim()))
            .observe(region, { childList: true, characterData: true, subtree: true });
    });
}
const heard = (page) => page.evaluate(() => window.pelligranHeard);

// What has the focus: an element's id, or its accessible name's source.
const focused = (page) => page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return "body";
    return element.id || element.getAttribute("aria-label") || element.textContent.trim();
});

test("keys alone: Tab goes through the page's controls in order and back to the screen, a ring where the focus is; the keys reach the game only from the screen", async (t) => {
    const { page, errors, close } = await openListened(t, { viewport: { width: 1280, height: 800 } });
    const run = replay("Space s g Tab h Esc Down", {});
    await expectCanvas(page, run.shots[0], "the title");
    assert.equal(await focused(page), "screen", "the screen has the focus at the start");
    // Forward through every control, then back to the screen.
    const order = [];
    for (let n = 0; n < 40; n++) {
        await page.keyboard.press("Tab");
        const now = await focused(page);
        if (now === "screen") break;
        if (now === "body") continue;  // past the page's end, in the browser's own controls
        order.push(now);
        const ring = await page.evaluate(() => {
            const style = getComputedStyle(document.activeElement);
            return document.activeElement.matches(":focus-visible") && style.outlineStyle !== "none";
        });
        assert.ok(ring, `${now}: a ring shows where the focus is`);
    }
    assert.equal(await focused(page), "screen", `Tab comes back to the screen, after ${order.join(", ")}`);
    const controls = ["hint-button", "hint-follow", "show-keys", "read-board", "open-board", "put-back"];
    assert.deepEqual(order.slice(0, controls.length), controls, "the controls in the page's order");
    assert.ok(order.includes("Delete cross.board") && order.at(-1).startsWith("Delete "), order.join(", "));
    // The ring around the screen, the focus back on it from the keyboard.
    const box = await page.evaluate(() => getComputedStyle(document.getElementById("screen-box")).outlineStyle);
    assert.equal(box, "solid", "the screen has a ring as Tab brings the focus back");
    for (let n = 0; n < 2 && (n === 0 || await focused(page) === "body"); n++) await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), order.at(-1), "Shift+Tab goes back the other way");
    while (await focused(page) !== "screen") await page.keyboard.press("Tab");
    await page.waitForTimeout(200);
    await expectCanvas(page, run.shots[0], "the title still: Tab and Shift+Tab never reached the game");

    // A key on a control is the control's: Enter on the hint's button.
    await page.focus("#hint-button");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("hint").textContent !== "");
    assert.equal(await focused(page), "hint-button", "a control used from the keyboard keeps the focus");
    await page.waitForTimeout(200);
    await expectCanvas(page, run.shots[0], "the title still: Enter pressed the button, not the game's key");
    // A click on the screen gives it the keys again.
    const centre = await onCanvas(page, { x: 320, y: 240 });
    await page.mouse.click(centre.x, centre.y);
    assert.equal(await focused(page), "screen");
    await expectCanvas(page, run.shots[1], "the playfield after the click");
    // While the game reads a name, Tab is the game's.
    await play(page, run, 1, 3);
    assert.equal(await focused(page), "screen", "Tab at the prompt stays on the screen");
    await play(page, run, 4, 3);
    await expectCanvas(page, run.shots.at(-1), "the cursor moved after the prompt, Tab typed into it");

    // F12, the lock keys, Pause and Print Screen stay the browser's.
    await page.evaluate(() => {
        window.pelligranKept = {};
        document.addEventListener("keydown", (event) => { window.pelligranKept[event.code] = event.defaultPrevented; });
    });
    for (const key of ["F12", "CapsLock", "NumLock", "ScrollLock", "Pause", "PrintScreen", "ArrowUp"]) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => window.pelligranKept), { F12: false, CapsLock: false, NumLock: false,
        ScrollLock: false, Pause: false, PrintScreen: false, ArrowUp: true });
    assert.deepEqual(errors, []);
    await close();
});

test("axe-core finds nothing at phone, tablet and desktop sizes, the on-screen keys shown and hidden, nor at the prompt", async (t) => {
    const cases = [
        { what: "a phone", device: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch } },
        { what: "a phone on its side", device: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...touch } },
        { what: "a tablet", device: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, ...touch } },
        { what: "a desktop", device: { viewport: { width: 1280, height: 800 } } },
    ];
    for (const { what, device } of cases) {
        const { page, errors, close } = await openListened(t, device);
        const toggle = page.locator("#show-keys");
        for (const keys of ["as they come", "toggled"]) {
            assert.deepEqual(await accessibilityViolations(page), [], `${what}, the keys ${keys}`);
            await toggle.click();
        }
        // At the prompt, with the name field over the screen.
        if (await page.locator("#keys").isHidden()) await toggle.click();
        const key = (name) => page.locator("#keys").getByRole("button", { name, exact: true });
        await key("Enter").click();
        await page.waitForFunction(() => window.pelligranHeard.some((text) => text.startsWith("The playfield")));
        await key("S, save").click();
        await page.locator("#line").waitFor({ state: "visible" });
        assert.deepEqual(await accessibilityViolations(page), [], `${what}, at the prompt`);
        assert.deepEqual(errors, [], what);
        await close();
    }
});

test("a screen reader follows a whole game from the live region's words alone, which stay quiet while nothing changes", async (t) => {
    const { page, errors, close } = await openListened(t, { viewport: { width: 1280, height: 800 } });
    const won = replay(readFileSync(join(import.meta.dirname, "../scripts/win.keys"), "utf8"), {});
    await expectCanvas(page, won.shots[0], "the title");
    await page.waitForFunction(() => window.pelligranHeard.length > 0);
    assert.deepEqual(await heard(page), ["The title screen. Any key starts the game"]);

    // The cursor blinks: the program wakes twice a blink, and says nothing.
    await play(page, won, 0, 1);
    await page.waitForFunction(() => window.pelligranHeard.length === 2);
    const worker = await programWorker(page);
    await worker.evaluate(() => {
        const sleep = Module.sleep;
        self.pelligranSleeps = 0;
        Module.sleep = (ms) => {
            self.pelligranSleeps++;
            return sleep(ms);
        };
    });
    await worker.evaluate(() => new Promise((done) => {
        const wait = () => (self.pelligranSleeps >= 6 ? done() : setTimeout(wait, 50));
        wait();
    }));
    assert.deepEqual(await heard(page), ["The title screen. Any key starts the game",
        "The playfield, 32 marbles. d1, marble"], "three blinks said nothing");

    // The board on asking.
    await page.click("#read-board");
    await page.waitForFunction(() => window.pelligranHeard.at(-1).startsWith("Row 1: "));
    assert.match((await heard(page)).at(-1), /^Row 1: c1 marble, d1 marble, e1 marble\. .*Row 4: a4 marble, b4 marble, c4 marble, d4 empty, .*32 marbles\. The cursor on d1$/);
    await page.locator("#screen").focus();

    await play(page, won, 1, won.keys.length - 2);
    await page.waitForFunction(() => window.pelligranHeard.at(-1).startsWith("The end: "));
    // A board kept from the words alone: every jump heard is one the rules
    // allow, the count agrees, and the rating and the question follow.
    const board = ["  ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "].map((row) => [...row]);
    const at = (name) => ({ column: name.charCodeAt(0) - 97, row: Number(name[1]) - 1 });
    let jumps = 0;
    const words = await heard(page);
    for (const text of words) {
        const jump = text.match(/([a-g][1-7]) over ([a-g][1-7]) to ([a-g][1-7]), (\d+) left/);
        if (!jump) continue;
        const [from, over, to] = [jump[1], jump[2], jump[3]].map(at);
        assert.equal(board[from.row][from.column] + board[over.row][over.column] + board[to.row][to.column], "oo.", text);
        board[from.row][from.column] = board[over.row][over.column] = ".";
        board[to.row][to.column] = "o";
        jumps++;
        assert.equal(Number(jump[4]), board.flat().filter((cell) => cell === "o").length, text);
    }
    assert.equal(jumps, 31, words.join(" | "));
    assert.deepEqual(words.slice(-4), ["b4 over c4 to d4, 1 left. You Are Intelligent !", "Play Again [y/n] :",
        "New game, 32 marbles. d4, empty",
        "The end: Pelligran. By : Tavrek Kestro. email : tavrek.kestro@pelligran.example. pelligran@lists.pelligran.example"]);
    assert.ok(words.includes("d2 picked up") && words.some((text) => /^[a-g][1-7], (marble|empty)$/.test(text)),
        "a marble picked up, and the cursor's hole and what is in it");
    assert.deepEqual(errors, []);
    await close();
});

test("the words follow the taps too: a marble picked up, a jump, a refusal", async (t) => {
    const { page, errors, close } = await openListened(t, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch });
    const tap = async (at) => {
        const { x, y } = await onCanvas(page, at);
        await page.touchscreen.tap(x, y);
    };
    const last = () => page.evaluate(() => window.pelligranHeard.at(-1));
    await page.waitForFunction(() => window.pelligranHeard.length > 0);
    await tap({ x: 320, y: 240 });
    await page.waitForFunction(() => window.pelligranHeard.at(-1).startsWith("The playfield"));
    await tap({ x: 320, y: 140 });
    await page.waitForFunction(() => window.pelligranHeard.at(-1) === "d2 picked up");
    await tap({ x: 320, y: 220 });
    await page.waitForFunction(() => window.pelligranHeard.at(-1) === "d2 over d3 to d4, 31 left");
    await tap({ x: 320, y: 220 });
    await page.waitForFunction(() => window.pelligranHeard.at(-1) === "d4 picked up");
    await tap({ x: 320, y: 140 });  // an empty hole two away, with an empty one between
    await page.waitForFunction(() => /^No jump, d4 put down/.test(window.pelligranHeard.at(-1)));
    assert.match(await last(), /^No jump, d4 put down/);
    assert.deepEqual(errors, []);
    await close();
});
