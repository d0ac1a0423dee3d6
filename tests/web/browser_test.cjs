// The browser build in a real browser: headless Chromium loads the page, plays from the welcome
// screen to the map and into the first level with the mouse, and compares what it shows with
// the desktop build's headless pictures of the same screens. It reads the game's log from the
// console, checks that nothing aborted and no picture was missing, that the first load stays
// within its budget, that the Chinese font is fetched only for Chinese, that the page keeps the
// frame's shape at three window shapes, and that a reload keeps the saved progress. The frame
// rate over 10 s is measured and reported (a slow machine does not fail the test).
//
//   node tests/web/browser_test.cjs --site build-web --desktop build/moonfold --out DIR
//
// Needs puppeteer-core on NODE_PATH and Chromium on PATH (or --chromium PATH). Ends with the
// line "N passed, M failed"; the exit code is 0 only when nothing failed.
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../tools/web/serve.cjs");

const opts = {};
for (let i = 2; i < process.argv.length; i += 2) {
  opts[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
}
const site = path.resolve(opts.site || "build-web");
const desktop = path.resolve(opts.desktop || "build/moonfold");
const out = path.resolve(opts.out || path.join(site, "browser-test"));
const chromium = opts.chromium || "chromium";
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

// Seed and clock pinned as on the desktop, so both draw the same deal and the same sky.
const PINNED = "seed=7&clock=1700000000";
// Points in the design space of the 1136x640 frame, y downward as the page sees them.
const POINTS = { play: [568, 500], settings: [52, 585], sound: [220, 580], outside: [700, 560], level1: [95, 213], start: [568, 452] };
// Generous timeouts: they only end a run that is stuck.
const STEP_TIMEOUT_MS = 120000;
// What the page may fetch before the welcome screen shows, compressed as a server would send it.
const FIRST_LOAD_BUDGET = 8 * 1000 * 1000;
// Two pictures of the same screen match when their mean difference per channel is below this
// and few pixels differ much (the sky twinkles and the fireflies drift between the two).
const MEAN_DIFF_AT_MOST = 6;
const FAR_PIXELS_AT_MOST = 0.03;

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok    ${name}${detail ? ": " + detail : ""}`);
  } else {
    failed++;
    console.log(`FAIL  ${name}${detail ? ": " + detail : ""}`);
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The desktop build's headless pictures of the same screens, after the same taps.
function desktopPicture(name, frame, lines, env = {}) {
  const png = path.join(out, `desktop-${name}.png`);
  const script = path.join(out, `desktop-${name}.txt`);
  fs.writeFileSync(script, lines.concat([`screenshot ${png}`, "quit", ""]).join("\n"));
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "moonfold-desktop-"));
  const run = spawnSync(
    desktop,
    ["--headless", "--frame", frame, "--seed", "7", "--clock", "1700000000"].concat([
      "--data-dir",
      data,
      "--script",
      script,
    ]),
    {
      env: {
        ...process.env,
        LANGUAGE: "",
        LC_ALL: "",
        LC_MESSAGES: "",
        LANG: "en_US.UTF-8",
        ...env,
        SDL_VIDEODRIVER: "offscreen",
        SDL_AUDIODRIVER: "dummy",
      },
    }
  );
  fs.rmSync(data, { recursive: true, force: true });
  if (run.status !== 0 || !fs.existsSync(png)) {
    throw new Error(`the desktop run for ${name} failed: ${run.stderr}`);
  }
  return png;
}

// Script lines for a tap at a point given y downward in a 640-high frame.
const tapLine = ([x, y]) => `tap ${x} ${640 - y}`;

// A page with its console collected.
async function openPage(browser, width, height, query, log, hasTouch = false) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch });
  const requests = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror: " + e.message));
  page.on("requestfinished", (r) => requests.push(new URL(r.url()).pathname.slice(1)));
  page.requests = requests;
  await page.goto(`${base}/moonfold.html?${query}`, { waitUntil: "load" });
  return page;
}

async function waitForLog(log, pattern, from = 0) {
  const start = Date.now();
  for (;;) {
    const i = log.findIndex((line, n) => n >= from && pattern.test(line));
    if (i >= 0) {
      return i;
    }
    if (Date.now() - start > STEP_TIMEOUT_MS) {
      throw new Error(`no log line like ${pattern} within ${STEP_TIMEOUT_MS / 1000} s`);
    }
    await sleep(100);
  }
}

// Clicks a point of the page (the canvas fills the window).
async function click(page, [x, y]) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await sleep(50);
  await page.mouse.up();
}

// Compares two PNG files inside the browser (it decodes them); gives the mean difference per
// channel and the share of pixels that differ by more than 64 in some channel, over the rows
// above `rows` (all rows when it is not given).
async function compare(browser, a, b, rows) {
  const page = await browser.newPage();
  const url = (f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64");
  const result = await page.evaluate(
    async (ua, ub, rows) => {
      const load = (u) =>
        new Promise((res, rej) => {
          const img = new Image();
          img.onload = () => res(img);
          img.onerror = rej;
          img.src = u;
        });
      const [ia, ib] = await Promise.all([load(ua), load(ub)]);
      if (ia.width !== ib.width || ia.height !== ib.height) {
        return { size: `${ia.width}x${ia.height} against ${ib.width}x${ib.height}` };
      }
      const pixels = (img) => {
        const c = document.createElement("canvas");
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height).data;
      };
      const pa = pixels(ia);
      const pb = pixels(ib);
      const end = Math.min(rows || ia.height, ia.height) * ia.width * 4;
      let sum = 0;
      let far = 0;
      for (let i = 0; i < end; i += 4) {
        let most = 0;
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(pa[i + k] - pb[i + k]);
          sum += d;
          most = Math.max(most, d);
        }
        if (most > 64) {
          far++;
        }
      }
      const n = end / 4;
      return { mean: sum / (n * 3), far: far / n };
    },
    url(a),
    url(b),
    rows || 0
  );
  await page.close();
  return result;
}

async function checkPicture(browser, name, webPng, desktopPng, rows) {
  const r = await compare(browser, webPng, desktopPng, rows);
  if (r.size) {
    check(`${name} looks as on the desktop`, false, r.size);
    return;
  }
  check(
    `${name} looks as on the desktop`,
    r.mean <= MEAN_DIFF_AT_MOST && r.far <= FAR_PIXELS_AT_MOST,
    `mean difference ${r.mean.toFixed(2)}, ${(r.far * 100).toFixed(2)}% of pixels far apart`
  );
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 6 }).length;
}

function checkLog(name, log) {
  fs.writeFileSync(path.join(out, `log-${name.replace(/[^A-Za-z0-9]+/g, "-")}.txt`), log.join("\n") + "\n");
  const aborted = log.filter((l) => /Aborted\(|pageerror|RuntimeError|exception/i.test(l));
  check(`${name}: nothing aborted`, aborted.length === 0, aborted.slice(0, 3).join(" | "));
  const missing = log.filter((l) => /missing picture|cannot decode picture|not found, using/.test(l));
  check(`${name}: no picture or font was missing`, missing.length === 0, missing.slice(0, 3).join(" | "));
}

let base;

async function main() {
  const server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}`;
  const userDir = fs.mkdtempSync(path.join(os.tmpdir(), "moonfold-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${userDir}`,
    // WebGL without a GPU: the software rasterizer.
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push("--no-sandbox");
  }
  const executablePath = chromium.includes("/")
    ? chromium
    : spawnSync("sh", ["-c", `command -v ${chromium}`]).stdout.toString().trim();
  const browser = await puppeteer.launch({ executablePath, headless: true, args, userDataDir: userDir });
  try {
    await run(browser);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDir, { recursive: true, force: true });
  }
}

