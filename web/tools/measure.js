// Size and speed of the browser build, in headless chromium on this machine:
//   node measure.js WEB_DIR [--runs N] [--play-seconds S] [--server SCORE_SERVER_EXE]
// Prints the files' sizes raw and gzip-compressed, the bytes the browser received for the page served
// compressed (by the score server from the gzip twins, or by a small server of this script), the time from navigation to the first drawn frame (median of fresh browsers), and the
// frame rate while a game is played by a held, moving touch, at a phone's 3x pixels and at 1x.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const b = require('./browser');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
}

const webDir = process.argv[2];
const runs = option('--runs', 3);
const playSeconds = option('--play-seconds', 6);
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const median = (xs) => xs.slice().sort((a, c) => a - c)[Math.floor(xs.length / 2)];

async function firstFrameRun(url) {
  const browser = await b.launch();
  try {
    const { page } = await b.phonePage(browser);
    const session = await page.context().newCDPSession(page);
    await session.send('Network.enable');
    let received = 0;
    session.on('Network.loadingFinished', (e) => { received += e.encodedDataLength; });
    await page.goto(url);
    const firstFrame = await b.waitFirstFrame(page);
    await page.waitForTimeout(300);
    return { firstFrame, received };
  } finally {
    await browser.close();
  }
}

async function playRun(url, size) {
  const browser = await b.launch();
  try {
    const { page } = await b.phonePage(browser, size);
    await page.goto(url);
    await b.waitFirstFrame(page);
    await page.waitForTimeout(500);
    const finger = new b.Finger(page);
    await finger.down(size.width * 0.5, size.height * 0.75);
    const stats = () => page.evaluate(() => [performance.now(), Module._blockfall_frame_count(),
      Module._blockfall_frame_work_ms()]);
    await page.waitForTimeout(1000);  // the game is under way
    const [t0, f0, w0] = await stats();
    const steps = playSeconds * 10;
    for (let i = 0; i < steps; i++) {  // the finger sweeps from side to side
      const x = size.width * (0.5 + 0.35 * Math.sin(i / 6));
      await finger.move(x, size.height * 0.75);
      await page.waitForTimeout(100);
    }
    const [t1, f1, w1] = await stats();
    await finger.up();
    return { fps: (f1 - f0) / ((t1 - t0) / 1000), workMs: (w1 - w0) / Math.max(1, f1 - f0) };
  } finally {
    await browser.close();
  }
}

async function main() {
  if (!webDir || !fs.existsSync(path.join(webDir, 'blockfall.wasm'))) {
    console.error('no browser build: run ./dev web --build-only first');
    process.exit(2);
  }
  let raw = 0, packed = 0;
  console.log('file              raw      gzip -9');
  for (const name of ['index.html', 'blockfall.js', 'blockfall.wasm', 'blockfall.data']) {
    const bytes = fs.readFileSync(path.join(webDir, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    console.log(`${name.padEnd(16)} ${kb(bytes.length).padStart(9)} ${kb(gz).padStart(9)}`);
  }
  console.log(`${'total'.padEnd(16)} ${kb(raw).padStart(9)} ${kb(packed).padStart(9)}  (goal: at most 3 MB compressed)`);

  const i = process.argv.indexOf('--server');
  const server = i > 0 ? await b.startScoreServer(process.argv[i + 1], webDir) : await b.serveFolder(webDir, true);
  try {
    const loads = [];
    for (let i = 0; i < runs; i++) loads.push(await firstFrameRun(server.url));
    console.log(`received by the browser (served gzip, ${i > 0 ? 'score server' : 'test server'}): ${kb(loads[0].received)}`);
    console.log(`first frame (ms after navigation, ${runs} fresh browsers): ` +
      `${loads.map((l) => Math.round(l.firstFrame)).join(', ')}; median ${Math.round(median(loads.map((l) => l.firstFrame)))}` +
      ' (goal: at most 2000)');
    for (const size of [b.PHONE, { ...b.PHONE, deviceScaleFactor: 2 }, { ...b.PHONE, deviceScaleFactor: 1 }]) {
      const play = await playRun(server.url, size);
      console.log(`playing at ${size.width}x${size.height} css px, ${size.deviceScaleFactor}x: ` +
        `${play.fps.toFixed(1)} frames/s, ${play.workMs.toFixed(2)} ms of game work per frame (goal: 60 frames/s)`);
    }
  } finally {
    await server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
