// SPDX-License-Identifier: MIT
// Reads the PC's 9 x 16 letters from their TrueType file and turns each glyph into its bitmap,
// without a browser: the tests draw the program's picture through these bitmaps themselves.
'use strict';
const fs = require('fs');

const fontFile = process.env.VELDRANO_PC_FONT || '/usr/share/fonts/pc/Px_IBM_VGA9.ttf';

function tables(data) {
    const found = {};
    const count = data.readUInt16BE(4);
    for (let i = 0; i < count; ++i) {
        const entry = 12 + 16 * i;
        found[data.toString('latin1', entry, entry + 4)] = data.readUInt32BE(entry + 8);
    }
    return found;
}

// The glyph index of each code point, from the cmap's Unicode BMP subtable (format 4).
function characterMap(data, cmap) {
    const subtables = data.readUInt16BE(cmap + 2);
    for (let i = 0; i < subtables; ++i) {
        const platform = data.readUInt16BE(cmap + 4 + 8 * i);
        const encoding = data.readUInt16BE(cmap + 6 + 8 * i);
        const at = cmap + data.readUInt32BE(cmap + 8 + 8 * i);
        if (data.readUInt16BE(at) !== 4 || !((platform === 3 && encoding === 1) || platform === 0)) {
            continue;
        }
        const segments = data.readUInt16BE(at + 6) / 2;
        const ends = at + 14;
        const starts = ends + 2 * segments + 2;
        const deltas = starts + 2 * segments;
        const offsets = deltas + 2 * segments;
        return (codePoint) => {
            for (let s = 0; s < segments; ++s) {
                if (codePoint > data.readUInt16BE(ends + 2 * s)) continue;
                const start = data.readUInt16BE(starts + 2 * s);
                if (codePoint < start) return 0;
                const delta = data.readInt16BE(deltas + 2 * s);
                const offset = data.readUInt16BE(offsets + 2 * s);
                if (offset === 0) return (codePoint + delta) & 0xffff;
                const glyph = data.readUInt16BE(offsets + 2 * s + offset + 2 * (codePoint - start));
                return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
            }
            return 0;
        };
    }
    throw new Error(fontFile + ': no Unicode character map');
}

