// q2capture --bench: the figures, the table, the JSON and the chart; and the
// progress lines of long runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "Capture.h"
#include "CaptureFiles.h"
#include "JsonReader.h"
#include "Progress.h"
#include "support/TempDir.h"

namespace {

// Runs the capture in this process; args holds no program name in front.
int Capture(std::vector<const char*> args) { return CaptureMain(static_cast<int>(args.size()), args.data()); }

TEST(BenchStats, NearestRankQuantiles) {
  // 1 … 200 in a shuffled order: the median has rank 100, the 99th percentile rank 198.
  std::vector<double> samples;
  for (int i = 1; i <= 200; ++i) samples.push_back(i);
  // The shuffle makes the test fail if Summarize took ranks in the order given; the fixed seed
  // keeps it repeatable.
  std::shuffle(samples.begin(), samples.end(), std::mt19937(7));
  TimeStats stats = Summarize(samples);
  EXPECT_EQ(stats.count, 200);
  EXPECT_EQ(stats.medianMs, 100);
  EXPECT_EQ(stats.p99Ms, 198);
  EXPECT_EQ(stats.maxMs, 200);

  // Three samples: ranks 2 and 3.
  stats = Summarize({5, 1, 3});
  // Sorted, the samples are 1, 3, 5: half of 3 rounds up to rank 2, and 0.99 × 3 = 2.97 to rank 3,
  // the maximum.
  EXPECT_EQ(stats.medianMs, 3);
  EXPECT_EQ(stats.p99Ms, 5);

  stats = Summarize({});
  EXPECT_EQ(stats.count, 0);
  EXPECT_EQ(stats.maxMs, 0);
}

// The effects' rows of the table, keyword first, in order.
std::vector<std::string> TableRows(const std::string& table) {
  std::vector<std::string> names;
  // The newline in the pattern ties the match to the start of a line. Without a header the list
  // stays empty, which the caller's comparison reports.
  size_t header = table.find("\neffect ");
  if (header == std::string::npos) return names;
  size_t line = table.find('\n', header + 1);
  // line stands on the newline before the next row, so the loop ends once that newline is the last
  // character.
  while (line != std::string::npos && line + 1 < table.size()) {
    size_t end = table.find('\n', line + 1);
    // When the last row has no newline, end is npos; the length is then still huge, substr stops
    // at the end of the text, and the loop ends.
    std::string row = table.substr(line + 1, end - line - 1);
    // The first space ends a keyword, but "whole frame" has a space of its own and would come out
    // as "whole".
    names.push_back(row.rfind("whole frame", 0) == 0 ? "whole frame" : row.substr(0, row.find(' ')));
    line = end;
  }
  return names;
}

TEST(Bench, TimesEveryEffectThatHasEvents) {
  TempDir dir;
  // "pic" draws a missing picture: it has events but draws nothing, and
  // still has its row; "beats" has no events and none.
  dir.Write("data/script.txt",
            "@color 0 0 1000 1 0 0 1\n"
            "@color 0 1000 2000 0 0 1 1\n"
            "@pic 1 500 1500 no missing.jpg none centre centre\n");
  testing::internal::CaptureStdout();
  // At 10 fps the 2000 ms timeline gives 20 frames, at 0, 100 … 1900 ms.
  int status = Capture({"--bench", "--fps", "10", "--json", "bench.json", "--chart", "bench.svg"});
  std::string table = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(TableRows(table), (std::vector<std::string>{"color", "pic", "whole frame"})) << table;

  JsonValue json;
  ASSERT_TRUE(ParseJson(ReadFile("bench.json"), &json)) << ReadFile("bench.json");
  const JsonValue* frames = json.Find("frames");
  const JsonValue* effects = json.Find("effects");
  ASSERT_TRUE(frames && effects);
  ASSERT_EQ(frames->items.size(), 20u);
  for (size_t n = 0; n < 20; ++n) {
    const JsonValue* t = frames->items[n].Find("t");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->number, 100.0 * n);
  }
  ASSERT_EQ(effects->items.size(), 2u);
  const JsonValue& color = effects->items[0];
  const JsonValue& pic = effects->items[1];
  EXPECT_EQ(color.Find("name")->text, "color");
  EXPECT_EQ(color.Find("frames")->number, 20);
  EXPECT_EQ(color.Find("events")->items.size(), 2u);
  EXPECT_EQ(pic.Find("name")->text, "pic");
  EXPECT_EQ(pic.Find("frames")->number, 10);  // 500 … 1400 ms
  const JsonValue* whole = json.Find("wholeFrame");
  ASSERT_TRUE(whole);
  EXPECT_LE(whole->Find("medianMs")->number, whole->Find("p99Ms")->number);
  EXPECT_LE(whole->Find("p99Ms")->number, whole->Find("maxMs")->number);
  // A frame costs at least what its effects cost, by either clock; an
  // effect not drawn has no time.
  for (const JsonValue& frame : frames->items) {
    // The clock's name is spliced into the key, giving "effectMs" and "effectCpuMs"; the frame's
    // own figures are under "ms" and "cpuMs".
    for (const char* clock : {"", "Cpu"}) {
      SCOPED_TRACE(std::string("clock ") + clock);
      const JsonValue* effectTimes = frame.Find(std::string("effect") + clock + "Ms");
      ASSERT_TRUE(effectTimes);
      ASSERT_EQ(effectTimes->items.size(), 2u);
      double sum = 0;
      for (const JsonValue& ms : effectTimes->items)
        if (ms.kind == JsonValue::kNumber) sum += ms.number;
      const JsonValue* whole = frame.Find(*clock ? "cpuMs" : "ms");
      ASSERT_TRUE(whole);
      // The 0.002 ms of slack lets the sum come out slightly above the frame's figure, as
      // separately rounded numbers can.
      EXPECT_GE(whole->number + 0.002, sum);
    }
    // The start counts and the end does not: pic is drawn at 500 but no longer at 1500.
    bool picDrawn = frame.Find("t")->number >= 500 && frame.Find("t")->number < 1500;
    // An effect that was not drawn keeps its place in the array with a value that is not a number,
    // so index 1 is pic in every frame.
    EXPECT_EQ(frame.Find("effectMs")->items[1].kind == JsonValue::kNumber, picDrawn);
    EXPECT_EQ(frame.Find("effectCpuMs")->items[1].kind == JsonValue::kNumber, picDrawn);
  }

