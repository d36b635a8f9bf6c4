// The page's saved games in a real Chromium: tabs that save at the same time,
// storage that refuses a write, board files brought in from the computer,
// deleting and putting back, and a list of hundreds of saves on any screen.
// A browser of its own, so that its saves never reach the other tests.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { expectCanvas, openPage, play, programWorker, replay, site, siteInChromium } from "./harness.mjs";

// Script put ahead of the program's own, as a browser's own differences would be.
let programPrefix = "";
const served = siteInChromium({ "pelligran.js": (body) => Buffer.concat([Buffer.from(programPrefix), body]) });
const origin = () => served.server.url.replace(/\/$/, "");

const boards = join(import.meta.dirname, "../../boards");
const classic = (name) => readFileSync(join(boards, name));
const plus = classic("plus.board");

// A page of the game, once its list of saved games is there.
async function openGame(viewport) {
    const opened = await openPage(served.browser, served.server.url, { viewport });
    await opened.page.waitForSelector("#saved-games li");
    return opened;
}

const names = (page) => page.$$eval("#saved-games a", (links) => links.map((link) => link.textContent));
const notice = (page) => page.textContent("#notice-text");

const listed = (page, name, timeout = 5000) => page.waitForFunction(
    (wanted) => [...document.querySelectorAll("#saved-games a")].some((link) => link.textContent === wanted), name,
    { timeout });
const unlisted = (page, name, timeout = 5000) => page.waitForFunction(
    (gone) => ![...document.querySelectorAll("#saved-games a")].some((link) => link.textContent === gone), name,
    { timeout });

// The bytes of a saved game, as its link downloads them.
async function downloaded(page, name) {
    const bytes = await page.$$eval("#saved-games a", async (links, wanted) => {
        const link = links.find((each) => each.textContent === wanted);
        return link ? [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())] : null;
    }, name);
    return bytes && Buffer.from(bytes);
}

// Waits for the notice that follows `action` and returns it.
async function noticeAfter(page, action) {
    await page.evaluate(() => { document.getElementById("notice-text").textContent = ""; });
    await action();
    await page.waitForFunction(() => document.getElementById("notice-text").textContent !== "");
    return notice(page);
}

const upload = (page, name, bytes) => noticeAfter(page,
    () => page.setInputFiles("#open-board", { name, mimeType: "application/octet-stream", buffer: bytes }));

const keyCount = (script) => script.trim().split(/\s+/).length;

async function closeAll() {
    for (const page of served.browser.context.pages()) if (page !== quotaKeeper) await page.close();
}

// Answers the page's questions in turn, and keeps them.
function answer(page, answers) {
    const asked = [];
    page.on("dialog", (dialog) => {
        asked.push(dialog.message());
        return answers[asked.length - 1] ? dialog.accept() : dialog.dismiss();
    });
    return asked;
}

// The site's quota, held by a DevTools session of a page of no site, which
// ends the override when it closes. Chromium takes a new quota once the
// site's storage has been closed for a few seconds, and each probe write in
// a page of the site that says whether it has opens the storage again.
let quotaKeeper = null;
async function storageRefuses(refuses) {
    quotaKeeper = quotaKeeper || await served.browser.context.newPage();
    const cdp = await served.browser.context.newCDPSession(quotaKeeper);
    await cdp.send("Storage.overrideQuotaForOrigin", refuses ? { origin: origin(), quotaSize: 1000 } : { origin: origin() });
    await closeAll();
    for (const deadline = Date.now() + 30000; Date.now() < deadline;) {
        await new Promise((done) => setTimeout(done, 3000));
        const probe = await served.browser.context.newPage();
        await probe.goto(`${served.server.url}pelligran-32.png`);
        const outcome = await probe.evaluate(() => new Promise((done) => {
            const request = indexedDB.open("probe", 1);
            request.onupgradeneeded = () => request.result.createObjectStore("probe");
            request.onsuccess = () => {
                const transaction = request.result.transaction("probe", "readwrite");
                transaction.objectStore("probe").put(new Uint8Array(100), "probe");
                transaction.oncomplete = () => done("stored");
                transaction.onabort = () => done(transaction.error && transaction.error.name);
                request.result.close();
            };
        }));
        await probe.close();
        if ((outcome === "QuotaExceededError") === refuses) return;
    }
    throw new Error(`the storage does not ${refuses ? "refuse" : "take"} writes`);
}

