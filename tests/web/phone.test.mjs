// The page as a phone app in headless Chromium, served as `make serve-web` serves it
// (scripts/serve-web, compressed): the installability check, the loading bar under a slow
// network, play offline after one visit, a first visit given another build's file, a new
// build taken at the next start with the saves kept, the back button, the notch, and what
// the page asks of the phone (vibration, the screen kept on, full screen) recorded by
// stand-ins. Needs `make web` first; screenshots go to build/web-e2e/.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const pageDir = process.env.TAVRIK_WEB_PAGE || path.join(root, "build/web");
const shots = path.join(root, "build/web-e2e");
const kPage = "index.html?args=--seed%201";
const phone = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const landscape = { ...phone, width: 915, height: 412, isLandscape: true };
const userAgent = "Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const logs = [];

let browser, profile;
const servers = [];
const scratch = [];

// scripts/serve-web on a free loopback port, serving `dir`: its address.
async function serve(dir) {
  const child = spawn(path.join(root, "scripts/serve-web"), ["--port", "0", "--dir", dir],
                      { env: { ...process.env, TAVRIK_SERVE_QUIET: "1" }, stdio: ["ignore", "pipe", "inherit"] });
  servers.push(child);
  const address = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/on (http:\/\/\S+\/)/);
      if (m) resolve(m[1].replace("localhost", "127.0.0.1"));
    });
    child.on("exit", (code) => reject(new Error(`serve-web exited with ${code}: ${out}`)));
  });
  return address;
}

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("chromium is not on PATH (scripts/install-web-deps installs it)");
}

// Stand-ins for what the page asks of the phone, each call recorded in window.asked.
function standIns() {
  window.asked = { vibrate: [], wakeLock: [], fullscreen: 0 };
  navigator.vibrate = (ms) => {
    window.asked.vibrate.push(ms);
    return true;
  };
  const sentinels = [];
  Object.defineProperty(navigator, "wakeLock", { configurable: true, value: {
    request: async (type) => {
      const s = new EventTarget();
      s.type = type;
      s.released = false;
      s.release = async () => {
        if (s.released) return;
        s.released = true;
        window.asked.wakeLock.push("release");
        s.dispatchEvent(new Event("release"));
      };
      sentinels.push(s);
      window.asked.wakeLock.push("request");
      return s;
    },
  } });
  window.wakeLockHeld = () => sentinels.some((s) => !s.released);
  Element.prototype.requestFullscreen = function () {
    window.asked.fullscreen += 1;
    return Promise.resolve();
  };
}

async function openTab(context, { stand = false } = {}) {
  const tab = await context.newPage();
  tab.on("console", (m) => logs.push(m.text()));
  tab.on("pageerror", (e) => logs.push("page error: " + e.message));
  await tab.emulate({ viewport: phone, userAgent });
  if (stand) await tab.evaluateOnNewDocument(standIns);
  return tab;
}

async function game(p) {
  return p.evaluate(() => (window.Module && Module.tavrik ? { ...Module.tavrik } : null));
}

