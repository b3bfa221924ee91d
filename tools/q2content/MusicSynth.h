#pragma once
// The default content's music: a synthesized track of 130 s at 120 beats per
// minute (one beat every 500 ms from 0, the times of the timeline's beats
// events) in A minor: drums, bass, chords, an arpeggio and a lead, arranged
// in sections that follow the timeline, with accents on the shapes effect's
// form changes.
#include <string>
#include <vector>

constexpr int kMusicRate = 44100;
constexpr int kMusicBeatMs = 500;
constexpr int kMusicLengthMs = 130000;

// The times (ms) on which the track puts an accent: the solid's jumps.
const std::vector<int>& AccentTimes();

// Interleaved stereo samples in -1..1 at 44100 Hz, `ms` long (the full
// arrangement is kMusicLengthMs). The same samples on every call.
std::vector<float> SynthesizeTrack(int ms = kMusicLengthMs);

// Writes interleaved stereo samples as Ogg Vorbis through libsndfile, then
// gives the Ogg stream a fixed serial number (libsndfile draws a random one),
// so that the same samples make the same file. False when it cannot be written.
bool WriteStereoOgg(const std::string& path, const std::vector<float>& samples);
// The same as a 16-bit WAV file.
bool WriteStereoWav(const std::string& path, const std::vector<float>& samples);

// Rewrites the serial number of every page of an Ogg stream held in `bytes`
// and recomputes the page checksums. False when the bytes are not a
// sequence of Ogg pages.
bool SetOggSerial(std::vector<unsigned char>& bytes, unsigned serial);