  std::string chart = ReadFile("bench.svg");
  // Searching backwards from position 0 can match only there, so this checks how the file begins.
  EXPECT_EQ(chart.rfind("<svg", 0), 0u);
  EXPECT_NE(chart.find("<title>color on layer 0, 1000 to 2000 ms</title>"), std::string::npos);
  EXPECT_NE(chart.find("<title>pic on layer 1, 500 to 1500 ms</title>"), std::string::npos);
  EXPECT_NE(chart.find("<polyline"), std::string::npos);
}

TEST(Bench, WritesNoFilesItCannot) {
  TempDir dir;
  dir.Write("data/script.txt", "@color 0 0 1000 1 0 0 1\n");
  testing::internal::CaptureStdout();
  // The folder does not exist, so the JSON cannot be opened and the run must report 1.
  EXPECT_EQ(Capture({"--bench", "--json", "no/such/bench.json"}), 1);
  // Ends the capture begun above; the text itself is not needed.
  testing::internal::GetCapturedStdout();
}

TEST(CaptureProgress, LineTellsFramesRateAndTimeLeft) {
  // 12 of 100 in half a second: 24 frames per second, 88 frames left take 3.67 s.
  EXPECT_EQ(Progress::Line(12, 100, 0.5), "frame 12/100   12%  24.0 fps  0:04 left");
  EXPECT_EQ(Progress::Line(1500, 3000, 50), "frame 1500/3000   50%  30.0 fps  0:50 left");
  // With no time elapsed there is no rate to divide by, so the line stops after the percentage.
  EXPECT_EQ(Progress::Line(0, 10, 0), "frame 0/10    0%");
}

TEST(CaptureProgress, PlainLinesEveryTenthWhenNotATerminal) {
  // A temporary file is not a terminal, which selects the plain lines.
  FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  Progress progress(25, "capturing", out);
  for (int n = 0; n < 25; ++n) progress.Frame(n);
  std::rewind(out);
  std::vector<int> done;
  char line[256];
  while (std::fgets(line, sizeof line, out)) {
    int frame = 0, total = 0;
    ASSERT_EQ(std::sscanf(line, "q2capture: capturing frame %d/%d", &frame, &total), 2) << line;
    EXPECT_EQ(total, 25);
    done.push_back(frame);
  }
  std::fclose(out);
  // Frame takes an index from 0 while the lines count frames done. A tenth of 25 is 2.5, so lines
  // come at its multiples rounded up: 2.5 gives 3, 5 stays 5, 7.5 gives 8.
  EXPECT_EQ(done, (std::vector<int>{3, 5, 8, 10, 13, 15, 18, 20, 23, 25}));
}

}  // namespace
