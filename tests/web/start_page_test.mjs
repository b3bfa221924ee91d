// The page as a viewer meets it: the launcher appears in the page as its
// start page, Start starts the demo, Escape ends it with a replay button,
// and Replay plays it again; the console stays free of errors throughout.
// Then launcher=0: one "Click to start" where the browser holds the sound
// back until a click.
//   node start_page_test.mjs SITE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

import {canvasPng, check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, waitForLine, waitHidden, waitVisible} from './harness.mjs';
import {decodePng} from './png.mjs';

const [siteDir, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, {recursive: true});

// The launcher's backdrop is 512 x 320, shown in the middle of the 640 x 480
// page; Start's picture sits at (123, 254) in it.
const kStart = {x: (640 - 512) / 2 + 123 + 60, y: (480 - 320) / 2 + 254 + 20};

// The mean brightness of a canvas' picture, 0..255.
function brightness(png) {
  const {rgb} = decodePng(png);
  let sum = 0;
  for (const value of rgb) sum += value;
  return sum / rgb.length;
}

async function waitForPicture(page) {
  for (;;) {
    const png = await canvasPng(page);
    if (brightness(png) > 10) return png;
    await new Promise(resolve => setTimeout(resolve, 100));
  }
}

const server = await serveSite(siteDir);
const browser = await launchBrowser();
try {
  const {page, log} = await openPage(browser, server.url);
  await waitVisible(page, '#launcher');
  const launcherPng = await canvasPng(page, '#launcher');
  fs.writeFileSync(path.join(outDir, 'launcher.png'), launcherPng);
  check(brightness(launcherPng) > 10, 'the start page shows the launcher');
  check(await page.$eval('#canvas', canvas => canvas.hidden), 'the demo\'s canvas waits behind it');

  await page.mouse.move(kStart.x, kStart.y);
  await page.mouse.click(kStart.x, kStart.y);
  const display = await waitForLine(log, /^Display /);
  check(/^Display (fullscreen|in a window), 32 bits$/.test(display), `Start starts the demo ("${display}")`);
  await waitHidden(page, '#launcher');
  fs.writeFileSync(path.join(outDir, 'started.png'), await waitForPicture(page));
  check(true, 'the demo draws its first picture');
  check(await page.evaluate(() => window.Module.audioContext.state === 'running'), 'the sound runs');

  await page.keyboard.press('Escape');
  await waitVisible(page, '#replay');
  check(true, 'Escape ends the demo with a replay button');
  const before = log.lines.length;
  await page.click('#replay');
  const again = await waitForLine(log, /^Display /, before);
  check(again === 'Display in a window, 32 bits', `Replay plays the demo again, without the launcher ("${again}")`);
  await waitHidden(page, '#replay');
  check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
  await closePage(page);
} finally {
  await closeBrowser(browser);
}

// Without the autoplay allowance the browser keeps sound back until a click.
const strict = await launchBrowser({soundNeedsClick: true});
try {
  const {page, log} = await openPage(strict, `${server.url}?launcher=0`);
  const label = await waitVisible(page, '#click-to-start');
  check(label === 'Click to start', 'launcher=0 asks for one click before the sound');
  check(!log.lines.some(line => /^Display /.test(line)), 'nothing plays before it');
  await page.click('#click-to-start');
  const display = await waitForLine(log, /^Display /);
  check(display === 'Display in a window, 32 bits', `the click starts the demo without the launcher ("${display}")`);
  check(await page.evaluate(() => window.Module.audioContext.state === 'running'), 'the sound runs after the click');
  check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
} finally {
  await closeBrowser(strict);
  await server.close();
}
process.exit(results.failed ? 1 : 0);
