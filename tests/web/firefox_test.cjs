// SPDX-License-Identifier: MIT
// The page in Firefox ESR (headless, driven through WebDriver BiDi): the title, the cube of 3,
// a rejected entry, the break, copying the screen and a start without the server, each screen
// against the native program's (veldrano_picture_dump). What the page would use and this
// Firefox lacks is said, with what the page does instead.
//   node tests/web/firefox_test.cjs SITE_DIRECTORY PICTURE_DUMP
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const { openBrowser } = require('./browser.cjs');
const { readScreen, settle, pressStep, nativeScreenOf, checkList } = require('./page_driver.cjs');
const { cubeSteps, checkCalculations, noteLacking } = require('./engine_checks.cjs');

const [site, dumpTool] = process.argv.slice(2);
const { check, run } = checkList();

run(async () => {
    const session = await openBrowser(site, { firefox: true });
    try {
        const page = await session.browser.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message || String(error)));
        await page.setViewport({ width: 1000, height: 700 });
        await page.goto(session.url);
        await settle(page);
        await noteLacking('Firefox', (fn, arg) => page.evaluate(fn, arg));
        console.log('note Firefox: the service worker without navigation preload (a preload that ' +
            'fails offline fails the navigation there)');

        let steps = [];
        async function typeAndCompare(label, more) {
            for (const step of more) {
                await pressStep(page, step);
                await settle(page);
            }
            steps = steps.concat(more);
            const got = await readScreen(page);
            assert.deepEqual(got, nativeScreenOf(dumpTool, steps), label);
            return got;
        }

        await check('Firefox: the title screen', async () => {
            const got = await typeAndCompare('title', []);
            assert.match(got.rows[4], /Veldrano Program/);
        });
        await checkCalculations(check, 'Firefox: ', typeAndCompare);
        await check('Firefox: copying the screen gives its 25 rows as text', async () => {
            const wanted = nativeScreenOf(dumpTool, steps).rows.map((row) => row.replace(/ +$/, ''))
                .join('\n') + '\n';
            // What the copy put on the clipboard, as the page's copy event hands it over.
            const copied = await page.evaluate(() => new Promise((resolve) => {
                document.addEventListener('copy', (event) => {
                    setTimeout(() => resolve(event.clipboardData.getData('text/plain')), 0);
                }, { once: true });
                document.execCommand('copy');
            }));
            assert.equal(copied, wanted);
            await page.click('#copy');
            await page.waitForFunction(() => document.getElementById('copy').dataset.copied);
            assert.equal(await page.$eval('#copy', (node) => node.dataset.copied), 'yes');
        });
        await check('Firefox: a paste of 10 MB, then Ctrl+C: the break at once', async () => {
            // A real paste (Firefox gives a script's own paste event no text).
            await page.evaluate(() => navigator.clipboard.writeText('1234567890'.repeat(1000000)));
            await pressStep(page, 'ctrl:v');
            await page.waitForFunction(() => Number(document.documentElement.dataset.queued) > 0,
                { timeout: 10000, polling: 20 });
            await pressStep(page, 'ctrl:c');
            // Only a generous bound: the paste alone takes far longer.
            await page.waitForFunction(() => window.veldranoScreen.text().includes('*Break*'),
                { timeout: 5000, polling: 20 });
            await settle(page);
            const got = await readScreen(page);
            assert.ok(got.rows.some((row) => row.includes('Hit any key to return to system')));
            assert.equal(await page.evaluate(() => document.documentElement.dataset.queued), '0');
        });
        await check('Firefox: kept by the service worker, it starts without the server', async () => {
            await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                { timeout: 20000 });
            // The worker has the whole site (all but itself) once it controls the page.
            const files = fs.readdirSync(site).filter((name) => name !== 'sw.js').length;
            await page.waitForFunction(async (count) => (await caches.keys()).length === 1 &&
                (await (await caches.open((await caches.keys())[0])).keys()).length === count,
            { timeout: 20000, polling: 100 }, files);
            page.on('dialog', (dialog) => dialog.accept());
            const port = session.server.address().port;
            session.server.close();
            session.server.closeAllConnections();
            try {
                await page.goto(session.url);
                await settle(page);
                steps = [];
                await typeAndCompare('offline title', []);
                await typeAndCompare('offline cube', cubeSteps);
            } finally {
                await new Promise((resolve) => session.server.listen(port, '127.0.0.1', resolve));
            }
        });
        await check('Firefox: no errors in the page', async () => assert.deepEqual(errors, []));
    } finally {
        await session.close();
    }
});
