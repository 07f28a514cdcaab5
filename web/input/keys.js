// SPDX-License-Identifier: MIT
// The program's keys as the page packs them, what key presses and texts become, and the queue
// of keys typed ahead. Shared by page.js (the physical keyboard, pastes), editable.js (the
// on-screen keyboard) and keybar.js (the key bar). The page's scripts reach it as one, page.js:
// screen.js and view.js, then the scripts of web/input/, this one first, then page.js.
'use strict';

const VeldranoKeys = (() => {
    // A key is one packed number (see src/platform/web/page_keyboard.hpp): kind in bits 0-3,
    // modifiers (shift 1, ctrl 2, alt 4) in bits 4-7, the value from bit 8.
    const character = 0, control = 1, named = 2, alt = 3, other = 4;
    const shift = 1, ctrl = 2, altModifier = 4;
    const pack = (kind, value, modifiers) => kind | ((modifiers || 0) << 4) | (value << 8);
    const names = {
        Enter: 0, Backspace: 1, Tab: 2, Escape: 3, ArrowLeft: 4, ArrowRight: 5, ArrowUp: 6,
        ArrowDown: 7, Home: 8, End: 9, Insert: 10, Delete: 11, PageUp: 12, PageDown: 13,
        F1: 14, F2: 15, F3: 16, F4: 17, F5: 18, F6: 19, F7: 20, F8: 21, F9: 22, F10: 23,
        F11: 24, F12: 25,
    };
    // Presses that are no key of the program. 'Unidentified' and 'Process' are what on-screen
    // keyboards and input methods send: their text comes as input events (editable.js).
    const ignored = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
        'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol', 'SymbolLock',
        'Dead', 'Process', 'Compose', 'Unidentified']);
    // Control characters of the punctuation keys, as terminals send them.
    const controlPunctuation = { '@': 0, ' ': 0, '2': 0, '[': 27, '\\': 28, ']': 29, '^': 30,
        '6': 30, '_': 31, '-': 31 };

    function modifiersOf(event) {
        return (event.shiftKey ? shift : 0) | (event.ctrlKey ? ctrl : 0) |
            (event.altKey ? altModifier : 0);
    }

    // The packed key of a key press; null for a press that is not a key of the program (a
    // modifier alone, a paste, what an input method composes). A press given a key must have
    // its default prevented, so that no text of it reaches an editable element as well.
    function keyOf(event) {
        const key = event.key;
        if (event.metaKey || ignored.has(key) || event.isComposing || event.keyCode === 229) {
            return null;
        }
        const modifiers = modifiersOf(event);
        if (key in names) {
            if (key === 'Enter' && modifiers === ctrl) return pack(control, 10);  // Ctrl+J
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

    // The keys of a text (a paste, what an on-screen keyboard inserts), by the rules of keys
    // from a stream: CR, LF or CR LF is one Enter, other control characters are their Ctrl keys,
    // every other character is typed.
    function textKeys(text) {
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

    // Keys in order, taken from the front. Kept in blocks, so that taking a key costs the same
    // however many wait: shift() on one array of a million keys moves all the others each time
    // (V8 trims large arrays by copying them), which made a 1 MB paste quadratic.
    class Queue {
        constructor() {
            this.clear();
        }

        get length() {
            return this.size;
        }

        clear() {
            this.blocks = [];
            this.head = 0;  // the next key's index in blocks[0]
            this.size = 0;
        }

        push(key) {
            let last = this.blocks[this.blocks.length - 1];
            if (!last || last.length === Queue.blockSize) {
                last = [];
                this.blocks.push(last);
            }
            last.push(key);
            ++this.size;
        }

        pushAll(keys) {
            for (const key of keys) this.push(key);
        }

        shift() {
            if (this.size === 0) return undefined;
            const first = this.blocks[0];
            const key = first[this.head++];
            --this.size;
            if (this.head === first.length) {
                this.blocks.shift();  // a short array: one entry per 4096 keys
                this.head = 0;
            }
            return key;
        }
    }
    Queue.blockSize = 4096;

    const kinds = { character, control, named, alt, other };
    const modifiers = { shift, ctrl, alt: altModifier };
    return { pack, kinds, modifiers, names, keyOf, textKeys, Queue };
})();
