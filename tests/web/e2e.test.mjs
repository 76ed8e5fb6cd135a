// The browser build in headless Chromium as a phone (412x915 CSS pixels at a device pixel
// ratio of 2, touch only): play a run with the finger, die, see the game-over screen, reload
// and find the saved best and games count kept; then what the page says when the game
// cannot start, a lost display, a hidden page, a full storage and two tabs. Screenshots in
// portrait and landscape go to build/web-e2e/. Needs `make web` first.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const page_dir = process.env.TAVRIK_WEB_PAGE || path.join(root, "build/web");
const shots = path.join(root, "build/web-e2e");
// The page with one seed: which ads and videos come is drawn from it, so a run of the suite
// meets the same ones as the last (without a seed every visit draws its own).
const kPage = "index.html?args=--seed%201";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

// What the game's HTTP is tried against, beside the page.
const probes = {
  "/probe/one": (res) => res.writeHead(200, { "Content-Type": "text/plain" }).end("1"),
  "/probe/large": (res) => res.writeHead(200, { "Content-Type": "text/plain" }).end("1".repeat(100 * 1024)),
  "/probe/missing": (res) => res.writeHead(404).end("no"),
  "/probe/to-ftp": (res) => res.writeHead(302, { Location: "ftp://127.0.0.1/flag" }).end(),
};

// A static server on a free loopback port: the page and nothing else.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (probes[name]) return probes[name](res);
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("chromium is not on PATH (scripts/install-web-deps installs it)");
}

const phone = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let server, browser, page, base, profile;
const logs = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's state as it publishes it, in the given tab (the first one by default).
async function game(p = page) {
  return p.evaluate(() => (window.Module && Module.tavrik ? { ...Module.tavrik } : null));
}

async function waitFor(what, predicate, seconds, p = page) {
  const deadline = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < deadline) {
    last = await game(p);
    if (last && predicate(last)) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}\n${logs.join("\n")}`);
}

// Lets a few frames pass, so a touch lands in frames of its own.
async function frames(n, p = page) {
  const start = (await game(p)).frames;
  await waitFor(`${n} frames`, (g) => g.frames >= start + n, 20, p);
}

// Waits for something the page itself holds (not the game's state).
async function waitForPage(what, read, seconds, p = page, arg = undefined) {
  const deadline = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < deadline) {
    last = await p.evaluate(read, arg);
    if (last) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}\n${logs.join("\n")}`);
}

// The page's own message over the game, or null when none shows.
function pageMessage() {
  const box = document.getElementById("status");
  if (!box || box.hidden) return null;
  const button = box.querySelector("button");
  return { name: box.dataset.message, text: box.querySelector(".text").textContent,
           detail: box.querySelector(".detail").textContent,
           button: button && !button.hidden ? button.textContent : null };
}

async function waitForMessage(p, name, seconds = 30) {
  return waitForPage(`the page's "${name}" message`, (n) => {
    const box = document.getElementById("status");
    if (!box || box.hidden || box.dataset.message !== n) return null;
    return { text: box.querySelector(".text").textContent, detail: box.querySelector(".detail").textContent };
  }, seconds, p, name);
}

// A tab of its own browser context (its own storage and locks), as the phone, with what
// the page may not have set up before it loads.
async function openTab(context, setup = {}) {
  const tab = await context.newPage();
  tab.on("console", (m) => logs.push(m.text()));
  tab.on("pageerror", (e) => logs.push("page error: " + e.message));
  await tab.emulate({ viewport: phone, userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel) Mobile" });
  await tab.evaluateOnNewDocument((s) => {
    if (s.language) Object.defineProperty(navigator, "languages", { get: () => [s.language] });
    if (s.noWebgl2) {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : real.call(this, kind, ...rest);
      };
    }
  }, setup);
  return tab;
}

