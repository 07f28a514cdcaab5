// SPDX-License-Identifier: MIT
// Registers the service worker (sw.js) that keeps the page for use without a network, once the
// page has loaded, so that its caching does not compete with the first start.
'use strict';

(() => {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    window.addEventListener('load', () => {
        navigator.serviceWorker.register('sw.js').catch((error) => {
            console.warn('The page is not kept for use offline: ' + error.message);
        });
    });
})();
