// The board's web page in headless Chromium, served by tavrik-board itself on a database
// seeded with 130 players: both boards, the viewer's own row below the top 100, a name that
// looks like markup shown as text, the page's texts in the browser's language, and no
// script or style that its Content-Security-Policy refuses. Needs the release build of
// tavrik-board (`make board-e2e` builds it); a screenshot goes to build/web-e2e/.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const binary = process.env.TAVRIK_BOARD || path.join(root, "build/release/tavrik-board");
const shots = path.join(root, "build/web-e2e");
const oddName = '<img src=x onerror="document.title=\'pwned\'">';
const viewer = (120).toString(16).padStart(32, "0");  // rank 120: below the top 100
const today = new Date().toISOString().slice(0, 10);

let service, browser, dir, base, profile;
const serviceLog = [];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

before(async () => {
  assert.ok(fs.existsSync(binary), `no ${binary}: run make board-e2e`);
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "tavrik-board-e2e-"));
  const db = path.join(dir, "board.sqlite");
  const port = await freePort();
  base = `http://127.0.0.1:${port}`;
  let command = binary;
  let args = ["--db", db, "--listen", `127.0.0.1:${port}`, "--workers", "0"];
  // The service will not run as root (CI is): it runs as nobody, in a folder nobody owns.
  if (process.getuid && process.getuid() === 0) {
    const uid = Number(execFileSync("id", ["-u", "nobody"]).toString());
    fs.chownSync(dir, uid, -1);
    args = ["--reuid=nobody", "--regid=nogroup", "--clear-groups", binary, ...args];
    command = "setpriv";
  }
  service = spawn(command, args, { stdio: ["ignore", "ignore", "pipe"] });
  service.stderr.on("data", (d) => serviceLog.push(d.toString()));
  let up = false;
  for (let i = 0; i < 100 && !up; i++) {
    await sleep(100);
    up = await fetch(base + "/healthz").then((r) => r.ok, () => false);
  }
  assert.ok(up, "tavrik-board did not start: " + serviceLog.join(""));
  execFileSync(path.join(root, "scripts/board-seed"), [db, "130", "--day", today, "--odd-name", oddName]);

  profile = fs.mkdtempSync(path.join(os.tmpdir(), "tavrik-chromium-"));
  const chromeArgs = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) chromeArgs.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    headless: true, args: chromeArgs, userDataDir: profile, protocolTimeout: 60000,
  });
});

after(async () => {
  if (browser) await browser.close();
  if (service) {
    service.kill("SIGTERM");
    await new Promise((r) => (service.exitCode !== null ? r() : service.once("exit", r)));
  }
  for (const d of [dir, profile]) if (d) fs.rmSync(d, { recursive: true, force: true });
});

async function openBoard(language) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, "language", { get: () => lang });
  }, language);
  await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 1 });
  const response = await page.goto(`${base}/?player=${viewer}`);
  await page.waitForSelector("body[data-ready='1']", { timeout: 10000 });
  return { page, response, problems };
}

function rows(page, id) {
  return page.$$eval(`#${id} li`, (items) => items.map((li) => ({
    cls: li.className, text: li.textContent,
    rank: li.querySelector(".rank")?.textContent, name: li.querySelector(".name")?.textContent,
  })));
}

test("both boards list the top 100 and the viewer's own row, names as text", async () => {
  const { page, response, problems } = await openBoard("en-US");
  const csp = response.headers()["content-security-policy"];
  assert.match(csp, /script-src 'self'/);
  for (const id of ["today", "alltime"]) {
    const list = await rows(page, id);
    assert.equal(list.length, 102, `${id}: 100 rows, the gap and the viewer's`);
    assert.equal(list[0].rank, "#1");
    assert.equal(list[0].name, oddName, "the name is shown as it was given");
    assert.equal(list[99].rank, "#100");
    assert.equal(list[100].cls, "gap");
    assert.equal(list[101].cls, "own");
    assert.equal(list[101].rank, "#120");
    assert.equal(list[101].name, "Player 120");
  }
  assert.equal(await page.$$eval("img", (imgs) => imgs.length), 0, "no element made from a name");
  assert.notEqual(await page.title(), "pwned");
  assert.equal(await page.$eval("#today h2", (h) => h.textContent), "TODAY");
  assert.deepEqual(problems, [], "the page ran without errors or refused content");
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, "board.png") });
  await page.close();
});

test("the page speaks the browser's language with the game's texts", async () => {
  const { page } = await openBoard("de-DE");
  assert.equal(await page.$eval("#today h2", (h) => h.textContent), "HEUTE");
  assert.equal(await page.$eval("#alltime h2", (h) => h.textContent), "ALLE ZEITEN");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "de");
  await page.close();
});
