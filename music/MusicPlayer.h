#pragma once
// The initialised sound library and the music channels opened on it; the
// music effect drives them and the music queries read them.
#include <cstdint>

#include "music/AudioLibrary.h"

enum MusicChannelState : int32_t { kMusicNotStarted = -1, kMusicPlaying = 0, kMusicPaused = 1 };

struct MusicChannel {
  AudioHandle stream = 0;  // 0 = none
  bool mono = false;
  MusicChannelState state = kMusicNotStarted;
  MusicChannel* next = nullptr;
};

class MusicPlayer {
 public:
  // Initialises and starts the library; prints "Init error !" when there is
  // no output, and carries on (streams then fail to open).
  MusicPlayer();
  // Frees every channel's stream, stops and shuts the library down.
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Frees every channel's stream; the output stays open for new channels.
  void CloseChannels();

  // Opens a stopped channel on the file at path; null when it cannot be
  // opened, which is said once on stderr when the output itself works (the
  // missing output was said already).
  MusicChannel* OpenChannel(const char* path);
  // Moves the channel's stream to seconds from its start.
  void Seek(MusicChannel* channel, float seconds);
  // Starts a channel that was never started.
  void Play(MusicChannel* channel);
  // Pauses a playing channel.
  void Pause(MusicChannel* channel);
  // Plays a paused channel on from where it was paused.
  void Resume(MusicChannel* channel);

  AudioLibrary library;
  MusicChannel* channels = nullptr;
  bool hasOutput = false;
};

// Module-wide: null until the music effect loads, and again after its Free.
extern MusicPlayer* CurrentMusicPlayer;
extern MusicChannel* CurrentMusicChannel;
