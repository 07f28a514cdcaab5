// SPDX-License-Identifier: MIT
// A static file server for the page, on 127.0.0.1 only.
//   node scripts/web-server.cjs [DIRECTORY [PORT]]   (defaults: build/web, 8437; port 0: any)
// As a module: serve(directory, port) resolves with the server once it listens.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.woff2': 'font/woff2',
    '.txt': 'text/plain; charset=utf-8',
};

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
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, {
                'Content-Type': type,
                'Content-Length': data.length,
                'Cache-Control': 'no-cache',
                'X-Content-Type-Options': 'nosniff',
            });
            response.end(request.method === 'HEAD' ? undefined : data);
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
