#pragma once
// Level and spectrum of decoded music at a playback position. Pure
// functions of the samples: the live player asks them at the position being
// heard, an offline tool at any time it likes, and both get the same answer.
// Each decodes the music up to the position first (see
// DecodedAudio::EnsureDecoded), so they belong to the thread that reads it.
#include <cstdint>

#include "music/AudioDecoder.h"
#include "music/RealFft.h"

// The level looks at the last 20 ms before the position.
constexpr int kLevelWindowMs = 20;
// Full scale of one channel's level.
constexpr int kLevelFullScale = 128;

// The output frame at ms milliseconds into the audio.
int64_t FrameAtMs(const DecodedAudio& audio, int64_t ms);

// Per channel the peak absolute sample over the window ending just before
// frame, 128 for full scale (clamped there): the first channel in the low
// 16 bits, the second in the high 16 bits (a one-channel source reads the
// same in both). Frames outside the audio count as silence.
uint32_t LevelAt(const DecodedAudio& audio, int64_t frame);

// Magnitudes of an fftSize-point FFT (a power of two, 64..65536) of the
// fftSize frames just before frame, mixed to mono and Hann-windowed, scaled
// so that a full-scale sine centred on bin k reads 1.0 in bin k. Writes the
// first min(count, fftSize / 2) bins and returns how many it wrote (0 for an
// unsupported size, or an engine this build lacks). The engine is the
// build's own unless a caller (a test comparing them) names one.
int SpectrumAt(const DecodedAudio& audio, int64_t frame, int fftSize, float* out, int count,
               FftEngine engine = DefaultFftEngine());

// What the music queries answer from the packed levels: raw gives them
// whole, a mono source its low word, else the mean of the two, rounded down.
int CombineLevels(uint32_t packed, bool mono, bool raw);

// The FFT size behind a spectrum request of count values: 512 for 256,
// 1024 for 512, 2048 for any other count.
int SpectrumSizeForCount(int count);

// MusicLevel and MusicSpectrum as the live demo answers them while its
// music is heard at frame; with the music event at 0, frame is
// FrameAtMs(audio, t) for timeline time t. The spectrum fills exactly count
// floats (those beyond the FFT's bins with 0).
int MusicLevelAt(const DecodedAudio& audio, int64_t frame, bool raw);
void MusicSpectrumAt(const DecodedAudio& audio, int64_t frame, int count, float* buffer,
                     FftEngine engine = DefaultFftEngine());
