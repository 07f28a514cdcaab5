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
const { readScreen, settle, pressStep, nativeScreenOf, checkList, holdCursorOn } =
    require('./page_driver.cjs');
const { loadPcFont } = require('./pc_font.cjs');
const { decodePng, encodePng } = require('./png.cjs');
const { cubeSteps } = require('./engine_checks.cjs');

const [site, dumpTool, shots] = process.argv.slice(2);
fs.mkdirSync(shots, { recursive: true });
const font = loadPcFont();
const palette = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
    [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
    [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255]];

// The picture as the PC shows it, width x height pixels: glyph pixel i of the 720 columns (and
// of the 400 rows) takes the pixels from round(i * width / 720) to the next one's (at a whole
// scale: scale pixels each); the cursor (scan lines 14-15, or 8-15 in insert mode) in its cell's
// text colour.
function drawPictureAt(picture, width, height) {
    const columnOf = new Int32Array(width);
    const rowOf = new Int32Array(height);
    for (let i = 0; i < 80 * font.width; ++i) {
        for (let x = Math.round((i * width) / (80 * font.width)); x < Math.round(((i + 1) * width) / (80 * font.width)); ++x) columnOf[x] = i;
    }
    for (let i = 0; i < 25 * font.height; ++i) {
        for (let y = Math.round((i * height) / (25 * font.height)); y < Math.round(((i + 1) * height) / (25 * font.height)); ++y) rowOf[y] = i;
    }
    const pixels = new Uint8Array(width * height * 4);
    const cellColours = [];
    const { cursor } = picture;
    for (let row = 0; row < 25; ++row) {
        const characters = [...picture.rows[row]];
        cellColours.push(characters.map((character, column) => {
            const attribute = parseInt(picture.attributes[row].substr(2 * column, 2), 16);
            return { bits: font.bitmap(character.codePointAt(0)), foreground: attribute & 0x0f,
                background: (attribute >> 4) & 0x07,
                cursorFrom: cursor.visible && cursor.row === row + 1 && cursor.column === column + 1 ?
                    (cursor.shape === 'insert' ? 8 : 14) : font.height };
        }));
    }
    for (let y = 0; y < height; ++y) {
        const row = Math.floor(rowOf[y] / font.height);
        const glyphY = rowOf[y] % font.height;
        for (let x = 0; x < width; ++x) {
            const column = Math.floor(columnOf[x] / font.width);
            const glyphX = columnOf[x] % font.width;
            const cell = cellColours[row][column];
            const on = glyphY >= cell.cursorFrom || cell.bits[glyphY * font.width + glyphX] === 1;
            const at = 4 * (y * width + x);
            pixels.set(palette[on ? cell.foreground : cell.background], at);
            pixels[at + 3] = 255;
        }
    }
    return { width, height, pixels };
}

const drawPicture = (picture, scaleX, scaleY) =>
    drawPictureAt(picture, 80 * font.width * scaleX, 25 * font.height * scaleY);

// The screenshot of the canvas (the cursor held on) against the picture drawn here.
async function compareScreenshot(page, expected, name) {
    const held = await holdCursorOn(page);
    const picture = await page.evaluate(() => window.veldranoScreen.picture());
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
        requestAnimationFrame(resolve))));
    const { left: x, top: y, width, height } = picture.box;
    const shot = decodePng(await page.screenshot({ clip: { x, y, width, height } }));
    await held.release();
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

const cube = cubeSteps;

// Where the grid must fill the window: CSS size, device pixel ratio, touch (a Pixel 5 held
// upright and on its side, an iPad, two desktops).
const devices = [
    { name: 'phone-portrait', width: 393, height: 851, ratio: 2.75, touch: true },
    { name: 'phone-landscape', width: 851, height: 393, ratio: 2.75, touch: true },
    { name: 'tablet', width: 768, height: 1024, ratio: 2, touch: true },
    { name: 'desktop', width: 1280, height: 900, ratio: 1, touch: false },
    { name: 'desktop-large', width: 1920, height: 1080, ratio: 1, touch: false },
];

// The picture drawn at whole scales (as the canvas holds it) brought to width x height device
// pixels: with repeated pixels (nearest), or smoothly (bilinear, between the centres of the
// source pixels). For each device pixel the colour wanted and whether it is certain: a pixel
// whose nearest source lies on a boundary (within a twentieth of a pixel: Chromium 156 takes the
// far side at 0.99) may take either side, so it may be anything between them.
function resample(base, width, height, smooth) {
    const axis = (from, to) => {
        const taps = [];
        for (let i = 0; i < to; ++i) {
            const centre = ((i + 0.5) * from) / to;
            if (smooth) {
                const at = Math.min(Math.max(centre - 0.5, 0), from - 1);
                const low = Math.floor(at);
                taps.push({ low, high: Math.min(low + 1, from - 1), weight: at - low });
            } else {
                const low = Math.min(Math.floor(centre), from - 1);
                const near = Math.abs(centre - Math.round(centre)) < 0.05 && Math.round(centre) > 0 &&
                    Math.round(centre) < from;
                taps.push(near ? { low: Math.round(centre) - 1, high: Math.round(centre), weight: 0.5,
                    either: true } : { low, high: low, weight: 0 });
            }
        }
        return taps;
    };
    const columns = axis(base.width, width);
    const rows = axis(base.height, height);
    const pixel = (x, y, c) => base.pixels[4 * (y * base.width + x) + c];
    return {
        columns,
        rows,
        // The wanted colour's channel c at (x, y), and the range that an uncertain pixel allows.
        wanted(x, y, c) {
            const col = columns[x];
            const row = rows[y];
            const corners = [pixel(col.low, row.low, c), pixel(col.high, row.low, c),
                pixel(col.low, row.high, c), pixel(col.high, row.high, c)];
            const top = corners[0] + (corners[1] - corners[0]) * col.weight;
            const bottom = corners[2] + (corners[3] - corners[2]) * col.weight;
            return { value: top + (bottom - top) * row.weight, low: Math.min(...corners),
                high: Math.max(...corners), either: Boolean(col.either || row.either) };
        },
    };
}

