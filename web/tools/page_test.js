// The browser build in headless chromium at a phone's size: the page draws, a scripted touch starts a
// game and steers the ship, the field moves, and the save written in the browser survives a reload.
//   node page_test.js WEB_DIR [SCORE_SERVER_EXE]
// With the score server's executable the page is served by it, beside /score.php and the hall of
// fame; without, by the test itself on loopback. Exits 77 (skipped) when the web build or the browser
// is not there.
'use strict';

const fs = require('fs');
const path = require('path');
const b = require('./browser');

const SAVE_FILE = '/blockfall/data.dat';

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(b.SKIP);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

async function readSave(page) {
  return page.evaluate((file) => {
    try {
      return Array.from(Module.FS.readFile(file));
    } catch (e) {
      return null;
    }
  }, SAVE_FILE);
}

// Waits until at least count copies to IndexedDB have finished and every save asked for is kept.
async function waitFlushes(page, count) {
  await page.waitForFunction((n) => {
    const s = Module.blockfallStorage;
    return s && s.flushes >= n && !s.busy && s.kept === s.asked;
  }, count, { timeout: 10000 });
}

// A picture of the same size, all black.
function blackLike(picture) {
  const pixels = Buffer.alloc(picture.pixels.length);
  for (let i = 3; i < pixels.length; i += 4) pixels[i] = 255;
  return { width: picture.width, height: picture.height, pixels };
}

async function shot(page) {
  return b.decodePng(await page.screenshot());
}

