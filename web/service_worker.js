// Keeps the game playable without a network. The build writes the line below: its version
// (a digest of every file of the page) and each file with its size and SHA-256. One cache per
// version holds the files of that build only, checked against their digests as they come,
// and once all of them are there, the list of them. A new build installs beside the one
// playing and takes over as soon as it is whole; the page playing has all of its files
// already and plays on. The next start is the newest whole build's, whichever worker the
// browser still runs then, and the page asks for each game file by its digest
// (index.wasm?v=...), so a page never gets an old index.js with a new index.wasm.
const build = {"version": "unbuilt", "files": {}};  // written by the build

const cacheName = "tavrik-" + build.version;
const scope = new URL("./", self.location).href;
// Where a build's cache keeps the list of its files, put last: a cache without it is a build
// still coming in.
const listAddress = scope + "sw-build.json";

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
  // An older build taking over meanwhile drops every cache but its own, this one's too.
  if (!(await caches.has(cacheName))) throw new Error("the cache of build " + build.version + " was dropped");
  await cache.put(listAddress, new Response(JSON.stringify({ ...build, whole: Date.now() }),
                                            { headers: { "Content-Type": "application/json" } }));
}

// The builds whose files are all kept, the newest first.
async function wholeBuilds() {
  const found = [];
  for (const name of await caches.keys()) {
    if (!name.startsWith("tavrik-")) continue;
    const cache = await caches.open(name);
    const list = await cache.match(listAddress);
    if (list) found.push({ cache, ...(await list.json()) });
  }
  return found.sort((a, b) => b.whole - a.whole);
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

// The page and its files come from the newest whole build, the page whatever its address
// says after the "?", even while the browser still runs this older worker; a game file asked
// for by its digest comes from the build that has it, or else from the network (the page
// checks what it gets). Everything else (the board, the remote flag) goes to the network as
// it would without this worker, and fails as it would offline.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (!url.href.startsWith(scope)) return;
  let name = url.href.slice(scope.length).split(/[?#]/)[0];
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!Object.prototype.hasOwnProperty.call(build.files, name)) return;
  const asked = request.mode === "navigate" ? null : url.searchParams.get("v");
  event.respondWith((async () => {
    const builds = await wholeBuilds();
    const from = asked === null
      ? builds[0]
      : builds.find((b) => b.files[name] && b.files[name].sha256 === asked);
    const kept = from ? await from.cache.match(scope + name) : null;
    return kept || fetch(request);
  })());
});
