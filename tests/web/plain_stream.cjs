// SPDX-License-Identifier: MIT
// Runs the WebAssembly build as the plain stream under node: standard input's bytes are the keys,
// the transcript goes to standard output byte for byte, and the exit status is the program's.
//   node tests/web/plain_stream.cjs build/web-build/node/veldrano.js < keys > transcript
'use strict';
const fs = require('fs');
const path = require('path');

const script = path.resolve(process.argv[2] || 'build/web-build/node/veldrano.js');
const createVeldrano = require(script);
// Handed over, as node's fetch cannot load a file path.
const wasmBinary = fs.readFileSync(script.replace(/\.js$/, '.wasm'));
const input = fs.readFileSync(0);
let read = 0;
const output = [];
const flush = () => {
    if (output.length > 0) fs.writeSync(1, Buffer.from(output.splice(0)));
};

createVeldrano({
    wasmBinary,
    arguments: [],
    stdin: () => (read < input.length ? input[read++] : null),
    stdout: (byte) => {
        output.push(byte & 0xff);
        if (output.length >= 4096) flush();
    },
    stderr: (byte) => process.stderr.write(Buffer.from([byte & 0xff])),
    onExit: (status) => {
        flush();
        process.exitCode = status;
    },
    quit: (status) => {
        flush();
        process.exitCode = status;
    },
});
