// SPDX-License-Identifier: MIT
// Figures of the page (a benchmark, not a test): bytes of its files, time from navigation to the
// title screen's first frame and to the program waiting there, beside a page of one line served
// the same way, time from a key press
// to the changed cells and the script time of drawing them, the main thread's work while the
// program waits at a prompt, and the cost of a large paste with the delay of key presses made
// while it is taken. Optionally saves a screenshot of the main menu.
//   node bench/web/page_figures.cjs [SITE_DIRECTORY [SCREENSHOT.png]]
// Needs build/web (scripts/build-web) and tests/web/node_modules (npm ci in tests/web).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { openBrowser } = require('../../tests/web/browser.cjs');

const site = process.argv[2] || 'build/web';
const screenshot = process.argv[3];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function bytes() {
    let plain = 0;
    let gzip = 0;
    let brotli = 0;
    const lines = [];
    for (const name of fs.readdirSync(site).sort()) {
        const data = fs.readFileSync(path.join(site, name));
        // As scripts/web-server.cjs sends them: images and the font (compressed already) as
        // they are.
        const stored = /\.(png|ico|woff2)$/.test(name);
        const g = stored ? data.length : zlib.gzipSync(data, { level: 9 }).length;
        const b = stored ? data.length : zlib.brotliCompressSync(data).length;
        plain += data.length;
        gzip += g;
        brotli += b;
        lines.push(`  ${name.padEnd(20)} ${String(data.length).padStart(7)} B, gzip ${String(g).padStart(6)} B, brotli ${String(b).padStart(6)} B`);
    }
    lines.push(`  ${'all'.padEnd(20)} ${String(plain).padStart(7)} B, gzip ${String(gzip).padStart(6)} B, brotli ${String(brotli).padStart(6)} B   (goal: under 1 MB in all, compressed)`);
    return lines.join('\n');
}

// Records in the page when the title first stands on the canvas and when the frame after it
// was drawn, and for each key press when its cells changed on the canvas and the frame after
// that; and how long each drawing of the cells took. The screen is taken as screen.js makes it
// (window.veldranoScreen is set), before the program can paint; a drawing of the canvas is a
// new count in the screen's data-paints (screen.js counts the drawings that reached the canvas,
// also those made when the letters have loaded, after the program's own paint).
function instrument() {
    window.figures = { keys: [], paints: [] };
    // When the program first waits for a key: ready.
    new MutationObserver(() => {
        if (!window.figures.waiting && document.documentElement.dataset.waiting === 'yes') {
            window.figures.waiting = performance.now();
        }
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-waiting'] });
    const start = (display) => {
        const paint = display.paint;
        display.paint = (...args) => {
            const before = performance.now();
            paint(...args);
            window.figures.paints.push(performance.now() - before);
        };
        new MutationObserver(() => {
            const now = performance.now();
            if (!window.figures.title && display.picture().drawn &&
                display.text().includes('Veldrano Program')) {
                window.figures.title = now;
                requestAnimationFrame(() => {
                    window.figures.titleFrame = performance.now();
                });
            }
            const key = window.figures.keys[window.figures.keys.length - 1];
            if (key && !key.changed) {
                key.changed = now;
                requestAnimationFrame(() => {
                    key.painted = performance.now();
                });
            }
        }).observe(display.element, { attributes: true, attributeFilter: ['data-paints'] });
        document.addEventListener('keydown', (event) => {
            window.figures.keys.push({ pressed: event.timeStamp, handled: performance.now() });
        }, true);
    };
    let display;
    Object.defineProperty(window, 'veldranoScreen', {
        configurable: true,
        get: () => display,
        set(value) {
            display = value;
            start(value);
        },
    });
}

// The same for a page of one line: the frame after its line stands in the document.
function instrumentOneLine() {
    document.addEventListener('DOMContentLoaded', () => {
        requestAnimationFrame(() => {
            window.figures = { titleFrame: performance.now() };
        });
    });
}

// A fresh page of the given setup script, at the size of every figure here.
async function freshPage(session, setup) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 1000, height: 620 });
    await page.evaluateOnNewDocument(setup);
    return page;
}

