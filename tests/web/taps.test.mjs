// The deeds of quick.deeds by touch at a phone's size, taps, a finger's
// drags and keys, made a second apart and then a tenth of a second apart,
// each while the game may still be busy with the one before (a refusal's
// beep, a jump, a cursor's walk): both times the canvas ends on the board
// that the replay of quick.keys ends on, after the three refusals' beeps.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { expectCanvas, onCanvas, openBrowser, openPage, recordTones, replay, serveSite } from "./harness.mjs";

const scripts = join(import.meta.dirname, "../scripts");
const quick = replay(readFileSync(join(scripts, "quick.keys"), "utf8"), {});

// The deeds, one a line: "click b4", "drag d2 d4", "key Right".
const deeds = readFileSync(join(scripts, "quick.deeds"), "utf8").split("\n")
    .map((line) => line.replace(/#.*/, "").trim()).filter(Boolean)
    .map((line) => line.split(/\s+/));

// The centre of a hole named as pelligran-solve names it: "d2" is the fourth
// column from the left, the second row from the top.
const hole = (name) => ({ x: 200 + 40 * (name.charCodeAt(0) - "a".charCodeAt(0)),
    y: 100 + 40 * (Number(name.slice(1)) - 1) });

const sleep = (ms) => new Promise((done) => setTimeout(done, Math.max(0, ms)));

let server;

before(async () => {
    server = await serveSite();
});

after(() => server.close());

for (const gapMs of [1000, 100]) {
    test(`taps, drags and keys ${gapMs} ms apart give the keys of quick.keys`, async () => {
        const browser = await openBrowser({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
            isMobile: true });
        // Closed whatever happens, so that a failure ends the test's process.
        try {
            const { page, errors } = await openPage(browser, server.url, { scripts: [recordTones] });
            const cdp = await browser.context.newCDPSession(page);
            const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
            const tap = async (at) => {
                const { x, y } = await onCanvas(page, at);
                await page.touchscreen.tap(x, y);
            };
            // A finger put down on one hole, let go on the other half a gap later.
            const drag = async (from, to) => {
                const start = await onCanvas(page, from), end = await onCanvas(page, to);
                await touch("touchStart", [start]);
                await sleep(gapMs / 2);
                for (let step = 1; step <= 4; step++) {
                    const along = (from, to) => from + (to - from) * step / 4;
                    await touch("touchMove", [{ x: along(start.x, end.x), y: along(start.y, end.y) }]);
                }
                await touch("touchEnd", []);
            };
            await expectCanvas(page, quick.shots[0], "the title");
            await tap({ x: 320, y: 240 });
            await expectCanvas(page, quick.shots[1], "the first playfield");
            const startMs = Date.now();
            for (const [n, [kind, first, second]] of deeds.entries()) {
                await sleep(startMs + n * gapMs - Date.now());
                if (kind === "click") await tap(hole(first));
                else if (kind === "drag") await drag(hole(first), hole(second));
                else if (kind === "key") await page.keyboard.press(first.replace(/^(Up|Down|Left|Right)$/, "Arrow$1"));
                else assert.fail(`no deed: ${kind}`);
            }
            await expectCanvas(page, quick.shots.at(-1), `the board of the deeds ${gapMs} ms apart`);
            await page.waitForFunction(() => window.pelligranTones.length === 3 &&
                window.pelligranTones.every((tone) => tone.stop));
            assert.deepEqual(errors, []);
        } finally {
            await browser.close();
        }
        assert.deepEqual(browser.requests.filter((url) => !url.startsWith(server.url)), []);
    });
}
