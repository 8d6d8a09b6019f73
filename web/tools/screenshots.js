// Screenshots of the browser game at a phone's size (390x844 CSS pixels at 3x), for the docs:
//   node screenshots.js WEB_DIR OUT_DIR SCORE_SERVER_EXE
// Serves WEB_DIR with the score server on a fresh store holding a few sample entries (posted under a
// secret made for the run; the server is then started again on that store with the game's own value,
// so that the page's requests pass) and saves web-1-menu.png (the first screen), web-2-play.png (a
// game under way, steered by a touch), web-3-end.png (the end-of-game screen once the house video after
// the game has played: the game is played on with the finger held still until the ship is lost), web-4-hall-of-fame.png (the menu's RANKING
// panel with the list from the server), web-5-hall-of-fame-page.png (the server's own page), then, once
// a later game beats the first, web-6-new-best.png (a name typed into the page's text entry) and
// web-7-hall-of-fame-after-a-new-best.png (the list after the name was posted).
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const b = require('./browser');

const SAMPLE = [['ACE', 48210], ['NOVA', 31775], ['PIXEL', 22140], ['ORBIT', 15903], ['ZED', 9920],
  ['MAYA', 6410], ['KITE', 3385], ['BOLT', 1204]];

function guid(n) {
  return `${n.toString(16).padStart(8, '0')}-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
}

async function main() {
  const [webDir, out, exe] = process.argv.slice(2);
  if (!webDir || !out || !exe) {
    console.error('usage: node screenshots.js WEB_DIR OUT_DIR SCORE_SERVER_EXE');
    process.exit(2);
  }
  const secret = crypto.randomBytes(32).toString('base64');
  const store = fs.mkdtempSync(path.join(os.tmpdir(), 'blockfall-shots-'));
  const samples = await b.startScoreServer(exe, webDir, secret, store);
  try {
    for (let i = 0; i < SAMPLE.length; i++) {
      const [name, value] = SAMPLE[i];
      const data = JSON.stringify({ id: guid(i + 1), name, value });
      const reply = await fetch(`${samples.url}score.php`, { method: 'POST', headers: { Authorization: secret,
        'Content-Type': 'application/x-www-form-urlencoded' }, body: `data=${encodeURIComponent(data)}` });
      if (reply.status !== 200) throw new Error(`the sample entry ${name} was refused: ${reply.status}`);
    }
  } finally {
    await samples.close();
  }
  const server = await b.startScoreServer(exe, webDir, undefined, store);
  const browser = await b.launch();
  try {
    const { page } = await b.phonePage(browser);
    const { width, height } = b.PHONE;
    const finger = new b.Finger(page);
    // A point of the view, as fractions of it from its top left, in CSS pixels.
    const inView = async (fx, fy) => {
      const p = await b.probe(page), dpr = b.PHONE.deviceScaleFactor;
      return [(p.view[0] + fx * p.view[2]) / dpr, (p.view[1] + fy * p.view[3]) / dpr];
    };
    await page.goto(server.url);
    await b.waitFirstFrame(page);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(out, 'web-1-menu.png') });
    await finger.down(width * 0.5, height * 0.8);
    for (let i = 0; i < 5; i++) {  // a little to and fro: the shot comes before the rows already down can reach it
      await finger.move(width * (0.5 + 0.08 * Math.sin(i / 4)), height * 0.8);
      await page.waitForTimeout(100);
    }
    await page.screenshot({ path: path.join(out, 'web-2-play.png') });
    // Held still, the ship is lost in the end (a few minutes at most, at the frame rate of a
    // software-drawn browser); the game saves then. The house video that follows plays for 12 s.
    const saves = () => page.evaluate(() => Module.blockfallStorage.asked);
    const savesInPlay = await saves();
    const start = Date.now();
    while ((await saves()) === savesInPlay && Date.now() - start < 300000) await page.waitForTimeout(500);
    if ((await saves()) === savesInPlay) throw new Error('the game did not end within 5 minutes');
    await finger.up();
    await page.waitForTimeout(30000);
    await page.screenshot({ path: path.join(out, 'web-3-end.png') });
    await page.reload();
    await b.waitFirstFrame(page);
    await page.waitForTimeout(1000);
    const ranking = await inView(0.741, 0.388);  // the menu's RANKING button
    await finger.down(ranking[0], ranking[1]);
    await page.waitForTimeout(100);
    await finger.up();
    await page.waitForTimeout(2000);
    await page.screenshot({ path: path.join(out, 'web-4-hall-of-fame.png') });
    // A new best, its name typed into the page's text entry as a phone's keyboard types it, and posted.
    // The first game played never counts as a new best: games held still at different places follow
    // until one beats the best (at most 8 minutes of them).
    const deadline = Date.now() + 8 * 60000;
    let newBest = false;
    for (let game = 1; !newBest && Date.now() < deadline; game++) {
      await page.reload();
      await b.waitFirstFrame(page);
      await page.waitForTimeout(1000);
      await finger.down(width * (0.3 + 0.4 * ((game * 0.37) % 1)), height * 0.8);
      await page.waitForTimeout(1000);
      const before = await saves();
      while ((await saves()) === before && Date.now() < deadline) await page.waitForTimeout(500);
      await finger.up();
      await page.waitForTimeout(1500);
      newBest = (await b.probe(page)).typing;
      console.log(`game ${game + 1}: ${newBest ? 'a new best' : 'no new best'}`);
    }
    if (newBest) {
      await page.keyboard.type('PHONE', { delay: 100 });
      await page.waitForTimeout(500);
      await page.screenshot({ path: path.join(out, 'web-6-new-best.png') });
      const posted = page.waitForResponse((r) => new URL(r.url()).pathname === '/score.php' &&
        r.request().method() === 'POST', { timeout: 15000 });
      await page.keyboard.press('Enter');
      console.log(`the new best was posted: ${(await posted).status()}`);
      await page.waitForTimeout(2500);
      await page.screenshot({ path: path.join(out, 'web-7-hall-of-fame-after-a-new-best.png') });
    } else {
      console.log('no new best within 8 minutes: web-6 and web-7 not taken');
    }
    await page.goto(`${server.url}hall-of-fame`);
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(out, 'web-5-hall-of-fame-page.png') });
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(store, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
