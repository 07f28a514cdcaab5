#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Draws the page's icons (web/icon-192.png, web/icon-512.png): the title screen's double frame
// with its divider, the V of the title and the cube of 3 with the cursor, in 9 x 16 cells of the
// PC's text mode, cyan on black.
//   node scripts/make-icons.cjs [DIRECTORY]   (default web/)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// The cells: the title screen's frame (rows 4-9 there), narrowed to nine columns.
const cells = [
    '╔═══════╗',
    '║   V   ║',
    '╠═══════╣',
    '║  27_  ║',
    '╚═══════╝',
];
const cellWidth = 9;
const cellHeight = 16;
const cyan = [0x00, 0xaa, 0xaa];
const black = [0x00, 0x00, 0x00];

// The glyphs of the PC's 8 x 16 letters that the icon uses, a byte a row, the high bit on the
// left. The video card repeats the eighth column of the line-drawing glyphs into the ninth, so
// that frames join across cells.
const rows = (top, middle, bottom) => [...Array(5).fill(top), ...middle, ...Array(8).fill(bottom)];
const glyphs = {
    ' ': Array(16).fill(0),
    'V': [0, 0, 0xc3, 0xc3, 0xc3, 0xc3, 0xc3, 0xc3, 0xc3, 0x66, 0x3c, 0x18, 0, 0, 0, 0],
    '2': [0, 0, 0x7c, 0xc6, 0x06, 0x0c, 0x18, 0x30, 0x60, 0xc0, 0xc6, 0xfe, 0, 0, 0, 0],
    '7': [0, 0, 0xfe, 0xc6, 0x06, 0x06, 0x0c, 0x18, 0x30, 0x30, 0x30, 0x30, 0, 0, 0, 0],
    '_': [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0, 0],
    '═': rows(0, [0xff, 0x00, 0xff], 0),
    '║': rows(0x36, [0x36, 0x36, 0x36], 0x36),
    '╔': rows(0, [0x3f, 0x30, 0x37], 0x36),
    '╗': rows(0, [0xfe, 0x06, 0xf6], 0x36),
    '╚': rows(0x36, [0x37, 0x30, 0x3f], 0),
    '╝': rows(0x36, [0xf6, 0x06, 0xfe], 0),
    '╠': rows(0x36, [0x37, 0x30, 0x37], 0x36),
    '╣': rows(0x36, [0xf6, 0x06, 0xf6], 0x36),
};

function glyph(character) {
    const bytes = glyphs[character];
    const line = character.codePointAt(0) >= 0x2500;
    return (x, y) => {
        const column = x < 8 ? x : (line ? 7 : -1);
        return column >= 0 && ((bytes[y] >> (7 - column)) & 1) === 1;
    };
}

// The cells' pixels: rows of booleans.
function picture() {
    const width = cells[0].length * cellWidth;
    const height = cells.length * cellHeight;
    const pixels = [];
    for (let y = 0; y < height; ++y) {
        const row = [];
        for (let x = 0; x < width; ++x) {
            const character = [...cells[Math.floor(y / cellHeight)]][Math.floor(x / cellWidth)];
            row.push(glyph(character)(x % cellWidth, y % cellHeight));
        }
        pixels.push(row);
    }
    return pixels;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
}

// A square PNG of `size` pixels: the picture scaled by a whole factor, each cell pixel as tall
// as wide, centred on black.
function png(size) {
    const pixels = picture();
    const scale = Math.floor(0.9 * size / Math.max(pixels.length, pixels[0].length));
    const left = Math.floor((size - scale * pixels[0].length) / 2);
    const top = Math.floor((size - scale * pixels.length) / 2);
    const raw = Buffer.alloc(size * (1 + 3 * size));
    for (let y = 0; y < size; ++y) {
        raw[y * (1 + 3 * size)] = 0;  // no filter
        for (let x = 0; x < size; ++x) {
            const py = Math.floor((y - top) / scale);
            const px = Math.floor((x - left) / scale);
            const lit = y >= top && x >= left && py < pixels.length && px < pixels[0].length &&
                pixels[py][px];
            const colour = lit ? cyan : black;
            for (let c = 0; c < 3; ++c) raw[y * (1 + 3 * size) + 1 + 3 * x + c] = colour[c];
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
        chunk('IEND', Buffer.alloc(0))]);
}

const directory = process.argv[2] || path.join(__dirname, '..', 'web');
for (const size of [192, 512]) {
    fs.writeFileSync(path.join(directory, `icon-${size}.png`), png(size));
}
