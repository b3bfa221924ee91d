#pragma once
// The sound library: one output device at a fixed rate and streams decoded
// from files that play into it. The music player is its only user. Streams
// are known by non-zero handles; failures give 0 or false and leave a code
// for ErrorGetCode.
#include <cstdint>

#include "music/AudioDecoder.h"

using AudioHandle = uint32_t;

// ChannelGetFlags: the stream's file has one channel.
constexpr uint32_t kAudioMono = 2;

// ChannelGetData requests: magnitudes of a 512, 1024 or 2048-point FFT
// (256, 512 or 1024 values).
constexpr uint32_t kAudioFft512 = 0x80000000u;
constexpr uint32_t kAudioFft1024 = 0x80000001u;
constexpr uint32_t kAudioFft2048 = 0x80000002u;

enum AudioError {
  kAudioOk = 0,
  kAudioErrorInit,      // no output device
  kAudioErrorNotInit,   // Init has not succeeded
  kAudioErrorFile,      // the file is missing or cannot be decoded
  kAudioErrorHandle,    // no such stream
  kAudioErrorPosition,  // a negative position
  kAudioErrorRequest,   // an unknown data request
  kAudioErrorMemory,
};

struct AudioStream;

class AudioLibrary {
 public:
  AudioLibrary() = default;
  // Frees every stream and closes the output when still open.
  ~AudioLibrary();
  AudioLibrary(const AudioLibrary&) = delete;
  AudioLibrary& operator=(const AudioLibrary&) = delete;

  // Opens the output device at frequency Hz, stereo. False without a device.
  bool Init(int frequency);
  // Lets the device run; streams are heard once they play.
  bool Start();

  // Opens the file for decoding on demand (see DecodeAudioFile) as a
  // stopped stream at position 0. 0 on failure.
  AudioHandle StreamCreateFile(const char* path);
  int ErrorGetCode() const { return error_; }
  uint32_t ChannelGetFlags(AudioHandle handle);

  // Positions count output frames from the start of the stream.
  int64_t ChannelSeconds2Position(AudioHandle handle, float seconds);
  // A position past the end plays silence; a negative one is refused.
  // Like StreamPlay, decodes the music ahead of the position first.
  bool ChannelSetPosition(AudioHandle handle, int64_t position);

  // The device plays only music decoded already, silence past it, and never
  // decodes: the calling thread keeps the decode kDecodeAheadSeconds ahead
  // of the position. StreamPlay and ChannelSetPosition do so at once;
  // KeepDecodeAhead, called once a frame, goes on a bounded step a call
  // (more only when playback comes within kDecodeMinAheadSeconds of the
  // decoded end); DecodeToTheEnd decodes the rest of the track, for when no
  // frame of the caller will come while it plays on. The level and spectrum
  // queries keep the decode ahead as well. Without a device (the manual
  // clock) only the queries read, and each decodes what it reads.
  static constexpr int kDecodeAheadSeconds = 10;
  static constexpr int kDecodeMinAheadSeconds = 1;
  void KeepDecodeAhead(AudioHandle handle);
  void DecodeToTheEnd(AudioHandle handle);

  bool StreamPlay(AudioHandle handle);
  // StreamPlay for a stream's first start: where the output queues ahead
  // (platform/AudioOutput.h: the browser's), the stream starts as far into
  // itself as the queue reaches, so the frame heard is the one the picture
  // is at, not one a queue's length behind. The same as StreamPlay natively.
  bool StreamPlayInStep(AudioHandle handle);
  // Stops the stream where it is heard: an output that queues ahead takes
  // its queue back (the edit mode's pause and jumps are heard at once).
  bool ChannelPause(AudioHandle handle);

  // The levels of what is being heard now (see LevelAt); 0 unless playing.
  uint32_t ChannelGetLevel(AudioHandle handle);
  // Fills buffer (capacity floats) with the spectrum of what is being heard
  // now (see SpectrumAt), all zero unless playing; returns the number of
  // floats written, or -1 on error.
  int ChannelGetData(AudioHandle handle, float* buffer, int capacity, uint32_t flags);

  bool StreamFree(AudioHandle handle);
  // Pauses the device.
  bool Stop();
  // Frees every stream and closes the device.
  bool Free();

  // The output frame being heard now: the frames handed to an output that
  // queues ahead less those it has queued, else estimated from the last
  // block handed to the device and the time since; -1 for no such stream.
  int64_t PlayedPosition(AudioHandle handle);

  // Offline rendering: a library initialised while the manual clock is on
  // opens no device, and a playing stream is heard at the frame where it
  // started playing plus the manual time passed since, converted to frames.
  // Process-wide, as the music player makes its own library.
  static void UseManualClock(bool enabled);
  static void SetManualTimeMs(int64_t ms);

 private:
  static constexpr int kMaxStreams = 8;
  static void Fill(void* self, float* samples, int frames);
  AudioStream* Find(AudioHandle handle);
  enum class DecodeStep { kAll, kBounded };
  void DecodeAhead(AudioStream* stream, int64_t position, DecodeStep step);
  int64_t NextFrame(AudioStream* stream);
  bool Fail(int code);

  bool initialised_ = false;
  bool manual_ = false;  // the manual clock was on at Init
  int frequency_ = 0;
  int error_ = kAudioOk;
  AudioHandle nextHandle_ = 1;
  // Shared with the device thread; changed only with the output locked.
  AudioStream* streams_[kMaxStreams] = {};
};
