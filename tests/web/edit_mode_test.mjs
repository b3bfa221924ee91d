// The edit mode in the page: ?edit&t=T with P, Left / Right (with Shift),
// Home and R as in the window, the time in the page's title in the
// window's words; ?scale=N reaching the program; a pause that stops the
// sound at once; a paused page that draws nothing, not even a present;
// and with scale=auto, a page resized while paused draws its frame again
// at the scale the new size calls for.
//   node edit_mode_test.mjs SITE_DIR
import {canvasPng, check, closeBrowser, closePage, kWaitMs, launchBrowser, openPage, results, serveSite, waitForLine, waitForTitle} from './harness.mjs';
import {decodePng} from './png.mjs';
import {installProbe, waitForMusic} from './sync_probe.mjs';

// The mean brightness (0..255) of the canvas' columns from left to right
// (exclusive), all rows.
function meanBrightness({width, height, rgb}, left, right) {
  let sum = 0;
  for (let y = 0; y < height; ++y)
    for (let x = left; x < right; ++x)
      for (let c = 0; c < 3; ++c) sum += rgb[(y * width + x) * 3 + c];
  return sum / ((right - left) * height * 3);
}

// Waits until the canvas, width x height on the page, shows the picture:
// its 4:3 box, centred, about as bright as expected (or anything but
// black when null), and the bars beside it black. A new target left
// undrawn would show black.
async function waitForPictureAt(page, width, height, expected) {
  const pictureWidth = Math.round(height * 4 / 3);
  const left = Math.round((width - pictureWidth) / 2);
  const start = Date.now();
  for (;;) {
    const shown = decodePng(await canvasPng(page));
    const picture = meanBrightness(shown, left, left + pictureWidth);
    const bars = left > 0
        ? Math.max(meanBrightness(shown, 0, left), meanBrightness(shown, left + pictureWidth, width)) : 0;
    const near = expected === null ? picture > 5 : Math.abs(picture - expected) <= 0.15 * expected + 3;
    if (shown.width === width && near && bars < 1) return picture;
    if (Date.now() - start > kWaitMs)
      throw new Error(`the ${width} x ${height} page never showed the picture (brightness ${picture.toFixed(1)}, ` +
                      `expected ${expected === null ? 'some' : expected.toFixed(1)}; bars ${bars.toFixed(1)})`);
    await new Promise(resolve => setTimeout(resolve, 200));
  }
}

// Counts the WebGL calls that draw into a framebuffer or clear one, in
// window.q2DrawCalls.
function countDrawCalls() {
  window.q2DrawCalls = 0;
  const prototype = window.WebGL2RenderingContext.prototype;
  for (const name of ['drawArrays', 'drawElements', 'drawRangeElements', 'clear', 'blitFramebuffer']) {
    const original = prototype[name];
    prototype[name] = function (...args) {
      window.q2DrawCalls += 1;
      return original.apply(this, args);
    };
  }
}

// Resolves after the page's next `count` animation frames.
function animationFrames(page, count) {
  return page.evaluate(n => new Promise(resolve => {
    const step = () => (--n > 0 ? requestAnimationFrame(step) : resolve());
    requestAnimationFrame(step);
  }), count);
}

