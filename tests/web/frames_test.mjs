// The page draws what q2capture draws. For moments T that together show all
// sixteen effects, the page is opened in edit mode at T and P is pressed
// while it loads, so that its first frame, at T, stays; its canvas is
// compared with `q2capture --from T --frame T` within compare.mjs's
// tolerance. (A frame later on depends on how many frames came before it,
// which differs between the two.) The page's sound is held back: the
// music queries then answer for the music at T, as q2capture's do, where
// sound playing in real time would have moved it on by a few milliseconds
// of its queue (enough to turn the music-driven moteur scene). Two
// planted faults must fail the same comparison: the page's frame with red
// and blue swapped (a wrong colour), and a frame captured from a timeline
// without the moment's top layer (a missing layer).
//   node frames_test.mjs SITE_DIR CONTENT_DIR LOOSE_CONTENT_DIR Q2CAPTURE OUT_DIR
// CONTENT_DIR holds okra_rulez.rar and music.ogg as the site serves them;
// LOOSE_CONTENT_DIR the same content as data/ and music.ogg; OUT_DIR gets
// both frames of every moment, to look at.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {describe, frameDistance, withinTolerance} from './compare.mjs';
import {canvasPng, check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, waitForLine, waitForTitle, waitVisible} from './harness.mjs';
import {decodePng} from './png.mjs';

const [siteDir, contentDir, looseDir, q2capture, outDir] = process.argv.slice(2);
fs.mkdirSync(outDir, {recursive: true});

// Moment: the effects it shows (besides layer, music and beats, which run
// through them all).
const kMoments = [
  [8000, 'pic, Puke, color'],
  [24000, 'death, pic'],
  [33000, 'SlipkornOfADown, dots, shapes'],
  [46000, 'moteur'],
  [52000, 'origami'],
  [56400, 'piczoom over pic'],
  [62000, 'tremblote'],
  [70000, 'sphere, shapes, pic'],
  [118000, 'tunel, pic'],
];
// The missing layer: piczoom's event left out of the timeline.
const kMissingLayer = {moment: 56400, scriptLine: /^@piczoom /};

function capture(folder, from, time, name) {
  const file = path.join(outDir, name);
  execFileSync(q2capture, ['--from', String(from), '--frame', String(time), file], {cwd: folder, stdio: ['ignore', 'ignore', 'inherit']});
  return decodePng(fs.readFileSync(file));
}

const server = await serveSite(siteDir);
const browser = await launchBrowser({soundNeedsClick: true});
const pageFrames = new Map();
try {
  for (const [moment, effects] of kMoments) {
    const {page, log} = await openPage(browser, `${server.url}?edit&t=${moment}`, {holdSound: true});
    await waitVisible(page, '#click-to-start');
    await page.click('#click-to-start');
    // The window is open and the effects begin to load: a key now is taken
    // before the first frame.
    await waitForLine(log, /^Presentation: /);
    await page.keyboard.press('KeyP');
    const title = await waitForTitle(page, /edit \d+ ms - paused$/);
    const paused = Number(/edit (\d+) ms/.exec(title)[1]);
    check(paused === moment, `${moment} ms: paused on the first frame (title "${title}")`);
    const png = await canvasPng(page);
    fs.writeFileSync(path.join(outDir, `page_${moment}.png`), png);
    const shown = decodePng(png);
    const captured = capture(contentDir, moment, paused, `capture_${moment}.png`);
    pageFrames.set(moment, {shown, paused, captured});
    const distance = frameDistance(shown, captured);
    check(withinTolerance(distance), `${moment} ms (${effects}), paused at ${paused} ms: ${describe(distance)}`);
    check(log.errors.length === 0, `${moment} ms: no console error${log.errors.length ? `: ${log.errors.join(' | ')}` : ''}`);
    await closePage(page);
  }

  // A wrong colour: red and blue swapped.
  const {shown, captured} = pageFrames.get(24000);
  const swapped = {...shown, rgb: Buffer.from(shown.rgb)};
  for (let i = 0; i < swapped.rgb.length; i += 3) [swapped.rgb[i], swapped.rgb[i + 2]] = [shown.rgb[i + 2], shown.rgb[i]];
  const wrongColour = frameDistance(swapped, captured);
  check(!withinTolerance(wrongColour), `planted fault, red and blue swapped at 24000 ms, is caught: ${describe(wrongColour)}`);

  // A missing layer: the same moment captured from a timeline without it.
  const folder = fs.mkdtempSync(path.join(outDir, 'missing-layer-'));
  fs.cpSync(looseDir, folder, {recursive: true});
  const script = path.join(folder, 'data', 'script.txt');
  const lines = fs.readFileSync(script, 'latin1').split('\n');
  const kept = lines.filter(line => !kMissingLayer.scriptLine.test(line));
  check(kept.length === lines.length - 1, 'the missing layer\'s event is found once in the timeline');
  fs.writeFileSync(script, kept.join('\n'), 'latin1');
  const moment = pageFrames.get(kMissingLayer.moment);
  const missing = frameDistance(moment.shown, capture(folder, kMissingLayer.moment, moment.paused, 'capture_missing_layer.png'));
  check(!withinTolerance(missing), `planted fault, piczoom's layer missing at ${kMissingLayer.moment} ms, is caught: ${describe(missing)}`);
  fs.rmSync(folder, {recursive: true, force: true});
} finally {
  await closeBrowser(browser);
  await server.close();
}
process.exit(results.failed ? 1 : 0);
