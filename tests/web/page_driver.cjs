// SPDX-License-Identifier: MIT
// Driving the page in tests and benchmarks: reading its screen back through the page's read API
// (window.veldranoScreen.picture()), waiting for the program to wait for a key, pressing the steps
// of veldrano_picture_dump's scripts, and running that tool for the native program's screen.
'use strict';
const { execFileSync } = require('child_process');

// The screen as the page drew it: the 25 rows of text, each cell's attribute as two hex digits,
// the cursor, and whether the program has ended (the form veldrano_picture_dump prints).
async function readScreen(page) {
    return page.evaluate(() => {
        const picture = window.veldranoScreen.picture();
        return {
            rows: picture.rows,
            attributes: picture.attributes,
            cursor: picture.cursor,
            ended: document.documentElement.dataset.state === 'ended',
        };
    });
}

// The native program's screen after the steps.
function nativeScreenOf(dumpTool, steps) {
    return JSON.parse(execFileSync(dumpTool, steps, { encoding: 'utf8' }));
}

// Waits until the program waits for a key with none queued (or has ended, or failed to load).
async function settle(page, timeout = 10000) {
    await page.waitForFunction(() => {
        const state = document.documentElement.dataset;
        return state.state === 'ended' || state.state === 'failed' ||
            (state.waiting === 'yes' && state.queued === '0');
    }, { timeout, polling: 20 });
}

async function pressStep(page, step) {
    if (step === 'enter') return page.keyboard.press('Enter');
    const colon = step.indexOf(':');
    const kind = step.slice(0, colon);
    const value = step.slice(colon + 1);
    if (kind === 't') {
        for (const c of value) await page.keyboard.press(c === ' ' ? 'Space' : c);
        return undefined;
    }
    if (kind === 'ctrl') {
        await page.keyboard.down('Control');
        await page.keyboard.press(value);
        return page.keyboard.up('Control');
    }
    if (kind === 'p') {
        return page.evaluate((text) => {
            const data = new DataTransfer();
            data.setData('text/plain', text);
            document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data,
                bubbles: true, cancelable: true }));
        }, value);
    }
    const [name, modifiers = '0'] = value.split(':');
    const keys = { left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End',
        insert: 'Insert', delete: 'Delete', backspace: 'Backspace', escape: 'Escape', tab: 'Tab',
        enter: 'Enter', f1: 'F1', f10: 'F10' };
    const held = [];
    if (Number(modifiers) & 1) held.push('Shift');
    if (Number(modifiers) & 2) held.push('Control');
    if (Number(modifiers) & 4) held.push('Alt');
    for (const key of held) await page.keyboard.down(key);
    await page.keyboard.press(keys[name]);
    for (const key of held.reverse()) await page.keyboard.up(key);
    return undefined;
}

// Named checks, each run on its own: a failure is written down and the others still run. The
// test's body runs inside run(); at its end the results are printed, and the process fails when a
// check failed or the body threw.
function checkList() {
    const results = [];
    async function check(name, body) {
        try {
            await body();
            results.push('ok   ' + name);
        } catch (error) {
            results.push('FAIL ' + name + '\n' + (error.stack || error));
        }
    }
    function run(body) {
        body().then(() => {
            console.log(results.join('\n'));
            if (results.some((line) => line.startsWith('FAIL'))) process.exit(1);
        }, (error) => {
            console.error(error);
            process.exit(1);
        });
    }
    return { check, run };
}

// Holds the cursor on for a screenshot: its blinking image (which may be off at that moment) is
// replaced by a still pixel of its colour, the colour of its cell's text. release() gives the
// blinking image back.
async function holdCursorOn(page) {
    await page.evaluate(async () => {
        const screen = window.veldranoScreen;
        const { cursor, attributes } = screen.picture();
        const image = document.querySelector('#screen .cursor');
        const attribute = parseInt(attributes[cursor.row - 1].substr(2 * (cursor.column - 1), 2), 16);
        const still = document.createElement('canvas');
        still.width = 1;
        still.height = 1;
        const context = still.getContext('2d');
        context.fillStyle = screen.palette[attribute & 0x0f];
        context.fillRect(0, 0, 1, 1);
        image.dataset.blinking = image.src;
        image.src = still.toDataURL();
        await image.decode();
    });
    return {
        release: () => page.evaluate(() => {
            const image = document.querySelector('#screen .cursor');
            image.src = image.dataset.blinking;
            delete image.dataset.blinking;
        }),
    };
}

module.exports = { readScreen, settle, pressStep, nativeScreenOf, checkList, holdCursorOn };