// One run from the menu or the game-over screen: Play, one touch to start the ball, and
// the fall that ends it; an offer of one more chance is turned down and a full-screen ad
// closed.
async function playRun(p) {
  const from = await game(p);
  await p.touchscreen.tap(206, from.state === "menu" ? 457 : 549);
  await waitFor("the run", (s) => s.state === "game", 10, p);
  await frames(10, p);
  if (from.games === 0) {
    // A new profile's first run opens with the tutorial; Escape answers it.
    await p.keyboard.press("Escape");
    await frames(10, p);
  }
  await p.touchscreen.tap(206, 600);
  let g = await waitFor("the end of the run", (s) => s.state === "gameover" || s.chance, 120, p);
  if (g.chance) {
    await frames(20, p);
    await p.touchscreen.tap(206, 622);
    g = await waitFor("game over", (s) => s.state === "gameover", 30, p);
  }
  await frames(20, p);
  g = await game(p);
  if (g.ad) {
    await waitFor("the ad's close button", (s) => s.adClosable, 10, p);
    await frames(5, p);
    await p.keyboard.press("Escape");
    await waitFor("the ad to close", (s) => !s.ad, 10, p);
    await frames(10, p);
  }
  return game(p);
}

// Get coins on the game-over screen, the video watched to its end: the points it gave.
async function watchVideo(p) {
  const before = (await game(p)).points;
  for (let attempt = 0; attempt < 4; ++attempt) {
    await p.touchscreen.tap(205, 658);
    try {
      const g = await waitFor("the video's reward", (s) => s.points > before, 15, p);
      await frames(10, p);
      return g.points - before;
    } catch {}  // no video came (the network had none): ask again
    await p.keyboard.press("Escape");
    await frames(10, p);
  }
  throw new Error("no video was ever shown\n" + logs.join("\n"));
}

// The bytes of a screenshot's PNG: a frame of the background colour alone packs into a
// small fraction of what a drawn menu does.
async function shotBytes(p) {
  return (await p.screenshot({ type: "png" })).length;
}

