// quillotrope2 --check: each broken script holds one fault, and the checker
// names it at its exact line with the right level; a clean timeline says
// nothing; the program's exit status follows the errors; the default
// content checks clean with no display and no sound device.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ScriptCheck.h"
#include "effects/Outline.h"
#include "effects/death.h"
#include "effects/layer.h"
#include "engine/SceneWriter.h"
#include "platform/JpegCodec.h"
#include "support/TempDir.h"
#include "BuildPaths.h"

namespace {

// Two seconds of silence as a 16-bit mono WAV file at 44100 Hz.
std::string SilentWav() {
  const uint32_t frames = 2 * 44100;
  auto word = [](std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string wav = "RIFF";
  word(wav, 36 + frames * 2, 4);
  wav += "WAVEfmt ";
  word(wav, 16, 4);
  word(wav, 1, 2);  // PCM
  word(wav, 1, 2);  // mono
  word(wav, 44100, 4);
  word(wav, 44100 * 2, 4);
  word(wav, 2, 2);
  word(wav, 16, 2);
  wav += "data";
  word(wav, frames * 2, 4);
  wav.append(frames * 2, '\0');
  return wav;
}

// A grey square picture of the given side.
bool WriteSquareJpeg(const std::string& path, int side) {
  std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3, 200);
  return WriteJpegFile(path.c_str(), pixels.data(), side, side, 3, 90);
}

class ScriptCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("data/broken.jpg", "this is no JPEG");
    ASSERT_TRUE(WriteSquareJpeg("data/pic.jpg", 16));
    // What the layer and death effects always load, but one outline.
    for (const char* stripe : LayerStripeNames) WriteSquareJpeg(std::string("data/") + stripe, 16);
    for (const char* credit : kDeathCreditFiles) WriteSquareJpeg(std::string("data/") + credit, 16);
    std::vector<unsigned char> outline = EncodeOutline({OutlinePoint{}});
    for (const char* name : kDeathOutlineFiles)
      if (std::string(name) != "cercle.dat") dir.Write(std::string("data/") + name, std::string(outline.begin(), outline.end()));
    dir.Write("data/scene.sc", SceneFileBytes(SceneRecord{}));
    dir.Write("data/broken.sc", std::string("\xff\xff\xff\x7f", 4));
    dir.Write("music.wav", SilentWav());
    dir.Write("noise.wav", "RIFF and nothing else");
  }
  TempDir dir;
};

struct FaultCase {
  const char* fault;  // one script line
  FindingLevel level;
  const char* message;  // the start of the finding's text
};

const FaultCase kFaults[] = {
    {"@tunnel 1 0 1000", FindingLevel::kError, "unknown keyword \"tunnel\" (did you mean \"tunel\"?)"},
    {"@", FindingLevel::kError, "\"@\" without a keyword"},
    {"@color 0 100", FindingLevel::kError, "the line has no end time"},
    {"@color 0 1o0 1000 1 0 0 1", FindingLevel::kError, "the start time \"1o0\" is not a whole number (read as 1)"},
    {"@color x 0 1000 1 0 0 1", FindingLevel::kError, "the layer \"x\" is not a whole number"},
    {"@color 0 1500 1000 1 0 0 1", FindingLevel::kWarning, "the event ends at 1000 ms, not after its start"},
    {"@color -1 0 1000 1 0 0 1", FindingLevel::kWarning, "layer -1 is never drawn"},
    {"@color 0 -3000 -1000 1 0 0 1", FindingLevel::kWarning, "the event ends at -1000 ms, before the timeline begins"},
    {"@pic 0 0 1000 no missing.jpg none centre centre", FindingLevel::kError,
     "the picture \"missing.jpg\" is in neither data/ nor okra_rulez.rar"},
    {"@tremblote 0 0 1000 broken.jpg", FindingLevel::kError, "the picture \"broken.jpg\" cannot be decoded"},
    {"@origami 0 0 1000 pic.jpg lost_mask.jpg 6 0", FindingLevel::kError, "the mask \"lost_mask.jpg\" is in neither"},
    {"@moteur 0 0 1000 lost.sc", FindingLevel::kError, "the scene file \"lost.sc\" is in neither"},
    {"@moteur 0 0 1000 broken.sc", FindingLevel::kError, "scene at byte 0: a count larger than the rest of the file can hold"},
    {"@death 0 0 1000", FindingLevel::kError, "the outline \"cercle.dat\" is in neither"},
    {"@music 0 0 1000 gone.ogg", FindingLevel::kError, "the music file \"gone.ogg\" is not found"},
    {"@music 0 0 1000 noise.wav", FindingLevel::kError, "the music file \"noise.wav\" cannot be decoded"},
    {"@color 0 0 1000 1 0,5 0 1", FindingLevel::kError, "the green \"0,5\" is not a number (read as 0)"},
    {"@beats 0 0 1000 100 2OO", FindingLevel::kError, "the beat time \"2OO\" is not a whole number (read as 2)"},
    {"@pic 0 0 1000 no pic.jpg none 1x 2 centre", FindingLevel::kError, "the start x \"1x\" is not a whole number"},
    {"@pic 0 0 1000 alpha pic.jpg none centre", FindingLevel::kError, "pic has no end position"},
    {"@pic 0 0 1000 mix pic.jpg none centre centre", FindingLevel::kWarning, "pic does not know the blend mode \"mix\""},
    {"@layer 5 0 1000 2 4 0.5", FindingLevel::kWarning, "layer stripe index 2 names no stripe picture"},
    {"@origami 0 0 1000 pic.jpg none 1 0", FindingLevel::kWarning, "origami step count 1 is below 2"},
    {"@color 0 0 2500 1 0 0 1", FindingLevel::kWarning, "the event runs to 2500 ms, past the end of the music at 2000 ms"},
};

