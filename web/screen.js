// SPDX-License-Identifier: MIT
// The 80 x 25 screen on a canvas: each cell its background and its glyph in one of the 16 PC
// colours, repainting only the cells that change; the cursor and blinking text are layers that
// the compositor blinks (CSS animations), so nothing runs on the page's thread while it waits.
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
    const cursor = document.createElement('div');
    cursor.className = 'cursor';
    cursor.hidden = true;
    screen.append(canvas, blinkCanvas, cursor);
    const context = canvas.getContext('2d', { alpha: false });
    const blinkContext = blinkCanvas.getContext('2d');

    // What the program showed last, and what the canvases show.
    const cells = new Uint8Array(rows * columns * 2);
    const drawn = new Uint8Array(rows * columns * 2);
    let drawnValid = false;
    let blinking = 0;  // cells with the blink bit on the screen
    const state = { row: 1, column: 1, visible: false, insert: false };
    let codePoints = null;  // the Unicode code point of each code page 437 byte

    // The geometry: each glyph pixel is scaleX x scaleY device pixels (whole numbers, so that
    // every glyph stays crisp); cssScale shrinks the whole where even 1 x 1 does not fit.
    const layout = { scaleX: 1, scaleY: 1, cssScale: 1, ratio: 1, shape: 'square' };
    const cellWidth = () => glyphWidth * layout.scaleX;
    const cellHeight = () => glyphHeight * layout.scaleY;

    // ---- Glyphs -------------------------------------------------------------------------------
    // masks: one canvas with the 256 glyphs side by side, white where there is ink; tinted: the
    // same in one colour, made when the colour is first needed.

    let letters = 'pc';  // or 'system'
    let pcFace = null;  // the PC face's FontFace while it loads or once loaded; null: none
    let pcReady = false;
    let masks = null;
    let maskWidth = glyphWidth;
    let maskHeight = glyphHeight;
    let tinted = [];
    let pcMasks = null;  // the PC face's 256 bitmaps, kept for the frames in the system font

    function isFrame(codePoint) {
        return codePoint >= 0x2500 && codePoint <= 0x259f;
    }

    function character(byte) {
        const codePoint = codePoints ? codePoints[byte] : byte;
        return codePoint === 0 ? ' ' : String.fromCodePoint(codePoint);
    }

    // The PC face drawn at its own size, every pixel made fully on or off.
    function pcGlyphs() {
        const glyphs = document.createElement('canvas');
        glyphs.width = 256 * glyphWidth;
        glyphs.height = glyphHeight;
        const draw = glyphs.getContext('2d', { willReadFrequently: true });
        draw.font = glyphHeight + 'px "' + pcFamily + '"';
        draw.textBaseline = 'alphabetic';
        draw.fillStyle = '#fff';
        for (let byte = 0; byte < 256; ++byte) {
            draw.fillText(character(byte), byte * glyphWidth, 12);  // 12 pixels above the baseline
        }
        const image = draw.getImageData(0, 0, glyphs.width, glyphs.height);
        const data = image.data;
        for (let i = 0; i < data.length; i += 4) {
            const on = data[i + 3] >= 128;
            data[i] = data[i + 1] = data[i + 2] = 255;
            data[i + 3] = on ? 255 : 0;
        }
        draw.putImageData(image, 0, 0);
        return glyphs;
    }

    // The system's monospace font at the cell's size in device pixels, centred in the cell; the
    // frame and block glyphs come from the PC face where it is loaded, so that frames still join.
    function systemGlyphs() {
        const width = cellWidth();
        const height = cellHeight();
        const glyphs = document.createElement('canvas');
        glyphs.width = 256 * width;
        glyphs.height = height;
        const draw = glyphs.getContext('2d');
        draw.font = '100px ' + systemFamily;
        const metrics = draw.measureText('M');
        const ascent = metrics.fontBoundingBoxAscent || 80;
        const descent = metrics.fontBoundingBoxDescent || 20;
        const size = Math.min(100 * width / metrics.width, 100 * height / (ascent + descent));
        draw.font = size + 'px ' + systemFamily;
        draw.textAlign = 'center';
        draw.textBaseline = 'alphabetic';
        draw.fillStyle = '#fff';
        const baseline = (height - (size * (ascent + descent)) / 100) / 2 + (size * ascent) / 100;
        draw.imageSmoothingEnabled = false;
        for (let byte = 0; byte < 256; ++byte) {
            const codePoint = codePoints ? codePoints[byte] : byte;
            if (isFrame(codePoint) && pcMasks) {
                draw.drawImage(pcMasks, byte * glyphWidth, 0, glyphWidth, glyphHeight,
                    byte * width, 0, width, height);
            } else {
                draw.fillText(character(byte), byte * width + width / 2, baseline);
            }
        }
        return glyphs;
    }

    function makeMasks() {
        if (!codePoints) return false;
        if (pcReady && !pcMasks) pcMasks = pcGlyphs();
        if (letters === 'pc' && pcReady) {
            masks = pcMasks;
            maskWidth = glyphWidth;
            maskHeight = glyphHeight;
        } else if (letters === 'system' || !pcFace) {
            masks = systemGlyphs();
            maskWidth = cellWidth();
            maskHeight = cellHeight();
        } else {
            return false;  // the PC face is still loading
        }
        tinted = [];
        return true;
    }

    function tint(colour) {
        if (!tinted[colour]) {
            const coloured = document.createElement('canvas');
            coloured.width = masks.width;
            coloured.height = masks.height;
            const draw = coloured.getContext('2d');
            draw.drawImage(masks, 0, 0);
            draw.globalCompositeOperation = 'source-in';
            draw.fillStyle = palette[colour];
            draw.fillRect(0, 0, coloured.width, coloured.height);
            tinted[colour] = coloured;
        }
        return tinted[colour];
    }

    // ---- Drawing ------------------------------------------------------------------------------

    function drawCell(index) {
        const byte = cells[2 * index];
        const attribute = cells[2 * index + 1];
        const width = cellWidth();
        const height = cellHeight();
        const x = (index % columns) * width;
        const y = Math.floor(index / columns) * height;
        const blinks = (attribute & 0x80) !== 0;
        const wasBlinking = drawnValid && (drawn[2 * index + 1] & 0x80) !== 0;
        context.fillStyle = palette[(attribute >> 4) & 0x07];
        context.fillRect(x, y, width, height);
        const glyphs = tint(attribute & 0x0f);
        const target = blinks ? blinkContext : context;
        if (blinks || wasBlinking) blinkContext.clearRect(x, y, width, height);
        target.drawImage(glyphs, byte * maskWidth, 0, maskWidth, maskHeight, x, y, width, height);
        if (blinks !== wasBlinking) blinking += blinks ? 1 : -1;
        drawn[2 * index] = byte;
        drawn[2 * index + 1] = attribute;
    }

    let ready = false;  // glyphs made and the canvases sized

    function draw() {
        if (!ready) return;
        for (let index = 0; index < rows * columns; ++index) {
            if (drawnValid && drawn[2 * index] === cells[2 * index] &&
                drawn[2 * index + 1] === cells[2 * index + 1]) {
                continue;
            }
            drawCell(index);
        }
        drawnValid = true;
        blinkCanvas.classList.toggle('on', blinking > 0);
        placeCursor();
        screen.dataset.paints = String(Number(screen.dataset.paints || 0) + 1);
    }

    function placeCursor() {
        cursor.hidden = !state.visible;
        if (!state.visible) return;
        const device = window.devicePixelRatio || 1;
        const unit = layout.cssScale / device;  // CSS pixels per device pixel of the canvas
        const under = cells[2 * ((state.row - 1) * columns + (state.column - 1)) + 1];
        // The cursor takes the colour of its cell's text, as on the PC: scan lines 14 and 15 of
        // the 16, or the lower half in insert mode.
        const top = state.insert ? glyphHeight / 2 : glyphHeight - 2;
        cursor.style.background = palette[under & 0x0f];
        cursor.style.width = cellWidth() * unit + 'px';
        cursor.style.height = (glyphHeight - top) * layout.scaleY * unit + 'px';
        cursor.style.transform = 'translate(' + (state.column - 1) * cellWidth() * unit + 'px, ' +
            ((state.row - 1) * cellHeight() + top * layout.scaleY) * unit + 'px)';
    }

    // Everything again: after a change of size, of letters, or a fresh start.
    function redraw() {
        ready = makeMasks();
        if (!ready) return;
        context.fillStyle = palette[0];
        context.fillRect(0, 0, canvas.width, canvas.height);
        blinkContext.clearRect(0, 0, blinkCanvas.width, blinkCanvas.height);
        blinking = 0;
        drawnValid = false;
        context.imageSmoothingEnabled = false;
        blinkContext.imageSmoothingEnabled = false;
        draw();
    }

    // ---- Size ---------------------------------------------------------------------------------

    // The scales for a room of width x height device pixels: square pixels (scaleX = scaleY)
    // or the PC's 4:3 screen (pixels 1.35 times as tall as wide, in whole device pixels).
    function scalesFor(width, height, shape) {
        const square = Math.min(Math.floor(width / (columns * glyphWidth)),
            Math.floor(height / (rows * glyphHeight)));
        const options = [];
        if (square >= 1) options.push({ scaleX: square, scaleY: square, shape: 'square' });
        for (let x = Math.floor(width / (columns * glyphWidth)); x >= 2; --x) {
            const y = Math.round(1.35 * x);
            if (y * rows * glyphHeight <= height) {
                options.push({ scaleX: x, scaleY: y, shape: '4:3' });
                break;
            }
        }
        const area = (o) => o.scaleX * o.scaleY;
        const wanted = options.filter((o) => o.shape === shape);
        const chosen = wanted.length ? wanted[0] :
            options.sort((a, b) => area(b) - area(a) || (a.shape === 'square' ? -1 : 1))[0];
        if (chosen) return { ...chosen, cssScale: 1 };
        // Not even one device pixel per glyph pixel: the whole, scaled down by the browser.
        return { scaleX: 1, scaleY: 1, shape: 'square',
            cssScale: Math.min(width / (columns * glyphWidth), height / (rows * glyphHeight)) };
    }

    // Sizes the canvases for a room of width x height CSS pixels; the left edge is put on a
    // whole device pixel, so that the canvas's pixels are the screen's.
    function resize(width, height, shape, left) {
        const device = window.devicePixelRatio || 1;
        const chosen = scalesFor(Math.floor(width * device + 0.01),
            Math.floor(height * device + 0.01), shape);
        const changed = chosen.scaleX !== layout.scaleX || chosen.scaleY !== layout.scaleY ||
            chosen.cssScale !== layout.cssScale || device !== layout.ratio || !ready;
        Object.assign(layout, chosen, { ratio: device });
        const deviceWidth = columns * cellWidth();
        const deviceHeight = rows * cellHeight();
        const cssWidth = (deviceWidth * layout.cssScale) / device;
        const cssHeight = (deviceHeight * layout.cssScale) / device;
        screen.style.width = cssWidth + 'px';
        screen.style.height = cssHeight + 'px';
        screen.style.marginLeft = Math.max(0, Math.round((left + (width - cssWidth) / 2) * device)) / device + 'px';
        screen.dataset.shape = layout.shape;
        screen.classList.toggle('smooth', layout.cssScale < 1);
        if (!changed) return;
        for (const c of [canvas, blinkCanvas]) {
            c.width = deviceWidth;
            c.height = deviceHeight;
        }
        redraw();
    }

    // ---- The PC face --------------------------------------------------------------------------

    if (typeof FontFace === 'function' && document.fonts) {
        pcFace = new FontFace(pcFamily, 'url(letters.woff2)');
        document.fonts.add(pcFace);
        pcFace.load().then(() => {
            pcReady = true;
            pcMasks = null;
            redraw();
        }, () => {
            pcFace = null;  // the system font then
            screen.dataset.lettersFailed = 'yes';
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
            const changed = !codePoints || points.some((p, i) => p !== codePoints[i]);
            codePoints = Array.from(points);
            if (changed) {
                pcMasks = null;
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
            draw();
        },
        // A fresh start: every cell is drawn again at the next paint.
        reset() {
            drawnValid = false;
        },
        resize,
        scalesFor,
        setLetters(choice) {
            letters = choice === 'system' ? 'system' : 'pc';
            screen.dataset.letters = letters;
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
                letters: masks === pcMasks && pcMasks ? 'pc' : 'system',
                box: { left: box.left, top: box.top, width: box.width, height: box.height },
                scaleX: layout.scaleX,
                scaleY: layout.scaleY,
                cssScale: layout.cssScale,
                shape: layout.shape,
            };
        },
        // The 4000 bytes last shown, for tests.
        cells: () => cells.slice(),
        cursorRow: () => state.row,
        element: screen,
    };
})();
