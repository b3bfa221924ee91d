// The page's speed, for the notes (not a test): how long from opening the
// page to its first frame, and the time between frames while the demo plays
// a stretch of its timeline in headless Chromium (SwiftShader).
//   node bench_page.mjs SITE_DIR [FROM_MS] [SECONDS] [ROUNDS]
// Each round opens ?edit&t=FROM_MS (no launcher; the same frames as the
// demo). It prints, per round, the time from opening the page to its first
// frame (the loading screen) and to the timeline's first frame (the title
// shows the time, polled every 100 ms), then the median, 90th and 99th
// percentile times between frames of the stretch, pooled. Compare with
//   q2capture --bench --from FROM_MS --to FROM_MS+SECONDS*1000
// run in the site's folder.
import {closeBrowser, closePage, launchBrowser, openPage, serveSite, waitForTitle} from './harness.mjs';

const [siteDir, fromArg = '0', secondsArg = '20', roundsArg = '3'] = process.argv.slice(2);
const from = Number(fromArg), seconds = Number(secondsArg), rounds = Number(roundsArg);

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

const server = await serveSite(siteDir);
const browser = await launchBrowser();
const firstFrames = [];
const firstTimelineFrames = [];
const frameMs = [];
try {
  for (let round = 0; round < rounds; ++round) {
    const {page} = await openPage(browser, `${server.url}?edit&t=${from}`);
    await waitForTitle(page, /edit \d+ ms$/);
    firstTimelineFrames.push(await page.evaluate(() => performance.now()));
    firstFrames.push(await page.evaluate(() => window.Module.stats.firstFrameMs));
    await page.evaluate(() => { window.Module.stats.frameMs.length = 0; });
    await new Promise(resolve => setTimeout(resolve, seconds * 1000));
    frameMs.push(...await page.evaluate(() => window.Module.stats.frameMs));
    await closePage(page);
  }
} finally {
  await closeBrowser(browser);
  await server.close();
}
frameMs.sort((a, b) => a - b);
console.log(`first frame after opening the page (ms): ${firstFrames.map(ms => ms.toFixed(0)).join(', ')}`);
console.log(`first frame of the timeline (ms): ${firstTimelineFrames.map(ms => ms.toFixed(0)).join(', ')}`);
console.log(`frames: ${frameMs.length}; frame time (ms): median ${percentile(frameMs, 0.5).toFixed(1)}, ` +
            `p90 ${percentile(frameMs, 0.9).toFixed(1)}, p99 ${percentile(frameMs, 0.99).toFixed(1)}`);
