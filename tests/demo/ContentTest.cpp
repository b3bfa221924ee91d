// The default content that q2content writes: every file the timeline, the
// effects, the launcher and the loading screen read is in the archive and
// decodes with the size and layout its reader needs; the timeline uses the
// sixteen keywords; the music is a 130 s track; runs repeat byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "archive/ArchiveReader.h"
#include "effects/Outline.h"
#include "engine/Scene.h"
#include "engine/SceneStream.h"
#include "music/AudioDecoder.h"
#include "platform/JpegCodec.h"
#include "BuildPaths.h"

namespace {

// Serves as both the allowed and the required set: a keyword outside it fails the timeline test,
// and so does one the timeline never uses.
const char* const kSixteenKeywords[] = {"music", "beats", "color", "pic", "piczoom", "layer", "tremblote",
                                        "SlipkornOfADown", "Puke", "origami", "dots", "death", "sphere",
                                        "tunel", "shapes", "moteur"};

// A file that can't be opened gives an empty string, so callers test for a missing file with
// empty(). Binary mode keeps CR LF pairs as they are in the file.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the status from std::system, where 0 means success. The tool's output replaces
// q2content.log in the current directory on each run, and the callers quote that log when a run
// fails.
int RunQ2content(const std::string& arguments) {
  std::string command = std::string(build_paths::kQ2content) + " " + arguments + " > q2content.log 2>&1";
  return std::system(command.c_str());
}

// One event line of the timeline: keyword, layer, start, end, parameters.
struct Command {
  std::string keyword;
  int layer = 0, start = 0, end = 0;
  std::vector<std::string> params;
};

// Reads the script from the source tree with a small parser of its own, so the timeline tests need
// neither a q2content run nor the program's ParseScript.
std::vector<Command> ReadTimeline() {
  std::string text = ReadText(std::string(build_paths::kSourceDir) + "/content/script.txt");
  std::vector<Command> commands;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line, '\n')) {
    // Only the part after the first @ counts, and a line without one is skipped as plain text.
    size_t at = line.find('@');
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 1));
    Command c;
    // Stream extraction treats CR as white space, so the CR of a CR LF line end never sticks to
    // the last parameter.
    words >> c.keyword >> c.layer >> c.start >> c.end;
    for (std::string w; words >> w;) c.params.push_back(w);
    commands.push_back(c);
  }
  return commands;
}

// The member's bytes, or an empty vector when it cannot be taken out.
std::vector<unsigned char> Member(const std::string& archive, const std::string& name) {
  unsigned char* buffer = nullptr;
  unsigned size = 0;
  if (!ExtractFile(&buffer, &size, name.c_str(), archive.c_str(), nullptr)) return {};
  std::vector<unsigned char> bytes(buffer, buffer + size);
  // The buffer from ExtractFile is the caller's to free. Its bytes are copied first, so the vector
  // returned owns its own storage.
  std::free(buffer);
  return bytes;
}

struct PictureNeed {
  const char* name;
  int width, height, channels;  // 0: any
};

// The fixed pictures and what their readers need of them.
const PictureNeed kFixedPictures[] = {
    {"loading.jpg", 0, 0, 3},
    {"loading_titre.jpg", 0, 0, 3},
    {"launch_bg.jpg", 0, 0, 3},
    {"launch_checkbox.jpg", 0, 0, 3},
    {"launch_checkbox_inv.jpg", 0, 0, 3},
    {"launch_checkbox_vid.jpg", 0, 0, 3},
    {"launch_checkbox_vid_inv.jpg", 0, 0, 3},
    {"launch_start.jpg", 0, 0, 3},
    {"launch_start_inv.jpg", 0, 0, 3},
    {"launch_cancel.jpg", 0, 0, 3},
    {"launch_cancel_inv.jpg", 0, 0, 3},
    {"launch_corvo.jpg", 0, 0, 3},
    {"launch_corvo_inv.jpg", 0, 0, 3},
    {"layer_rayure_phat.jpg", 0, 0, 0},
    {"layer_rayure_thin.jpg", 0, 0, 0},
    {"pic_ploquill.jpg", 640, 480, 0},
    {"puke.jpg", 0, 0, 0},
    {"neige.jpg", 0, 0, 0},
    {"pic_credits_malbin.jpg", 640, 480, 1},
    {"pic_credits_quenna.jpg", 640, 480, 1},
    {"pic_credits_tarvo.jpg", 640, 480, 1},
    {"pic_credits_rim.jpg", 640, 480, 3},
    {"pic_quillter.jpg", 640, 480, 0},
    {"bite.jpg", 0, 0, 0},
};

