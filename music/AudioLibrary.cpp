#include "music/AudioLibrary.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <new>

#include "music/MusicAnalysis.h"
#include "platform/AudioOutput.h"
#include "platform/Clock.h"

struct AudioStream {
  AudioHandle handle = 0;
  // Decoded on by the main thread only; may be shared with the decoded-music cache.
  std::shared_ptr<const DecodedAudio> audio;
  // Shared with the device thread, guarded by the output lock.
  bool playing = false;
  int64_t position = 0;     // next frame handed to the device
  int64_t blockStart = 0;   // first frame of the last block handed over
  int64_t blockFrames = 0;  // its length; 0 while stopped
  int64_t blockTimeNs = 0;  // when it was handed over
  int64_t playedAtMs = 0;   // manual clock: the manual time when it started playing
};

namespace {

bool manualClock = false;
int64_t manualTimeMs = 0;

int64_t NowNs() { return ClockNs(); }

// What one KeepDecodeAhead decodes at most, unless playback is close behind:
// a few of the decoder's chunks, well under a millisecond of work.
constexpr int64_t kDecodeStepFrames = 8 * 4096;

int FftSizeFor(uint32_t flags) {
  switch (flags) {
    case kAudioFft512: return 512;
    case kAudioFft1024: return 1024;
    case kAudioFft2048: return 2048;
    default: return 0;
  }
}

}  // namespace

AudioLibrary::~AudioLibrary() { Free(); }

void AudioLibrary::UseManualClock(bool enabled) { manualClock = enabled; }

void AudioLibrary::SetManualTimeMs(int64_t ms) { manualTimeMs = ms; }

bool AudioLibrary::Fail(int code) {
  error_ = code;
  return false;
}

AudioStream* AudioLibrary::Find(AudioHandle handle) {
  if (handle == 0) return nullptr;
  for (AudioStream* stream : streams_)
    if (stream && stream->handle == handle) return stream;
  return nullptr;
}

// Device thread: copies the playing streams' decoded samples, nothing else;
// frames not decoded yet play as silence. Where the output fills on the
// program's thread (the browser's), it also keeps the decode ahead: the
// program draws no frames while its tab is hidden, and the music plays on.
void AudioLibrary::Fill(void* self, float* samples, int frames) {
  auto* library = static_cast<AudioLibrary*>(self);
  std::fill(samples, samples + static_cast<size_t>(frames) * kOutputChannels, 0.0f);
  int64_t now = NowNs();
  bool mayDecode = AudioOutputFillsOnProgramThread();
  for (AudioStream* stream : library->streams_) {
    if (!stream || !stream->playing) continue;
    if (mayDecode) library->DecodeAhead(stream, stream->position + frames, DecodeStep::kBounded);
    const DecodedAudio& audio = *stream->audio;
    int64_t available = std::max<int64_t>(0, audio.DecodedFrames() - stream->position);
    int64_t copy = std::min<int64_t>(frames, available);
    if (copy > 0) {
      const float* source = audio.Samples() + stream->position * kOutputChannels;
      for (int64_t i = 0; i < copy * kOutputChannels; ++i) samples[i] += source[i];
    }
    stream->blockStart = stream->position;
    stream->blockFrames = frames;
    stream->blockTimeNs = now;
    stream->position += frames;  // runs on past the end, in silence
  }
}

bool AudioLibrary::Init(int frequency) {
  if (initialised_) return true;
  if (frequency <= 0) return Fail(kAudioErrorInit);
  if (!manualClock && !OpenAudioOutput(frequency, kOutputChannels, Fill, this)) return Fail(kAudioErrorInit);
  initialised_ = true;
  manual_ = manualClock;
  frequency_ = frequency;
  error_ = kAudioOk;
  return true;
}

bool AudioLibrary::Start() {
  if (!initialised_) return Fail(kAudioErrorNotInit);
  if (!manual_) ResumeAudioOutput();
  return true;
}

