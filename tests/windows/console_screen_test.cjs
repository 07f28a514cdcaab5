// SPDX-License-Identifier: MIT
// The Windows program's full screen under wine, inside a tmux pane of 80 × 25 (wine's console
// draws its cells on the terminal it runs in): after each group of keys, the pane's characters
// and colours, the cursor's place, and the console's own cursor (its height: underline or the
// insert mode's half block, read by console_probe.exe, as wine's console does not show it on the
// terminal) are compared with the native program's own picture after the same keys.
// At the end, the console's size, colours, cursor and code pages are to be as they were before
// the program, after each way of ending it.
//   node tests/windows/console_screen_test.cjs VELDRANO_EXE PICTURE_DUMP CONSOLE_PROBE_EXE
// (WINEPREFIX set.) Polls every 100 ms until the pane shows the picture, giving up after 10 s.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [exe, pictureDump, probe] = process.argv.slice(2);
const wine = process.env.WINE || '/usr/lib/wine/wine64';
const env = { ...process.env, WINEDEBUG: '-all', LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' };
const socket = `veldrano-windows-${process.pid}`;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-windows-'));
const statusFile = path.join(work, 'status');
fs.writeFileSync(path.join(work, 'tmux.conf'), 'set -g status off\n');

const tmux = (...args) =>
  execFileSync('tmux', ['-L', socket, '-f', path.join(work, 'tmux.conf'), ...args], {
    env,
    encoding: 'utf8',
  });
const sleep = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

// The PC's colour numbers of the terminal's eight ANSI colours.
const pcOfAnsi = [0, 4, 2, 6, 1, 5, 3, 7];

// The pane as 25 rows of 80 cells {ch, fg, bg}, from capture-pane's text with its SGR sequences.
function paneCells() {
  const lines = tmux('capture-pane', '-p', '-e', '-N', '-t', 't').split('\n');
  const rows = [];
  // The colours carry on from one line to the next: capture-pane writes only their changes.
  let fg = 7;
  let bg = 0;
  for (let r = 0; r < 25; r++) {
    const text = lines[r] || '';
    const cells = [];
    for (let i = 0; i < text.length; ) {
      if (text[i] === '\x1b' && text[i + 1] === '[') {
        const end = text.indexOf('m', i);
        const codes = text.slice(i + 2, end).split(';').map((c) => Number(c || 0));
        for (let k = 0; k < codes.length; k++) {
          const c = codes[k];
          if (c === 0) [fg, bg] = [7, 0];
          else if (c === 39) fg = 7;
          else if (c === 49) bg = 0;
          else if (c >= 30 && c <= 37) fg = pcOfAnsi[c - 30];
          else if (c >= 90 && c <= 97) fg = pcOfAnsi[c - 90] + 8;
          else if (c >= 40 && c <= 47) bg = pcOfAnsi[c - 40];
          else if (c >= 100 && c <= 107) bg = pcOfAnsi[c - 100] + 8;
          else if ((c === 38 || c === 48) && codes[k + 1] === 5) {
            const n = codes[k + 2];
            const pc = n < 8 ? pcOfAnsi[n] : pcOfAnsi[n - 8] + 8;
            if (c === 38) fg = pc;
            else bg = pc;
            k += 2;
          }
        }
        i = end + 1;
        continue;
      }
      const ch = String.fromCodePoint(text.codePointAt(i));
      cells.push({ ch, fg, bg });
      i += ch.length;
    }
    while (cells.length < 80) cells.push({ ch: ' ', fg, bg: 0 });
    rows.push(cells);
  }
  return rows;
}

// Starts a command of wine in a new tmux session "t" of width × height, whose pane is then the
// program's console. wine fails to start a program about once in 5,000 starts (wine 8.0), before
// the program runs: it then writes "err:virtual:virtual_alloc_first_teb ... c0000018" on the pane
// (scripts/wine-run keeps that class of messages on) and the command ends at once. Such a start
// is made once more, with the command's result file removed, and written down where wine-run
// writes its own (WINE_RUN_RETRIES), or else on standard error.
function startInPane(width, height, command, resultFile) {
  for (let attempt = 1; attempt <= 2; attempt++) {
    tmux('new-session', '-d', '-s', 't', '-x', String(width), '-y', String(height), command);
    const failed = attempt === 1 ? failedStart() : null;
    if (!failed) return;
    const note = `console_screen_test: wine failed to start ${command} (${failed}); started it once more\n`;
    if (process.env.WINE_RUN_RETRIES) fs.appendFileSync(process.env.WINE_RUN_RETRIES, note);
    else process.stderr.write(note);
    tmux('kill-server');
    fs.rmSync(resultFile, { force: true });
  }
}

// wine's line on the pane when it failed to start the program, or null once the pane shows
// anything else (the program's first picture), or after 3 s: the checks themselves wait longer.
function failedStart() {
  for (let i = 0; i < 30; i++) {
    const pane = tmux('capture-pane', '-p', '-J', '-t', 't');
    const line = pane.split('\n').find((text) => text.includes('virtual_alloc_first_teb'));
    if (line) return line.trim();
    if (pane.trim() !== '') return null;
    sleep(100);
  }
  return null;
}

function programPicture(steps) {
  return JSON.parse(execFileSync(pictureDump, steps, { encoding: 'utf8' }));
}

function consoleCursor() {
  const line = execFileSync(wine, [probe], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const f = line.trim().split(/\s+/);
  return f[0] === 'cursor' ? { row: +f[1], column: +f[2], visible: f[3] === '1', size: +f[4] } : null;
}

// What differs between the pane and the picture; empty when they agree.
function differences(picture) {
  const cells = paneCells();
  const found = [];
  for (let r = 0; r < 25; r++) {
    const chars = [...picture.rows[r]];
    for (let c = 0; c < 80; c++) {
      const attribute = parseInt(picture.attributes[r].substr(c * 2, 2), 16);
      const want = { ch: chars[c], fg: attribute & 15, bg: (attribute >> 4) & 7 };
      const got = cells[r][c];
      // The foreground of a blank shows nothing: only its background is compared.
      if (got.ch !== want.ch || got.bg !== want.bg || (want.ch !== ' ' && got.fg !== want.fg)) {
        found.push(`row ${r + 1} column ${c + 1}: pane ${JSON.stringify(got)}, program ${JSON.stringify(want)}`);
        if (found.length > 5) return found;
      }
    }
  }
  const cursor = picture.cursor;
  const [x, y, flag] = tmux('display-message', '-p', '-t', 't', '#{cursor_x} #{cursor_y} #{cursor_flag}')
    .trim()
    .split(' ')
    .map(Number);
  if ((flag === 1) !== cursor.visible) found.push(`pane cursor visible ${flag}, program ${cursor.visible}`);
  if (cursor.visible && (x + 1 !== cursor.column || y + 1 !== cursor.row))
    found.push(`pane cursor at ${y + 1},${x + 1}, program ${cursor.row},${cursor.column}`);
  if (found.length === 0) {
    const held = consoleCursor();
    const size = cursor.shape === 'insert' ? 50 : 13;
    if (!held) found.push('console_probe found no console');
    else if (held.visible !== cursor.visible || (cursor.visible && held.size !== size))
      found.push(`console cursor ${JSON.stringify(held)}, program ${JSON.stringify(cursor)} (size ${size})`);
  }
  return found;
}

function waitForPicture(name, steps) {
  const picture = programPicture(steps);
  let found = [];
  for (let i = 0; i < 100; i++) {
    found = differences(picture);
    if (found.length === 0) return true;
    sleep(100);
  }
  console.error(`FAIL console screen ${name}:\n  ${found.join('\n  ')}`);
  console.error(tmux('capture-pane', '-p', '-t', 't'));
  return false;
}

// wine's console reads Home and End only in xterm's form (ESC [ H, ESC [ F), not in tmux's own
// (ESC [ 1 ~, ESC [ 4 ~): measured with wine 8.0.
const home = ['-H', '1b', '5b', '48'];
const end = ['-H', '1b', '5b', '46'];

// Each check: the keys sent to the pane, and the same keys as picture_dump steps.
const checks = [
  ['the title', [], []],
  ['the main menu', [['Enter']], ['enter']],
  ['a menu', [['3', 'Enter']], ['t:3', 'enter']],
  ['Redo from start', [['1', 'Enter'], ['-l', 'abc'], ['Enter']], ['t:1', 'enter', 't:abc', 'enter']],
  ['a result', [['-l', '.1'], ['Enter'], ['-l', '.2'], ['Enter']], ['t:.1', 'enter', 't:.2', 'enter']],
  ['a prompt with a line typed', [['Enter'], ['4', 'Enter'], ['1', 'Enter'], ['-l', '12 34 56']],
    ['enter', 't:4', 'enter', 't:1', 'enter', 't:12 34 56']],
  ['Ctrl+Left twice', [['C-Left'], ['C-Left']], ['k:left:2', 'k:left:2']],
  ['Ctrl+Right', [['C-Right']], ['k:right:2']],
  ['Home', [home], ['k:home']],
  ['Ins: the half-block cursor', [['IC']], ['k:insert']],
  ['a character inserted', [['9']], ['t:9']],
  ['End: insert mode off', [end], ['k:end']],
  ['Backspace', [['BSpace']], ['k:backspace']],
  ['Del at the start', [home, ['DC']], ['k:home', 'k:delete']],
  // wine's console hands Ctrl+C to the control handler even with ENABLE_PROCESSED_INPUT off (and
  // flushes the keys that wait), as Windows does Ctrl+Break: "*Break*" at the editing cursor.
  ['Ctrl+C: the break and the closing wait', [['C-c']], ['break']],
];

let failed = 0;
try {
  startInPane(80, 25,
    `'${wine}' '${exe}'; echo $? > '${statusFile}.tmp' && mv '${statusFile}.tmp' '${statusFile}'; exec sleep 60`,
    statusFile);
  const steps = [];
  for (const [name, keys, dumpSteps] of checks) {
    for (const k of keys) {
      tmux('send-keys', '-t', 't', ...k);
      sleep(150); // one group of keys at a time, as typed
    }
    steps.push(...dumpSteps);
    if (waitForPicture(name, steps)) console.log(`ok   console screen ${name}`);
    else failed = 1;
  }
  // Any key ends the closing wait: the program ends with status 0, its picture kept.
  tmux('send-keys', '-t', 't', 'x');
  let status = null;
  for (let i = 0; i < 100 && status === null; i++) {
    if (fs.existsSync(statusFile)) status = fs.readFileSync(statusFile, 'utf8').trim();
    else sleep(100);
  }
  const kept = tmux('capture-pane', '-p', '-t', 't');
  if (status !== '0' || !kept.includes('Hit any key to return to system')) {
    console.error(`FAIL console screen the end: exit status ${status}\n${kept}`);
    failed = 1;
  } else {
    console.log('ok   console screen the end: exit status 0, the picture kept');
  }
  tmux('kill-server');

  // A terminal of 70 × 20, which wine's console reports as the largest window: the notice stands
  // instead of the screen and the keys wait (the keys that would end the program at once, from
  // the title through the main menu to the closing screen, do not); Ctrl+C is the break at once,
  // "*Break*" and the closing wait's line in the notice's place, the keys typed before it
  // dropped (they do not end the wait), and the next key ends the program.
  fs.rmSync(statusFile, { force: true });
  startInPane(70, 20,
    `'${wine}' '${exe}'; echo $? > '${statusFile}.tmp' && mv '${statusFile}.tmp' '${statusFile}'; exec sleep 60`,
    statusFile);
  const notice = 'Please make the console window at least 80 × 25 characters';
  let shown = false;
  for (let i = 0; i < 100 && !shown; i++) {
    shown = tmux('capture-pane', '-p', '-J', '-t', 't').includes(notice);
    if (!shown) sleep(100);
  }
  for (const key of ['Enter', '5', 'Enter', 'Enter']) tmux('send-keys', '-t', 't', key);
  sleep(1500);
  const held = tmux('capture-pane', '-p', '-J', '-t', 't');
  if (!shown || !held.includes(notice) || fs.existsSync(statusFile)) {
    console.error(`FAIL console screen the notice: shown ${shown}\n${held}`);
    failed = 1;
  } else {
    tmux('send-keys', '-t', 't', 'C-c');
    let stopped = '';
    for (let i = 0; i < 50 && !/\*Break\*\s+Hit any key to return to system/.test(stopped); i++) {
      sleep(100);
      stopped = tmux('capture-pane', '-p', '-t', 't');
    }
    sleep(300);
    if (!/\*Break\*\s+Hit any key to return to system/.test(stopped) || fs.existsSync(statusFile)) {
      console.error(`FAIL console screen the break on a small window: ended ${fs.existsSync(statusFile)}\n${stopped}`);
      failed = 1;
    }
    tmux('send-keys', '-t', 't', 'x');
    status = null;
    for (let i = 0; i < 100 && status === null; i++) {
      if (fs.existsSync(statusFile)) status = fs.readFileSync(statusFile, 'utf8').trim();
      else sleep(100);
    }
    if (status !== '0') {
      console.error(`FAIL console screen the notice: exit status ${status} after Ctrl+C`);
      failed = 1;
    } else {
      console.log('ok   console screen the notice on a small window, the keys held, the break in its place');
    }
  }
  tmux('kill-server');

  // The console given back at every end: console_probe sets its console to what no program
  // leaves it in, runs the program on it, and tells what the program left. Only the cursor's
  // place may differ: it is on the line below the program's last picture.
  const ends = [
    ['the normal end', [['Enter'], ['5', 'Enter'], ['Enter']]],
    ['a run-time error', [['Enter'], ['3', 'Enter'], ['4', 'Enter'], ['1', 'Enter'], ['0', 'Enter'], ['x']]],
    ['the break', [['Enter'], ['C-c'], ['x']]],
  ];
  const report = path.join(work, 'given-back.txt');
  for (const [name, keys] of ends) {
    fs.rmSync(report, { force: true });
    startInPane(80, 25,
      `'${wine}' '${probe}' run '${exe}' > '${report}.tmp'; mv '${report}.tmp' '${report}'; exec sleep 60`,
      report);
    for (let i = 0; i < 100 && !tmux('capture-pane', '-p', '-t', 't').includes('Press the enter key'); i++)
      sleep(100);
    for (const k of keys) {
      tmux('send-keys', '-t', 't', ...k);
      sleep(300);
    }
    let lines = [];
    for (let i = 0; i < 100 && lines.length === 0; i++) {
      if (fs.existsSync(report)) lines = fs.readFileSync(report, 'utf8').trim().split(/\r?\n/);
      else sleep(100);
    }
    const [set = '', given = ''] = lines;
    const unplaced = (state) => state.replace(/^cursor \d+ \d+ /, 'cursor ');
    if (!set.includes('colours 1E') || unplaced(given) !== unplaced(set)) {
      console.error(`FAIL console screen given back after ${name}:\n  set   ${set}\n  after ${given}`);
      failed = 1;
    } else {
      console.log(`ok   console screen given back after ${name}: ${unplaced(given)}`);
    }
    tmux('kill-server');
  }
} finally {
  try {
    execFileSync('tmux', ['-L', socket, 'kill-server'], { stdio: 'ignore' });
  } catch (e) {}
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failed);
