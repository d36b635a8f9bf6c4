// The page under test: the site served on 127.0.0.1 at a free port, Debian's
// Chromium driven by playwright-core, and the headless replay of the same
// key script to compare the canvas with, pixel for pixel.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { createRequire } from "node:module";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

const root = resolve(import.meta.dirname, "../..");
export const site = resolve(process.env.PELLIGRAN_SITE || join(root, "build-web/site"));
const replayTool = resolve(process.env.PELLIGRAN_REPLAY || join(root, "build/pelligran-replay"));

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
    ".webmanifest": "application/manifest+json" };

// A static file server of the site (or of the folder `from`), as any would
// serve it; `changed` maps a file's name to a function that changes what is
// sent of it. Closed, it also ends the connections kept open, as a server
// that went away would.
export async function serveSite(changed = {}, from = site) {
    const server = createServer((request, response) => {
        const path = new URL(request.url, "http://localhost").pathname;
        const name = path === "/" ? "index.html" : path.slice(1);
        const file = join(from, name);
        try {
            const body = changed[name] ? changed[name](readFileSync(file)) : readFileSync(file);
            response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
            response.end(body);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => {
            server.close();
            server.closeAllConnections();
        },
    };
}

// A copy of the site in a folder of its own, changed as another build would
// be: `changed` maps a file's name to a function that changes it, and the
// service worker is written again for the new files by the build's own step.
export function siteCopy(changed = {}) {
    const dir = mkdtempSync(join(tmpdir(), "pelligran-site-"));
    cpSync(site, dir, { recursive: true });
    const rebuild = (changes) => {
        for (const [name, change] of Object.entries(changes)) {
            writeFileSync(join(dir, name), change(readFileSync(join(dir, name))));
        }
        const worker = readFileSync(join(dir, "service-worker.js"), "utf8");
        const files = Object.keys(JSON.parse(worker.match(/const siteFiles = (\{[^}]*\});/)[1]));
        const source = join(root, "apps/web");
        execFileSync("cmake", [`-DSITE=${dir}`, `-DTEMPLATE=${join(source, "service-worker.js")}`,
            `-DFILES=${files.join(",")}`, "-P", join(source, "service-worker.cmake")]);
        return readFileSync(join(dir, "service-worker.js"), "utf8").match(/const build = "([0-9a-f]+)"/)[1];
    };
    return { dir, build: rebuild(changed), rebuild, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export function chromiumPath() {
    const found = spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
    if (!found) throw new Error("chromium is not on the PATH (make deps)");
    return found;
}

// A browser of its own with a fresh profile; the network stays closed.
// `device` adds to the context's options, a touch screen for one. The
// service worker is kept out unless asked for (`serviceWorkers: "allow"`):
// it would answer from its cache, and the site a test changes as it serves
// it would not be what the page gets. Headless Chromium hides the
// scrollbars; `classicScrollbars` shows them, as they take room on Windows
// and in Linux browsers without overlay scrollbars.
export async function openBrowser(device = {}, { classicScrollbars = false } = {}) {
    const profile = mkdtempSync(join(tmpdir(), "pelligran-chromium-"));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath(),
        headless: true,
        ignoreDefaultArgs: classicScrollbars ? ["--hide-scrollbars"] : [],
        chromiumSandbox: process.getuid() !== 0,
        viewport: { width: 800, height: 600 },
        acceptDownloads: true,
        serviceWorkers: "block",
        args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
        ...device,
    });
    const requests = [];
    context.on("request", (request) => requests.push(request.url()));
    return {
        context,
        requests,
        close: async () => {
            await context.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// The site served (`changed` as serveSite's) and one Chromium for the tests
// of a file, both closed after its last test, by which the tests must have
// asked for nothing beyond the site (saved games download as blobs the page
// made itself). Its `server` and `browser` are there from the first test on.
export function siteInChromium(changed = {}) {
    const served = {};
    before(async () => {
        served.server = await serveSite(changed);
        served.browser = await openBrowser();
    });
    after(async () => {
        await served.browser.close();
        served.server.close();
        const own = (url) => url.startsWith(served.server.url) || url.startsWith(`blob:${served.server.url}`);
        assert.deepEqual(served.browser.requests.filter((url) => !own(url)), [], "the page asks for nothing beyond its own site");
    });
    return served;
}

// A new tab of `browser` (openBrowser's) at `url`, `viewport` its size where
// given, each of `scripts` run in it ahead of the page's own; `errors`
// gathers what the page throws.
export async function openPage(browser, url, { viewport, scripts = [] } = {}) {
    const page = await browser.context.newPage();
    if (viewport) await page.setViewportSize(viewport);
    for (const script of scripts) await page.addInitScript(script);
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(url);
    return { page, errors };
}

// A page at `url` in a browser of its own (a touch screen needs one), each
// of `scripts` run ahead of the page's own. The browser closes at `close`
// or, should the test `t` fail first, at its end, and closing checks that
// the page asked for nothing beyond `url`'s site.
export async function openOnDevice(t, url, device, { scripts = [] } = {}) {
    const browser = await openBrowser(device);
    let open = true;
    const close = async () => {
        if (!open) return;
        open = false;
        await browser.close();
        assert.deepEqual(browser.requests.filter((request) => !request.startsWith(url)), []);
    };
    t.after(close);
    const { page, errors } = await openPage(browser, url, { scripts });
    return { page, errors, close };
}

// Records every tone of the page: frequency, start and stop in the page's ms.
export function recordTones() {
    window.pelligranTones = [];
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
        constructor(...args) {
            super(...args);
            window.pelligranAudio = this;
        }
        createOscillator() {
            const oscillator = super.createOscillator();
            const tone = {};
            const start = oscillator.start.bind(oscillator);
            const stop = oscillator.stop.bind(oscillator);
            oscillator.start = (...args) => {
                Object.assign(tone, { type: oscillator.type, hz: oscillator.frequency.value, start: performance.now(),
                    audioAt: this.currentTime });
                window.pelligranTones.push(tone);
                start(...args);
            };
            oscillator.stop = (...args) => {
                tone.stop = performance.now();
                stop(...args);
            };
            return oscillator;
        }
    };
}

// The keys of a script, one a line as the replay counts them.
function scriptKeys(script) {
    return script.split("\n").map((line) => line.replace(/#.*/, "")).flatMap((line) => line.split(/\s+/))
        .filter(Boolean).flatMap((key) => {
            const repeat = key.match(/^(.+)\*(\d+)$/);
            return repeat ? Array(Number(repeat[2])).fill(repeat[1]) : [key];
        });
}

const playwrightKeys = { Space: "Space", Enter: "Enter", Esc: "Escape", Backspace: "Backspace", Del: "Delete",
    Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight" };

// RGB bytes of a PNG, as the canvas holds them (without alpha).
export function rgbOf(png) {
    return execFileSync("convert", [png, "-depth", "8", "rgb:-"], { maxBuffer: 4 << 20 }).toString("base64");
}

// The replay of `script` in a folder holding `files` (name: bytes): the
// screen before each key and at its end, and the files it left there.
export function replay(script, files) {
    const dir = mkdtempSync(join(tmpdir(), "pelligran-replay-"));
    const work = join(dir, "work");
    mkdirSync(work);
    mkdirSync(join(dir, "shots"));
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(work, name), bytes);
    writeFileSync(join(dir, "script.keys"), script);
    const run = spawnSync(replayTool, ["--snapshots", join(dir, "shots"), join(dir, "script.keys")],
        { cwd: work, encoding: "utf8" });
    if (run.status !== 0 && run.status !== 3) throw new Error(`pelligran-replay failed: ${run.stderr}`);
    const shots = readdirSync(join(dir, "shots")).sort().map((name) => rgbOf(join(dir, "shots", name)));
    const left = Object.fromEntries(readdirSync(work).map((name) => [name, readFileSync(join(work, name))]));
    rmSync(dir, { recursive: true, force: true });
    return { keys: scriptKeys(script), shots, files: left, stdout: run.stdout };
}

// The program runs in a worker of the page; the page's newest worker of the
// program (the hint has a worker of its own), once it has the page's canvas,
// or has heard that it draws through the page.
const newestProgramWorker = (page) => page.workers().filter((worker) => worker.url().endsWith("/pelligran.js")).at(-1);
export async function programWorker(page, seconds = 10) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
        const worker = newestProgramWorker(page);
        const started = worker && await worker.evaluate(() => typeof Module === "object" && "screen" in Module)
            .catch(() => false);  // a worker a reload has ended
        if (started) return worker;
        await new Promise((done) => setTimeout(done, 25));
    }
    throw new Error("the page runs no program");
}

// How many pixels of the canvas differ from `self.pelligranExpected`, where
// the canvas is drawn: in the worker, or in a page that draws what it is sent.
function canvasDiffers() {
    const context = typeof document === "object" ? document.getElementById("screen").getContext("2d") : Module.screen;
    const want = self.pelligranExpected;
    const have = context.getImageData(0, 0, 640, 480).data;
    let count = 0;
    for (let i = 0, j = 0; i < have.length; i += 4, j += 3) {
        if (have[i] !== want.charCodeAt(j) || have[i + 1] !== want.charCodeAt(j + 1) ||
            have[i + 2] !== want.charCodeAt(j + 2)) count++;
    }
    return count;
}

// Waits until the canvas shows `rgb` (base64 of 640 x 480 RGB) exactly; the
// cursor blinks, so one look may miss it. On failure says how many differ.
export async function expectCanvas(page, rgb, what, seconds = 10) {
    const deadline = Date.now() + seconds * 1000;
    let differ = "all";
    let worker = null;
    let drawer = null;
    while (Date.now() < deadline) {
        try {
            if (worker !== newestProgramWorker(page)) {
                worker = await programWorker(page, (deadline - Date.now()) / 1000);
                drawer = await worker.evaluate(() => Boolean(Module.screen)) ? worker : page;
                await drawer.evaluate((expected) => { self.pelligranExpected = atob(expected); }, rgb);
            }
            differ = await drawer.evaluate(canvasDiffers);
            if (differ === 0) return;
        } catch {
            worker = null;  // ended by a reload: the next one draws
        }
        await new Promise((done) => setTimeout(done, 25));
    }
    throw new Error(`the canvas does not show ${what}: ${differ} pixels differ`);
}

// Where the centre of the screen's pixel (x, y) lies on the page.
export async function onCanvas(page, { x, y }) {
    const box = await page.locator("#screen").boundingBox();
    return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}

// Plays a script in the page key for key, each key once the canvas shows
// the replay's screen before it; `from` and `count` pick a part of it.
export async function play(page, run, from, count = run.keys.length - from) {
    for (let n = from; n < from + count; n++) {
        const key = run.keys[n];
        await expectCanvas(page, run.shots[n], `the screen before key ${n + 1} (${key})`);
        await page.keyboard.press(playwrightKeys[key] || key);
    }
}

// axe-core's file, for a test to put into a page and run.
export const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// The rules of WCAG 2.0 and 2.1 at levels A and AA, and the check that a
// control's accessible name holds the text it shows, which axe-core keeps
// apart as experimental.
export const axeOptions = {
    runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
    rules: { "label-content-name-mismatch": { enabled: true } },
};

// What axe-core finds wrong with the page as it is now, a line each.
export async function accessibilityViolations(page) {
    await page.addScriptTag({ path: axeScript });
    const results = await page.evaluate((options) => window.axe.run(document, options), axeOptions);
    return results.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}
