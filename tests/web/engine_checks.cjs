// SPDX-License-Identifier: MIT
// What the page tests of every engine (Chromium, Firefox, WebKit) share: the calculations they
// type, each with what its screen must show beside the native program's, and the features the
// page uses where an engine has them.
'use strict';
const assert = require('assert/strict');

// The cube of 3 from the main menu, as steps of veldrano_picture_dump.
const cubeSteps = ['enter', 't:1', 'enter', 't:2', 'enter', 't:1', 'enter', 't:3', 'enter'];

const calculations = [
    { name: 'cube edge 3', label: 'cube', steps: cubeSteps,
        shows: (rows) => rows.some((row) => row.includes('The volume of the cube is 27')) },
    { name: 'a rejected entry: Redo from start', label: 'redo',
        steps: ['enter', 't:4', 'enter', 't:4', 'enter', 't:abc', 'enter'],
        shows: (rows) => rows.some((row) => row.trim() === 'Redo from start') },
];

// Adds a check of each calculation (names after `prefix`); typeAndCompare(label, steps) types
// the steps, compares the screen with the native one and gives it.
async function checkCalculations(check, prefix, typeAndCompare) {
    for (const { name, label, steps, shows } of calculations) {
        await check(prefix + name, async () => {
            const got = await typeAndCompare(label, steps);
            assert.ok(shows(got.rows), label + ': ' + name);
        });
    }
}

// What the page uses where the browser has it, and what it does without: paths from the page's
// global object (its security policy allows no eval).
const features = [
    ['WebAssembly.compileStreaming', 'the .wasm compiled once it has all arrived'],
    ['navigator.clipboard.writeText', 'the copy made with document.execCommand'],
    ['visualViewport', 'the fit taken from the window, not the visible part of it'],
    ['ResizeObserver', 'no new fit when what stands below the screen changes size'],
    ['navigator.serviceWorker', 'no start without a network'],
];

// Says which of the features the page's engine lacks; evaluate(fn, arg) runs fn in the page.
async function noteLacking(engine, evaluate) {
    const lacking = await evaluate((names) => names.filter(([name]) =>
        !name.split('.').reduce((at, part) => (at ? at[part] : undefined), window)), features);
    for (const [name, instead] of lacking) console.log(`note ${engine} lacks ${name}: ${instead}`);
}

module.exports = { cubeSteps, checkCalculations, noteLacking };
