// The launcher in the page from the keyboard alone: no focus ring before
// the first key, Tab brings one up around Start, Tab moves it on to the
// fullscreen box, Space unticks that, Left goes back to Start and Enter
// starts the demo in a window.
//   node launcher_keyboard_test.mjs SITE_DIR
import {check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, waitForLine, waitHidden, waitUntil,
        waitVisible} from './harness.mjs';

// The default skin's controls, in the launcher canvas' pixels: top left and size.
const kStart = {x: 123, y: 254, width: 184, height: 44};
const kFullscreen = {x: 366, y: 107, width: 24, height: 24};
const kControls = {start: kStart, fullscreen: kFullscreen, cancel: {x: 395, y: 203, width: 100, height: 40},
                   colour: {x: 388, y: 156, width: 24, height: 24}, web: {x: 398, y: 268, width: 100, height: 40}};

// In the page: how many of a control's four sides show the focus ring
// (a white line three pixels out from its picture, a black one four out).
function ringSides(control) {
  const canvas = document.getElementById('launcher');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  const at = (x, y) => {
    const i = (y * canvas.width + x) * 4;
    return [pixels.data[i], pixels.data[i + 1], pixels.data[i + 2]].join(',');
  };
  const {x, y, width, height} = control;
  const sides = [[x + (width >> 1), y - 3, 0, -1], [x + (width >> 1), y + height + 2, 0, 1],
                 [x - 3, y + (height >> 1), -1, 0], [x + width + 2, y + (height >> 1), 1, 0]];
  return sides.filter(([px, py, dx, dy]) => at(px, py) === '255,255,255' && at(px + dx, py + dy) === '0,0,0').length;
}

async function ringsNow(page) {
  const sides = {};
  for (const [name, control] of Object.entries(kControls)) sides[name] = await page.evaluate(ringSides, control);
  return sides;
}

// Waits until the ring shows around the named control, then checks it shows nowhere else.
async function waitForRing(page, name) {
  await waitUntil(page, ringSides, kControls[name], `the focus ring around ${name}`);
  const sides = await ringsNow(page);
  const elsewhere = Object.keys(sides).filter(other => other !== name && sides[other] > 0);
  check(sides[name] === 4 && elsewhere.length === 0,
        `the focus ring is around ${name} and nowhere else (${JSON.stringify(sides)})`);
}

const [siteDir] = process.argv.slice(2);
const server = await serveSite(siteDir);
const browser = await launchBrowser();
try {
  const {page, log} = await openPage(browser, server.url);
  await waitVisible(page, '#launcher');
  // Drawn: the Start button's orange frame is there.
  await waitUntil(page, ({x, y}) => {
    const context = document.getElementById('launcher').getContext('2d');
    return context.getImageData(x, y, 1, 1).data[0] > 100;
  }, {x: kStart.x, y: kStart.y + 10}, 'the launcher\'s first picture');
  const before = await ringsNow(page);
  check(Object.values(before).every(sides => sides === 0), `no focus ring before any key (${JSON.stringify(before)})`);

  await page.keyboard.press('Tab');
  await waitForRing(page, 'start');
  await page.keyboard.press('Tab');
  await waitForRing(page, 'fullscreen');
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowLeft');
  await waitForRing(page, 'start');
  await page.keyboard.press('Enter');
  const display = await waitForLine(log, /^Display /);
  check(display === 'Display in a window, 32 bits', `Tab, Space, Left and Enter start the demo unticked ("${display}")`);
  await waitHidden(page, '#launcher');
  check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
  await closePage(page);
} finally {
  await closeBrowser(browser);
  await server.close();
}
process.exit(results.failed ? 1 : 0);
