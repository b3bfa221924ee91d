// A probe of music against picture in the page, for the sync test and its
// benchmark. Installed before the page's own scripts, it records
//   - every sound buffer the page schedules: when it starts on the audio
//     context's timeline, when (performance.now()) it was scheduled, and
//     its left channel's samples, which place it in music.ogg;
//   - at every animation frame, the timeline's clock (the demo draws the
//     frame at that clock plus a constant) and the context's time being
//     heard (getOutputTimestamp);
//   - every WebGL draw call, and when the tab hid and showed again.
// Music minus picture at a buffer is (its place in the track less its start
// on the context) less (the clock less the heard time): constant while the
// two are in step, whatever that constant is.
import {waitUntil} from './harness.mjs';

export function installProbe() {
  const probe = {buffers: [], samples: [], draws: 0, hiddenAt: null, shownAt: null};
  window.q2Probe = probe;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when, offset = 0, ...rest) {
    if (this.buffer) {
      const skipped = Math.round(offset * this.buffer.sampleRate);
      this.q2Record = {when, at: performance.now(), stopped: false, left: this.buffer.getChannelData(0).slice(skipped)};
      probe.buffers.push(this.q2Record);
    }
    return start.call(this, when, offset, ...rest);
  };
  // A buffer stopped before it ends is not heard in full: left out.
  const stop = AudioBufferSourceNode.prototype.stop;
  AudioBufferSourceNode.prototype.stop = function(...args) {
    if (this.q2Record && this.context.currentTime < this.q2Record.when + this.buffer.duration) this.q2Record.stopped = true;
    return stop.apply(this, args);
  };
  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
    const draw = WebGL2RenderingContext.prototype[name];
    WebGL2RenderingContext.prototype[name] = function(...args) {
      probe.draws += 1;
      return draw.apply(this, args);
    };
  }
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) probe.hiddenAt = performance.now();
    else probe.shownAt = performance.now();
  });
  const sample = () => {
    const audio = window.Module && window.Module.audioContext;
    if (audio && audio.state === 'running' && window.Module.q2ClockMs) {
      const now = performance.now();
      const stamp = audio.getOutputTimestamp();
      const heard = stamp.performanceTime > 0 ? stamp.contextTime + (now - stamp.performanceTime) / 1000
                                              : audio.currentTime - (audio.outputLatency || audio.baseLatency || 0);
      const output = window.Module.q2Audio;
      probe.samples.push({at: now, heard, clockMs: window.Module.q2ClockMs(), distanceMs: window.Module.q2ClockMsWhenHeard(0),
                          skipped: output ? output.skipped : 0});
    }
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

// Blocks the page's main thread for ms; returns when (performance.now()).
export async function stallPage(page, ms) {
  return page.evaluate(length => {
    const from = performance.now();
    while (performance.now() < from + length) { /* the stall */ }
    return {from, to: performance.now()};
  }, ms);
}

// Waits until the music has been heard for ms (the demo loads before its
// timeline begins, queueing silence meanwhile).
export async function waitForMusic(page, ms) {
  await waitUntil(page, ms => {
    const loud = window.q2Probe.buffers.find(buffer => {
      let energy = 0;
      for (const value of buffer.left) energy += value * value;
      return Math.sqrt(energy / buffer.left.length) > 0.01;
    });
    if (loud) window.q2Probe.musicAt = loud.at;
    return loud && performance.now() > loud.at + ms;
  }, ms, 'the music');
}

// Waits until the probe has recorded frames for ms more.
export async function playFor(page, ms) {
  const since = await page.evaluate(() => performance.now());
  await waitUntil(page, ({since, ms}) => {
    const samples = window.q2Probe.samples;
    return samples.length > 0 && samples[samples.length - 1].at > since + ms;
  }, {since, ms}, `${ms} ms of frames`);
}

// Music minus picture (seconds) before an event (from, to: performance.now()
// in the page) and after it: `first` for the first buffer scheduled after
// it against the first frame after it, `worst` the furthest of the buffers
// scheduled in the second after it (against the frames of that second).
// In the page; the reference track is music.ogg as the browser decodes it.
export async function musicMinusPicture(page, from, to) {
  return page.evaluate(async ({from, to}) => {
    const kRate = 44100;
    const kBefore = 2000, kAfter = 1000;
    const probe = window.q2Probe;
    if (!window.q2Track) {
      const bytes = await (await fetch('music.ogg')).arrayBuffer();
      const decoded = await new OfflineAudioContext(1, 1, kRate).decodeAudioData(bytes);
      window.q2Track = decoded.getChannelData(0);
    }
    const track = window.q2Track;
    const median = values => {
      const sorted = [...values].sort((a, b) => a - b);
      return sorted[Math.floor(sorted.length / 2)];
    };
    // The buffer's place in the track: the nearest to guess where all its
    // samples agree (the two decoders differ in rounding only); null for a
    // quiet buffer, which could lie anywhere.
    const locate = (left, guess, reach) => {
      const kTolerance = 2e-3;
      let energy = 0;
      for (const value of left) energy += value * value;
      if (left.length < 256 || Math.sqrt(energy / left.length) < 0.01) return null;
      for (let distance = 0; distance <= reach; ++distance) {
        for (const at of distance ? [guess + distance, guess - distance] : [guess]) {
          if (at < 0 || at + left.length > track.length) continue;
          let i = 0;
          while (i < left.length && Math.abs(track[at + i] - left[i]) < kTolerance) ++i;
          if (i === left.length) return at;
        }
      }
      return null;
    };
    const musicOffsets = (buffers, guessOffset, reach) => buffers.map(buffer => {
      const guess = guessOffset === null ? 0 : Math.round((buffer.when + guessOffset) * kRate);
      const at = locate(buffer.left, guess, reach);
      return at === null ? null : at / kRate - buffer.when;
    }).filter(offset => offset !== null);
    // The picture's offset when the buffer is heard: at the first frames
    // that show the heard time at or past the buffer's start (the median
    // of three, as a frame's estimate of the heard time can leap).
    const pictureOffset = sample => sample.clockMs / 1000 - sample.heard;
    const samples = probe.samples;
    const pictureWhenHeard = when => {
      const index = samples.findIndex(s => s.heard >= when);
      if (index < 0 || index + 3 > samples.length) return null;
      return median(samples.slice(index, index + 3).map(pictureOffset));
    };
    const difference = (buffer, offset) => {
      const picture = pictureWhenHeard(buffer.when);
      return picture === null ? null : offset - picture;
    };
    const heardBuffers = probe.buffers.filter(buffer => !buffer.stopped);
    const before = heardBuffers.filter(buffer => buffer.at >= from - kBefore && buffer.at < from);
    const first = musicOffsets(before.slice(0, 40), null, track.length)[0];
    if (first === undefined) return {error: 'no buffer before the event could be placed in the track'};
    const musicBefore = median(musicOffsets(before, first, 2 * kRate));
    const differencesBefore = before.map(buffer => {
      const [offset] = musicOffsets([buffer], musicBefore, 2 * kRate);
      return offset === undefined ? null : difference(buffer, offset);
    }).filter(value => value !== null);
    const differenceBefore = median(differencesBefore);
    // The buffers heard after the event: from the first frame after it, for
    // a second.
    const firstAfter = samples.find(s => s.at > to);
    if (!firstAfter) return {error: 'no frame after the event'};
    const after = heardBuffers.filter(buffer => buffer.when >= firstAfter.heard && buffer.at <= to + kAfter)
      .sort((a, b) => a.when - b.when);
    const changes = after.map(buffer => {
      const [offset] = musicOffsets([buffer], musicBefore, 8 * kRate);
      return offset === undefined ? null : difference(buffer, offset);
    }).filter(value => value !== null).map(value => value - differenceBefore);
    if (!changes.length) return {error: 'no buffer heard after the event could be placed in the track'};
    const last = samples.filter(s => s.at < from).pop();
    const end = samples.filter(s => s.at > to && s.at <= to + kAfter).pop();
    return {
      // What the page did meanwhile: how far its clock's distance to the
      // heard time moved, and how much of the music it skipped.
      distanceMoved: (end.distanceMs - last.distanceMs) / 1000,
      skipped: (end.skipped - last.skipped) / kRate,
      before: differenceBefore,
      first: changes[0],
      worst: changes.reduce((worst, change) => Math.abs(change) > Math.abs(worst) ? change : worst, 0),
      placed: changes.length,
    };
  }, {from, to});
}

export function describeSync(result) {
  if (result.error) return result.error;
  const ms = value => `${(value * 1000).toFixed(1)} ms`;
  return `music minus picture ${ms(result.before)} before; changed by ${ms(result.first)} at the first buffer, ` +
         `at most ${ms(result.worst)} over ${result.placed} buffers in the second after ` +
         `(the page skipped ${ms(result.skipped)}, its clock's distance to the sound moved ${ms(result.distanceMoved)})`;
}

export function inStep(result, toleranceSeconds) {
  return !result.error && Math.abs(result.first) <= toleranceSeconds && Math.abs(result.worst) <= toleranceSeconds;
}
