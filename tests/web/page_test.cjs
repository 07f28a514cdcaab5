// SPDX-License-Identifier: MIT
// The page in headless Chromium: keys typed into the page, the screen read back from the page
// (25 rows of text, the colours of every cell, the cursor) and compared with the native program's
// screen after the same keys (veldrano_picture_dump).
//   node tests/web/page_test.cjs SITE_DIRECTORY PICTURE_DUMP
'use strict';
const assert = require('assert/strict');
const zlib = require('zlib');
const { openBrowser } = require('./browser.cjs');
const { decodePng } = require('./png.cjs');
const { checkCalculations } = require('./engine_checks.cjs');
const { readScreen, settle, pressStep, nativeScreenOf, checkList } = require('./page_driver.cjs');

const [site, dumpTool] = process.argv.slice(2);
const nativeScreen = (steps) => nativeScreenOf(dumpTool, steps);

const { check, run } = checkList();

// The frames of the cursor's animated image (a data: URL of a PNG of one pixel, of a palette with
// its transparency): how often it plays, and each frame's delay (numerator, denominator) and
// pixel (RGBA).
function blinkFrames(source) {
    const bytes = Buffer.from(source.slice(source.indexOf('base64,') + 7), 'base64');
    let palette = null;
    let alpha = null;
    const pixel = (data) => {
        const index = zlib.inflateSync(data)[1];  // after the scan line's filter byte
        return [...palette.subarray(3 * index, 3 * index + 3), alpha[index]];
    };
    const result = { plays: null, list: [] };
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        assert.equal(bytes.readUInt32BE(at + 8 + length), zlib.crc32(bytes.subarray(at + 4, at + 8 + length)),
            type + ': CRC');
        if (type === 'acTL') result.plays = body.readUInt32BE(4);
        if (type === 'PLTE') palette = body;
        if (type === 'tRNS') alpha = body;
        if (type === 'fcTL') result.list.push({ delay: [body.readUInt16BE(20), body.readUInt16BE(22)] });
        if (type === 'IDAT') result.list[result.list.length - 1].pixel = pixel(body);
        if (type === 'fdAT') result.list[result.list.length - 1].pixel = pixel(body.subarray(4));
        at += 12 + length;
    }
    return result;
}

function sameScreen(got, expected, label) {
    for (let row = 0; row < 25; ++row) {
        assert.equal(got.rows[row], expected.rows[row], label + ': text of row ' + (row + 1));
        assert.equal(got.attributes[row], expected.attributes[row],
            label + ': colours of row ' + (row + 1));
    }
    assert.deepEqual(got.cursor, expected.cursor, label + ': cursor');
    assert.equal(got.ended, expected.ended, label + ': ended');
}

