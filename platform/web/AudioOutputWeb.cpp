// The sound output in the page, on Web Audio. The page makes the audio
// context (Module.audioContext) and resumes it at the viewer's first click
// or key, as browsers require before any sound. The callback is called on
// the program's own thread whenever the browser has control (every
// animation frame, and every kPumpIntervalMs while the program sleeps), and
// its blocks are queued as buffers on the context's timeline, up to
// kLeadSeconds ahead of what plays: a frame slower than that is heard as a
// gap. AudioOutputQueuedFrames tells the music how far ahead it is heard,
// so that it starts that far into the track and picture and music agree.
#include <emscripten.h>

#include <vector>

#include "platform/AudioOutput.h"

namespace {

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

EM_JS(int, StartWebAudio, (int rate, int channels), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  if (!Module.audioContext) Module.audioContext = new Context({sampleRate: rate});
  const audio = Module.audioContext;
  const kBlockFrames = 1024;      // about 23 ms at 44100 Hz
  const kLeadSeconds = 0.2;       // how far the queue reaches beyond what plays
  const kPumpIntervalMs = 40;
  const output = {rate: rate, channels: channels, running: false, queuedUntil: 0, sources: []};
  output.pump = () => {
    if (!output.running || audio.state !== 'running') return;
    const now = audio.currentTime;
    if (output.queuedUntil < now + 0.02) output.queuedUntil = now + 0.02;  // after a gap: go on just ahead
    while (output.queuedUntil < now + kLeadSeconds) {
      const from = _q2_fill_audio_block(kBlockFrames) >> 2;
      const buffer = audio.createBuffer(channels, kBlockFrames, rate);
      for (let c = 0; c < channels; ++c) {
        const samples = buffer.getChannelData(c);
        for (let i = 0; i < kBlockFrames; ++i) samples[i] = HEAPF32[from + i * channels + c];
      }
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.onended = () => { output.sources = output.sources.filter(s => s !== source); };
      source.start(output.queuedUntil);
      output.sources.push(source);
      output.queuedUntil += kBlockFrames / rate;
    }
  };
  output.stop = () => {
    output.running = false;
    for (const source of output.sources) { try { source.stop(); } catch (e) {} }
    output.sources = [];
    output.queuedUntil = 0;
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
    output.running = true;
    output.pump();
  } else {
    output.stop();
  }
});

EM_JS(int, QueuedWebAudioFrames, (), {
  const output = Module.q2Audio;
  const audio = Module.audioContext;
  if (!output || !output.running || !audio || audio.state !== 'running') return 0;
  return Math.max(0, Math.round((output.queuedUntil - audio.currentTime) * output.rate));
});

EM_JS(void, StopWebAudio, (), {
  const output = Module.q2Audio;
  if (!output) return;
  output.stop();
  clearInterval(output.timer);
  Module.q2Audio = null;
  Module.q2PumpAudio = null;
});

bool OpenAudioOutput(int rate, int channels, AudioFillCallback fill, void* user) {
  if (fillCallback || !fill || channels <= 0) return false;
  fillCallback = fill;
  fillUser = user;
  outputChannels = channels;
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

int AudioOutputQueuedFrames() { return fillCallback ? QueuedWebAudioFrames() : 0; }

void PretendAudioOutputQueuedFrames(int) {}

void CloseAudioOutput() {
  if (!fillCallback) return;
  StopWebAudio();
  fillCallback = nullptr;
  fillUser = nullptr;
}
