// The q2pack program: help, create, list and extract, its failures, and
// where the reader's log goes (an environment variable, never through a
// symbolic link, nowhere when the folder is missing).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "ArchiveTestSupport.h"
#include "Q2packRun.h"
#include "DemoLikeData.h"
#include "archive/ArchiveLog.h"
#include "support/TempDir.h"

namespace {

TEST(Q2pack, Help) {
  // Outcome carries the exit status and the printed text of one run. The tests in this suite rely
  // on three statuses: 0 for success, 1 for work that was tried and failed, 2 for a command line
  // that makes no sense.
  Outcome run = Q2pack("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("q2pack create [options] ARCHIVE FILE..."), std::string::npos);
  EXPECT_NE(run.output.find("--solid"), std::string::npos);
  EXPECT_NE(run.output.find("q2pack test ARCHIVE"), std::string::npos);
  EXPECT_NE(run.output.find("q2pack extract ARCHIVE [-C DIR] [--overwrite] [NAME-OR-PATTERN...]"), std::string::npos);
  EXPECT_EQ(Q2pack("extract x.rar --frobnicate").status, 2);
  EXPECT_NE(Q2pack("create --help").output.find("-m0 ... -m5"), std::string::npos);
  // No command, an unknown command and a level above 5 are usage errors just like the unknown
  // option above, so all of them give 2, not 1.
  EXPECT_EQ(Q2pack("").status, 2);
  EXPECT_EQ(Q2pack("frobnicate").status, 2);
  EXPECT_EQ(Q2pack("create -m9 x.rar").status, 2);
}

TEST(Q2pack, CreateListAndExtract) {
  // The relative names below (demo.rar, out.sce) resolve inside this folder, so the TempDir has to
  // exist before the first run or file access.
  TempDir dir;
  dir.Write("content/script.txt", "@color 0 0 1000 1 1 1 1\r\n");
  dir.Write("content/scenes/intro.sce", std::string(5000, 's'));
  std::vector<uint8_t> sound = AudioLikeSamples(20000, 2, 1);
  WriteBytes(dir.path() + "/content/music.raw", sound);

  // The rounds share one folder: demo.rar is packed anew each time, while the files extracted by
  // the round before are still there.
  for (std::string options : {"-m0", "-m1", "-m3 -s", "-m5 -s -mm2", "--method=best --multimedia=off"}) {
    Outcome create = Q2pack("create " + options + " -C content demo.rar script.txt scenes music.raw");
    ASSERT_EQ(create.status, 0) << options << ": " << create.output;
    // The folder "scenes" does not count as a member itself; its one file does, which makes three
    // with script.txt and music.raw.
    EXPECT_NE(create.output.find("3 members"), std::string::npos) << create.output;

    Outcome list = Q2pack("list demo.rar");
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("scenes\\intro.sce"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("script.txt"), std::string::npos);
    EXPECT_EQ(list.output.find("BAD"), std::string::npos) << list.output;
    // The text "-s" in the options stands for a solid archive. "--method=best --multimedia=off"
    // does not contain it, so that round expects no "(solid)". A new option set with "-s" inside
    // another word would upset this check.
    EXPECT_EQ(list.output.find("(solid)") != std::string::npos, options.find("-s") != std::string::npos);
    if (options == "-m0") {
      EXPECT_NE(list.output.find("store"), std::string::npos);
    }

    // The member is stored as scenes\intro.sce, so the lookup has to ignore case and take either
    // separator. From the second round on out.sce exists already, and the run must still succeed
    // without --overwrite because the output file is named.
    ASSERT_EQ(Q2pack("extract demo.rar SCENES/Intro.SCE out.sce").status, 0);
    EXPECT_EQ(Text("out.sce"), std::string(5000, 's'));
    ASSERT_EQ(Q2pack("extract --overwrite demo.rar music.raw").status, 0);
    EXPECT_EQ(ReadBytes("music.raw"), sound);
    // With "-" the member goes to the output. The whole text is compared, so no message may be
    // mixed in with the content.
    Outcome toStdout = Q2pack("extract demo.rar script.txt -");
    EXPECT_EQ(toStdout.output, "@color 0 0 1000 1 1 1 1\r\n");
  }
}

TEST(Q2pack, FailuresSayWhatAndExitNonZero) {
  TempDir dir;
  dir.Write("a.txt", "aaaa");
  ASSERT_EQ(Q2pack("create x.rar a.txt").status, 0);
  Outcome missing = Q2pack("extract x.rar b.txt out");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot extract 'b.txt'"), std::string::npos);
  missing = Q2pack("extract x.rar b.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("no member of x.rar matches \"b.txt\""), std::string::npos);
  EXPECT_EQ(Q2pack("extract nowhere.rar a.txt").status, 1);
  EXPECT_EQ(Q2pack("list nowhere.rar").status, 1);
  EXPECT_EQ(Q2pack("create y.rar missing.txt").status, 1);

  // A member whose content no longer matches its CRC fails the list.
  auto bytes = ReadBytes("x.rar");
  // The last byte of the archive belongs to the member's data, not to a header, so the list can
  // still name the member and then finds the wrong CRC.
  bytes.back() ^= 0x55;
  WriteBytes("bad.rar", bytes);
  Outcome list = Q2pack("list bad.rar");
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.output.find("BAD"), std::string::npos);
  EXPECT_EQ(Q2pack("extract bad.rar a.txt").status, 1);
}

TEST(Q2pack, LogGoesWhereTheVariableSays) {
  TempDir dir;
  dir.Write("a.txt", "aaaa");
  ASSERT_EQ(Q2pack("create x.rar a.txt").status, 0);
  std::string variable = kArchiveLogVariable;

  // The second argument stands before the command: here it sets the variable for this one run,
  // further down `env -u` removes it.
  ASSERT_EQ(Q2pack("extract x.rar a.txt out", variable + "=" + dir.path() + "/log.txt").status, 0);
  std::string log = Text("log.txt");
  EXPECT_EQ(log.rfind("Debug log of Dovrel's RAR reader", 0), 0u);
  EXPECT_NE(log.find("Extracted 4 Bytes."), std::string::npos);

  // A missing folder: extraction works, nothing is written.
  ASSERT_EQ(Q2pack("extract x.rar a.txt out", variable + "=" + dir.path() + "/no/such/folder/log.txt").status, 0);
  // "no" is the first folder of the missing path, so this also shows that no part of that path was
  // created.
  EXPECT_FALSE(std::filesystem::exists("no"));

  // A symbolic link is not followed.
  dir.Write("target.txt", "keep");
  std::filesystem::create_symlink(dir.path() + "/target.txt", dir.path() + "/link.txt");
  ASSERT_EQ(Q2pack("extract x.rar a.txt out", variable + "=" + dir.path() + "/link.txt").status, 0);
  EXPECT_EQ(Text("target.txt"), "keep");
  // The link must survive as a link too: replacing it with a regular log file would leave
  // target.txt alone but still fail here.
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));

  // Without the variable there is no log: the run leaves no new file (the
  // extracted member goes where the runs above put it already).
  auto entries = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
      names.insert(entry.path().string());
    return names;
  };
  std::set<std::string> before = entries();
  // `env -u` matters when the tests themselves run with the variable set. Only the names before
  // and after are compared, so the rewritten "out" makes no difference.
  ASSERT_EQ(Q2pack("extract x.rar a.txt out", "env -u " + variable).status, 0);
  EXPECT_EQ(entries(), before);
}

}  // namespace
