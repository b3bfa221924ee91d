// The renderer's reference frames: every line of
// tests/data/reference-frames/manifest.txt names a stored PNG and how it was
// drawn (a q2capture frame of a timeline, or the loading screen at a
// progress); each is drawn again and compared with its PNG, pixel by pixel.
// These pictures say what every effect looks like, so that a new way of
// drawing can be held against the old one effect by effect.
//
// Per frame the test reports the largest difference of any channel of any
// pixel and how many pixels differ by more than the frame's threshold; the
// frame fails when more pixels than the frame allows do. The threshold and
// the allowance are the manifest's; frames drawn by the code they were
// recorded with are identical run after run, hence 0 and 0. A failing frame
// leaves in the test's working folder (build/tests/tools/reference-frames/)
// NAME.png, the frame drawn, and NAME.diff.png: black where the pixels
// agree, the difference of each channel times four where they differ within
// the threshold, red where they differ by more.
//
// To record the frames anew (after a change of the drawing that has been
// looked at and accepted), run the tests with Q2_RECORD_REFERENCE_FRAMES=1:
// each frame drawn then replaces its PNG in the source tree (the numbers
// against the old one are still printed) and the test passes:
//   Q2_RECORD_REFERENCE_FRAMES=1 xvfb-run -a ctest --test-dir build -R reference_frames_match
// Loosen a frame's threshold or allowance in the manifest instead where the
// new drawing differs from the old within what is acceptable.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureFiles.h"
#include "PngFile.h"
#include "core/LoadingScreen.h"
#include "display/Screenshot.h"
#include "display/draw/Draw.h"
#include "support/GLTestWindow.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

const std::string kFolder = std::string(build_paths::kSourceDir) + "/tests/data/reference-frames";

struct ManifestEntry {
  std::string file;     // the PNG in kFolder
  std::string source;   // "default", a timeline of kFolder, or "loading"
  std::string from;     // q2capture --from, "-" for the loading screen
  std::string time;     // q2capture --frame, or PROGRESS/DONE/TOTAL
  int scale = 1;
  int threshold = 0;    // a channel differing by more makes a differing pixel
  long pixels = 0;      // differing pixels allowed
  std::vector<std::string> effects;
  std::string shows;

  bool IsLoading() const { return source == "loading"; }
};

// What GoogleTest prints of a case.
void PrintTo(const ManifestEntry& entry, std::ostream* out) { *out << entry.file; }