// A fresh instrumented load of the calculator, waiting at the main menu.
async function atMainMenu(session) {
    const page = await freshPage(session, instrument);
    await page.goto(session.url);
    await waitIdle(page);
    await page.keyboard.press('Enter');
    await waitIdle(page);
    return page;
}

async function waitIdle(page) {
    await page.waitForFunction(() => document.documentElement.dataset.waiting === 'yes' &&
        document.documentElement.dataset.queued === '0');
}

// A paste of `size` characters at the prompt for the cube's edge: the time until the program
// waits again with nothing queued; with presses, the delay of key presses made meanwhile (from
// the press to its handler in the page, and the whole round trip of the press).
async function timePaste(page, size, presses) {
    const started = Date.now();
    await page.evaluate((count) => {
        window.figures.keys = [];
        const data = new DataTransfer();
        data.setData('text/plain', '1234567890'.repeat(count / 10));
        document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true,
            cancelable: true }));
    }, size);
    const trips = [];
    for (let i = 0; i < presses; ++i) {
        await new Promise((resolve) => setTimeout(resolve, 150));
        const queued = await page.evaluate(() => Number(document.documentElement.dataset.queued));
        if (queued === 0) break;
        const pressed = Date.now();
        await page.keyboard.press('5');
        trips.push(Date.now() - pressed);
    }
    await page.waitForFunction(() => document.documentElement.dataset.waiting === 'yes' &&
        document.documentElement.dataset.queued === '0', { timeout: 600000, polling: 20 });
    const elapsed = Date.now() - started;
    const handled = await page.evaluate(() => window.figures.keys.map((k) => k.handled - k.pressed));
    await page.keyboard.press('Escape');
    await waitIdle(page);
    return { elapsed, trips, handled };
}

async function pasteFigures(session) {
    const page = await atMainMenu(session);
    for (const key of ['1', 'Enter', '2', 'Enter', '1', 'Enter']) {
        await page.keyboard.press(key);
        await waitIdle(page);
    }
    const small = [];
    for (let run = 0; run < 3; ++run) small.push((await timePaste(page, 100000, 0)).elapsed);
    const large = await timePaste(page, 1000000, 20);
    const ratio = large.elapsed / median(small);
    console.log(`a paste of 100 KB: median ${median(small)} ms of 3 (${small.join(', ')}); 1 MB: ${large.elapsed} ms, ${ratio.toFixed(1)} times as long   (goal: within a small factor of 10)`);
    console.log(`key presses while the 1 MB paste is taken (${large.trips.length}): press to its handler median ${median(large.handled).toFixed(1)} ms, max ${Math.max(...large.handled).toFixed(1)} ms; round trip of the press median ${median(large.trips)} ms, max ${Math.max(...large.trips)} ms   (goal: under 100 ms)`);
    await page.close();
}

// Ctrl+C pressed while a paste of 10 MB is being taken at the main menu's prompt: from the press
// (its event's time) to the canvas showing "*Break*", five times.
async function breakFigures(session) {
    const times = [];
    for (let run = 0; run < 5; ++run) {
        const page = await atMainMenu(session);
        await page.evaluate(() => {
            const data = new DataTransfer();
            data.setData('text/plain', '1234567890'.repeat(1000000));
            document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true,
                cancelable: true }));
            const display = window.veldranoScreen;
            new MutationObserver(() => {
                if (!window.figures.broken && display.text().includes('*Break*')) {
                    window.figures.broken = performance.now();
                }
            }).observe(display.element, { attributes: true, attributeFilter: ['data-paints'] });
        });
        await new Promise((resolve) => setTimeout(resolve, 300));
        await page.evaluate(() => {
            window.figures.keys = [];
        });
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        await page.waitForFunction(() => window.figures.broken, { timeout: 60000, polling: 10 });
        times.push(await page.evaluate(() => window.figures.broken - window.figures.keys[0].pressed));
        await page.close();
    }
    console.log(`Ctrl+C during a paste of 10 MB to "*Break*" on the canvas: median ${median(times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms of 5   (goal: within 100 ms)`);
}

