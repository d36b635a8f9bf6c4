// The figures of the web page for `make bench`: its size, the time from
// navigation to the title on the canvas, the renderer's processor time while
// the cursor blinks, and the wipes and the blink timed from the page's own
// canvas updates, in headless Chromium with the site served on 127.0.0.1.
// Prints a table with the targets; a missed target is marked MISSED.
//
// Usage: node bench/web-figures.mjs [SITE_DIR]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";
import { chromiumPath, programWorker, serveSite, site } from "../tests/web/harness.mjs";

const idleSeconds = 10;

// Every canvas update with its time and its area, recorded in the worker
// that draws: its script is served with this in front.
const recordUpdates = `
self.pelligranUpdates = [];
const put = OffscreenCanvasRenderingContext2D.prototype.putImageData;
OffscreenCanvasRenderingContext2D.prototype.putImageData = function (image, left, top) {
    self.pelligranUpdates.push({ at: performance.timeOrigin + performance.now(), left, top,
        width: image.width, height: image.height });
    return put.apply(this, arguments);
};
`;

function line(label, value, target, ok) {
    console.log(`  ${label.padEnd(44)} ${value.padStart(12)}   ${target.padEnd(22)} ${ok ? "ok" : "MISSED"}`);
}

// A wipe's length from the first and last steps it showed, for all its steps.
function wipe(label, seen, steps, expected_s) {
    if (seen.length < 2) return line(label, "-", `${expected_s.toFixed(3)} s +-5%`, false);
    const first = seen[0], last = seen.at(-1);
    const seconds = (last.at - first.at) / (last.step - first.step) * steps / 1000;
    const off = (seconds - expected_s) / expected_s * 100;
    line(label, `${seconds.toFixed(3)} s`, `${expected_s.toFixed(3)} s +-5%`, Math.abs(off) <= 5);
}

const server = await serveSite({ "pelligran.js": (script) => recordUpdates + script });
const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync"],
});
try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    await page.goto(server.url);
    const worker = await programWorker(page);
    // Times since navigation start, which is the page's time origin.
    const navigation = await page.evaluate(() => performance.timeOrigin);
    const updatesSoFar = async () => (await worker.evaluate(() => self.pelligranUpdates))
        .map((u) => ({ ...u, at: u.at - navigation }));
    while (!(await updatesSoFar()).length) await page.waitForTimeout(10);
    const title_ms = (await updatesSoFar())[0].at;

    await page.keyboard.press("Space");
    await page.waitForTimeout(2500);  // the title wipe, then the playfield with the cursor blinking
    const cdp = await browser.newBrowserCDPSession();
    const renderer = async () => (await cdp.send("SystemInfo.getProcessInfo")).processInfo
        .filter((p) => p.type === "renderer").reduce((sum, p) => sum + p.cpuTime, 0);
    await page.waitForTimeout(1000);
    const cpu_before = await renderer();
    const idle_start = Date.now();
    await page.waitForTimeout(idleSeconds * 1000);
    const idle_cpu = (await renderer() - cpu_before) / ((Date.now() - idle_start) / 1000) * 100;

    await page.keyboard.press("Escape");
    // Nothing of the page is asked meanwhile: a poll would take the
    // worker's thread from the program and stretch the wipes.
    await page.waitForTimeout(6000);
    const updates = await updatesSoFar();
    await page.close();

    // The title wipe draws columns i and 640 - i down the whole screen,
    // before the cursor first blinks; the closing wipes come after its last blink.
    const cursor = updates.filter((u) => u.width === 23 && u.height === 23);
    const blinking = cursor.length ? cursor[0].at : Infinity;
    const blinked = cursor.length ? cursor.at(-1).at : Infinity;
    const titleWipe = updates.filter((u) => u.at < blinking && u.left > 0 && u.top <= 2 && u.height >= 470)
        .map((u) => ({ at: u.at, step: u.left }));
    const cycles = [];
    for (let i = 2; i < cursor.length; i += 2) cycles.push(cursor[i].at - cursor[i - 2].at);
    const blink_s = cycles.length ? cycles.reduce((a, b) => a + b, 0) / cycles.length / 1000 : NaN;
    // The first closing wipe's outline i spans rows i to 480 - i; the second
    // shows only its steps 121 to 220, in the strip the first one left.
    const firstWipe = updates.filter((u) => u.at > blinked && u.top > 0 && u.top <= 220 && u.top === u.left && u.height === 481 - 2 * u.top)
        .map((u) => ({ at: u.at, step: u.top }));
    const firstEnd = firstWipe.length ? firstWipe.at(-1).at : Infinity;
    const secondWipe = updates.filter((u) => u.at > firstEnd && u.left >= 221 && u.top >= 221 && u.top + u.height <= 260)
        .map((u) => ({ at: u.at, step: u.left - 100 }));
    const gz = ["pelligran.js", "pelligran.wasm"].reduce((sum, f) => sum + gzipSync(readFileSync(join(site, f)), { level: 9 }).length, 0);
    console.log(`\nPelligran in headless Chromium (${site}, served from ${server.url})\n`);
    console.log(`  ${"figure".padEnd(44)} ${"measured".padStart(12)}   ${"target".padEnd(22)} mark`);
    line(".js + .wasm gzipped", `${(gz / 1024).toFixed(1)} KB`, "<= 100 KB", gz <= 100 * 1024);
    line("navigation start to the title on the canvas", `${title_ms.toFixed(1)} ms`, "<= 300 ms", title_ms <= 300);
    line(`renderer CPU while the cursor blinks, ${idleSeconds} s`, `${idle_cpu.toFixed(2)} %`, "<= 1 % of one core", idle_cpu <= 1);
    wipe("title wipe, 321 x 5 ms", titleWipe, 321, 1.605);
    wipe("closing wipe 1, 221 x 10 ms", firstWipe, 221, 2.210);
    wipe("closing wipe 2, 221 x 8 ms", secondWipe, 221, 1.768);
    line("blink cycle, 20 ticks of 18.2 Hz", `${blink_s.toFixed(3)} s`, "1.099 s +-5%", Math.abs(blink_s - 1.0989) / 1.0989 <= 0.05);
    const steps = (seen) => seen.length ? `steps ${seen[0].step}..${seen.at(-1).step} in ${seen.length} updates` : "none";
    console.log(`    title wipe: ${steps(titleWipe)}; closing wipes: ${steps(firstWipe)} and ${steps(secondWipe)}; blink: ${cycles.length} cycles`);
} finally {
    await browser.close();
    server.close();
}
