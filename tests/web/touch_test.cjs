// SPDX-License-Identifier: MIT
// The page on touch devices in headless Chromium (a phone in portrait and in landscape, a
// tablet): a tap focuses the keys' element, text typed as an on-screen keyboard sends it
// (key code 229, then input events; compositions) and the key bar's keys reach the program as
// the keys they name; the screen is compared with the native program's after the same keys
// (veldrano_picture_dump). Then a paste of 1 MB, taken while the page answers key presses.
//   node tests/web/touch_test.cjs SITE_DIRECTORY PICTURE_DUMP
'use strict';
const assert = require('assert/strict');
const { KnownDevices } = require('puppeteer-core');
const { openBrowser } = require('./browser.cjs');
const { readScreen, settle, nativeScreenOf, checkList } = require('./page_driver.cjs');

const [site, dumpTool] = process.argv.slice(2);

const devices = [KnownDevices['Pixel 5'], KnownDevices['Pixel 5 landscape'],
    KnownDevices['iPad Mini']];

// The program's picture as the page shows it (page_driver.cjs, through the page's read API).
const readPicture = readScreen;

const nativePicture = (steps) => nativeScreenOf(dumpTool, steps);

const { check, run } = checkList();

// An on-screen keyboard as Chromium on Android reports it: each key a keydown of key code 229
// ("Unidentified"), its text or its editing as input events on the focused element.
function softKeyboard(client) {
    const press = { type: 'keyDown', key: 'Unidentified', code: '', windowsVirtualKeyCode: 229,
        nativeVirtualKeyCode: 229 };
    const release = { ...press, type: 'keyUp' };
    async function key(more) {
        await client.send('Input.dispatchKeyEvent', { ...press, ...more });
        await client.send('Input.dispatchKeyEvent', release);
    }
    return {
        async text(text) {
            for (const piece of text) {
                await key({});
                await client.send('Input.insertText', { text: piece });
            }
        },
        enter: () => key({ commands: ['insertNewline'] }),
        backspace: () => key({ commands: ['deleteBackward'] }),
        // A word formed by an input method, each stage shown, then committed as `final`.
        async compose(stages, final) {
            for (const stage of stages) {
                await client.send('Input.imeSetComposition', { text: stage,
                    selectionStart: stage.length, selectionEnd: stage.length });
            }
            await client.send('Input.insertText', { text: final });
        },
    };
}

// The key bar's keys by what they name, as steps of veldrano_picture_dump.
const barKeys = [
    ['Esc: Escape', 'k:escape'], ['Tab', 'k:tab'], ['Ins: Insert', 'k:insert'],
    ['Del: Delete', 'k:delete'],
    ['Home', 'k:home'], ['End', 'k:end'], ['Left', 'k:left'], ['Right', 'k:right'],
    ['Control Left: a word back', 'k:left:2'], ['Control Right: a word on', 'k:right:2'],
    ['Control T: the function key legend', 'ctrl:t'], ['Control C: break', 'ctrl:c'],
];

