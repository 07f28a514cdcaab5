// SPDX-License-Identifier: MIT
// The page without a network, in headless Chromium: loaded once, then offline, it starts from the
// service worker's cache and calculates; after a new build (here: a copy of the site whose .wasm
// says another version, its service worker written anew as the build writes it), the next online
// visit runs the new program, and the cache then holds the new build whole.
//   node tests/web/offline_test.cjs SITE_DIRECTORY PICTURE_DUMP
'use strict';
const assert = require('assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { openBrowser } = require('./browser.cjs');
const { readScreen, settle, nativeScreenOf, checkList } = require('./page_driver.cjs');

const [builtSite, dumpTool] = process.argv.slice(2);
const source = path.join(__dirname, '..', '..');

// The program's picture as the page shows it: the text of the 25 rows (page_driver.cjs, through
// the page's read API).
async function readRows(page) {
    return (await readScreen(page)).rows;
}

const nativeRows = (steps) => nativeScreenOf(dumpTool, steps).rows;

const { check, run } = checkList();

// The title, then the cube of 3; the screens compared with the native program's, whose version
// line is `version`.
async function titleAndCube(page, version) {
    await settle(page);
    const withVersion = (rows) => rows.map((row) => row.replace('Version 1.02', version));
    assert.deepEqual(await readRows(page), withVersion(nativeRows([])), 'the title');
    const steps = ['Enter', '1', 'Enter', '2', 'Enter', '1', 'Enter', '3', 'Enter'];
    for (const key of steps) {
        await page.keyboard.press(key);
        await settle(page);
    }
    const rows = await readRows(page);
    assert.deepEqual(rows, withVersion(nativeRows(['enter', 't:1', 'enter', 't:2', 'enter',
        't:1', 'enter', 't:3', 'enter'])), 'the cube');
    assert.ok(rows.some((row) => row.includes('The volume of the cube is 27')));
}

// What the build does after the program changed: the service worker written with the version of
// the site's files.
function stampServiceWorker(site) {
    const files = fs.readdirSync(site).filter((name) => name !== 'sw.js');
    execFileSync('cmake', ['-DSITE=' + site, '-DTEMPLATE=' + path.join(source, 'web', 'sw.js'),
        '-DFILES=' + files.join(','), '-P',
        path.join(source, 'cmake', 'stamp-service-worker.cmake')]);
    return /const version = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'),
        'utf8'))[1];
}

// The contents of the cache named, by file, as hex SHA-256.
async function cachedDigests(page, name) {
    return page.evaluate(async (cacheName) => {
        const cache = await caches.open(cacheName);
        const digests = {};
        for (const request of await cache.keys()) {
            const body = await (await cache.match(request)).arrayBuffer();
            const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
            digests[new URL(request.url).pathname.slice(1)] =
                [...digest].map((byte) => byte.toString(16).padStart(2, '0')).join('');
        }
        return digests;
    }, name);
}

function siteDigests(site) {
    const digests = {};
    for (const name of fs.readdirSync(site).filter((file) => file !== 'sw.js')) {
        digests[name] = crypto.createHash('sha256').update(fs.readFileSync(path.join(site,
            name))).digest('hex');
    }
    return digests;
}

const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).sort());

