// Listing and making folders, and file times on the local calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/Files.h"

namespace {

TEST(Files, FolderEntriesNameEveryEntryOnce) {
  TempDir dir;
  dir.Write("a.txt", "a");
  dir.Write("Sub/b.txt", "b");
  // Entries are bare names, and b.txt inside Sub is not among them. Sorting makes the check
  // independent of listing order; 'S' sorts before 'a' by byte value.
  std::vector<std::string> names = FolderEntries(".");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Sub", "a.txt"}));
  EXPECT_TRUE(FolderEntries("missing").empty());
  EXPECT_TRUE(PathExists("Sub"));
  EXPECT_FALSE(IsRegularFile("Sub"));
  EXPECT_TRUE(IsRegularFile("Sub/b.txt"));
  EXPECT_FALSE(PathExists("Sub/c.txt"));
}

TEST(Files, MakeWritableFolderMakesOrAcceptsAFolderButNotAFile) {
  TempDir dir;
  dir.Write("file", "x");
  std::string error;
  EXPECT_TRUE(MakeWritableFolder("frames", &error)) << error;
  EXPECT_TRUE(MakeWritableFolder("frames", &error)) << error;  // already there
  EXPECT_FALSE(MakeWritableFolder("file", &error));
  EXPECT_EQ(error, "\"file\" is not a folder");
  EXPECT_FALSE(MakeWritableFolder("no/such/parent", &error));
  // rfind from position 0 can match only at the start, so the message must begin this way but may
  // go on with a reason.
  EXPECT_EQ(error.rfind("cannot make the folder \"no/such/parent\"", 0), 0u) << error;
}

TEST(Files, ModifiedTimeAndLocalCalendar) {
  TempDir dir;
  dir.Write("f", "x");
  int64_t seconds = 0;
  ASSERT_TRUE(FileModifiedTime("f", &seconds));
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The clock is read after the file is written, so the file's time may not lie ahead of it. The
  // one-hour window catches a wrong epoch or unit.
  EXPECT_LE(seconds, now);
  EXPECT_GT(seconds, now - 3600);
  EXPECT_FALSE(FileModifiedTime("missing", &seconds));

  // The expected hour holds only in UTC, so the zone is set and applied with tzset before the
  // conversion.
  setenv("TZ", "UTC", 1);
  tzset();
  // 951 868 799 s = 11 016 whole days (1970-01-01 to 2000-02-29) + 86 399 s.
  LocalTime t{};
  ASSERT_TRUE(ToLocalTime(951868799, &t));
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
}

}  // namespace
