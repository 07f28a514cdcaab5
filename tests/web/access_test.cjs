// SPDX-License-Identifier: MIT
// The page for people who use no mouse or no screen, in headless Chromium: axe-core finds
// nothing on the title and the main menu (a desktop and a Pixel 5); the keyboard alone leaves
// the screen by its named shortcut, walks the page's controls with a visible focus, works them
// and comes back; the accessibility tree (CDP Accessibility.getFullAXTree) has the live region
// say the menu's lines without frame glyphs, each result once, and the edit line as the value
// of the focused text field.
//   node tests/web/access_test.cjs SITE_DIRECTORY PICTURE_DUMP
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { KnownDevices } = require('puppeteer-core');
const { openBrowser } = require('./browser.cjs');
const { readScreen, settle, pressStep, nativeScreenOf, checkList } = require('./page_driver.cjs');

const [site, dumpTool] = process.argv.slice(2);
const axeSource = fs.readFileSync(path.join(path.dirname(require.resolve('axe-core')), 'axe.min.js'),
    'utf8');
const nativeScreen = (steps) => nativeScreenOf(dumpTool, steps);

const { check, run } = checkList();

// The page's screen against the native program's after the steps.
async function sameAsNative(page, steps, label) {
    await settle(page);
    const got = await readScreen(page);
    const wanted = nativeScreen(steps);
    assert.deepEqual(got.rows, wanted.rows, label);
    assert.deepEqual(got.cursor, wanted.cursor, label);
}

