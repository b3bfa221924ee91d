// q2pack's whole-archive commands: extract into a folder (every member, or
// those chosen by names and patterns; hostile names and planted links never
// reach outside the folder; existing files kept unless --overwrite) and
// test (every member's CRC, nothing written).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ArchiveTestSupport.h"
#include "DemoLikeData.h"
#include "Q2packRun.h"
#include "SafeNames.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Every path below `root`, relative to it ("/" between folders); links are
// listed, never followed.
std::set<std::string> Tree(const std::string& root) {
  // By default this iterator does not enter linked folders. Folders appear in the set as well as
  // files, so expected sets must name "scenes" next to "scenes/intro.sce".
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    paths.insert(fs::relative(entry.path(), root).generic_string());
  return paths;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One row for two tables: the first checks SafeMemberPath alone, the second a whole extraction.
// `dropped` is compared only in the first, and there only for names that have a path.
struct NameCase {
  const char* name;
  const char* path;  // where it lands below the folder; null: refused
  bool dropped;      // a drive letter or leading separator went
};

TEST(SafeMemberPath, KeepsNamesInsideTheFolder) {
  // Both separators split a name, and empty parts vanish: "a//b\" gives a/b. Prefixes are stripped
  // until none is left: "C:\D:/x" loses C:, the separator, D: and the next separator, leaving x. A
  // part made of dots alone refuses the whole name, even "a/./b", while "..foo" and "a..b" are
  // ordinary names. A name with nothing left, such as "/", is refused too.
  const NameCase cases[] = {
      {"scenes\\intro.sc", "scenes/intro.sc", false},
      {"a//b\\", "a/b", false},
      {"..foo\\a..b", "..foo/a..b", false},
      {"/etc/x", "etc/x", true},
      {"C:\\x", "x", true},
      {"c:x", "x", true},
      {"\\\\host\\share\\x", "host/share/x", true},
      {"C:\\D:/x", "x", true},
      {"..\\..\\x", nullptr, false},
      {"a/../../x", nullptr, false},
      {"C:..\\x", nullptr, true},
      {"...", nullptr, false},
      {"a/./b", nullptr, false},
      {"/", nullptr, true},
      {"", nullptr, false},
  };
  for (const NameCase& c : cases) {
    MemberPath path = SafeMemberPath(c.name);
    std::string joined;
    for (const std::string& part : path.parts) joined += (joined.empty() ? "" : "/") + part;
    if (c.path) {
      EXPECT_EQ(joined, c.path) << c.name;
      EXPECT_TRUE(path.refusal.empty()) << c.name;
      EXPECT_EQ(path.droppedPrefix, c.dropped) << c.name;
    } else {
      // A refused name must come back with a reason and without parts, so a caller that overlooked
      // the reason would still have no path to write to.
      EXPECT_FALSE(path.refusal.empty()) << c.name;
      EXPECT_TRUE(path.parts.empty()) << c.name;
    }
  }
}

TEST(Q2packExtract, WholeArchiveIntoAFolder) {
  TempDir dir;
  dir.Write("content/script.txt", "@color 0 0 1000 1 1 1 1\r\n");
  dir.Write("content/scenes/intro.sce", std::string(5000, 's'));
  std::vector<uint8_t> sound = AudioLikeSamples(20000, 2, 1);
  WriteBytes("content/music.raw", sound);
  for (std::string options : {"-m0", "-m5 -s"}) {
    // Each round needs an empty start: files left from the round before would be kept, and the run
    // would end with status 1.
    fs::remove_all("out");
    ASSERT_EQ(Q2pack("create " + options + " -C content demo.rar .").status, 0);
    Outcome run = Q2pack("extract demo.rar -C out");
    ASSERT_EQ(run.status, 0) << options << ": " << run.output;
    EXPECT_TRUE(Has(run.output, "3 members written to out")) << run.output;
    // Packing "." under -C content must store names relative to content and without "./", since a
    // part made of one dot is refused on extraction. The set has four paths for three members
    // because Tree lists the folder too.
    EXPECT_EQ(Tree("out"), (std::set<std::string>{"music.raw", "scenes", "scenes/intro.sce", "script.txt"}));
    EXPECT_EQ(Text("out/scenes/intro.sce"), std::string(5000, 's'));
    EXPECT_EQ(ReadBytes("out/music.raw"), sound);
  }

  // A file already there is kept and named; --overwrite replaces it (the
  // name gets a new file, so a hard link elsewhere keeps the old content).
  WriteBytes("out/script.txt", Bytes("mine"));
  fs::create_hard_link("out/script.txt", "elsewhere.txt");
  Outcome kept = Q2packErrors("extract demo.rar -C out");
  EXPECT_EQ(kept.status, 1);
  EXPECT_TRUE(Has(kept.output, "not written: script.txt")) << kept.output;
  // The loop's last round left all three files in place, so all three are refused, not just the
  // one changed above.
  EXPECT_TRUE(Has(kept.output, "3 members not written")) << kept.output;
  EXPECT_EQ(Text("out/script.txt"), "mine");
  ASSERT_EQ(Q2pack("extract --overwrite demo.rar -C out").status, 0);
  EXPECT_EQ(Text("out/script.txt"), "@color 0 0 1000 1 1 1 1\r\n");
  EXPECT_EQ(Text("elsewhere.txt"), "mine");
  // Three files and the folder "scenes" make four.
  EXPECT_EQ(Tree("out").size(), 4u);  // no temporary file left behind
}

TEST(Q2packExtract, ChoosesMembersByNamesAndPatterns) {
  TempDir dir;
  dir.Write("content/script.txt", "script");
  dir.Write("content/scenes/intro.sce", "intro");
  dir.Write("content/scenes/city.sce", "city");
  dir.Write("content/pics/sunset.jpg", "sunset");
  // The archive is solid, where a member builds on those before it. Members that were not chosen
  // may therefore still have to be decoded to get the chosen ones right.
  ASSERT_EQ(Q2pack("create -s -C content demo.rar .").status, 0);
  struct Case {
    const char* names;
    std::set<std::string> written;
  };
  // Patterns are matched against the whole stored name, ignoring case, and "*" runs across
  // separators: '*.SCE' reaches into scenes. '[!s]*' shows the same from the other side:
  // pics\sunset.jpg starts with p and is taken, though its last part starts with s, while
  // scenes\city.sce is not. A backslash in a pattern is a separator, not an escape. The single
  // quotes keep the shell from expanding the patterns.
  const Case cases[] = {
      {"'*.SCE'", {"scenes", "scenes/city.sce", "scenes/intro.sce"}},
      {"SCENES/INTRO.SCE", {"scenes", "scenes/intro.sce"}},
      {"'scenes\\*'", {"scenes", "scenes/city.sce", "scenes/intro.sce"}},
      {"'[!s]*'", {"pics", "pics/sunset.jpg"}},
      {"script.txt 'p?cs/*'", {"script.txt", "pics", "pics/sunset.jpg"}},
  };
  for (const Case& c : cases) {
    fs::remove_all("out");
    Outcome run = Q2pack(std::string("extract demo.rar -C out ") + c.names);
    EXPECT_EQ(run.status, 0) << c.names << ": " << run.output;
    EXPECT_EQ(Tree("out"), c.written) << c.names;
  }
  // "out" still holds the files of the last case, which chose the picture.
  EXPECT_EQ(Text("out/pics/sunset.jpg"), "sunset");

  // A name that chooses nothing is named and fails the run; the rest is written.
  fs::remove_all("out");
  Outcome run = Q2packErrors("extract demo.rar -C out nothing.txt script.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "no member of demo.rar matches \"nothing.txt\"")) << run.output;
  EXPECT_EQ(Tree("out"), std::set<std::string>{"script.txt"});
}

