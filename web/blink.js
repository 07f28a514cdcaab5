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
        for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    }
    const word = (value) => [(value >>> 24) & 0xff, (value >>> 16) & 0xff, (value >>> 8) & 0xff,
        value & 0xff];
    const half = (value) => [(value >>> 8) & 0xff, value & 0xff];
    function chunk(type, body) {
        const typed = [...type].map((c) => c.charCodeAt(0)).concat(body);
        return [...word(body.length), ...typed, ...word(crc32(typed))];
    }
    // One pixel's scan line (filter byte 0, then RGBA) as a zlib stream of one stored block.
    function pixelData(rgba) {
        const raw = [0, ...rgba];
        let a = 1;
        let b = 0;
        for (const byte of raw) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        return [0x78, 0x01, 0x01, raw.length, 0, ~raw.length & 0xff, 0xff, ...raw,
            ...word(((b << 16) | a) >>> 0)];
    }

    // The PNG of the blinking in the colour rgb ([r, g, b]), base64.
    function png(rgb) {
        const on = pixelData([...rgb, 255]);
        const off = pixelData([0, 0, 0, 0]);
        const frames = 2 * periods + 1;
        const bytes = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,
            // 1 x 1, 8 bits, RGBA
            ...chunk('IHDR', [...word(1), ...word(1), 8, 6, 0, 0, 0]),
            // the frames, played once
            ...chunk('acTL', [...word(frames), ...word(1)])];
        let sequence = 0;
        for (let frame = 0; frame < frames; ++frame) {
            // 1 x 1 at 0, 0; no disposal; the frame replaces the pixel (so that off is clear)
            bytes.push(...chunk('fcTL', [...word(sequence++), ...word(1), ...word(1), ...word(0),
                ...word(0), ...half(frameDelay[0]), ...half(frameDelay[1]), 0, 0]));
            const data = frame % 2 === 0 ? on : off;
            // The first frame is the image itself, what a browser without animation shows.
            if (frame === 0) bytes.push(...chunk('IDAT', data));
            else bytes.push(...chunk('fdAT', [...word(sequence++), ...data]));
        }
        bytes.push(...chunk('IEND', []));
        return btoa(String.fromCharCode(...bytes));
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
