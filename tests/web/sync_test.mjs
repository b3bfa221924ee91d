// Music and picture stay together in the page: across a 1.5 s stall of the
// page's main thread, and across 5 s of a hidden tab (another tab brought
// to the front), music minus picture comes back within 30 ms of what it was
// before, from the first buffer scheduled after; and a hidden tab draws
// nothing. Planted faults: without the sound's skip the stall check fails,
// and with the hidden tab drawing on the draw check fails.
//   node sync_test.mjs SITE_DIR
import {check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, waitUntil} from './harness.mjs';
import {describeSync, inStep, installProbe, musicMinusPicture, playFor, stallPage, waitForMusic} from './sync_probe.mjs';

const [siteDir] = process.argv.slice(2);
const kTolerance = 0.03;
const kStallMs = 1500;
const kHiddenMs = 5000;
// Far enough into the track for music in every buffer.
const kAddress = '?launcher=0&t=20000';

// The page playing, the probe in it, the fault planted (none: '').
async function openPlaying(browser, url, fault) {
  const opened = await openPage(browser, `${url}${kAddress}`, {
    before: [[name => { window.q2PlantedFault = name; }, fault], [installProbe]],
  });
  await waitForMusic(opened.page, 2500);
  return opened;
}

// Hides the page behind another tab for ms; returns when it hid and showed.
async function hideFor(browser, page, ms) {
  const other = await browser.newPage();
  await other.bringToFront();
  await waitUntil(page, () => document.hidden, null, 'the page to hide');
  const hiddenAt = await page.evaluate(() => window.q2Probe.hiddenAt);
  await new Promise(resolve => setTimeout(resolve, 500));
  const drawsBefore = await page.evaluate(() => window.q2Probe.draws);
  await new Promise(resolve => setTimeout(resolve, ms - 500));
  const drawsHidden = (await page.evaluate(() => window.q2Probe.draws)) - drawsBefore;
  await page.bringToFront();
  await waitUntil(page, () => !document.hidden, null, 'the page to show');
  await closePage(other);
  const shownAt = await page.evaluate(() => window.q2Probe.shownAt);
  return {from: hiddenAt, to: shownAt, drawsHidden};
}

const server = await serveSite(siteDir);
const browser = await launchBrowser();
try {
  {
    const {page, log} = await openPlaying(browser, server.url, '');
    const stall = await stallPage(page, kStallMs);
    await playFor(page, 1500);
    const stalled = await musicMinusPicture(page, stall.from, stall.to);
    check(inStep(stalled, kTolerance), `after a ${kStallMs} ms stall: ${describeSync(stalled)}`);

    const hidden = await hideFor(browser, page, kHiddenMs);
    await playFor(page, 1500);
    const back = await musicMinusPicture(page, hidden.from, hidden.to);
    check(inStep(back, kTolerance), `after ${kHiddenMs} ms hidden: ${describeSync(back)}`);
    check(hidden.drawsHidden === 0, `a hidden tab draws nothing (${hidden.drawsHidden} draw calls)`);
    check(log.errors.length === 0, `no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
    await closePage(page);
  }
  {
    const {page} = await openPlaying(browser, server.url, 'no sound skip, draws while hidden');
    const stall = await stallPage(page, kStallMs);
    await playFor(page, 1500);
    const stalled = await musicMinusPicture(page, stall.from, stall.to);
    check(!stalled.error && !inStep(stalled, kTolerance), `planted fault, the sound's skip taken out, is caught: ${describeSync(stalled)}`);
    const hidden = await hideFor(browser, page, 2000);
    check(hidden.drawsHidden > 0, `planted fault, a hidden tab drawing, is caught (${hidden.drawsHidden} draw calls)`);
    await closePage(page);
  }
} finally {
  await closeBrowser(browser);
  await server.close();
}
process.exit(results.failed ? 1 : 0);

