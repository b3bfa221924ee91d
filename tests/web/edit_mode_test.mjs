// The edit mode in the page: ?edit&t=T with P, Left / Right (with Shift),
// Home and R as in the window, the time in the page's title in the
// window's words; ?scale=N reaching the program; and a pause that stops
// the sound at once.
//   node edit_mode_test.mjs SITE_DIR
import {check, closeBrowser, launchBrowser, openPage, results, serveSite, waitForLine, waitForTitle, waitUntil} from './harness.mjs';
import {installProbe, waitForMusic} from './sync_probe.mjs';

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
  const queuedWithSound = () => page.evaluate(() => {
    const now = window.Module.audioContext.currentTime;
    return window.q2Probe.buffers.filter(buffer => {
      let energy = 0;
      for (const value of buffer.left) energy += value * value;
      return !buffer.stopped && energy > 0 && buffer.when + buffer.left.length / 44100 > now;
    }).length;
  });
  await waitUntil(page, () => window.q2Probe.buffers.length > 0, null, 'sound');
  const playingQueue = await queuedWithSound();
  await page.keyboard.press('KeyP');
  await waitForTitle(page, /^Quillotrope 2 - edit \d+ ms - paused$/);
  const queued = await queuedWithSound();
  check(playingQueue > 0 && queued === 0,
        `P stops the queued sound at once (${playingQueue} buffers with sound queued before, ${queued} after)`);
  check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
} finally {
  await closeBrowser(browser);
  await server.close();
}
process.exit(results.failed ? 1 : 0);