async function waitFor(p, what, predicate, seconds) {
  const deadline = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < deadline) {
    try {
      last = await game(p);
    } catch {
      last = null;  // the page is navigating
    }
    if (last && predicate(last)) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}\n${logs.slice(-40).join("\n")}`);
}

async function frames(p, n) {
  const start = (await game(p)).frames;
  await waitFor(p, `${n} frames`, (g) => g.frames >= start + n, 20);
}

async function menu(p) {
  return waitFor(p, "the menu", (s) => s.state === "menu" && s.frames >= 5, 60);
}

// The page's worker has this build's files and serves the page.
async function offlineReady(p) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    const ready = await p.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.active && r.active.state === "activated" && navigator.serviceWorker.controller);
    });
    if (ready) return;
    await sleep(100);
  }
  throw new Error("the service worker never took the page\n" + logs.slice(-40).join("\n"));
}

// From the menu: Play, the tutorial answered on a first run, one touch, and the fall.
async function playRun(p) {
  const from = await game(p);
  await p.touchscreen.tap(206, 457);
  await waitFor(p, "the run", (s) => s.state === "game", 10);
  await frames(p, 10);
  if (from.games === 0) {
    await p.keyboard.press("Escape");
    await frames(p, 10);
  }
  await p.touchscreen.tap(206, 600);
  let g = await waitFor(p, "the end of the run", (s) => s.state === "gameover" || s.chance, 120);
  if (g.chance) {
    await frames(p, 20);
    await p.touchscreen.tap(206, 622);
    g = await waitFor(p, "game over", (s) => s.state === "gameover", 30);
  }
  return g;
}

async function shoot(p, name) {
  fs.mkdirSync(shots, { recursive: true });
  await p.screenshot({ path: path.join(shots, name) });
}

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, "sw.js")), `no ${pageDir}/sw.js: run make web`);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "tavrik-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=user-gesture-required",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, userDataDir: profile, protocolTimeout: 60000,
  });
});

after(async () => {
  if (browser) await browser.close();
  for (const s of servers) s.kill();
  for (const d of [profile, ...scratch]) if (d) fs.rmSync(d, { recursive: true, force: true });
});

test("installable, with its manifest, icons and worker; the page follows the language", async () => {
  const base = await serve(pageDir);
  // The browser's own profile: a private context is never installable.
  const tab = await openTab(browser.defaultBrowserContext());
  try {
    await tab.evaluateOnNewDocument(() => Object.defineProperty(navigator, "languages", { get: () => ["de-DE"] }));
    await tab.goto(base + kPage);
    await menu(tab);
    await offlineReady(tab);
    const cdp = await tab.createCDPSession();
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
    const parsed = manifest.parsed || JSON.parse(manifest.data);
    assert.equal(manifest.url, base + "manifest.webmanifest");
    const installability = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installability.installabilityErrors, [], JSON.stringify(installability));
    // Every icon the manifest names is there, a PNG of its size.
    const icons = JSON.parse(manifest.data).icons;
    assert.ok(icons.some((i) => i.purpose === "maskable" && i.sizes === "512x512"), JSON.stringify(icons));
    for (const icon of icons) {
      const got = await tab.evaluate(async (src) => {
        const r = await fetch(src);
        const bitmap = await createImageBitmap(await r.blob());
        return `${bitmap.width}x${bitmap.height}`;
      }, icon.src);
      assert.equal(got, icon.sizes, icon.src);
    }
    assert.ok(parsed, "the manifest parses");
    // The page in the game's language, and nothing on it to scroll, zoom or select.
    assert.equal(await tab.evaluate(() => document.documentElement.lang), "de");
    const style = await tab.evaluate(() => {
      const s = getComputedStyle(document.body);
      return [s.userSelect, s.touchAction, s.overscrollBehaviorY, s.overflow];
    });
    assert.deepEqual(style, ["none", "none", "none", "hidden"]);
  } finally {
    await tab.close();
  }
});

test("the loading bar moves through the wasm under a slow network; first frame and bytes", async () => {
  const base = await serve(pageDir);
  const figures = [];
  for (const [name, conditions] of [
    ["loopback", null],
    // Slow 4G: 150 ms round trips, 1.6 Mbit/s down, 750 kbit/s up.
    ["slow 4G", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 }],
  ]) {
    const context = await browser.createBrowserContext();
    try {
      const tab = await openTab(context);
      const cdp = await tab.createCDPSession();
      await cdp.send("Network.enable");
      if (conditions) await cdp.send("Network.emulateNetworkConditions", conditions);
      let bytes = 0;
      cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
      const seen = [];
      const navigated = tab.goto(base + kPage, { waitUntil: "domcontentloaded" });
      if (conditions) {
        // Samples of the bar while the files come: how far it is, and how much of the wasm.
        let shot = 0;
        const deadline = Date.now() + 60000;
        while (Date.now() < deadline) {
          const s = await tab.evaluate(() => {
            const box = document.getElementById("status");
            return box && box.dataset.message === "loading"
              ? { progress: Number(box.dataset.progress || 0), wasm: (typeof loadedBytes === "object" && loadedBytes["index.wasm"]) || 0,
                  wasmSize: typeof pageFiles === "object" ? pageFiles["index.wasm"].size : 0,
                  bar: box.querySelector(".bar div").style.width, text: box.querySelector(".detail").textContent }
              : null;
          }).catch(() => null);
          if (s) {
            seen.push(s);
            if (s.progress > 0.3 * (shot + 1) && shot < 2) await shoot(tab, `loading-${++shot}.png`);
          }
          const g = await game(tab).catch(() => null);
          if (g && g.frames > 0) break;
          await sleep(250);
        }
      }
      await navigated;
      const g = await menu(tab);
      figures.push(`${name}: first frame ${(g.firstFrameMs / 1000).toFixed(2)} s, ${(bytes / 1024).toFixed(0)} KiB transferred`);
      if (conditions) {
        const during = seen.filter((s) => s.wasm > 0 && s.wasm < s.wasmSize);
        assert.ok(during.length >= 3, `the bar was seen only ${during.length} times while the wasm came: ${JSON.stringify(seen)}`);
        for (let i = 1; i < seen.length; ++i) assert.ok(seen[i].progress >= seen[i - 1].progress, "the bar never goes back");
        const mid = during[Math.floor(during.length / 2)];
        assert.ok(mid.progress > 0.05 && mid.progress < 0.95, JSON.stringify(mid));
        assert.match(mid.text, /^\d+\s?%$/);
        // Compressed: the wasm alone is over 3 MB as built.
        assert.ok(bytes < 2.2e6, `${bytes} bytes transferred`);
      }
    } finally {
      await context.close();
    }
  }
  console.log(figures.join("\n"));
});

test("after one visit the game starts and plays a run offline; the network's calls fail as offline", async () => {
  const base = await serve(pageDir);
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.goto(base + kPage);
    await menu(tab);
    await offlineReady(tab);
    const cdp = await tab.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await tab.reload();
    const started = await menu(tab);
    console.log(`offline, from the worker's cache: first frame ${(started.firstFrameMs / 1000).toFixed(2)} s`);
    const g = await playRun(tab);
    assert.equal(g.games, 1);
    await shoot(tab, "gameover-offline.png");
    const url = base + "board/runs";
    await tab.evaluate((u) => Module.ccall("tavrik_http_get", null, ["string"], [u]), url);
    const answer = await waitFor(tab, "the board's answer", (s) => s.http && s.http.url === url, 20);
    assert.equal(answer.http.ok, false);
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  } finally {
    await context.close();
  }
});

