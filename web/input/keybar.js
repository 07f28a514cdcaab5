// SPDX-License-Identifier: MIT
// The key bar below the screen on touch devices: the keys the line editor uses that an
// on-screen keyboard lacks. Pressing one never takes the focus from the editable element, so the
// on-screen keyboard stays up.
'use strict';

const VeldranoKeyBar = (() => {
    const { pack, kinds, modifiers, names } = VeldranoKeys;
    const namedKey = (name, held) => pack(kinds.named, names[name], held);
    const ctrl = modifiers.ctrl;
    // Label, what a screen reader says (beginning with the label, so that a voice command
    // naming what is seen reaches the key), the packed key; in two groups that wrap as wholes
    // on a narrow screen.
    const groups = [[
        ['Esc', 'Esc: Escape', namedKey('Escape')],
        ['Tab', 'Tab', namedKey('Tab')],
        ['Ins', 'Ins: Insert', namedKey('Insert')],
        ['Del', 'Del: Delete', namedKey('Delete')],
        ['Home', 'Home', namedKey('Home')],
        ['End', 'End', namedKey('End')],
    ], [
        ['\u2190', 'Left', namedKey('ArrowLeft')],
        ['\u2192', 'Right', namedKey('ArrowRight')],
        ['^\u2190', 'Control Left: a word back', namedKey('ArrowLeft', ctrl)],
        ['^\u2192', 'Control Right: a word on', namedKey('ArrowRight', ctrl)],
        ['^T', 'Control T: the function key legend', pack(kinds.control, 20)],
        ['^C', 'Control C: break', pack(kinds.control, 3)],
    ]];

    // Whether the device has a touch screen: the bar is shown there only.
    const touch = () => matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;

    // Puts the bar after the screen. type(keys) queues keys for the program.
    function attach(screen, type) {
        const bar = document.createElement('div');
        bar.id = 'keybar';
        bar.className = 'keybar';
        bar.setAttribute('role', 'toolbar');
        bar.setAttribute('aria-label', 'Keys an on-screen keyboard lacks');
        for (const keys of groups) {
            const group = document.createElement('div');
            group.className = 'keybar-group';
            for (const [label, spoken, key] of keys) {
                const button = document.createElement('button');
                button.type = 'button';
                button.className = 'keybar-key';
                button.tabIndex = -1;
                button.textContent = label;
                button.setAttribute('aria-label', spoken);
                button.dataset.key = String(key);
                group.appendChild(button);
            }
            bar.appendChild(group);
        }
        // The focus moves on the press (pointerdown, mousedown); cancelled there, it stays.
        const keep = (event) => {
            if (event.target.closest('.keybar-key')) event.preventDefault();
        };
        bar.addEventListener('pointerdown', keep);
        bar.addEventListener('mousedown', keep);
        bar.addEventListener('click', (event) => {
            const button = event.target.closest('.keybar-key');
            if (!button) return;
            type([Number(button.dataset.key)]);
        });
        const show = () => {
            bar.hidden = !touch();
        };
        show();
        matchMedia('(any-pointer: coarse)').addEventListener('change', show);
        // A touch shows the bar where the device did not say it had a touch screen.
        window.addEventListener('pointerdown', (event) => {
            if (event.pointerType === 'touch' && bar.hidden) bar.hidden = false;
        }, { passive: true, capture: true });
        screen.after(bar);
        return bar;
    }

    return { attach };
})();
