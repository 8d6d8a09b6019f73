// Shared by the browser build's test, measurements and screenshots: Debian's chromium driven through
// playwright-core (never a browser of its own), a phone-sized page, a loopback file server, and a
// small PNG reader for comparing screenshots.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const CHROMIUM = process.env.BLOCKFALL_CHROMIUM || '/usr/bin/chromium';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3 };

// Exit code that ctest reads as "skipped".
const SKIP = 77;

function loadPlaywright() {
  try {
    return require('playwright-core');
  } catch (e) {
    return null;
  }
}

// Launches headless chromium on a fresh profile (playwright makes a new user-data-dir each time).
// BLOCKFALL_CHROMIUM_GPU=swiftshader leaves out --disable-gpu: chromium then composites with its
// software GL too, instead of reading every frame back for a software compositor.
async function launch() {
  const playwright = loadPlaywright();
  if (!playwright) throw new Error('playwright-core is not installed (./dev web installs it)');
  const args = ['--disable-background-networking', '--no-first-run', '--disable-component-update',
    '--disable-sync'];
  if (process.env.BLOCKFALL_CHROMIUM_GPU === 'swiftshader') args.push('--use-angle=swiftshader', '--enable-unsafe-swiftshader');
  else args.push('--disable-gpu');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  return playwright.chromium.launch({ executablePath: CHROMIUM, headless: true, args });
}

// A page the size of a phone held upright, with touch.
async function phonePage(browser, size = PHONE) {
  const context = await browser.newContext({
    viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.deviceScaleFactor,
    isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  return { context, page, log };
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json' };

// Serves the files of folder on 127.0.0.1 (port 0: a free one); resolves to { url, close }. The tests
// use it so that they need nothing else running.
function serveFolder(folder, gzip = false, port = 0) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache' };
    let body = fs.readFileSync(file);
    if (gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = zlib.gzipSync(body, { level: 9 });
      headers['Content-Encoding'] = 'gzip';
    }
    res.writeHead(200, headers).end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

// Runs the score server (its executable) on a free loopback port with a fresh SQLite store, serving
// webDir beside /score.php; resolves to { url, close }.
// With secret, the server takes it as its authorization value (BLOCKFALL_SCORE_AUTH) for this run.
// With storeFolder, the store is the one in that folder (kept after close), so a later server finds
// what an earlier one stored.
async function startScoreServer(exe, webDir, secret, storeFolder) {
  const { spawn } = require('child_process');
  const os = require('os');
  const folder = storeFolder || fs.mkdtempSync(path.join(os.tmpdir(), 'blockfall-web-'));
  fs.rmSync(path.join(folder, 'port'), { force: true });
  const portFile = path.join(folder, 'port');
  const child = spawn(exe, ['--port', '0', '--web-root', webDir, '--store', `sqlite:${path.join(folder, 'scores.db')}`,
    '--access-log', 'off', '--port-file', portFile], { stdio: ['ignore', 'inherit', 'inherit'],
    env: secret ? { ...process.env, BLOCKFALL_SCORE_AUTH: secret } : process.env });
  let exited = null;
  child.on('exit', (code) => { exited = code; });
  const deadline = Date.now() + 10000;
  while (!fs.existsSync(portFile)) {
    if (exited !== null) throw new Error(`the score server ended at start (status ${exited})`);
    if (Date.now() > deadline) { child.kill(); throw new Error('the score server did not start'); }
    await new Promise((r) => setTimeout(r, 50));
  }
  const port = fs.readFileSync(portFile, 'utf8').trim();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((done) => {
      const finish = () => {
        if (!storeFolder) fs.rmSync(folder, { recursive: true, force: true });
        done();
      };
      if (exited !== null) return finish();
      child.once('exit', finish);
      child.kill('SIGTERM');
    }),
  };
}

// Waits for the game's first drawn frame; resolves to its time in ms after navigation began.
async function waitFirstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.blockfallFirstFrameMs !== undefined, null, { timeout });
  return page.evaluate(() => window.blockfallFirstFrameMs);
}

function frameCount(page) {
  return page.evaluate(() => Module._blockfall_frame_count());
}

// A held touch that can move, in CSS pixels, through chromium's own touch input.
class Finger {
  constructor(page) { this.page = page; this.session = null; }
  async send(type, x, y) {
    if (!this.session) this.session = await this.page.context().newCDPSession(this.page);
    const touchPoints = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.session.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  down(x, y) { return this.send('touchStart', x, y); }
  move(x, y) { return this.send('touchMove', x, y); }
  up() { return this.send('touchEnd', 0, 0); }
}

// Several fingers on the canvas, by id, in CSS pixels: touch events made in the page, as a touch
// screen sends them (chromium's input lifts no single finger of several).
class Fingers {
  constructor(page) { this.page = page; this.down = new Map(); }
  async send(type, id) {
    const all = [...this.down].map(([i, p]) => ({ id: i, x: p.x, y: p.y }));
    const changed = type === 'touchend' ? [{ id, ...this.lifted }] : all.filter((p) => p.id === id);
    await this.page.evaluate(([type, all, changed]) => {
      const canvas = Module.canvas;
      const make = (p) => new Touch({ identifier: p.id, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x,
        pageY: p.y, screenX: p.x, screenY: p.y, radiusX: 4, radiusY: 4, force: 1 });
      canvas.dispatchEvent(new TouchEvent(type, { touches: all.map(make), targetTouches: all.map(make),
        changedTouches: changed.map(make), bubbles: true, cancelable: true }));
    }, [type, all, changed]);
  }
  press(id, x, y) { this.down.set(id, { x, y }); return this.send('touchstart', id); }
  move(id, x, y) { this.down.set(id, { x, y }); return this.send('touchmove', id); }
  lift(id) { this.lifted = this.down.get(id); this.down.delete(id); return this.send('touchend', id); }
}

// What the game reports of itself: the view in canvas pixels, the pointer, whether it types.
function probe(page) {
  return page.evaluate(() => JSON.parse(UTF8ToString(Module._blockfall_probe())));
}

// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what chromium's screenshots are).
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4); colorType = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (colorType !== 2 && colorType !== 6))
        throw new Error('unsupported PNG');
    } else if (type === 'IDAT') idat.push(data);
    offset += 12 + length;
  }
  const channels = colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let value = source[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = value & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) pixels[(y * width + x) * 4 + k] = line[x * channels + k];
      pixels[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    line.copy(previous);
  }
  return { width, height, pixels };
}

// The share of pixels (0..1) inside the rectangle (fractions of the picture) whose colour differs by
// more than a little between two pictures of the same size.
function changedShare(a, b, box = { x0: 0, y0: 0, x1: 1, y1: 1 }) {
  if (a.width !== b.width || a.height !== b.height) throw new Error('pictures of different sizes');
  const x0 = Math.floor(box.x0 * a.width), x1 = Math.floor(box.x1 * a.width);
  const y0 = Math.floor(box.y0 * a.height), y1 = Math.floor(box.y1 * a.height);
  let changed = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const i = (y * a.width + x) * 4;
      const d = Math.abs(a.pixels[i] - b.pixels[i]) + Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) +
        Math.abs(a.pixels[i + 2] - b.pixels[i + 2]);
      if (d > 48) changed++;
    }
  }
  return changed / Math.max(1, (x1 - x0) * (y1 - y0));
}

module.exports = { CHROMIUM, PHONE, SKIP, loadPlaywright, launch, phonePage, serveFolder, startScoreServer, waitFirstFrame,
  frameCount, Finger, Fingers, probe, decodePng, changedShare };
