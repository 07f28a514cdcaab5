// SPDX-License-Identifier: MIT
// The page's screen in headless Chromium: screenshots compared pixel for pixel with the native
// program's picture drawn here from the font file's own glyphs in the PC palette; copying the
// screen's text; the choice of letters kept over a reload; the grid fitted on phones, a tablet
// and a desktop (screenshots kept in SCREENSHOT_DIRECTORY).
//   node tests/web/screen_test.cjs SITE_DIRECTORY PICTURE_DUMP SCREENSHOT_DIRECTORY
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { openBrowser } = require('./browser.cjs');
const { readScreen, settle, pressStep, nativeScreenOf, checkList } = require('./page_driver.cjs');
const { loadPcFont } = require('./pc_font.cjs');
const { decodePng, encodePng } = require('./png.cjs');

const [site, dumpTool, shots] = process.argv.slice(2);
fs.mkdirSync(shots, { recursive: true });
const font = loadPcFont();
const palette = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
    [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
    [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]];

// The picture as the PC shows it: every glyph pixel scaleX x scaleY pixels, the cursor (scan
// lines 14-15, or 8-15 in insert mode) in its cell's text colour.
function drawPicture(picture, scaleX, scaleY) {
    const cellWidth = font.width * scaleX;
    const cellHeight = font.height * scaleY;
    const width = 80 * cellWidth;
    const height = 25 * cellHeight;
    const pixels = new Uint8Array(width * height * 4);
    const set = (x, y, colour) => {
        const at = 4 * (y * width + x);
        pixels.set(palette[colour], at);
        pixels[at + 3] = 255;
    };
    for (let row = 0; row < 25; ++row) {
        const characters = [...picture.rows[row]];
        for (let column = 0; column < 80; ++column) {
            const attribute = parseInt(picture.attributes[row].substr(2 * column, 2), 16);
            const bits = font.bitmap(characters[column].codePointAt(0));
            let ink = (x, y) => bits[y * font.width + x] === 1;
            const { cursor } = picture;
            if (cursor.visible && cursor.row === row + 1 && cursor.column === column + 1) {
                const top = cursor.shape === 'insert' ? 8 : 14;
                const glyph = ink;
                ink = (x, y) => y >= top || glyph(x, y);
            }
            for (let y = 0; y < cellHeight; ++y) {
                for (let x = 0; x < cellWidth; ++x) {
                    const on = ink(Math.floor(x / scaleX), Math.floor(y / scaleY));
                    set(column * cellWidth + x, row * cellHeight + y,
                        on ? attribute & 0x0f : (attribute >> 4) & 0x07);
                }
            }
        }
    }
    return { width, height, pixels };
}

// The screenshot of the canvas (the cursor held on) against the picture drawn here.
async function compareScreenshot(page, expected, name) {
    const picture = await page.evaluate(() => {
        document.querySelector('#screen .cursor').style.animation = 'none';
        return window.veldranoScreen.picture();
    });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
        requestAnimationFrame(resolve))));
    const { left: x, top: y, width, height } = picture.box;
    const shot = decodePng(await page.screenshot({ clip: { x, y, width, height } }));
    await page.evaluate(() => {
        document.querySelector('#screen .cursor').style.animation = '';
    });
    const wanted = drawPicture(expected, picture.scaleX, picture.scaleY);
    assert.equal(`${shot.width} x ${shot.height}`, `${wanted.width} x ${wanted.height}`,
        name + ': size of the screenshot');
    let differing = 0;
    let first = null;
    for (let i = 0; i < shot.width * shot.height; ++i) {
        for (let c = 0; c < 3; ++c) {
            if (shot.pixels[4 * i + c] !== wanted.pixels[4 * i + c]) {
                if (!first) first = { x: i % shot.width, y: Math.floor(i / shot.width) };
                ++differing;
                break;
            }
        }
    }
    if (differing) {
        fs.writeFileSync(path.join(shots, name + '-got.png'), encodePng(shot));
        fs.writeFileSync(path.join(shots, name + '-wanted.png'), encodePng(wanted));
    }
    assert.equal(differing, 0, `${name}: ${differing} pixels differ, the first at ` +
        JSON.stringify(first) + ' (both pictures are in ' + shots + ')');
    return picture;
}

const { check, run } = checkList();

async function type(page, steps) {
    for (const step of steps) {
        await pressStep(page, step);
        await settle(page);
    }
}

const cube = ['enter', 't:1', 'enter', 't:2', 'enter', 't:1', 'enter', 't:3', 'enter'];

