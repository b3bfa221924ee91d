// The sound output in the page, on Web Audio. The page makes the audio
// context (Module.audioContext) and resumes it at the viewer's first click,
// tap or key, as browsers require before any sound. The callback is called
// on the program's own thread whenever the browser has control: by the
// sound pump, at every animation frame and every kPumpIntervalMs (also
// while the tab is hidden and the program draws nothing). Its blocks are
// queued as buffers on the context's timeline, up to kLeadSeconds ahead of
// what plays (kHiddenLeadSeconds in a hidden tab, whose timers the browser
// may slow to one a second).
//
// The output keeps in step with the timeline's clock (WebClock.h): its
// frame N is heard when the clock reads its start plus N frames. Where it
// fell behind (the page's thread stalled longer than the queue, the
// context was held until a click, a timer came late), the pump skips the
// frames it missed before queueing more, as a device thread would have
// played them: the music heard is the music of the picture's time, and the
// picture never waits for it.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/web/WebClock.h"

namespace {

constexpr int kSkipBlockFrames = 4096;

AudioFillCallback fillCallback = nullptr;
void* fillUser = nullptr;
int outputChannels = 0;
std::vector<float> block;

}  // namespace

// Called from the page's sound pump: fills one block and says where it is.
extern "C" EMSCRIPTEN_KEEPALIVE float* q2_fill_audio_block(int frames) {
  block.assign(static_cast<size_t>(frames) * outputChannels, 0.0f);
  if (fillCallback) fillCallback(fillUser, block.data(), frames);
  return block.data();
}

// Called from the page's sound pump: the frames it missed, played into
// nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void q2_skip_audio_frames(double frames) {
  while (frames > 0 && fillCallback) {
    int step = static_cast<int>(std::min<double>(frames, kSkipBlockFrames));
    q2_fill_audio_block(step);
    frames -= step;
  }
}

EM_JS(int, StartWebAudio, (int rate, int channels), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  if (!Module.audioContext) {
    try {
      Module.audioContext = new Context({sampleRate: rate});
    } catch (e) {
      return 0;
    }
  }
  const audio = Module.audioContext;
  const kBlockFrames = 1024;        // about 23 ms at 44100 Hz
  const kLeadSeconds = 0.2;         // how far the queue reaches beyond what plays
  const kHiddenLeadSeconds = 1.5;
  const kStartAheadSeconds = 0.02;  // where an empty queue starts
  const kPumpIntervalMs = 40;
  const kSkipFrames = 256;          // a lag this long (6 ms) or longer is skipped
  // skipped: the frames skipped so far, for the page's tests and benchmarks.
  const output = {running: false, queuedUntil: 0, frames: 0, startMs: 0, sources: [], skipped: 0};
  // The output's frame due at the context's time `at`: the one for what
  // the clock will read when `at` is heard. (Not from the heard time now:
  // its estimate jitters, and a skip too far is never taken back.)
  const frameDue = at => Math.round((Module.q2ClockMsWhenHeard(at) - output.startMs) * rate / 1000);
  const play = (buffer, when, offset) => {
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = () => { output.sources = output.sources.filter(s => s !== source); };
    source.start(when, offset / rate);
    source.q2Start = when;
    source.q2Frames = buffer.length - offset;
    output.sources.push(source);
  };
  // Queues again from `from` the buffers that start after it, without their
  // first `frames` frames; returns the frames still to skip.
  const requeue = (frames, from) => {
    const waiting = output.sources.filter(source => source.q2Start >= from);
    if (!waiting.length) return frames;
    for (const source of waiting) { try { source.stop(); } catch (e) {} }
    output.sources = output.sources.filter(source => source.q2Start < from);
    let at = from;
    for (const source of waiting) {
      const skip = Math.min(frames, source.q2Frames);
      frames -= skip;
      if (skip === source.q2Frames) continue;
      play(source.buffer, at, source.buffer.length - source.q2Frames + skip);
      at += (source.q2Frames - skip) / rate;
    }
    output.queuedUntil = at;
    return frames;
  };
  output.pump = () => {
    if (!output.running || audio.state !== 'running') return;
    const now = audio.currentTime;
    if (output.queuedUntil < now + kStartAheadSeconds) output.queuedUntil = now + kStartAheadSeconds;
    const lead = document.hidden ? kHiddenLeadSeconds : kLeadSeconds;
    if (output.queuedUntil >= now + lead) return;
    // Tests plant this fault to see that they catch a lagging sound.
    if (!String(Module.plantedFault).includes('no sound skip')) {
      const missed = frameDue(output.queuedUntil) - output.frames;
      if (missed >= kSkipFrames) {
        output.skipped += missed;
        // What is queued and not started is behind as well: it is queued
        // again from just ahead, its first `missed` frames left out, so
        // that the skip is heard at once.
        const left = requeue(missed, now + kStartAheadSeconds);
        _q2_skip_audio_frames(left);
        output.frames += left;
      }
    }
    while (output.queuedUntil < now + lead) {
      const from = _q2_fill_audio_block(kBlockFrames) >> 2;
      const buffer = audio.createBuffer(channels, kBlockFrames, rate);
      for (let c = 0; c < channels; ++c) {
        const samples = buffer.getChannelData(c);
        for (let i = 0; i < kBlockFrames; ++i) samples[i] = HEAPF32[from + i * channels + c];
      }
      play(buffer, output.queuedUntil, 0);
      output.queuedUntil += kBlockFrames / rate;
      output.frames += kBlockFrames;
    }
  };
  const silence = () => {
    for (const source of output.sources) { try { source.stop(); } catch (e) {} }
    output.sources = [];
  };
  output.start = () => {
    output.running = true;
    output.startMs = Module.q2ClockMs();
    output.frames = 0;
    output.queuedUntil = 0;
  };
  output.stop = () => {
    output.running = false;
    silence();
    output.queuedUntil = 0;
  };
  // Takes back what is queued beyond the context's time.
  output.drop = () => {
    if (!output.running || output.queuedUntil === 0) return 0;
    const dropped = Math.max(0, Math.round((output.queuedUntil - audio.currentTime) * rate));
    silence();
    output.queuedUntil = 0;
    output.frames = Math.max(0, output.frames - dropped);
    return dropped;
  };
  // For the page: stops the sound for good (the program has ended or aborted).
  output.close = () => {
    output.stop();
    clearInterval(output.timer);
    if (Module.q2Audio === output) {
      Module.q2Audio = null;
      Module.q2PumpAudio = null;
    }
  };
  output.timer = setInterval(output.pump, kPumpIntervalMs);
  Module.q2Audio = output;
  Module.q2PumpAudio = output.pump;
  return 1;
});