run(async () => {
    const site = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-site-'));
    fs.cpSync(builtSite, site, { recursive: true });
    const firstVersion = stampServiceWorker(site);
    const session = await openBrowser(site);
    // Offline for the page as the browser emulates it, and for its service worker, which that
    // emulation does not reach, by the server no longer listening.
    const port = session.server.address().port;
    let online = true;
    async function setOnline(page, on) {
        await page.setOfflineMode(!on);
        if (on && !online) {
            await new Promise((resolve) => session.server.listen(port, '127.0.0.1', resolve));
        } else if (!on && online) {
            session.server.close();
            session.server.closeAllConnections();
        }
        online = on;
    }
    try {
        const page = await session.browser.newPage();
        page.on('dialog', (dialog) => dialog.accept());  // leaving the running page asks
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.setViewport({ width: 900, height: 600 });

        const failed = [];
        page.on('response', (response) => {
            if (response.status() >= 400) failed.push(response.url() + ' ' + response.status());
        });
        await check('loaded once, the page is kept: the service worker controls it', async () => {
            await page.goto(session.url);
            await settle(page);
            await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                { timeout: 10000 });
            assert.deepEqual(await cacheNames(page), ['veldrano-' + firstVersion]);
            assert.deepEqual(await cachedDigests(page, 'veldrano-' + firstVersion),
                siteDigests(site));
            // The build's own service worker lists every file of the site it built.
            const listed = /const files = \[([^\]]*)\]/.exec(fs.readFileSync(path.join(builtSite,
                'sw.js'), 'utf8'))[1].split(',').map((name) => name.trim().replace(/^'|'$/g, ''));
            assert.deepEqual(listed.sort(), fs.readdirSync(builtSite).filter((name) =>
                name !== 'sw.js').sort());
        });
        await check('installable: the manifest, its icons, the page\'s icon', async () => {
            const client = await page.createCDPSession();
            const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
            assert.deepEqual(installabilityErrors, []);
            const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'),
                'utf8'));
            assert.deepEqual([manifest.name, manifest.display, manifest.theme_color,
                manifest.background_color], ['Veldrano', 'standalone', '#00aaaa', '#000000']);
            // The icons are those scripts/make-icons.cjs draws, of the sizes the manifest says.
            const drawn = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrano-icons-'));
            execFileSync(process.execPath, [path.join(source, 'scripts', 'make-icons.cjs'), drawn]);
            for (const icon of manifest.icons) {
                const png = fs.readFileSync(path.join(site, icon.src));
                assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
                assert.ok(png.equals(fs.readFileSync(path.join(drawn, icon.src))), icon.src);
            }
            fs.rmSync(drawn, { recursive: true, force: true });
            const pageIcon = await page.$eval('link[rel="icon"]', (link) => link.href);
            assert.ok(manifest.icons.some((icon) => pageIcon === session.url + icon.src));
            assert.deepEqual(failed, []);  // no /favicon.ico asked for and missing
        });
        await check('offline: the title, then a calculation', async () => {
            await setOnline(page, false);
            await page.reload();
            await titleAndCube(page, 'Version 1.02');
            // In the PC's letters: the font came from the cache too.
            await page.waitForFunction(() => window.veldranoScreen.picture().letters === 'pc',
                { timeout: 5000 });
        });
        await check('a new build: the next online visit runs it; then it is kept whole', async () => {
            // The program of another version: a text of the same length, so the .wasm stays
            // valid. Only its first word: the linker shares the ends of texts (the "2" of a menu
            // choice may be the version's last character).
            const wasm = path.join(site, 'veldrano.wasm');
            const bytes = fs.readFileSync(wasm);
            const at = bytes.indexOf('Version 1.02');
            assert.ok(at > 0 && bytes.indexOf('Version 1.02', at + 1) < 0);
            bytes.write('Release', at, 'latin1');
            fs.writeFileSync(wasm, bytes);
            const secondVersion = stampServiceWorker(site);
            assert.notEqual(secondVersion, firstVersion);

            await setOnline(page, true);
            await page.reload();
            await titleAndCube(page, 'Release 1.02');
            // The new service worker fetches the new build, then drops the old cache.
            await page.waitForFunction((name) => caches.keys().then((names) =>
                names.length === 1 && names[0] === name), { timeout: 10000, polling: 100 },
            'veldrano-' + secondVersion);
            assert.deepEqual(await cachedDigests(page, 'veldrano-' + secondVersion),
                siteDigests(site));
            await setOnline(page, false);
            await page.reload();
            await titleAndCube(page, 'Release 1.02');
            await setOnline(page, true);
        });
        await check('no errors in the page', async () => assert.deepEqual(errors, []));
    } finally {
        if (!online) await new Promise((resolve) => session.server.listen(port, '127.0.0.1', resolve));
        await session.close();
        fs.rmSync(site, { recursive: true, force: true });
    }
});
