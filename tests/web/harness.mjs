// What the browser tests share: a static server for the site (with files
// replaced or left out, for the tests of broken data), headless Chromium
// drawing WebGL 2 through SwiftShader, and the page's observable state.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};
// Long enough for a slow frame on a busy machine; every wait is for a state.
export const kWaitMs = 120000;

// Serves siteDir at http://127.0.0.1:PORT/ (under prefix, a path such as
// '/some/folder/', when given: anything outside it is missing). overrides
// maps a file name to its bytes instead, or to null for a missing file;
// types maps an extension ('.wasm') to the Content-Type to send instead.
export async function serveSite(siteDir, overrides = {}, {prefix = '/', types = {}} = {}) {
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const inside = pathname.startsWith(prefix);
    const name = pathname.slice(prefix.length).replace(/^\/+/, '') || 'index.html';
    let body = null;
    if (!inside) {
      body = null;
    } else if (Object.hasOwn(overrides, name)) {
      body = overrides[name];
    } else if (!name.includes('..')) {
      try {
        body = fs.readFileSync(path.join(siteDir, name));
      } catch {
        body = null;
      }
    }
    if (body === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    const extension = path.extname(name);
    const type = types[extension] || kTypes[extension] || 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type, 'Content-Length': body.length});
    response.end(body);
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  // Closing drops the connections the browser keeps alive, which close()
  // alone would wait for.
  const close = () => new Promise(resolve => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return {url: `http://127.0.0.1:${server.address().port}${prefix}`, close};
}

// The name of the site's file matching pattern (build-web.sh names the
// program's files by their content).
export function siteFile(siteDir, pattern) {
  const name = fs.readdirSync(siteDir).find(file => pattern.test(file));
  if (!name) throw new Error(`no file ${pattern} in ${siteDir}`);
  return name;
}

// Sound is allowed without a click unless soundNeedsClick, Chromium's
// own policy for a page the viewer has not touched.
// extraArgs: more of Chromium's switches (--disable-webgl2).
// The page's WebGL draws through SwiftShader; Chromium composites the page
// in software (as it does on a machine without a usable GPU): compositing
// through SwiftShader too cost a quarter more processor time, and the
// canvas' screenshots are byte for byte the same either way.
export async function launchBrowser({soundNeedsClick = false, extraArgs = []} = {}) {
  const autoplay = soundNeedsClick ? 'document-user-activation-required' : 'no-user-gesture-required';
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    protocolTimeout: kWaitMs * 2,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', `--autoplay-policy=${autoplay}`,
           '--disable-gpu-compositing', '--no-sandbox', '--mute-audio', ...extraArgs],
  });
}

// Closes a page; one that does not close within a few seconds is left to
// the browser's end.
export async function closePage(page) {
  let timer;
  await Promise.race([page.close(), new Promise(resolve => { timer = setTimeout(resolve, 10000); })]);
  clearTimeout(timer);
}

// Closes the browser, killing it when it does not end within a few seconds
// (a browser that played sound without a sound device can hang on exit).
export async function closeBrowser(browser) {
  const kCloseMs = 10000;
  let timer;
  const ended = await Promise.race([
    browser.close().then(() => true),
    new Promise(resolve => { timer = setTimeout(() => resolve(false), kCloseMs); }),
  ]);
  clearTimeout(timer);
  if (!ended) {
    console.log('(the browser did not close: killed)');
    browser.process()?.kill('SIGKILL');
  }
}

// A 640 x 480 page at the device pixel ratio 1 (the picture then fills the
// canvas exactly), its console gathered: every message, with the errors
// (console errors and uncaught exceptions) apart.
// With holdSound the page's audio context is never resumed (in a browser
// that wants a click for sound): nothing is queued, and the music is heard
// where it was started, as q2capture hears it, whatever the timing.
// before: [function, argument] pairs run in the page before its own
// scripts (a probe, a planted fault); touch: the viewport takes touch.
export async function openPage(browser, url, {holdSound = false, before = [], touch = false} = {}) {
  const page = await browser.newPage();
  if (holdSound) {
    await page.evaluateOnNewDocument(() => {
      window.AudioContext.prototype.resume = () => Promise.resolve();
    });
  }
  for (const [fn, arg] of before) await page.evaluateOnNewDocument(fn, arg);
  await page.setViewport({width: 640, height: 480, deviceScaleFactor: 1, hasTouch: touch, isMobile: touch});
  page.setDefaultTimeout(kWaitMs);
  const log = {lines: [], errors: []};
  page.on('console', message => {
    log.lines.push(message.text());
    if (message.type() === 'error') log.errors.push(message.text());
  });
  page.on('pageerror', error => log.errors.push(`uncaught: ${error.message}`));
  await page.goto(url);
  return {page, log};
}

// Asks the page every 100 ms until fn(arg), evaluated in it, is true.
// (Puppeteer's own waits stalled in headless Chromium on a page that draws
// nothing.)
export async function waitUntil(page, fn, arg, what) {
  const start = Date.now();
  while (!(await page.evaluate(fn, arg))) {
    if (Date.now() - start > kWaitMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise(resolve => setTimeout(resolve, 100));
  }
}

export async function waitForTitle(page, pattern) {
  await waitUntil(page, source => new RegExp(source).test(document.title), pattern.source, `a title ${pattern}`);
  return page.title();
}

// The first console line matching pattern, from line `from` on.
export async function waitForLine(log, pattern, from = 0) {
  const start = Date.now();
  while (!log.lines.slice(from).some(line => pattern.test(line))) {
    if (Date.now() - start > kWaitMs) throw new Error(`no console line ${pattern} in: ${log.lines.slice(-5).join(' | ')}`);
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  return log.lines.slice(from).find(line => pattern.test(line));
}

export async function waitVisible(page, selector) {
  await waitUntil(page, query => {
    const element = document.querySelector(query);
    return element && !element.hidden && element.checkVisibility();
  }, selector, `${selector} to show`);
  return page.$eval(selector, element => element.textContent);
}

export async function waitHidden(page, selector) {
  await waitUntil(page, query => document.querySelector(query).hidden, selector, `${selector} to hide`);
}

// The canvas as shown, as PNG bytes, without the page's buttons and notes
// over it.
export async function canvasPng(page, selector = '#canvas') {
  const kOverlays = '#fullscreen, #sound-note, #note';
  await page.$$eval(kOverlays, elements => elements.forEach(element => { element.style.visibility = 'hidden'; }));
  const element = await page.$(selector);
  const png = Buffer.from(await element.screenshot({type: 'png'}));
  await page.$$eval(kOverlays, elements => elements.forEach(element => { element.style.visibility = ''; }));
  return png;
}

// Reports one check: prints it, and remembers a failure for the exit status.
export const results = {failed: 0};
export function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) results.failed += 1;
}
