#pragma once
// The frame-time benchmark's results and how they are told: a table for
// people, JSON for tools (the chart is in BenchChart.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The time of one frame at 60 Hz, the budget the figures are measured against.
constexpr double kFrame60HzMs = 1000.0 / 60;

struct TimeStats {
  int64_t count = 0;
  double medianMs = 0;
  double p99Ms = 0;
  double maxMs = 0;
};

// Nearest rank: the p-quantile is the sample of rank ceil(p × count) in
// ascending order (p = 0.5 and 0.99). All zero without samples.
TimeStats Summarize(std::vector<double> samplesMs);

// One event of an effect: its span on the timeline and its layer.
struct BenchSpan {
  int start = 0;
  int end = 0;
  int layer = 0;
};

// An effect that has events, in registry order.
struct BenchEffect {
  std::string name;
  std::vector<BenchSpan> events;
};

// Each time twice: as it passed (wall clock), and as processor time of all
// the process's threads (the rasterizer's included), which other programs
// running on the machine hardly change.
struct BenchFrame {
  int64_t t = 0;         // timeline time, ms
  double frameMs = 0;    // the whole frame: presenting the last one, drawing this one
  double frameCpuMs = 0;
  std::vector<double> effectMs;  // per BenchEffect, all its events together; < 0: not drawn
  std::vector<double> effectCpuMs;
};

struct BenchResults {
  int fps = 30;
  int64_t fromMs = 0;
  int64_t toMs = 0;
  int width = 640;
  int height = 480;
  std::vector<BenchEffect> effects;
  std::vector<BenchFrame> frames;
};

enum class BenchClock { kWall, kCpu };

// The figures of effect i (the frames it drew in), or with i = -1 of whole frames.
TimeStats EffectStats(const BenchResults& results, int i, BenchClock clock = BenchClock::kWall);

// The table: a row for each effect that has events and one for whole
// frames, with median, 99th percentile and maximum in ms and the 99th
// percentile's share of a 60 Hz frame, then the median and 99th percentile
// of processor time.
void PrintBenchTable(const BenchResults& results, FILE* out);

// The same figures, the effects' events and every frame's time as JSON.
std::string BenchJson(const BenchResults& results);
