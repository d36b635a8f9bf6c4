// The hint in a real Chromium: the button and F1 put the solver's answer for
// the board the game shows into the line below the screen, the same sentence
// pelligran-solve says for that board; the next key or press takes it away;
// "after every jump" keeps it up to date and is remembered. The solver and
// its table are fetched only at the first hint.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, test } from "node:test";
import { expectCanvas, onCanvas, openBrowser, openPage, play, replay, serveSite, siteInChromium } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");
const solveTool = join(dirname(resolve(process.env.PELLIGRAN_REPLAY || join(root, "build/pelligran-replay"))),
    "pelligran-solve");
const boards = join(root, "boards");
const work = mkdtempSync(join(tmpdir(), "pelligran-hint-"));

const served = siteInChromium();
after(() => rmSync(work, { recursive: true, force: true }));

// pelligran-solve's hint for a board file's bytes.
function solverSays(bytes) {
    const file = join(work, "board");
    writeFileSync(file, bytes);
    return JSON.parse(execFileSync(solveTool, ["--json", file], { encoding: "utf8" })).hint;
}

// The board after a jump named as the hint names it ("d2-d4"): the saved
// file's cells, cells[column][row], 16 bits each.
function afterJump(bytes, jump) {
    const cell = (name) => 2 * (7 * (name.charCodeAt(0) - 97) + Number(name[1]) - 1);
    const [from, to] = jump.split("-").map(cell);
    const over = cell(String.fromCharCode((jump.charCodeAt(0) + jump.charCodeAt(3)) / 2) +
        String((Number(jump[1]) + Number(jump[4])) / 2));
    const board = Buffer.from(bytes);
    assert.deepEqual([board.readInt16LE(from), board.readInt16LE(over), board.readInt16LE(to)], [1, 1, 0],
        `${jump} is a jump of the board`);
    board.writeInt16LE(0, from);
    board.writeInt16LE(0, over);
    board.writeInt16LE(1, to);
    return board;
}

const hintShown = (page) => page.waitForFunction(() => document.getElementById("hint").textContent !== "");
const hintText = (page) => page.textContent("#hint");
async function askHint(page, how = "button") {
    if (how === "button") await page.click("#hint-button");
    else await page.keyboard.press("F1");
    await hintShown(page);
    return hintText(page);
}
const nextJump = (text) => text.match(/ Next: ([a-g][1-7]-[a-g][1-7])\.$/)[1];

const winKeys = readFileSync(join(import.meta.dirname, "../scripts/win.keys"), "utf8").split("\n")
    .filter((line) => !line.startsWith("#"));
// The first ten jumps of a won game, saved; two more, then c4-a4, after
// which two marbles are the fewest, saved.
const ten = winKeys.slice(1, 11).join("\n");
const two = winKeys.slice(11, 13).join("\n");
const game = replay(`Space\n${ten}\ns h i n t Enter\n${two}\nUp Right Right Enter Left\ns l o s t Enter`, {});
const keysOf = (text) => text.split(/\s+/).filter(Boolean).length;
const tenKeys = 1 + keysOf(ten);

test("ten jumps of a won game, a hint whose jump keeps one marble, then a losing jump and its fewest", async () => {
    const { page, errors } = await openPage(served.browser, served.server.url);
    assert.equal(await page.getAttribute("#hint", "aria-live"), "polite");
    await play(page, game, 0, tenKeys);
    await expectCanvas(page, game.shots[tenKeys], "the board after ten jumps");
    assert.ok(!served.browser.requests.some((url) => /pelligran-hint|\.table$/.test(url)), "nothing of the hint before it is asked");
    const first = await askHint(page);
    assert.ok(served.browser.requests.some((url) => /\/winnable-[0-9a-f]{16}\.table$/.test(url)), "the table fetched at the first hint");
    assert.match(first, /^One marble can still be left, in the centre\. Next: [a-g][1-7]-[a-g][1-7]\.$/);
    assert.equal(first, solverSays(game.files.hint));
    assert.match(solverSays(afterJump(game.files.hint, nextJump(first))), /^One marble can still be left, in the centre\./,
        "the hint's jump keeps one marble in the centre possible");

    await play(page, game, tenKeys, game.keys.length - tenKeys);
    await expectCanvas(page, game.shots.at(-1), "the board after the losing jump, saved");
    assert.equal(await hintText(page), "", "the keys took the line away");
    const lost = await askHint(page);
    assert.match(lost, /^From here the fewest is 2 marbles\. Next: /);
    assert.equal(lost, solverSays(game.files.lost));
    assert.match(solverSays(afterJump(game.files.lost, nextJump(lost))), /^From here the fewest is 2 marbles\./);
    assert.deepEqual(errors, []);
    await page.close();
});

