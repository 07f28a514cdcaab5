// SPDX-License-Identifier: MIT
// WebKit for the page's tests: Debian's WebKitGTK MiniBrowser driven by its WebDriver
// (WebKitWebDriver, package webkit2gtk-driver) under a virtual X server of its own (Xvfb), with a
// small WebDriver client: navigation, scripts run in the page, key presses.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const { serve } = require('../../scripts/web-server.cjs');

const miniBrowser = process.env.VELDRANO_MINIBROWSER ||
    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// The WebDriver keys (their code points) for the names pressStep uses.
const keyCodes = { Enter: '\uE007', Control: '\uE009', Shift: '\uE008', Alt: '\uE00A',
    Backspace: '\uE003', Tab: '\uE004', Escape: '\uE00C', ArrowLeft: '\uE012',
    ArrowRight: '\uE014', ArrowDown: '\uE015', Home: '\uE011', End: '\uE010', Insert: '\uE016',
    Delete: '\uE017', Space: ' ', F1: '\uE031', F10: '\uE03A' };

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.once('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

function request(port, method, path, body) {
    return new Promise((resolve, reject) => {
        const data = body === undefined ? null : JSON.stringify(body);
        const req = http.request({ host: '127.0.0.1', port, method, path,
            headers: data ? { 'Content-Type': 'application/json',
                'Content-Length': Buffer.byteLength(data) } : {} }, (res) => {
            let text = '';
            res.setEncoding('utf8');
            res.on('data', (chunk) => { text += chunk; });
            res.on('end', () => {
                let parsed;
                try {
                    parsed = JSON.parse(text);
                } catch (error) {
                    reject(new Error(method + ' ' + path + ': ' + text));
                    return;
                }
                if (res.statusCode >= 400) {
                    reject(new Error(method + ' ' + path + ': ' + JSON.stringify(parsed.value)));
                } else {
                    resolve(parsed.value);
                }
            });
        });
        req.on('error', reject);
        if (data) req.write(data);
        req.end();
    });
}

async function waitForPort(port, tries = 100) {
    for (let i = 0; i < tries; ++i) {
        try {
            await request(port, 'GET', '/status');
            return;
        } catch (error) {
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
    }
    throw new Error('WebKitWebDriver did not answer on port ' + port);
}

// A display number no X server holds.
function freeDisplay() {
    for (let display = 140; display < 200; ++display) {
        if (!fs.existsSync('/tmp/.X11-unix/X' + display) && !fs.existsSync('/tmp/.X' + display + '-lock')) {
            return display;
        }
    }
    throw new Error('no free X display');
}

// Starts Xvfb, WebKitWebDriver and a MiniBrowser session, and the site's server. The page
// object has what the tests use: goto, evaluate (a function run in the page, its arguments
// JSON), waitFor, click, press, down, up, close.
async function openWebKit(site) {
    const server = await serve(site, 0);
    const display = freeDisplay();
    const xvfb = spawn('Xvfb', [':' + display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
        { stdio: 'ignore' });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', ['--port=' + port], { stdio: 'ignore',
        env: { ...process.env, DISPLAY: ':' + display } });
    const stop = () => {
        driver.kill();
        xvfb.kill();
        server.close();
    };
    try {
        await waitForPort(port);
        const session = await request(port, 'POST', '/session', { capabilities: { alwaysMatch: {
            'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
        const base = '/session/' + session.sessionId;
        const url = 'http://127.0.0.1:' + server.address().port + '/';
        const call = (method, path, body) => request(port, method, base + path, body);
        const actions = (list) => call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard',
            actions: list }] });
        const code = (name) => keyCodes[name] || name;
        const page = {
            url,
            server,
            goto: (to) => call('POST', '/url', { url: to }),
            // body: a function's source; its result comes back through JSON.
            evaluate: (body, ...args) => call('POST', '/execute/async', {
                script: 'const done = arguments[arguments.length - 1];' +
                    'Promise.resolve((' + body.toString() + ')(...Array.from(arguments).slice(0, -1)))' +
                    '.then(done, (error) => done({ __error: String(error) }));',
                args }).then((value) => {
                if (value && value.__error) throw new Error(value.__error);
                return value;
            }),
            async waitFor(body, timeout = 10000, ...args) {
                const until = Date.now() + timeout;
                for (;;) {
                    if (await page.evaluate(body, ...args)) return;
                    if (Date.now() > until) throw new Error('timed out waiting for ' + body);
                    await new Promise((resolve) => setTimeout(resolve, 20));
                }
            },
            // A click on the element the selector names, as the user's own.
            async click(selector) {
                const found = await call('POST', '/element', { using: 'css selector', value: selector });
                const id = found[Object.keys(found)[0]];
                return call('POST', '/element/' + id + '/click', {});
            },
            press: (name) => actions([{ type: 'keyDown', value: code(name) },
                { type: 'keyUp', value: code(name) }]),
            down: (name) => actions([{ type: 'keyDown', value: code(name) }]),
            up: (name) => actions([{ type: 'keyUp', value: code(name) }]),
            async close() {
                await request(port, 'DELETE', base).catch(() => {});
                stop();
            },
        };
        return page;
    } catch (error) {
        stop();
        throw error;
    }
}

module.exports = { openWebKit };