// A copy of the page to change as a new build would, its service worker written again.
function copyOfPage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tavrik-page-"));
  scratch.push(dir);
  fs.cpSync(pageDir, dir, { recursive: true });
  return dir;
}
function newBuild(dir, mark, { breakWasm = false } = {}) {
  const index = path.join(dir, "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("</body>", `<!-- ${mark} -->\n</body>`));
  execFileSync("python3", [path.join(root, "web/offline_files.py"), dir, path.join(root, "web/service_worker.js")]);
  // A server caught half-way through an update: the worker must not keep this wasm.
  if (breakWasm) fs.appendFileSync(path.join(dir, "index.wasm"), Buffer.from([0]));
}
async function pageState(tab) {
  return tab.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return { caches: await caches.keys(), waiting: !!(r && r.waiting), installing: !!(r && r.installing),
             html: await (await fetch("index.html")).text() };
  });
}

test("a file that cannot be downloaded is said on the page, in the browser's language", async () => {
  const dir = copyOfPage();
  fs.rmSync(path.join(dir, "index.wasm"));
  const base = await serve(dir);
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.evaluateOnNewDocument(() => Object.defineProperty(navigator, "languages", { get: () => ["fr-FR"] }));
    await tab.goto(base + kPage);
    const deadline = Date.now() + 20000;
    let said = null;
    while (!said && Date.now() < deadline) {
      said = await tab.evaluate(() => {
        const box = document.getElementById("status");
        return box.dataset.message === "download-failed" && !box.hidden
          ? { text: box.querySelector(".text").textContent, detail: box.querySelector(".detail").textContent } : null;
      });
      await sleep(100);
    }
    assert.ok(said, "no message\n" + logs.slice(-20).join("\n"));
    assert.match(said.text, /^Le jeu n'a pas pu être téléchargé/);
    assert.match(said.detail, /index\.wasm: HTTP status 404/);
  } finally {
    await context.close();
  }
});