async function shoot(name, p = page) {
  fs.mkdirSync(shots, { recursive: true });
  const file = path.join(shots, name);
  await p.screenshot({ path: file });
  return file;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(page_dir, "index.html")), `no ${page_dir}/index.html: run make web`);
  server = await serve(page_dir);
  base = `http://127.0.0.1:${server.address().port}/`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), "tavrik-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=user-gesture-required",
  ];
  // Chromium's sandbox refuses to start as root; only then is it turned off.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, userDataDir: profile,
    protocolTimeout: 60000,
  });
  page = await browser.newPage();
  // The page's way out, recorded: tabs opened and shares handed to a share sheet (which
  // headless Chromium on Linux does not have).
  await page.evaluateOnNewDocument(() => {
    window.tavrikOpened = [];
    window.tavrikShared = [];
    window.open = (url, target) => {
      const tab = { opener: window };
      window.tavrikOpened.push({ url, target, tab });
      return tab;
    };
    navigator.canShare = (data) => Array.isArray(data.files) && data.files.length === 1;
    navigator.share = async (data) => {
      const f = data.files[0];
      const head = new Uint8Array(await f.slice(0, 8).arrayBuffer());
      window.tavrikShared.push({ name: f.name, type: f.type, size: f.size, png: head[1] === 0x50 && head[2] === 0x4e, text: data.text });
    };
  });
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push("page error: " + e.message));
  await page.emulate({
    viewport: phone,
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36",
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

test("a run played by touch, kept across a reload, in portrait and landscape", async () => {
  const loaded = Date.now();
  await page.goto(base + kPage);
  console.log(`page loaded in ${((Date.now() - loaded) / 1000).toFixed(2)} s`);
  let g = await waitFor("the menu", (s) => s.state === "menu" && s.frames >= 5, 60);
  console.log(`first frame ${(g.firstFrameMs / 1000).toFixed(2)} s after navigation started`);
  assert.equal(g.best, 0);
  assert.equal(g.games, 0);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(size, [824, 1830], "the canvas fills the phone at its pixel ratio");
  await shoot("menu-portrait.png");

  // Phones start sound suspended until the page is touched (headless Chromium may not):
  // suspended here, the touch on Play must resume it.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), "suspended");

  // Play sits in the middle of the menu.
  await page.touchscreen.tap(206, 457);
  g = await waitFor("the run", (s) => s.state === "game", 10);
  let sound = "";
  for (let i = 0; i < 50 && sound !== "running"; ++i) {
    sound = await page.evaluate(() => Module.SDL2.audioContext.state);
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.equal(sound, "running", "the first touch resumed the sound");
  // A new profile's first run opens with the tutorial; Escape answers it as "got it" does.
  await frames(10);
  await page.keyboard.press("Escape");
  await frames(10);

  // Leaving the page pauses the run, as a phone going to the background does.
  await frames(10);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
  await waitFor("the pause screen", (s) => s.paused, 10);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("focus")));
  await shoot("paused-portrait.png");
  // The pause screen's resume button sits just above the middle, the screen kept clear of the
  // banner at the bottom.
  await page.touchscreen.tap(206, 408);
  await waitFor("the run again", (s) => !s.paused && s.state === "game", 10);
  // Two swings, as a person plays them: hold, let go.
  for (let swing = 0; swing < 2; ++swing) {
    await new Promise((r) => setTimeout(r, 500));
    await page.touchscreen.touchStart(206, 600);
    await new Promise((r) => setTimeout(r, 400));
    if (swing === 1) await shoot("swing-portrait.png");
    await page.touchscreen.touchEnd();
  }

  // Without another touch the ball falls and the run ends; an offer of one more chance
  // is turned down.
  g = await waitFor("the end of the run", (s) => s.state === "gameover" || s.chance, 120);
  if (g.chance) {
    await frames(20);
    await shoot("chance-portrait.png");
    await page.touchscreen.tap(206, 622);  // "give up", under the offer
    g = await waitFor("game over", (s) => s.state === "gameover", 30);
  }
  assert.equal(g.games, 1, "one game counted");
  // A full-screen ad may come with the game-over screen; it is closed once it can be (with
  // Escape, as a phone's back button would).
  await frames(20);
  g = await game();
  if (g.ad) {
    await shoot("ad-portrait.png");
    await waitFor("the ad's close button", (s) => s.adClosable, 10);
    await frames(5);
    await page.keyboard.press("Escape");
    await waitFor("the ad to close", (s) => !s.ad, 10);
    await frames(10);
  }
  await shoot("gameover-portrait.png");

  // Share, beside Shop under Get coins: the frame as shown goes to the share sheet as a PNG.
  await page.touchscreen.tap(288, 759);
  const shared = await waitForPage("the share", () => window.tavrikShared[0], 10);
  assert.equal(shared.type, "image/png");
  assert.ok(shared.png && shared.size > 10000, JSON.stringify(shared));
  assert.match(shared.name, /^tavrik-share-\d{8}-\d{6}\.png$/);
  assert.ok(shared.text.length > 0);
  const kept = { best: g.best, games: g.games };
  const stored = await page.evaluate(() => ({ ...localStorage }));
  assert.ok(Object.keys(stored).some((k) => k.startsWith("tavrik.")), JSON.stringify(stored));

  // A reload finds the saved values.
  await page.reload();
  g = await waitFor("the menu after the reload", (s) => s.state === "menu" && s.frames >= 5, 60);
  assert.deepEqual({ best: g.best, games: g.games }, kept);

  // Rate, under Play in the middle: the store page opens in a tab that cannot reach back.
  await page.touchscreen.tap(205, 805);
  const opened = await waitForPage("the store page", () => window.tavrikOpened[0], 10);
  assert.deepEqual(opened, { url: "https://store.example.org/apps/tavrik", target: "_blank", tab: { opener: null } });

  // Turned to landscape the page fills the screen again.
  await page.setViewport({ ...phone, width: 915, height: 412, isLandscape: true });
  await frames(10);
  const turned = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(turned, [1830, 824]);
  await shoot("menu-landscape.png");
  await page.touchscreen.tap(457, 206);
  await waitFor("a run in landscape", (s) => s.state === "game", 10);
  await frames(40);
  await shoot("run-landscape.png");
});

test("frames per second at 412x915, DPR 2, the bot playing", async () => {
  await page.setViewport(phone);
  await page.goto(base + kPage + "%20--autoplay");
  await waitFor("the run", (s) => s.state === "game", 60);
  const start = await game();
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, 5000));
  const end = await game();
  const fps = (end.frames - start.frames) / ((Date.now() - t0) / 1000);
  console.log(`${fps.toFixed(1)} frames per second at 824x1830 pixels`);
  assert.ok(fps > 5, `only ${fps.toFixed(1)} frames per second`);
});