test("two tabs saving in turn: every save survives, and each lists and loads the other's", async () => {
    const a = await openGame();
    const b = await openGame();
    const savedInA = "Space Down Enter Down S f r o m a Enter";
    const savedAgainInA = "S f r o m a 2 Enter";
    const savedInB = "Space S f r o m b Enter";
    const firstOfA = replay(savedInA, {});
    const runB = replay(`${savedInB} L f r o m a Enter`, { froma: firstOfA.files.froma });
    const runA = replay(`${savedInA} ${savedAgainInA} L f r o m b Enter S l a s t Enter`, { fromb: runB.files.fromb });
    const [a1, a2, b1] = [keyCount(savedInA), keyCount(savedAgainInA), keyCount(savedInB)];

    // Each save is listed by the other tab within a second of the prompt's end.
    await play(a.page, runA, 0, a1);
    await expectCanvas(a.page, runA.shots[a1], "A's board saved as froma");
    await listed(b.page, "froma", 1000);
    await play(b.page, runB, 0, b1);
    await expectCanvas(b.page, runB.shots[b1], "B's board saved as fromb");
    await listed(a.page, "fromb", 1000);
    await play(a.page, runA, a1, a2);
    await expectCanvas(a.page, runA.shots[a1 + a2], "A's board saved again as froma2");
    await listed(b.page, "froma2", 1000);
    assert.deepEqual(await names(a.page), await names(b.page));

    // Each tab loads what the other saved.
    await play(b.page, runB, b1);
    await expectCanvas(b.page, runB.shots.at(-1), "A's froma loaded in B");
    await play(a.page, runA, a1 + a2);
    await expectCanvas(a.page, runA.shots.at(-1), "B's fromb loaded in A, then saved as last");

    // A save made just before its tab closes is stored.
    await a.page.close();
    assert.deepEqual(a.errors, []);
    await b.page.close();
    assert.deepEqual(b.errors, []);
    const c = await openGame();
    for (const [name, bytes] of [["froma", firstOfA.files.froma], ["fromb", runB.files.fromb],
        ["froma2", runA.files.froma2], ["last", runA.files.last]]) {
        assert.deepEqual(await downloaded(c.page, name), bytes, `${name} is stored as its tab saved it`);
    }
    for (const name of ["arrow.board", "cross.board", "plus.board"]) assert.ok((await names(c.page)).includes(name));
    assert.deepEqual(c.errors, []);
    await c.page.close();
});

