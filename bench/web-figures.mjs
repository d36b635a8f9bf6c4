// The figures of the web page for `make bench`: its size, the time from
// navigation to the title on the canvas (at a first visit, and from the
// service worker's cache, online and offline), what the page costs while the
// cursor blinks, in a tab in front and in one behind another, against a page
// that only blinks a square, and the wipes and the blink timed from the
// page's own canvas updates, in headless Chromium with the site served on
// 127.0.0.1. Prints a table with the targets; a missed target is marked
// MISSED.
//
// Chromium is started here and attached to over CDP without Playwright's
// defaults: a browser that Playwright launches keeps every page visible, so
// a tab behind another would not be hidden as it is in a browser one uses.
//
// Usage: node bench/web-figures.mjs [SITE_DIR]
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";
import { chromiumPath, programWorker, serveSite, site, siteCopy } from "../tests/web/harness.mjs";

const spellSeconds = 10;
const boardsDir = join(import.meta.dirname, "../boards");

// Every canvas update with its time and its area, and every timer that
// fired, recorded in the worker: its script is served with this in front.
const recordWorker = `
self.pelligranUpdates = [];
self.pelligranTimers = 0;
const put = OffscreenCanvasRenderingContext2D.prototype.putImageData;
OffscreenCanvasRenderingContext2D.prototype.putImageData = function (image, left, top) {
    self.pelligranUpdates.push({ at: performance.timeOrigin + performance.now(), left, top,
        width: image.width, height: image.height });
    return put.apply(this, arguments);
};
const setTimer = self.setTimeout;
self.setTimeout = function (callback, ...rest) {
    return setTimer.call(self, function () {
        self.pelligranTimers++;
        return callback.apply(this, arguments);
    }, ...rest);
};
`;