const char* const kOutlines[] = {"cercle.dat", "etoile3.dat", "etoile4.dat", "etoile5.dat",
                                 "etoile6.dat", "etoile7.dat", "etoile8.dat"};

// An empty vector stands for a member that couldn't be taken out, and it fails here before the
// decoder is called. After a success the pixels are the caller's to release with std::free.
bool DecodePicture(const std::vector<unsigned char>& bytes, JpegPicture* picture) {
  return !bytes.empty() && DecodeJpeg(bytes.data(), bytes.size(), picture);
}

// Each test gets a TempDir of its own, so what one run writes can't satisfy the checks of another.
class DefaultContent : public ::testing::Test {
 protected:
  TempDir dir;
  std::string archive() const { return dir.path() + "/okra_rulez.rar"; }
};

TEST_F(DefaultContent, ArchiveHoldsEveryNamedFileInTheLayoutItsReaderNeeds) {
  ASSERT_EQ(RunQ2content(dir.path()), 0) << ReadText("q2content.log");
  std::vector<ArchiveMember> members;
  bool solid = true;
  ASSERT_TRUE(ListArchive(archive().c_str(), members, &solid));
  // Compressed: a member that would not shrink is stored, the rest are packed.
  size_t packed = 0, unpacked = 0, compressed = 0;
  for (const ArchiveMember& m : members) {
    EXPECT_TRUE(m.crcOk) << m.name;
    // Method 0x30 marks a stored member, so compressed counts the ones that were really packed.
    packed += m.packedSize, unpacked += m.unpackedSize, compressed += m.method != 0x30;
  }
  // Stored members are tolerated as long as more than half are compressed and the archive as a
  // whole is smaller than its contents.
  EXPECT_GT(compressed, members.size() / 2);
  EXPECT_LT(packed, unpacked);

  // Keeps every decoded picture by name, because the launcher and credits checks below compare
  // several of them. The pixels are freed together once those checks are done.
  std::map<std::string, JpegPicture> pictures;
  for (const PictureNeed& need : kFixedPictures) {
    JpegPicture& p = pictures[need.name];
    ASSERT_TRUE(DecodePicture(Member(archive(), need.name), &p)) << need.name;
    if (need.width) {
      EXPECT_EQ(p.width, need.width) << need.name;
    }
    if (need.height) {
      EXPECT_EQ(p.height, need.height) << need.name;
    }
    if (need.channels) {
      EXPECT_EQ(p.channels, need.channels) << need.name;
    }
  }
  // The launcher: rows of the backdrop are read as 3 × width bytes, and every
  // control lies inside the backdrop at its fixed place.
  const JpegPicture& backdrop = pictures["launch_bg.jpg"];
  // With a width divisible by 4, the 3 × width bytes of a row are divisible by 4 as well, so rows
  // aligned to four bytes carry no padding.
  EXPECT_EQ(backdrop.width % 4, 0);
  const struct { const char* name; int x, y; } places[] = {
      {"launch_checkbox.jpg", 366, 107}, {"launch_checkbox_vid.jpg", 388, 156}, {"launch_start.jpg", 123, 254},
      {"launch_cancel.jpg", 395, 203},   {"launch_corvo.jpg", 398, 268}};
  for (const auto& place : places) {
    // The right and bottom edges may touch the backdrop's border but not pass it: a control at x =
    // 366 may be at most the backdrop's width minus 366 wide.
    EXPECT_LE(place.x + pictures[place.name].width, backdrop.width) << place.name;
    EXPECT_LE(place.y + pictures[place.name].height, backdrop.height) << place.name;
  }
  // Credits: dark lettering on a light ground (after the effect's inversion
  // the lettering is opaque and the ground clear).
  for (const char* name : {"pic_credits_malbin.jpg", "pic_credits_quenna.jpg", "pic_credits_tarvo.jpg"}) {
    const JpegPicture& p = pictures[name];
    long dark = 0;
    // These cards have one channel, so pixel i is byte i. Of the 640 × 480 = 307200 pixels, more
    // than 2000 and fewer than 61440 have to be dark, which rules out both an empty card and an
    // inverted one.
    for (int i = 0; i < p.width * p.height; ++i) dark += p.pixels[i] < 128;
    EXPECT_GT(dark, 2000) << name;
    EXPECT_LT(dark, p.width * p.height / 5) << name;
  }
  // The rim laid over the credits: black inside every card's lettering, an
  // orange outline right beside it, black far from any lettering.
  const JpegPicture& rim = pictures["pic_credits_rim.jpg"];
  long inside = 0, darkInside = 0, outlined = 0, litFarAway = 0;
  // The margin of 4 keeps the samples 3 pixels away inside the picture: x runs from 4 to 635, so x
  // - 3 and x + 3 stay between 1 and 638.
  for (int y = 4; y < 476; ++y)
    for (int x = 4; x < 636; ++x) {
      bool ink = false, nearInk = false;
      for (const char* name : {"pic_credits_malbin.jpg", "pic_credits_quenna.jpg", "pic_credits_tarvo.jpg"}) {
        const JpegPicture& p = pictures[name];
        // One rim picture serves all three cards, so a pixel counts as ink when any of them is
        // dark there.
        ink |= p.pixels[y * 640 + x] < 40;
        // Looks 3 pixels left, right, up and down. A pixel that is not ink itself but finds ink
        // this way lies just outside the lettering, where the outline is expected.
        for (int d : {-3, 3}) nearInk |= p.pixels[y * 640 + x + d] < 40 || p.pixels[(y + d) * 640 + x] < 40;
      }
      const unsigned char* px = rim.pixels + 3 * (y * 640 + x);
      if (ink) inside++, darkInside += px[0] < 90;
      // Orange is tested as strong red that exceeds blue by more than 80, since px[0] is red and
      // px[2] is blue.
      if (!ink && nearInk) outlined += px[0] > 150 && px[0] > px[2] + 80;
      // Far away means the strip along the top edge, rows 4 to 19, in the middle columns and with
      // no ink nearby.
      if (!ink && !nearInk && x > 100 && x < 540 && y < 20) litFarAway += px[0] > 60;
    }
  EXPECT_GT(inside, 2000);
  // One pixel in ten may miss the limit, as JPEG compression blurs the border between black
  // lettering and bright outline.
  EXPECT_GT(darkInside, inside * 9 / 10);
  EXPECT_GT(outlined, 2000);
  EXPECT_EQ(litFarAway, 0);
  for (auto& entry : pictures) std::free(entry.second.pixels);

  for (const char* name : kOutlines) {
    std::vector<unsigned char> bytes = Member(archive(), name);
    std::vector<OutlinePoint> points;
    ASSERT_TRUE(ParseOutline(bytes.data(), bytes.size(), &points)) << name;
    // Fewer than three points can't enclose an area.
    EXPECT_GE(points.size(), 3u) << name;
    for (const OutlinePoint& p : points) {
      // The two handles are held to the same radius as the anchor, because a curve can bulge
      // towards them well beyond its end points.
      for (const float* v : {p.in, p.anchor, p.out}) EXPECT_LE(std::hypot(v[0], v[1]), 1.6f) << name;
    }
  }

  // Every file the timeline names: pictures decode, scenes read whole.
  for (const Command& c : ReadTimeline()) {
    std::vector<std::string> files;
    // File names sit at different places for each keyword: pic has another parameter before its
    // two files, piczoom and moteur start with their single file, and tremblote and origami start
    // with two.
    if (c.keyword == "pic" && c.params.size() >= 3) files = {c.params[1], c.params[2]};
    if ((c.keyword == "piczoom" || c.keyword == "moteur") && !c.params.empty()) files = {c.params[0]};
    if ((c.keyword == "tremblote" || c.keyword == "origami") && c.params.size() >= 2)
      files = {c.params[0], c.params[1]};
    // Counts the names that exist in the archive. One absent name is accepted, but a command with
    // none of its files present fails below.
    int found = 0;
    for (const std::string& name : files) {
      std::vector<unsigned char> bytes = Member(archive(), name);
      if (bytes.empty()) continue;  // "none", or a picture replaced by its mask on purpose
      ++found;
      // The ending picks the reader: .jpg goes to the picture decoder, and everything else is read
      // as a scene.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) {
        JpegPicture p;
        EXPECT_TRUE(DecodePicture(bytes, &p)) << name;
        std::free(p.pixels);
      } else {
        SceneStream in(bytes.data(), bytes.size());
        Scene scene;
        scene.Read(in);
        EXPECT_FALSE(in.Failed()) << name;
        // The reader has to stop exactly at the end of the member, so leftover bytes count as an
        // error just as a failed read does.
        EXPECT_EQ(in.Offset(), bytes.size()) << name;
        EXPECT_GE(scene.meshes.size(), 2u) << name;
        EXPECT_GE(scene.lights.size(), 1u) << name;
        EXPECT_GE(scene.cameras.size(), 1u) << name;
        scene.Release();
      }
    }
    if (!files.empty()) {
      EXPECT_GE(found, 1) << c.keyword << " at " << c.start << " names no file of the archive";
    }
  }
  EXPECT_FALSE(Member(archive(), "script.txt").empty());
}

