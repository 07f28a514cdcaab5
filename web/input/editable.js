// SPDX-License-Identifier: MIT
// The editable element behind the screen: a tap on the screen focuses it, which brings up the
// on-screen keyboard of a phone or a tablet, and what that keyboard writes into it becomes the
// program's keys. Key presses with a key of their own (a physical keyboard, Enter on most
// on-screen keyboards) are taken by page.js on the document and never reach the element.
'use strict';

const VeldranoInput = (() => {
    const { pack, kinds, names, textKeys } = VeldranoKeys;
    const backspace = pack(kinds.named, names.Backspace);
    const enter = pack(kinds.named, names.Enter);

    // The element always holds this text before the caret: an on-screen keyboard sends its
    // Backspace only as a deletion in the element (key code 229, then an input event), and
    // with nothing to delete some send nothing at all.
    const filler = '\u00a0'.repeat(8);

    // Makes the element and listens to it. type(keys) queues keys for the program; screen is
    // the element a tap on which brings up the keyboard.
    function attach(screen, type) {
        const element = document.createElement('textarea');
        element.id = 'keyboard-input';
        element.className = 'keyboard-input';
        element.setAttribute('aria-label', 'Keys for the calculator');
        // What an on-screen keyboard would change or add by itself: every letter is a key.
        element.setAttribute('autocomplete', 'off');
        element.setAttribute('autocorrect', 'off');
        element.setAttribute('autocapitalize', 'none');
        element.setAttribute('spellcheck', 'false');
        element.setAttribute('writingsuggestions', 'false');
        element.setAttribute('enterkeyhint', 'enter');
        element.rows = 1;
        document.body.appendChild(element);

        // What the element held after the keys last sent: a change to it is sent as the
        // Backspaces that remove what went and the keys of what came. A composition (a word an
        // input method is still forming, or correcting) is sent as it changes, so that each
        // letter shows at once; the element is emptied to its filler only outside one.
        let known = '';
        let composing = false;

        function reset() {
            element.value = filler;
            element.setSelectionRange(filler.length, filler.length);
            known = filler;
        }

        function sendChange() {
            const now = Array.from(element.value);
            const before = Array.from(known);
            let same = 0;
            while (same < now.length && same < before.length && now[same] === before[same]) ++same;
            const keys = [];
            for (let i = same; i < before.length; ++i) keys.push(backspace);
            for (const key of textKeys(now.slice(same).join(''))) keys.push(key);
            known = element.value;
            type(keys);
        }

        element.addEventListener('beforeinput', (event) => {
            // A line break is Enter, whatever the element would make of it.
            if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
                event.preventDefault();
                type([enter]);
            }
        });
        element.addEventListener('input', () => {
            sendChange();
            if (!composing) reset();
        });
        element.addEventListener('compositionstart', () => {
            composing = true;
        });
        element.addEventListener('compositionend', () => {
            composing = false;
            sendChange();
            reset();
        });
        // A caret moved away from the end would make the next change ambiguous.
        element.addEventListener('select', () => {
            if (!composing) reset();
        });
        element.addEventListener('focus', () => {
            if (!composing) reset();
        });

        function focus() {
            if (document.activeElement !== element) element.focus({ preventScroll: true });
        }
        // A tap brings up the keyboard only from within the tap's own handler; a focused element
        // whose keyboard was closed opens it again only once it has been left.
        screen.addEventListener('click', () => {
            if (document.activeElement === element) element.blur();
            element.focus({ preventScroll: true });
        });
        reset();
        return { element, focus };
    }

    return { attach };
})();
