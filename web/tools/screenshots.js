// Screenshots of the browser game at a phone's size (390x844 CSS pixels at 3x), for the docs:
//   node screenshots.js WEB_DIR OUT_DIR SCORE_SERVER_EXE
// Serves WEB_DIR with the score server (a fresh store, a few sample entries posted under a secret
// made for the run) and saves web-1-menu.png (the first screen), web-2-play.png (a game under way,
// steered by a touch) and web-3-hall-of-fame.png (the server's hall-of-fame page).
'use strict';

const crypto = require('crypto');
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
  const server = await b.startScoreServer(exe, webDir, secret);
  const browser = await b.launch();
  try {
    for (let i = 0; i < SAMPLE.length; i++) {
      const [name, value] = SAMPLE[i];
      const data = JSON.stringify({ id: guid(i + 1), name, value });
      const reply = await fetch(`${server.url}score.php`, { method: 'POST', headers: { Authorization: secret,
        'Content-Type': 'application/x-www-form-urlencoded' }, body: `data=${encodeURIComponent(data)}` });
      if (reply.status !== 200) throw new Error(`the sample entry ${name} was refused: ${reply.status}`);
    }
    const { page } = await b.phonePage(browser);
    await page.goto(server.url);
    await b.waitFirstFrame(page);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(out, 'web-1-menu.png') });
    const { width, height } = b.PHONE;
    const finger = new b.Finger(page);
    await finger.down(width * 0.5, height * 0.8);
    for (let i = 0; i < 22; i++) {  // a little to and fro: the shot comes before any block can reach it
      await finger.move(width * (0.5 + 0.08 * Math.sin(i / 4)), height * 0.8);
      await page.waitForTimeout(100);
    }
    await page.screenshot({ path: path.join(out, 'web-2-play.png') });
    await finger.up();
    await page.goto(`${server.url}hall-of-fame`);
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(out, 'web-3-hall-of-fame.png') });
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
