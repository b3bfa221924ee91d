#include "tools/q2content/MusicSynth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Random.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = kMusicBeatMs / 1000.0;
constexpr double kBar = 4 * kBeat;
constexpr unsigned kOggSerial = 0x51324432;  // "Q2D2"

double NoteHz(double semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
double Noise() { return Rand() / 16383.5 - 1.0; }
double Saw(double phase) { return 2 * (phase - std::floor(phase)) - 1; }
double Pulse(double phase, double width) { return (phase - std::floor(phase)) < width ? 1 : -1; }

// The chords, one per bar, four bars round: A minor, F, C, G.
const int kRoots[4] = {-24, -28, -21, -26};                      // A2, F2, C3, G2
const int kChords[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
int Bar(double t) { return static_cast<int>(t / kBar); }
int ChordAt(double t) { return Bar(t) % 4; }

// The lead's phrases: eight steps (eighth notes) a bar, four bars a phrase.
// Letters are notes ('.' rest, '-' hold).
double LeadNote(char c) {
  switch (c) {
    case 'E': return -5;  case 'G': return -2;  case 'a': return 0;  case 'b': return 2;
    case 'c': return 3;   case 'd': return 5;   case 'e': return 7;  case 'f': return 8;
    case 'g': return 10;  case 'h': return 12;  case 'i': return 15; default: return 0;
  }
}
const char* const kPhraseA = "e-c-a-ce" "f-e-c-a-" "g-e-c-eg" "d---b-G-";
const char* const kPhraseB = "h-g-e-g-" "f-a-c-f-" "e-g-h-g-" "d-e-d-b-";

// What plays when: gains of the parts by section, in seconds of the track.
struct Mix {
  double kick = 0, snare = 0, hats = 0, bass = 0, pad = 0, arp = 0, lead = 0, accents = 0;
  bool halfTime = false, roll = false, openHats = false, leadUp = false;
};

Mix MixAt(double t) {
  Mix m;
  m.pad = 0.8;
  if (t < 8) {  // intro: chords and arpeggio, drums come in
    m.pad = std::min(1.0, t / 4);
    m.arp = t >= 2 ? 0.6 : 0;
    m.kick = t >= 4 ? 0.7 : 0;
    m.hats = t >= 6 ? 0.5 : 0;
  } else if (t < 14) {  // the spray: the groove
    m.kick = 1, m.hats = 0.8, m.bass = 1, m.arp = 0.5;
  } else if (t < 30) {  // the credits: the lead enters
    m.kick = 1, m.snare = 1, m.hats = 0.9, m.bass = 1, m.arp = 0.3, m.lead = 1;
  } else if (t < 43) {  // the solid: hits on its jumps
    m.kick = 1, m.snare = 0.8, m.hats = 0.8, m.bass = 1, m.arp = 0.5, m.accents = 1;
  } else if (t < 62) {  // the middle: a breakdown that builds again
    m.arp = 0.8, m.bass = t >= 48 ? 0.7 : 0.4, m.pad = 1;
    m.kick = t >= 50 ? 0.8 : 0, m.halfTime = true;
    m.hats = t >= 54 ? 0.6 : 0, m.lead = t >= 50 ? 0.8 : 0;
  } else if (t < 66) {  // the build
    m.kick = 0.9, m.snare = 0.9, m.roll = true, m.bass = 0.8, m.arp = 0.8, m.hats = 0.6;
  } else if (t < 88) {  // the solid again
    m.kick = 1, m.snare = 0.8, m.hats = 0.9, m.bass = 1, m.arp = 0.5, m.accents = 1, m.openHats = true;
  } else if (t < 112) {  // the scenes: the lead's second verse
    m.kick = 1, m.snare = 1, m.hats = 0.9, m.bass = 1, m.arp = 0.3, m.lead = 1;
  } else if (t < 128) {  // the tunnel: everything, the lead an octave up
    m.kick = 1, m.snare = 1, m.hats = 1, m.bass = 1, m.arp = 0.6, m.lead = 1, m.openHats = true, m.leadUp = true;
  } else {  // the last chord rings out
    m.pad = 1;
  }
  return m;
}

// The synthesizers of one channel pair; each keeps the state of its filters.
struct Voices {
  double padLow[2] = {0, 0};
  double bassLow = 0;
  double leadLow = 0;
  double hatHigh = 0, hatPrev = 0;
};

double Envelope(double age, double attack, double decay) {
  if (age < 0) return 0;
  return age < attack ? age / attack : std::exp(-(age - attack) * decay);
}

double KickAt(double age) {
  if (age < 0 || age > 0.45) return 0;
  double phase = 2 * kPi * (48 * age + 110 * (1 - std::exp(-age * 28)) / 28);
  return std::sin(phase) * std::exp(-age * 7) + 0.3 * std::exp(-age * 200);
}

}  // namespace

const std::vector<int>& AccentTimes() {
  // The solid's form changes on the timeline, in the order they come.
  static const std::vector<int> times = {
      29872, 30833, 31367, 31689, 32655, 32972, 33294, 33819, 34153, 34798, 35137, 35451, 35871, 36089,
      36307, 36733, 37241, 37587, 38234, 38867, 40167, 41026, 41647, 41993, 42080, 42942, 68670, 69099,
      69424, 69729, 69932, 70350, 70800, 71224, 72097, 72530, 73177, 73801, 74483, 75531, 75954, 76234,
      76579, 77023, 77447, 77891, 78515, 79168, 80001, 80628, 81516, 82163, 82378, 82790, 83467, 84076,
      84305, 84741, 85362, 85591, 85809, 86236, 86558, 87518, 87829};
  return times;
}

std::vector<float> SynthesizeTrack(int ms) {
  Srand(1664);
  const int64_t frames = static_cast<int64_t>(ms) * kMusicRate / 1000;
  std::vector<double> mix(static_cast<size_t>(frames) * 2, 0.0);
  Voices v;
  const std::vector<int>& accents = AccentTimes();
  size_t nextAccent = 0;
  double accentAge = 10;
  int accentIndex = 0;
  double padPhase[3][2] = {}, arpPhase = 0, bassPhase = 0, leadPhase[2] = {}, stabPhase[3] = {};
  for (int64_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kMusicRate;
    Mix m = MixAt(t);
    int beat = static_cast<int>(t / kBeat);
    double beatAge = t - beat * kBeat;
    double eighthAge = std::fmod(t, kBeat / 2);
    double sixteenthAge = std::fmod(t, kBeat / 4);
    int eighth = static_cast<int>(t / (kBeat / 2));
    int chord = ChordAt(t);
    double root = kRoots[chord];
    double left = 0, right = 0;

    // Drums. The kick on every beat (on the bar's first in half time).
    bool kickHere = !m.halfTime || beat % 4 == 0 || (beat % 4 == 2 && m.kick > 0.75);
    double kick = kickHere ? KickAt(beatAge) * m.kick : 0;
    double snare = 0;
    if (m.snare > 0 && (beat % 2 == 1)) {
      double body = std::sin(2 * kPi * 185 * beatAge) * std::exp(-beatAge * 25);
      snare = (0.55 * Noise() * std::exp(-beatAge * 16) + 0.45 * body) * m.snare;
    }
    if (m.roll) {  // sixteenths, louder towards the drop
      double rise = (t - 62) / 4;
      snare += Noise() * std::exp(-sixteenthAge * 30) * 0.25 * (0.3 + rise);
    }
    double white = Noise();
    double highPassed = white - v.hatPrev;
    v.hatPrev = white;
    double hatDecay = (m.openHats && eighth % 2 == 1) ? 14 : 60;
    double hat = m.hats * highPassed * std::exp(-eighthAge * hatDecay) * (eighth % 2 ? 0.16 : 0.1);
    left += kick * 0.6 + snare * 0.4 + hat * (eighth % 4 == 1 ? 1.3 : 0.7);
    right += kick * 0.6 + snare * 0.4 + hat * (eighth % 4 == 1 ? 0.7 : 1.3);

    // Bass: eighths, root and octave, through a low-pass that opens on the beat.
    if (m.bass > 0) {
      double note = root + ((eighth % 4 == 3) ? 12 : 0);
      bassPhase += NoteHz(note) / kMusicRate;
      double raw = 0.6 * Saw(bassPhase) + 0.4 * Pulse(bassPhase, 0.5);
      double cutoff = 0.04 + 0.08 * std::exp(-eighthAge * 12);
      v.bassLow += (raw - v.bassLow) * cutoff;
      double gate = Envelope(eighthAge, 0.004, 5);
      double bass = v.bassLow * gate * 0.42 * m.bass;
      left += bass, right += bass;
    }

    // Pad: the chord on detuned saws, soft and wide.
    double padSum[2] = {0, 0};
    for (int n = 0; n < 3; ++n)
      for (int side = 0; side < 2; ++side) {
        padPhase[n][side] += NoteHz(root + 24 + kChords[chord][n] + (side ? 0.09 : -0.09)) / kMusicRate;
        padSum[side] += Saw(padPhase[n][side]);
      }
    double padCutoff = 0.025 + 0.02 * (0.5 + 0.5 * std::sin(2 * kPi * t / 16));
    for (int side = 0; side < 2; ++side) v.padLow[side] += (padSum[side] - v.padLow[side]) * padCutoff;
    double fadeOut = t > 126 ? std::max(0.0, 1 - (t - 126) / 4) : 1;
    left += v.padLow[0] * 0.15 * m.pad * fadeOut;
    right += v.padLow[1] * 0.15 * m.pad * fadeOut;

    // Arpeggio: chord tones in sixteenths over two octaves.
    if (m.arp > 0) {
      int step = static_cast<int>(t / (kBeat / 4));
      const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
      int k = pattern[step % 8];
      double note = root + 36 + kChords[chord][k % 3] + 12 * (k / 3);
      arpPhase += NoteHz(note) / kMusicRate;
      double arp = Pulse(arpPhase, 0.3) * Envelope(sixteenthAge, 0.002, 22) * 0.075 * m.arp;
      left += arp * (step % 2 ? 0.6 : 1.0);
      right += arp * (step % 2 ? 1.0 : 0.6);
    }

    // Lead: two detuned pulses with vibrato, phrases A and B in turn.
    if (m.lead > 0) {
      int phraseStep = eighth % 32;
      const char* phrase = (Bar(t) / 4) % 2 ? kPhraseB : kPhraseA;
      // Find the note sounding now and how long ago it started.
      int start = phraseStep;
      while (start > 0 && phrase[start] == '-') --start;
      char c = phrase[start];
      if (c != '.' && c != '-') {
        double age = (phraseStep - start) * (kBeat / 2) + eighthAge;
        double note = LeadNote(c) + (m.leadUp ? 12 : 0);
        double vibrato = 0.12 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, age * 3);
        for (int side = 0; side < 2; ++side) leadPhase[side] += NoteHz(note + vibrato + (side ? 0.06 : -0.06)) / kMusicRate;
        double raw = 0.5 * (Pulse(leadPhase[0], 0.35) + Pulse(leadPhase[1], 0.42));
        v.leadLow += (raw - v.leadLow) * 0.09;
        double level = Envelope(age, 0.01, 1.8) * 0.6 + 0.4 * std::exp(-age * 0.8);
        double lead = v.leadLow * level * 0.17 * m.lead;
        left += lead * 0.85, right += lead * 1.15;
      }
    }

    // Accents: a chord stab with a burst of noise on each of the solid's jumps.
    int ms = static_cast<int>(t * 1000);
    while (nextAccent < accents.size() && accents[nextAccent] <= ms) {
      accentAge = 0;
      accentIndex = static_cast<int>(nextAccent);
      ++nextAccent;
    }
    if (accentAge < 0.6) {
      double stab = 0;
      for (int n = 0; n < 3; ++n) {
        stabPhase[n] += NoteHz(root + 24 + kChords[chord][n] + (accentIndex % 2 ? 12 : 0)) / kMusicRate;
        stab += Saw(stabPhase[n]);
      }
      double hit = (stab * 0.05 + Noise() * 0.25 * std::exp(-accentAge * 30)) * std::exp(-accentAge * 9);
      double tom = std::sin(2 * kPi * (110 * accentAge + 60 * (1 - std::exp(-accentAge * 20)) / 20)) *
                   std::exp(-accentAge * 12) * 0.35;
      double accent = (hit + tom) * (m.accents > 0 ? 1 : 0);
      left += accent, right += accent;
    }
    accentAge += 1.0 / kMusicRate;

    mix[2 * i] = left;
    mix[2 * i + 1] = right;
  }

  // Master: a gentle limiter, then the peak set to 0.7 of full scale, which
  // keeps the music-driven effects in their lively range.
  double peak = 0;
  for (double& s : mix) {
    s = std::tanh(s * 1.2);
    peak = std::max(peak, std::fabs(s));
  }
  double gain = peak > 0 ? 0.7 / peak : 1;
  std::vector<float> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
  return out;
}

