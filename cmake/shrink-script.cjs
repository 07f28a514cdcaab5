// SPDX-License-Identifier: MIT
// Writes a script without its comments and the blanks between its tokens, for the page to load
// less (the sources stay as they are): each token as written, two tokens apart in the source kept
// apart by one space, or by a line end where a line end stood between them (so that a statement
// that ends at a line end still ends there). Template literals and regular expressions are
// tokens, copied whole.
//   node shrink-script.cjs INPUT OUTPUT [FIRST]   (FIRST: a file whose text goes first, as it is)
'use strict';
const fs = require('fs');
// Debian's node-acorn (the one emscripten uses) where node does not find one by itself.
function loadAcorn() {
    try {
        return require('acorn');
    } catch (error) {
        return require('/usr/share/nodejs/acorn');
    }
}
const acorn = loadAcorn();

const [input, output, first] = process.argv.slice(2);
const source = fs.readFileSync(input, 'utf8');
const parts = first ? [fs.readFileSync(first, 'utf8')] : [];
let end = null;  // where the token before ended
for (const token of acorn.tokenizer(source, { ecmaVersion: 'latest', sourceType: 'script' })) {
    if (end !== null && token.start > end) {
        parts.push(/[\n\r\u2028\u2029]/.test(source.slice(end, token.start)) ? '\n' : ' ');
    }
    parts.push(source.slice(token.start, token.end));
    end = token.end;
}
parts.push('\n');
fs.writeFileSync(output + '.part', parts.join(''));
fs.renameSync(output + '.part', output);