TEST(DefaultTimeline, UsesTheSixteenKeywordsAndNothingElse) {
  std::set<std::string> known(std::begin(kSixteenKeywords), std::end(kSixteenKeywords)), seen;
  int lastEnd = 0;
  for (const Command& c : ReadTimeline()) {
    // The set comparison below would catch an unknown keyword too, but this check names it.
    EXPECT_TRUE(known.count(c.keyword)) << "unknown keyword " << c.keyword;
    EXPECT_GT(c.end, c.start) << c.keyword << " at " << c.start;
    EXPECT_GE(c.layer, 0);
    seen.insert(c.keyword);
    lastEnd = std::max(lastEnd, c.end);
  }
  EXPECT_EQ(seen, known);
  // Times are in milliseconds, so the last event has to end between 125 and 135 seconds, in step
  // with the length allowed for the music.
  EXPECT_GE(lastEnd, 125000);
  EXPECT_LE(lastEnd, 135000);
}

// Every moment has a background on layer 0 (a colour fill or an opaque
// picture), so that nothing is left over from the frame before.
TEST(DefaultTimeline, LayerZeroClearsTheScreenAtEveryMoment) {
  std::vector<Command> commands = ReadTimeline();
  int end = 0;
  for (const Command& c : commands) end = std::max(end, c.end);
  // One flag for each millisecond from 0 up to, but not including, the last end time.
  std::vector<bool> covered(static_cast<size_t>(end), false);
  for (const Command& c : commands) {
    // A pic counts as a background only when its first parameter is "no". Any other pic may leave
    // parts of the old frame showing.
    bool background = c.layer == 0 && (c.keyword == "color" || (c.keyword == "pic" && !c.params.empty() &&
                                                                 c.params[0] == "no"));
    if (!background) continue;
    // The end time is left out, as an event is no longer active at its end. A background from 0 to
    // 1000 therefore needs another that starts at 1000 or earlier.
    for (int t = c.start; t < c.end; ++t) covered[static_cast<size_t>(t)] = true;
  }
  // Samples every tenth millisecond and stops at the first gap, so one hole doesn't print a
  // message for each moment it lasts.
  for (int t = 0; t < end; t += 10) ASSERT_TRUE(covered[static_cast<size_t>(t)]) << "nothing clears the screen at " << t;
}