// The outline of a glyph as closed polygons in font units (curves cut into short lines).
function outline(data, found, glyph, shortLoca) {
    const loca = found.loca;
    const start = shortLoca ? 2 * data.readUInt16BE(loca + 2 * glyph) : data.readUInt32BE(loca + 4 * glyph);
    const end = shortLoca ? 2 * data.readUInt16BE(loca + 2 * glyph + 2) : data.readUInt32BE(loca + 4 * glyph + 4);
    if (end === start) return [];
    const at = found.glyf + start;
    const contours = data.readInt16BE(at);
    if (contours < 0) {
        // Composite: the parts, moved by their offsets.
        const polygons = [];
        let p = at + 10;
        for (;;) {
            const flags = data.readUInt16BE(p);
            const part = data.readUInt16BE(p + 2);
            p += 4;
            let dx;
            let dy;
            if (flags & 1) {
                dx = data.readInt16BE(p);
                dy = data.readInt16BE(p + 2);
                p += 4;
            } else {
                dx = data.readInt8(p);
                dy = data.readInt8(p + 1);
                p += 2;
            }
            if (flags & 8) p += 2;
            else if (flags & 0x40) p += 4;
            else if (flags & 0x80) p += 8;
            for (const polygon of outline(data, found, part, shortLoca)) {
                polygons.push(polygon.map(([x, y]) => [x + dx, y + dy]));
            }
            if (!(flags & 0x20)) break;
        }
        return polygons;
    }
    const endPoints = [];
    for (let i = 0; i < contours; ++i) endPoints.push(data.readUInt16BE(at + 10 + 2 * i));
    const points = endPoints.length ? endPoints[endPoints.length - 1] + 1 : 0;
    let p = at + 10 + 2 * contours;
    p += 2 + data.readUInt16BE(p);  // instructions
    const flags = [];
    while (flags.length < points) {
        const flag = data.readUInt8(p++);
        flags.push(flag);
        if (flag & 8) {
            for (let repeat = data.readUInt8(p++); repeat > 0; --repeat) flags.push(flag);
        }
    }
    const coordinates = (shortBit, sameBit) => {
        const values = [];
        let value = 0;
        for (const flag of flags) {
            if (flag & shortBit) {
                const step = data.readUInt8(p++);
                value += flag & sameBit ? step : -step;
            } else if (!(flag & sameBit)) {
                value += data.readInt16BE(p);
                p += 2;
            }
            values.push(value);
        }
        return values;
    };
    const xs = coordinates(2, 16);
    const ys = coordinates(4, 32);
    const polygons = [];
    let first = 0;
    for (const last of endPoints) {
        const on = [];
        const n = last - first + 1;
        for (let i = 0; i < n; ++i) {
            const k = first + i;
            const next = first + ((i + 1) % n);
            if (flags[k] & 1) {
                on.push([xs[k], ys[k]]);
            } else {
                // An off-curve point: the quadratic from the previous on-curve (or implied) point.
                const prev = first + ((i + n - 1) % n);
                const from = flags[prev] & 1 ? [xs[prev], ys[prev]] :
                    [(xs[prev] + xs[k]) / 2, (ys[prev] + ys[k]) / 2];
                const to = flags[next] & 1 ? [xs[next], ys[next]] :
                    [(xs[next] + xs[k]) / 2, (ys[next] + ys[k]) / 2];
                if (!(flags[prev] & 1)) on.push(from);
                for (let t = 1; t < 8; ++t) {
                    const u = t / 8;
                    on.push([(1 - u) * (1 - u) * from[0] + 2 * u * (1 - u) * xs[k] + u * u * to[0],
                        (1 - u) * (1 - u) * from[1] + 2 * u * (1 - u) * ys[k] + u * u * to[1]]);
                }
            }
        }
        polygons.push(on);
        first = last + 1;
    }
    return polygons;
}

// Whether the point lies inside the polygons by the non-zero winding rule.
function inside(polygons, x, y) {
    let winding = 0;
    for (const polygon of polygons) {
        for (let i = 0; i < polygon.length; ++i) {
            const [x1, y1] = polygon[i];
            const [x2, y2] = polygon[(i + 1) % polygon.length];
            if ((y1 <= y) !== (y2 <= y)) {
                const crossing = x1 + ((y - y1) * (x2 - x1)) / (y2 - y1);
                if (crossing > x) winding += y2 > y1 ? 1 : -1;
            }
        }
    }
    return winding !== 0;
}

// The font's cell and, for a code point, its 9 x 16 bitmap (1 where ink, row by row, top first).
function loadPcFont() {
    const data = fs.readFileSync(fontFile);
    const found = tables(data);
    const unitsPerEm = data.readUInt16BE(found.head + 18);
    const shortLoca = data.readInt16BE(found.head + 50) === 0;
    const ascent = data.readInt16BE(found.hhea + 4);
    const descent = -data.readInt16BE(found.hhea + 6);
    const advance = data.readUInt16BE(found.hmtx);
    const unit = (ascent + descent) / 16;  // font units per pixel: the cell is 16 pixels tall
    const width = Math.round(advance / unit);
    const height = 16;
    const glyphOf = characterMap(data, found.cmap);
    const cache = new Map();
    return {
        file: fontFile,
        unitsPerEm,
        width,
        height,
        bitmap(codePoint) {
            if (cache.has(codePoint)) return cache.get(codePoint);
            const polygons = outline(data, found, glyphOf(codePoint), shortLoca);
            const bits = new Uint8Array(width * height);
            for (let row = 0; row < height; ++row) {
                for (let column = 0; column < width; ++column) {
                    const x = (column + 0.5) * unit;
                    const y = ascent - (row + 0.5) * unit;
                    bits[row * width + column] = inside(polygons, x, y) ? 1 : 0;
                }
            }
            cache.set(codePoint, bits);
            return bits;
        },
    };
}

module.exports = { loadPcFont, fontFile };
