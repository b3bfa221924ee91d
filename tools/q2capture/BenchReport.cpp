/*
 * Reduces the recorded frames to a count, median, 99th percentile and maximum, and tells them as a
 * text table or as JSON. EffectStats picks the samples of one effect, or of whole frames for a
 * negative index, and Summarize sorts and ranks them. PrintRow and StatsJson both take their
 * figures from there, so the two outputs differ only in rounding. The results are only read, and
 * effectMs and effectCpuMs of each frame must be as long as the effect list.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

namespace {

// Needs at least one sample, in ascending order. With 10 samples, p = 0.5 gives rank 5, index 4,
// and p = 0.99 gives ceil(9.9) = 10, index 9, the largest. Two middle samples are not averaged.
// Raising the rank to 1 keeps p = 0 from indexing before the start.
double Quantile(const std::vector<double>& sorted, double p) {
  int64_t rank = static_cast<int64_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[static_cast<size_t>(std::max<int64_t>(rank, 1) - 1)];
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// Gives the members without the braces, so that the caller can put an effect's name before them
// and its events after them in the same object.
std::string StatsJson(const BenchResults& results, int i) {
  TimeStats wall = EffectStats(results, i), cpu = EffectStats(results, i, BenchClock::kCpu);
  return "\"frames\": " + std::to_string(wall.count) + ", \"medianMs\": " + Number(wall.medianMs) +
         ", \"p99Ms\": " + Number(wall.p99Ms) + ", \"maxMs\": " + Number(wall.maxMs) +
         ", \"p99ShareOf60HzFrame\": " + Number(wall.p99Ms / kFrame60HzMs) +
         ", \"cpuMedianMs\": " + Number(cpu.medianMs) + ", \"cpuP99Ms\": " + Number(cpu.p99Ms) +
         ", \"cpuMaxMs\": " + Number(cpu.maxMs);
}

void PrintRow(FILE* out, const std::string& name, size_t events, const BenchResults& results, int i) {
  TimeStats stats = EffectStats(results, i), cpu = EffectStats(results, i, BenchClock::kCpu);
  // Blank for the whole-frame row, which passes 0 events.
  std::string eventText = events > 0 ? std::to_string(events) : std::string("");
  // Dashes keep an effect that was never drawn apart from one that took 0.00 ms.
  if (stats.count == 0) {
    std::fprintf(out, "%-12s %6s %7d %10s %9s %9s %9s %11s %9s\n", name.c_str(), eventText.c_str(), 0, "-", "-", "-",
                 "-", "-", "-");
    return;
  }
  std::fprintf(out, "%-12s %6s %7" PRId64 " %10.2f %9.2f %9.2f %8.0f%% %11.2f %9.2f\n", name.c_str(),
               eventText.c_str(), stats.count, stats.medianMs, stats.p99Ms, stats.maxMs,
               100 * stats.p99Ms / kFrame60HzMs, cpu.medianMs, cpu.p99Ms);
}

}  // namespace

TimeStats Summarize(std::vector<double> samplesMs) {
  TimeStats stats;
  // Quantile and back() below both need a sample.
  if (samplesMs.empty()) return stats;
  std::sort(samplesMs.begin(), samplesMs.end());
  stats.count = static_cast<int64_t>(samplesMs.size());
  stats.medianMs = Quantile(samplesMs, 0.5);
  stats.p99Ms = Quantile(samplesMs, 0.99);
  stats.maxMs = samplesMs.back();
  return stats;
}

TimeStats EffectStats(const BenchResults& results, int i, BenchClock clock) {
  bool cpu = clock == BenchClock::kCpu;
  std::vector<double> samples;
  for (const BenchFrame& frame : results.frames) {
    // The wall time decides for both clocks, as effectCpuMs holds 0 and not -1 for an effect that
    // was not drawn. The test of i comes first so that -1 is never used as an index.
    bool drawn = i < 0 || frame.effectMs[static_cast<size_t>(i)] >= 0;
    if (!drawn) continue;
    if (i < 0)
      samples.push_back(cpu ? frame.frameCpuMs : frame.frameMs);
    else
      samples.push_back(cpu ? frame.effectCpuMs[static_cast<size_t>(i)] : frame.effectMs[static_cast<size_t>(i)]);
  }
  return Summarize(samples);
}

void PrintBenchTable(const BenchResults& results, FILE* out) {
  std::fprintf(out, "%zu frames at %d fps from %" PRId64 " to %" PRId64 " ms, %d x %d; times in ms, share of a 60 Hz frame (%.1f ms) by the 99th percentile\n",
               results.frames.size(), results.fps, results.fromMs, results.toMs, results.width, results.height,
               kFrame60HzMs);
  std::fprintf(out, "%-12s %6s %7s %10s %9s %9s %9s %11s %9s\n", "effect", "events", "frames", "median", "p99", "max",
               "share", "cpu median", "cpu p99");
  for (size_t i = 0; i < results.effects.size(); ++i)
    PrintRow(out, results.effects[i].name, results.effects[i].events.size(), results, static_cast<int>(i));
  PrintRow(out, "whole frame", 0, results, -1);
}

std::string BenchJson(const BenchResults& results) {
  std::string json = "{\n  \"fps\": " + std::to_string(results.fps) + ",\n  \"fromMs\": " +
                     std::to_string(results.fromMs) + ",\n  \"toMs\": " + std::to_string(results.toMs) +
                     ",\n  \"width\": " + std::to_string(results.width) + ",\n  \"height\": " +
                     std::to_string(results.height) + ",\n  \"frameBudget60HzMs\": " + Number(kFrame60HzMs) +
                     ",\n  \"wholeFrame\": {" + StatsJson(results, -1) + "},\n  \"effects\": [";
  for (size_t i = 0; i < results.effects.size(); ++i) {
    const BenchEffect& effect = results.effects[i];
    // The comma goes before each element but the first, since JSON allows none after the last.
    json += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(effect.name) + ", " +
            StatsJson(results, static_cast<int>(i)) + ",\n     \"events\": [";
    for (size_t e = 0; e < effect.events.size(); ++e) {
      const BenchSpan& span = effect.events[e];
      json += std::string(e ? ", " : "") + "{\"startMs\": " + std::to_string(span.start) +
              ", \"endMs\": " + std::to_string(span.end) + ", \"layer\": " + std::to_string(span.layer) + "}";
    }
    json += "]}";
  }
  json += "\n  ],\n  \"frames\": [";
  for (size_t n = 0; n < results.frames.size(); ++n) {
    const BenchFrame& frame = results.frames[n];
    json += std::string(n ? "," : "") + "\n    {\"t\": " + std::to_string(frame.t) + ", \"ms\": " +
            Number(frame.frameMs) + ", \"cpuMs\": " + Number(frame.frameCpuMs) + ", \"effectMs\": [";
    for (size_t i = 0; i < frame.effectMs.size(); ++i)
      json += std::string(i ? ", " : "") + (frame.effectMs[i] < 0 ? std::string("null") : Number(frame.effectMs[i]));
    json += "], \"effectCpuMs\": [";
    // The test is on effectMs here too, so both lists have null at the same places.
    for (size_t i = 0; i < frame.effectCpuMs.size(); ++i)
      json += std::string(i ? ", " : "") +
              (frame.effectMs[i] < 0 ? std::string("null") : Number(frame.effectCpuMs[i]));
    json += "]}";
  }
  json += "\n  ]\n}\n";
  return json;
}