async function deviceChecks(session, device) {
    const page = await session.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.emulate(device);
    await page.goto(session.url);
    await settle(page);
    const client = await page.createCDPSession();
    const soft = softKeyboard(client);
    const label = device.name;
    const focused = () => page.evaluate(() => document.activeElement &&
        document.activeElement.id);

    let steps = [];
    async function compare(what, more) {
        await settle(page);
        steps = steps.concat(more);
        const got = await readPicture(page);
        assert.deepEqual(got, nativePicture(steps), label + ': ' + what);
        return got;
    }

    await check(label + ': a tap on the screen focuses the keys\' element, as hidden', async () => {
        await page.evaluate(() => document.activeElement.blur());
        await page.tap('#screen');
        assert.equal(await focused(), 'keyboard-input');
        const element = await page.$eval('#keyboard-input', (node) => {
            const style = getComputedStyle(node);
            return { tag: node.tagName, opacity: style.opacity,
                correct: [node.getAttribute('autocorrect'), node.getAttribute('autocapitalize'),
                    node.getAttribute('spellcheck'), node.getAttribute('autocomplete')] };
        });
        assert.deepEqual(element, { tag: 'TEXTAREA', opacity: '0',
            correct: ['off', 'none', 'false', 'off'] });
    });
    await check(label + ': typed on the on-screen keyboard: the cube of 3, Redo from start', async () => {
        await soft.enter();
        await compare('menu', ['enter']);
        for (const digit of '121') {
            await soft.text(digit);
            await soft.enter();
        }
        await soft.text('3');
        await soft.enter();
        let got = await compare('cube', ['t:1', 'enter', 't:2', 'enter', 't:1', 'enter', 't:3',
            'enter']);
        assert.ok(got.rows.some((row) => row.includes('The volume of the cube is 27')));
        await soft.enter();
        await soft.text('4');
        await soft.enter();
        await soft.text('4');
        await soft.enter();
        await soft.text('abc');
        await soft.enter();
        got = await compare('redo', ['enter', 't:4', 'enter', 't:4', 'enter', 't:abc', 'enter']);
        assert.ok(got.rows.some((row) => row.trim() === 'Redo from start'));
        assert.equal(await focused(), 'keyboard-input');
    });
    await check(label + ': Backspace from the on-screen keyboard, composed and corrected words', async () => {
        await soft.text('12');
        await soft.backspace();
        await soft.text('5');
        await compare('backspace', ['t:12', 'k:backspace', 't:5']);
        // More Backspaces than typed since the element was last emptied: all reach the line.
        for (let i = 0; i < 3; ++i) await soft.backspace();
        await compare('backspaces past the typed', ['k:backspace', 'k:backspace', 'k:backspace']);
        // A word the input method forms letter by letter, then replaces (an autocorrection).
        await soft.compose(['a', 'ab', 'abc'], 'abd');
        await compare('composition', ['t:abd']);
        await soft.compose(['x', 'xy'], 'xy');
        await compare('composition kept', ['t:xy']);
        await soft.text(' 7');
        await compare('after it', ['t: 7']);
        // With the editing cursor at the line's start (Home on the key bar) the element has
        // nothing before its caret to delete: the Backspace still reaches the program.
        await page.tap('#keybar button[aria-label="Home"]');
        await soft.backspace();
        await compare('Backspace at the line\'s start', ['k:home', 'k:backspace']);
    });
    await check(label + ': the key bar: 44 x 44 px keys, each its key, the focus kept', async () => {
        const sizes = await page.$$eval('#keybar button', (nodes) => nodes.map((node) => {
            const box = node.getBoundingClientRect();
            return [node.getAttribute('aria-label'), box.width >= 44 && box.height >= 44];
        }));
        assert.deepEqual(sizes, barKeys.map(([name]) => [name, true]));
        await soft.text(' ab cd');
        let keysSoFar = ['t: ab cd'];
        for (const [name, step] of barKeys) {
            await page.tap(`#keybar button[aria-label="${name}"]`);
            keysSoFar.push(step);
            if (name === 'Ins: Insert' || name === 'Tab') {
                await soft.text('9');  // shows insert mode's cursor, or the column the tab reached
                keysSoFar.push('t:9');
            }
            await compare('after ' + name, keysSoFar);
            keysSoFar = [];
            assert.equal(await focused(), 'keyboard-input', 'the focus after ' + name);
        }
        const got = await readPicture(page);
        assert.ok(got.rows.some((row) => row.includes('*Break*')));
    });
    await check(label + ': the program ended, a tap on Start again gives the keys\' element the focus', async () => {
        await soft.text('x');  // the key the closing wait waits for
        await compare('ended', ['t:x']);
        await page.tap('#again');
        await settle(page);
        assert.equal(await focused(), 'keyboard-input');
        steps = [];
        await soft.enter();
        await compare('menu again', ['enter']);
    });
    await page.close();
    await check(label + ': no errors in the page', async () => assert.deepEqual(errors, []));
}

// A physical keyboard on a tablet works as on a desktop, with the keys' element focused.
async function tabletKeyboard(session) {
    const page = await session.browser.newPage();
    await page.emulate(KnownDevices['iPad Mini']);
    await page.goto(session.url);
    await settle(page);
    await check('a tablet\'s physical keyboard: keys, and Ctrl+Left', async () => {
        await page.tap('#screen');
        const steps = ['enter', 't:12 34', 'k:left:2', 'k:backspace', 't:x'];
        await page.keyboard.press('Enter');
        for (const c of '12 34') await page.keyboard.press(c === ' ' ? 'Space' : c);
        await page.keyboard.down('Control');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.up('Control');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('x');
        await settle(page);
        assert.deepEqual(await readPicture(page), nativePicture(steps));
        assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard-input');
        // The element holds the line as the program edited it, its caret at the cursor.
        assert.deepEqual(await page.$eval('#keyboard-input', (node) => [node.value,
            node.selectionStart, node.selectionEnd]), ['12x4', 3, 3]);
    });
    await page.close();
}

