// Keeps the game playable without a network. The build writes the line below: its version
// (a digest of every file of the page) and each file with its size and SHA-256. One cache per
// version holds the files of that build only, checked against their digests as they come,
// so a page never gets an old index.js with a new index.wasm. A new build installs beside
// the one playing and is taken when the page next starts (the page asks for it then).
const build = {"version": "unbuilt", "files": {}};  // written by the build

const cacheName = "tavrik-" + build.version;
const scope = new URL("./", self.location).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// Every file of this build, fetched past the browser's HTTP cache and kept only when it is
// the file this build was made with: a server already serving a newer build fails the
// install, which the browser tries again later.
async function fetchBuild() {
  const cache = await caches.open(cacheName);
  for (const [name, file] of Object.entries(build.files)) {
    const response = await fetch(new Request(scope + name, { cache: "no-cache" }));
    if (!response.ok) throw new Error(name + ": HTTP status " + response.status);
    const bytes = await response.clone().arrayBuffer();
    const digest = hex(await crypto.subtle.digest("SHA-256", bytes));
    if (bytes.byteLength !== file.size || digest !== file.sha256) {
      throw new Error(name + " is not the file of build " + build.version);
    }
    await cache.put(scope + name, response);
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(fetchBuild().catch(async (e) => {
    await caches.delete(cacheName);
    throw e;
  }));
});

// Once this build is the one playing, the caches of the builds before it go.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("tavrik-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page asks, when it starts and finds this build waiting, for it to play now.
self.addEventListener("message", (event) => {
  if (event.data === "take-update") self.skipWaiting();
});

// The page's own files come from this build's cache, the page itself whatever its address
// says after the "?"; everything else (the board, the remote flag) goes to the network as
// it would without this worker, and fails as it would offline.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (!url.href.startsWith(scope)) return;
  let name = url.href.slice(scope.length).split(/[?#]/)[0];
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!Object.prototype.hasOwnProperty.call(build.files, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(scope + name);
    return kept || fetch(request);
  })());
});