TEST(DefaultTimeline, BeatsAreOnTheMusicsBeatGridAndTheLinesEndWithCrLf) {
  std::string text = ReadText(std::string(build_paths::kSourceDir) + "/content/script.txt");
  size_t lf = 0, crlf = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ++lf, crlf += i > 0 && text[i - 1] == '\r';
  EXPECT_EQ(lf, crlf);
  int beats = 0;
  for (const Command& c : ReadTimeline()) {
    if (c.keyword != "beats") continue;
    EXPECT_LE(c.params.size(), 100u);
    for (const std::string& time : c.params) {
      // At 120 beats per minute a beat lasts 60000 / 120 = 500 ms, so 1500 is on the grid and 1750
      // is not.
      EXPECT_EQ(std::atoi(time.c_str()) % 500, 0) << time;  // 120 beats per minute from 0
      ++beats;
    }
  }
  EXPECT_GT(beats, 10);
}

TEST_F(DefaultContent, MusicIsAStereoTrackOfAbout130Seconds) {
  // With --loose the files are written one by one into the folder, and those under data are
  // checked at the end of this test.
  ASSERT_EQ(RunQ2content("--loose " + dir.path()), 0) << ReadText("q2content.log");
  DecodedAudio audio;
  ASSERT_TRUE(DecodeAudioFile((dir.path() + "/music.ogg").c_str(), 44100, 2, &audio));
  EXPECT_EQ(audio.sourceChannels, 2);
  // Asks for every frame before the samples are read, because the checks below jump around the
  // whole track.
  audio.EnsureDecoded(audio.Frames());
  const float* samples = audio.Samples();
  double seconds = static_cast<double>(audio.Frames()) / audio.rate;
  EXPECT_GE(seconds, 125.0);
  EXPECT_LE(seconds, 135.0);
  // Loud where the groove plays, quiet in the last second; never clipped.
  auto peak = [&](double from, double to) {
    float p = 0;
    for (int64_t f = static_cast<int64_t>(from * audio.rate); f < static_cast<int64_t>(to * audio.rate); ++f)
      p = std::max(p, std::fabs(samples[2 * f]));
    return p;
  };
  EXPECT_GT(peak(20, 22), 0.4f);
  EXPECT_LT(peak(0, seconds), 0.95f);
  EXPECT_LT(peak(seconds - 0.5, seconds), 0.1f);
  // The solid's form changes (the first ones of its first stretch) are hits:
  // louder just after each time than just before it, on average.
  auto rms = [&](double from, double to) {
    double sum = 0;
    int64_t first = static_cast<int64_t>(from * audio.rate), last = static_cast<int64_t>(to * audio.rate);
    for (int64_t f = first; f < last; ++f) sum += samples[2 * f] * samples[2 * f];
    return std::sqrt(sum / static_cast<double>(last - first));
  };
  const int formChanges[] = {30833, 31367, 31689, 32655, 32972, 33294, 33819, 34153, 34798, 35137};
  double before = 0, after = 0;
  for (int ms : formChanges) {
    // For the change at 30833 ms this compares 30.773 to 30.833 s with 30.833 to 30.893 s.
    before += rms(ms / 1000.0 - 0.06, ms / 1000.0);
    after += rms(ms / 1000.0, ms / 1000.0 + 0.06);
  }
  // The ten windows are summed before the comparison, so a single weak hit can pass while the hits
  // together must be 1.3 times as loud.
  EXPECT_GT(after, before * 1.3);
  // The loose folder holds the same files the archive would.
  EXPECT_FALSE(ReadText(dir.path() + "/data/pic_quillter.jpg").empty());
  EXPECT_FALSE(ReadText(dir.path() + "/data/etoile8.dat").empty());
}