// Where the grid must fit: CSS size, device pixel ratio, touch.
const devices = [
    { name: 'phone-portrait', width: 393, height: 851, ratio: 2.75, touch: true },
    { name: 'phone-landscape', width: 851, height: 393, ratio: 2.75, touch: true },
    { name: 'tablet', width: 820, height: 1180, ratio: 2, touch: true },
    { name: 'desktop', width: 1280, height: 800, ratio: 1, touch: false },
];

run(async () => {
    const session = await openBrowser(site);
    try {
        const errors = [];
        // A page whose errors are collected, and whose question on leaving a running program
        // is answered yes.
        const newPage = async () => {
            const opened = await session.browser.newPage();
            opened.on('pageerror', (error) => errors.push(error.message));
            opened.on('dialog', (dialog) => dialog.accept());
            return opened;
        };
        const page = await newPage();

        // Each glyph pixel must be whole device pixels: at ratio 2 the 900 x 560 window holds
        // 2 x 2 device pixels a glyph pixel; the 4:3 shape at 2 x 3 needs the taller window.
        const screens = [
            { ratio: 1, width: 900, height: 560, shape: 'fit', scales: [1, 1] },
            { ratio: 2, width: 900, height: 560, shape: 'fit', scales: [2, 2] },
            { ratio: 2, width: 900, height: 800, shape: '4:3', scales: [2, 3] },
        ];
        for (const screen of screens) {
            const label = `ratio ${screen.ratio}, ${screen.shape}`;
            await check(`title and a result, pixel for pixel, ${label}`, async () => {
                await page.setViewport({ width: screen.width, height: screen.height,
                    deviceScaleFactor: screen.ratio });
                await page.goto(session.url);
                await settle(page);
                await page.select('#shape', screen.shape);
                const tag = `pixels-${screen.ratio}x-${screen.shape.replace(':', 'by')}`;
                const title = await compareScreenshot(page, nativeScreenOf(dumpTool, []),
                    tag + '-title');
                assert.deepEqual([title.scaleX, title.scaleY], screen.scales);
                await type(page, cube);
                const result = nativeScreenOf(dumpTool, cube);
                assert.ok(result.rows.some((row) => row.includes('The volume of the cube is 27')));
                await compareScreenshot(page, result, tag + '-cube');
                await page.select('#shape', 'fit');
            });
        }

        await check('the copy button and Ctrl+Insert give the 25 rows as text', async () => {
            await session.browser.defaultBrowserContext().overridePermissions(session.url,
                ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
            await page.setViewport({ width: 900, height: 560, deviceScaleFactor: 1 });
            await page.goto(session.url);
            await settle(page);
            await type(page, cube);
            const wanted = nativeScreenOf(dumpTool, cube).rows.map((row) => row.replace(/ +$/, ''))
                .join('\n') + '\n';
            const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
            await page.evaluate(() => navigator.clipboard.writeText('before'));
            await page.click('#copy');
            await page.waitForFunction(() => document.getElementById('copy').dataset.copied);
            assert.equal(await clipboard(), wanted);
            await page.evaluate(() => navigator.clipboard.writeText('before'));
            const before = await readScreen(page);
            const bells = await page.$eval('#screen', (node) => node.dataset.bells || '0');
            await page.keyboard.down('Control');
            await page.keyboard.press('Insert');
            await page.keyboard.up('Control');
            await page.waitForFunction(async () => (await navigator.clipboard.readText()) !== 'before');
            assert.equal(await clipboard(), wanted);
            // The program did not get the key.
            await settle(page);
            assert.deepEqual(await readScreen(page), before);
            assert.equal(await page.$eval('#screen', (node) => node.dataset.bells || '0'), bells);
        });

        await check('the choice of letters survives a reload', async () => {
            const letters = () => page.evaluate(() => [document.getElementById('letters').value,
                window.veldranoScreen.picture().letters]);
            await page.goto(session.url);
            await settle(page);
            assert.deepEqual(await letters(), ['pc', 'pc']);
            await page.select('#letters', 'system');
            assert.deepEqual(await letters(), ['system', 'system']);
            await page.reload();
            await settle(page);
            assert.deepEqual(await letters(), ['system', 'system']);
            await page.select('#letters', 'pc');
            await page.reload();
            await settle(page);
            assert.deepEqual(await letters(), ['pc', 'pc']);
        });

        for (const device of devices) {
            await check(`the grid fits: ${device.name}`, async () => {
                const phone = await newPage();
                await phone.setViewport({ width: device.width, height: device.height,
                    deviceScaleFactor: device.ratio, isMobile: device.touch,
                    hasTouch: device.touch, isLandscape: device.width > device.height });
                await phone.goto(session.url);
                await settle(phone);
                await type(phone, ['enter']);
                // The key bar and the status line below the grid, as the page places them.
                const below = () => phone.evaluate(() => ['keybar', 'status'].map((id) => {
                    const element = document.getElementById(id);
                    const box = element.getBoundingClientRect();
                    return { id, hidden: element.hidden, top: box.top, bottom: box.bottom };
                }));
                const got = await phone.evaluate(() => {
                    const picture = window.veldranoScreen.picture();
                    const canvas = document.querySelector('#screen canvas.cells');
                    return { box: picture.box, scaleX: picture.scaleX, scaleY: picture.scaleY,
                        cssScale: picture.cssScale, canvas: [canvas.width, canvas.height],
                        viewport: [window.innerWidth, window.innerHeight],
                        scrollWidth: document.documentElement.scrollWidth,
                        clientWidth: document.documentElement.clientWidth,
                        hint: !document.getElementById('turn').hidden };
                });
                got.below = await below();
                await phone.screenshot({ path: path.join(shots, device.name + '.png') });
                const { box } = got;
                assert.ok(box.left >= 0 && box.top >= 0 && box.left + box.width <= got.viewport[0] &&
                    box.top + box.height <= got.viewport[1], JSON.stringify(got));
                // On a touch device the key bar is shown, and it and the status line stand in
                // the viewport below the grid; a desktop has no key bar.
                const inView = (parts, height) => parts.every((part) => part.hidden ||
                    (part.top >= box.top + box.height - 0.5 && part.bottom <= height + 0.5));
                assert.equal(got.below[0].hidden, !device.touch, JSON.stringify(got.below));
                assert.ok(inView(got.below, got.viewport[1]), JSON.stringify(got));
                assert.ok(got.scrollWidth <= got.clientWidth, 'no horizontal scrolling: ' +
                    JSON.stringify(got));
                // Crisp: whole device pixels for each glyph pixel, the canvas one to one with
                // the device's pixels.
                assert.equal(got.cssScale, 1);
                assert.deepEqual(got.canvas, [720 * got.scaleX, 400 * got.scaleY]);
                assert.ok(Math.abs(box.width * device.ratio - got.canvas[0]) < 1, JSON.stringify(got));
                assert.equal(got.hint, device.name === 'phone-portrait');
                if (device.name === 'phone-portrait') {
                    // Said once: not again after a reload; turning the phone re-fits the grid.
                    await phone.reload();
                    await settle(phone);
                    assert.equal(await phone.$eval('#turn', (node) => node.hidden), true);
                    await phone.setViewport({ width: device.height, height: device.width,
                        deviceScaleFactor: device.ratio, isMobile: true, hasTouch: true,
                        isLandscape: true });
                    await phone.waitForFunction((before) =>
                        window.veldranoScreen.picture().box.width > before, {}, box.width);
                    const turned = await phone.evaluate(() => window.veldranoScreen.picture().box);
                    assert.ok(turned.top + turned.height <= device.width, JSON.stringify(turned));
                    // Less height, as when the on-screen keyboard opens: the grid shrinks to fit
                    // and the cursor's row stays in view.
                    const short = 200;
                    await phone.setViewport({ width: device.height, height: short,
                        deviceScaleFactor: device.ratio, isMobile: true, hasTouch: true,
                        isLandscape: true });
                    await phone.waitForFunction((before) =>
                        window.veldranoScreen.picture().box.height < before, {}, turned.height);
                    const shrunk = await phone.evaluate(() => {
                        const picture = window.veldranoScreen.picture();
                        return { box: picture.box, row: picture.cursor.row, cssScale: picture.cssScale };
                    });
                    shrunk.below = await below();
                    const rowTop = shrunk.box.top + ((shrunk.row - 1) * shrunk.box.height) / 25;
                    assert.ok(shrunk.box.top >= 0 && shrunk.box.top + shrunk.box.height <= short,
                        JSON.stringify(shrunk));
                    assert.ok(rowTop >= 0 && rowTop + shrunk.box.height / 25 <= short, JSON.stringify(shrunk));
                    assert.ok(shrunk.below.every((part) => part.top >= shrunk.box.top + shrunk.box.height - 0.5 &&
                        part.bottom <= short + 0.5), JSON.stringify(shrunk));
                }
                await phone.close();
            });
        }

        await check('no errors in the page', async () => {
            assert.deepEqual(errors, []);
        });
    } finally {
        await session.close();
    }
});
