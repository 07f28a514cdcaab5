// SPDX-License-Identifier: MIT
// The editable element behind the screen: a tap on the screen focuses it, which brings up the
// on-screen keyboard of a phone or a tablet, and what that keyboard writes into it becomes the
// program's keys. Key presses with a key of their own (a physical keyboard, Enter on most
// on-screen keyboards) are taken by page.js on the document and never reach the element.
'use strict';

const VeldranoInput = (() => {
    const { pack, kinds, names, textKeys } = VeldranoKeys;
    const backspace = pack(kinds.named, names.Backspace);
    const del = pack(kinds.named, names.Delete);
    const enter = pack(kinds.named, names.Enter);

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
        screen.after(element);

        // The element holds the line being edited, with its caret at the editing cursor (set
        // from the program's pictures), so that a screen reader echoes typing and reads the
        // line as in any text field. What the element held after the keys last sent: a change
        // to it is sent as the Backspaces (or Deletes) that remove what went and the keys of
        // what came; the program's next picture then sets the line it made of them. A
        // composition (a word an input method is still forming, or correcting) is sent as it
        // changes, so that each letter shows at once; the line is set only outside one.
        let known = '';
        let caret = 0;
        let composing = false;
        const program = { line: '', index: 0 };  // the program's line, set outside a composition

        // The caret is placed only while the element has the focus (and as it gets it):
        // placing it lays the page out, which at the first picture would be a layout more
        // before the first frame.
        function show() {
            if (element.value !== known) element.value = known;
            if (document.activeElement !== element) return;
            if (element.selectionStart !== caret || element.selectionEnd !== caret) {
                element.setSelectionRange(caret, caret);
            }
        }

        function takeProgramLine() {
            known = program.line;
            caret = Math.min(program.index, known.length);
            show();
        }

        // The program's line and its cursor's index in it.
        function setLine(line, index) {
            program.line = line;
            program.index = index;
            if (!composing) takeProgramLine();
        }

        // The change ends where the element's caret now stands: the common end of the texts is
        // taken only up to there, then their common start.
        function sendChange() {
            const now = Array.from(element.value);
            const before = Array.from(known);
            const at = Array.from(element.value.slice(0, element.selectionStart)).length;
            let tail = 0;
            while (tail < now.length - at && tail < before.length &&
                   now[now.length - 1 - tail] === before[before.length - 1 - tail]) {
                ++tail;
            }
            let same = 0;
            while (same < now.length - tail && same < before.length - tail &&
                   now[same] === before[same]) {
                ++same;
            }
            const keys = [];
            // What went from the editing cursor on went by Delete, what went before it by
            // Backspace.
            const removal = same >= caret ? del : backspace;
            for (let i = same; i < before.length - tail; ++i) keys.push(removal);
            for (const typed of textKeys(now.slice(same, now.length - tail).join(''))) {
                keys.push(typed);
            }
            known = element.value;
            caret = element.selectionStart;
            type(keys);
        }

        element.addEventListener('beforeinput', (event) => {
            // A line break is Enter, whatever the element would make of it.
            if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
                event.preventDefault();
                type([enter]);
            }
            // A Backspace with the caret at the element's start changes nothing there, so no
            // input follows; the program's Backspace at the line's start still does its work.
            if (event.inputType === 'deleteContentBackward' && !composing &&
                element.selectionStart === 0 && element.selectionEnd === 0) {
                event.preventDefault();
                type([backspace]);
            }
        });
        element.addEventListener('input', sendChange);
        element.addEventListener('compositionstart', () => {
            composing = true;
        });
        element.addEventListener('compositionend', () => {
            composing = false;
            sendChange();
            takeProgramLine();
        });
        // The caret stays at the editing cursor: a caret moved elsewhere would make the next
        // change ambiguous.
        element.addEventListener('select', () => {
            if (!composing) show();
        });
        element.addEventListener('focus', () => {
            if (!composing) show();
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
        show();
        return { element, focus, setLine };
    }

    return { attach };
})();
