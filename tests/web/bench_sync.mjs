// Music minus picture in the page after stalls of the page's main thread
// (0.3 s, 1.5 s and 5 s by default), each against its value before: the
// figures for the note on sync. Not a test: it prints what it measures.
// Q2_PLANTED_FAULT='no sound skip' measures the page without the skip.
//   node bench_sync.mjs SITE_DIR [STALL_MS...]
import {closeBrowser, closePage, launchBrowser, openPage, serveSite} from './harness.mjs';
import {describeSync, installProbe, musicMinusPicture, playFor, stallPage, waitForMusic} from './sync_probe.mjs';

const [siteDir, ...stalls] = process.argv.slice(2);
const kStalls = stalls.length ? stalls.map(Number) : [300, 1500, 5000];

const server = await serveSite(siteDir);
const browser = await launchBrowser();
try {
  const {page} = await openPage(browser, `${server.url}?launcher=0&t=20000`, {
    before: [[fault => { window.q2PlantedFault = fault; }, process.env.Q2_PLANTED_FAULT || ''], [installProbe]],
  });
  await waitForMusic(page, 2500);
  for (const ms of kStalls) {
    const stall = await stallPage(page, ms);
    await playFor(page, 2500);
    console.log(`stall of ${ms} ms: ${describeSync(await musicMinusPicture(page, stall.from, stall.to))}`);
  }
  await closePage(page);
} finally {
  await closeBrowser(browser);
  await server.close();
}
