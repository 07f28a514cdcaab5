// SPDX-License-Identifier: MIT
// The page in WebKit, the engine of every browser on an iPhone or an iPad: Debian's WebKitGTK
// (MiniBrowser) through its WebDriver under Xvfb (tests/web/webkit_driver.cjs). The title, the
// cube of 3, a rejected entry, copying, the break during a paste and a start without the server,
// each screen against the native program's (veldrano_picture_dump). What the page would use and
// this WebKit lacks is said, with what the page does instead.
//   node tests/web/webkit_test.cjs SITE_DIRECTORY PICTURE_DUMP
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const { openWebKit } = require('./webkit_driver.cjs');
const { nativeScreenOf, checkList } = require('./page_driver.cjs');
const { cubeSteps, checkCalculations, noteLacking } = require('./engine_checks.cjs');

const [site, dumpTool] = process.argv.slice(2);
const { check, run } = checkList();

const screenOf = () => {
    const picture = window.veldranoScreen.picture();
    return { rows: picture.rows, attributes: picture.attributes, cursor: picture.cursor,
        ended: document.documentElement.dataset.state === 'ended' };
};
const settled = () => {
    const state = document.documentElement.dataset;
    return state.state === 'ended' || state.state === 'failed' ||
        (state.waiting === 'yes' && state.queued === '0');
};

// The steps of veldrano_picture_dump as key presses.
async function pressStep(page, step) {
    if (step === 'enter') return page.press('Enter');
    const colon = step.indexOf(':');
    const kind = step.slice(0, colon);
    const value = step.slice(colon + 1);
    if (kind === 't') {
        for (const c of value) await page.press(c === ' ' ? 'Space' : c);
        return undefined;
    }
    if (kind === 'ctrl') {
        await page.down('Control');
        await page.press(value);
        return page.up('Control');
    }
    throw new Error('no such step here: ' + step);
}

run(async () => {
    const page = await openWebKit(site);
    try {
        await page.goto(page.url);
        await page.waitFor(settled, 20000);
        await noteLacking('WebKit', (fn, arg) => page.evaluate(fn, arg));

        let steps = [];
        async function typeAndCompare(label, more) {
            for (const step of more) {
                await pressStep(page, step);
                await page.waitFor(settled);
            }
            steps = steps.concat(more);
            const got = await page.evaluate(screenOf);
            assert.deepEqual(got, nativeScreenOf(dumpTool, steps), label);
            return got;
        }

        await check('WebKit: the title screen', async () => {
            const got = await typeAndCompare('title', []);
            assert.match(got.rows[4], /Veldrano Program/);
        });
        await checkCalculations(check, 'WebKit: ', typeAndCompare);
        await check('WebKit: the copy button copies the screen\'s 25 rows as text', async () => {
            const wanted = nativeScreenOf(dumpTool, steps).rows.map((row) => row.replace(/ +$/, ''))
                .join('\n') + '\n';
            // The text as the page's copy event hands it over, where the copy takes that way.
            await page.evaluate(() => {
                window.copiedText = null;
                document.addEventListener('copy', (event) => {
                    setTimeout(() => {
                        window.copiedText = event.clipboardData.getData('text/plain');
                    }, 0);
                }, { once: true });
            });
            await page.click('#copy');
            await page.waitFor(() => document.getElementById('copy').dataset.copied);
            assert.equal(await page.evaluate(() => document.getElementById('copy').dataset.copied), 'yes');
            const copied = await page.evaluate(() => window.copiedText);
            if (copied === null) console.log('note WebKit: the copy went by the clipboard API, its text not read back');
            else assert.equal(copied, wanted);
            await page.click('#screen');  // the keys back to the program
        });
        await check('WebKit: a paste of 10 MB, then Ctrl+C: the break at once', async () => {
            await page.evaluate(() => {
                const data = new DataTransfer();
                data.setData('text/plain', '1234567890'.repeat(1000000));
                document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data,
                    bubbles: true, cancelable: true }));
            });
            assert.ok(Number(await page.evaluate(() => document.documentElement.dataset.queued)) > 0,
                'the paste is being taken');
            await pressStep(page, 'ctrl:c');
            // Only a generous bound: the paste alone takes far longer.
            await page.waitFor(() => window.veldranoScreen.text().includes('*Break*'), 5000);
            await page.waitFor(settled);
            const got = await page.evaluate(screenOf);
            assert.ok(got.rows.some((row) => row.includes('Hit any key to return to system')));
            assert.equal(await page.evaluate(() => document.documentElement.dataset.queued), '0');
        });
        await check('WebKit: kept by the service worker, it starts without the server', async () => {
            const files = fs.readdirSync(site).filter((name) => name !== 'sw.js').length;
            await page.waitFor(async (count) => navigator.serviceWorker.controller !== null &&
                (await caches.keys()).length === 1 &&
                (await (await caches.open((await caches.keys())[0])).keys()).length === count,
            20000, files);
            const port = page.server.address().port;
            page.server.close();
            page.server.closeAllConnections();
            try {
                await page.evaluate(() => {
                    window.onbeforeunload = null;
                    document.documentElement.dataset.state = 'leaving';
                });
                await page.goto(page.url);
                await page.waitFor(settled, 20000);
                steps = [];
                await typeAndCompare('offline title', []);
                await typeAndCompare('offline cube', cubeSteps);
            } finally {
                await new Promise((resolve) => page.server.listen(port, '127.0.0.1', resolve));
            }
        });
    } finally {
        await page.close();
    }
});