test("a storage that refuses a write: the save fails at its prompt, a line says why, and nothing stored is lost", async () => {
    const failedSave = replay("Space L f a i l Enter L f a i l Enter", {});
    const cases = [
        { label: "a full storage", refuse: () => storageRefuses(true), mend: () => storageRefuses(false),
            line: /^“fail” was not saved: the browser's storage for this page is full\. The games saved before are all kept\.$/ },
        { label: "a write the browser refuses",
            prefix: "IDBObjectStore.prototype.put = function () { throw new DOMException('The disk is gone.', 'UnknownError'); };",
            line: /^“fail” was not saved: the browser's storage refused it \(The disk is gone\.\)\./ },
        { label: "a browser without IndexedDB", prefix: "Object.defineProperty(self, 'indexedDB', { value: undefined });",
            atStart: /^This browser keeps no storage for this page, so no game can be saved here \(the browser offers no IndexedDB here\)\.$/,
            line: /^“fail” was not saved: this browser keeps no storage for this page/ },
    ];
    for (const [n, c] of cases.entries()) {
        const earlier = `earlier-${n}`;
        const first = await openGame();
        assert.match(await upload(first.page, earlier, plus), /^Opened/);
        await first.page.close();

        if (c.refuse) await c.refuse();
        programPrefix = c.prefix || "";
        const { page, errors } = await openGame();
        if (c.atStart) {
            assert.match(await notice(page), c.atStart, c.label);
            assert.ok((await names(page)).includes("cross.board"), `${c.label}: the classic boards still load`);
        } else {
            assert.ok((await names(page)).includes(earlier), `${c.label}: the earlier saves are listed`);
        }
        const listedBefore = await names(page);
        // The prompt stays with its name, as for a file that cannot be
        // written, which is also what a load of a missing file leaves; the
        // name loads nothing after it.
        await play(page, { ...failedSave, keys: "Space S f a i l Enter L f a i l Enter".split(" ") }, 0);
        await expectCanvas(page, failedSave.shots.at(-1), `${c.label}: the prompt left after the failed save and load`);
        assert.match(await notice(page), c.line, c.label);
        assert.deepEqual(await names(page), listedBefore, `${c.label}: the list is as it was`);
        assert.deepEqual(errors, [], c.label);
        await page.close();

        programPrefix = "";
        if (c.mend) await c.mend();
        const then = await openGame();
        const stored = await names(then.page);
        assert.ok(stored.includes(earlier) && !stored.includes("fail"), `${c.label}: ${stored}`);
        assert.deepEqual(await downloaded(then.page, earlier), plus);
        await then.page.close();
    }
});

test("a save under a name that leads out of the folder fails and says why; the classic boards stay as they came", async () => {
    const { page, errors } = await openGame();
    const outside = ". . / x";
    const amongClassics = ". . / c l a s s i c - b o a r d s / c r o s s . b o a r d";
    // Loads of names that are not there leave the screens of failed saves.
    const failed = replay(`Space L ${outside} Enter L ${amongClassics} Enter`, {});
    const saves = `Space S ${outside} Enter S ${amongClassics} Enter`.split(" ");
    const firstEnd = saves.indexOf("Enter") + 1;
    await play(page, { ...failed, keys: saves }, 0, firstEnd);
    await expectCanvas(page, failed.shots[firstEnd], "the prompt left after the save of ../x");
    assert.equal(await notice(page),
        "“../x” was not saved: the page keeps its games in one folder, and this name leads out of it.");
    await play(page, { ...failed, keys: saves }, firstEnd);
    await expectCanvas(page, failed.shots.at(-1), "the prompt left after the save among the classic boards");
    assert.ok(!(await names(page)).includes("x"));

    // What is put back is the classic board itself.
    await page.click('#saved-games li:has(a:text-is("cross.board")) .delete');
    await unlisted(page, "cross.board");
    assert.equal(await noticeAfter(page, () => page.click("#put-back")), "Put back cross.board.");
    assert.deepEqual(await downloaded(page, "cross.board"), classic("cross.board"));
    assert.deepEqual(errors, []);
    await page.close();
});

test("board files brought in: checked as the game loads them, named as its prompt can type them", async () => {
    const { page, errors } = await openGame();
    const icon = readFileSync(join(site, "pelligran-32.png"));
    const badCell = Buffer.from(plus);
    badCell.writeInt16LE(2, 48);
    const refused = (name, why) => new RegExp(`^“${name.replace(/[.]/g, "\\.")}” was not opened: ${why}\\.$`);
    const wrongSize = (size) => `it is ${size.toLocaleString("en-US")} bytes, and a board file is exactly 98 bytes`;
    const long = "b".repeat(294) + ".board";
    const cases = [
        { name: "empty.board", bytes: Buffer.alloc(0), line: refused("empty.board", wrongSize(0)) },
        { name: "short.board", bytes: plus.subarray(0, 97), line: refused("short.board", wrongSize(97)) },
        { name: "long.board", bytes: Buffer.concat([plus, Buffer.alloc(1)]), line: refused("long.board", wrongSize(99)) },
        { name: "huge.board", bytes: Buffer.alloc(5 << 20), line: refused("huge.board", wrongSize(5 << 20)) },
        { name: "pelligran-32.png", bytes: icon, line: refused("pelligran-32.png", wrongSize(icon.length)) },
        { name: "bad-cell.board", bytes: badCell, line: refused("bad-cell.board", "the cell in column 4, row 4 " +
            "\\(from the top left\\) holds 2, which is neither a marble \\(1\\), a hole \\(0\\) nor outside the board \\(-1\\)") },
        { name: "plain.board", bytes: plus, stored: "plain.board", line: /^Opened “plain\.board”: load it with L and its name\.$/ },
        { name: "my board", bytes: plus, stored: "my_board", line: /^Opened “my board” as “my_board”, a name the game's prompt can take/ },
        { name: "café.board", bytes: plus, stored: "cafe.board", line: /^Opened “café\.board” as “cafe\.board”/ },
        { name: ".hidden", bytes: plus, stored: "hidden", line: /^Opened “\.hidden” as “hidden”/ },
        { name: "../x", bytes: plus, stored: "x", line: /^Opened “\.\.\/x” as “x”/ },
        { name: long, bytes: plus, stored: "b".repeat(249) + ".board", line: new RegExp(`^Opened “${long}” as “b{249}\\.board”`) },
    ];
    for (const c of cases) {
        const before = await names(page);
        assert.match(await upload(page, c.name, c.bytes), c.line, c.name.slice(0, 40));
        const now = await names(page);
        assert.deepEqual(now, c.stored ? [...new Set([...before, c.stored])].sort() : before, c.name.slice(0, 40));
        if (c.stored) assert.deepEqual(await downloaded(page, c.stored), c.bytes);
    }

    // An existing name is replaced only with the player's yes.
    const cross = classic("cross.board");
    const asked = answer(page, [false, true]);
    assert.equal(await upload(page, "plain.board", cross), "“plain.board” was not opened: “plain.board” stays as it was.");
    assert.deepEqual(await downloaded(page, "plain.board"), plus);
    assert.equal(await upload(page, "plain.board", cross), "Opened “plain.board”: load it with L and its name.");
    assert.deepEqual(await downloaded(page, "plain.board"), cross);
    assert.deepEqual(asked, Array(2).fill("A saved game named “plain.board” is there already. Replace it?"));

    // What was stored is there after a reload, and loads under its given name.
    await page.reload();
    await page.waitForSelector("#saved-games li");
    const stored = await names(page);
    for (const c of cases) assert.equal(stored.includes(c.stored || c.name), Boolean(c.stored), c.name.slice(0, 40));
    assert.ok(!stored.includes("my board") && !stored.includes(".hidden"));
    const loaded = replay("Space L c a f e . b o a r d Enter", { "cafe.board": plus });
    await play(page, loaded, 0);
    await expectCanvas(page, loaded.shots.at(-1), "cafe.board loaded");
    assert.deepEqual(errors, []);
    await page.close();
});

test("a deleted game goes from every tab and comes back with Undo; the classic boards can be put back", async () => {
    const a = await openGame();
    const b = await openGame();
    const deleteFrom = (page, name) => page.click(`#saved-games li:has(a:text-is("${name}")) .delete`);

    assert.equal(await noticeAfter(a.page, () => deleteFrom(a.page, "cross.board")), "Deleted “cross.board”.");
    await unlisted(a.page, "cross.board");
    await unlisted(b.page, "cross.board", 1000);
    assert.ok(await a.page.isVisible("#undo"));
    assert.equal(await noticeAfter(a.page, () => a.page.click("#undo")), "Put back “cross.board”.");
    await listed(b.page, "cross.board", 1000);
    assert.deepEqual(await downloaded(a.page, "cross.board"), classic("cross.board"));
    assert.ok(await a.page.isHidden("#undo"));

    // A deletion lasts: the page does not put a deleted classic board back by itself.
    await noticeAfter(a.page, () => deleteFrom(a.page, "pyramid.board"));
    await a.page.reload();
    await a.page.waitForSelector("#saved-games li");
    assert.ok(!(await names(a.page)).includes("pyramid.board"));

    // Putting back asks before it replaces a board the player saved over.
    const asked = answer(a.page, [true, false, true]);
    assert.match(await upload(a.page, "diamond.board", plus), /^Opened “diamond\.board”/);
    assert.equal(await noticeAfter(a.page, () => a.page.click("#put-back")), "The classic boards stay as they are.");
    assert.deepEqual(await downloaded(a.page, "diamond.board"), plus);
    assert.ok(!(await names(a.page)).includes("pyramid.board"));
    assert.equal(await noticeAfter(a.page, () => a.page.click("#put-back")), "Put back pyramid.board, diamond.board.");
    assert.deepEqual(asked.slice(1), Array(2).fill(
        "Put back the classic boards? This replaces your diamond.board with the classic one."));
    await listed(b.page, "pyramid.board", 1000);
    for (const name of ["pyramid.board", "diamond.board"]) {
        assert.deepEqual(await downloaded(b.page, name), classic(name));
    }
    assert.equal(await noticeAfter(a.page, () => a.page.click("#put-back")),
        "The classic boards are all there, as they came.");
    assert.deepEqual(a.errors, []);
    assert.deepEqual(b.errors, []);
    await closeAll();
});

test("a tab back from the browser's page cache reads in what it missed, in the stored layout of earlier pages", async () => {
    const { page, errors } = await openGame();
    // As the page's earlier versions stored a file, and told no other tab.
    await page.evaluate((bytes) => new Promise((done) => {
        const request = indexedDB.open("/saved-games");
        request.onsuccess = () => {
            const transaction = request.result.transaction("FILE_DATA", "readwrite");
            transaction.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100644,
                contents: new Uint8Array(bytes) }, "/saved-games/from-idbfs");
            transaction.oncomplete = () => { request.result.close(); done(); };
        };
    }), [...plus]);
    await page.waitForTimeout(200);
    assert.ok(!(await names(page)).includes("from-idbfs"));
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true })));
    await listed(page, "from-idbfs");
    const loaded = replay("Space L f r o m - i d b f s Enter", { "from-idbfs": plus });
    await play(page, loaded, 0);
    await expectCanvas(page, loaded.shots.at(-1), "from-idbfs loaded");
    assert.deepEqual(errors, []);
    await page.close();
});