test("HTTP through the page, with the limits of the desktop's", async () => {
  await page.goto(base + kPage);
  await waitFor("the menu", (s) => s.state === "menu" && s.frames >= 5, 60);
  const cases = [
    ["probe/one", { ok: true, body: "1", error: "" }],
    ["probe/large", { ok: false, body: "", error: "the answer is larger than 65536 bytes" }],
    ["probe/missing", { ok: false, body: "", error: "HTTP status 404" }],
    ["probe/to-ftp", { ok: false, body: "" }],
  ];
  for (const [where, expected] of cases) {
    const url = base + where;
    await page.evaluate((u) => Module.ccall("tavrik_http_get", null, ["string"], [u]), url);
    const g = await waitFor(`the answer from ${where}`, (s) => s.http && s.http.url === url, 20);
    const got = { ok: g.http.ok, body: g.http.body, ...(expected.error !== undefined ? { error: g.http.error } : {}) };
    assert.deepEqual(got, expected, where);
  }
});

test("where the game cannot start, the page says why in the browser's language", async () => {
  const cases = [
    { args: "--seed%20abc", setup: {}, name: "bad-address", text: /options in the page's address/, detail: /--seed/ },
    { args: "--language%20Klingon", setup: { language: "fr-FR" }, name: "bad-address",
      text: /^Le jeu ne peut pas démarrer/, detail: /Klingon/ },
    { args: "", setup: { language: "de-DE", noWebgl2: true }, name: "no-webgl", text: /braucht WebGL 2/ },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    try {
      const tab = await openTab(context, c.setup);
      await tab.goto(base + "index.html" + (c.args ? "?args=" + c.args : ""));
      const said = await waitForMessage(tab, c.name);
      assert.match(said.text, c.text, JSON.stringify(c));
      if (c.detail) assert.match(said.detail, c.detail, JSON.stringify(c));
    } finally {
      await context.close();
    }
  }
});

test("a lost display says so and, given back, is drawn again in full", async () => {
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.goto(base + kPage);
    await waitFor("the menu", (s) => s.state === "menu" && s.frames >= 20, 60, tab);
    const drawn = await shotBytes(tab);
    await tab.evaluate(() => {
      window.loseContext = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
      window.loseContext.loseContext();
    });
    await waitForMessage(tab, "display-lost", 10);
    await tab.evaluate(() => window.loseContext.restoreContext());
    await waitForPage("the message to go", () => !document.getElementById("status").dataset.message ||
                                                 document.getElementById("status").hidden, 10, tab);
    await frames(20, tab);
    const g = await game(tab);
    assert.equal(g.glError, 0, "frames after the restore raise no GL error");
    const again = await shotBytes(tab);
    assert.ok(again > drawn / 2, `the menu is drawn again: ${again} bytes against ${drawn} before the loss`);
    await shoot("menu-after-lost-display.png", tab);
  } finally {
    await context.close();
  }
});

test("the sound is suspended while the page is hidden and comes back with it", async () => {
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.goto(base + kPage);
    await waitFor("the menu", (s) => s.state === "menu" && s.frames >= 5, 60, tab);
    await tab.touchscreen.tap(206, 457);
    await waitFor("the run", (s) => s.state === "game", 10, tab);
    const sound = () => tab.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    await waitForPage("the sound to run", () => Module.SDL2 && Module.SDL2.audioContext &&
                                                 Module.SDL2.audioContext.state === "running", 10, tab);
    // The new profile's first run opens with the tutorial; Escape answers it.
    await frames(10, tab);
    await tab.keyboard.press("Escape");
    await frames(10, tab);
    const hide = (hidden) => tab.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await hide(true);
    await waitFor("the pause screen", (s) => s.paused, 10, tab);
    await sleep(300);
    assert.equal(await sound(), "suspended", "no sound while the page is hidden");
    await hide(false);
    await waitForPage("the sound again", () => Module.SDL2.audioContext.state === "running", 10, tab);
  } finally {
    await context.close();
  }
});

