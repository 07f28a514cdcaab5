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
    function bell() {
        screen.dataset.bells = String(Number(screen.dataset.bells || 0) + 1);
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
    // A key is one packed number (see src/platform/web/page_keyboard.hpp): kind in bits 0-3,
    // modifiers (shift 1, ctrl 2, alt 4) in bits 4-7, the value from bit 8.

    const character = 0, control = 1, named = 2, alt = 3, other = 4;
    const pack = (kind, value, modifiers) => kind | ((modifiers || 0) << 4) | (value << 8);
    const names = {
        Enter: 0, Backspace: 1, Tab: 2, Escape: 3, ArrowLeft: 4, ArrowRight: 5, ArrowUp: 6,
        ArrowDown: 7, Home: 8, End: 9, Insert: 10, Delete: 11, PageUp: 12, PageDown: 13,
        F1: 14, F2: 15, F3: 16, F4: 17, F5: 18, F6: 19, F7: 20, F8: 21, F9: 22, F10: 23,
        F11: 24, F12: 25,
    };
    const ignored = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
        'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock',
        'Dead', 'Process', 'Compose', 'Unidentified']);
    // Left to the browser: full screen and its developer tools.
    const browserKeys = new Set(['F11', 'F12']);
    // Control characters of the punctuation keys, as terminals send them.
    const controlPunctuation = { '@': 0, ' ': 0, '2': 0, '[': 27, '\\': 28, ']': 29, '^': 30,
        '6': 30, '_': 31, '-': 31 };

    function modifiersOf(event) {
        return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    }

    // The packed key of a key press; null for a press that is not a key of the program (a
    // modifier alone, a paste, what the browser keeps).
    function keyOf(event) {
        const key = event.key;
        if (event.metaKey || ignored.has(key) || event.isComposing) return null;
        const modifiers = modifiersOf(event);
        if (key in names) {
            if (key === 'Enter' && modifiers === 2) return pack(control, 10);  // Ctrl+Enter: Ctrl+J
            return pack(named, names[key], modifiers);
        }
        if ([...key].length !== 1) return pack(other, 0);
        const codePoint = key.codePointAt(0);
        const altGraph = event.getModifierState && event.getModifierState('AltGraph');
        if (event.ctrlKey && !event.altKey && !altGraph) {
            const lower = key.toLowerCase();
            if (lower === 'v') return null;  // Ctrl+V pastes
            if (lower >= 'a' && lower <= 'z' && lower.length === 1) {
                return pack(control, lower.charCodeAt(0) - 96);
            }
            if (key in controlPunctuation) return pack(control, controlPunctuation[key]);
            return pack(other, 0);
        }
        if (event.altKey && !event.ctrlKey && !altGraph) {
            return codePoint > 0x20 && codePoint < 0x7f ? pack(alt, codePoint) : pack(other, 0);
        }
        if (event.ctrlKey && event.altKey && !altGraph) return pack(other, 0);
        return pack(character, codePoint);
    }

    // The keys of a pasted text, by the rules of keys from a stream: CR, LF or CR LF is one
    // Enter, other control characters are their Ctrl keys, every other character is typed.
    function pastedKeys(text) {
        const keys = [];
        let afterCr = false;
        for (const piece of text) {
            const codePoint = piece.codePointAt(0);
            if (codePoint === 10 && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = codePoint === 13;
            if (codePoint === 10 || codePoint === 13) {
                keys.push(pack(named, names.Enter));
            } else if (codePoint < 0x20 || codePoint === 0x7f) {
                keys.push(pack(control, codePoint));
            } else {
                keys.push(pack(character, codePoint));
            }
        }
        return keys;
    }

    let queue = [];
    let waiter = null;  // resolves the program's wait for a key
    let running = false;

    // Whether the program waits for a key, and how many are queued (read by the tests).
    function showWaiting(waiting) {
        document.documentElement.dataset.waiting = waiting ? 'yes' : 'no';
        document.documentElement.dataset.queued = String(queue.length);
    }

    function typeKeys(keys) {
        if (!running || keys.length === 0) return;
        for (const key of keys) queue.push(key);  // a long paste is too many arguments for push
        if (waiter) {
            const wake = waiter;
            waiter = null;
            const key = queue.shift();
            showWaiting(false);
            wake(key);
        }
    }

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
        typeKeys(pastedKeys(event.clipboardData ? event.clipboardData.getData('text/plain') : ''));
    });
    // Closing the tab or leaving the page while the program runs asks first (Ctrl+W, Backspace
    // in browsers that go back with it).
    window.addEventListener('beforeunload', (event) => {
        if (running) event.preventDefault();
    });

    const bridge = {
        glyphs: (codePoints) => display.glyphs(codePoints),
        paint: (cells, row, column, shown, insert) => display.paint(cells, row, column, shown, insert),
        bell,
        transcript: say,
        ended,
        keysWaiting: () => (queue.length > 0 ? 1 : 0),
        discardKeys() {
            queue = [];
            showWaiting(false);
        },
        nextKey() {
            if (queue.length > 0) {
                const key = queue.shift();
                showWaiting(false);
                return Promise.resolve(key);
            }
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
        statusLine.textContent = status === 0 ?
            'The calculator has ended.' : 'The calculator has ended with error ' + status + '.';
        again.hidden = false;
        again.focus();
        document.documentElement.dataset.state = 'ended';
    }

    async function start() {
        again.hidden = true;
        statusLine.textContent = '';
        queue = [];
        waiter = null;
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

    again.addEventListener('click', () => {
        start();
    });
    start();
})();
