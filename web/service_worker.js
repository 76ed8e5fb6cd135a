// Keeps the game playable without a network. The build writes the line below: its version
// (a digest of every file of the page) and each file with its size and SHA-256. One cache per
// version holds the files of that build only, checked against their digests as they come.
// A new build installs beside the one playing and becomes the worker as soon as it is
// whole; the page playing has all of its files already and plays on, and the next start is
// the new build's. The page asks for each game file by its digest (index.wasm?v=...), so
// whichever worker answers, a page never gets an old index.js with a new index.wasm.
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

// A build fetched whole takes over at once rather than waiting for the next start: the
// page's start then never hangs on when the browser lets the old worker go.
self.addEventListener("install", (event) => {
  event.waitUntil(fetchBuild().then(() => self.skipWaiting(), async (e) => {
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

// The page's own files come from this build's cache, the page itself whatever its address
// says after the "?"; a file asked for by the digest of another build's goes to the network
// (the page checks what it gets). Everything else (the board, the remote flag) goes to the
// network as it would without this worker, and fails as it would offline.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (!url.href.startsWith(scope)) return;
  let name = url.href.slice(scope.length).split(/[?#]/)[0];
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!Object.prototype.hasOwnProperty.call(build.files, name)) return;
  const asked = url.searchParams.get("v");
  if (request.mode !== "navigate" && asked !== null && asked !== build.files[name].sha256) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(scope + name);
    return kept || fetch(request);
  })());
});