test("a first visit that gets another build's file fetches again once, and says so if it still does", async () => {
  const base = await serve(pageDir);
  const wasm = fs.readFileSync(path.join(pageDir, "index.wasm"));
  // What a server caught in the middle of a deploy sends: the same size, other bytes, then a
  // file of another size.
  const otherSameSize = Buffer.from(wasm);
  otherSameSize[otherSameSize.length - 1] ^= 0xff;
  const otherSize = Buffer.concat([wasm, Buffer.from([0])]);
  for (const [name, sent, plays] of [
    ["once, then the right one", [otherSameSize], true],
    ["every time", [otherSize, otherSize, otherSize], false],
  ]) {
    const context = await browser.createBrowserContext();
    try {
      const tab = await openTab(context);
      await tab.setRequestInterception(true);
      const left = [...sent];
      let pages = 0;
      tab.on("request", (r) => {
        const url = new URL(r.url());
        if (r.isNavigationRequest()) pages += 1;
        if (url.pathname.endsWith("/index.wasm") && left.length > 0) {
          r.respond({ status: 200, contentType: "application/wasm", body: left.shift() });
        } else {
          r.continue();
        }
      });
      await tab.goto(base + kPage);
      if (plays) {
        await menu(tab);
        assert.equal(pages, 2, `${name}: the page loaded again once`);
      } else {
        const deadline = Date.now() + 20000;
        let said = null;
        while (!said && Date.now() < deadline) {
          said = await tab.evaluate(() => {
            const box = document.getElementById("status");
            return box.dataset.message === "download-failed" && !box.hidden
              ? box.querySelector(".detail").textContent : null;
          }).catch(() => null);
          await sleep(100);
        }
        assert.match(said || "", /index\.wasm is not the file of this page's build/, name);
        assert.equal(pages, 2, `${name}: the page loaded again once`);
        assert.equal(left.length, 1, `${name}: the wasm was asked for twice`);
      }
    } finally {
      await context.close();
    }
  }
});

// Waits for the worker to take a new build over: its cache is the only one left, nothing is
// installing or waiting. Asked without a fetch: the browser lets the old worker go only once
// it has nothing to handle.
async function updated(tab, before) {
  const deadline = Date.now() + 90000;
  let state;
  while (Date.now() < deadline) {
    state = await tab.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      if (!r.installing && !r.waiting) await r.update().catch(() => {});
      return { caches: await caches.keys(), pending: !!(r.installing || r.waiting) };
    });
    if (!state.pending && state.caches.length === 1 && state.caches[0] !== before.caches[0]) break;
    await sleep(300);
  }
  return state;
}

test("a new build served in place is taken at the next start, with the saves kept", async () => {
  const dir = copyOfPage();
  const base = await serve(dir);
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.goto(base + kPage);
    await menu(tab);
    await offlineReady(tab);
    const first = await playRun(tab);
    const before = await pageState(tab);
    assert.equal(before.caches.length, 1);

    // A half-served build is never kept: the worker refuses it and the old one plays on.
    newBuild(dir, "half served", { breakWasm: true });
    await tab.goto(base + kPage);
    await menu(tab);
    await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
    await sleep(1500);
    let state;
    const settled = Date.now() + 20000;
    while ((state = await pageState(tab)).installing && Date.now() < settled) await sleep(100);
    assert.deepEqual({ caches: state.caches, waiting: state.waiting, old: !state.html.includes("half served") },
                     { caches: before.caches, waiting: false, old: true });

    // Served whole, the new build comes in the background and takes the worker over while the
    // old one plays on...
    fs.rmSync(dir, { recursive: true });
    fs.cpSync(pageDir, dir, { recursive: true });
    newBuild(dir, "build two");
    await tab.goto(base + kPage);
    await menu(tab);
    state = await updated(tab, before);
    assert.ok((await pageState(tab)).html.includes("build two"), "the worker has the new build: " + JSON.stringify(state));
    assert.ok(!(await tab.evaluate(() => document.documentElement.outerHTML.includes("build two"))),
              "the playing page is still the old build's");
    await frames(tab, 10);
    // ...and is what the next start plays, the old one's files gone and the saves kept.
    await tab.goto(base + kPage);
    const g = await menu(tab);
    state = await pageState(tab);
    assert.equal(state.caches.length, 1);
    assert.notDeepEqual(state.caches, before.caches);
    assert.ok(await tab.evaluate(() => document.documentElement.outerHTML.includes("build two")));
    assert.deepEqual({ best: g.best, games: g.games, points: g.points },
                     { best: first.best, games: first.games, points: first.points });

    // A newer build whose worker the browser has not let take over yet (held here by taking
    // its call to take over away) is still what the next start plays, from its own cache.
    const taken = await pageState(tab);
    newBuild(dir, "build three");
    const worker = path.join(dir, "sw.js");
    const code = fs.readFileSync(worker, "utf8");
    const heldCode = code.replace("fetchBuild().then(() => self.skipWaiting(),", "fetchBuild().then(() => {},");
    assert.notEqual(heldCode, code);
    fs.writeFileSync(worker, heldCode);
    const held = Date.now() + 30000;
    while (!(state = await pageState(tab)).waiting && Date.now() < held) {
      await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
      await sleep(300);
    }
    assert.ok(state.waiting, "the third build waits");
    await tab.goto(base + kPage);
    const third = await menu(tab);
    assert.ok(await tab.evaluate(() => document.documentElement.outerHTML.includes("build three")),
              "the next start plays the third build");
    state = await pageState(tab);
    assert.ok(state.waiting && state.caches.includes(taken.caches[0]), "the second build's worker still runs");
    assert.deepEqual({ best: third.best, games: third.games }, { best: first.best, games: first.games });
  } finally {
    await context.close();
  }
});

