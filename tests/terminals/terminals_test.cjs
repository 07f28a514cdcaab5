// SPDX-License-Identifier: MIT
// The program's screens read back from real terminal emulators, cell by cell (glyph, colours,
// the background of blanks, the cursor) against the program's own picture after the same keys
// (tests/web/picture_dump.cpp): tmux with a table of default-terminal and TERM settings, GNU
// screen, xterm.js (@xterm/headless) and a real xterm under Xvfb; 80 x 24 windows in tmux and
// xterm.js.
//
//   node tests/terminals/terminals_test.cjs VELDRANO PICTURE_DUMP [ROW_NAME_PART]
//
// tmux 3.3a's `capture-pane -e` drops the background of erased cells, so tmux and screen are read
// through a tmux client attached inside an outer tmux-256color pane, whose cells the inner
// client paints explicitly. Every wait polls every 50 ms and gives up after 10 s.
'use strict';

const { execFileSync, spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [veldrano, pictureDump, only] = process.argv.slice(2);
if (!veldrano || !pictureDump) {
    console.error('usage: terminals_test.cjs VELDRANO PICTURE_DUMP [ROW_NAME_PART]');
    process.exit(2);
}
const environment = { ...process.env, LC_ALL: 'C.UTF-8' };
delete environment.TMUX;
delete environment.STY;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-terminals-'));
let serial = 0;
const children = [];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const quote = (s) => `'${s.replace(/'/g, `'\\''`)}'`;
const installed = (programs) =>
    programs.every((p) => spawnSync('sh', ['-c', `command -v ${p}`]).status === 0);

// ---- The walk: keys, and the pictures compared on the way -------------------------------------

// A key step: text typed character by character, or a named key. `dump` is picture_dump's step.
const text = (s) => ({ text: s, dump: `t:${s}` });
const ENTER = { key: 'Enter', xkey: 'Return', dump: 'enter' };
const CTRL_T = { key: 'C-t', xkey: 'ctrl+t', dump: 'ctrl:T' };

// Each step: its keys and, where it is one of the pictures the table reports, its name. Every
// step's picture is compared; the program ends with the last one.
const walk = [
    { picture: 'title', keys: [] },
    { picture: 'main menu', keys: [ENTER] },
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

// The program's own picture after the keys of the steps up to `index`.
const pictureCache = new Map();
function expectedPicture(steps, index) {
    const args = [];
    for (let i = 0; i <= index; ++i) for (const k of steps[i].keys) args.push(k.dump);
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
function tmuxEmulator(row) {
    const inner = new Tmux('inner', `set -g default-terminal ${row.defaultTerminal}\n`);
    const outer = new Tmux('outer', 'set -g default-terminal tmux-256color\n');
    const term = row.term ? `TERM=${row.term} ` : '';
    inner.start(80, row.rows, `${term}${quote(veldrano)}${shellAfter}`);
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
    // Xvfb picks a free display and writes its number to descriptor 3.
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    children.push(xvfb);
    const displayNumber = new Promise((resolve) => {
        let digits = '';
        xvfb.stdio[3].on('data', (data) => {
            digits += data.toString();
            if (digits.includes('\n')) resolve(digits.trim());
        });
    });
    const printFile = path.join(work, `xterm-${++serial}.print`);
    const ttyFile = path.join(work, `xterm-${serial}.tty`);
    const env = { ...environment };
    let xterm = null;
    let window = null;
    const start = async () => {
        env.DISPLAY = `:${await displayNumber}`;
        for (let i = 0; i < 100 && spawnSync('xdpyinfo', [], { env, stdio: 'ignore' }).status !== 0; ++i)
            await sleep(50);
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
        finish: () => {
            if (xterm) xterm.kill();
            xvfb.kill();
        },
    };
}

// ---- The table ----------------------------------------------------------------------------------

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
];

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
            await emulator.send(step.keys);
            const picture = expectedPicture(steps, i);
            const top = height === 24 ? step.top || 1 : 1;
            let expected = expectedScreen(picture, row.colours, top, height === 24 ? 24 : 25);
            if (step.ended) expected = afterTheEnd(expected, picture);
            let diff = [];
            for (let tries = 0; tries < 200; ++tries) {
                const got = await emulator.read(expected.screen.length);
                diff = differences(expected, got, !row.noCursor);
                if (diff.length === 0) break;
                await sleep(50);
            }
            results.push({ picture: step.picture || `(step ${i + 1})`, diff, reported: !!step.picture });
            // The walk is lost: a step between the pictures, or two pictures in a row, wrong.
            const previous = results[results.length - 2];
            if (diff.length > 0 && (!step.picture || (previous && previous.diff.length > 0))) break;
        }
    } finally {
        emulator.finish();
    }
    return results;
}

(async () => {
    const started = Date.now();
    const chosen = rows.filter((r) => !only || r.name.includes(only));
    let passed = 0;
    const failures = [];
    // Two rows at a time: most of the time goes into waiting for the emulators.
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
                outcomes.set(row, [{ picture: 'running', diff: [String(error.stack || error)], reported: true }]);
            }
        }
    };
    await Promise.all([worker(), worker()]);
    for (const row of chosen) {
        const results = outcomes.get(row);
        if (results === null) {
            console.log(`SKIP  ${row.name}: one of ${row.needs.join(', ')} is not installed`);
            continue;
        }
        const bad = results.filter((r) => r.diff.length > 0);
        const shown = results.filter((r) => r.reported || r.diff.length > 0);
        console.log(`${bad.length === 0 ? 'ok  ' : 'FAIL'}  ${row.name}: ` +
                    shown.map((r) => `${r.picture} ${r.diff.length === 0 ? 'ok' : 'FAILED'}`).join(', '));
        if (bad.length === 0) ++passed;
        for (const r of bad) failures.push(`${row.name}, ${r.picture}:\n    ${r.diff.join('\n    ')}`);
    }
    for (const f of failures) console.log(`\n${f}`);
    console.log(`summary: real terminals: ${passed} of ${chosen.length} rows exact ` +
                `(${Math.round((Date.now() - started) / 1000)} s)`);
    for (const child of children) if (child.exitCode === null) child.kill();
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(passed === chosen.length ? 0 : 1);
})();
