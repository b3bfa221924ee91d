#pragma once
// The music queries through which effects react to the sound. A user first
// asks HasMusicChannel(); without a channel it makes no query and keeps its
// own default.

// True while a music channel is open (from the music effect's Load to its Free).
bool HasMusicChannel();

// The current output level, 128 = full scale; raw gives both channel levels
// packed into the low and high 16 bits. 0 before the music starts.
int MusicLevel(bool raw);

// Scales a MusicLevel to 0..1.
constexpr float kMusicLevelScale = 1.0f / 128;

// Fills buffer with count spectrum magnitudes; leaves it untouched before
// the music starts.
void MusicSpectrum(int count, float* buffer);
