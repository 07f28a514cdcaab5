// SPDX-License-Identifier: MIT
// PNG files to and from RGBA pixels (8 bits a channel, no interlace: what the browser's
// screenshots are), with node's zlib, for comparing screenshots pixel by pixel.
'use strict';
const zlib = require('zlib');

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// { width, height, pixels: Uint8Array of width * height * 4 (RGBA) }
function decodePng(file) {
    if (!file.subarray(0, 8).equals(signature)) throw new Error('not a PNG file');
    let at = 8;
    let header = null;
    const data = [];
    while (at < file.length) {
        const length = file.readUInt32BE(at);
        const type = file.toString('latin1', at + 4, at + 8);
        const body = file.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                colour: body[9], interlace: body[12] };
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    const channels = { 2: 3, 6: 4 }[header.colour];
    if (header.depth !== 8 || !channels || header.interlace !== 0) {
        throw new Error('PNG of a kind not read here: depth ' + header.depth + ', colour type ' +
            header.colour + ', interlace ' + header.interlace);
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const { width, height } = header;
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = rows.subarray(y * stride, (y + 1) * stride);
        const above = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? out[i - channels] : 0;
            const b = above[i];
            const c = i >= channels ? above[i - channels] : 0;
            let predicted = 0;
            if (filter === 1) predicted = a;
            else if (filter === 2) predicted = b;
            else if (filter === 3) predicted = (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c;
                const pa = Math.abs(p - a);
                const pb = Math.abs(p - b);
                const pc = Math.abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out[i] = (line[i] + predicted) & 0xff;
        }
    }
    const pixels = new Uint8Array(width * height * 4);
    for (let i = 0, j = 0; i < width * height; ++i, j += channels) {
        pixels[4 * i] = rows[j];
        pixels[4 * i + 1] = rows[j + 1];
        pixels[4 * i + 2] = rows[j + 2];
        pixels[4 * i + 3] = channels === 4 ? rows[j + 3] : 255;
    }
    return { width, height, pixels };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
function crc32(buffer) {
    let c = 0xffffffff;
    for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
    const out = Buffer.alloc(12 + body.length);
    out.writeUInt32BE(body.length, 0);
    out.write(type, 4, 'latin1');
    body.copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
    return out;
}

function encodePng({ width, height, pixels }) {
    const raw = Buffer.alloc((4 * width + 1) * height);
    for (let y = 0; y < height; ++y) {
        Buffer.from(pixels.buffer, pixels.byteOffset + 4 * width * y, 4 * width)
            .copy(raw, y * (4 * width + 1) + 1);
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;
    header[9] = 6;
    return Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)),
        chunk('IEND', Buffer.alloc(0))]);
}

module.exports = { decodePng, encodePng };