// The site with a page of one line beside it, so that both are served by the same server.
function siteWithOneLine() {
    const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-site-'));
    for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(directory, name));
    fs.writeFileSync(path.join(directory, 'one-line.html'),
        '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>One line</title></head>' +
        '<body><p>One line of text.</p></body></html>\n');
    return directory;
}

(async () => {
    console.log('bytes of the page (' + site + '):\n' + bytes());
    const served = siteWithOneLine();
    const session = await openBrowser(served);
    try {
        // Side by side: a load of the one-line page, then one of the calculator, eleven times
        // (the median of five moved by a tenth from run to run here).
        const firstFrame = async (url, setup, ready) => {
            const page = await freshPage(session, setup);
            await page.goto(url);
            await page.waitForFunction(ready ? () => window.figures && window.figures.titleFrame &&
                window.figures.waiting : () => window.figures && window.figures.titleFrame);
            const times = await page.evaluate(() => [window.figures.titleFrame, window.figures.waiting,
                window.figures.title]);
            await page.close();
            return times;
        };
        const titles = [];
        const waits = [];
        const drawn = [];
        const lines = [];
        for (let run = 0; run < 11; ++run) {
            lines.push((await firstFrame(session.url + 'one-line.html', instrumentOneLine, false))[0]);
            const [frame, waiting, title] = await firstFrame(session.url, instrument, true);
            titles.push(frame);
            waits.push(waiting);
            drawn.push(title);
        }
        const show = (values) => values.map((t) => t.toFixed(0)).join(', ');
        console.log(`navigation to the title drawn on the canvas: median ${median(drawn).toFixed(1)} ms of 11 (${show(drawn)})`);
        console.log(`navigation to the title screen's first frame: median ${median(titles).toFixed(1)} ms of 11 (${show(titles)})   (goal: under 300 ms)`);
        console.log(`navigation to the program waiting at the title (data-waiting "yes"): median ${median(waits).toFixed(1)} ms of 11 (${show(waits)})`);
        console.log(`navigation to a one-line page's first frame:  median ${median(lines).toFixed(1)} ms of 11 (${show(lines)})`);
        console.log(`  ratio, waiting at the title to the one-line page ${(median(waits) / median(lines)).toFixed(2)}   (goal: at most 3); first frame ${(median(titles) / median(lines)).toFixed(2)}`);

        const page = await atMainMenu(session);
        if (screenshot) {
            await new Promise((resolve) => setTimeout(resolve, 300));  // the cursor shown
            await page.screenshot({ path: screenshot });
            console.log('screenshot of the main menu: ' + screenshot);
        }
        await page.evaluate(() => {
            window.figures.keys = [];
            window.figures.paints = [];
        });
        for (let i = 0; i < 40; ++i) {
            await page.keyboard.press(i % 2 === 0 ? '7' : 'Backspace');
            await waitIdle(page);
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
                requestAnimationFrame(resolve))));
        }
        const keys = await page.evaluate(() => window.figures.keys);
        const paints = await page.evaluate(() => window.figures.paints);
        const changed = keys.map((k) => k.changed - k.pressed);
        const painted = keys.map((k) => k.painted - k.pressed);
        // From the page's key handler to the changed cells: one run of script (the handler, the
        // program taking the key, the drawing), without the browser's delivery of the press.
        const script = keys.map((k) => k.changed - k.handled);
        console.log(`key press to changed cells: median ${median(changed).toFixed(2)} ms, max ${Math.max(...changed).toFixed(2)} ms (40 keys)`);
        console.log(`  of that, script from the page's key handler: median ${median(script).toFixed(2)} ms, max ${Math.max(...script).toFixed(2)} ms   (goal: at most 1 ms)`);
        console.log(`  of that, drawing the cells: median ${median(paints).toFixed(3)} ms, max ${Math.max(...paints).toFixed(3)} ms (${paints.length} paints)`);
        console.log(`key press to the frame that shows them: median ${median(painted).toFixed(2)} ms, max ${Math.max(...painted).toFixed(2)} ms`);
        // The main thread's work over 10 s: at the prompt (the cursor blinking), and on the
        // one-line page as the floor that the browser itself takes.
        const idleWork = async (target) => {
            const client = await target.createCDPSession();
            await client.send('Performance.enable');
            const metric = async () => {
                const { metrics } = await client.send('Performance.getMetrics');
                const get = (name) => metrics.find((m) => m.name === name).value;
                return { task: get('TaskDuration'), script: get('ScriptDuration'),
                    styleAndLayout: get('RecalcStyleDuration') + get('LayoutDuration'), time: get('Timestamp') };
            };
            const before = await metric();
            await new Promise((resolve) => setTimeout(resolve, 10000));
            const after = await metric();
            await client.detach();
            return { wall: after.time - before.time, task: 1000 * (after.task - before.task),
                script: 1000 * (after.script - before.script),
                styleAndLayout: 1000 * (after.styleAndLayout - before.styleAndLayout) };
        };
        const showWork = (work) => `${work.wall.toFixed(1)} s, main-thread tasks ${work.task.toFixed(1)} ms (${(work.task / (10 * work.wall)).toFixed(3)} %), script ${work.script.toFixed(1)} ms, style and layout ${work.styleAndLayout.toFixed(1)} ms`;
        // The cursor blinks for 5 s after the last change: the first 10 s hold its blinking, the
        // next 10 s the steady wait.
        console.log('waiting at a prompt, the 10 s after the last key: ' + showWork(await idleWork(page)));
        console.log('waiting at a prompt, the 10 s after that: ' + showWork(await idleWork(page)));
        // A fresh load waiting at the title, and a fresh load of the one-line page, each from one
        // second after it is ready (the program waits; the line's first frame): the same window
        // after a load, so that the browser's own work after loading any page (its timers for
        // load metrics, memory and the like, which the one-line page has as much) is in both,
        // and the difference is the page's own. Three of each, alternately.
        // (Measured in headless Chromium 156: the cursor blinks in an animated image, which
        // the browser animates without the page's thread; what the thread still gets is the
        // browser's note of each frame shown, about 0.01 ms a frame, for the 5 s the cursor
        // blinks. A CSS animation of the same blinking cost 4 to 6 ms: a task every step and
        // style and layout when it ended.)
        const settled = async (url, setup, ready) => {
            const target = await freshPage(session, setup);
            await target.goto(url);
            await target.waitForFunction(ready);
            await new Promise((resolve) => setTimeout(resolve, 1000));
            const work = await idleWork(target);
            await target.close();
            return work;
        };
        const titleWork = [];
        const lineWork = [];
        for (let run = 0; run < 3; ++run) {
            titleWork.push(await settled(session.url, instrument, () => window.figures.waiting));
            lineWork.push(await settled(session.url + 'one-line.html', instrumentOneLine,
                () => window.figures && window.figures.titleFrame));
        }
        const tasks = (works) => works.map((w) => w.task.toFixed(1)).join(', ');
        const titleTask = median(titleWork.map((w) => w.task));
        const lineTask = median(lineWork.map((w) => w.task));
        console.log(`waiting at the title, the 10 s from 1 s after the program first waits: main-thread tasks median ${titleTask.toFixed(1)} ms of 3 (${tasks(titleWork)}), script ${median(titleWork.map((w) => w.script)).toFixed(1)} ms, style and layout ${median(titleWork.map((w) => w.styleAndLayout)).toFixed(1)} ms`);
        console.log(`the one-line page, the 10 s from 1 s after its first frame: main-thread tasks median ${lineTask.toFixed(1)} ms of 3 (${tasks(lineWork)})`);
        console.log(`  the page's own, beyond the one-line page's: ${(titleTask - lineTask).toFixed(1)} ms   (goal: 0 ms)`);
        await pasteFigures(session);
        await breakFigures(session);
    } finally {
        await session.close();
        fs.rmSync(served, { recursive: true, force: true });
    }
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
