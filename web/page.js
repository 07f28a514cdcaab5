// SPDX-License-Identifier: MIT
// The page's side of the program: draws the console's 80 x 25 cells, turns key presses and
// pastes into the program's keys, gives its lines to screen readers, and starts it (again).
// Program text reaches the document only through textContent, never as markup.
'use strict';

(() => {
    const rows = 25;
    const columns = 80;
    const screen = document.getElementById('screen');
    const statusLine = document.getElementById('status');
    const again = document.getElementById('again');
    const transcript = document.getElementById('transcript');

    // ---- The screen -------------------------------------------------------------------------

    const cells = [];  // the 2000 spans, row by row
    for (let row = 0; row < rows; ++row) {
        const line = document.createElement('div');
        line.className = 'row';
        for (let column = 0; column < columns; ++column) {
            const cell = document.createElement('span');
            cell.className = 'f7 b0';
            cell.textContent = ' ';
            line.appendChild(cell);
            cells.push(cell);
        }
        screen.appendChild(line);
    }
    const cursor = document.createElement('div');
    cursor.className = 'cursor underline c7';
    cursor.hidden = true;
    screen.appendChild(cursor);

    let glyphs = null;  // the text shown for each code page 437 byte
    let fills = null;   // whether a byte's glyph is a box or block glyph that fills its cell
    const painted = new Uint8Array(rows * columns * 2);  // what the spans show
    let paintedValid = false;

    function isFill(codePoint) {
        return codePoint >= 0x2500 && codePoint <= 0x259f;
    }

    function paintCell(index, character, attribute) {
        const cell = cells[index];
        cell.textContent = glyphs[character];
        let name = 'f' + (attribute & 0x0f) + ' b' + ((attribute >> 4) & 0x07);
        if (attribute & 0x80) name += ' blink';
        if (fills[character]) name += ' fill';
        cell.className = name;
    }

    // cells: 4000 bytes, character and attribute of each cell row by row; row and column 1-based.
    function paint(bytes, row, column, shown, insert) {
        const visible = Boolean(shown);
        const insertShape = Boolean(insert);
        for (let index = 0; index < rows * columns; ++index) {
            const character = bytes[2 * index];
            const attribute = bytes[2 * index + 1];
            if (paintedValid && painted[2 * index] === character &&
                painted[2 * index + 1] === attribute) {
                continue;
            }
            painted[2 * index] = character;
            painted[2 * index + 1] = attribute;
            paintCell(index, character, attribute);
        }
        paintedValid = true;
        cursor.hidden = !visible;
        if (visible) {
            const under = painted[2 * ((row - 1) * columns + (column - 1)) + 1];
            // The cursor takes the colour of the text of its cell, as on the PC.
            cursor.className = 'cursor ' + (insertShape ? 'half' : 'underline') + ' c' + (under & 0x0f);
            cursor.style.left = 'calc(' + (column - 1) + ' * var(--cw))';
            cursor.style.top = 'calc(' + (row - 1) + ' * var(--ch))';
        }
        cursor.dataset.row = row;
        cursor.dataset.column = column;
        cursor.dataset.shape = insertShape ? 'insert' : 'overwrite';
        screen.dataset.paints = String(Number(screen.dataset.paints || 0) + 1);
    }

    // The grid keeps its 80 x 25 shape and fills as much of the window as it can.
    function fit() {
        const probe = document.createElement('canvas').getContext('2d');
        const family = getComputedStyle(screen).fontFamily;
        probe.font = '100px ' + family;
        const advance = probe.measureText('M').width / 100;  // cell width per pixel of font size
        const reserved = 64;  // the status line and the button below the screen
        const width = Math.max(4, Math.floor(Math.min((window.innerWidth - 8) / columns,
                                                      (window.innerHeight - reserved) / (2 * rows))));
        const height = 2 * width;
        const fontSize = width / advance;
        screen.style.fontSize = fontSize + 'px';
        screen.style.setProperty('--cw', width + 'px');
        screen.style.setProperty('--ch', height + 'px');
        // A frame glyph is stretched from its ink to the whole cell: with the line box of the
        // cell's height centred on the font's own, the ink of U+2551 lies between y1 and y2.
        probe.font = fontSize + 'px ' + family;
        const metrics = probe.measureText('\u2551');
        const fontAscent = metrics.fontBoundingBoxAscent;
        const fontDescent = metrics.fontBoundingBoxDescent;
        const baseline = (height - (fontAscent + fontDescent)) / 2 + fontAscent;
        const y1 = baseline - metrics.actualBoundingBoxAscent;
        const y2 = baseline + metrics.actualBoundingBoxDescent;
        // The metrics come in whole pixels: a pixel more on each side hides the seams.
        if (y2 - y1 > 0) {
            const scale = (height + 2) / (y2 - y1);
            screen.style.setProperty('--fill-scale', String(scale));
            screen.style.setProperty('--fill-shift', (-scale * y1 - 1) + 'px');
        }
    }
    window.addEventListener('resize', fit);
    fit();

    // ---- The bell ---------------------------------------------------------------------------

    let audio = null;
    let toneEnds = 0;
    let bells = 0;  // how many, read by the tests from screen.dataset.bells
    function countBells() {
        if (screen.dataset.bells !== String(bells)) screen.dataset.bells = String(bells);
    }
    function bell() {
        ++bells;
        // One tone at a time: the bells of a paste that runs past the line's end are one tone,
        // not a new sound for each of thousands of keys.
        const now = performance.now();
        if (now < toneEnds) return;
        toneEnds = now + 120;
        countBells();
        try {
            audio = audio || new AudioContext();
            const tone = audio.createOscillator();
            const volume = audio.createGain();
            tone.frequency.value = 800;
            volume.gain.value = 0.1;
            tone.connect(volume).connect(audio.destination);
            tone.start();
            tone.stop(audio.currentTime + 0.12);
        } catch (error) {
            // No sound where the browser allows none.
        }
    }

    // ---- What screen readers read -----------------------------------------------------------

    const keptLines = 200;
    let openLine = null;  // the line written to without its line end yet
    function say(text, ended) {
        if (!openLine) {
            openLine = document.createElement('div');
            transcript.appendChild(openLine);
            while (transcript.childElementCount > keptLines) transcript.firstElementChild.remove();
        }
        openLine.textContent += text;
        if (Number(ended) !== 0) openLine = null;
    }

    // ---- Keys -------------------------------------------------------------------------------
    // What key presses and texts become is in web/input/keys.js; the editable element that
    // brings up an on-screen keyboard is web/input/editable.js, the key bar web/input/keybar.js
    // (the page has them as one script, input.js).

    const { keyOf, textKeys } = VeldranoKeys;
    // Left to the browser: full screen and its developer tools.
    const browserKeys = new Set(['F11', 'F12']);

    const queue = new VeldranoKeys.Queue();
    let waiter = null;  // resolves the program's wait for a key
    let running = false;

    // Whether the program waits for a key, and how many are queued (read by the tests and the
    // benchmarks, between the page's tasks: it is brought up to date before each wait and each
    // pause of a slice, not for every key).
    function showWaiting(waiting) {
        countBells();
        document.documentElement.dataset.waiting = waiting ? 'yes' : 'no';
        document.documentElement.dataset.queued = String(queue.length);
    }

    // Keys typed ahead (a paste) are taken in slices of about one frame's time; between two
    // slices the browser has its turn (input, drawing). A resolved promise would go on in the
    // same task: a message through a channel is a new task, and unlike a timer it is not held
    // back by 4 ms once nested.
    const sliceMs = 8;
    let sliceStart = 0;
    const turn = new MessageChannel();
    let afterTurn = null;
    turn.port1.onmessage = () => {
        const resume = afterTurn;
        afterTurn = null;
        sliceStart = performance.now();
        resume();
    };

    // While keys are queued, the program's pictures in between are kept, not drawn: the last
    // is drawn when the program waits for a key or pauses a slice for the browser's turn. A
    // paste past a line's end drew the whole screen for every 16 of its keys.
    const held = { cells: new Uint8Array(rows * columns * 2), picture: null };
    function show(bytes, row, column, shown, insert) {
        if (queue.length === 0) {
            held.picture = null;
            paint(bytes, row, column, shown, insert);
            return;
        }
        held.cells.set(bytes);
        held.picture = [held.cells, row, column, shown, insert];
    }
    function showHeld() {
        if (!held.picture) return;
        const picture = held.picture;
        held.picture = null;
        paint(...picture);
    }

    function typeKeys(keys) {
        if (!running || keys.length === 0) return;
        queue.pushAll(keys);
        if (waiter) {
            const wake = waiter;
            waiter = null;
            const key = queue.shift();
            sliceStart = performance.now();
            showWaiting(false);
            wake(key);
        } else {
            showWaiting(false);
        }
    }

    // The on-screen keyboard's text and the key bar's keys go the same way as key presses.
    const keyboardInput = VeldranoInput.attach(screen, typeKeys);
    VeldranoKeyBar.attach(screen, typeKeys);

    document.addEventListener('keydown', (event) => {
        if (!running || event.target === again) return;
        const key = keyOf(event);
        if (key === null) return;
        if (!browserKeys.has(event.key)) event.preventDefault();
        typeKeys([key]);
    });
    document.addEventListener('paste', (event) => {
        if (!running) return;
        event.preventDefault();
        typeKeys(textKeys(event.clipboardData ? event.clipboardData.getData('text/plain') : ''));
    });
    // Closing the tab or leaving the page while the program runs asks first (Ctrl+W, Backspace
    // in browsers that go back with it).
    window.addEventListener('beforeunload', (event) => {
        if (running) event.preventDefault();
    });

    const bridge = {
        glyphs(codePoints) {
            glyphs = Array.from(codePoints, (c) => (c === 0 ? ' ' : String.fromCodePoint(c)));
            fills = Array.from(codePoints, isFill);
        },
        paint: show,
        bell,
        transcript: say,
        ended,
        keysWaiting: () => (queue.length > 0 ? 1 : 0),
        discardKeys() {
            queue.clear();
            showWaiting(false);
        },
        nextKey() {
            if (queue.length > 0) {
                if (performance.now() - sliceStart < sliceMs) return Promise.resolve(queue.shift());
                showHeld();
                showWaiting(false);
                return new Promise((resolve) => {
                    afterTurn = () => resolve(bridge.nextKey());
                    turn.port2.postMessage(0);
                });
            }
            showHeld();
            showWaiting(true);
            return new Promise((resolve) => {
                waiter = resolve;
            });
        },
    };

    // ---- Starting and ending ----------------------------------------------------------------

    let wasm = null;  // the program's code, fetched once for every start

    function fail(why) {
        running = false;
        statusLine.textContent = 'The calculator could not be loaded: ' + why;
        document.documentElement.dataset.state = 'failed';
    }

    function ended(status) {
        running = false;
        showHeld();
        statusLine.textContent = status === 0 ?
            'The calculator has ended.' : 'The calculator has ended with error ' + status + '.';
        again.hidden = false;
        again.focus();
        document.documentElement.dataset.state = 'ended';
    }

    async function start() {
        again.hidden = true;
        statusLine.textContent = '';
        queue.clear();
        waiter = null;
        held.picture = null;
        paintedValid = false;
        openLine = null;
        document.documentElement.dataset.state = 'loading';
        try {
            if (typeof createVeldrano !== 'function') throw new Error('veldrano.js did not load');
            if (!wasm) {
                const response = await fetch('veldrano.wasm');
                if (!response.ok) throw new Error('veldrano.wasm: ' + response.status + ' ' + response.statusText);
                wasm = await response.arrayBuffer();
            }
            running = true;
            document.documentElement.dataset.state = 'running';
            await createVeldrano({
                wasmBinary: wasm,
                arguments: [],
                veldranoPage: bridge,
                onAbort: (what) => fail(String(what)),
                printErr: (text) => console.warn(text),
            });
        } catch (error) {
            fail(error && error.message ? error.message : String(error));
        }
    }

    // Started again by the button, the focus goes back to the keys' element, within the press,
    // so that an on-screen keyboard comes up again. Not so on the first start: focusing lays out
    // the page, a layout of the screen more before its first frame; a tap on the screen focuses.
    again.addEventListener('click', () => {
        keyboardInput.focus();
        start();
    });
    start();
})();
