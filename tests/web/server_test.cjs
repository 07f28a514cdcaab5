// SPDX-License-Identifier: MIT
// The page's server (scripts/web-server.cjs): every file of the site with its content type,
// brotli or gzip where the request accepts it (and the same bytes once decoded), revalidation by
// ETag, nothing outside the site.
//   node tests/web/server_test.cjs SITE_DIRECTORY
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { serve } = require('../../scripts/web-server.cjs');

const site = process.argv[2];

function get(port, name, headers = {}, method = 'GET') {
    return new Promise((resolve, reject) => {
        http.request({ host: '127.0.0.1', port, path: name, headers, method }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () => resolve({ status: response.statusCode,
                headers: response.headers, body: Buffer.concat(chunks) }));
        }).on('error', reject).end();
    });
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.woff2': 'font/woff2' };
// Compressed already: sent as they are whatever the request accepts.
const stored = new Set(['image/png', 'font/woff2']);
const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

(async () => {
    const server = await serve(site, 0);
    const port = server.address().port;
    try {
        const files = fs.readdirSync(site);
        for (const ext of Object.keys(types)) {
            assert.ok(files.some((name) => name.endsWith(ext)), 'the site has a ' + ext + ' file');
        }
        const cases = [
            ['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip;q=0.5', 'gzip'],
            ['identity', undefined], ['', undefined],
        ];
        for (const name of files) {
            const data = fs.readFileSync(path.join(site, name));
            const type = types[path.extname(name)];
            for (const [accept, expected] of cases) {
                const response = await get(port, '/' + name, { 'accept-encoding': accept });
                const label = name + ' for "' + accept + '"';
                assert.equal(response.status, 200, label);
                assert.equal(response.headers['content-type'], type, label);
                const encoding = response.headers['content-encoding'];
                assert.equal(encoding, stored.has(type) ? undefined : expected, label);
                const body = encoding ? decode[encoding](response.body) : response.body;
                assert.ok(body.equals(data), label + ': the file\'s bytes');
                assert.equal(Number(response.headers['content-length']), response.body.length);
                const again = await get(port, '/' + name, { 'accept-encoding': accept,
                    'if-none-match': response.headers.etag });
                assert.equal(again.status, 304, label + ': revalidated');
                assert.equal(again.body.length, 0);
            }
        }
        const index = await get(port, '/', { 'accept-encoding': 'br' });
        assert.ok(decode.br(index.body).equals(fs.readFileSync(path.join(site, 'index.html'))));
        const head = await get(port, '/index.html', {}, 'HEAD');
        assert.equal(head.status, 200);
        assert.equal(head.body.length, 0);
        for (const name of ['/../CMakeLists.txt', '/%2e%2e/%2e%2e/README.md', '/missing.js',
            '/index.html.bak']) {
            assert.equal((await get(port, name)).status, 404, name);
        }
        assert.equal((await get(port, '/index.html', {}, 'POST')).status, 405);
        console.log('ok   the server: ' + files.length + ' files, their types, encodings, ' +
            'revalidation; nothing outside the site');
    } finally {
        server.close();
    }
})().catch((error) => {
    console.error('FAIL the server\n' + (error.stack || error));
    process.exit(1);
});
