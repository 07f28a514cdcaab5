// SPDX-License-Identifier: MIT
// Where the screen goes and how it looks: fitted to the viewport (again on rotation, on the
// on-screen keyboard taking room, on a change of zoom), the letters and the shape the reader chose
// (kept in localStorage), copying the screen's text, and the hint to turn a phone on its side.
'use strict';

(() => {
    const display = window.veldranoScreen;
    const screen = display.element;
    const main = screen.parentElement;
    const copyButton = document.getElementById('copy');
    const lettersChoice = document.getElementById('letters');
    const shapeChoice = document.getElementById('shape');
    const sizeChoice = document.getElementById('size');
    const shapeNote = document.getElementById('shape-note');
    const turnHint = document.getElementById('turn');
    const statusLine = document.getElementById('status');

    function remembered(name, fallback) {
        try {
            return window.localStorage.getItem('veldrano.' + name) || fallback;
        } catch (error) {
            return fallback;  // storage refused: the choice lasts as long as the page
        }
    }
    function remember(name, value) {
        try {
            window.localStorage.setItem('veldrano.' + name, value);
        } catch (error) {
            // as above
        }
    }

    // ---- Fitting --------------------------------------------------------------------------

    const viewport = window.visualViewport;
    const margin = 4;  // CSS pixels around the screen

    // The screen takes the width of the viewport and its height less what stands below it (the
    // key bar of a touch device, the status line, the tools, the credit); where that would make
    // its cells smaller than a room less only the key bar and the status line does (a phone on
    // its side, the on-screen keyboard open), it takes that room and the rest scrolls.
    // first: the fit as the page loads, where nothing has scrolled yet and the cursor's row is in
    // view wherever the screen lies (not looked for: that would lay out the page once more
    // before the first frame).
    function fit(first = false) {
        // While the reader has zoomed in with two fingers, the layout stays as it is: re-fitting
        // would undo the zoom.
        if (viewport && viewport.scale > 1.01) return;
        const device = window.devicePixelRatio || 1;
        const width = document.documentElement.clientWidth - 2 * margin;
        const fullHeight = (viewport ? viewport.height : window.innerHeight) - 2 * margin;
        const screenBox = screen.getBoundingClientRect();
        const below = main.getBoundingClientRect().height - screenBox.height -
            parseFloat(getComputedStyle(screen).marginTop || '0');
        // From the screen's foot to the status line's (the key bar is between them).
        const needed = statusLine.getBoundingClientRect().bottom - screenBox.bottom +
            parseFloat(getComputedStyle(statusLine).marginBottom || '0');
        const size = (room) => {
            const scales = display.scalesFor(Math.floor(width * device + 0.01),
                Math.max(1, Math.floor(room * device + 0.01)), shapeChoice.value,
                sizeChoice.value);
            return scales.width * scales.height;
        };
        const height = size(fullHeight - below) >= size(fullHeight - needed) ?
            fullHeight - below : fullHeight - needed;
        screen.style.marginTop = display.laidOutExactly(Math.round(margin * device), device) / device + 'px';
        display.resize(width, height, shapeChoice.value, sizeChoice.value, margin);
        noteShape();
        if (!first) keepCursorInView();
        showTurnHint();
    }

    // The cursor's row stays where the reader sees it (above the on-screen keyboard).
    function keepCursorInView() {
        if (!viewport) return;
        const picture = display.picture();
        const rowHeight = picture.box.height / display.rows;
        // Both in the layout viewport's coordinates, where the visual one lies from offsetTop.
        const top = picture.box.top + (display.cursorRow() - 1) * rowHeight;
        if (top < viewport.offsetTop) {
            window.scrollBy(0, top - viewport.offsetTop);
        } else if (top + rowHeight > viewport.offsetTop + viewport.height) {
            window.scrollBy(0, top + rowHeight - viewport.offsetTop - viewport.height);
        }
    }

    let pending = false;
    function fitSoon() {
        if (pending) return;
        pending = true;
        requestAnimationFrame(() => {
            pending = false;
            fit();
        });
    }
    window.addEventListener('resize', fitSoon);
    window.addEventListener('orientationchange', fitSoon);
    if (viewport) viewport.addEventListener('resize', fitSoon);
    // What stands below the screen changes size: the key bar (added by page.js, after this
    // script, and shown at the first touch), the status line's text, the button to start again.
    // A change of the screen's own size comes here too, and the fit it brings changes nothing.
    if (typeof ResizeObserver === 'function') {
        new ResizeObserver(fitSoon).observe(main);
    }
    // A change of the device pixel ratio (the browser's zoom, a window moved to another monitor).
    function watchRatio() {
        const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        query.addEventListener('change', () => {
            watchRatio();
            fitSoon();
        }, { once: true });
    }
    if (window.matchMedia) watchRatio();

    // ---- A phone held upright ------------------------------------------------------------

    // Said once on a phone held upright, where the cells are smallest; it fades by itself.
    function showTurnHint() {
        if (!turnHint) return;
        const phone = window.matchMedia && window.matchMedia('(pointer: coarse)').matches &&
            Math.min(window.screen.width, window.screen.height) < 600;
        const upright = window.innerHeight > window.innerWidth;
        if (!turnHint.hidden) {
            if (!upright) turnHint.hidden = true;
            return;
        }
        if (!phone || !upright || remembered('turn-hint', '') === 'said') return;
        remember('turn-hint', 'said');
        turnHint.hidden = false;
        turnHint.addEventListener('animationend', () => {
            turnHint.hidden = true;
        }, { once: true });
    }

    // ---- Letters and shape ------------------------------------------------------------------

    lettersChoice.value = remembered('letters', 'pc') === 'system' ? 'system' : 'pc';
    shapeChoice.value = remembered('shape', '') === '4:3' ? '4:3' : 'square';
    sizeChoice.value = remembered('size', '') === 'whole' ? 'whole' : 'fill';
    display.setLetters(lettersChoice.value);

    // A choice made with the mouse or a finger gives the keys back to the screen; one made with
    // the keyboard keeps the focus where it is, so that the keyboard walks on from there.
    let pointing = false;
    const tools = copyButton.parentElement;
    tools.addEventListener('pointerdown', () => {
        pointing = true;
    });
    tools.addEventListener('keydown', () => {
        pointing = false;
    });
    function chosen() {
        if (pointing) screen.click();
        pointing = false;
    }
    lettersChoice.addEventListener('change', () => {
        remember('letters', lettersChoice.value);
        display.setLetters(lettersChoice.value);
        chosen();
    });
    for (const [choice, name] of [[shapeChoice, 'shape'], [sizeChoice, 'size']]) {
        choice.addEventListener('change', () => {
            remember(name, choice.value);
            fit();
            chosen();
        });
    }

    // The 4:3 shape in whole pixels needs a room of at least 2 x 3 device pixels a glyph pixel:
    // where the window is smaller the choice says so, and the screen keeps square pixels.
    function noteShape() {
        const shown = display.picture().shape;
        const refused = shapeChoice.value === '4:3' && shown !== '4:3';
        const text = refused ? 'The 4:3 screen in whole pixels needs a window of at least ' +
            display.wholeFourThirds().width + ' × ' + display.wholeFourThirds().height +
            ' CSS pixels here; the screen keeps square pixels (or choose "fill the window").' : '';
        if (shapeNote.textContent !== text) shapeNote.textContent = text;
        if (shapeNote.hidden !== !refused) shapeNote.hidden = !refused;
        const option = shapeChoice.querySelector('option[value="4:3"]');
        const label = refused ? '4:3 screen (window too small)' : '4:3 screen';
        if (option.textContent !== label) option.textContent = label;
    }

    // ---- Copying ----------------------------------------------------------------------------
    // A canvas has no text to select: the button and Ctrl+Insert (the PC's own copy key, which
    // the program leaves alone) put the screen's 25 rows on the clipboard as plain text. The
    // browser's own copy (its menu, Cmd+C) gives them too when nothing else is selected.

    let copying = false;
    document.addEventListener('copy', (event) => {
        const selection = document.getSelection();
        if (!copying && selection && !selection.isCollapsed) return;
        event.preventDefault();
        event.clipboardData.setData('text/plain', display.text());
    });

    function copied(done) {
        copyButton.textContent = done ? 'Copied' : 'Copy refused';
        copyButton.dataset.copied = done ? 'yes' : 'no';
        setTimeout(() => {
            copyButton.textContent = 'Copy the screen';
        }, 1500);
    }

    function copyScreen() {
        const text = display.text();
        const byCommand = () => {
            copying = true;
            let done = false;
            try {
                done = document.execCommand('copy');
            } catch (error) {
                done = false;
            }
            copying = false;
            copied(done);
        };
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(text).then(() => copied(true), byCommand);
        } else {
            byCommand();
        }
    }
    copyButton.addEventListener('click', () => {
        copyScreen();
        chosen();
    });
    // Before the program's keys are read.
    window.addEventListener('keydown', (event) => {
        if (event.key === 'Insert' && event.ctrlKey && !event.shiftKey && !event.altKey &&
            !event.metaKey) {
            event.preventDefault();
            event.stopImmediatePropagation();
            copyScreen();
        }
    }, true);

    fit(true);
})();
