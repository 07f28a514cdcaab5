// SPDX-License-Identifier: MIT
// The program's code fetched and compiled as soon as the page's scripts begin, while the rest of
// them (and veldrano.js after them) are still being run: page.js takes the compiled module from
// window.veldranoProgram when it starts the program, and compiles again with
// window.veldranoCompile after a failure, and waits for window.veldranoScriptsRun.
'use strict';

window.veldranoCompile = async () => {
    const response = await fetch('veldrano.wasm');
    if (!response.ok) throw new Error('veldrano.wasm: ' + response.status + ' ' + response.statusText);
    // Compiled while it arrives, where the browser can.
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response) :
        WebAssembly.compile(await response.arrayBuffer());
};
window.veldranoProgram = window.veldranoCompile();
// Failures are the start's to report (page.js), not an unhandled rejection here.
window.veldranoProgram.catch(() => {});
// Resolved once every deferred script has run (veldrano.js after page.js among them). Not
// document.readyState: it is "interactive" already while the deferred scripts run.
window.veldranoScriptsRun = new Promise((resolve) => {
    document.addEventListener('DOMContentLoaded', resolve, { once: true });
});
