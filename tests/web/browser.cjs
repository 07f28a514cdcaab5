// SPDX-License-Identifier: MIT
// Headless Chromium for the page's tests and benchmarks: the browser found on PATH (or named by
// VELDRANO_CHROMIUM), a fresh profile, nothing that reaches the network by itself, and the site
// served from 127.0.0.1.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../scripts/web-server.cjs');

function findChromium() {
    if (process.env.VELDRANO_CHROMIUM) return process.env.VELDRANO_CHROMIUM;
    for (const directory of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = path.join(directory, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch (error) {
                // not here
            }
        }
    }
    return '/usr/bin/chromium';
}

// Firefox ESR (Debian's firefox-esr, or VELDRANO_FIREFOX), driven through WebDriver BiDi.
function findFirefox() {
    return process.env.VELDRANO_FIREFOX || '/usr/bin/firefox-esr';
}

// Starts the server and the browser (Chromium, or with { firefox: true } Firefox); close() ends
// both and removes the profile.
async function openBrowser(site, options = {}) {
    const server = await serve(site, 0);
    if (options.firefox) {
        const browser = await puppeteer.launch({ browser: 'firefox', executablePath: findFirefox(),
            headless: true, protocol: 'webDriverBiDi',
            // The clipboard readable by the page's script (for the copy's check), service workers
            // on (the automation's profile turns them off).
            extraPrefsFirefox: { 'dom.events.asyncClipboard.readText': true,
                'dom.events.testing.asyncClipboard': true, 'dom.serviceWorkers.enabled': true,
                'dom.serviceWorkers.testing.enabled': true } });
        return session(browser, server, () => {});
    }
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--user-data-dir=' + profile];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true,
        args, ignoreDefaultArgs: ['--user-data-dir'] });
    return session(browser, server, () => fs.rmSync(profile, { recursive: true, force: true }));
}

// The browser and the server as one session; close() ends both, then cleans up after them.
function session(browser, server, cleanUp) {
    return {
        browser,
        server,
        url: 'http://127.0.0.1:' + server.address().port + '/',
        async close() {
            await browser.close();
            server.close();
            cleanUp();
        },
    };
}

module.exports = { openBrowser };