// Around the fault: a comment, the music, some blank lines and a picture,
// none of which the checker finds fault with.
std::string ScriptAround(const std::string& fault, int blankLines, const char* lineEnd) {
  std::string script = std::string("; a timeline") + lineEnd + "@music 0 0 2000 music.wav" + lineEnd;
  for (int i = 0; i < blankLines; ++i) script += lineEnd;
  script += fault + lineEnd;
  script += std::string("@pic 1 0 2000 alpha pic.jpg \"\" centre 0 10 color 1 0.5 0 1 fade") + lineEnd;
  script += std::string("@moteur 2 0 2000 scene.sc") + lineEnd;
  return script;
}

TEST_F(ScriptCheckTest, NamesEachFaultAtItsLine) {
  int index = 0;
  for (const FaultCase& c : kFaults) {
    int blankLines = index % 3;
    const char* lineEnd = index % 2 ? "\r\n" : "\n";
    ++index;
    dir.Write("data/script.txt", ScriptAround(c.fault, blankLines, lineEnd));
    CheckReport report = CheckTimeline();
    ASSERT_EQ(report.findings.size(), 1u) << c.fault << (report.findings.empty() ? "" : ": " + report.findings[0].message);
    const CheckFinding& finding = report.findings[0];
    EXPECT_EQ(finding.line, 3 + blankLines) << c.fault;
    EXPECT_EQ(finding.level, c.level) << c.fault;
    EXPECT_EQ(finding.message.rfind(c.message, 0), 0u) << c.fault << "\n  said: " << finding.message;
    EXPECT_EQ(report.HasError(), c.level == FindingLevel::kError) << c.fault;
  }
}

TEST_F(ScriptCheckTest, PrintsLinesAsCompilersDoAndExitsOneOnAnError) {
  dir.Write("data/script.txt", ScriptAround("@color 0 0 1000 1 0 0 1", 0, "\r\n"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckMain(""), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  dir.Write("data/script.txt", ScriptAround("@layer 5 0 1000 7 4 0.5", 1, "\r\n"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckMain(""), 0);  // a warning alone
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "data/script.txt:4: warning: layer stripe index 7 names no stripe picture (0 or 1); no stripes roll\n");

  dir.Write("data/script.txt", ScriptAround("@tunnel 1 0 1000", 0, "\r\n"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckMain(""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "data/script.txt:3: error: unknown keyword \"tunnel\" (did you mean \"tunel\"?)\n");

  // A scene file that does not read is said against the file, at the byte
  // where it goes wrong: here the face after the counts and three vertices.
  SceneRecord scene;
  scene.meshes.resize(1);
  scene.meshes[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  scene.meshes[0].faces.push_back(FaceRecord{0, 1, 3});
  dir.Write("data/corner.sc", SceneFileBytes(scene));
  dir.Write("data/script.txt", ScriptAround("@moteur 0 0 1000 corner.sc", 0, "\n"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckMain(""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "data/corner.sc: error: mesh 0 at byte 48: a face corner outside the mesh's vertices"
            " (named at data/script.txt:3)\n");

  std::remove("data/script.txt");
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckMain(""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("data/script.txt: error: no timeline", 0), 0u);
}

// The default content, as a release folder and as loose files, through the
// program itself with no display and no sound device to be had.
TEST(ScriptCheckProgram, DefaultContentChecksClean) {
  TempDir dir;
  for (const char* folder : {"release", "loose"})
    std::filesystem::copy(std::string(build_paths::kDefaultContent) + "/" + folder, folder, std::filesystem::copy_options::recursive);
  for (const char* folder : {"release", "loose"}) {
    std::string command = std::string("env -u DISPLAY SDL_AUDIODRIVER=none ") + build_paths::kQuillotrope2 + " --check " + folder +
                          " > check.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << folder;
    std::ifstream in("check.txt");
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "") << folder;
  }
  // A planted fault in the same content is found by the same command.
  std::ofstream("loose/data/script.txt", std::ios::app) << "@tunnel 1 0 1000\r\n";
  std::string command = std::string("env -u DISPLAY ") + build_paths::kQuillotrope2 + " --check loose > check.txt 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
  std::ifstream in("check.txt");
  std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("data/script.txt:"), std::string::npos) << said;
  EXPECT_NE(said.find(": error: unknown keyword \"tunnel\""), std::string::npos) << said;
}

}  // namespace