TEST(Q2packExtract, HostileNamesStayInsideTheFolder) {
  const NameCase cases[] = {
      {"..\\..\\x", nullptr, false},
      {"..\\..\\..\\x", nullptr, false},
      {"in\\..\\..\\..\\x", nullptr, false},
      {"/etc/x", "etc/x", true},
      {"C:\\x", "x", true},
      {"C:..\\..\\x", nullptr, true},
      {"...", nullptr, false},
      {"..", nullptr, false},
  };
  for (const NameCase& c : cases) {
    // A fresh folder for each name, so that a file which escaped in one case cannot be mistaken
    // for, or hidden by, the result of another.
    TempDir dir;
    WriteBytes("hostile.rar", BuildRawArchive({StoredMember(c.name, Bytes("pwned"))}));
    // The target lies three levels down so that an escape would still land where Tree sees it:
    // from a/b/out, "..\..\x" would write a/x and "..\..\..\x" would write x next to hostile.rar.
    // The last folder, out, is left for the program to create.
    fs::create_directories("a/b");
    Outcome run = Q2packErrors("extract hostile.rar -C a/b/out");
    // The target folder is expected even when its only member is refused.
    std::set<std::string> expected = {"hostile.rar", "a", "a/b", "a/b/out"};
    if (c.path) {
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.output;
      // Adds the file and each folder above it: for etc/x first a/b/out/etc/x, then a/b/out/etc.
      // The parent of a single relative name is empty, which ends the loop.
      for (fs::path p = c.path; !p.empty(); p = p.parent_path()) expected.insert("a/b/out/" + p.generic_string());
      EXPECT_EQ(Text(std::string("a/b/out/") + c.path), "pwned") << c.name;
    } else {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_TRUE(Has(run.output, std::string("not written: ") + c.name)) << c.name << ": " << run.output;
    }
    EXPECT_EQ(Tree(dir.path()), expected) << c.name;
  }
}

