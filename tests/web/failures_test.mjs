// Whatever fails, the page says so plainly and never stays on "Loading…":
//   - the wasm missing (HTTP 404): the message within 2 s, naming the file
//     and saying to reload, without the runtime's own words;
//   - the wasm served as application/octet-stream: the demo plays, with no
//     error box and no console error;
//   - no Web Audio: the demo plays silent, with a note;
//   - the program failing mid-run: the message, the sound stopped, and a
//     Replay button that Enter presses;
//   - a browser without WebGL 2: the message, before any launcher.
//   node failures_test.mjs SITE_DIR
import {check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, siteFile, waitForLine, waitForTitle, waitVisible} from './harness.mjs';

const [siteDir] = process.argv.slice(2);
const wasm = siteFile(siteDir, /^quillotrope2\.\w+\.wasm$/);
const kMessageMs = 2000;

// What the viewer sees: the visible panels' text, and whether "Loading" is among it.
async function visibleText(page) {
  return page.evaluate(() => [...document.querySelectorAll('#stage > *')]
    .filter(element => !element.hidden && element.checkVisibility()).map(element => element.textContent.trim()).join(' | '));
}

// When (ms after the page began to load) the element showed, polled.
async function shownAt(page, selector) {
  await waitVisible(page, selector);
  return page.evaluate(() => performance.now());
}

const browser = await launchBrowser();
try {
  // First a page that plays: the browser's GPU process starts with it, as
  // in any browser that has shown a page before (seconds in SwiftShader).
  {
    const server = await serveSite(siteDir, {}, {types: {'.wasm': 'application/octet-stream'}});
    const {page, log} = await openPage(browser, `${server.url}?launcher=0`);
    await waitForLine(log, /^Display /);
    await waitVisible(page, '#canvas');
    const seen = await visibleText(page);
    check(!/Loading|reports|cannot/.test(seen) && log.errors.length === 0,
          `the wasm as application/octet-stream: the demo plays, no error box, no console error ("${seen}"${log.errors.length ? `; ${log.errors.join(' | ')}` : ''})`);
    await closePage(page);
    await server.close();
  }
  {
    const server = await serveSite(siteDir, {[wasm]: null});
    const {page, log} = await openPage(browser, server.url);
    const at = await shownAt(page, '#error');
    const seen = await visibleText(page);
    check(at <= kMessageMs, `the wasm missing: the message within ${kMessageMs} ms (${Math.round(at)} ms)`);
    check(/"quillotrope2\.\w+\.wasm" could not be downloaded \(HTTP 404: it is missing\)\. Reload the page/.test(seen) &&
          !/Loading|Aborted/.test(seen), `the wasm missing: the page says so ("${seen}")`);
    await new Promise(resolve => setTimeout(resolve, 500));
    check(!/Loading/.test(await visibleText(page)) && !log.lines.some(line => /^Display /.test(line)), 'the wasm missing: nothing else follows');
    await closePage(page);

    // Planted fault: the runtime fetching the wasm; its failure is told
    // without the file's name or what to do.
    const fault = await openPage(browser, server.url, {before: [[() => { window.q2PlantedFault = 'runtime fetches the wasm'; }]]});
    await waitVisible(fault.page, '#error');
    const faultSeen = await visibleText(fault.page);
    check(!/"quillotrope2\.\w+\.wasm" could not be downloaded/.test(faultSeen),
          `planted fault, the runtime fetching the wasm, is caught ("${faultSeen}")`);
    await closePage(fault.page);
    await server.close();
  }
  {
    const server = await serveSite(siteDir);
    const {page, log} = await openPage(browser, `${server.url}?launcher=0`, {
      before: [[() => { delete window.AudioContext; delete window.webkitAudioContext; }]],
    });
    await waitForLine(log, /^Display /);
    const note = await waitVisible(page, '#note');
    await waitVisible(page, '#canvas');
    check(/no Web Audio: the demo plays without sound/.test(note), `no Web Audio: the demo plays, and a note says so ("${note}")`);
    await closePage(page);

    // The program fails inside a frame (the page's title refuses to change).
    const failing = await openPage(browser, `${server.url}?edit&t=20000`, {
      before: [[() => {
        const title = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
        Object.defineProperty(document, 'title', {
          get() { return title.get.call(this); },
          set(value) {
            if (window.q2Fail) throw new Error('planted failure');
            title.set.call(this, value);
          },
        });
      }]],
    });
    await waitForTitle(failing.page, /^Quillotrope 2 - edit [1-9]\d* ms$/);
    await failing.page.evaluate(() => { window.q2Fail = true; });
    const message = await waitVisible(failing.page, '#error');
    check(/The demo stopped because of an error\.\s+Press Replay to load it again\./.test(message),
          `a failure mid-run: the page says so ("${message.trim()}")`);
    const sound = await failing.page.evaluate(() => ({state: window.Module.audioContext.state, pump: Boolean(window.Module.q2Audio)}));
    check(sound.state !== 'running' && !sound.pump, `a failure mid-run: the sound stops (context ${sound.state})`);
    await waitVisible(failing.page, '#replay');
    const focused = await failing.page.evaluate(() => document.activeElement && document.activeElement.id);
    await Promise.all([failing.page.waitForNavigation(), failing.page.keyboard.press('Enter')]);
    await waitForTitle(failing.page, /^Quillotrope 2 - edit [1-9]\d* ms$/);
    check(focused === 'replay', 'a failure mid-run: Enter on Replay loads the demo again');
    await closePage(failing.page);
    await server.close();
  }
} finally {
  await closeBrowser(browser);
}

// Without WebGL 2 the page says so before any launcher, and downloads nothing.
const noWebGL2 = await launchBrowser({extraArgs: ['--disable-webgl2']});
try {
  const server = await serveSite(siteDir);
  const {page, log} = await openPage(noWebGL2, server.url);
  const at = await shownAt(page, '#error');
  const seen = await visibleText(page);
  // The time is said, not held to a bound: asking for a context starts
  // this fresh browser's GPU process, which takes seconds on a busy machine
  // (2.4 s seen while the suite ran). What matters is that the message
  // comes first, before any launcher (below).
  check(/no WebGL 2: try a current Chrome, Firefox or Safari/.test(seen),
        `no WebGL 2: the message (shown at ${Math.round(at)} ms: "${seen}")`);
  await new Promise(resolve => setTimeout(resolve, 500));
  check(await page.$eval('#launcher', canvas => canvas.hidden) && !log.lines.some(line => /^Display /.test(line)),
        'no WebGL 2: no launcher, nothing started');
  await closePage(page);
  await server.close();
} finally {
  await closeBrowser(noWebGL2);
}
process.exit(results.failed ? 1 : 0);
