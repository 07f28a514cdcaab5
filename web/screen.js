// SPDX-License-Identifier: MIT
// The 80 x 25 screen on a canvas: each cell its background and its glyph in one of the 16 PC
// colours, repainting only the cells that change; the cursor and blinking text are layers that
// blink for 5 s after each change without work on the page's thread while it waits: the cursor an
// animated image (blink.js), blinking text a CSS animation that the compositor runs.
// The letters are the PC's 9 x 16 face (letters.woff2) or the system's monospace font.
'use strict';

window.veldranoScreen = (() => {
    const rows = 25;
    const columns = 80;
    const glyphWidth = 9;  // the PC face's pixel grid
    const glyphHeight = 16;
    const palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
        '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55',
        '#ffffff'];
    const pcFamily = 'Veldrano PC';
    const systemFamily = 'ui-monospace, "DejaVu Sans Mono", Consolas, Menlo, "Liberation Mono", monospace';

    const screen = document.getElementById('screen');
    const canvas = document.createElement('canvas');
    canvas.className = 'cells';
    const blinkCanvas = document.createElement('canvas');
    blinkCanvas.className = 'blinking';
    const cursor = document.createElement('img');
    cursor.className = 'cursor';
    cursor.alt = '';
    cursor.hidden = true;
    let cursorColour = null;  // the colour of the cursor's image, blinking since it was set
    screen.append(canvas, blinkCanvas, cursor);
    const context = canvas.getContext('2d');
    const blinkContext = blinkCanvas.getContext('2d');

    // What the program showed last, and what the canvases show.
    const cells = new Uint8Array(rows * columns * 2);
    const drawn = new Uint8Array(rows * columns * 2);
    let drawnValid = false;
    let blinking = 0;  // cells with the blink bit on the screen
    const state = { row: 1, column: 1, visible: false, insert: false };
    let codePoints = null;  // the Unicode code point of each code page 437 byte

    // The geometry: each glyph pixel is scaleX x scaleY pixels of the canvas (whole numbers, so
    // that every glyph is drawn crisp), and the canvas is shown cssScaleX x cssScaleY times as
    // large as the device's pixels (1 with whole pixels only).
    const layout = { scaleX: 1, scaleY: 1, cssScaleX: 1, cssScaleY: 1, ratio: 1, shape: 'square',
        width: columns * glyphWidth, height: rows * glyphHeight, smooth: false };
    // Where each glyph pixel's column and row begin on the canvas (and, last, its width and
    // height): whole scales repeat each glyph pixel scaleX x scaleY times; a sharp fill of a
    // fractional scale gives each the canvas pixels from round(i * scale) on.
    const edges = (count, scale) => Int32Array.from({ length: count + 1 }, (_, i) => Math.round(i * scale));
    layout.xs = edges(columns * glyphWidth, 1);
    layout.ys = edges(rows * glyphHeight, 1);
    // The system font's cells are drawn at whole scales only, all of one size.
    const cellWidth = () => glyphWidth * layout.scaleX;
    const cellHeight = () => glyphHeight * layout.scaleY;
    const cellLeft = (column) => layout.xs[column * glyphWidth];
    const cellTop = (row) => layout.ys[row * glyphHeight];

    // ---- Glyphs -------------------------------------------------------------------------------
    // The ink of each of the 256 glyphs, row by row: for the PC face 9 x 16 values of 0 or 1 a
    // glyph, for the system font the cell's device pixels, 0 to 255 (its antialiasing). A glyph
    // is made when a cell first needs it: the browser's first drawing of a glyph of a font is
    // slow (about 0.1 ms), and a screen has few of the 256.

    let letters = 'pc';  // or 'system'
    let pcFace = null;  // the PC face's FontFace while it loads or once loaded; null: none
    let pcReady = false;
    let pcGlyphs = null;  // the PC face's glyphs, also for the frames in the system font
    let glyphs = null;  // what draws now
    let useSystem = false;

    function isFrame(codePoint) {
        return codePoint >= 0x2500 && codePoint <= 0x259f;
    }

    function character(byte) {
        const codePoint = codePoints ? codePoints[byte] : byte;
        return codePoint === 0 ? ' ' : String.fromCodePoint(codePoint);
    }

    // Glyphs of width x height pixels that the browser draws in white (drawGlyph) in the font;
    // need(bytes) makes those not made yet, finish(ink) turns the coverage into the ink.
    function glyphSet(width, height, font, drawGlyph, finish) {
        const size = width * height;
        const ink = new Uint8Array(256 * size);
        const made = new Uint8Array(256);
        const empty = new Uint8Array(256);  // no ink at all: the background alone
        return {
            ink,
            made,
            empty,
            need(bytes) {
                if (bytes.length === 0) return;
                const sheet = document.createElement('canvas');
                sheet.width = bytes.length * width;
                sheet.height = height;
                const draw = sheet.getContext('2d', { willReadFrequently: true });
                draw.fillStyle = '#fff';
                draw.font = font;
                bytes.forEach((byte, i) => drawGlyph(draw, byte, i * width));
                const data = draw.getImageData(0, 0, sheet.width, height).data;
                bytes.forEach((byte, i) => {
                    let at = byte * size;
                    let any = 0;
                    for (let y = 0; y < height; ++y) {
                        for (let x = 0; x < width; ++x) {
                            ink[at] = finish(data[4 * (y * sheet.width + i * width + x) + 3]);
                            any |= ink[at++];
                        }
                    }
                    made[byte] = 1;
                    empty[byte] = any ? 0 : 1;
                });
            },
        };
    }

    // The PC face at its own size, every pixel made fully on or off.
    function pcGlyphSet() {
        return glyphSet(glyphWidth, glyphHeight, glyphHeight + 'px "' + pcFamily + '"',
            (draw, byte, x) => draw.fillText(character(byte), x, 12),  // 12 pixels above the baseline
            (coverage) => (coverage >= 128 ? 1 : 0));
    }

    // The system's monospace font at the cell's size in device pixels, centred in the cell; the
    // frame and block glyphs come from the PC face where it is loaded, so that frames still join.
    function systemGlyphSet() {
        const width = cellWidth();
        const height = cellHeight();
        const probe = document.createElement('canvas').getContext('2d');
        probe.font = '100px ' + systemFamily;
        const metrics = probe.measureText('M');
        const ascent = metrics.fontBoundingBoxAscent || 80;
        const descent = metrics.fontBoundingBoxDescent || 20;
        const size = Math.min((100 * width) / metrics.width, (100 * height) / (ascent + descent));
        const baseline = (height - (size * (ascent + descent)) / 100) / 2 + (size * ascent) / 100;
        const set = glyphSet(width, height, size + 'px ' + systemFamily, (draw, byte, x) => {
            const codePoint = codePoints[byte];
            if (isFrame(codePoint) && pcGlyphs) {
                pcGlyphs.need(pcGlyphs.made[byte] ? [] : [byte]);
                const bits = byte * glyphWidth * glyphHeight;
                for (let row = 0; row < glyphHeight; ++row) {
                    for (let column = 0; column < glyphWidth; ++column) {
                        if (pcGlyphs.ink[bits + row * glyphWidth + column]) {
                            draw.fillRect(x + column * layout.scaleX, row * layout.scaleY,
                                layout.scaleX, layout.scaleY);
                        }
                    }
                }
            } else {
                draw.textAlign = 'center';
                draw.fillText(character(byte), x + width / 2, baseline);
            }
        }, (coverage) => coverage);
        return set;
    }

    function makeGlyphs() {
        if (!codePoints) return false;
        if (pcReady && !pcGlyphs) pcGlyphs = pcGlyphSet();
        useSystem = !(letters === 'pc' && pcReady);
        if (useSystem && letters === 'pc' && pcFace) return false;  // the PC face still loads
        glyphs = useSystem ? systemGlyphSet() : pcGlyphs;
        return true;
    }

    // ---- Drawing ------------------------------------------------------------------------------
    // The cells are drawn into the canvases' pixels here and handed to the canvas as the
    // rectangle that changed: no scaling or blending by the browser, so every pixel is exact.

    // The palette as ImageData's pixels read as 32-bit words: RGBA bytes, little-endian (as on
    // every platform browsers run on).
    const colours = new Uint32Array(palette.map((hex) => {
        const value = parseInt(hex.slice(1), 16);
        return (0xff000000 | ((value & 0xff) << 16) | (value & 0xff00) | (value >> 16)) >>> 0;
    }));
    let image = null;  // the main canvas's pixels
    let pixels = null;
    let blinkImage = null;  // the blinking glyphs' pixels, transparent elsewhere
    let blinkPixels = null;
    // The blinking layer's pixels, made when a cell first blinks: the program shows none, and
    // making them for the first picture took 0.5 ms (headless Chromium 156, 720 x 400).
    function blinkLayer() {
        if (!blinkImage) {
            blinkImage = blinkContext.createImageData(canvas.width, canvas.height);
            blinkPixels = new Uint32Array(blinkImage.data.buffer);
        }
        return blinkPixels;
    }
    let stride = 0;
    const dirty = [{}, {}];  // the changed rectangle of each, in cells

    function touch(which, column, row) {
        const box = dirty[which];
        if (box.left === undefined) {
            box.left = box.right = column;
            box.top = box.bottom = row;
            return;
        }
        box.left = Math.min(box.left, column);
        box.right = Math.max(box.right, column);
        box.top = Math.min(box.top, row);
        box.bottom = Math.max(box.bottom, row);
    }

    function flush(which, target, data) {
        const box = dirty[which];
        if (box.left === undefined) return;
        target.putImageData(data, 0, 0, cellLeft(box.left), cellTop(box.top),
            cellLeft(box.right + 1) - cellLeft(box.left), cellTop(box.bottom + 1) - cellTop(box.top));
        dirty[which] = {};
    }

    // One glyph into a buffer at a cell: ink in foreground, the rest in background (0:
    // transparent).
    function writeGlyph(buffer, column, row, byte, foreground, background) {
        const origin = cellTop(row) * stride + cellLeft(column);
        if (!useSystem) {
            const { xs, ys } = layout;
            const pcBits = glyphs.ink;
            let bits = byte * glyphWidth * glyphHeight;
            const x0 = column * glyphWidth;
            const y0 = row * glyphHeight;
            const left = xs[x0];
            const right = xs[x0 + glyphWidth];
            for (let y = 0; y < glyphHeight; ++y, bits += glyphWidth) {
                const first = ys[y0 + y] * stride;
                const end = ys[y0 + y + 1] * stride;
                if (first === end) continue;
                // The glyph row's first line, pixel by pixel (a call per run costs more than
                // the run at small scales), then copied to the others.
                for (let x = 0; x < glyphWidth; ++x) {
                    const colour = pcBits[bits + x] ? foreground : background;
                    for (let at = first + xs[x0 + x]; at < first + xs[x0 + x + 1]; ++at) buffer[at] = colour;
                }
                for (let line = first + stride; line < end; line += stride) {
                    buffer.copyWithin(line + left, first + left, first + right);
                }
            }
            return;
        }
        const width = cellWidth();
        const height = cellHeight();
        const coverage = glyphs.ink;
        let ink = byte * width * height;
        for (let y = 0, line = origin; y < height; ++y, line += stride) {
            for (let x = 0; x < width; ++x) {
                const alpha = coverage[ink++];
                buffer[line + x] = alpha === 0 ? background : alpha === 255 ? foreground :
                    mix(foreground, background, alpha);
            }
        }
    }

    function mix(foreground, background, alpha) {
        if (background === 0) return ((foreground & 0x00ffffff) | (alpha << 24)) >>> 0;
        let out = 0xff000000;
        for (let shift = 0; shift < 24; shift += 8) {
            const f = (foreground >>> shift) & 0xff;
            const b = (background >>> shift) & 0xff;
            out |= Math.round(b + ((f - b) * alpha) / 255) << shift;
        }
        return out >>> 0;
    }

    function drawCell(index) {
        const byte = cells[2 * index];
        const attribute = cells[2 * index + 1];
        const column = index % columns;
        const row = Math.floor(index / columns);
        const foreground = colours[attribute & 0x0f];
        const background = colours[(attribute >> 4) & 0x07];
        const blinks = (attribute & 0x80) !== 0;
        const wasBlinking = drawnValid && (drawn[2 * index + 1] & 0x80) !== 0;
        if (blinks) {
            writeGlyph(pixels, column, row, 0, background, background);  // glyph 0 has no ink
            writeGlyph(blinkLayer(), column, row, byte, foreground, 0);
        } else {
            writeGlyph(pixels, column, row, byte, foreground, background);
            if (wasBlinking) writeGlyph(blinkLayer(), column, row, 0, 0, 0);
        }
        touch(0, column, row);
        if (blinks || wasBlinking) touch(1, column, row);
        if (blinks !== wasBlinking) blinking += blinks ? 1 : -1;
        drawn[2 * index] = byte;
        drawn[2 * index + 1] = attribute;
    }

    // A cell that shows its background alone, on no blinking layer before or now.
    function plain(index) {
        return glyphs.empty[cells[2 * index]] === 1 && (cells[2 * index + 1] & 0x80) === 0 &&
            !(drawnValid && (drawn[2 * index + 1] & 0x80) !== 0);
    }

    function fillRun(row, column, end, colour) {
        const left = cellLeft(column);
        const right = cellLeft(end);
        for (let y = cellTop(row); y < cellTop(row + 1); ++y) {
            pixels.fill(colour, y * stride + left, y * stride + right);
        }
        for (let c = column; c < end; ++c) {
            const index = row * columns + c;
            drawn[2 * index] = cells[2 * index];
            drawn[2 * index + 1] = cells[2 * index + 1];
        }
        touch(0, column, row);
        touch(0, end - 1, row);
    }

    let ready = false;  // glyphs made and the canvases sized

    function changed(index) {
        return !drawnValid || drawn[2 * index] !== cells[2 * index] ||
            drawn[2 * index + 1] !== cells[2 * index + 1];
    }

    function draw() {
        if (!ready) return;
        const missing = [];
        for (let index = 0; index < rows * columns; ++index) {
            const byte = cells[2 * index];
            if (!glyphs.made[byte] && changed(index) && !missing.includes(byte)) missing.push(byte);
        }
        if (!glyphs.made[0] && !missing.includes(0)) missing.push(0);  // for blinking cells
        glyphs.need(missing);
        for (let row = 0; row < rows; ++row) {
            for (let column = 0; column < columns;) {
                const index = row * columns + column;
                if (!changed(index)) {
                    ++column;
                } else if (plain(index)) {
                    // A run of changed blank cells of one background: filled line by line.
                    const background = cells[2 * index + 1] & 0x70;
                    let end = column + 1;
                    while (end < columns && changed(index + end - column) &&
                           plain(index + end - column) &&
                           (cells[2 * (index + end - column) + 1] & 0x70) === background) {
                        ++end;
                    }
                    fillRun(row, column, end, colours[background >> 4]);
                    column = end;
                } else {
                    drawCell(index);
                    ++column;
                }
            }
        }
        drawnValid = true;
        flush(0, context, image);
        if (blinkImage) flush(1, blinkContext, blinkImage);
        blinkCanvas.classList.toggle('on', blinking > 0);
        // The blinking starts again with every change of the screen.
        blinkCanvas.classList.toggle('again');
        placeCursor(true);
        screen.dataset.paints = String(Number(screen.dataset.paints || 0) + 1);
    }

    // again: the cursor's blinking starts again (the screen has changed).
    function placeCursor(again = false) {
        cursor.hidden = !state.visible;
        if (!state.visible) return;
        const device = window.devicePixelRatio || 1;
        // CSS pixels per pixel of the canvas
        const unitX = layout.cssScaleX / device;
        const unitY = layout.cssScaleY / device;
        const under = cells[2 * ((state.row - 1) * columns + (state.column - 1)) + 1];
        // The cursor takes the colour of its cell's text, as on the PC: scan lines 14 and 15 of
        // the 16, or the lower half in insert mode.
        const top = state.insert ? glyphHeight / 2 : glyphHeight - 2;
        const colour = palette[under & 0x0f];
        if (again || colour !== cursorColour) {
            cursor.src = window.veldranoBlink.source(colour);
            cursorColour = colour;
        }
        const left = cellLeft(state.column - 1);
        const from = layout.ys[(state.row - 1) * glyphHeight + top];
        cursor.style.width = (cellLeft(state.column) - left) * unitX + 'px';
        cursor.style.height = (cellTop(state.row) - from) * unitY + 'px';
        cursor.style.transform = 'translate(' + left * unitX + 'px, ' + from * unitY + 'px)';
    }

    let shown = false;  // whether the program has shown a picture yet

    // Everything again: after a change of size, of letters, or a fresh start.
    function redraw() {
        ready = makeGlyphs();
        if (!ready) return;
        if (!image || image.width !== canvas.width || image.height !== canvas.height) {
            image = context.createImageData(canvas.width, canvas.height);
            pixels = new Uint32Array(image.data.buffer);
            blinkImage = null;
            blinkPixels = null;
            stride = canvas.width;
        }
        blinking = 0;
        if (blinkPixels) blinkPixels.fill(0);
        drawnValid = false;
        if (shown) draw();  // else the first picture draws every cell
    }

    // ---- Size ---------------------------------------------------------------------------------

    // The PC's 4:3 screen: its pixels 1.35 times as tall as wide (720 x 400 shown as 4:3).
    const tall = 1.35;

    // Whole pixels only: the largest whole scales for a room of width x height device pixels,
    // square pixels (scaleX = scaleY) or the 4:3 screen (scaleY = 1.35 scaleX, rounded, from
    // 2 x 3 on); the whole shrunk by the browser where even 1 x 1 does not fit.
    function wholeScales(width, height, shape) {
        const fits = (x, y) => x * columns * glyphWidth <= width && y * rows * glyphHeight <= height;
        let chosen = null;
        if (shape === '4:3') {
            for (let x = Math.floor(width / (columns * glyphWidth)); x >= 2 && !chosen; --x) {
                if (fits(x, Math.round(tall * x))) chosen = { scaleX: x, scaleY: Math.round(tall * x), shape: '4:3' };
            }
        }
        const square = Math.min(Math.floor(width / (columns * glyphWidth)),
            Math.floor(height / (rows * glyphHeight)));
        if (!chosen && square >= 1) chosen = { scaleX: square, scaleY: square, shape: 'square' };
        if (chosen) {
            return { ...chosen, width: chosen.scaleX * columns * glyphWidth,
                height: chosen.scaleY * rows * glyphHeight, smooth: false };
        }
        const shrink = Math.min(width / (columns * glyphWidth), height / (rows * glyphHeight));
        return { scaleX: 1, scaleY: 1, shape: 'square',
            width: Math.max(1, Math.floor(columns * glyphWidth * shrink)),
            height: Math.max(1, Math.floor(rows * glyphHeight * shrink)), smooth: true };
    }

    // Filling the room: as large as it allows, in its shape, on whole device pixels. The canvas
    // holds the largest whole scale not above it; the browser scales that up the rest of the
    // way: at a device pixel ratio of 2 or more by repeating pixels (a glyph pixel then 1 or 2
    // device pixels more or less, too fine to see), below it smoothly (a blur of at most one
    // device pixel at the glyphs' edges, where repeating would make strokes of unequal
    // widths), as emulators' sharp scaling does.
    // A size in device pixels that is a whole number of 64ths of a CSS pixel too: the browser
    // keeps CSS sizes in 64ths, and a box a fraction of a device pixel off the canvas's size
    // has the canvas scaled by that fraction (Chromium 156 at ratio 2.75: 1058 device pixels
    // asked, 384.71875 CSS pixels laid out, columns of glyph pixels moved). The largest not
    // above `size`, from the 64 below it; else `size` itself.
    function laidOutExactly(size, device) {
        for (let less = 0; less < 64 && size - less >= 0; ++less) {
            const css64 = ((size - less) * 64) / device;
            if (Math.abs(css64 - Math.round(css64)) < 1e-6) return size - less;
        }
        return size;
    }

    function fillScales(width, height, shape, device) {
        const aspect = (columns * glyphWidth) / (rows * glyphHeight) / (shape === '4:3' ? tall : 1);
        let shownWidth = laidOutExactly(Math.max(1, Math.floor(Math.min(width, height * aspect))), device);
        let shownHeight = laidOutExactly(Math.max(1, Math.round(shownWidth / aspect)), device);
        if (shownHeight > height) {
            shownHeight = laidOutExactly(Math.max(1, Math.floor(height)), device);
            shownWidth = laidOutExactly(Math.max(1, Math.floor(shownHeight * aspect)), device);
        }
        const scaleX = Math.max(1, Math.floor(shownWidth / (columns * glyphWidth)));
        const scaleY = Math.max(1, Math.floor(shownHeight / (rows * glyphHeight)));
        const whole = scaleX * columns * glyphWidth === shownWidth &&
            scaleY * rows * glyphHeight === shownHeight;
        return { scaleX, scaleY, shape, width: shownWidth, height: shownHeight,
            smooth: !whole && (device < 2 || shownWidth < columns * glyphWidth ||
                shownHeight < rows * glyphHeight) };
    }

    function scalesFor(width, height, shape, size) {
        return size === 'whole' ? wholeScales(width, height, shape) :
            fillScales(width, height, shape, window.devicePixelRatio || 1);
    }

    // Sizes the canvases for a room of width x height CSS pixels; the left edge is put on a
    // whole device pixel, so that the canvas's pixels land on the screen's.
    let lastRoom = null;  // the room last sized for: sized again for a change of letters
    function resize(width, height, shape, size, left) {
        lastRoom = [width, height, shape, size, left];
        const device = window.devicePixelRatio || 1;
        const chosen = scalesFor(Math.floor(width * device + 0.01),
            Math.floor(height * device + 0.01), shape, size);
        // Sharp at a fractional scale, the PC face is drawn here at the screen's own size, each
        // glyph pixel on the device pixels nearest it; the system font (drawn for one cell size)
        // at whole scales, repeated by the browser.
        chosen.exact = !chosen.smooth && letters === 'pc' && pcFace !== null &&
            (chosen.width !== chosen.scaleX * columns * glyphWidth ||
             chosen.height !== chosen.scaleY * rows * glyphHeight);
        const canvasWidth = chosen.exact ? chosen.width : chosen.scaleX * columns * glyphWidth;
        const canvasHeight = chosen.exact ? chosen.height : chosen.scaleY * rows * glyphHeight;
        const changed = canvasWidth !== canvas.width || canvasHeight !== canvas.height ||
            chosen.scaleX !== layout.scaleX || chosen.scaleY !== layout.scaleY ||
            device !== layout.ratio || !ready;
        Object.assign(layout, chosen, { ratio: device });
        layout.xs = edges(columns * glyphWidth, canvasWidth / (columns * glyphWidth));
        layout.ys = edges(rows * glyphHeight, canvasHeight / (rows * glyphHeight));
        layout.cssScaleX = layout.width / canvasWidth;
        layout.cssScaleY = layout.height / canvasHeight;
        const cssWidth = layout.width / device;
        const cssHeight = layout.height / device;
        screen.style.width = cssWidth + 'px';
        screen.style.height = cssHeight + 'px';
        screen.style.marginLeft = laidOutExactly(Math.max(0, Math.round((left + (width - cssWidth) / 2) *
            device)), device) / device + 'px';
        screen.dataset.shape = layout.shape;
        screen.classList.toggle('smooth', layout.smooth);
        if (changed) {
            for (const c of [canvas, blinkCanvas]) {
                c.width = canvasWidth;
                c.height = canvasHeight;
            }
            redraw();
        } else {
            placeCursor();
        }
    }

    function resizeAgain() {
        if (lastRoom) resize(...lastRoom);
    }

    // The room that the 4:3 screen in whole pixels needs at the least (2 x 3 device pixels a
    // glyph pixel), in CSS pixels.
    function wholeFourThirds() {
        const device = window.devicePixelRatio || 1;
        return { width: Math.ceil((2 * columns * glyphWidth) / device),
            height: Math.ceil((3 * rows * glyphHeight) / device) };
    }

    // ---- The PC face --------------------------------------------------------------------------

    if (typeof FontFace === 'function' && document.fonts) {
        pcFace = new FontFace(pcFamily, 'url(letters.woff2)');
        document.fonts.add(pcFace);
        pcFace.load().then(() => {
            pcReady = true;
            pcGlyphs = null;
            redraw();
        }, () => {
            pcFace = null;  // the system font then
            screen.dataset.lettersFailed = 'yes';
            resizeAgain();
            redraw();
        });
    }

    // ---- Reading the screen -------------------------------------------------------------------

    function rowText(row) {
        let text = '';
        for (let column = 0; column < columns; ++column) {
            text += character(cells[2 * (row * columns + column)]);
        }
        return text;
    }

    return {
        rows,
        columns,
        glyphWidth,
        glyphHeight,
        palette,
        // From the program: the code point of each of the 256 bytes.
        glyphs(points) {
            const differs = !codePoints || points.some((p, i) => p !== codePoints[i]);
            codePoints = Array.from(points);
            if (differs) {
                pcGlyphs = null;
                redraw();
            }
        },
        // From the program: 4000 bytes (character and attribute of each cell, row by row), the
        // cursor's row and column (1-based), whether it shows, and its shape.
        paint(bytes, row, column, visible, insert) {
            cells.set(bytes.subarray ? bytes.subarray(0, cells.length) : bytes);
            state.row = row;
            state.column = column;
            state.visible = Boolean(visible);
            state.insert = Boolean(insert);
            shown = true;
            draw();
        },
        // A fresh start: every cell is drawn again at the next paint.
        reset() {
            drawnValid = false;
        },
        resize,
        scalesFor,
        laidOutExactly,
        wholeFourThirds,
        setLetters(choice) {
            letters = choice === 'system' ? 'system' : 'pc';
            screen.dataset.letters = letters;
            resizeAgain();
            redraw();
        },
        // The screen as text: the 25 rows, each without its trailing blanks, one per line.
        text() {
            const lines = [];
            for (let row = 0; row < rows; ++row) lines.push(rowText(row).replace(/ +$/, ''));
            return lines.join('\n') + '\n';
        },
        // What the screen shows, for tests: the 25 rows of text, each cell's attribute as two
        // hex digits, the cursor; and where the canvas lies (CSS pixels) and its scales.
        picture() {
            const text = [];
            const attributes = [];
            for (let row = 0; row < rows; ++row) {
                text.push(rowText(row));
                let line = '';
                for (let column = 0; column < columns; ++column) {
                    line += cells[2 * (row * columns + column) + 1].toString(16).padStart(2, '0');
                }
                attributes.push(line);
            }
            const box = canvas.getBoundingClientRect();
            return {
                rows: text,
                attributes,
                cursor: { row: state.row, column: state.column, visible: state.visible,
                    shape: state.insert ? 'insert' : 'overwrite' },
                drawn: ready && drawnValid,
                letters: useSystem ? 'system' : 'pc',
                box: { left: box.left, top: box.top, width: box.width, height: box.height },
                scaleX: layout.scaleX,
                scaleY: layout.scaleY,
                cssScaleX: layout.cssScaleX,
                cssScaleY: layout.cssScaleY,
                smooth: layout.smooth,
                shape: layout.shape,
            };
        },
        // The 4000 bytes last shown, for tests.
        cells: () => cells.slice(),
        cursorRow: () => state.row,
        element: screen,
    };
})();