test("with the storage full the saved data is read, and what is played is saved once there is room", async () => {
  const context = await browser.createBrowserContext();
  try {
    const tab = await openTab(context);
    await tab.goto(base + kPage);
    await waitFor("the menu", (s) => s.state === "menu", 60, tab);
    // What earlier visits saved; then the site's storage is filled to the last character.
    await tab.evaluate(() => {
      localStorage.setItem("tavrik.HIGHSCORE", "i7");
      localStorage.setItem("tavrik.NUMBEROFGAMES", "i9");
      localStorage.setItem("tavrik.SPECIALPOINTS", "i120");
    });
    await tab.goto("about:blank");
    await tab.goto(base + kPage);
    await tab.evaluate(() => {
      let chunk = "x".repeat(1 << 20);
      for (let i = 0; chunk.length > 0;) {
        try {
          localStorage.setItem("filler" + i++, chunk);
        } catch {
          chunk = chunk.slice(0, chunk.length >> 1);
        }
      }
      // What is left is smaller than a key: the last characters go on an item already there.
      let last = localStorage.getItem("filler0");
      for (;;) {
        try {
          localStorage.setItem("filler0", last + "x");
          last += "x";
        } catch {
          break;
        }
      }
    });
    await tab.reload();
    let g = await waitFor("the menu", (s) => s.state === "menu" && s.frames >= 5, 60, tab);
    assert.deepEqual({ best: g.best, games: g.games, points: g.points }, { best: 7, games: 9, points: 120 });

    await tab.touchscreen.tap(206, 457);
    g = await waitFor("the run", (s) => s.state === "game", 10, tab);
    assert.equal(g.games, 10);
    const notice = await waitForPage("the notice", () => {
      const n = document.getElementById("notice");
      return !n.hidden && n.textContent;
    }, 10, tab);
    assert.match(notice, /storage is full/);
    assert.equal(await tab.evaluate(() => localStorage.getItem("tavrik.NUMBEROFGAMES")), "i9", "stored as it was");

    await tab.evaluate(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith("filler")) localStorage.removeItem(key);
    });
    await waitForPage("the games count saved", () => localStorage.getItem("tavrik.NUMBEROFGAMES") === "i10", 10, tab);
  } finally {
    await context.close();
  }
});

test("two tabs: one plays at a time and the stored counts are the sum of both tabs' play", async () => {
  const context = await browser.createBrowserContext();
  try {
    const a = await openTab(context);
    await a.goto(base + kPage);
    await waitFor("the menu in A", (s) => s.state === "menu" && s.frames >= 5, 60, a);
    await playRun(a);
    await watchVideo(a);
    const inA = await game(a);  // A started from nothing

    const b = await openTab(context);
    await b.goto(base + kPage);
    const said = await waitForMessage(b, "other-tab");
    assert.match(said.text, /open in another tab/);
    assert.equal(await game(b), null, "the game does not start in B");

    await b.click("#status button");
    await waitForMessage(a, "handed-over");
    let g = await waitFor("the menu in B", (s) => s.state === "menu" && s.frames >= 5, 60, b);
    assert.deepEqual({ best: g.best, games: g.games, points: g.points },
                     { best: inA.best, games: inA.games, points: inA.points }, "B starts from what A saved");
    const framesInA = (await game(a)).frames;
    await playRun(b);
    await watchVideo(b);
    const inB = await game(b);
    assert.equal((await game(a)).frames, framesInA, "A stopped");
    const games = inA.games + (inB.games - g.games);
    const points = inA.points + (inB.points - g.points);

    // Back to A: it reloads and reads what B saved.
    await a.bringToFront();
    await a.click("#status button");
    await waitForMessage(b, "handed-over");
    g = await waitFor("the menu in A again", (s) => s.state === "menu" && s.frames >= 5, 60, a);
    const stored = await a.evaluate(() => ({
      games: localStorage.getItem("tavrik.NUMBEROFGAMES"), points: localStorage.getItem("tavrik.SPECIALPOINTS"),
    }));
    assert.deepEqual(stored, { games: "i" + games, points: "i" + points });
    assert.deepEqual({ games: g.games, points: g.points }, { games: 2, points });
  } finally {
    await context.close();
  }
});