TEST_F(DefaultContent, TwoRunsWriteTheSameBytesAndTheLooseFilesMatchTheArchive) {
  ASSERT_EQ(RunQ2content(dir.path() + "/one"), 0) << ReadText("q2content.log");
  ASSERT_EQ(RunQ2content(dir.path() + "/two"), 0) << ReadText("q2content.log");
  ASSERT_EQ(RunQ2content("--loose " + dir.path() + "/loose"), 0) << ReadText("q2content.log");
  std::string one = ReadText(dir.path() + "/one/okra_rulez.rar");
  ASSERT_FALSE(one.empty());
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print both binary files into the test
  // log.
  EXPECT_TRUE(one == ReadText(dir.path() + "/two/okra_rulez.rar"));
  std::string music = ReadText(dir.path() + "/one/music.ogg");
  ASSERT_FALSE(music.empty());
  EXPECT_TRUE(music == ReadText(dir.path() + "/two/music.ogg"));
  EXPECT_TRUE(music == ReadText(dir.path() + "/loose/music.ogg"));
  // Samples a picture, a scene, an outline and the script, and compares each archive member with
  // its loose counterpart byte for byte.
  for (const char* name : {"pic_title.jpg", "scene_city.sc", "cercle.dat", "script.txt"}) {
    std::vector<unsigned char> member = Member(dir.path() + "/one/okra_rulez.rar", name);
    EXPECT_TRUE(std::string(member.begin(), member.end()) == ReadText(dir.path() + "/loose/data/" + name)) << name;
  }
}

TEST_F(DefaultContent, OutlineOptionWritesAStarOfAlternatingRadii) {
  ASSERT_EQ(RunQ2content("--outline etoile5 star5.dat"), 0) << ReadText("q2content.log");
  std::string bytes = ReadText("star5.dat");
  std::vector<OutlinePoint> points;
  ASSERT_TRUE(ParseOutline(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &points));
  // Tips and inner corners alternate, starting with a tip, so even indices are tips and odd ones
  // corners. Points 0 and 1 give the two radii that the others are measured against.
  ASSERT_EQ(points.size(), 10u);  // five tips and five inner corners
  float tip = std::hypot(points[0].anchor[0], points[0].anchor[1]);
  float corner = std::hypot(points[1].anchor[0], points[1].anchor[1]);
  EXPECT_LT(corner, tip * 0.7f);
  // Y grows downwards on the screen, so a negative value lies above the centre.
  EXPECT_LT(points[0].anchor[1], 0);  // the first tip points up the screen
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(std::hypot(points[i].anchor[0], points[i].anchor[1]), i % 2 ? corner : tip, 1e-4f) << i;
  }
  // A shape name the tool doesn't know has to end in a nonzero status.
  EXPECT_NE(RunQ2content("--outline etoile9 star9.dat"), 0);
}

}  // namespace
