// SPDX-License-Identifier: MIT
// The page's side of the program: hands the console's 80 x 25 cells to screen.js, turns key
// presses and pastes into the program's keys, gives its lines to screen readers, and starts it
// (again).
// Program text reaches the document only through textContent, never as markup.
'use strict';

(() => {
    const screen = document.getElementById('screen');
    const statusLine = document.getElementById('status');
    const again = document.getElementById('again');
    const transcript = document.getElementById('transcript');

    // ---- The screen: drawn by screen.js ---------------------------------------------------

    const display = window.veldranoScreen;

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
    // (the page loads them with this one, as one script: page.js).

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
    const held = { cells: new Uint8Array(display.rows * display.columns * 2), picture: null };
    function show(bytes, row, column, shown, insert) {
        if (queue.length === 0) {
            held.picture = null;
            display.paint(bytes, row, column, shown, insert);
            return;
        }
        held.cells.set(bytes);
        held.picture = [held.cells, row, column, shown, insert];
    }
    function showHeld() {
        if (!held.picture) return;
        const picture = held.picture;
        held.picture = null;
        display.paint(...picture);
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
        glyphs: (codePoints) => display.glyphs(codePoints),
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

    let wasm = null;  // the program's code, fetched and compiled once for every start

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
        display.reset();
        openLine = null;
        document.documentElement.dataset.state = 'loading';
        try {
            if (typeof createVeldrano !== 'function') throw new Error('veldrano.js did not load');
            if (!wasm) {
                const response = await fetch('veldrano.wasm');
                if (!response.ok) throw new Error('veldrano.wasm: ' + response.status + ' ' + response.statusText);
                // Compiled while it arrives, where the browser can.
                wasm = await (WebAssembly.compileStreaming ?
                    WebAssembly.compileStreaming(response) :
                    response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
            }
            running = true;
            document.documentElement.dataset.state = 'running';
            await createVeldrano({
                instantiateWasm(imports, receive) {
                    WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm),
                        (error) => fail(error && error.message ? error.message : String(error)));
                    return {};
                },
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
