// SPDX-License-Identifier: MIT
// The service worker: keeps one build of the page (the files listed below when the site was
// built, under a cache named by their hash) so that it starts without a network.
//
// Online, every file comes from the server (revalidated, so a new build runs on the next visit);
// a page that came from the server takes all its files from there, so no old file mixes with a
// new one. A page that could not be fetched comes from the cache, and so do all its files. A new
// build is a new version of this file; once installed (all of its files fetched anew) it
// replaces the old cache as a whole.
'use strict';

const version = '@VELDRANO_SITE_VERSION@';
const files = [@VELDRANO_SITE_FILES@];
const cacheName = 'veldrano-' + version;
const page = 'index.html';

// The pages (clients) being loaded, by where they came from: 'network' or 'cache'. Small: the
// browser stops an idle worker, and with it the map, within a minute. A file asked for by a page
// not known here comes from the network, or from the cache without one.
const origins = new Map();

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(cacheName);
        await cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith('veldrano-') && name !== cacheName) await caches.delete(name);
        }
        // The page is asked for while the worker starts, not after. Not in Firefox: there a
        // navigation whose preload fails (no network) is shown as an error page although the
        // worker answers it from the cache (measured in Firefox ESR 153 under WebDriver BiDi;
        // without the preload the page starts offline).
        const preloadFailsNavigations = /\bFirefox\//.test(self.navigator.userAgent);
        if (self.registration.navigationPreload) {
            if (preloadFailsNavigations) await self.registration.navigationPreload.disable();
            else await self.registration.navigationPreload.enable();
        }
        await self.clients.claim();
    })());
});

async function fromCache(request, navigation) {
    const cache = await caches.open(cacheName);
    const found = await cache.match(navigation ? page : request, { ignoreSearch: true });
    return found || Response.error();
}

async function respond(event) {
    const request = event.request;
    const navigation = request.mode === 'navigate';
    const client = navigation ? event.resultingClientId : event.clientId;
    const origin = origins.get(client);
    if (origin === 'cache') return fromCache(request, navigation);
    try {
        const response = (navigation && await event.preloadResponse) || await fetch(request);
        if (navigation) origins.set(client, 'network');
        return response;
    } catch (error) {
        if (origin === 'network') throw error;  // no old file beside the new ones
        if (navigation) origins.set(client, 'cache');
        return fromCache(request, navigation);
    }
}

self.addEventListener('fetch', (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
    // A file of a page that came from the server: left to the browser, which fetches it as it
    // would without a worker, instead of passing its bytes through this one (measured in headless
    // Chromium 156, medians of 41 loads: the title's first frame at 98 ms instead of 106, and at
    // 92 with no worker at all). A failure is then the page's, as it would be here.
    if (event.request.mode !== 'navigate' && origins.get(event.clientId) === 'network') return;
    event.respondWith(respond(event));
});