TEST(Q2packExtract, NeverWritesThroughALinkInTheFolder) {
  TempDir dir;
  dir.Write("outside/target.txt", "keep");
  fs::create_directory("out");
  // Link targets are relative to the folder that holds the link, so "../outside" from within out
  // is the folder next to it.
  fs::create_directory_symlink("../outside", "out/dir");
  fs::create_symlink("../outside/target.txt", "out/file.txt");
  // This link points to a file that does not exist. A check that follows links would report
  // nothing there, and opening the name for writing would then create outside/new.txt.
  fs::create_symlink("../outside/new.txt", "out/dangling");
  // One member for each way out: a file in a linked folder, a new folder below a linked folder, a
  // linked file and a dangling link. safe.txt comes last to show that refusals do not stop the
  // rest.
  WriteBytes("links.rar", BuildRawArchive({StoredMember("dir\\x", Bytes("pwned")),
                                           StoredMember("dir\\deeper\\y", Bytes("pwned")),
                                           StoredMember("file.txt", Bytes("pwned")),
                                           StoredMember("dangling", Bytes("pwned")),
                                           StoredMember("safe.txt", Bytes("fine"))}));
  // --overwrite replaces files but gives no leave to write through a link or to replace one, so
  // both rounds expect the same four refusals.
  for (const char* overwrite : {"", "--overwrite "}) {
    Outcome run = Q2packErrors(std::string("extract ") + overwrite + "links.rar -C out");
    EXPECT_EQ(run.status, 1) << overwrite;
    for (const char* name : {"dir\\x", "dir\\deeper\\y", "file.txt", "dangling"})
      EXPECT_TRUE(Has(run.output, std::string("not written: ") + name + ": a symbolic link stands at"))
          << name << ": " << run.output;
    EXPECT_TRUE(Has(run.output, "4 members not written")) << run.output;
    EXPECT_EQ(Tree("outside"), std::set<std::string>{"target.txt"});
    EXPECT_EQ(Text("outside/target.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink("out/dir") && fs::is_symlink("out/file.txt") && fs::is_symlink("out/dangling"));
    EXPECT_EQ(Text("out/safe.txt"), "fine");
    // Removed so that the next round has to write it again for the check above to pass.
    fs::remove("out/safe.txt");
  }
}

TEST(Q2packExtract, FolderMembersBecomeFolders) {
  TempDir dir;
  RawMember folder = StoredMember("empty\\folder", {});
  // In a RAR file header the three dictionary size bits, 0xE0, all set mark the member as a
  // folder.
  folder.flags |= 0xE0;
  // The second member needs the folder "empty" that the first one has already made, so finding a
  // parent folder in place must not count as a clash.
  WriteBytes("folders.rar", BuildRawArchive({folder, StoredMember("empty\\file", Bytes("f"))}));
  ASSERT_EQ(Q2pack("extract folders.rar -C out").status, 0);
  EXPECT_TRUE(fs::is_directory("out/empty/folder"));
  EXPECT_EQ(Text("out/empty/file"), "f");
}

TEST(Q2packTest, ChecksEveryMemberAndWritesNothing) {
  TempDir dir;
  dir.Write("content/a.txt", std::string(3000, 'a'));
  dir.Write("content/b/c.txt", "ccc");
  ASSERT_EQ(Q2pack("create -m0 -C content plain.rar .").status, 0);
  ASSERT_EQ(Q2pack("create -m5 -s -C content solid.rar .").status, 0);
  // Taken after both archives are made, so any difference later comes from the test command.
  std::set<std::string> before = Tree(".");
  for (const char* archive : {"plain.rar", "solid.rar"}) {
    Outcome run = Q2pack(std::string("test ") + archive);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "ok            3000  a.txt\n")) << run.output;
    EXPECT_TRUE(Has(run.output, "ok               3  b\\c.txt\n")) << run.output;
    EXPECT_TRUE(Has(run.output, "all 2 members ok, 3003 bytes")) << run.output;
  }
  EXPECT_EQ(Tree("."), before);

  // A damaged member fails with its name; an archive cut inside a header
  // breaks off; a missing one cannot be read. Each fails the run.
  auto bytes = ReadBytes("plain.rar");
  auto damaged = bytes;
  // The header takes 32 bytes and the name "a.txt" 5 more, so the data starts at offset 37 and
  // offset 40 is its fourth byte. With -m0 the data is stored as it is: one wrong byte breaks the
  // CRC of this member and leaves the header and the other member whole.
  damaged[FileHeaderOffset(damaged, 0) + 40] ^= 0x55;
  WriteBytes("damaged.rar", damaged);
  Outcome run = Q2pack("test damaged.rar");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "FAILED        3000  a.txt")) << run.output;
  EXPECT_TRUE(Has(run.output, "1 of 2 members FAILED")) << run.output;

  // Members are counted from 0, so this keeps the first one complete and 20 bytes of the second
  // header, fewer than its fixed 32.
  WriteBytes("cut.rar", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(FileHeaderOffset(bytes, 1)) + 20));
  run = Q2pack("test cut.rar");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "cut.rar breaks off after 1 member")) << run.output;
  EXPECT_EQ(Q2pack("test nowhere.rar").status, 1);
}

}  // namespace
