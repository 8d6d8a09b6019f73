// Screenshots of the browser game at a phone's size (390x844 CSS pixels at 3x), for the docs:
//   node screenshots.js URL OUT_DIR [HALL_OF_FAME_URL]
// URL is the served game. Saves web-1-menu.png (the first screen), web-2-play.png (a game under way,
// steered by a touch) and, with HALL_OF_FAME_URL, web-3-hall-of-fame.png.
'use strict';

const path = require('path');
const b = require('./browser');

async function main() {
  const [url, out, hallOfFame] = process.argv.slice(2);
  if (!url || !out) {
    console.error('usage: node screenshots.js URL OUT_DIR [HALL_OF_FAME_URL]');
    process.exit(2);
  }
  const browser = await b.launch();
  try {
    const { page } = await b.phonePage(browser);
    await page.goto(url);
    await b.waitFirstFrame(page);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(out, 'web-1-menu.png') });
    const { width, height } = b.PHONE;
    const finger = new b.Finger(page);
    await finger.down(width * 0.5, height * 0.8);
    for (let i = 0; i < 60; i++) {
      await finger.move(width * (0.5 + 0.3 * Math.sin(i / 8)), height * 0.8);
      await page.waitForTimeout(100);
    }
    await page.screenshot({ path: path.join(out, 'web-2-play.png') });
    await finger.up();
    if (hallOfFame) {
      await page.goto(hallOfFame);
      await page.waitForTimeout(1000);
      await page.screenshot({ path: path.join(out, 'web-3-hall-of-fame.png') });
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
