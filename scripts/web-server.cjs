// SPDX-License-Identifier: MIT
// A static file server for the page, on 127.0.0.1 only. Text and the .wasm go compressed where the
// browser accepts it (brotli, else gzip, both from node's zlib), with the right content types;
// an ETag lets the browser (and the service worker) revalidate a file without fetching it again.
//   node scripts/web-server.cjs [DIRECTORY [PORT]]   (defaults: build/web, 8437; port 0: any)
// As a module: serve(directory, port) resolves with the server once it listens.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// Content type, and whether the content is worth compressing.
const types = {
    '.html': ['text/html; charset=utf-8', true],
    '.js': ['text/javascript; charset=utf-8', true],
    '.css': ['text/css; charset=utf-8', true],
    '.wasm': ['application/wasm', true],
    '.webmanifest': ['application/manifest+json', true],
    '.json': ['application/json', true],
    '.txt': ['text/plain; charset=utf-8', true],
    '.svg': ['image/svg+xml', true],
    '.ttf': ['font/ttf', true],
    '.png': ['image/png', false],
    '.ico': ['image/x-icon', false],
    '.woff2': ['font/woff2', false],
};

// The encodings the request accepts, by its Accept-Encoding (q=0 refuses one).
function accepted(header) {
    const result = new Set();
    for (const part of String(header || '').split(',')) {
        const [name, ...parameters] = part.trim().toLowerCase().split(';');
        const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
        if (name && !(q && Number(q.slice(2)) === 0)) result.add(name);
    }
    return result;
}

// Compressed contents by file, encoding, size and time of change: each is made once.
const compressed = new Map();
function encode(file, stat, data, encoding) {
    const key = [file, encoding, stat.size, stat.mtimeMs].join('\0');
    let body = compressed.get(key);
    if (!body) {
        // Brotli's quality 9: the .wasm in 40 ms, 10 % larger than at 11, which takes 0.44 s.
        body = encoding === 'br' ?
            zlib.brotliCompressSync(data, { params: {
                [zlib.constants.BROTLI_PARAM_QUALITY]: 9,
                [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } }) :
            zlib.gzipSync(data, { level: 9 });
        for (const old of compressed.keys()) {
            if (old.startsWith(file + '\0' + encoding + '\0')) compressed.delete(old);
        }
        compressed.set(key, body);
    }
    return body;
}

function serve(directory, port) {
    const root = path.resolve(directory);
    const server = http.createServer((request, response) => {
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
        } catch (error) {
            name = '';
        }
        if (name.endsWith('/')) name += 'index.html';
        const file = path.join(root, path.normalize(name));
        const type = types[path.extname(file)];
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            response.writeHead(405).end();
            return;
        }
        if (!file.startsWith(root + path.sep) || !type) {
            response.writeHead(404).end();
            return;
        }
        fs.stat(file, (statError, stat) => {
            if (statError || !stat.isFile()) {
                response.writeHead(404).end();
                return;
            }
            const encodings = accepted(request.headers['accept-encoding']);
            const encoding = !type[1] ? null :
                encodings.has('br') ? 'br' : encodings.has('gzip') ? 'gzip' : null;
            const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}` +
                (encoding ? '-' + encoding : '') + '"';
            const headers = {
                'Content-Type': type[0],
                'Cache-Control': 'no-cache',
                'ETag': tag,
                'X-Content-Type-Options': 'nosniff',
            };
            if (type[1]) headers.Vary = 'Accept-Encoding';
            if (request.headers['if-none-match'] === tag) {
                response.writeHead(304, headers).end();
                return;
            }
            fs.readFile(file, (error, data) => {
                if (error) {
                    response.writeHead(404).end();
                    return;
                }
                const body = encoding ? encode(file, stat, data, encoding) : data;
                if (encoding) headers['Content-Encoding'] = encoding;
                headers['Content-Length'] = body.length;
                response.writeHead(200, headers);
                response.end(request.method === 'HEAD' ? undefined : body);
            });
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}

module.exports = { serve };

if (require.main === module) {
    const directory = process.argv[2] || 'build/web';
    const port = Number(process.argv[3] || 8437);
    serve(directory, port).then((server) => {
        const address = 'http://127.0.0.1:' + server.address().port + '/';
        console.log('Veldrano in the browser: ' + address + '  (Ctrl+C stops the server)');
    }, (error) => {
        console.error('web-server: ' + error.message);
        process.exit(1);
    });
}