test("300 saves wrap within the page's width, on a desktop and a phone, and the screen keeps its size", async () => {
    const viewports = [{ width: 1280, height: 800 }, { width: 1400, height: 1100 }, { width: 390, height: 844 }];
    const layout = async (viewport) => {
        const { page, errors } = await openGame(viewport);
        const shown = await page.evaluate(() => {
            const screen = document.getElementById("screen").getBoundingClientRect();
            const width = document.documentElement.clientWidth;
            const entries = [...document.querySelectorAll("#saved-games li")];
            return {
                pageWidth: document.documentElement.scrollWidth,
                screen: [screen.left, screen.top, screen.width, screen.height],
                count: entries.length,
                outside: entries.filter((entry) => entry.getBoundingClientRect().right > width).length,
                linked: entries.filter((entry) => entry.querySelector("a[download]").href.startsWith("blob:")).length,
            };
        });
        assert.deepEqual(errors, []);
        await page.close();
        return shown;
    };
    const before = [];
    for (const viewport of viewports) before.push(await layout(viewport));

    const { page } = await openGame();
    const worker = await programWorker(page);
    const saves = [...Array(300).keys()].map((i) => `save-${String(i).padStart(3, "0")}`).concat(["w".repeat(255)]);
    await worker.evaluate(([all, bytes]) => {
        for (const name of all) onmessage({ data: { type: "open", name, bytes: new Uint8Array(bytes) } });
    }, [saves, [...plus]]);
    await page.waitForFunction((count) => document.querySelectorAll("#saved-games li").length >= count,
        before[0].count + saves.length, { timeout: 30000 });
    await page.close();

    for (const [i, viewport] of viewports.entries()) {
        const shown = await layout(viewport);
        const label = `${viewport.width} x ${viewport.height}`;
        assert.equal(shown.count, before[i].count + saves.length, label);
        assert.equal(shown.pageWidth, before[i].pageWidth, `${label}: the page's width`);
        assert.deepEqual(shown.screen, before[i].screen, `${label}: the screen's place and size`);
        assert.equal(shown.outside, 0, `${label}: entries past the page's right edge`);
        assert.equal(shown.linked, shown.count, `${label}: each entry with its download link`);
    }
});
