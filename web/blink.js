// SPDX-License-Identifier: MIT
// The cursor's blinking as an animated PNG of one pixel: on and off every 8 frames of the PC's
// 70 Hz text mode, 22 times, then on for good (5 s after each change, as long as blinking should
// last). The browser animates an image without the page's thread: measured in headless Chromium
// 156, 10 s from 1 s after the program waits, the page's thread works no more than on a page of
// one line, where a CSS animation of the same blinking gives it a task every step and a few
// frames of style and layout when it ends (4 to 6 ms). A browser without animated PNGs shows the
// first frame: the cursor on, not blinking.
'use strict';

window.veldranoBlink = (() => {
    const periods = 22;
    const frameDelay = [8, 70];  // seconds, as numerator and denominator

    const crcTable = Uint32Array.from({ length: 256 }, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    function crc32(bytes) {
        let c = 0xffffffff;
        for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    }

    // A file written into one buffer: chunk(type, length, fill) writes a chunk whose body
    // fill(view) fills, with its CRC.
    function writer(size) {
        const bytes = new Uint8Array(size);
        const view = new DataView(bytes.buffer);
        let at = 0;
        return {
            bytes,
            raw(values) {
                bytes.set(values, at);
                at += values.length;
            },
            chunk(type, length, fill) {
                view.setUint32(at, length);
                for (let i = 0; i < 4; ++i) bytes[at + 4 + i] = type.charCodeAt(i);
                fill(new DataView(bytes.buffer, at + 8, length));
                view.setUint32(at + 8 + length, crc32(bytes.subarray(at + 4, at + 8 + length)));
                at += 12 + length;
            },
        };
    }
    const base64 = (bytes) => btoa(String.fromCharCode(...bytes));

    // The image has two colours, 0 clear and 1 the cursor's, so that only its palette differs
    // from colour to colour. Its parts as base64 that joins: what comes before the palette (cut
    // at a multiple of 3 bytes), the rest before the palette and the palette and the first byte
    // after it (21 bytes), and the frames. Made once.
    let parts = null;
    const paletteAt = 53;  // signature, IHDR, acTL
    const paletteLength = 12 + 6;
    function makeParts() {
        const frames = 2 * periods + 1;
        const pixelLength = 13;  // a zlib stream of one stored block: filter byte, colour
        const size = paletteAt + paletteLength + 14 + frames * (38 + 12 + pixelLength) +
            (frames - 1) * 4 + 12;
        const file = writer(size);
        file.raw([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
        file.chunk('IHDR', 13, (body) => {
            body.setUint32(0, 1);  // 1 x 1
            body.setUint32(4, 1);
            body.setUint8(8, 8);  // 8 bits, colours of a palette
            body.setUint8(9, 3);
        });
        file.chunk('acTL', 8, (body) => {
            body.setUint32(0, frames);
            body.setUint32(4, 1);  // played once
        });
        file.chunk('PLTE', 6, () => {});  // the colour's place
        file.chunk('tRNS', 2, (body) => {
            body.setUint8(0, 0);  // colour 0 clear, 1 opaque
            body.setUint8(1, 255);
        });
        const pixel = (body, at, colour) => {
            [0x78, 0x01, 0x01, 2, 0, 0xfd, 0xff, 0, colour].forEach((byte, i) => body.setUint8(at + i, byte));
            body.setUint32(at + 9, (((2 + colour) << 16) | (1 + colour)) >>> 0);  // Adler-32 of 0, colour
        };
        let sequence = 0;
        for (let frame = 0; frame < frames; ++frame) {
            // 1 x 1 at 0, 0; no disposal; the frame replaces the pixel (so that off is clear)
            file.chunk('fcTL', 26, (body) => {
                body.setUint32(0, sequence++);
                body.setUint32(4, 1);
                body.setUint32(8, 1);
                body.setUint16(20, frameDelay[0]);
                body.setUint16(22, frameDelay[1]);
            });
            const colour = frame % 2 === 0 ? 1 : 0;
            // The first frame is the image itself, what a browser without animation shows.
            if (frame === 0) {
                file.chunk('IDAT', pixelLength, (body) => pixel(body, 0, colour));
            } else {
                file.chunk('fdAT', 4 + pixelLength, (body) => {
                    body.setUint32(0, sequence++);
                    pixel(body, 4, colour);
                });
            }
        }
        file.chunk('IEND', 0, () => {});
        const cut = paletteAt - (paletteAt % 3);
        const joined = paletteAt + paletteLength + 1;
        parts = { before: base64(file.bytes.subarray(0, cut)), bytes: file.bytes.slice(cut, joined),
            after: base64(file.bytes.subarray(joined)) };
    }

    // The PNG of the blinking in the colour rgb ([r, g, b]), base64.
    function png(rgb) {
        if (!parts) makeParts();
        const middle = parts.bytes.slice();
        const at = paletteAt % 3;  // where the palette's chunk begins in the middle part
        middle.set([0, 0, 0, ...rgb], at + 8);
        new DataView(middle.buffer).setUint32(at + 14, crc32(middle.subarray(at + 4, at + 14)));
        return parts.before + base64(middle) + parts.after;
    }

    const made = new Map();
    let restarts = 0;
    // A source for an <img> that blinks from now on: each is a URL of its own (the count in the
    // media type's parameters), as an image the browser has shown once keeps its animation's
    // time.
    function source(hex) {
        if (!made.has(hex)) {
            made.set(hex, png([1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16))));
        }
        return 'data:image/png;n=' + ++restarts + ';base64,' + made.get(hex);
    }

    return { source, periods, frameDelay };
})();