EM_JS(void, RunWebAudio, (int running), {
  const output = Module.q2Audio;
  if (!output) return;
  if (running) {
    if (!output.running) output.start();
    output.pump();
  } else {
    output.stop();
  }
});

// The frames filled and not heard yet: from what the clock reads now to
// what it will read when the queue's end is heard.
EM_JS(int, QueuedWebAudioFrames, (int rate), {
  const output = Module.q2Audio;
  if (!output || !output.running || output.queuedUntil === 0) return 0;
  const endMs = Module.q2ClockMsWhenHeard(output.queuedUntil);
  if (endMs === null) return 0;
  return Math.max(0, Math.round((endMs - Module.q2ClockMs()) * rate / 1000));
});

EM_JS(int, DropQueuedWebAudio, (), {
  const output = Module.q2Audio;
  return output ? output.drop() : 0;
});

EM_JS(void, StopWebAudio, (), {
  if (Module.q2Audio) Module.q2Audio.close();
});

namespace {
int outputRate = 0;
}

bool OpenAudioOutput(int rate, int channels, AudioFillCallback fill, void* user) {
  if (fillCallback || !fill || channels <= 0) return false;
  InstallWebClock();
  fillCallback = fill;
  fillUser = user;
  outputChannels = channels;
  outputRate = rate;
  if (!StartWebAudio(rate, channels)) {
    fillCallback = nullptr;
    fillUser = nullptr;
    return false;
  }
  return true;
}

void ResumeAudioOutput() {
  if (fillCallback) RunWebAudio(1);
}

void PauseAudioOutput() {
  if (fillCallback) RunWebAudio(0);
}

// The callback runs on the program's thread, only while the browser has
// control: never in the middle of the program's own work.
void LockAudioOutput() {}
void UnlockAudioOutput() {}

int AudioOutputQueuedFrames() { return fillCallback ? QueuedWebAudioFrames(outputRate) : 0; }

int DropQueuedAudioOutput() { return fillCallback ? DropQueuedWebAudio() : 0; }

bool AudioOutputFillsOnProgramThread() { return true; }

void PretendAudioOutputQueuedFrames(int) {}

void CloseAudioOutput() {
  if (!fillCallback) return;
  StopWebAudio();
  fillCallback = nullptr;
  fillUser = nullptr;
}