test("F1 is the button's, says at the title that it answers during a game, sends the game nothing and is no full-screen key; the next key or press takes the line away", async () => {
    const { page, errors } = await openPage(served.browser, served.server.url);
    const start = replay("Space Right Enter", {});
    await expectCanvas(page, start.shots[0], "the title screen");
    assert.equal(await askHint(page, "F1"), "The hint answers during a game.", "no board of a game at the title");
    await play(page, start, 0, 1);
    await expectCanvas(page, start.shots[1], "the board at the start");
    const button = await askHint(page);
    await page.keyboard.press("ArrowRight");
    await expectCanvas(page, start.shots[2], "the cursor moved");
    assert.equal(await hintText(page), "");
    const f1 = await askHint(page, "F1");
    assert.equal(f1, button);
    assert.match(f1, /^One marble can still be left, in the centre\. Next: /);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null, "F1 is no full-screen key");
    await page.waitForTimeout(200);
    await expectCanvas(page, start.shots[2], "the same screen: the game saw no F1");
    // A marble picked up still counts on its hole.
    await page.keyboard.press("Enter");
    await expectCanvas(page, start.shots[3], "a marble picked up");
    assert.equal(await askHint(page, "F1"), f1);
    // A press on the screen is a key too.
    await page.mouse.click(...Object.values(await onCanvas(page, { x: 10, y: 10 })));
    await page.waitForFunction(() => document.getElementById("hint").textContent === "");
    assert.deepEqual(errors, []);
    await page.close();
});

test("after every jump: off at first, then the line follows each jump, and a reload remembers it", async () => {
    const { page, errors } = await openPage(served.browser, served.server.url);
    assert.equal(await page.isChecked("#hint-follow"), false, "off by default");
    await play(page, game, 0, 1);
    await page.check("#hint-follow");
    await hintShown(page);
    await play(page, game, 1, tenKeys - 1);
    await expectCanvas(page, game.shots[tenKeys], "the board after ten jumps");
    await page.waitForFunction((want) => document.getElementById("hint").textContent === want,
        solverSays(game.files.hint));
    await page.reload();
    assert.equal(await page.isChecked("#hint-follow"), true, "remembered");
    await page.uncheck("#hint-follow");
    await page.reload();
    assert.equal(await page.isChecked("#hint-follow"), false);
    assert.deepEqual(errors, []);
    await page.close();
});

test("the classic boards, loaded one after the other: the page's hint is pelligran-solve's", async () => {
    const { page, errors } = await openPage(served.browser, served.server.url);
    const names = ["arrow", "central", "cross", "diamond", "fireplace", "plus", "pyramid"];
    const files = Object.fromEntries(names.map((name) => [`${name}.board`, readFileSync(join(boards, `${name}.board`))]));
    const loads = names.map((name) => `L ${[...`${name}.board`].join(" ")} Enter`);
    const loaded = replay(`Space\n${loads.join("\n")}`, files);
    await play(page, loaded, 0, 1);
    let at = 1;
    for (const [i, name] of names.entries()) {
        const keys = keysOf(loads[i]);
        await play(page, loaded, at, keys);
        at += keys;
        await expectCanvas(page, loaded.shots[at], `${name} loaded`);
        assert.equal(await askHint(page), solverSays(files[`${name}.board`]), name);
    }
    assert.deepEqual(errors, []);
    await page.close();
});

test("without the table the bounded search answers alone", async () => {
    const bare = await serveSite(new Proxy({}, {
        get: (target, name) => (/^winnable-.*\.table$/.test(name) ? () => { throw new Error("gone"); } : undefined),
    }));
    const fresh = await openBrowser();
    const page = await fresh.context.newPage();
    await page.goto(bare.url);
    await play(page, game, 0, tenKeys);
    await expectCanvas(page, game.shots[tenKeys], "the board after ten jumps");
    // Its jump may be another than the table's line begins with.
    const alone = await askHint(page);
    assert.match(alone, /^One marble can still be left, in the centre\. Next: /);
    assert.match(solverSays(afterJump(game.files.hint, nextJump(alone))), /^One marble can still be left, in the centre\./);
    await fresh.close();
    bare.close();
});