AudioHandle AudioLibrary::StreamCreateFile(const char* path) {
  if (!initialised_) {
    Fail(kAudioErrorNotInit);
    return 0;
  }
  int slot = 0;
  while (slot < kMaxStreams && streams_[slot]) ++slot;
  if (slot == kMaxStreams) {
    Fail(kAudioErrorMemory);
    return 0;
  }
  AudioStream* stream = new (std::nothrow) AudioStream();
  if (!stream) {
    Fail(kAudioErrorMemory);
    return 0;
  }
  stream->audio = DecodeAudioFileShared(path, frequency_, kOutputChannels);
  if (!stream->audio) {
    delete stream;
    Fail(kAudioErrorFile);
    return 0;
  }
  stream->handle = nextHandle_++;
  if (nextHandle_ == 0) nextHandle_ = 1;
  LockAudioOutput();
  streams_[slot] = stream;
  UnlockAudioOutput();
  error_ = kAudioOk;
  return stream->handle;
}

uint32_t AudioLibrary::ChannelGetFlags(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) {
    Fail(kAudioErrorHandle);
    return 0;
  }
  return stream->audio->sourceChannels == 1 ? kAudioMono : 0;
}

int64_t AudioLibrary::ChannelSeconds2Position(AudioHandle handle, float seconds) {
  AudioStream* stream = Find(handle);
  if (!stream) {
    Fail(kAudioErrorHandle);
    return -1;
  }
  double frames = std::floor(static_cast<double>(seconds) * stream->audio->rate + 0.5);
  if (!std::isfinite(frames) || std::fabs(frames) > 9e18) {
    Fail(kAudioErrorPosition);
    return -1;
  }
  return static_cast<int64_t>(frames);
}

bool AudioLibrary::ChannelSetPosition(AudioHandle handle, int64_t position) {
  AudioStream* stream = Find(handle);
  if (!stream) return Fail(kAudioErrorHandle);
  if (position < 0) return Fail(kAudioErrorPosition);
  DecodeAhead(stream, position, DecodeStep::kAll);
  LockAudioOutput();
  stream->position = position;
  stream->blockStart = position;
  stream->blockFrames = 0;
  stream->blockTimeNs = NowNs();
  stream->playedAtMs = manualTimeMs;
  UnlockAudioOutput();
  return true;
}

int64_t AudioLibrary::NextFrame(AudioStream* stream) {
  LockAudioOutput();
  int64_t position = stream->position;
  UnlockAudioOutput();
  return position;
}

// Decoding takes its time: never with the output locked.
void AudioLibrary::DecodeAhead(AudioStream* stream, int64_t position, DecodeStep step) {
  if (manual_) return;
  const DecodedAudio& audio = *stream->audio;
  int64_t from = std::min(position, audio.Frames());  // past the end nothing is left to decode
  int64_t goal = from + static_cast<int64_t>(kDecodeAheadSeconds) * audio.rate;
  if (step == DecodeStep::kBounded) {
    int64_t least = from + static_cast<int64_t>(kDecodeMinAheadSeconds) * audio.rate;
    goal = std::max(least, std::min(goal, audio.DecodedFrames() + kDecodeStepFrames));
  }
  audio.EnsureDecoded(goal);
}

void AudioLibrary::KeepDecodeAhead(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (stream) DecodeAhead(stream, NextFrame(stream), DecodeStep::kBounded);
}

void AudioLibrary::DecodeToTheEnd(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (stream && !manual_) stream->audio->EnsureDecoded(stream->audio->Frames());
}

bool AudioLibrary::StreamPlay(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) return Fail(kAudioErrorHandle);
  DecodeAhead(stream, NextFrame(stream), DecodeStep::kAll);
  LockAudioOutput();
  if (!stream->playing) {
    stream->playing = true;
    stream->blockStart = stream->position;
    stream->blockFrames = 0;
    stream->blockTimeNs = NowNs();
    stream->playedAtMs = manualTimeMs;
  }
  UnlockAudioOutput();
  return true;
}

