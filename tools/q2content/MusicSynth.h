#pragma once
// The default content's music: a small procedural track at 120 beats per
// minute (one beat every 500 ms, in step with the default timeline's beats).
#include <string>
#include <vector>

// Interleaved stereo samples in -1..1 at 44100 Hz, `seconds` long.
std::vector<float> SynthesizeTrack(int seconds);

// Writes interleaved stereo samples as a 16-bit 44100 Hz WAV file.
bool WriteStereoWav(const std::string& path, const std::vector<float>& samples);