async function run(browser) {
  // --- Desktop references --------------------------------------------------------------------
  const welcomeLines = ["wait 6"];
  const mapLines = welcomeLines.concat([tapLine(POINTS.play), "wait 4"]);
  // The sound is switched off in the settings (a write the store must keep), a tap outside
  // closes them, then level 1.
  const soundOffLines = [tapLine(POINTS.settings), "wait 1", tapLine(POINTS.sound), "wait 1"].concat([
    tapLine(POINTS.outside),
    "wait 1",
  ]);
  const levelLines = mapLines.concat(soundOffLines, [
    tapLine(POINTS.level1),
    "wait 2",
    tapLine(POINTS.start),
    "wait 5",
  ]);
  const refs = {
    welcome: desktopPicture("welcome", "1136x640", welcomeLines),
    map: desktopPicture("map", "1136x640", mapLines),
    level: desktopPicture("level", "1136x640", levelLines),
    welcome43: desktopPicture("welcome-4x3", "1024x768", welcomeLines),
    exit43: desktopPicture("exit-4x3", "1024x768", welcomeLines.concat(["key back", "wait 2"])),
    welcomeWide: desktopPicture("welcome-wide", "1386x640", welcomeLines),
    // The level's dialog in Chinese: its texts are drawn with the Chinese font.
    dialogZh: desktopPicture(
      "dialog-zh",
      "1136x640",
      mapLines.concat([tapLine(POINTS.level1), "wait 2"]),
      { LANG: "zh_CN.UTF-8" }
    ),
  };

  // --- Welcome, map, level at 16:9 -----------------------------------------------------------
  const log = [];
  const page = await openPage(browser, 1136, 640, PINNED, log);
  await waitForLog(log, /^desktop: first frame shown/);
  const firstLoad = page.requests.filter((r) => r !== "moonfold-late.js" && r !== "moonfold-late.data");
  const bytes = firstLoad.reduce((sum, f) => sum + (fs.existsSync(path.join(site, f)) ? gzipSize(f) : 0), 0);
  check(
    "the first load stays within 8 MB compressed",
    bytes <= FIRST_LOAD_BUDGET,
    `${(bytes / 1e6).toFixed(2)} MB for ${firstLoad.join(", ")}`
  );
  check("the Chinese font is not fetched for English", !page.requests.some((r) => r.includes("cjk")));
  await waitForLog(log, /^web: all assets loaded/);
  await sleep(6000);
  const shot = async (name) => {
    const file = path.join(out, `web-${name}.png`);
    await page.screenshot({ path: file });
    return file;
  };
  await checkPicture(browser, "the welcome screen", await shot("welcome"), refs.welcome);

  let mark = log.length;
  await click(page, POINTS.play);
  await waitForLog(log, /MapSlice::updateIndex/, mark);
  await sleep(4000);
  // The map's clouds at the bottom drift with the wall clock; the rows above them are compared.
  await checkPicture(browser, "the map", await shot("map"), refs.map, 420);

  for (const p of [POINTS.settings, POINTS.sound, POINTS.outside]) {
    await click(page, p);
    await sleep(1000);
  }
  mark = log.length;
  await click(page, POINTS.level1);
  await sleep(2000);
  await click(page, POINTS.start);
  await waitForLog(log, /gameStart leave/, mark);
  await sleep(5000);
  await checkPicture(browser, "the first level", await shot("level"), refs.level);

  // The frame rate on the play screen: the frames the game ran in 10 s of the page's time.
  const fps = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const frames = Module.moonfoldFrames();
        const start = performance.now();
        setTimeout(() => {
          resolve(((Module.moonfoldFrames() - frames) * 1000) / (performance.now() - start));
        }, 10000);
      })
  );
  console.log(`frame rate on the play screen over 10 s: ${fps.toFixed(1)} frames a second`);
  check("the game keeps drawing", fps >= 5, `${fps.toFixed(1)} fps`);

  // Saved progress: copied to IndexedDB a few times a second at most, and there after a reload.
  // The store's keys may still be in its write-ahead log: both files are read.
  const storeText = () => {
    const text = (name) =>
      FS.analyzePath(name).exists ? new TextDecoder("latin1").decode(FS.readFile(name)) : "";
    return text("/data/data.db") + text("/data/data.db-wal");
  };
  const synced = await page.evaluate(
    (read) =>
      new Promise((resolve) => {
        // A file of the page's own next to the store: it must come back too.
        FS.writeFile("/data/reload-marker", "kept");
        Module.moonfoldSyncNow();
        setTimeout(() => {
          const text = new Function("return (" + read + ")()")();
          resolve({
            syncs: Module.moonfoldSyncs,
            sound: text.includes("sound"),
            scroll: text.includes("scrollx"),
            seconds: performance.now() / 1000,
          });
        }, 1000);
      }),
    storeText.toString()
  );
  check(
    "the store is copied a few times a second at most",
    synced.syncs >= 1 && synced.syncs <= 5 * synced.seconds + 2,
    `${synced.syncs} copies in ${synced.seconds.toFixed(0)} s`
  );
  checkLog("16:9 run", log);

  const reloadLog = [];
  const again = await openPage(browser, 1136, 640, PINNED, reloadLog);
  await waitForLog(reloadLog, /^desktop: first frame shown/);
  const kept = await again.evaluate(
    (read) => {
      const text = new Function("return (" + read + ")()")();
      return {
        header: text.startsWith("SQLite format 3"),
        sound: text.includes("sound"),
        scroll: text.includes("scrollx"),
        marker: FS.analyzePath("/data/reload-marker").exists,
      };
    },
    storeText.toString()
  );
  check(
    "a reload keeps the store",
    synced.sound && synced.scroll && kept.header && kept.sound && kept.scroll && kept.marker,
    `before ${JSON.stringify(synced)}, after ${JSON.stringify(kept)}`
  );
  const fresh = reloadLog.filter((l) => /starting afresh|not a usable store|keeps its data in memory/.test(l));
  check("the reloaded store opens cleanly", fresh.length === 0, fresh.join(" | "));
  await page.close();
  await again.close();

  // --- Other window shapes, and Chinese ------------------------------------------------------
  const shapes = [
    {
      // Escape is the back key: on the welcome screen it asks whether to leave.
      name: "4:3",
      w: 1024,
      h: 768,
      ref: refs.welcome43,
      then: async (p, l) => {
        await p.keyboard.press("Escape");
        await sleep(2000);
        const file = path.join(out, "web-exit-4x3.png");
        await p.screenshot({ path: file });
        await checkPicture(browser, "the back key's question at 4:3", file, refs.exit43);
        // Yes: the game ends, and the page says so instead of aborting.
        const mark = l.length;
        await click(p, [632, 468]);
        await waitForLog(l, /^web: the game has ended/, mark);
        const status = await p.evaluate(() => document.getElementById("status").textContent);
        check("leaving the game ends it cleanly", /has ended/.test(status), status);
      },
    },
    {
      // A finger plays as the mouse does: a touch on the play button opens the map.
      name: "2.17:1",
      w: 1386,
      h: 640,
      touch: true,
      ref: refs.welcomeWide,
      then: async (p, l) => {
        const mark = l.length;
        await p.touchscreen.tap(693, 500);
        await waitForLog(l, /MapSlice::updateIndex/, mark);
        check("a touch opens the map", true);
      },
    },
  ];
  for (const s of shapes) {
    const l = [];
    const p = await openPage(browser, s.w, s.h, PINNED, l, s.touch);
    await waitForLog(l, /^web: all assets loaded/);
    await sleep(6000);
    const file = path.join(out, `web-welcome-${s.name.replace(":", "x")}.png`);
    await p.screenshot({ path: file });
    await checkPicture(browser, `the welcome screen at ${s.name}`, file, s.ref);
    await s.then(p, l);
    checkLog(`${s.name} run`, l);
    await p.close();
  }

  // A window of another shape than its frame: the canvas keeps the frame's shape and fits.
  {
    const l = [];
    const p = await openPage(browser, 1300, 640, PINNED + "&frame=1136x640", l);
    await waitForLog(l, /^desktop: first frame shown/);
    await sleep(500);
    const box = await p.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { w: r.width, h: r.height, left: r.left, top: r.top };
    });
    check(
      "the canvas keeps the frame's shape inside a wider window",
      Math.abs(box.w / box.h - 1136 / 640) < 0.01 && box.w <= 1300 && box.h <= 640 && box.left > 0,
      `${box.w}x${box.h} at ${box.left},${box.top}`
    );
    await p.close();
  }

  // A frame the game refuses: the page says that it could not start, and nothing aborts.
  {
    const l = [];
    const p = await openPage(browser, 1136, 640, "frame=9000x9000", l);
    await waitForLog(l, /^web: the game could not start/);
    const status = await p.evaluate(() => document.getElementById("status").textContent);
    check("a game that cannot start says so", /could not start/.test(status), status);
    checkLog("refused frame", l);
    await p.close();
  }

  {
    const l = [];
    const p = await openPage(browser, 1136, 640, PINNED + "&lang=zh", l);
    await waitForLog(l, /^web: all assets loaded/);
    await sleep(6000);
    await p.screenshot({ path: path.join(out, "web-welcome-zh.png") });
    const mark = l.length;
    await click(p, POINTS.play);
    await waitForLog(l, /MapSlice::updateIndex/, mark);
    await sleep(4000);
    await click(p, POINTS.level1);
    await sleep(2000);
    const file = path.join(out, "web-dialog-zh.png");
    await p.screenshot({ path: file });
    await checkPicture(browser, "the level's dialog in Chinese", file, refs.dialogZh, 420);
    check("the Chinese font is fetched for Chinese", p.requests.includes("moonfold-cjk.data"));
    checkLog("Chinese run", l);
    await p.close();
  }
}

main()
  .catch((e) => {
    failed++;
    console.log(`FAIL  the browser test could not go on: ${e.message}`);
  })
  .finally(() => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
  });
