// SPDX-License-Identifier: MIT
// The program's screens read back from real terminal emulators, cell by cell (glyph, colours,
// the background of blanks, the cursor) against the program's own picture after the same keys
// (tests/web/picture_dump.cpp), each emulator typed with its own key events: tmux with a table
// of default-terminal and TERM settings, GNU screen, xterm.js (@xterm/headless, and @xterm/xterm
// on a page in headless Chromium joined to a pseudo-terminal), a real xterm and kitty under
// Xvfb, alacritty, st, rxvt-unicode and xfce4-terminal by screenshot, dvtm in a tmux pane; at
// 80 x 25 and 80 x 24, and the editing keys.
//
//   node tests/terminals/terminals_test.cjs VELDRANO PICTURE_DUMP PTY_BRIDGE [ROW_NAME_PART]
//
// tmux 3.3a's `capture-pane -e` drops the background of erased cells, so tmux, screen and dvtm
// are read through a tmux client attached inside an outer tmux-256color pane, whose cells the
// inner client paints explicitly. Every wait polls every 50 ms and gives up after 10 s.
'use strict';

const { execFileSync, spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { XDisplay, sameImage, gridFrom, differingCells, until } = require('./x_windows.cjs');

const [veldrano, pictureDump, ptyBridge, only] = process.argv.slice(2);
if (!veldrano || !pictureDump || !ptyBridge) {
    console.error('usage: terminals_test.cjs VELDRANO PICTURE_DUMP PTY_BRIDGE [ROW_NAME_PART]');
    process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-terminals-'));
// The emulators' settings and caches in empty folders of the run's own: no user's settings.
const environment = { ...process.env, LC_ALL: 'C.UTF-8', XDG_CONFIG_HOME: path.join(work, 'config'),
                      XDG_CACHE_HOME: path.join(work, 'cache') };
delete environment.TMUX;
delete environment.STY;
let serial = 0;
const children = [];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const quote = (s) => `'${s.replace(/'/g, `'\\''`)}'`;
const installed = (programs) =>
    programs.every((p) => spawnSync('sh', ['-c', `command -v ${p}`]).status === 0);

// ---- The walk: keys, and the pictures compared on the way -------------------------------------

// A key step: text typed character by character, or a named key: its name, as tmux's send-keys,
// xdotool and puppeteer name it, and picture_dump's step.
const text = (s) => ({ text: s, dump: `t:${s}` });
const named = (name, key, xkey, pkey, dump) => ({ name, key, xkey, pkey, dump });
const ENTER = named('Enter', 'Enter', 'Return', 'Enter', 'enter');
const CTRL_T = named('Ctrl+T', 'C-t', 'ctrl+t', ['Control', 't'], 'ctrl:T');
const INSERT = named('Ins', 'IC', 'Insert', 'Insert', 'k:insert');
const DELETE = named('Del', 'DC', 'Delete', 'Delete', 'k:delete');
const HOME = named('Home', 'Home', 'Home', 'Home', 'k:home');
const END = named('End', 'End', 'End', 'End', 'k:end');
const CTRL_LEFT = named('Ctrl+Left', 'C-Left', 'ctrl+Left', ['Control', 'ArrowLeft'], 'k:left:2');
const CTRL_RIGHT = named('Ctrl+Right', 'C-Right', 'ctrl+Right', ['Control', 'ArrowRight'], 'k:right:2');
const CTRL_END = named('Ctrl+End', 'C-End', 'ctrl+End', ['Control', 'End'], 'k:end:2');
const BACKSPACE = named('Backspace', 'BSpace', 'BackSpace', 'Backspace', 'k:backspace');
const TAB = named('Tab', 'Tab', 'Tab', 'Tab', 'k:tab');
const ESC = named('Esc', 'Escape', 'Escape', 'Escape', 'k:escape');
// The editor's control-key twins, for an emulator that keeps the keys above for itself.
const twins = {
    'Ctrl+Left': named('Ctrl+B', 'C-b', 'ctrl+b', ['Control', 'b'], 'ctrl:B'),
    'Ctrl+Right': named('Ctrl+F', 'C-f', 'ctrl+f', ['Control', 'f'], 'ctrl:F'),
    'Ctrl+End': named('Ctrl+E', 'C-e', 'ctrl+e', ['Control', 'e'], 'ctrl:E'),
};

// Keys that an emulator does not yet bring to the program as the keys they are, by the row's
// emulator. The steps that type one are expected to differ on its rows; where such a step shows
// right, the row fails all the same, so that the key comes off this list once it works. (st sent
// Ins, Del and Ctrl+End as ESC [ 4 h, ESC [ P and ESC [ J while keypad transmit was off; with
// smkx it sends the entry's kich1, kdch1 and kEND5, and the list is empty.)
const knownMissingKeys = {};

// Each step: its keys and, where it is one of the pictures the table reports, its name. Every
// step's picture is compared; the program ends with the last one.
const walk = [
    { picture: 'title', keys: [] },
    { picture: 'main menu', keys: [ENTER] },
    { picture: 'the legend', keys: [CTRL_T] },
    { keys: [CTRL_T] },
    { picture: 'a sub-menu', keys: [text('1'), ENTER] },
    { keys: [text('9'), ENTER] },  // matches nothing: back to the main menu
    { keys: [text('3'), ENTER, text('4'), ENTER, text('1.234567890123457e150'), ENTER] },
    { picture: 'a result line wider than 80 columns', keys: [text('9.876543210987654e-150'), ENTER] },
    { picture: 'the screen scrolled at the bottom row', keys: [text('123456789012345678901234567890')] },
    { keys: [ENTER] },
    { picture: '"Redo from start"', keys: [text('4'), ENTER, text('4'), ENTER, text('abc'), ENTER] },
    { keys: [text('10'), ENTER, ENTER] },
    { picture: 'the closing screen', keys: [text('9'), ENTER] },
    { picture: 'the terminal after the program ends', keys: [ENTER], ended: true },
];

// At 80 x 24: the window follows row 25 (the legend switched on and off), and a resize to 25
// rows shows the whole picture.
const windowWalk = [
    { picture: 'title, 24 rows', keys: [] },
    { picture: 'main menu, 24 rows', keys: [ENTER] },
    { picture: 'legend on: rows 2-25', keys: [CTRL_T], top: 2 },
    { picture: 'legend off: rows 1-24', keys: [CTRL_T] },
    { picture: 'resized to 25 rows: whole', keys: [], resize: 25 },
    { picture: 'a sub-menu at 25 rows', keys: [text('1'), ENTER] },
];

// At 80 x 24 where the emulator cannot be resized from here (an X window): the window follows
// row 25, and the end. An emulator that takes the size request grows to 25 rows for the run
// and is given its 24 back at the end.
const xWindowWalk = [
    { picture: 'title, 24 rows', keys: [] },
    { picture: 'main menu, 24 rows', keys: [ENTER] },
    { picture: 'legend on: rows 2-25', keys: [CTRL_T], top: 2 },
    { picture: 'legend off: rows 1-24', keys: [CTRL_T] },
    { picture: 'the closing screen, 24 rows', keys: [text('9'), ENTER] },
    { picture: 'the terminal after the program ends, 24 rows', keys: [ENTER], ended: true },
];

// The editing keys on a prompt's line. Each check after the first begins with Esc, which
// deletes the line, so that one key that goes wrong spoils only its own check; Esc is a step of
// its own, as a key typed at once after it would make the two Alt with that key.
const editWalk = [
    { keys: [] },
    { keys: [ENTER, text('3'), ENTER, text('4'), ENTER] },
    { picture: 'typed', keys: [text('12 345 678')] },
    { picture: 'Home, Ins: insert mode', keys: [HOME, INSERT, text('ab')] },
    ...[['Del', [text('12 345'), HOME, DELETE]],
        ['End, Backspace', [text('12 345'), HOME, text('9'), END, BACKSPACE]],
        ['Ctrl+Left', [text('12 345 678'), CTRL_LEFT, CTRL_LEFT, text('x')]],
        ['Ctrl+Right', [text('12 345 678'), HOME, CTRL_RIGHT, text('y')]],
        ['Ctrl+End', [text('12 345 678'), HOME, CTRL_RIGHT, CTRL_END]],
        ['Tab', [text('12'), TAB, text('z')]],
    ].flatMap(([picture, keys]) => [{ keys: [ESC] }, { picture, keys }]),
    { picture: 'Esc', keys: [ESC] },
];

// The keys as the row types them: the twins where the emulator keeps a key for itself.
const keysOf = (row, keys) => keys.map((k) => (row.twins && k.name && twins[k.name]) || k);

// The program's own picture after the keys of the steps up to `index`.
const pictureCache = new Map();
function expectedPicture(row, steps, index) {
    const args = [];
    for (let i = 0; i <= index; ++i) for (const k of keysOf(row, steps[i].keys)) args.push(k.dump);
    const key = args.join('\u0000');
    if (!pictureCache.has(key)) {
        const out = execFileSync(pictureDump, args, { encoding: 'utf8' });
        pictureCache.set(key, JSON.parse(out));
    }
    return pictureCache.get(key);
}

// ---- Cells --------------------------------------------------------------------------------------

// A cell as a terminal shows it: glyph, colours (-1 default, 0-255 palette, 'rgb' direct),
// bold, blink.
const blankCell = () => ({ ch: ' ', fg: -1, bg: -1, bold: false, blink: false });
const screenOf = (rows) => Array.from({ length: rows }, () => Array.from({ length: 80 }, blankCell));
const pcToTerminal = [0, 4, 2, 6, 1, 5, 3, 7];

// The picture as the terminal type shows it: 'sixteen' colours (bright ones as 8-15), 'eight'
// (bright as bold), 'none' (default colours, bright as bold).
function expectedScreen(picture, colours, top, rows) {
    const screen = screenOf(rows);
    for (let r = 0; r < rows; ++r) {
        const glyphs = Array.from(picture.rows[r + top - 1]);
        const attributes = picture.attributes[r + top - 1];
        for (let c = 0; c < 80; ++c) {
            const a = parseInt(attributes.substr(2 * c, 2), 16);
            const fg = a & 15;
            const cell = screen[r][c];
            cell.ch = glyphs[c];
            cell.blink = (a & 0x80) !== 0;
            if (colours === 'none') {
                cell.bold = (fg & 8) !== 0;
            } else {
                cell.fg = pcToTerminal[fg & 7] + (colours === 'sixteen' ? fg & 8 : 0);
                cell.bold = colours !== 'sixteen' && (fg & 8) !== 0;
                cell.bg = pcToTerminal[(a >> 4) & 7];
            }
        }
    }
    const cursor = { ...picture.cursor, row: picture.cursor.row - (top - 1) };
    if (cursor.row < 1) cursor.visible = false;
    return { screen, cursor };
}

// After the program: its last picture stays; the shell's "$ " follows at the start of the line
// below the last one written from the cursor's row on, in the terminal's default colours.
function afterTheEnd(expected, picture) {
    const rows = expected.screen.length;
    const from = picture.cursor.visible ? picture.cursor.row : 1;
    let last = 0;
    for (let r = from; r <= rows; ++r) if (expected.screen[r - 1].some((c) => c.ch !== ' ')) last = r;
    let row = last === 0 ? from : last + 1;
    if (row > rows) {
        expected.screen.shift();
        const line = Array.from({ length: 80 }, blankCell);
        for (const cell of line) cell.bg = expected.screen[0][0].bg;  // the terminal's erase
        expected.screen.push(line);
        row = rows;
    }
    expected.screen[row - 1][0] = { ...blankCell(), ch: '$' };
    expected.screen[row - 1][1] = blankCell();
    expected.cursor = { row, column: 3, visible: true };
    return expected;
}

function sameCell(want, got) {
    if (want.ch !== got.ch || (got.bg !== undefined && want.bg !== got.bg)) return false;
    if (want.ch === ' ') return true;
    return want.fg === got.fg && want.bold === got.bold && want.blink === got.blink;
}

const describe = (c) =>
    `'${c.ch}' fg ${c.fg} bg ${c.bg}${c.bold ? ' bold' : ''}${c.blink ? ' blink' : ''}`;

// The differences, at most five cells and the cursor; empty when the terminal shows it all.
function differences(expected, got, withCursor) {
    const out = [];
    let count = 0;
    for (let r = 0; r < expected.screen.length; ++r)
        for (let c = 0; c < 80; ++c) {
            const want = expected.screen[r][c];
            const have = (got.screen[r] || [])[c] || blankCell();
            if (!sameCell(want, have) && ++count <= 5)
                out.push(`cell ${r + 1},${c + 1}: want ${describe(want)}, got ${describe(have)}`);
        }
    if (count > 5) out.push(`... ${count} cells differ`);
    if (withCursor) {
        const w = expected.cursor;
        const g = got.cursor;
        if (w.visible !== g.visible || (w.visible && (w.row !== g.row || w.column !== g.column)))
            out.push(`cursor: want ${w.visible ? `${w.row},${w.column}` : 'hidden'}, got ` +
                     `${g.visible ? `${g.row},${g.column}` : 'hidden'}`);
        // Where the emulator tells the shape: an underline while overwriting, a block (for the
        // lower half of the cell) while inserting.
        else if (w.visible && g.shape !== undefined && w.shape !== undefined &&
                 g.shape !== (w.shape === 'insert' ? 'block' : 'underline'))
            out.push(`cursor: want the shape for ${w.shape}, got ${g.shape}`);
    }
    return out;
}

// Cells from text with SGR sequences (tmux's capture-pane -e, xterm's print-screen). unread: the
// cells after a line's end are marked as of unknown background (xterm prints a line only up to
// its last glyph).
function parseSgrText(lines, rows, unread = false) {
    const screen = screenOf(rows);
    if (unread) for (const line of screen) for (const cell of line) cell.bg = undefined;
    let pen = blankCell();
    for (let r = 0; r < rows && r < lines.length; ++r) {
        let c = 0;
        const line = lines[r];
        for (let i = 0; i < line.length;) {
            if (line[i] === '\x1b' && line[i + 1] === '[') {
                const end = line.slice(i + 2).search(/[@-~]/);
                const body = line.substr(i + 2, end);
                const final = line[i + 2 + end];
                i += 3 + end;
                if (final === 'm') pen = applySgr(pen, body);
                continue;
            }
            if (line[i] === '\x1b') {  // ESC # 5 and the like
                i += 3;
                continue;
            }
            const code = line.codePointAt(i);
            const ch = String.fromCodePoint(code);
            i += ch.length;
            if (code < 0x20) continue;
            if (c < 80) screen[r][c++] = { ...pen, ch };
        }
    }
    return screen;
}

function applySgr(pen, body) {
    const p = { ...pen };
    const codes = body === '' ? [0] : body.split(/[;:]/).map((s) => (s === '' ? 0 : Number(s)));
    for (let i = 0; i < codes.length; ++i) {
        const n = codes[i];
        if (n === 0) Object.assign(p, { fg: -1, bg: -1, bold: false, blink: false });
        else if (n === 1) p.bold = true;
        else if (n === 22) p.bold = false;
        else if (n === 5) p.blink = true;
        else if (n === 25) p.blink = false;
        else if (n >= 30 && n <= 37) p.fg = n - 30;
        else if (n === 39) p.fg = -1;
        else if (n >= 40 && n <= 47) p.bg = n - 40;
        else if (n === 49) p.bg = -1;
        else if (n >= 90 && n <= 97) p.fg = n - 90 + 8;
        else if (n >= 100 && n <= 107) p.bg = n - 100 + 8;
        else if (n === 38 || n === 48) {
            const key = n === 38 ? 'fg' : 'bg';
            if (codes[i + 1] === 5) {
                p[key] = codes[i + 2];
                i += 2;
            } else if (codes[i + 1] === 2) {
                p[key] = 'rgb';
                i += codes.length - i > 5 && body.includes('::') ? 5 : 4;
            }
        }
    }
    return p;
}

// ---- tmux ---------------------------------------------------------------------------------------

class Tmux {
    constructor(name, config) {
        this.socket = `veldrano-${name}-${process.pid}-${++serial}`;
        this.config = path.join(work, `${this.socket}.conf`);
        fs.writeFileSync(this.config, `set -g status off\n${config || ''}`);
    }
    run(...args) {
        const r = spawnSync('tmux', ['-L', this.socket, '-f', this.config, ...args],
                            { env: environment, encoding: 'utf8' });
        return r.stdout || '';
    }
    start(columns, rows, command) {
        this.run('new-session', '-d', '-s', 't', '-x', String(columns), '-y', String(rows), command);
    }
    attachCommand() {
        return `tmux -L ${this.socket} -f ${this.config} attach -t t`;
    }
    send(keys) {
        for (const k of keys) {
            if (k.text !== undefined) this.run('send-keys', '-t', 't', '-l', k.text);
            else this.run('send-keys', '-t', 't', k.key);
        }
    }
    // Cells and cursor of the pane.
    read(rows) {
        const lines = this.run('capture-pane', '-p', '-e', '-N', '-t', 't').split('\n');
        const [x, y, flag] = this.run('display-message', '-p', '-t', 't',
                                      '#{cursor_x} #{cursor_y} #{cursor_flag}').trim().split(' ');
        return {
            screen: parseSgrText(lines, rows),
            cursor: { row: Number(y) + 1, column: Number(x) + 1, visible: flag === '1' },
        };
    }
    kill() {
        this.run('kill-server');
    }
}

// ---- The emulators: each gives send(keys), read(rows), resize(rows), finish() ----------------

const shellAfter = `; printf '$ '; exec sleep 600`;

// The program in an inner tmux (default-terminal and TERM of the row), read through an outer
// tmux-256color client.
// With `wrap`, the program runs inside that multiplexer (dvtm) in the inner pane.
function tmuxEmulator(row) {
    const inner = new Tmux('inner', `set -g default-terminal ${row.defaultTerminal}\n`);
    const outer = new Tmux('outer', 'set -g default-terminal tmux-256color\n');
    const term = row.term ? `TERM=${row.term} ` : '';
    const command = `${term}${quote(veldrano)}${shellAfter}`;
    inner.start(80, row.rows, row.wrap ? `${row.wrap} ${quote(command)}` : command);
    outer.start(80, row.rows, inner.attachCommand());
    return {
        send: (keys) => inner.send(keys),
        read: (rows) => outer.read(rows),
        resize: (rows) => outer.run('resize-window', '-t', 't', '-x', '80', '-y', String(rows)),
        finish: () => {
            outer.kill();
            inner.kill();
        },
    };
}

// The program in GNU screen (its `term` or a TERM forced inside), in an outer tmux-256color pane.
function screenEmulator(row) {
    const rc = path.join(work, `screenrc-${++serial}`);
    fs.writeFileSync(rc, `startup_message off\n${row.screenTerm ? `term ${row.screenTerm}\n` : ''}`);
    const session = `veldrano-${process.pid}-${serial}`;
    const term = row.term ? `TERM=${row.term} ` : '';
    const outer = new Tmux('screen', 'set -g default-terminal tmux-256color\n');
    outer.start(80, row.rows, `screen -c ${rc} -S ${session} sh -c ${quote(`${term}${quote(veldrano)}${shellAfter}`)}`);
    return {
        send: (keys) => outer.send(keys),
        read: (rows) => outer.read(rows),
        resize: () => {},
        finish: () => {
            spawnSync('screen', ['-S', session, '-X', 'quit'], { env: environment });
            outer.kill();
        },
    };
}

// The program's bytes from a pty of 80 x rows (a tmux pane, its output piped to a file) fed to
// a headless xterm.js Terminal, whose buffer is read back.
function xtermJsEmulator(row) {
    const { Terminal } = require('@xterm/headless');
    const terminal = new Terminal({ cols: 80, rows: row.rows, allowProposedApi: true });
    const bytesFile = path.join(work, `xtermjs-${++serial}.bytes`);
    fs.writeFileSync(bytesFile, '');
    const pane = new Tmux('xtermjs');
    pane.start(80, row.rows, `tmux -L ${pane.socket} wait-for go; TMUX= TERM=${row.term} ` +
                              `${quote(veldrano)}${shellAfter}`);
    pane.run('pipe-pane', '-o', '-t', 't', `cat >> ${bytesFile}`);
    pane.run('wait-for', '-S', 'go');
    let fed = 0;
    const feed = () => new Promise((resolve) => {
        const bytes = fs.readFileSync(bytesFile);
        const fresh = bytes.subarray(fed);
        fed = bytes.length;
        terminal.write(fresh, resolve);
    });
    return {
        send: (keys) => pane.send(keys),
        read: async (rows) => {
            await feed();
            const buffer = terminal.buffer.active;
            const screen = screenOf(rows);
            for (let r = 0; r < rows; ++r) {
                const line = buffer.getLine(buffer.baseY + r);
                for (let c = 0; c < 80 && line; ++c) {
                    const cell = line.getCell(c);
                    const colour = (isDefault, isPalette, isRgb, value) =>
                        isDefault ? -1 : isPalette ? value : isRgb ? 'rgb' : -1;
                    screen[r][c] = {
                        ch: cell.getChars() || ' ',
                        fg: colour(cell.isFgDefault(), cell.isFgPalette(), cell.isFgRGB(), cell.getFgColor()),
                        bg: colour(cell.isBgDefault(), cell.isBgPalette(), cell.isBgRGB(), cell.getBgColor()),
                        bold: cell.isBold() !== 0,
                        blink: cell.isBlink() !== 0,
                    };
                }
            }
            // The cursor's visibility is not in the public interface.
            const hidden = terminal._core.coreService.isCursorHidden;
            return {
                screen,
                cursor: { row: buffer.cursorY + 1, column: buffer.cursorX + 1, visible: !hidden },
            };
        },
        resize: async (rows) => {
            await sleep(300);
            await feed();
            terminal.resize(80, rows);
            pane.run('resize-window', '-t', 't', '-x', '80', '-y', String(rows));
        },
        finish: () => pane.kill(),
    };
}

// A real xterm under Xvfb: keys through xdotool, the screen read back with xterm's print-screen
// (media copy, CSI i, written to the program's terminal from outside), its attributes as SGR
// sequences (printAttributes 2). The print carries no cursor, and each line ends at its last
// glyph: the background of the blanks after it is not read.
function xtermEmulator(row) {
    const x = new XDisplay(children, environment);
    const printFile = path.join(work, `xterm-${++serial}.print`);
    const ttyFile = path.join(work, `xterm-${serial}.tty`);
    let env = null;
    let xterm = null;
    let window = null;
    const start = async () => {
        await x.start();
        env = x.env;
        xterm = spawn('xterm', [
            '-geometry', `80x${row.rows}`, '-tn', row.term,
            '-xrm', `XTerm*printerCommand: cat >> ${printFile}`,
            '-xrm', 'XTerm*printAttributes: 2', '-xrm', 'XTerm*allowSendEvents: true',
            '-e', 'sh', '-c', `tty > ${ttyFile}; ${quote(veldrano)}${shellAfter}`,
        ], { env, stdio: 'ignore' });
        children.push(xterm);
        for (let i = 0; i < 200 && !window; ++i) {
            const found = spawnSync('xdotool', ['search', '--pid', String(xterm.pid)],
                                    { env, encoding: 'utf8' }).stdout.trim().split('\n')[0];
            if (found && fs.existsSync(ttyFile) && fs.readFileSync(ttyFile, 'utf8').trim()) window = found;
            else await sleep(50);
        }
    };
    const started = start();
    return {
        send: async (keys) => {
            await started;
            for (const k of keys) {
                if (k.text !== undefined) {
                    spawnSync('xdotool', ['type', '--window', window, '--delay', '5', k.text], { env });
                } else {
                    spawnSync('xdotool', ['key', '--window', window, k.xkey], { env });
                }
            }
        },
        read: async (rows) => {
            await started;
            fs.writeFileSync(printFile, '');
            fs.writeFileSync(fs.readFileSync(ttyFile, 'utf8').trim(), '\x1b[i');
            let printed = '';
            for (let i = 0; i < 40; ++i) {
                await sleep(25);
                printed = fs.readFileSync(printFile, 'utf8');
                if ((printed.match(/\n/g) || []).length >= rows) break;
            }
            const lines = printed.split('\n').map((l) => l.replace(/\r$/, ''));
            return { screen: parseSgrText(lines, rows, true), cursor: null };
        },
        resize: () => {},
        finish: async () => {
            if (xterm) xterm.kill();
            await x.close();
        },
    };
}

// Keys typed as X key events into the window that has the focus.
async function typeIntoX(x, keys) {
    for (const k of keys) {
        if (k.text !== undefined) await x.type(k.text);
        else await x.key(k.xkey);
    }
}

// kitty under Xvfb: keys through xdotool, the screen read back by its remote control (get-text
// with the SGR attributes of every cell, the cursor's place, visibility and shape at the end).
function kittyEmulator(row) {
    const x = new XDisplay(children, environment);
    const socket = path.join(work, `kitty-${++serial}.socket`);
    const started = (async () => {
        await x.start();
        await x.open('kitty', [
            '--config', 'NONE', '-o', 'remember_window_size=no', '-o', 'allow_remote_control=yes',
            '--listen-on', `unix:${socket}`, '-o', 'initial_window_width=80c',
            '-o', `initial_window_height=${row.rows}c`, 'sh', '-c', `${quote(veldrano)}${shellAfter}`,
        ]);
    })();
    return {
        send: async (keys) => {
            await started;
            await typeIntoX(x, keys);
        },
        read: async (rows) => {
            await started;
            const r = spawnSync('kitty', ['@', '--to', `unix:${socket}`, 'get-text', '--extent', 'screen',
                                          '--ansi', '--add-cursor'], { env: x.env, encoding: 'utf8' });
            const out = r.stdout || '';
            const visible = /\x1b\[\?25([hl])(?!.*\x1b\[\?25[hl])/s.exec(out);
            const place = /\x1b\[(\d+);(\d+)H(?!.*\x1b\[\d+;\d+H)/s.exec(out);
            const shape = /\x1b\[(\d+) q(?!.*\x1b\[\d+ q)/s.exec(out);
            const shapes = ['block', 'block', 'block', 'underline', 'underline', 'bar', 'bar'];
            return {
                screen: parseSgrText(out.split('\n'), rows),
                cursor: {
                    row: place ? Number(place[1]) : 0,
                    column: place ? Number(place[2]) : 0,
                    visible: !!visible && visible[1] === 'h',
                    // kitty 0.26.5 names every shape set but its own default.
                    shape: shape ? shapes[Number(shape[1])] : 'its default',
                },
            };
        },
        resize: () => {},
        finish: () => x.close(),
    };
}

// The bytes that paint a screen of expected cells with nothing but cursor moves, SGR colours
// and text, and put the cursor where it is expected (or hide it).
function paintBytes(expected) {
    let out = '\x1b[0m\x1b[?25l';
    let pen = '';
    expected.screen.forEach((line, r) => {
        out += `\x1b[${r + 1};1H`;
        for (const cell of line) {
            const codes = ['0'];
            if (cell.bold) codes.push('1');
            if (cell.blink) codes.push('5');
            if (cell.fg !== -1) codes.push(cell.fg < 8 ? `3${cell.fg}` : `9${cell.fg - 8}`);
            if (cell.bg !== -1) codes.push(cell.bg < 8 ? `4${cell.bg}` : `10${cell.bg - 8}`);
            const sgr = `\x1b[${codes.join(';')}m`;
            if (sgr !== pen) out += sgr;
            pen = sgr;
            out += cell.ch;
        }
    });
    out += '\x1b[0m';
    if (expected.cursor.visible) out += `\x1b[${expected.cursor.row};${expected.cursor.column}H\x1b[?25h`;
    return out;
}

// An emulator read back by screenshot: the program in one window, and in another window of the
// same emulator (each on an Xvfb of its own) a painter that draws the expected cells with
// paintBytes, so that the emulator's own palette and font are on both sides. The two windows'
// pixels are compared cell by cell, but for the cell of the expected cursor (its shape and
// blinking are the emulator's). The cell grid is found once, from the painter's window with two
// cells marked. The painter window is asked for the size the expected screen has (an emulator
// that takes the size request, where the program's window grows to 25 rows and shrinks back).
function screenshotEmulator(row) {
    const real = new XDisplay(children, environment);
    const painter = new XDisplay(children, environment);
    const paintFile = path.join(work, `paint-${++serial}`);
    fs.writeFileSync(paintFile, '');
    let grid = null;
    let painterRows = row.rows;
    let painted = null;  // the paint bytes last written
    // The painter's picture once it is stable: two shots in a row alike (but for the cursor's
    // cell) and, where `before` is given, unlike it.
    const settled = async (rows, mask, before) => until(async () => {
        const a = await painter.shot();
        await sleep(50);
        const b = await painter.shot();
        if (!a || !b || a.width !== b.width || a.height !== b.height) return null;
        if (grid && differingCells(a, b, grid, rows, mask).length > 0) return null;
        if (!grid && !sameImage(a, b)) return null;
        if (before && sameImage(b, before)) return null;
        return b;
    }, 'the painter window to settle');
    const paint = async (expected) => {
        const bytes = paintBytes(expected);
        if (bytes === painted) return;
        const rows = expected.screen.length;
        const before = await painter.shot();
        if (rows !== painterRows) {
            fs.appendFileSync(paintFile, `\x1b[8;${rows};80t`);
            await until(async () => {
                const now = await painter.shot();
                return now && now.height !== before.height;
            }, `the painter window to take ${rows} rows`);
            painterRows = rows;
        }
        fs.appendFileSync(paintFile, bytes);
        painted = bytes;
        const mask = expected.cursor.visible ? expected.cursor : null;
        await settled(rows, mask);
    };
    const started = (async () => {
        await Promise.all([real.start(), painter.start()]);
        await Promise.all([
            real.open(...row.command(row.rows, `${quote(veldrano)}${shellAfter}`)),
            painter.open(...row.command(row.rows, `stty raw -echo; exec tail -c +1 -f ${paintFile}`)),
        ]);
        const blank = { screen: screenOf(row.rows), cursor: { visible: false } };
        fs.appendFileSync(paintFile, paintBytes(blank));
        const blankShot = await settled(row.rows, null);
        const marked = { screen: screenOf(row.rows), cursor: { visible: false } };
        marked.screen[0][0].bg = 1;
        marked.screen[row.rows - 1][79].bg = 1;
        fs.appendFileSync(paintFile, paintBytes(marked));
        grid = gridFrom(blankShot, await settled(row.rows, null, blankShot), row.rows);
    })();
    return {
        send: async (keys) => {
            await started;
            await real.focus();
            await typeIntoX(real, keys);
        },
        compare: async (expected, limitMs) => {
            await started;
            await paint(expected);
            const mask = expected.cursor.visible ? expected.cursor : null;
            const rows = expected.screen.length;
            const want = await painter.shot();
            let diff = [];
            const deadline = Date.now() + limitMs;
            do {
                const got = await real.shot();
                if (!got || got.width !== want.width || got.height !== want.height) {
                    diff = [`window of ${got ? `${got.width} x ${got.height}` : 'no'} pixels, ` +
                            `want ${want.width} x ${want.height} (${rows} rows)`];
                } else {
                    const cells = differingCells(want, got, grid, rows, mask);
                    diff = cells.slice(0, 5).map((c) => {
                        const e = expected.screen[c.row - 1][c.column - 1];
                        return `cell ${c.row},${c.column}: want ${describe(e)}, the pixels differ`;
                    });
                    if (cells.length > 5) diff.push(`... ${cells.length} cells differ`);
                }
                if (diff.length === 0) break;
                await sleep(50);
            } while (Date.now() < deadline);
            return diff;
        },
        resize: () => {},
        finish: () => Promise.all([real.close(), painter.close()]),
    };
}

// xterm.js (@xterm/xterm) on a page in headless Chromium, joined to a pseudo-terminal
// (veldrano_pty_bridge) as a terminal page is: the browser's key events through xterm.js's
// onData to the terminal, the program's output written into the page's terminal. Its buffer is
// read back in the page.
function browserXtermEmulator(row) {
    let browser = null;
    let page = null;
    let bridge = null;
    let writing = Promise.resolve();
    const profile = fs.mkdtempSync(path.join(work, 'chromium-'));
    const started = (async () => {
        const puppeteer = require('puppeteer-core');
        const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
        if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
        browser = await puppeteer.launch({ executablePath: process.env.VELDRANO_CHROMIUM || '/usr/bin/chromium',
                                           headless: true, args, ignoreDefaultArgs: ['--user-data-dir'] });
        page = await browser.newPage();
        await page.setContent('<!doctype html><html><head><meta charset="utf-8"><title>terminal</title>' +
                              '</head><body><div id="terminal"></div></body></html>');
        await page.addStyleTag({ path: require.resolve('@xterm/xterm/css/xterm.css') });
        await page.addScriptTag({ path: require.resolve('@xterm/xterm/lib/xterm.js') });
        await page.exposeFunction('typed', (data) => bridge.stdin.write(data));
        await page.exposeFunction('typedBinary', (data) => bridge.stdin.write(Buffer.from(data, 'latin1')));
        await page.evaluate((rows) => {
            window.term = new Terminal({ cols: 80, rows });
            window.term.open(document.getElementById('terminal'));
            window.term.onData((d) => window.typed(d));
            window.term.onBinary((d) => window.typedBinary(d));
            window.term.focus();
        }, row.rows);
        bridge = spawn(ptyBridge, [String(row.rows), '80', 'sh', '-c', `${quote(veldrano)}${shellAfter}`],
                       { env: { ...environment, TERM: row.term }, stdio: ['pipe', 'pipe', 'ignore', 'pipe'] });
        children.push(bridge);
        bridge.stdout.on('data', (chunk) => {
            const b64 = chunk.toString('base64');
            writing = writing.then(() => page.evaluate((data) => new Promise((resolve) => {
                const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
                window.term.write(bytes, resolve);
            }), b64));
        });
    })();
    return {
        send: async (keys) => {
            await started;
            for (const k of keys) {
                if (k.text !== undefined) {
                    await page.keyboard.type(k.text, { delay: 5 });
                } else if (Array.isArray(k.pkey)) {
                    await page.keyboard.down(k.pkey[0]);
                    await page.keyboard.press(k.pkey[1]);
                    await page.keyboard.up(k.pkey[0]);
                } else {
                    await page.keyboard.press(k.pkey);
                }
            }
        },
        read: async (rows) => {
            await started;
            await writing;
            return page.evaluate((rows) => {
                const buffer = window.term.buffer.active;
                const colour = (isDefault, isPalette, isRgb, value) =>
                    isDefault ? -1 : isPalette ? value : isRgb ? 'rgb' : -1;
                const screen = [];
                for (let r = 0; r < rows; ++r) {
                    const line = buffer.getLine(buffer.baseY + r);
                    const cells = [];
                    for (let c = 0; c < 80; ++c) {
                        const cell = line && line.getCell(c);
                        cells.push(!cell ? { ch: ' ', fg: -1, bg: -1, bold: false, blink: false } : {
                            ch: cell.getChars() || ' ',
                            fg: colour(cell.isFgDefault(), cell.isFgPalette(), cell.isFgRGB(), cell.getFgColor()),
                            bg: colour(cell.isBgDefault(), cell.isBgPalette(), cell.isBgRGB(), cell.getBgColor()),
                            bold: cell.isBold() !== 0,
                            blink: cell.isBlink() !== 0,
                        });
                    }
                    screen.push(cells);
                }
                // The cursor's visibility is not in the public interface.
                const hidden = window.term._core.coreService.isCursorHidden;
                return { screen, cursor: { row: buffer.cursorY + 1, column: buffer.cursorX + 1, visible: !hidden } };
            }, rows);
        },
        resize: async (rows) => {
            await started;
            await sleep(300);
            await writing;
            await page.evaluate((rows) => window.term.resize(80, rows), rows);
            bridge.stdio[3].write(`${rows} 80\n`);
        },
        finish: async () => {
            if (bridge && bridge.exitCode === null) bridge.kill();
            if (browser) await browser.close().catch(() => {});
        },
    };
}

// The X emulators read by screenshot: how each is started at 80 x rows with a command. st is
// given its font by name: its default, Liberation Mono, falls back to whatever fontconfig has
// (Nimbus Mono PS once a browser's fonts are installed), whose 'm' inks a pixel into the next
// cell, so that the program's picture and the painter's, drawn in other runs of text, differ
// there (measured: cell 5,41 of the main menu). DejaVu Sans Mono at 12 pixels stays in its cells.
const xTerminals = {
    alacritty: (rows, command) => ['alacritty', ['-o', 'window.dimensions.columns=80', '-o',
        `window.dimensions.lines=${rows}`, '-e', 'sh', '-c', command]],
    st: (rows, command) => ['stterm', ['-f', 'DejaVu Sans Mono:pixelsize=12', '-g', `80x${rows}`,
        '-e', 'sh', '-c', command]],
    'rxvt-unicode': (rows, command) => ['urxvt', ['+sb', '-geometry', `80x${rows}`, '-e', 'sh', '-c', command]],
    'xfce4-terminal': (rows, command) => ['xfce4-terminal', ['--disable-server', '--hide-menubar',
        '--hide-toolbar', '--hide-scrollbar', `--geometry=80x${rows}`, '-x', 'sh', '-c', command]],
};

// ---- The table ----------------------------------------------------------------------------------

const xNeeds = ['Xvfb', 'xdotool', 'xdpyinfo', 'xwd'];

// An emulator's rows: the walk at 80 x 25, its window at 80 x 24 (`window`: a walk of its own,
// for an emulator that can be resized from here) and the editing keys. An emulator that takes
// the size request (`grows`) shows 25 rows at 80 x 24 until the end. Its colours: 16 (every
// emulator here has an entry of 256 colours).
const emulatorRows = (name, base) => [
    { colours: 'sixteen', ...base, name },
    { colours: 'sixteen', ...base, name: `${name}, 80 x 24`, rows: 24, walk: base.window || xWindowWalk },
    { colours: 'sixteen', ...base, name: `${name}, editing keys`, walk: editWalk },
];

const rows = [
    ...[['xterm-256color', 'sixteen'], ['xterm', 'eight'], ['tmux-256color', 'sixteen'],
        ['screen-256color', 'sixteen'], ['screen', 'eight']].map(([t, colours]) => (
        { name: `tmux, default-terminal ${t}`, make: tmuxEmulator, defaultTerminal: t, colours })),
    ...[['vt100', 'none'], ['linux', 'eight'], ['rxvt-unicode-256color', 'sixteen'],
        ['xterm-direct', 'eight']].map(([t, colours]) => (
        { name: `tmux, TERM=${t} inside`, make: tmuxEmulator, defaultTerminal: 'tmux-256color', term: t, colours })),
    { name: 'GNU screen, term screen', make: screenEmulator, screenTerm: 'screen', colours: 'eight', needs: ['screen'] },
    { name: 'GNU screen, term screen-256color', make: screenEmulator, screenTerm: 'screen-256color', colours: 'sixteen', needs: ['screen'] },
    { name: 'GNU screen, TERM=xterm-256color inside', make: screenEmulator, term: 'xterm-256color', colours: 'sixteen', needs: ['screen'] },
    { name: 'xterm.js, TERM=xterm-256color', make: xtermJsEmulator, term: 'xterm-256color', colours: 'sixteen' },
    { name: 'xterm 379 under Xvfb, TERM=xterm-256color', make: xtermEmulator, term: 'xterm-256color', colours: 'sixteen', needs: ['xterm', 'Xvfb', 'xdotool', 'xdpyinfo'], noCursor: true },
    { name: 'tmux 80 x 24, default-terminal tmux-256color', make: tmuxEmulator, defaultTerminal: 'tmux-256color', colours: 'sixteen', rows: 24, walk: windowWalk },
    { name: 'xterm.js 80 x 24, TERM=xterm-256color', make: xtermJsEmulator, term: 'xterm-256color', colours: 'sixteen', rows: 24, walk: windowWalk },
    ...emulatorRows('kitty 0.26 under Xvfb (remote control)', { make: kittyEmulator, family: 'kitty', needs: ['kitty', ...xNeeds] }),
    ...emulatorRows('xterm.js in Chromium on a pty, TERM=xterm-256color', {
        make: browserXtermEmulator, family: 'xterm.js', term: 'xterm-256color', window: windowWalk, needs: ['chromium'] }),
    // Of the X emulators at 80 x 24, rxvt-unicode 9.30 and xfce4-terminal 1.0.4 take the size
    // request (`grows`); alacritty 0.11 and st 0.9 keep their size, and kitty 0.26.5 logs
    // "Escape codes to resize text area are not supported".
    ...emulatorRows('alacritty 0.11 by screenshot', { make: screenshotEmulator, family: 'alacritty', command: xTerminals.alacritty, needs: ['alacritty', ...xNeeds] }),
    ...emulatorRows('st 0.9 by screenshot', { make: screenshotEmulator, family: 'st', command: xTerminals.st, needs: ['stterm', ...xNeeds] }),
    ...emulatorRows('rxvt-unicode 9.30 by screenshot', { make: screenshotEmulator, family: 'rxvt-unicode', command: xTerminals['rxvt-unicode'], grows: true, needs: ['urxvt', ...xNeeds] }),
    ...emulatorRows('xfce4-terminal 1.0 (VTE) by screenshot', { make: screenshotEmulator, family: 'xfce4-terminal', command: xTerminals['xfce4-terminal'], grows: true, needs: ['xfce4-terminal', ...xNeeds] }),
    // dvtm 0.15 keeps Ctrl+Left, Ctrl+Right and Ctrl+End for itself (typed here, those three
    // checks differ): the editor's twins are typed.
    ...emulatorRows('dvtm in a tmux pane (Ctrl+B, Ctrl+F, Ctrl+E)', {
        make: tmuxEmulator, family: 'dvtm', wrap: 'dvtm', defaultTerminal: 'tmux-256color', twins: true, window: windowWalk, needs: ['dvtm'] }),
];

// The keys of the step that the row's emulator does not yet bring to the program.
const missingKeys = (row, keys) =>
    keys.filter((k) => k.name && (knownMissingKeys[row.family] || []).includes(k.name)).map((k) => k.name);

async function runRow(row) {
    row.rows = row.rows || 25;
    const steps = row.walk || walk;
    const emulator = row.make(row);
    const results = [];
    let height = row.rows;
    try {
        for (let i = 0; i < steps.length; ++i) {
            const step = steps[i];
            if (step.resize) {
                await emulator.resize(step.resize);
                height = step.resize;
            }
            const keys = keysOf(row, step.keys);
            await emulator.send(keys);
            const picture = expectedPicture(row, steps, i);
            const shown = row.grows && !step.ended ? screenRowsOf(25) : screenRowsOf(height);
            const top = shown === 24 ? step.top || 1 : 1;
            let expected = expectedScreen(picture, row.colours, top, shown);
            if (step.ended) expected = afterTheEnd(expected, picture);
            const known = missingKeys(row, keys);
            // A step expected to differ is given less time to show right.
            const limitMs = known.length > 0 ? 3000 : 10000;
            let diff = [];
            if (emulator.compare) {
                diff = await emulator.compare(expected, limitMs);
            } else {
                for (const deadline = Date.now() + limitMs; ;) {
                    const got = await emulator.read(expected.screen.length);
                    diff = differences(expected, got, !row.noCursor);
                    if (diff.length === 0 || Date.now() > deadline) break;
                    await sleep(50);
                }
            }
            results.push({ picture: step.picture || `(step ${i + 1})`, diff, known, reported: !!step.picture });
            // The walk is lost: a step between the pictures, or two pictures in a row, wrong
            // where they were not expected to be.
            const wrong = (r) => r && r.diff.length > 0 && r.known.length === 0;
            const previous = results[results.length - 2];
            if (wrong(results[results.length - 1]) && (!step.picture || wrong(previous))) break;
        }
    } finally {
        await emulator.finish();
    }
    return results;
}

const screenRowsOf = (height) => (height === 24 ? 24 : 25);

// A step's outcome: right, wrong, expected to be wrong (a known missing key) and so, or shown
// right although a key was known to be missing.
function outcomeOf(result) {
    if (result.known.length === 0) return result.diff.length === 0 ? 'ok' : 'FAILED';
    return result.diff.length > 0 ? `differs as known (${result.known.join(', ')} missing)`
        : `FAILED: shows right, so take ${result.known.join(', ')} off knownMissingKeys`;
}
const isBad = (result) => outcomeOf(result).startsWith('FAILED');

(async () => {
    const started = Date.now();
    const chosen = rows.filter((r) => !only || r.name.includes(only));
    let passed = 0;
    const failures = [];
    // Rows side by side: most of the time goes into waiting for the emulators.
    const queue = [...chosen];
    const outcomes = new Map();
    const worker = async () => {
        for (let row = queue.shift(); row; row = queue.shift()) {
            if (row.needs && !installed(row.needs)) {
                outcomes.set(row, null);
                continue;
            }
            try {
                outcomes.set(row, await runRow(row));
            } catch (error) {
                outcomes.set(row, [{ picture: 'running', diff: [String(error.stack || error)], known: [], reported: true }]);
            }
        }
    };
    const side = Math.min(4, Math.max(2, os.cpus().length - 1));
    await Promise.all(Array.from({ length: side }, worker));
    for (const row of chosen) {
        const results = outcomes.get(row);
        if (results === null) {
            console.log(`SKIP  ${row.name}: one of ${row.needs.join(', ')} is not installed`);
            continue;
        }
        const bad = results.filter(isBad);
        const shown = results.filter((r) => r.reported || r.diff.length > 0);
        console.log(`${bad.length === 0 ? 'ok  ' : 'FAIL'}  ${row.name}: ` +
                    shown.map((r) => `${r.picture} ${outcomeOf(r)}`).join(', '));
        if (bad.length === 0) ++passed;
        for (const r of bad) failures.push(`${row.name}, ${r.picture}:\n    ${r.diff.join('\n    ')}`);
    }
    for (const f of failures) console.log(`\n${f}`);
    console.log(`summary: real terminals: ${passed} of ${chosen.length} rows exact ` +
                `(${Math.round((Date.now() - started) / 1000)} s)`);
    for (const child of children) if (child.exitCode === null && child.signalCode === null) child.kill();
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(passed === chosen.length ? 0 : 1);
})();