run(async () => {
    const session = await openBrowser(site);
    const errors = [];
    try {
        const page = await session.browser.newPage();
        page.on('pageerror', (error) => errors.push(error.message));
        const requests = [];
        page.on('request', (request) => requests.push(request.url()));
        await page.setViewport({ width: 900, height: 560 });
        await page.goto(session.url);
        await settle(page);

        let steps = [];
        // Types the steps into the page and compares its screen with the native one.
        async function typeAndCompare(label, more) {
            for (const step of more) {
                await pressStep(page, step);
                await settle(page);
            }
            steps = steps.concat(more);
            const got = await readScreen(page);
            sameScreen(got, nativeScreen(steps), label);
            return got;
        }

        await check('title screen: cells, colours and cursor', async () => {
            const got = await typeAndCompare('title', []);
            assert.match(got.rows[4], /Veldrano Program/);
            // Cyan on black from the first row on.
            assert.equal(got.attributes[4].slice(0, 2), '03');
        });
        await check('the cursor blinks, and so does text with the blink bit, for 5 s', async () => {
            // The program writes no blinking text: the bottom left cell is given the blink bit.
            // Both blink for 5 s after the screen last changed, then stay on.
            const samples = await page.evaluate(async () => {
                const screen = window.veldranoScreen;
                const saved = screen.cells();
                const changed = saved.slice();
                changed[2 * 24 * 80] = 0xdb;  // a full block in yellow on blue, blinking
                changed[2 * 24 * 80 + 1] = 0x9e;
                const picture = screen.picture();
                const cursor = document.querySelector('#screen .cursor');
                const sources = [cursor.src];
                screen.paint(changed, picture.cursor.row, picture.cursor.column, 1, 0);
                sources.push(cursor.src);
                const layer = document.querySelector('#screen canvas.blinking');
                const cells = document.querySelector('#screen canvas.cells');
                const height = cells.height / 25;
                const pixel = (c) => [...c.getContext('2d').getImageData(1, 24 * height + 1, 1, 1).data];
                const seen = [];
                for (let i = 0; i < 12; ++i) {
                    seen.push(getComputedStyle(layer).opacity);
                    await new Promise((resolve) => setTimeout(resolve, 50));
                }
                const glyph = pixel(layer);
                const under = pixel(cells);
                const blinkFor = layer.getAnimations().map((a) =>
                    Math.round(a.effect.getComputedTiming().endTime));
                screen.paint(saved, picture.cursor.row, picture.cursor.column, 1, 0);
                sources.push(cursor.src);
                const box = cursor.getBoundingClientRect();
                const { row, column } = picture.cursor;
                const colour = screen.palette[parseInt(picture.attributes[row - 1].substr(2 * (column - 1), 2), 16) & 0x0f];
                return { colour: [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16)), seen, glyph, under, after: pixel(layer), on: layer.classList.contains('on'),
                    blinkFor, sources, changedAt: performance.now(),
                    centre: { x: Math.floor(box.left + box.width / 2), y: Math.floor(box.top + box.height / 2) } };
            });
            assert.deepEqual(new Set(samples.seen), new Set(['0', '1']));
            // The glyph on the blinking layer, the background alone below it; gone once repainted.
            assert.deepEqual(samples.glyph, [255, 255, 85, 255]);
            assert.deepEqual(samples.under, [0, 0, 170, 255]);
            assert.deepEqual(samples.after, [0, 0, 0, 0]);
            assert.equal(samples.on, false);
            // 11 times 0.457 s: 5 s after the last change, then steady.
            assert.deepEqual(samples.blinkFor, [5027]);

            // The cursor: each change of the screen a new image, so that its blinking starts
            // again; the image blinks in the cursor's colour 22 times, 8/70 s on and 8/70 s off,
            // then stays on.
            assert.equal(new Set(samples.sources).size, 3);
            const frames = blinkFrames(samples.sources[2]);
            assert.equal(frames.plays, 1);
            assert.equal(frames.list.length, 45);
            frames.list.forEach((frame, i) => {
                assert.deepEqual(frame.delay, [8, 70]);
                assert.deepEqual(frame.pixel, i % 2 === 0 ? [...samples.colour, 255] : [0, 0, 0, 0]);
            });
            // On the page: seen on and off while it blinks, then on for good.
            const cursorPixel = async () => decodePng(await page.screenshot({
                clip: { x: samples.centre.x, y: samples.centre.y, width: 1, height: 1 } })).pixels.slice(0, 3).join(',');
            const blinking = new Set();
            for (let i = 0; i < 12; ++i) {
                blinking.add(await cursorPixel());
                await new Promise((resolve) => setTimeout(resolve, 40));
            }
            const on = samples.colour.join(',');
            assert.deepEqual(blinking, new Set([on, '0,0,0']));
            await page.waitForFunction((since) => performance.now() > since + 5300, { polling: 100 },
                samples.changedAt);
            const steady = new Set();
            for (let i = 0; i < 6; ++i) {
                steady.add(await cursorPixel());
                await new Promise((resolve) => setTimeout(resolve, 60));
            }
            assert.deepEqual(steady, new Set([on]));
        });
        await checkCalculations(check, '', typeAndCompare);
        await check('editor keys on one line, insert mode and its cursor', async () => {
            let got = await typeAndCompare('editing', ['t:12345', 'k:home', 'k:right',
                'k:insert', 't:9', 'k:end', 'k:left:2', 'k:backspace', 'k:delete']);
            assert.equal(got.cursor.shape, 'overwrite');  // Ctrl+Left ended insert mode
            got = await typeAndCompare('insert', ['k:insert', 't:7']);
            assert.equal(got.cursor.shape, 'insert');
            got = await typeAndCompare('tab and escape', ['k:tab', 't:8', 'k:escape']);
            got = await typeAndCompare('words and the end of the line', ['t:ab cd ef', 'k:home',
                'k:right:2', 'k:right', 'k:left', 'k:end:2']);
            got = await typeAndCompare('the legend and its keys', ['ctrl:t', 'k:f1', 'k:f10']);
            assert.match(got.rows[24], /^1 {7}2 {7}3/);
        });
        await check('a paste longer than a line, drawn when taken, not as its keys come', async () => {
            const paints = () => page.$eval('#screen', (node) => Number(node.dataset.paints || 0));
            const before = await paints();
            const got = await typeAndCompare('paste', ['p:' + '1234567890'.repeat(110)]);
            assert.ok(got.rows.some((row) => row.includes('1234567890123')));
            // Past the line's end the program shows a picture every 16 keys (about 70 here); the
            // page draws the canvas once a slice of keys (8 ms), a few times, and far fewer than
            // that even on a slow machine.
            const drawn = (await paints()) - before;
            assert.ok(drawn >= 1 && drawn < 1100 / 32, 'the canvas drawn ' + drawn + ' times');
        });
        await check('Ctrl+C at a prompt: the break, the closing wait, the end', async () => {
            let got = await typeAndCompare('break', ['ctrl:c']);
            assert.ok(got.rows.some((row) => row.includes('*Break*')));
            assert.ok(got.rows.some((row) => row.includes('Hit any key to return to system')));
            got = await typeAndCompare('after break', ['t:x']);
            assert.equal(got.ended, true);
            const status = await page.$eval('#status', (node) => node.textContent);
            assert.match(status, /ended/);
        });
        await check('start again, then a run-time error with its report', async () => {
            await page.click('#again');
            await settle(page);
            steps = [];
            let got = await typeAndCompare('again', []);
            assert.match(got.rows[4], /Veldrano Program/);
            got = await typeAndCompare('division by zero',
                ['enter', 't:3', 'enter', 't:4', 'enter', 't:1', 'enter', 't:0', 'enter']);
            assert.ok(got.rows.some((row) => row.startsWith(
                'Division by zero in line No line number in module VELDRANO at address ')));
            got = await typeAndCompare('after the error', ['enter']);
            assert.equal(got.ended, true);
            const status = await page.$eval('#status', (node) => node.textContent);
            assert.match(status, /error 11/);
        });
        await check('the live region has the lines as text', async () => {
            const lines = await page.$$eval('#transcript > div', (nodes) =>
                nodes.map((node) => node.textContent));
            assert.ok(lines.some((line) => line.startsWith('Division by zero in line')));
            const markup = await page.$$eval('#transcript *', (nodes) =>
                nodes.filter((node) => node.tagName !== 'DIV').length);
            assert.equal(markup, 0);
        });
        await check('program text never becomes markup', async () => {
            // A character that HTML would read as the start of a tag.
            await page.click('#again');
            await settle(page);
            for (const step of ['enter', 't:4', 'enter', 't:4', 'enter', 't:<b>x']) {
                await pressStep(page, step);
                await settle(page);
            }
            const bold = await page.$$eval('#screen b, #transcript b', (nodes) => nodes.length);
            assert.equal(bold, 0);
            const got = await readScreen(page);
            assert.ok(got.rows.some((row) => row.includes('<b>x')));
        });
        await check('keys the browser would take are kept; unknown keys do nothing', async () => {
            const prevented = await page.evaluate(() => {
                const press = (key, ctrlKey = false) => {
                    const event = new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true,
                        cancelable: true });
                    document.body.dispatchEvent(event);
                    return event.defaultPrevented;
                };
                return { Tab: press('Tab'), Backspace: press('Backspace'), CtrlW: press('w', true),
                    CtrlR: press('r', true), CtrlT: press('t', true), F1: press('F1'),
                    F5: press('F5'), F12: press('F12'), CtrlV: press('v', true) };
            });
            assert.deepEqual(prevented, { Tab: true, Backspace: true, CtrlW: true, CtrlR: true,
                CtrlT: true, F1: true, F5: true, F12: false, CtrlV: false });
            await settle(page);
            const before = await readScreen(page);
            const bells = async () => page.$eval('#screen', (node) => Number(node.dataset.bells || 0));
            const bellsBefore = await bells();
            await page.keyboard.press('Pause');
            await settle(page);
            assert.deepEqual(await readScreen(page), before);
            assert.equal(await bells(), bellsBefore);
            await page.keyboard.press('ArrowUp');  // the editor rings the bell for it
            await settle(page);
            assert.equal(await bells(), bellsBefore + 1);
        });
        await check('leaving the running page asks first; the closing screen, then the end', async () => {
            const dialogs = [];
            page.once('dialog', (dialog) => {
                dialogs.push(dialog.type());
                dialog.accept();
            });
            await page.goto(session.url);
            assert.deepEqual(dialogs, ['beforeunload']);
            await settle(page);
            steps = [];
            let got = await typeAndCompare('closing screen', ['enter', 't:5', 'enter']);
            assert.ok(got.rows.some((row) => row.includes('Press the enter key to exit...')));
            got = await typeAndCompare('ended', ['enter']);
            assert.equal(got.ended, true);
            const status = await page.$eval('#status', (node) => node.textContent);
            assert.equal(status, 'The calculator has ended.');
        });
        await check('nothing but the page itself was loaded', async () => {
            // (The cursor's image is made in the page: a data: URL.)
            for (const url of requests) {
                assert.ok(url.startsWith(session.url) || url.startsWith('data:image/png;'), url.slice(0, 80));
            }
            assert.deepEqual(errors, []);
        });
        await check('a failed load of the .wasm shows one clear line', async () => {
            const broken = await session.browser.newPage();
            // The service worker would fetch the .wasm itself, past the interception.
            await broken.setBypassServiceWorker(true);
            await broken.setRequestInterception(true);
            broken.on('request', (request) => (request.url().endsWith('.wasm') ?
                request.respond({ status: 404, body: '' }) : request.continue()));
            await broken.goto(session.url);
            await broken.waitForFunction(() => document.documentElement.dataset.state === 'failed',
                { timeout: 5000 });
            const status = await broken.$eval('#status', (node) => node.textContent);
            assert.match(status, /^The calculator could not be loaded: veldrano\.wasm: 404/);
            await broken.close();
        });
    } finally {
        await session.close();
    }
});
