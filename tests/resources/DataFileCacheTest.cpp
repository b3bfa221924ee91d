// The data kept between edit-mode rebuilds: a file read again gives the
// kept bytes and picture while its size and modification time stay, and
// the file's new content as soon as either changes; nothing is kept while
// keeping is off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestPictures.h"
#include "resources/DataFileCache.h"
#include "resources/DataFiles.h"
#include "resources/Image.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Load(const char* name) {
  int size = 0;
  unsigned char* data = LoadDataFile(name, &size);
  if (!data) return "(none)";
  std::string text(reinterpret_cast<char*>(data), static_cast<size_t>(size));
  std::free(data);
  return text;
}

// Rewrites the file with content of the same size and gives it back its
// modification time: to the cache it is the same version.
void RewriteUnnoticed(const TempDir& dir, const std::string& path, const std::string& content) {
  fs::file_time_type time = fs::last_write_time(path);
  dir.Write(path, content);
  fs::last_write_time(path, time);
}

struct KeepingOn {
  KeepingOn() { KeepDataFiles(true); }
  ~KeepingOn() { KeepDataFiles(false); }
};

TEST(DataFileCache, KeepsFilesUntilTheirSizeOrTimeChanges) {
  TempDir dir;
  dir.Write("data/one.txt", "first");
  dir.Write("data/two.txt", "second");
  {
    KeepingOn keeping;
    EXPECT_EQ(Load("one.txt"), "first");
    EXPECT_EQ(Load("TWO.TXT"), "second");
    RewriteUnnoticed(dir, "data/one.txt", "FIRST");
    dir.Write("data/two.txt", "changed");
    EXPECT_EQ(Load("one.txt"), "first");  // kept: the same version to the cache
    EXPECT_EQ(Load("two.txt"), "changed");
    fs::last_write_time("data/one.txt", fs::last_write_time("data/one.txt") + std::chrono::seconds(1));
    EXPECT_EQ(Load("one.txt"), "FIRST");
    fs::remove("data/two.txt");
    EXPECT_EQ(Load("two.txt"), "(none)");
  }
  // Off: read as it is.
  dir.Write("data/two.txt", "again");
  EXPECT_EQ(Load("two.txt"), "again");
}

unsigned char FirstPixel(const char* name) {
  Image* image = LoadImage(name, true);
  EXPECT_NE(image, nullptr) << name;
  if (!image) return 0;
  unsigned char value = image->Pixels()[0];
  ReleaseImage(image);
  return value;
}

TEST(DataFileCache, KeepsDecodedPicturesAsTheirFiles) {
  TempDir dir;
  KeepingOn keeping;
  auto grey = [](unsigned char level) { return [level](int, int, unsigned char* p) { *p = level; }; };
  ASSERT_TRUE(WriteTestJpeg("data/grey.jpg", 16, 16, 1, grey(40)));
  EXPECT_NEAR(FirstPixel("grey.jpg"), 40, 2);
  // A picture changed in place by its user (as the credits are inverted)
  // does not change what is kept.
  Image* image = LoadImage("grey.jpg", true);
  image->Pixels()[0] = 255;
  ReleaseImage(image);
  EXPECT_NEAR(FirstPixel("grey.jpg"), 40, 2);

  fs::file_time_type time = fs::last_write_time("data/grey.jpg");
  ASSERT_TRUE(WriteTestJpeg("data/grey.jpg", 16, 16, 1, grey(200)));
  fs::last_write_time("data/grey.jpg", time + std::chrono::seconds(1));
  EXPECT_NEAR(FirstPixel("grey.jpg"), 200, 2);
}

}  // namespace
