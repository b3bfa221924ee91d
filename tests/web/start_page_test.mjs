// The page as a viewer meets it: the launcher appears in the page as its
// start page, Start starts the demo, Escape ends it with a replay button,
// and Enter on Replay plays it again (an Escape pressed between the runs
// does not end the second); the console stays free of errors throughout.
// Then, where the browser holds the sound back until the viewer acts:
// launcher=0's one "Click to start", and on a touch screen, with the page
// at a subpath of its host, a tap on Start that starts the sound.
//   node start_page_test.mjs SITE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

import {canvasPng, check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, waitForLine, waitHidden, waitUntil, waitVisible} from './harness.mjs';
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
  check(await page.evaluate(() => document.activeElement.id === 'replay'), 'the replay button has the focus');
  // An Escape between runs must not end the next one; Enter presses Replay.
  await page.keyboard.press('Escape');
  const before = log.lines.length;
  await page.keyboard.press('Enter');
  const again = await waitForLine(log, /^Display /, before);
  check(again === 'Display in a window, 32 bits', `Enter on Replay plays the demo again, without the launcher ("${again}")`);
  await waitHidden(page, '#replay');
  const frames = await page.evaluate(() => window.Module.stats.frameMs.length);
  await waitUntil(page, count => window.Module.stats.frameMs.length > count + 10, frames, 'ten frames of the replay');
  check(await page.$eval('#replay', button => button.hidden), 'an Escape pressed between runs does not end the next');
  check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
  await closePage(page);

  // Planted fault: the program's keys kept between runs; the Escape
  // pressed between them ends the replay at once.
  const kept = await openPage(browser, `${server.url}?launcher=0`, {before: [[() => { window.q2PlantedFault = 'keys stay between runs'; }]]});
  await waitForLine(kept.log, /^Display /);
  await waitVisible(kept.page, '#canvas');
  await kept.page.keyboard.press('Escape');
  await waitVisible(kept.page, '#replay');
  await kept.page.keyboard.press('Escape');
  await kept.page.evaluate(() => {
    const end = window.Module.onProgramEnd;
    window.q2Ends = 0;
    window.Module.onProgramEnd = status => { window.q2Ends += 1; end(status); };
  });
  await kept.page.keyboard.press('Enter');
  await waitUntil(kept.page, () => window.q2Ends > 0, null, 'the replay to end');
  const drawn = await kept.page.evaluate(() => window.Module.stats.frameMs.length);
  check(true, `planted fault, keys kept between runs, is caught: the replay ends at once (${drawn} frames in all)`);
  await closePage(kept.page);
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
  await closePage(page);

  // A phone: the page at a subpath of its host, a tap on the launcher's
  // Start, and the sound runs (a touch's pointerdown is no activation).
  const deeper = await serveSite(siteDir, {}, {prefix: '/some/folder/'});
  const touch = await openPage(strict, deeper.url, {touch: true});
  await waitVisible(touch.page, '#launcher');
  check(true, 'the page at a subpath shows the launcher');
  await touch.page.touchscreen.tap(kStart.x, kStart.y);
  const shown = await waitForLine(touch.log, /^Display /);
  check(/^Display /.test(shown), `a tap on Start starts the demo ("${shown}")`);
  await waitUntil(touch.page, () => window.Module.audioContext.state === 'running', null, 'the sound to run');
  check(true, 'the sound runs after the tap');
  check(await touch.page.$eval('#sound-note', note => note.hidden), 'no "tap for sound" note');
  check(touch.log.errors.length === 0, `no console error${touch.log.errors.length ? `: ${touch.log.errors.join(' | ')}` : ''}`);
  await closePage(touch.page);

  await deeper.close();
} finally {
  await closeBrowser(strict);
  await server.close();
}
process.exit(results.failed ? 1 : 0);
