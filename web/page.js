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
    // The live region gets the lines the program writes as a reader wants them: no frame glyphs
    // (a line of them alone is left out), not the lines with which a new screen repeats the
    // previous one (the header), and not the entry typed at a prompt, which the text field has
    // read already. A prompt is said when the program waits at it.

    const keptLines = 200;
    const reader = {
        open: '',  // the line written to without its line end yet
        said: 0,  // how much of it has been said
        entry: '',  // the line last edited
        screen: [],  // what this screen said so far
        previous: [],  // what the screen before it said
        repeating: true,  // whether this screen has said only what the one before did, so far
    };
    // Frames and blocks (box drawing U+2500-U+257F, block elements U+2580-U+259F) and runs of
    // blanks become one blank.
    const readable = (text) => text.replace(/[\u2500-\u259f\s\u00a0]+/g, ' ').trim();
    function announce(text) {
        const line = readable(text);
        if (line === '') return;
        const at = reader.screen.length;
        reader.screen.push(line);
        if (reader.repeating && reader.previous[at] === line) return;
        reader.repeating = false;
        const node = document.createElement('div');
        node.textContent = line;
        transcript.appendChild(node);
        while (transcript.childElementCount > keptLines) transcript.firstElementChild.remove();
    }
    function say(text, ended) {
        reader.open += text;
        if (Number(ended) === 0) {
            // Sent as the program shows its picture: the line so far is said now.
            announce(reader.open.slice(reader.said));
            reader.said = reader.open.length;
            return;
        }
        let rest = reader.open.slice(reader.said);
        if (reader.said > 0 && reader.entry !== '' && rest.startsWith(reader.entry)) {
            rest = rest.slice(reader.entry.length);
        }
        announce(rest);
        reader.open = '';
        reader.said = 0;
    }
    function screenCleared() {
        // A screen cleared again before it said anything (the flow clears at the end of one
        // screen and at the start of the next) is still the same new screen.
        if (reader.screen.length === 0) return;
        reader.previous = reader.screen;
        reader.screen = [];
        reader.repeating = true;
    }
    function resetReader() {
        Object.assign(reader, { open: '', said: 0, entry: '', screen: [], previous: [],
            repeating: true });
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
    let focusedOnce = false;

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
    function show(bytes, row, column, shown, insert, line, index) {
        if (line !== null && line !== undefined) reader.entry = line;
        if (queue.length === 0) {
            held.picture = null;
            display.paint(bytes, row, column, shown, insert);
            keyboardInput.setLine(line || '', index || 0);
            return;
        }
        held.cells.set(bytes);
        held.picture = [held.cells, row, column, shown, insert, line, index];
    }
    function showHeld() {
        if (!held.picture) return;
        const picture = held.picture;
        held.picture = null;
        display.paint(...picture.slice(0, 5));
        keyboardInput.setLine(picture[5] || '', picture[6] || 0);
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

    // A key pressed (not pasted): Ctrl+C, the break, overtakes the keys still queued and drops
    // them, as the PC's break empties its keyboard buffer; without it, a break after a paste of
    // megabytes would wait until the paste had been typed (10 MB: half a minute).
    const ctrlC = VeldranoKeys.pack(VeldranoKeys.kinds.control, 3);
    function pressKeys(keys) {
        if (keys.length === 1 && keys[0] === ctrlC && queue.length > 0) {
            queue.clear();
        }
        typeKeys(keys);
    }

    // The on-screen keyboard's text and the key bar's keys go the same way as key presses.
    const keyboardInput = VeldranoInput.attach(screen, typeKeys);
    VeldranoKeyBar.attach(screen, pressKeys);
    const input = keyboardInput.element;

    // ---- The way between the screen and the page's controls ------------------------------
    // While the program runs, every key pressed in the keys' element is the program's, Tab and
    // Esc included; one chord the program has no use for (Alt with an arrow key is ignored by
    // its line editor, and no browser takes Alt+Down) moves the focus to the page's controls,
    // where the keys work them. Coming back by Tab, the element waits for Enter before it
    // takes the keys again (so that Tab walks on past it); a click on the screen or a start
    // gives it the keys at once. The element says so: aria-keyshortcuts names the way out, its
    // description (the page's line of help) both ways.
    const wayOut = { key: 'ArrowDown', altKey: true, ctrlKey: false, shiftKey: false, metaKey: false };
    const isWayOut = (event) => Object.keys(wayOut).every((name) => event[name] === wayOut[name]);
    input.setAttribute('aria-keyshortcuts', 'Alt+ArrowDown');
    input.setAttribute('aria-describedby', 'keys-help');
    function takeKeys(taking) {
        input.dataset.keys = taking ? 'program' : 'page';
    }
    takeKeys(true);
    let tabbing = false;  // a Tab press is moving the focus
    window.addEventListener('keydown', (event) => {
        if (event.key !== 'Tab') return;
        tabbing = true;
        setTimeout(() => {
            tabbing = false;
        }, 0);
    }, true);
    input.addEventListener('focus', () => takeKeys(!tabbing));
    input.addEventListener('blur', () => screen.classList.remove('focused'));
    input.addEventListener('focus', () => screen.classList.add('focused'));
    screen.addEventListener('click', () => takeKeys(true));
    const firstControl = document.getElementById('copy');

    function focusKeys() {
        takeKeys(true);
        keyboardInput.focus();
    }

    // Whether a key press goes to the program: in the keys' element while it takes them, or
    // with nothing focused (the element is then focused).
    function forProgram(event) {
        if (!running) return false;
        if (event.target === input) return input.dataset.keys === 'program';
        return event.target === document.body || event.target === document.documentElement ||
            event.target === document;
    }

    document.addEventListener('keydown', (event) => {
        if (!running) return;
        if (event.target === input && input.dataset.keys === 'page') {
            if (event.key === 'Enter' && !event.altKey && !event.ctrlKey && !event.metaKey) {
                event.preventDefault();
                takeKeys(true);
            } else if (event.key !== 'Tab' && !browserKeys.has(event.key)) {
                event.preventDefault();  // no text of its own in the element
            }
            return;
        }
        if (!forProgram(event)) return;
        if (isWayOut(event)) {
            event.preventDefault();
            takeKeys(false);
            firstControl.focus();
            return;
        }
        const key = keyOf(event);
        if (key === null) return;
        if (!browserKeys.has(event.key)) event.preventDefault();
        if (event.target !== input) focusKeys();
        pressKeys([key]);
    });
    document.addEventListener('paste', (event) => {
        if (!forProgram(event)) return;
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
        cleared: screenCleared,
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
            if (!focusedOnce) {
                // With the first frame: the keys' element gets the focus. Before it, focusing
                // would lay the page out once more before that frame (and after the program
                // first waits: 2 ms there in headless Chromium 156).
                focusedOnce = true;
                requestAnimationFrame(() => {
                    if (document.activeElement === document.body) focusKeys();
                });
            }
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
        resetReader();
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
        focusKeys();
        start();
    });
    start();
})();
