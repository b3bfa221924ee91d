/*
 * Keeps a linked list of open channels, each holding one stream of the library, and lets a
 * channel's state decide which calls reach that stream. A channel opens stopped, is started once
 * by Play, and then alternates between Pause and Resume. A call that does not fit the state does
 * nothing.
 */
#include "music/MusicPlayer.h"

#include <cstdio>

MusicPlayer* CurrentMusicPlayer = nullptr;
MusicChannel* CurrentMusicChannel = nullptr;

MusicPlayer::MusicPlayer() {
  hasOutput = library.Init(kOutputRate);
  if (!hasOutput) std::printf("Init error !\n");
  library.Start();
}

MusicPlayer::~MusicPlayer() {
  CloseChannels();
  library.Stop();
  library.Free();
}

void MusicPlayer::CloseChannels() {
  while (channels) {
    MusicChannel* channel = channels;
    channels = channel->next;
    if (channel->stream) library.StreamFree(channel->stream);
    // The queries test this pointer before each read, so it must not outlive the channel it names.
    if (CurrentMusicChannel == channel) CurrentMusicChannel = nullptr;
    delete channel;
  }
}

MusicChannel* MusicPlayer::OpenChannel(const char* path) {
  MusicChannel* channel = new MusicChannel();
  // tail ends at the link that holds the new channel, the list head or the last next, so a failed
  // open unlinks it by clearing that one link.
  MusicChannel** tail = &channels;
  while (*tail) tail = &(*tail)->next;
  *tail = channel;
  channel->stream = library.StreamCreateFile(path);
  if (channel->stream == 0) {
    *tail = nullptr;
    delete channel;
    if (hasOutput) {
      if (path)
        std::fprintf(stderr, "music: cannot play \"%s\" (missing or not a sound file); the demo runs silent\n", path);
      else
        std::fprintf(stderr, "music: the script names no music file; the demo runs silent\n");
    }
    return nullptr;
  }
  channel->mono = (library.ChannelGetFlags(channel->stream) & kAudioMono) != 0;
  return channel;
}

void MusicPlayer::Seek(MusicChannel* channel, float seconds) {
  library.ChannelSetPosition(channel->stream, library.ChannelSeconds2Position(channel->stream, seconds));
}

void MusicPlayer::Play(MusicChannel* channel) {
  // A paused channel is refused too: the start below may skip into the stream, while Resume must
  // go on from the paused frame.
  if (channel->state != kMusicNotStarted) return;
  channel->state = kMusicPlaying;
  library.StreamPlayInStep(channel->stream);
}

void MusicPlayer::Resume(MusicChannel* channel) {
  if (channel->state != kMusicPaused) return;
  channel->state = kMusicPlaying;
  library.StreamPlay(channel->stream);
}

void MusicPlayer::Pause(MusicChannel* channel) {
  if (channel->state != kMusicPlaying) return;
  library.ChannelPause(channel->stream);
  channel->state = kMusicPaused;
}