test("the phone's back button, full screen, vibration and the screen kept on during runs", async () => {
  const base = await serve(pageDir);
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context, { stand: true });
    await tab.goto("about:blank");
    await tab.goto(base + kPage);
    await menu(tab);
    const cdp = await tab.createCDPSession();
    // The browser's own back: one entry back in the tab's history.
    const back = async () => {
      const h = await cdp.send("Page.getNavigationHistory");
      await cdp.send("Page.navigateToHistoryEntry", { entryId: h.entries[h.currentIndex - 1].id });
    };
    const asked = () => tab.evaluate(() => JSON.parse(JSON.stringify(window.asked)));
    const held = () => tab.evaluate(() => window.wakeLockHeld());

    // Play: full screen is asked for once, the press is felt, and the screen stays on.
    assert.equal(await held(), false, "not on the menu");
    await tab.touchscreen.tap(206, 457);
    await waitFor(tab, "the run", (s) => s.state === "game", 10);
    await frames(tab, 10);
    await tab.keyboard.press("Escape");  // the tutorial of a first run
    await frames(tab, 10);
    assert.equal((await asked()).fullscreen, 1);
    assert.deepEqual((await asked()).vibrate.slice(0, 1), [12], "the press on Play");
    assert.equal(await held(), true, "held during the run");

    // Back in a run pauses it, and lets the screen go; back again resumes it.
    await back();
    await waitFor(tab, "the pause screen", (s) => s.paused, 10);
    await frames(tab, 5);
    assert.equal(await held(), false, "released on pause");
    await shoot(tab, "paused-by-back.png");
    await back();
    await waitFor(tab, "the run again", (s) => !s.paused && s.state === "game", 10);
    await frames(tab, 5);
    assert.equal(await held(), true, "held again");
    assert.ok(tab.url().startsWith(base), "still on the page");

    // Hidden, the run pauses and the lock goes.
    await tab.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitFor(tab, "the pause screen", (s) => s.paused, 10);
    assert.equal(await held(), false, "released when hidden");
    await tab.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await back();
    await waitFor(tab, "the run again", (s) => !s.paused && s.state === "game", 10);

    // The fall: death is felt, harder than a press, and the game-over screen lets the screen go.
    await tab.touchscreen.tap(206, 600);
    const g = await waitFor(tab, "the end of the run", (s) => s.state === "gameover" || s.chance, 120);
    await frames(tab, 5);
    assert.equal(await held(), false, "released at the end of the run");
    assert.ok((await asked()).vibrate.includes(90), JSON.stringify(await asked()));
    if (g.chance) {
      await tab.touchscreen.tap(206, 622);
      await waitFor(tab, "game over", (s) => s.state === "gameover", 30);
    }
    await frames(tab, 20);
    if ((await game(tab)).ad) {
      await waitFor(tab, "the ad's close button", (s) => s.adClosable, 10);
      await back();
      await waitFor(tab, "the ad to close", (s) => !s.ad, 10);
    }
    // The game-over screen has no way back: back leaves nothing, as Escape does.
    await back();
    await frames(tab, 10);
    assert.equal((await game(tab)).state, "gameover");
    assert.ok(tab.url().startsWith(base), "still on the page");
    assert.equal((await asked()).fullscreen, 1, "asked once");

    // On the main menu back leaves the page, as the browser would: the page's own entry is
    // gone (the one a reload keeps too).
    await tab.reload();
    await menu(tab);
    await frames(tab, 10);
    assert.equal(await tab.evaluate(() => history.state), null);
    await back();
    const deadline = Date.now() + 10000;
    while (!tab.url().startsWith("about:blank") && Date.now() < deadline) await sleep(50);
    assert.equal(tab.url(), "about:blank");
  } finally {
    await context.close();
  }
});

test("with a notch in landscape the game keeps out of the safe area", async () => {
  const base = await serve(pageDir);
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.setViewport(landscape);
    const cdp = await tab.createCDPSession();
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { left: 40, right: 0, top: 0, bottom: 12 } });
    await tab.goto(base + kPage);
    await menu(tab);
    await tab.touchscreen.tap(457 + 20, 200);
    await waitFor(tab, "a run", (s) => s.state === "game", 10);
    await frames(tab, 30);
    const placed = await tab.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: [Module.canvas.width, Module.canvas.height] };
    });
    assert.deepEqual(placed, { left: 40, top: 0, width: 875, height: 400, pixels: [1750, 800] });
    await shoot(tab, "run-landscape-notch.png");
  } finally {
    await context.close();
  }
});