function crop(image, left, top, width, height) {
    const pixels = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; ++y) {
        pixels.set(image.pixels.subarray(4 * ((top + y) * image.width + left),
            4 * ((top + y) * image.width + left + width)), 4 * y * width);
    }
    return { width, height, pixels };
}

// The screenshot of the screen filling the window against the picture drawn here at the
// page's scales and brought to the screen's size: every pixel within `tolerance` of the
// wanted colour (a pixel on a boundary: between the colours on its two sides). The cursor is
// drawn by the page on its own, at its place in CSS pixels, which the browser rounds and
// smooths: the pixels of its cell (and one more around it) need only lie between the colours
// wanted within two pixels of them.
async function compareFilled(page, expected, name, tolerance) {
    const held = await holdCursorOn(page);
    const picture = await page.evaluate(() => window.veldranoScreen.picture());
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
        requestAnimationFrame(resolve))));
    // A clip of whole CSS pixels around the screen, cut to the screen in device pixels (the
    // page puts the screen on whole device pixels; a clip of fractional CSS pixels is rounded).
    const ratio = await page.evaluate(() => window.devicePixelRatio);
    const { box } = picture;
    const clip = { x: Math.floor(box.left), y: Math.floor(box.top) };
    clip.width = Math.ceil(box.left + box.width) - clip.x;
    clip.height = Math.ceil(box.top + box.height) - clip.y;
    const around = decodePng(await page.screenshot({ clip }));
    const shot = crop(around, Math.round(box.left * ratio) - Math.round(clip.x * ratio),
        Math.round(box.top * ratio) - Math.round(clip.y * ratio),
        Math.round(box.width * ratio), Math.round(box.height * ratio));
    await held.release();
    // Sharp: the page draws each glyph pixel on the device pixels nearest it, as drawn here at
    // the screen's size. Smooth: the canvas at whole scales, brought to the size by the browser.
    const base = picture.smooth ? drawPicture(expected, picture.scaleX, picture.scaleY) :
        drawPictureAt(expected, shot.width, shot.height);
    const sampled = resample(base, shot.width, shot.height, picture.smooth);
    const { cursor } = expected;
    const near = (at) => [at - 1, at, at + 1];
    const inCursorCell = (px, py) => cursor.visible &&
        near(px).some((x) => Math.floor((x * 80) / shot.width) === cursor.column - 1) &&
        near(py).some((y) => Math.floor((y * 25) / shot.height) === cursor.row - 1);
    let worst = { difference: 0 };
    for (let py = 0; py < shot.height; ++py) {
        for (let px = 0; px < shot.width; ++px) {
            for (let c = 0; c < 3; ++c) {
                const got = shot.pixels[4 * (py * shot.width + px) + c];
                const want = sampled.wanted(px, py, c);
                let difference;
                if (inCursorCell(px, py)) {
                    const around = [];
                    for (let dy = -2; dy <= 2; ++dy) {
                        for (let dx = -2; dx <= 2; ++dx) {
                            const nx = Math.min(Math.max(px + dx, 0), shot.width - 1);
                            const ny = Math.min(Math.max(py + dy, 0), shot.height - 1);
                            around.push(sampled.wanted(nx, ny, c).value);
                        }
                    }
                    difference = Math.max(0, Math.min(...around) - got, got - Math.max(...around));
                } else {
                    difference = want.either ? Math.max(0, want.low - got, got - want.high) :
                        Math.abs(got - want.value);
                }
                if (difference > worst.difference) worst = { difference, x: px, y: py, got, want };
            }
        }
    }
    if (worst.difference > tolerance) {
        fs.writeFileSync(path.join(shots, name + '-got.png'), encodePng(shot));
        fs.writeFileSync(path.join(shots, name + '-base.png'), encodePng(base));
    }
    assert.ok(worst.difference <= tolerance, `${name}: a pixel off by ${worst.difference.toFixed(1)} ` +
        JSON.stringify(worst) + ' (the screenshot and the picture at whole scales are in ' + shots + ')');
    return { picture, worst: worst.difference };
}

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

        // Whole pixels only: each glyph pixel whole device pixels; at ratio 2 the 900 x 560
        // window holds 2 x 2 device pixels a glyph pixel; the 4:3 shape at 2 x 3 needs the
        // taller window.
        const screens = [
            { ratio: 1, width: 900, height: 560, shape: 'square', scales: [1, 1] },
            { ratio: 2, width: 900, height: 560, shape: 'square', scales: [2, 2] },
            { ratio: 2, width: 900, height: 800, shape: '4:3', scales: [2, 3] },
        ];
        for (const screen of screens) {
            const label = `ratio ${screen.ratio}, ${screen.shape}`;
            await check(`title and a result, pixel for pixel, ${label}`, async () => {
                await page.setViewport({ width: screen.width, height: screen.height,
                    deviceScaleFactor: screen.ratio });
                await page.goto(session.url);
                await settle(page);
                await page.select('#size', 'whole');
                await page.select('#shape', screen.shape);
                const tag = `pixels-${screen.ratio}x-${screen.shape.replace(':', 'by')}`;
                const title = await compareScreenshot(page, nativeScreenOf(dumpTool, []),
                    tag + '-title');
                assert.deepEqual([title.scaleX, title.scaleY], screen.scales);
                await type(page, cube);
                const result = nativeScreenOf(dumpTool, cube);
                assert.ok(result.rows.some((row) => row.includes('The volume of the cube is 27')));
                await compareScreenshot(page, result, tag + '-cube');
                await page.select('#shape', 'square');
                await page.select('#size', 'fill');
            });
        }

        await check('the 4:3 shape: shown when filling; with whole pixels, said why not where it cannot be', async () => {
            await page.setViewport({ width: 1280, height: 900, deviceScaleFactor: 1 });
            await page.goto(session.url);
            await settle(page);
            const state = () => page.evaluate(() => {
                const picture = window.veldranoScreen.picture();
                const note = document.getElementById('shape-note');
                return { shape: picture.shape, ratio: Math.round((100 * picture.box.height) / picture.box.width),
                    note: note.hidden ? '' : note.textContent,
                    option: document.querySelector('#shape option[value="4:3"]').textContent };
            });
            await page.select('#shape', '4:3');
            let got = await state();
            assert.deepEqual([got.shape, got.ratio, got.note, got.option], ['4:3', 75, '', '4:3 screen']);
            // Whole pixels: 2 x 3 device pixels a glyph pixel need 1440 x 1200; 1280 x 900 has
            // them not, and the page says so.
            await page.select('#size', 'whole');
            got = await state();
            assert.equal(got.shape, 'square');
            assert.match(got.note, /1440 × 1200/);
            assert.match(got.option, /too small/);
            // A window large enough shows it.
            await page.setViewport({ width: 1600, height: 1400, deviceScaleFactor: 1 });
            await page.waitForFunction(() => window.veldranoScreen.picture().shape === '4:3');
            got = await state();
            assert.deepEqual([got.note, got.option], ['', '4:3 screen']);
            await page.select('#size', 'fill');
            await page.select('#shape', 'square');
        });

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
            await check(`the grid fills the window: ${device.name}`, async () => {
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
                    const last = document.querySelector('main').lastElementChild;
                    return { box: picture.box, scaleX: picture.scaleX, scaleY: picture.scaleY,
                        smooth: picture.smooth,
                        viewport: [window.innerWidth, window.innerHeight],
                        scrollWidth: document.documentElement.scrollWidth,
                        clientWidth: document.documentElement.clientWidth,
                        pageBottom: document.querySelector('main').getBoundingClientRect().bottom,
                        lastShown: last.getBoundingClientRect().bottom,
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
                // Filled: the width of the window (less its margins of 4 px, and up to 64 device
                // pixels that keep the size a whole number of 64ths of a CSS pixel), or its
                // height, the rest of the page (or the key bar and status line) below it.
                const fillsWidth = box.width >= got.clientWidth - 8 - 64 / device.ratio;
                const fillsHeight = Math.max(got.pageBottom, got.below[1].bottom) >=
                    got.viewport[1] - 8 - 2;
                assert.ok(fillsWidth || fillsHeight, 'the grid fills neither the width nor the height: ' +
                    JSON.stringify(got));
                // On whole device pixels, at the canvas's whole scales brought to the screen's
                // size: sharp (repeated pixels) from a device pixel ratio of 2, else smooth.
                assert.equal(got.smooth, device.ratio < 2, JSON.stringify(got));
                const menu = nativeScreenOf(dumpTool, ['enter']);
                // Smoothly scaled, Chromium 156 filters more widely than between two pixels:
                // up to 15 off a bilinear filter's colour (of 170) measured, against 170 for a
                // glyph pixel missing or one of another colour.
                const compared = await compareFilled(phone, menu, 'fill-' + device.name,
                    got.smooth ? 24 : 0);
                assert.ok(Math.abs(compared.picture.box.width * device.ratio -
                    Math.round(compared.picture.box.width * device.ratio)) < 0.01);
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
                        return { box: picture.box, row: picture.cursor.row };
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