// The test's name: the file's name without ".png", letters, digits and "_".
std::string NameOf(const ManifestEntry& entry) {
  std::string name = entry.file.substr(0, entry.file.rfind('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::vector<ManifestEntry> ReadManifest() {
  std::vector<ManifestEntry> entries;
  std::ifstream in(kFolder + "/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string effects;
    fields >> entry.file >> entry.source >> entry.from >> entry.time >> entry.scale >> entry.threshold >>
        entry.pixels >> effects;
    std::getline(fields >> std::ws, entry.shows);
    std::istringstream list(effects);
    for (std::string effect; std::getline(list, effect, ',');)
      if (effect != "-") entry.effects.push_back(effect);
    entries.push_back(entry);
  }
  return entries;
}

std::vector<ManifestEntry> Entries(bool loading) {
  std::vector<ManifestEntry> chosen;
  for (const ManifestEntry& entry : ReadManifest())
    if (entry.IsLoading() == loading) chosen.push_back(entry);
  return chosen;
}

struct Comparison {
  int largest = 0;      // the largest channel difference
  long differing = 0;   // pixels beyond the threshold
  std::vector<unsigned char> picture;  // the difference picture, top row first
};

Comparison Compare(const PngPicture& drawn, const PngPicture& stored, int threshold) {
  Comparison result;
  result.picture.assign(drawn.rgb.size(), 0);
  for (size_t i = 0; i < drawn.rgb.size(); i += 3) {
    int most = 0;
    for (size_t c = 0; c < 3; ++c) {
      int d = std::abs(drawn.rgb[i + c] - stored.rgb[i + c]);
      most = std::max(most, d);
      result.picture[i + c] = static_cast<unsigned char>(std::min(255, 4 * d));
    }
    result.largest = std::max(result.largest, most);
    if (most > threshold) {
      ++result.differing;
      result.picture[i] = 255, result.picture[i + 1] = 0, result.picture[i + 2] = 0;
    }
  }
  return result;
}

// WritePngFile takes OpenGL's rows, bottom row first.
bool WriteTopDownPng(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height) {
  std::vector<unsigned char> rows(rgb.size());
  size_t stride = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y)
    std::copy_n(&rgb[y * stride], stride, &rows[(height - 1 - y) * stride]);
  return WritePngFile(path.c_str(), rows.data(), width, height);
}

bool Recording() {
  const char* value = std::getenv("Q2_RECORD_REFERENCE_FRAMES");
  return value && *value && std::string(value) != "0";
}

// Holds the frame drawn against its stored PNG; outFolder is where a failing
// frame's pictures go.
void CheckFrame(const ManifestEntry& entry, const PngPicture& drawn, const std::string& outFolder) {
  std::string storedPath = kFolder + "/" + entry.file;
  ASSERT_EQ(drawn.width, 640 * entry.scale);
  ASSERT_EQ(drawn.height, 480 * entry.scale);
  PngPicture stored;
  bool haveStored = ReadPng(storedPath, &stored);
  if (Recording()) {
    if (haveStored && stored.width == drawn.width && stored.height == drawn.height) {
      Comparison c = Compare(drawn, stored, entry.threshold);
      std::printf("%s: largest channel difference %d, %ld pixels beyond %d\n", entry.file.c_str(), c.largest,
                  c.differing, entry.threshold);
    }
    ASSERT_TRUE(WriteTopDownPng(storedPath, drawn.rgb, drawn.width, drawn.height));
    std::printf("%s: recorded\n", entry.file.c_str());
    return;
  }
  ASSERT_TRUE(haveStored) << storedPath << " cannot be read";
  ASSERT_EQ(stored.width, drawn.width) << storedPath;
  ASSERT_EQ(stored.height, drawn.height) << storedPath;

  Comparison c = Compare(drawn, stored, entry.threshold);
  std::printf("%s: largest channel difference %d, %ld pixels beyond %d (%ld allowed)\n", entry.file.c_str(),
              c.largest, c.differing, entry.threshold, entry.pixels);
  if (c.differing <= entry.pixels) return;
  fs::create_directories(outFolder);
  std::string name = NameOf(entry);
  std::string drawnPath = outFolder + "/" + name + ".png";
  std::string diffPath = outFolder + "/" + name + ".diff.png";
  WriteTopDownPng(drawnPath, drawn.rgb, drawn.width, drawn.height);
  WriteTopDownPng(diffPath, c.picture, drawn.width, drawn.height);
  ADD_FAILURE() << entry.file << " (" << entry.shows << "): " << c.differing << " pixels differ by more than "
                << entry.threshold << " (" << entry.pixels << " allowed), the largest channel difference is "
                << c.largest << "\n  drawn: " << drawnPath << "\n  difference: " << diffPath;
}

std::string OutFolder() { return (fs::current_path() / "reference-frames").string(); }

// Lays out a demo folder here: the default content's data files and music,
// linked, and the entry's own timeline when it has one.
void LinkContent(const ManifestEntry& entry) {
  fs::path content = fs::path(build_paths::kDefaultContent) / "loose";
  fs::create_directories("data");
  for (const fs::directory_entry& file : fs::directory_iterator(content / "data"))
    fs::create_symlink(file.path(), fs::path("data") / file.path().filename());
  fs::create_symlink(content / "music.ogg", "music.ogg");
  if (!entry.IsLoading() && entry.source != "default") {
    fs::remove("data/script.txt");
    fs::copy_file(kFolder + "/" + entry.source, "data/script.txt");
  }
}

class Captured : public ::testing::TestWithParam<ManifestEntry> {};

TEST_P(Captured, MatchesReference) {
  const ManifestEntry& entry = GetParam();
  std::string out = OutFolder();
  TempDir dir;
  LinkContent(entry);
  int status = -1;
  CommandOutput("SDL_AUDIODRIVER=dummy " + std::string(build_paths::kQ2capture) + " --from " + entry.from + " --scale " +
                    std::to_string(entry.scale) + " --frame " + entry.time + " frame.png > capture.log 2>&1",
                &status);
  ASSERT_EQ(status, 0) << ReadFile("capture.log");
  PngPicture drawn;
  ASSERT_TRUE(ReadPng("frame.png", &drawn));
  CheckFrame(entry, drawn, out);
}

INSTANTIATE_TEST_SUITE_P(Frames, Captured, ::testing::ValuesIn(Entries(false)),
                         [](const ::testing::TestParamInfo<ManifestEntry>& info) { return NameOf(info.param); });

class Loading : public GLTest, public ::testing::WithParamInterface<ManifestEntry> {};

TEST_P(Loading, MatchesReference) {
  const ManifestEntry& entry = GetParam();
  float progress = 0, done = 0, total = 0;
  ASSERT_EQ(std::sscanf(entry.time.c_str(), "%f/%f/%f", &progress, &done, &total), 3) << entry.time;
  std::string out = OutFolder();
  TempDir dir;
  LinkContent(entry);
  PrepareLoadingScreen();
  DrawLoadingFrame(progress, done, total);
  draw::Finish();
  std::vector<unsigned char> rows(640 * 480 * 3);
  ReadRgbPixels(0, 0, 640, 480, rows.data());
  ReleaseLoadingScreen();
  PngPicture drawn;
  drawn.width = 640, drawn.height = 480;
  drawn.rgb.resize(rows.size());
  for (int y = 0; y < 480; ++y) std::copy_n(&rows[(479 - y) * 640 * 3], 640 * 3, &drawn.rgb[y * 640 * 3]);
  CheckFrame(entry, drawn, out);
}

INSTANTIATE_TEST_SUITE_P(Frames, Loading, ::testing::ValuesIn(Entries(true)),
                         [](const ::testing::TestParamInfo<ManifestEntry>& info) { return NameOf(info.param); });

// The manifest shows every effect, at scale 2 too, and the loading screen,
// and names exactly the PNGs of its folder: a frame dropped from it, or a
// PNG left over, is noticed.
TEST(Manifest, CoversEveryEffectAndEveryPicture) {
  const std::set<std::string> keywords = {"music", "beats", "color", "pic", "piczoom", "layer",
                                          "tremblote", "SlipkornOfADown", "Puke", "origami", "dots", "death",
                                          "sphere", "tunel", "shapes", "moteur"};
  std::vector<ManifestEntry> entries = ReadManifest();
  std::set<std::string> shown, files;
  int largerScale = 0, loading = 0;
  for (const ManifestEntry& entry : entries) {
    SCOPED_TRACE(entry.file);
    EXPECT_TRUE(files.insert(entry.file).second) << "named twice";
    EXPECT_TRUE(entry.IsLoading() || entry.source == "default" || fs::exists(kFolder + "/" + entry.source))
        << "no timeline " << entry.source;
    EXPECT_FALSE(entry.shows.empty()) << "a line without its description, or with a field missing";
    for (const std::string& effect : entry.effects) {
      EXPECT_EQ(keywords.count(effect), 1u) << "\"" << effect << "\" names no effect";
      shown.insert(effect);
    }
    largerScale += entry.scale > 1;
    loading += entry.IsLoading();
  }
  for (const std::string& keyword : keywords) EXPECT_EQ(shown.count(keyword), 1u) << keyword << " is never shown";
  EXPECT_GE(largerScale, 2);
  EXPECT_GE(loading, 2);
  std::set<std::string> stored;
  for (const fs::directory_entry& file : fs::directory_iterator(kFolder))
    if (file.path().extension() == ".png") stored.insert(file.path().filename().string());
  EXPECT_EQ(stored, files);
}

}  // namespace
