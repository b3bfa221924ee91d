/*
 * Answers level and spectrum requests from the current channel only while its state is playing; a
 * paused channel reads level 0 and leaves the caller's buffer as it was.
 */
#include "music/Music.h"

#include <algorithm>

#include "music/MusicAnalysis.h"
#include "music/MusicPlayer.h"

bool HasMusicChannel() { return CurrentMusicPlayer && CurrentMusicChannel; }

int MusicLevel(bool raw) {
  if (!HasMusicChannel() || CurrentMusicChannel->state != kMusicPlaying) return 0;
  uint32_t v = CurrentMusicPlayer->library.ChannelGetLevel(CurrentMusicChannel->stream);
  return CombineLevels(v, CurrentMusicChannel->mono, raw);
}

void MusicSpectrum(int count, float* buffer) {
  if (!HasMusicChannel() || CurrentMusicChannel->state != kMusicPlaying || !buffer || count <= 0) return;
  int size = SpectrumSizeForCount(count);
  uint32_t flags = size == 512 ? kAudioFft512 : size == 1024 ? kAudioFft1024 : kAudioFft2048;
  // Never more than the caller's count: a short buffer is not overrun.
  int written = CurrentMusicPlayer->library.ChannelGetData(CurrentMusicChannel->stream, buffer, count, flags);
  // An error gives -1, which max turns into 0 so that the whole buffer is cleared; a count of 1500
  // gets 1024 values and 476 zeros.
  std::fill(buffer + std::max(written, 0), buffer + count, 0.0f);
}
