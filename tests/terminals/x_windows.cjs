// SPDX-License-Identifier: MIT
// Terminal emulators' windows under Xvfb for the real-terminal tests: a display of its own for
// each window (so that no window covers another and the one window has the keyboard's focus),
// keys typed as X key events (xdotool, through the XTEST extension, as a keyboard types), and
// the window's pixels read back (xwd) and compared cell by cell.
'use strict';

const { execFile, spawn } = require('child_process');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` every 50 ms until it gives something other than null or undefined; throws after
// `limitMs` with `what`.
async function until(probe, what, limitMs = 10000) {
    const deadline = Date.now() + limitMs;
    for (;;) {
        const value = await probe();
        if (value !== null && value !== undefined && value !== false) return value;
        if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
        await sleep(50);
    }
}

const run = (program, args, env) =>
    new Promise((resolve) => {
        execFile(program, args, { env, encoding: 'buffer', maxBuffer: 64 << 20 },
                 (error, stdout) => resolve(error ? null : stdout));
    });

const alive = (child) => child.exitCode === null && child.signalCode === null;

// The servers' starts and ends, one after the other.
let turns = Promise.resolve();
function inTurn(work) {
    const turn = turns.then(work);
    turns = turn.catch(() => {});
    return turn;
}

// An Xvfb server on a free display; `env` has its DISPLAY once started.
class XDisplay {
    constructor(children, baseEnv) {
        this.children = children;
        this.env = { ...baseEnv };
    }
    // Without -noreset, Xvfb starts anew when its last client leaves, and a client that comes
    // meanwhile cannot open the display: run on two cores (taskset -c 0,1), 4 emulators of
    // four runs of the step failed so, just after xdpyinfo had reached their server; none in
    // four runs with it. The servers also start and end one after the other, and one that did
    // not live to take its first client is started again.
    async start() {
        await inTurn(async () => {
            for (let tries = 1; ; ++tries) {
                try {
                    await this.startOnce();
                    return;
                } catch (error) {
                    if (alive(this.xvfb)) this.xvfb.kill();
                    if (tries === 3) throw error;
                }
            }
        });
    }
    async startOnce() {
        // Xvfb picks a free display and writes its number to descriptor 3.
        const xvfb = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
                           { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
        this.children.push(xvfb);
        this.xvfb = xvfb;
        const number = await new Promise((resolve, reject) => {
            let digits = '';
            xvfb.stdio[3].on('data', (data) => {
                digits += data.toString();
                if (digits.includes('\n')) resolve(digits.trim());
            });
            xvfb.on('exit', () => reject(new Error('Xvfb ended at its start')));
        });
        this.env.DISPLAY = `:${number}`;
        await until(async () => {
            if (!alive(xvfb)) throw new Error(`Xvfb on :${number} ended`);
            return (await run('xdpyinfo', [], this.env)) !== null;
        }, 'Xvfb to take clients', 5000);
        // Still there a moment after its first client: the display is its own.
        await sleep(100);
        if (!alive(xvfb)) throw new Error(`Xvfb on :${number} ended`);
    }
    // Starts a program whose first visible window is the one wanted; resolves to that window.
    async open(program, args, extraEnv = {}) {
        const child = spawn(program, args, { env: { ...this.env, ...extraEnv },
                                             stdio: ['ignore', 'ignore', 'pipe'] });
        this.children.push(child);
        this.child = child;
        // What the program says on standard error, for the message when its window never comes.
        let said = '';
        child.stderr.on('data', (data) => {
            said = (said + data.toString()).slice(-2000);
        });
        const found = await until(async () => {
            if (!alive(child))
                throw new Error(`${program} ended (${child.exitCode ?? child.signalCode}): ${said}`);
            const out = await run('xdotool', ['search', '--onlyvisible', '--pid', String(child.pid)],
                                  this.env);
            const ids = out ? out.toString().trim().split('\n').filter(Boolean) : [];
            return ids.length > 0 ? ids[ids.length - 1] : null;
        }, `the window of ${program}`).catch((error) => {
            throw new Error(`${error.message}; ${program} said: ${said}`);
        });
        this.window = found;
        await this.focus();
        return found;
    }
    async focus() {
        await run('xdotool', ['windowfocus', '--sync', this.window], this.env);
    }
    // Keys as the keyboard types them, into the window that has the focus.
    async type(text) {
        await run('xdotool', ['type', '--delay', '8', text], this.env);
    }
    async key(name) {
        await run('xdotool', ['key', '--delay', '8', name], this.env);
    }
    // The window's pixels: { width, height, px } with 3 bytes (red, green, blue) a pixel.
    async shot() {
        const dump = await run('xwd', ['-silent', '-id', this.window], this.env);
        return dump ? readXwd(dump) : null;
    }
    // Ends the window's program and the server, and waits for the server's end, so that its
    // display is free before the next server starts.
    async close() {
        await inTurn(async () => {
            if (this.child && alive(this.child)) this.child.kill();
            if (this.xvfb && alive(this.xvfb)) {
                const ended = new Promise((resolve) => this.xvfb.once('exit', resolve));
                this.xvfb.kill();
                await ended;
            }
        });
    }
}

// An X window dump (xwd's format: a header of 32-bit big-endian fields, the window's name, the
// colour map, then the pixels in rows) of a 24- or 32-bit true-colour window.
function readXwd(dump) {
    const field = (i) => dump.readUInt32BE(4 * i);
    const headerSize = field(0);
    const width = field(4);
    const height = field(5);
    const byteOrder = field(7);  // 0: least significant byte first
    const bitsPerPixel = field(11);
    const bytesPerLine = field(12);
    const colours = field(19);
    const start = headerSize + 12 * colours;
    const bytes = bitsPerPixel / 8;
    const px = Buffer.alloc(width * height * 3);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const at = start + y * bytesPerLine + x * bytes;
            const value = bytes === 4 ? (byteOrder === 0 ? dump.readUInt32LE(at) : dump.readUInt32BE(at))
                : (byteOrder === 0 ? dump.readUIntLE(at, 3) : dump.readUIntBE(at, 3));
            const p = 3 * (y * width + x);
            px[p] = (value >> 16) & 255;
            px[p + 1] = (value >> 8) & 255;
            px[p + 2] = value & 255;
        }
    }
    return { width, height, px };
}

const sameImage = (a, b) => a && b && a.width === b.width && a.height === b.height && a.px.equals(b.px);

// The cell grid from two pictures that differ only in the top-left and bottom-right cells of a
// text area of `rows` x 80: the bounding box of the differing pixels.
function gridFrom(blank, marked, rows) {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -1;
    let y1 = -1;
    for (let y = 0; y < blank.height; ++y) {
        for (let x = 0; x < blank.width; ++x) {
            const p = 3 * (y * blank.width + x);
            if (blank.px[p] !== marked.px[p] || blank.px[p + 1] !== marked.px[p + 1] ||
                blank.px[p + 2] !== marked.px[p + 2]) {
                x0 = Math.min(x0, x);
                y0 = Math.min(y0, y);
                x1 = Math.max(x1, x);
                y1 = Math.max(y1, y);
            }
        }
    }
    if (x1 < 0) throw new Error('the marked cells did not show');
    const width = (x1 - x0 + 1) / 80;
    const height = (y1 - y0 + 1) / rows;
    if (!Number.isInteger(width) || !Number.isInteger(height))
        throw new Error(`no whole cells in ${x1 - x0 + 1} x ${y1 - y0 + 1} pixels`);
    return { x: x0, y: y0, width, height };
}

// The cells (row, column from 1) whose pixels differ, but the masked one.
function differingCells(a, b, grid, rows, mask) {
    const out = [];
    for (let r = 0; r < rows; ++r) {
        for (let c = 0; c < 80; ++c) {
            if (mask && mask.row === r + 1 && mask.column === c + 1) continue;
            let differs = false;
            for (let y = grid.y + r * grid.height; !differs && y < grid.y + (r + 1) * grid.height; ++y) {
                const from = 3 * (y * a.width + grid.x + c * grid.width);
                const to = from + 3 * grid.width;
                if (a.px.compare(b.px, from, to, from, to) !== 0) differs = true;
            }
            if (differs) out.push({ row: r + 1, column: c + 1 });
        }
    }
    return out;
}

module.exports = { XDisplay, readXwd, sameImage, gridFrom, differingCells, until, sleep };