// The least a blinking cursor needs: a canvas the size of the game's, handed
// to a worker that puts a 23 x 23 square on it, shown and hidden twice a second.
const squarePage = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>A blinking square</title><style>
html, body { margin: 0; height: 100%; background: #000; }
body { display: flex; align-items: center; justify-content: center; }
canvas { image-rendering: pixelated; display: block; will-change: transform; }
</style></head><body><canvas width="640" height="480"></canvas><script>
const offscreen = document.querySelector("canvas").transferControlToOffscreen();
new Worker("blinking-square.js").postMessage(offscreen, [offscreen]);
</script></body></html>`;
const squareWorker = recordWorker + `
onmessage = (event) => {
    const context = event.data.getContext("2d", { alpha: false });
    const colours = [[0x55, 0xFF, 0x55], [0x00, 0x00, 0xAA]].map(([r, g, b]) => {
        const image = new ImageData(23, 23);
        for (let i = 0; i < image.data.length; i += 4) image.data.set([r, g, b, 255], i);
        return image;
    });
    let shown = 0;
    const blink = () => {
        context.putImageData(colours[shown], 309, 89);
        shown ^= 1;
        setTimeout(blink, 500);
    };
    blink();
};
`;

function line(label, value, target, ok) {
    console.log(`  ${label.padEnd(52)} ${value.padStart(12)}   ${target.padEnd(22)} ${ok ? "ok" : "MISSED"}`);
}

// A wipe's length from the first and last steps it showed, for all its steps.
function wipe(label, seen, steps, expected_s) {
    if (seen.length < 2) return line(label, "-", `${expected_s.toFixed(3)} s +-5%`, false);
    const first = seen[0], last = seen.at(-1);
    const seconds = (last.at - first.at) / (last.step - first.step) * steps / 1000;
    const off = (seconds - expected_s) / expected_s * 100;
    line(label, `${seconds.toFixed(3)} s`, `${expected_s.toFixed(3)} s +-5%`, Math.abs(off) <= 5);
}

async function startChromium() {
    const profile = mkdtempSync(join(tmpdir(), "pelligran-bench-"));
    const args = ["--headless", "--remote-debugging-port=0", `--user-data-dir=${profile}`, "--window-size=800,600",
        "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
        "--disable-background-networking", "--disable-component-update", "--disable-sync", "about:blank"];
    if (process.getuid() === 0) args.push("--no-sandbox");
    const child = spawn(chromiumPath(), args, { stdio: ["ignore", "ignore", "pipe"] });
    const endpoint = await new Promise((resolve, reject) => {
        let said = "";
        child.stderr.on("data", (data) => {
            said += data;
            const found = said.match(/DevTools listening on (ws:\/\/\S+)/);
            if (found) resolve(found[1]);
        });
        child.on("exit", () => reject(new Error(`chromium ended before it listened:\n${said}`)));
    });
    const browser = await chromium.connectOverCDP(endpoint, { noDefaults: true });
    return {
        browser,
        // Chromium is asked to quit, as a user would, so that it leaves its
        // profile alone before the profile goes.
        close: async () => {
            const ended = child.exitCode === null ? new Promise((done) => child.on("exit", done)) : null;
            await (await browser.newBrowserCDPSession()).send("Browser.close").catch(() => child.kill());
            await browser.close();
            if (ended) await ended;
            rmSync(profile, { recursive: true, force: true, maxRetries: 10 });
        },
    };
}

// Navigation start to the first canvas update in a new tab at `url`, and
// whether the service worker answered for the page.
async function firstFrame(context, url) {
    const tab = await context.newPage();
    await tab.goto(url);
    const worker = await programWorker(tab);
    const navigation = await tab.evaluate(() => performance.timeOrigin);
    let updates = [];
    while (!updates.length) updates = await worker.evaluate(() => self.pelligranUpdates);
    const fromCache = await tab.evaluate(() => navigator.serviceWorker.controller !== null);
    // The first visit leaves the site cached before the next comes; the
    // service worker may take it over before its first update.
    await tab.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await tab.close();
    return { ms: updates[0].at - navigation, fromCache };
}

// The same three visits to a copy of the site whose program records its
// canvas updates, with its service worker written for it: the first, one
// that the service worker answers, and one with the server gone.
async function visits(context) {
    const copy = siteCopy({ "pelligran.js": (script) => recordWorker + script });
    const copyServer = await serveSite({}, copy.dir);
    try {
        const first = await firstFrame(context, copyServer.url);
        const cached = await firstFrame(context, copyServer.url);
        copyServer.close();
        const offline = await firstFrame(context, copyServer.url);
        return { first, cached, offline };
    } finally {
        copyServer.close();
        copy.remove();
    }
}

const server = await serveSite({ "pelligran.js": (script) => recordWorker + script });
const chromiumRun = await startChromium();
try {
    const { browser } = chromiumRun;
    const context = browser.contexts()[0];
    const otherTab = context.pages()[0];
    const cdp = await browser.newBrowserCDPSession();
    // Processor seconds of the pages' renderers and the GPU process, which
    // draw the pages; the browser's own process only passes messages on, and
    // the renderer of its own user interface (the omnibox's popup, made
    // ready in the background) works whatever page is shown. Summed over
    // their threads from the scheduler's nanoseconds: the processes' own
    // figures come in ticks of 10 ms, a tenth of what a spell measures.
    const drawingCpu = async () => {
        let ns = 0;
        for (const p of (await cdp.send("SystemInfo.getProcessInfo")).processInfo) {
            if (p.type !== "renderer" && p.type !== "GPU") continue;
            if (readFileSync(`/proc/${p.id}/cmdline`, "utf8").includes("--top-chrome-webui")) continue;
            for (const thread of readdirSync(`/proc/${p.id}/task`)) {
                try {
                    ns += Number(readFileSync(`/proc/${p.id}/task/${thread}/schedstat`, "utf8").split(" ")[0]);
                } catch {
                    // a thread that ended meanwhile
                }
            }
        }
        return ns / 1e9;
    };
    // Over a spell: the drawing processes' share of one core, in per cent,
    // and the worker's timers a second.
    const spell = async (worker) => {
        const timers = () => worker.evaluate(() => self.pelligranTimers);
        const [cpu0, timers0, start] = [await drawingCpu(), await timers(), Date.now()];
        await new Promise((done) => setTimeout(done, spellSeconds * 1000));
        const [cpu1, timers1, end] = [await drawingCpu(), await timers(), Date.now()];
        const seconds = (end - start) / 1000;
        return { cpu: (cpu1 - cpu0) / seconds * 100, timers: (timers1 - timers0) / seconds };
    };

    // The square page's spells come before and after the game's, so that
    // the browser's own work as it settles weighs on both alike.
    const squareSpell = async () => {
        const squareTab = await context.newPage();
        await squareTab.route("**/blinking-square.html", (route) => route.fulfill({ contentType: "text/html", body: squarePage }));
        await squareTab.route("**/blinking-square.js", (route) => route.fulfill({ contentType: "text/javascript", body: squareWorker }));
        await squareTab.goto(`${server.url}blinking-square.html`);
        while (!squareTab.workers().length) await squareTab.waitForTimeout(10);
        await squareTab.waitForTimeout(2000);
        const measured = await spell(squareTab.workers()[0]);
        await squareTab.close();
        return measured;
    };
    const squareBefore = await squareSpell();

    const page = await context.newPage();
    await page.goto(server.url);
    const worker = await programWorker(page);
    // Times since navigation start, which is the page's time origin.
    const navigation = await page.evaluate(() => performance.timeOrigin);
    const updatesSoFar = async () => (await worker.evaluate(() => self.pelligranUpdates))
        .map((u) => ({ ...u, at: u.at - navigation }));
    while (!(await updatesSoFar()).length) await page.waitForTimeout(10);
    const title_ms = (await updatesSoFar())[0].at;

    await page.keyboard.press("Space");
    await page.waitForTimeout(3500);  // the title wipe, then the playfield with the cursor blinking
    const shown = await spell(worker);
    await otherTab.bringToFront();
    await page.waitForTimeout(1000);
    const hiddenState = await page.evaluate(() => document.visibilityState);
    const hidden = await spell(worker);
    await page.bringToFront();
    await page.waitForTimeout(1000);

    await page.keyboard.press("Escape");
    // Nothing of the page is asked meanwhile: a poll would take the
    // worker's thread from the program and stretch the wipes.
    await page.waitForTimeout(6000);
    const updates = await updatesSoFar();
    await page.close();

    const squareAfter = await squareSpell();
    const visit = await visits(context);

    // The hint: its first answer in a fresh page, from the button to the
    // line, the solver's worker started and the table fetched meanwhile;
    // then a worker of the solver's own, its table taken from the cache, asked
    // of boards that play reaches from the start and of the classic problems.
    const hintPage = await context.newPage();
    await hintPage.goto(server.url);
    await programWorker(hintPage);
    await hintPage.keyboard.press("Space");
    await hintPage.waitForTimeout(2500);  // the title wipe, then the playfield
    const hintFirst_ms = await hintPage.evaluate(() => new Promise((done) => {
        const line = document.getElementById("hint");
        const start = performance.now();
        new MutationObserver(() => done(performance.now() - start)).observe(line, { childList: true, characterData: true, subtree: true });
        document.getElementById("hint-button").click();
    }));
    const classic = readdirSync(boardsDir).filter((name) => name.endsWith(".board")).map((name) => {
        const bytes = readFileSync(join(boardsDir, name));
        let rows = "";
        for (let r = 0; r < 7; r++)
            for (let c = 0; c < 7; c++) rows += " .o"[bytes.readInt16LE(2 * (7 * c + r)) + 1];
        return rows;
    });
    const later = await hintPage.evaluate(async ({ classic, games }) => {
        // Boards of random games from the start, every position of each.
        const boards = [...classic];
        let seed = 7;
        const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
        for (let game = 0; game < games; game++) {
            const cells = [...["  ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "].join("")];
            for (;;) {
                boards.push(cells.join(""));
                const jumps = [];
                for (let at = 0; at < 49; at++)
                    for (const step of [1, -1, 7, -7]) {
                        const over = at + step, to = at + 2 * step;
                        if (to < 0 || to >= 49 || (Math.abs(step) === 1 && Math.floor(to / 7) !== Math.floor(at / 7))) continue;
                        if (cells[at] === "o" && cells[over] === "o" && cells[to] === ".") jumps.push([at, over, to]);
                    }
                if (!jumps.length) break;
                const [at, over, to] = jumps[Math.floor(random() * jumps.length)];
                cells[at] = cells[over] = ".";
                cells[to] = "o";
            }
        }
        const solver = new Worker("pelligran-hint.js");
        const ask = (board) => new Promise((done) => {
            const start = performance.now();
            solver.onmessage = (event) => done({ ms: performance.now() - start, text: event.data.text });
            solver.postMessage({ type: "hint", board, id: 0 });
        });
        await ask(boards[0]);  // waits for the table
        const times = [];
        let notKnown = 0;
        for (const board of boards) {
            const answer = await ask(board);
            times.push(answer.ms);
            if (answer.text.startsWith("Not known")) notKnown++;
        }
        solver.terminate();
        times.sort((a, b) => a - b);
        return { count: times.length, median: times[Math.floor(times.length / 2)], worst: times.at(-1), notKnown };
    }, { classic, games: 60 });
    await hintPage.close();
    const square = { cpu: (squareBefore.cpu + squareAfter.cpu) / 2, timers: (squareBefore.timers + squareAfter.timers) / 2 };

    // The title wipe draws columns i and 640 - i down the whole screen,
    // before the cursor first blinks; the closing wipes come after its last blink.
    const cursor = updates.filter((u) => u.width === 23 && u.height === 23);
    const blinking = cursor.length ? cursor[0].at : Infinity;
    const blinked = cursor.length ? cursor.at(-1).at : Infinity;
    const titleWipe = updates.filter((u) => u.at < blinking && u.left > 0 && u.top <= 2 && u.height >= 470)
        .map((u) => ({ at: u.at, step: u.left }));
    // Whole cycles only while the tab was in front: one behind may be drawn late.
    const cycles = [];
    for (let i = 2; i < cursor.length && i < 20; i += 2) cycles.push(cursor[i].at - cursor[i - 2].at);
    const blink_s = cycles.length ? cycles.reduce((a, b) => a + b, 0) / cycles.length / 1000 : NaN;
    // The first closing wipe's outline i spans rows i to 480 - i; the second
    // shows only its steps 121 to 220, in the strip the first one left.
    const firstWipe = updates.filter((u) => u.at > blinked && u.top > 0 && u.top <= 220 && u.top === u.left && u.height === 481 - 2 * u.top)
        .map((u) => ({ at: u.at, step: u.top }));
    const firstEnd = firstWipe.length ? firstWipe.at(-1).at : Infinity;
    const secondWipe = updates.filter((u) => u.at > firstEnd && u.left >= 221 && u.top >= 221 && u.top + u.height <= 260)
        .map((u) => ({ at: u.at, step: u.left - 100 }));
    const gzipped = (files) => files.reduce((sum, f) => sum + gzipSync(readFileSync(join(site, f)), { level: 9 }).length, 0);
    const gz = gzipped(["pelligran.js", "pelligran.wasm"]);
    // What a visit downloads: all but the census table, fetched at the first hint.
    const siteFiles = readdirSync(site).filter((f) => !f.endsWith(".table"));
    const siteGz = gzipped(siteFiles);
    const ratio = shown.cpu / square.cpu;
    console.log(`\nPelligran in headless Chromium (${site}, served from ${server.url})\n`);
    console.log(`  ${"figure".padEnd(52)} ${"measured".padStart(12)}   ${"target".padEnd(22)} mark`);
    line(".js + .wasm gzipped", `${(gz / 1024).toFixed(1)} KB`, "<= 100 KB", gz <= 100 * 1024);
    line(`the whole site gzipped, ${siteFiles.length} files`, `${(siteGz / 1024).toFixed(1)} KB`, "-", true);
    const hintGz = ["pelligran-hint.js", "pelligran-hint.wasm"].reduce((sum, f) => sum + gzipSync(readFileSync(join(site, f)), { level: 9 }).length, 0);
    line("  the hint's program, fetched at the first hint", `${(hintGz / 1024).toFixed(1)} KB`, "", true);
    line("navigation start to the title on the canvas", `${title_ms.toFixed(1)} ms`, "<= 300 ms", title_ms <= 300);
    const frame = (label, { ms, fromCache }, cached) =>
        line(label, `${ms.toFixed(1)} ms`, cached ? "<= 300 ms, from cache" : "<= 300 ms", ms <= 300 && (fromCache || !cached));
    frame("  first canvas update, a first visit", visit.first, false);
    frame("  first canvas update, the service worker's cache", visit.cached, true);
    frame("  first canvas update, the cache, the server gone", visit.offline, true);
    line(`renderers + GPU while the cursor blinks, ${spellSeconds} s`, `${shown.cpu.toFixed(2)} %`, "<= 1 % of one core", shown.cpu <= 1);
    line("  against a page that only blinks a square", `${ratio.toFixed(2)} x`, "<= 1.15 x", ratio <= 1.15);
    line("worker's timers a second while the cursor blinks", `${shown.timers.toFixed(2)}`, "<= 3", shown.timers <= 3);
    line(`  in a tab behind another (${hiddenState})`, `${hidden.timers.toFixed(2)}`, "<= 3", hiddenState === "hidden" && hidden.timers <= 3);
    wipe("title wipe, 321 x 5 ms", titleWipe, 321, 1.605);
    wipe("closing wipe 1, 221 x 10 ms", firstWipe, 221, 2.210);
    wipe("closing wipe 2, 221 x 8 ms", secondWipe, 221, 1.768);
    line("blink cycle, 20 ticks of 18.2 Hz", `${blink_s.toFixed(3)} s`, "1.099 s +-5%", Math.abs(blink_s - 1.0989) / 1.0989 <= 0.05);
    line("hint: first answer, with the solver and table fetched", `${hintFirst_ms.toFixed(0)} ms`, "<= 2000 ms", hintFirst_ms <= 2000);
    line(`hint: later answers, median of ${later.count}`, `${later.median.toFixed(2)} ms`, "", true);
    line("hint: later answers, worst", `${later.worst.toFixed(1)} ms`, "<= 100 ms", later.worst <= 100);
    line("hint: later answers not known", `${later.notKnown}`, "none", later.notKnown === 0);
    const steps = (seen) => seen.length ? `steps ${seen[0].step}..${seen.at(-1).step} in ${seen.length} updates` : "none";
    console.log(`    title wipe: ${steps(titleWipe)}; closing wipes: ${steps(firstWipe)} and ${steps(secondWipe)}; blink: ${cycles.length} cycles`);
    console.log(`    the square page: renderers + GPU ${squareBefore.cpu.toFixed(2)} % before the game, ${squareAfter.cpu.toFixed(2)} % after it; ${square.timers.toFixed(2)} timers a second`);
    console.log(`    the game's tab behind another: renderers + GPU ${hidden.cpu.toFixed(2)} %`);
} finally {
    await chromiumRun.close();
    server.close();
}
