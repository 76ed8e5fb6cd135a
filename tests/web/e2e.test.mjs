// The browser build in headless Chromium as a phone (412x915 CSS pixels at a device pixel
// ratio of 2, touch only): play a run with the finger, die, see the game-over screen, reload
// and find the saved best and games count kept. Screenshots in portrait and landscape go to
// build/web-e2e/. Needs `make web` first.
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

async function game() {
  return page.evaluate(() => (window.Module && Module.tavrik ? { ...Module.tavrik } : null));
}

async function waitFor(what, predicate, seconds) {
  const deadline = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < deadline) {
    last = await game();
    if (last && predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}\n${logs.join("\n")}`);
}

// Lets a few frames pass, so a touch lands in frames of its own.
async function frames(n) {
  const start = (await game()).frames;
  await waitFor(`${n} frames`, (g) => g.frames >= start + n, 20);
}

// Waits for something the page itself holds (not the game's state).
async function waitForPage(what, read, seconds) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    const value = await page.evaluate(read);
    if (value) return value;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}\n${logs.join("\n")}`);
}

async function shoot(name) {
  fs.mkdirSync(shots, { recursive: true });
  const file = path.join(shots, name);
  await page.screenshot({ path: file });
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
  await page.goto(base + "index.html");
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
  await page.goto(base + "index.html?args=--autoplay");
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
  await page.goto(base + "index.html");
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
