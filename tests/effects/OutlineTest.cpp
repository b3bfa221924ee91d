/*
 * Checks the byte format of outlines and the resampling of closed cubic Bézier outlines into 300
 * samples. The format tests build bytes with EncodeOutline, then alter or extend them before
 * ParseOutline reads them, so a change to the layout must be made in both functions at once. The
 * resampling tests compare ResampleOutline with CurveX, which evaluates the same curve
 * independently in double. Outlines with more points than samples follow a different rule and have
 * their own test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "OutlineShapes.h"
#include "effects/Outline.h"

namespace {

// Gives each coordinate its own value, rising by 0.25 in storage order, so a swapped or shifted
// field shows up. Multiples of 0.25 this small are exact in float, which lets the round trip be
// compared with EXPECT_EQ.
std::vector<OutlinePoint> Numbered(int count) {
  std::vector<OutlinePoint> points(count);
  float v = 0;
  for (OutlinePoint& p : points)
    for (float* field : {p.in, p.anchor, p.out})
      for (int c = 0; c < 3; ++c) field[c] = (v += 0.25f);
  return points;
}

TEST(OutlineTest, EncodeThenParseGivesThePointsBack) {
  std::vector<OutlinePoint> points = Numbered(3);
  std::vector<unsigned char> bytes = EncodeOutline(points);
  // A 4-byte count, then 36 bytes a point: three fields of three 4-byte floats.
  ASSERT_EQ(bytes.size(), 4u + 3 * 36);
  // Count 3 little-endian, then the first float, 0.25 = 0x3E800000.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
            (std::vector<unsigned char>{3, 0, 0, 0, 0x00, 0x00, 0x80, 0x3E}));
  std::vector<OutlinePoint> back;
  ASSERT_TRUE(ParseOutline(bytes.data(), bytes.size(), &back));
  ASSERT_EQ(back.size(), 3u);
  // Each point takes nine values, so the third starts at the 19th: in[0] is number 19, anchor[1]
  // is 18 + 3 + 2 = 23 and out[2] is 27, the last one written.
  EXPECT_EQ(back[2].in[0], 0.25f * 19);
  EXPECT_EQ(back[2].anchor[1], 0.25f * 23);
  EXPECT_EQ(back[2].out[2], 0.25f * 27);
}

struct BadFileCase {
  const char* label;
  // Overwrites the count that EncodeOutline wrote, so it can disagree with the points really
  // present.
  int32_t count;
  size_t pointsPresent;  // whole points of data after the count
  size_t extraBytes;
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.label; }

class OutlineRejectTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(OutlineRejectTest, RejectsWithoutReadingPastTheData) {
  const BadFileCase& c = GetParam();
  std::vector<unsigned char> bytes = EncodeOutline(Numbered(static_cast<int>(c.pointsPresent)));
  // Shifting the count as unsigned keeps negative values well defined: -1 becomes four bytes of
  // 0xFF.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint32_t>(c.count) >> (8 * i));
  bytes.resize(bytes.size() + c.extraBytes, 0);
  // An exact-size heap copy, so that a read past its end is caught by sanitizers.
  std::vector<unsigned char> exact(bytes);
  // Starts with one point in it, so the check for empty proves that a rejected parse clears the
  // caller's vector.
  std::vector<OutlinePoint> points = Numbered(1);
  EXPECT_FALSE(ParseOutline(exact.data(), exact.size(), &points));
  EXPECT_TRUE(points.empty());
}

// In oneByteShort, three points need 108 bytes and 2 × 36 + 35 = 107 are there. In hugeCount, the
// count times 36 does not fit in 32 bits, so a size check done in that width could wrap and let
// the file through.
INSTANTIATE_TEST_SUITE_P(
    Files, OutlineRejectTest,
    ::testing::Values(BadFileCase{"zeroCount", 0, 0, 0}, BadFileCase{"negativeCount", -1, 2, 0},
                      BadFileCase{"oneByteShort", 3, 2, 35}, BadFileCase{"noPoints", 1, 0, 0},
                      BadFileCase{"hugeCount", 0x7FFFFFFF, 2, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Three bytes cannot hold the count, and a null pointer with size 0 must be refused before
// anything is read through it.
TEST(OutlineTest, ShorterThanTheCountWordIsRejected) {
  const unsigned char bytes[3] = {1, 0, 0};
  std::vector<OutlinePoint> points;
  EXPECT_FALSE(ParseOutline(bytes, sizeof bytes, &points));
  EXPECT_FALSE(ParseOutline(nullptr, 0, &points));
}

TEST(OutlineTest, TrailingBytesAreIgnored) {
  std::vector<unsigned char> bytes = EncodeOutline(Numbered(2));
  bytes.push_back(7);
  std::vector<OutlinePoint> points;
  EXPECT_TRUE(ParseOutline(bytes.data(), bytes.size(), &points));
  EXPECT_EQ(points.size(), 2u);
}

// The curve's point at parameter q (0 to N) computed in double.
double CurveX(const std::vector<OutlinePoint>& points, double q, int axis) {
  // The whole part of q picks the segment and the rest is the position within it. The modulo
  // closes the curve: with 5 points, q = 4.5 lies halfway from point 4 back to point 0.
  size_t n = points.size();
  size_t s = static_cast<size_t>(q);
  double t = q - s;
  const OutlinePoint& a = points[s % n];
  const OutlinePoint& b = points[(s + 1) % n];
  double u = 1 - t;
  return u * u * u * a.anchor[axis] + 3 * u * u * t * a.out[axis] + 3 * u * t * t * b.in[axis] +
         t * t * t * b.anchor[axis];
}

struct ResampleCase {
  const char* label;
  std::vector<OutlinePoint> points;
};

void PrintTo(const ResampleCase& c, std::ostream* out) { *out << c.label; }

class OutlineResampleTest : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(OutlineResampleTest, SamplesFollowTheCurveAtEqualParameterSteps) {
  const std::vector<OutlinePoint>& points = GetParam().points;
  std::vector<OutlineSample> samples = ResampleOutline(points);
  ASSERT_EQ(samples.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    // The N segments share the 300 samples evenly in parameter, not in length. With 7 points,
    // sample 150 is at q = 3.5, the middle of the fourth segment.
    double q = static_cast<double>(i) * points.size() / 300;
    EXPECT_NEAR(samples[i].x, CurveX(points, q, 0), 2e-3) << "sample " << i;
    EXPECT_NEAR(samples[i].y, CurveX(points, q, 1), 2e-3) << "sample " << i;
    EXPECT_NEAR(samples[i].z, CurveX(points, q, 2), 2e-3) << "sample " << i;
  }
}

// The one-point loop uses the same point as both ends of its segment. Only sevenNumbered has z
// values other than zero, so it alone really tests the third axis. With 300 points each sample
// falls on an anchor.
INSTANTIATE_TEST_SUITE_P(Outlines, OutlineResampleTest,
                         ::testing::Values(ResampleCase{"onePointLoop", {MakeOutlinePoint(1, 0, 0, 1)}},
                                           ResampleCase{"circle", CircleOutline(1)},
                                           ResampleCase{"star5", StarOutline(5, 2, 1)},
                                           ResampleCase{"sevenNumbered", Numbered(7)},
                                           ResampleCase{"threeHundred", StarOutline(150, 1, 0.5f)}),
                         [](const auto& info) { return std::string(info.param.label); });

// With 600 points the parameter grows by 2 a sample and falls by only 1 when
// past a segment's end: sample i lies at parameter i of segment i, past its end.
TEST(OutlineTest, MorePointsThanSamplesRunPastEachSegmentsEnd) {
  std::vector<OutlinePoint> points;
  // Straight segments: anchor i at x = 3i, handles one unit either side, so
  // segment i at parameter t is at x = 3i + 3t.
  for (int i = 0; i < 600; ++i) points.push_back(MakeOutlinePoint(3.0f * i, 1, 1, 0));
  std::vector<OutlineSample> samples = ResampleOutline(points);
  ASSERT_EQ(samples.size(), 300u);
  // The expected x is 6i, for example 30 for sample 5. Later samples lie ever further outside 0 to
  // 1, where the cubic terms grow very large, so beyond these six only a finite x is required.
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(samples[i].x, 3 * i + 3 * i, 1e-2) << "sample " << i;
    EXPECT_FLOAT_EQ(samples[i].y, 1);
  }
  for (const OutlineSample& s : samples) EXPECT_TRUE(std::isfinite(s.x));
}

TEST(OutlineTest, EmptyOutlineGivesNoSamples) { EXPECT_TRUE(ResampleOutline({}).empty()); }

}  // namespace