namespace {

bool WriteWithFormat(const std::string& path, const std::vector<float>& samples, int format) {
  SF_INFO info{};
  info.samplerate = kMusicRate;
  info.channels = 2;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) {
    double quality = 0.5;  // about 160 kbit/s
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  }
  // In blocks: the Vorbis encoder takes a bounded number of frames per call.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / 2), block = 4096;
  bool ok = true;
  for (sf_count_t at = 0; at < frames && ok; at += block) {
    sf_count_t count = std::min(block, frames - at);
    ok = sf_writef_float(file, samples.data() + 2 * at, count) == count;
  }
  return sf_close(file) == 0 && ok;
}

uint32_t OggCrc(const unsigned char* data, size_t size) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
    ready = true;
  }
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

}  // namespace

bool SetOggSerial(std::vector<unsigned char>& bytes, unsigned serial) {
  size_t at = 0;
  if (bytes.empty()) return false;
  while (at < bytes.size()) {
    if (bytes.size() - at < 27 || std::memcmp(&bytes[at], "OggS", 4) != 0) return false;
    size_t segments = bytes[at + 26];
    if (bytes.size() - at < 27 + segments) return false;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += bytes[at + 27 + s];
    size_t pageSize = 27 + segments + body;
    if (bytes.size() - at < pageSize) return false;
    for (int k = 0; k < 4; ++k) bytes[at + 14 + k] = static_cast<unsigned char>(serial >> (8 * k));
    for (int k = 0; k < 4; ++k) bytes[at + 22 + k] = 0;
    uint32_t crc = OggCrc(&bytes[at], pageSize);
    for (int k = 0; k < 4; ++k) bytes[at + 22 + k] = static_cast<unsigned char>(crc >> (8 * k));
    at += pageSize;
  }
  return true;
}

bool WriteStereoOgg(const std::string& path, const std::vector<float>& samples) {
  if (!WriteWithFormat(path, samples, SF_FORMAT_OGG | SF_FORMAT_VORBIS)) return false;
  std::vector<unsigned char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!SetOggSerial(bytes, kOggSerial)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteStereoWav(const std::string& path, const std::vector<float>& samples) {
  return WriteWithFormat(path, samples, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}