// Every rule of WCAG 2.0 to 2.2, levels A and AA, and axe's best practices.
async function axeViolations(page) {
    // Evaluated by the debugger, not as a script of the page: its security policy allows only
    // its own files.
    await page.evaluate(axeSource);
    return page.evaluate(async () => {
        const results = await window.axe.run(document, { runOnly: { type: 'tag', values: [
            'wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] } });
        return results.violations.map((violation) => ({ id: violation.id,
            nodes: violation.nodes.map((node) => node.target.join(' ')) }));
    });
}

// The accessibility tree: the live region's lines, and the focused node.
async function accessibility(page) {
    const client = await page.createCDPSession();
    const { nodes } = await client.send('Accessibility.getFullAXTree');
    await client.detach();
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const texts = (node) => {
        if (!node) return [];
        if (node.role && node.role.value === 'StaticText') return [node.name.value];
        return (node.childIds || []).flatMap((id) => texts(byId.get(id)));
    };
    const region = nodes.find((node) => node.role && node.role.value === 'log');
    const lines = region ? (region.childIds || []).map((id) => texts(byId.get(id)).join('')) : null;
    // The document is focused too: the element is the focused node inside it.
    const focused = nodes.find((node) => node.role && node.role.value !== 'RootWebArea' &&
        (node.properties || []).some((property) => property.name === 'focused' &&
            property.value.value === true));
    return {
        live: region && (region.properties || []).find((property) => property.name === 'live'),
        lines,
        focused: focused && { role: focused.role.value, name: focused.name && focused.name.value,
            value: focused.value && focused.value.value,
            editable: (focused.properties || []).some((property) => property.name === 'editable'),
            shortcuts: (focused.properties || []).find((p) => p.name === 'keyshortcuts') },
    };
}

const frameOnly = (line) => /^[\u2500-\u259f\s]*$/.test(line);

async function desktopPage(session) {
    const page = await session.browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(session.url);
    await settle(page);
    return page;
}

run(async () => {
    const session = await openBrowser(site);
    const errors = [];
    try {
        for (const [label, device] of [['desktop', null], ['Pixel 5', KnownDevices['Pixel 5']]]) {
            await check(`axe-core finds nothing: ${label}, the title and the main menu`, async () => {
                const page = await session.browser.newPage();
                page.on('pageerror', (error) => errors.push(error.message));
                if (device) await page.emulate(device);
                else await page.setViewport({ width: 1280, height: 900 });
                await page.goto(session.url);
                await settle(page);
                assert.deepEqual(await axeViolations(page), [], 'the title');
                await page.keyboard.press('Enter');
                await settle(page);
                assert.deepEqual(await axeViolations(page), [], 'the main menu');
                await page.close();
            });
        }

        await check('keyboard only: out by the named shortcut, the controls walked and worked, back', async () => {
            const page = await desktopPage(session);
            page.on('pageerror', (error) => errors.push(error.message));
            await session.browser.defaultBrowserContext().overridePermissions(session.url,
                ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
            const focus = () => page.evaluate(() => {
                const element = document.activeElement;
                const style = getComputedStyle(element);
                return { id: element.id || element.tagName.toLowerCase(),
                    keys: element.dataset.keys,
                    visible: element.matches(':focus-visible') && style.outlineStyle !== 'none' &&
                        parseFloat(style.outlineWidth) >= 2 };
            });
            // Running, the keys' element has the focus and names the way out, which the page
            // says too; the program's keys, Tab and Esc included, are the program's.
            const named = await page.$eval('#keyboard-input', (node) => ({
                shortcut: node.getAttribute('aria-keyshortcuts'),
                help: document.getElementById(node.getAttribute('aria-describedby')).textContent,
            }));
            assert.equal(named.shortcut, 'Alt+ArrowDown');
            assert.match(named.help, /Alt\+↓/);
            assert.deepEqual(await focus(), { id: 'keyboard-input', keys: 'program', visible: false });
            const steps = ['enter', 't:4', 'k:tab', 't:7', 'k:escape', 't:1'];
            for (const step of steps) await pressStep(page, step);
            await sameAsNative(page, steps, 'the program took Tab and Esc');
            assert.equal((await focus()).id, 'keyboard-input');

            // Out, then Tab through every control, each with a visible focus.
            await page.keyboard.down('Alt');
            await page.keyboard.press('ArrowDown');
            await page.keyboard.up('Alt');
            const walked = [await focus()];
            for (let i = 0; i < 4; ++i) {
                await page.keyboard.press('Tab');
                walked.push(await focus());
            }
            assert.deepEqual(walked.map((f) => [f.id, f.visible]), [['copy', true],
                ['letters', true], ['size', true], ['shape', true], ['a', true]]);
            await sameAsNative(page, steps, 'the keys of the walk did not reach the program');

            // Space and Enter work the button; the arrow keys a choice.
            for (const key of ['Space', 'Enter']) {
                await page.evaluate(() => navigator.clipboard.writeText('before'));
                await page.focus('#copy');
                await page.keyboard.press(key);
                await page.waitForFunction(async () => (await navigator.clipboard.readText()) !== 'before');
                assert.match(await page.evaluate(() => navigator.clipboard.readText()),
                    /Enter your choice now\? 1/, key);
                assert.equal((await focus()).id, 'copy', 'the focus stays after ' + key);
            }
            await page.focus('#size');
            await page.keyboard.press('ArrowDown');
            await page.waitForFunction(() => window.veldranoScreen.picture().cssScaleX === 1 &&
                document.getElementById('size').value === 'whole');
            await page.keyboard.press('ArrowUp');
            await page.waitForFunction(() => document.getElementById('size').value === 'fill');
            await sameAsNative(page, steps, 'working the controls typed nothing');

            // Back by Shift+Tab from the first control: the screen waits for Enter, which the
            // program does not get; then the keys are the program's again.
            await page.focus('#copy');
            await page.keyboard.down('Shift');
            await page.keyboard.press('Tab');
            await page.keyboard.up('Shift');
            assert.deepEqual(await focus(), { id: 'keyboard-input', keys: 'page', visible: false });
            await page.keyboard.press('5');
            await page.keyboard.press('Enter');
            assert.equal((await focus()).keys, 'program');
            await pressStep(page, 't:2');
            await sameAsNative(page, [...steps, 't:2'], 'after the way back by Enter');
            // And by a click on the screen.
            await page.keyboard.down('Alt');
            await page.keyboard.press('ArrowDown');
            await page.keyboard.up('Alt');
            assert.equal((await focus()).id, 'copy');
            await page.click('#screen');
            assert.deepEqual(await focus(), { id: 'keyboard-input', keys: 'program', visible: false });
            await pressStep(page, 't:3');
            await sameAsNative(page, [...steps, 't:2', 't:3'], 'after the way back by a click');
            await page.close();
        });

        await check('the accessibility tree: the menu\'s lines, no frames, the edit line as the field\'s value, a result once', async () => {
            const page = await desktopPage(session);
            page.on('pageerror', (error) => errors.push(error.message));
            await page.keyboard.press('Enter');
            await settle(page);
            let tree = await accessibility(page);
            assert.equal(tree.live && tree.live.value.value, 'polite');
            const menu = nativeScreen(['enter']).rows.map((row) => row.trim())
                .filter((row) => /^[1-4]\. /.test(row));
            assert.equal(menu.length, 4);
            for (const line of menu) assert.ok(tree.lines.includes(line), line + ' in ' + JSON.stringify(tree.lines));
            assert.deepEqual(tree.lines.filter(frameOnly), []);
            assert.deepEqual(tree.lines.filter((line) => /[\u2500-\u259f]/.test(line)), []);
            // The header, said with the title, is not said again with the menu.
            assert.deepEqual(tree.lines.filter((line) => line === 'Veldrano Program'), ['Veldrano Program']);

            await page.keyboard.press('1');
            await page.keyboard.press('2');
            await settle(page);
            tree = await accessibility(page);
            assert.deepEqual([tree.focused.role, tree.focused.value, tree.focused.editable,
                tree.focused.shortcuts && tree.focused.shortcuts.value.value],
            ['textbox', '12', true, 'Alt+ArrowDown']);
            await page.keyboard.press('Backspace');
            await page.keyboard.press('Backspace');
            for (const step of ['t:1', 'enter', 't:2', 'enter', 't:1', 'enter', 't:3']) {
                await pressStep(page, step);
            }
            await settle(page);
            tree = await accessibility(page);
            assert.equal(tree.focused.value, '3');
            await page.keyboard.press('Enter');
            await settle(page);
            tree = await accessibility(page);
            const result = tree.lines.filter((line) => line.startsWith('The volume of the cube is'));
            assert.deepEqual(result, ['The volume of the cube is 27']);
            // The entry is in the field, not said again with the question.
            assert.ok(tree.lines.includes('What is the length of one of the edges of the cube?'),
                JSON.stringify(tree.lines));
            await page.close();
        });

        await check('no errors in the page', async () => assert.deepEqual(errors, []));
    } finally {
        await session.close();
    }
});