const [siteDir] = process.argv.slice(2);
const server = await serveSite(siteDir);
const browser = await launchBrowser();
try {
  const {page, log} = await openPage(browser, `${server.url}?edit&t=30000&scale=2`, {before: [[installProbe]]});
  const presentation = await waitForLine(log, /^Presentation: /);
  check(/, scale 2 /.test(presentation), `scale=2 draws at scale 2 ("${presentation}")`);
  await page.keyboard.press('KeyP');
  await waitForTitle(page, /^Quillotrope 2 - edit 30000 ms - paused$/);
  check(true, 'P while it loads pauses on the first frame, and the title says so');

  // Each key waits for its own title, so quick presses never fold together.
  const kKeys = [
    [['ArrowRight'], 35000], [['ArrowLeft'], 30000], [['Shift', 'ArrowRight'], 31000],
    [['Shift', 'ArrowLeft'], 30000], [['Home'], 0], [['KeyR'], 0],
  ];
  for (const [keys, expected] of kKeys) {
    const before = log.lines.length;
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
    await waitForTitle(page, new RegExp(`^Quillotrope 2 - edit ${expected} ms - paused$`));
    if (keys[0] === 'KeyR') await waitForLine(log, /^Effet /, before);
    check(true, `${keys.join('+')} goes to ${expected} ms${keys[0] === 'KeyR' ? ', reading the effects again' : ''}`);
  }
  await page.keyboard.press('KeyP');
  const playing = await waitForTitle(page, /^Quillotrope 2 - edit [1-9]\d* ms$/);
  check(true, `P plays on ("${playing}")`);

  // A pause is heard at once: nothing with sound stays queued behind it.
  await page.keyboard.press('ArrowRight');
  await waitForTitle(page, /^Quillotrope 2 - edit ([6-9]\d{3}|\d{5}) ms$/);
  await waitForMusic(page, 500);
  // The buffers with sound that are queued and not yet over, counted in the page.
  const countQueuedWithSound = () => {
    const now = window.Module.audioContext.currentTime;
    return window.q2Probe.buffers.filter(buffer => {
      let energy = 0;
      for (const value of buffer.left) energy += value * value;
      return !buffer.stopped && energy > 0 && buffer.when + buffer.left.length / 44100 > now;
    }).length;
  };
  const queuedWithSound = () => page.evaluate(countQueuedWithSound);
  // On a busy machine the queue can run dry for a moment: P is pressed
  // right after sound was seen queued.
  let playingQueue = 0;
  for (const start = Date.now(); (playingQueue = await queuedWithSound()) === 0;) {
    if (Date.now() - start > kWaitMs) throw new Error('timed out waiting for sound queued');
    await new Promise(resolve => setTimeout(resolve, 20));
  }
  await page.keyboard.press('KeyP');
  await waitForTitle(page, /^Quillotrope 2 - edit \d+ ms - paused$/);
  const queued = await queuedWithSound();
  check(playingQueue > 0 && queued === 0,
        `P stops the queued sound at once (${playingQueue} buffers with sound queued before, ${queued} after)`);
  check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
  await closePage(page);

  // Auto follows the page: at 640 x 480 scale 1; resized to 1920 x 1080
  // (a window maximized, a screen gone fullscreen) the program chooses
  // scale 2 and says so, and the paused frame, its target made anew, is
  // drawn again; back at 1024 x 768, scale 1. At 31 s the picture is dim
  // but nowhere black.
  const resized = await openPage(browser, `${server.url}?edit&t=31000&scale=auto`, {before: [[countDrawCalls]]});
  const first = await waitForLine(resized.log, /^Presentation: /);
  check(/, scale 1 \(window 640 x 480\), /.test(first), `scale=auto on a 640 x 480 page draws at scale 1 ("${first}")`);
  await resized.page.keyboard.press('KeyP');
  await waitForTitle(resized.page, /^Quillotrope 2 - edit 31000 ms - paused$/);
  const brightness = await waitForPictureAt(resized.page, 640, 480, null);
  // Paused, the page neither draws nor presents, and goes on showing the picture.
  const callsBefore = await resized.page.evaluate(() => window.q2DrawCalls);
  await animationFrames(resized.page, 30);
  const callsAfter = await resized.page.evaluate(() => window.q2DrawCalls);
  const still = await waitForPictureAt(resized.page, 640, 480, brightness);
  check(callsBefore > 0 && callsAfter === callsBefore,
        `paused, 30 animation frames draw nothing (${callsAfter - callsBefore} drawing calls, ` +
        `${callsBefore} before) and the picture stays (brightness ${still.toFixed(1)})`);
  const kSizes = [[1920, 1080, 2], [1024, 768, 1]];
  for (const [width, height, scale] of kSizes) {
    const before = resized.log.lines.length;
    await resized.page.setViewport({width, height, deviceScaleFactor: 1});
    const line = await waitForLine(resized.log, /^Presentation: /, before);
    check(line.includes(`, scale ${scale} (window ${width} x ${height}), `),
          `resized to ${width} x ${height}, the page draws at scale ${scale} ("${line}")`);
    const shown = await waitForPictureAt(resized.page, width, height, brightness);
    check(true, `the paused picture shows at ${width} x ${height} (brightness ${shown.toFixed(1)}, ` +
                `${brightness.toFixed(1)} at 640 x 480)`);
  }
  check(resized.log.errors.length === 0, `no console error${resized.log.errors.length ? `: ${resized.log.errors.join(' | ')}` : ''}`);
} finally {
  await closeBrowser(browser);
  await server.close();
}
process.exit(results.failed ? 1 : 0);