// Without a touch screen there is no key bar.
async function desktop(session) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 900, height: 600 });
    await page.goto(session.url);
    await settle(page);
    await check('a desktop: no key bar', async () => {
        assert.equal(await page.$eval('#keybar', (bar) => bar.hidden &&
            bar.getBoundingClientRect().height === 0), true);
    });
    await page.close();
}

// A paste of 1 MB at a prompt: the page answers key presses while it is taken, and the program
// takes all of it (the line holds what fits; the key pressed meanwhile comes after the paste).
async function largePaste(session) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 900, height: 600 });
    await page.goto(session.url);
    await settle(page);
    await check('a paste of 1 MB: taken while the page answers keys', async () => {
        await page.keyboard.press('Enter');
        await settle(page);
        await page.evaluate(() => {
            const data = new DataTransfer();
            data.setData('text/plain', '1234567890'.repeat(100000));
            document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data,
                bubbles: true, cancelable: true }));
        });
        // A key press is dispatched and handled while keys of the paste still wait. Only a
        // generous bound here (a frozen page takes seconds); the figures are in
        // bench/web/page_figures.cjs.
        const started = Date.now();
        await page.keyboard.press('x');
        const answered = Date.now() - started;
        const queued = Number(await page.evaluate(() => document.documentElement.dataset.queued));
        assert.ok(queued > 0, 'the paste was still being taken');
        assert.ok(answered < 1000, 'a key press during the paste took ' + answered + ' ms');
        await settle(page, 120000);
        // The line editor takes typed-ahead characters 16 at a time, a group only while it
        // fits: 320 characters leave the line as a million do.
        assert.deepEqual(await readPicture(page), nativePicture(['enter',
            'p:' + '1234567890'.repeat(32), 't:x']));
    });
    await page.close();
}

// Ctrl+C pressed during a paste of 10 MB: the break overtakes the paste and drops the keys
// still queued (as the PC's break empties its keyboard buffer); the screen is the native one
// after the part of the paste taken before it: the line holds what fits, then *Break* and the
// closing wait. The paste alone takes about half a minute; only a generous
// bound here, the figure is in bench/web/page_figures.cjs.
async function breakDuringPaste(session) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 900, height: 600 });
    await page.goto(session.url);
    await settle(page);
    await check('Ctrl+C during a paste of 10 MB: the break at once, the queued keys dropped', async () => {
        await page.keyboard.press('Enter');
        await settle(page);
        await page.evaluate(() => {
            const data = new DataTransfer();
            data.setData('text/plain', '1234567890'.repeat(1000000));
            document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data,
                bubbles: true, cancelable: true }));
        });
        const queued = Number(await page.evaluate(() => document.documentElement.dataset.queued));
        assert.ok(queued > 9000000, 'queued when Ctrl+C was pressed: ' + queued);
        const started = Date.now();
        await page.keyboard.down('Control');
        await page.keyboard.press('c');
        await page.keyboard.up('Control');
        await page.waitForFunction(() => window.veldranoScreen.text().includes('*Break*'),
            { timeout: 10000, polling: 10 });
        const took = Date.now() - started;
        assert.ok(took < 5000, 'the break took ' + took + ' ms');
        await settle(page);
        // The line editor takes typed-ahead characters 16 at a time while they fit (240 of the
        // line's 255; the rest of the paste's batches are refused), and the batch that Ctrl+C
        // cut short, which may come from anywhere in the paste: up to 15 of its characters.
        const got = await readPicture(page);
        const line = got.rows.join('').replace(/^[^]*Enter your choice now\? /, '').replace(/\*Break\*[^]*$/, '');
        const first = '1234567890'.repeat(24);
        assert.ok(line.startsWith(first), line);
        const cut = line.slice(first.length);
        assert.ok(cut.length <= 15 && '1234567890'.repeat(3).includes(cut), cut);
        assert.deepEqual(got, nativePicture(['enter', 'p:' + first + cut, 'ctrl:c']));
        assert.equal(await page.evaluate(() => document.documentElement.dataset.queued), '0');
    });
    await page.close();
}

run(async () => {
    const session = await openBrowser(site);
    try {
        for (const device of devices) await deviceChecks(session, device);
        await tabletKeyboard(session);
        await desktop(session);
        await largePaste(session);
        await breakDuringPaste(session);
    } finally {
        await session.close();
    }
});