bool AudioLibrary::StreamPlayInStep(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) return Fail(kAudioErrorHandle);
  // Not playing, so the device's thread leaves the position alone.
  if (!manual_ && !stream->playing) stream->position += AudioOutputQueuedFrames();
  return StreamPlay(handle);
}

bool AudioLibrary::ChannelPause(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) return Fail(kAudioErrorHandle);
  // Without a device nothing moved the position on: keep where it was heard.
  if (manual_ && stream->playing) stream->position = PlayedPosition(handle);
  // An output that queues ahead would play on for its queue's length: what
  // it takes back is played again on resuming.
  if (!manual_ && stream->playing) stream->position = std::max<int64_t>(0, stream->position - DropQueuedAudioOutput());
  LockAudioOutput();
  stream->playing = false;
  stream->blockFrames = 0;
  UnlockAudioOutput();
  return true;
}

int64_t AudioLibrary::PlayedPosition(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) {
    Fail(kAudioErrorHandle);
    return -1;
  }
  if (manual_) {
    if (!stream->playing) return stream->position;
    return stream->position + FrameAtMs(*stream->audio, std::max<int64_t>(0, manualTimeMs - stream->playedAtMs));
  }
  if (int queued = AudioOutputQueuedFrames(); queued > 0) return std::max<int64_t>(0, stream->position - queued);
  LockAudioOutput();
  int64_t start = stream->blockStart;
  int64_t frames = stream->blockFrames;
  int64_t since = NowNs() - stream->blockTimeNs;
  UnlockAudioOutput();
  int64_t elapsed = since > 0 ? since * stream->audio->rate / 1000000000 : 0;
  return start + std::min(frames, elapsed);
}

uint32_t AudioLibrary::ChannelGetLevel(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) {
    Fail(kAudioErrorHandle);
    return 0;
  }
  LockAudioOutput();
  bool playing = stream->playing;
  UnlockAudioOutput();
  if (!playing) return 0;
  DecodeAhead(stream, NextFrame(stream), DecodeStep::kBounded);
  return LevelAt(*stream->audio, PlayedPosition(handle));
}

int AudioLibrary::ChannelGetData(AudioHandle handle, float* buffer, int capacity, uint32_t flags) {
  AudioStream* stream = Find(handle);
  if (!stream) {
    Fail(kAudioErrorHandle);
    return -1;
  }
  int size = FftSizeFor(flags);
  if (size == 0) {
    Fail(kAudioErrorRequest);
    return -1;
  }
  if (!buffer || capacity <= 0) return 0;
  int count = std::min(capacity, size / 2);
  LockAudioOutput();
  bool playing = stream->playing;
  UnlockAudioOutput();
  if (!playing) {
    std::fill(buffer, buffer + count, 0.0f);
    return count;
  }
  DecodeAhead(stream, NextFrame(stream), DecodeStep::kBounded);
  return SpectrumAt(*stream->audio, PlayedPosition(handle), size, buffer, count);
}

bool AudioLibrary::StreamFree(AudioHandle handle) {
  AudioStream* stream = Find(handle);
  if (!stream) return Fail(kAudioErrorHandle);
  LockAudioOutput();
  for (AudioStream*& slot : streams_)
    if (slot == stream) slot = nullptr;
  UnlockAudioOutput();
  delete stream;  // the device thread can no longer see it
  return true;
}

bool AudioLibrary::Stop() {
  if (!initialised_) return Fail(kAudioErrorNotInit);
  if (!manual_) PauseAudioOutput();
  return true;
}

bool AudioLibrary::Free() {
  for (AudioStream* stream : streams_)
    if (stream) StreamFree(stream->handle);
  if (!initialised_) return Fail(kAudioErrorNotInit);
  if (!manual_) CloseAudioOutput();
  initialised_ = false;
  manual_ = false;
  return true;
}