async function main() {
  const webDir = process.argv[2];
  if (!webDir || !fs.existsSync(path.join(webDir, 'blockfall.wasm')))
    skip(`the web build is not built (no ${webDir}/blockfall.wasm): run ./dev web --build-only`);
  if (!fs.existsSync(b.CHROMIUM)) skip(`no browser at ${b.CHROMIUM} (Debian's chromium)`);
  if (!b.loadPlaywright()) skip('playwright-core is not installed (./dev web installs it)');

  const serverExe = process.argv[3];
  const server = serverExe ? await b.startScoreServer(serverExe, webDir) : await b.serveFolder(webDir);
  const browser = await b.launch();
  const { page, log } = await b.phonePage(browser);
  try {
    await page.goto(server.url);
    const firstFrame = await b.waitFirstFrame(page);
    if (serverExe) {
      // One origin: the page, the hall of fame and the API.
      const same = await page.evaluate(async () => {
        const hall = await fetch('/hall-of-fame');
        const api = await fetch('/score.php');
        return [hall.status, (await hall.text()).includes('<html'), api.status];
      });
      check(same[0] === 200 && same[1] && same[2] === 401,
        `the score server serves the page beside its hall of fame and /score.php (${same.join(', ')})`);
    }
    console.log(`first frame after ${Math.round(firstFrame)} ms`);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(canvas[0] === b.PHONE.width * 3 && canvas[1] === b.PHONE.height * 3,
      `the canvas fills the viewport at the device pixel ratio (${canvas.join('x')})`);

    // A fresh profile: the game writes its first save (the player's id) at start.
    await waitFlushes(page, 1);
    const firstSave = await readSave(page);
    check(firstSave !== null && firstSave.length > 0, 'the first save is written to the browser storage');

    const menu = await shot(page);
    const { width, height } = b.PHONE;
    const finger = new b.Finger(page);
    await finger.down(width * 0.5, height * 0.75);  // the touch starts a game
    await page.waitForTimeout(300);
    for (let i = 0; i <= 10; i++) {  // and slides the ship to the left
      await finger.move(width * (0.5 - 0.03 * i), height * 0.75);
      await page.waitForTimeout(50);
    }
    // Soon after the start: the rows already down when the game began may reach the ship within a few
    // seconds, and the end of the game puts an ad over the view.
    const framesBefore = await b.frameCount(page);
    await page.waitForTimeout(300);
    const playA = await shot(page);
    await page.waitForTimeout(700);
    const playB = await shot(page);
    const framesAfter = await b.frameCount(page);
    check(framesAfter - framesBefore > 5, `frames keep coming while playing (${framesAfter - framesBefore} in ~1 s)`);

    const field = { x0: 0, y0: 0.2, x1: 1, y1: 0.75 };
    const moving = b.changedShare(playA, playB, field);
    check(moving > 0.02, `the field moves between two shots 0.7 s apart (${(moving * 100).toFixed(1)}% of it changed)`);
    const started = b.changedShare(menu, playA, field);
    check(started > 0.05, `the touch started a game: the menu gave way to the field (${(started * 100).toFixed(1)}% of it changed)`);
    // The ship sits in the bottom band: it left the middle for the left side.
    const left = { x0: 0, y0: 0.72, x1: 0.45, y1: 0.88 }, middle = { x0: 0.45, y0: 0.72, x1: 0.55, y1: 0.88 };
    check(b.changedShare(menu, playA, left) > 0.01 && b.changedShare(menu, playA, middle) > 0.05,
      'the ship followed the finger to the left');

    await finger.up();

    // Every save is flushed to IndexedDB: a reload reads the same record back, and the game does not
    // write a new player id over it. The frames stop first, so that no save (the end of a game, an
    // ad) comes between the reading and the reload.
    await page.evaluate(() => Module.pauseMainLoop());
    await waitFlushes(page, 1);
    const beforeReload = await readSave(page);
    await page.reload();
    await b.waitFirstFrame(page);
    await page.waitForTimeout(500);
    const afterReload = await readSave(page);
    check(afterReload !== null && JSON.stringify(afterReload) === JSON.stringify(beforeReload),
      `the save survives a reload of the page (${afterReload ? afterReload.length : 0} bytes)`);
    const flushesAfterReload = await page.evaluate(() => Module.blockfallStorage.flushes);
    check(flushesAfterReload === 0, 'the reloaded game found its player id and wrote no new one');

    // The finger's point, in the view's pixels from its bottom-left corner.
    const expectPointer = async (x, y, what) => {
      const p = await b.probe(page);
      const [vx, vy, , vh] = p.view, dpr = b.PHONE.deviceScaleFactor;
      const want = [x * dpr - vx, vy + vh - y * dpr];
      // The browser hands touches over in whole CSS pixels: within one of them.
      const near = Math.abs(p.pointer[0] - want[0]) <= dpr && Math.abs(p.pointer[1] - want[1]) <= dpr;
      check(p.held && near, `${what} (pointer at ${p.pointer.map(Math.round).join(', ')}, ` +
        `expected ${want.map(Math.round).join(', ')})`);
      return p;
    };
    // The reloaded game, started by a touch: its pointer, through more fingers and turns.
    const held = [width * 0.2, height * 0.75];
    await finger.down(width * 0.5, height * 0.75);
    await page.waitForTimeout(200);
    await finger.move(held[0], held[1]);
    await page.waitForTimeout(100);
    await expectPointer(held[0], held[1], 'the held finger is the pointer');
    await finger.up();
    // More fingers at once: the first one down is the pointer; the others, down, moving or lifted,
    // change nothing, and while it is up, nothing is held.
    const fingers = new b.Fingers(page);
    await fingers.press(1, held[0], held[1]);
    await fingers.press(2, width * 0.8, height * 0.4);
    await fingers.move(2, width * 0.7, height * 0.5);
    await page.waitForTimeout(100);
    await expectPointer(held[0], held[1], 'a second finger down and moving leaves the pointer with the first');
    await fingers.lift(2);
    await fingers.move(1, held[0] + 20, held[1]);
    await page.waitForTimeout(100);
    await expectPointer(held[0] + 20, held[1], 'the first finger still steers after the second is lifted');
    await fingers.press(2, width * 0.8, height * 0.4);
    await fingers.lift(1);
    await fingers.move(2, width * 0.7, height * 0.45);
    await page.waitForTimeout(100);
    const afterLift = await b.probe(page);
    check(!afterLift.held, 'lifting the first finger lets go, and the other finger still down is ignored');
    await fingers.lift(2);
    await fingers.press(3, width * 0.6, height * 0.7);
    await page.waitForTimeout(100);
    await expectPointer(width * 0.6, height * 0.7, 'with every finger up, the next one down is the pointer');
    await fingers.lift(3);

    // Sound is let out by the first touch.
    const sound = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    check(sound === 'running', `sound runs after the first touch (${sound})`);

    // Turned on its side and back: the canvas follows at the pixel ratio, the view stays 9:16 in the
    // middle with bars at the sides, and a touch lands where it is in the view. On the menu again: a
    // game left to itself ends, and what comes after it (an ad over the view) would take the touches.
    await page.reload();
    await b.waitFirstFrame(page);
    for (const [w, h] of [[height, width], [width, height]]) {
      await page.setViewportSize({ width: w, height: h });
      await page.waitForTimeout(400);
      const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      const p = await b.probe(page);
      const dpr = b.PHONE.deviceScaleFactor, cw = w * dpr, ch = h * dpr;
      const fit = cw * 16 > ch * 9 ? [Math.round(ch * 9 / 16), ch] : [cw, Math.round(cw * 16 / 9)];
      const want = [Math.floor((cw - fit[0]) / 2), Math.floor((ch - fit[1]) / 2), fit[0], fit[1]];
      check(size[0] === cw && size[1] === ch && JSON.stringify(p.view) === JSON.stringify(want),
        `at ${w}x${h} the canvas is ${size.join('x')} and the view ${p.view.join(', ')} (expected ${want.join(', ')})`);
      if (w > h) {
        const side = await shot(page);
        const bars = 1 - b.changedShare(side, blackLike(side), { x0: 0, y0: 0, x1: 0.2, y1: 1 });
        check(bars > 0.99, `the bars beside the view are black (${(bars * 100).toFixed(1)}%)`);
      }
      await finger.down(w * 0.5, h * 0.5);
      await page.waitForTimeout(100);
      await expectPointer(w * 0.5, h * 0.5, `at ${w}x${h} a touch in the middle is the view's middle`);
      await finger.up();
    }

    // The page's text entry, as a phone's keyboard fills it: wanted, it has the focus; letters, a
    // deletion, Enter and Escape come out in order for the game, and put away it lets go of the focus.
    const entry = await page.evaluate(async () => {
      const field = document.getElementById('text-entry'), entry = Module.blockfallTextEntry;
      Module.pauseMainLoop();  // the game would take what is typed
      entry.want(true);
      const focused = document.activeElement === field;
      const type = (value) => { field.value = value; field.dispatchEvent(new InputEvent('input', { data: value })); };
      type(' A');
      type(' B');
      type('');  // the keyboard's delete takes the one space the field keeps
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', cancelable: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }));
      const typed = entry.typed, kept = field.value;
      // A touch while the keyboard is wanted focuses the field afresh (a phone shows its keyboard again).
      let refocused = false;
      field.addEventListener('focus', () => { refocused = true; }, { once: true });
      window.dispatchEvent(new Event('touchend'));
      refocused = refocused && document.activeElement === field;
      entry.want(false);
      const released = document.activeElement !== field && entry.typed === '';
      Module.resumeMainLoop();
      return { focused, typed, kept, refocused, released };
    });
    check(entry.focused && entry.typed === 'AB\b\r\x1b' && entry.kept === ' ' && entry.refocused && entry.released,
      `the text entry takes the focus and hands over what is typed (${JSON.stringify(entry)})`);

    if (serverExe) {
      // The game's own request for the hall of fame, through the browser's fetch, at the page's origin.
      await page.reload();
      await b.waitFirstFrame(page);
      await page.waitForTimeout(500);
      const p = await b.probe(page), dpr = b.PHONE.deviceScaleFactor;
      const inView = (fx, fy) => [(p.view[0] + fx * p.view[2]) / dpr, (p.view[1] + fy * p.view[3]) / dpr];
      const asked = page.waitForResponse((r) => new URL(r.url()).pathname === '/score.php', { timeout: 10000 });
      const beforeRanking = await shot(page);
      const ranking = inView(0.741, 0.388);  // the menu's RANKING button
      await finger.down(ranking[0], ranking[1]);
      await page.waitForTimeout(100);
      await finger.up();
      const answer = await asked.catch(() => null);
      const request = answer && answer.request();
      const sameOrigin = answer && new URL(answer.url()).origin === new URL(server.url).origin;
      const body = answer ? await answer.text() : '';
      check(answer && request.method() === 'GET' && sameOrigin && answer.status() === 200 &&
        'authorization' in request.headers() && /^\{"scores":\[/.test(body),
        `the hall of fame is fetched from the page's own /score.php (${answer ? `${request.method()} ` +
        `${answer.url()}: ${answer.status()}, ${body.length} bytes` : 'no request'})`);
      await page.waitForTimeout(1000);
      const panel = b.changedShare(beforeRanking, await shot(page), { x0: 0, y0: 0.1, x1: 1, y1: 0.9 });
      check(panel > 0.1, `the hall-of-fame panel opened over the menu (${(panel * 100).toFixed(1)}% changed)`);
    }
  } finally {
    const errors = log.filter((line) => /page error|\[error\]/i.test(line));
    check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join(' | ') : ''}`);
    await browser.close();
    await server.close();
  }
  console.log(`${failures === 0 ? 'passed' : 'FAILED'}: ${failures} check(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
