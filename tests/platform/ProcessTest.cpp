// A child program fed through its standard input, and what its end reports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "platform/Process.h"

namespace {

std::vector<std::string> Shell(const std::string& command) { return {FindOnPath("sh"), "-c", command}; }

TEST(ChildProcess, ReadsWhatIsWrittenAndExitsCleanly) {
  TempDir dir;
  ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start(Shell("cat > got.txt"), 4096, &error)) << error;
  const std::string text = "frames\n";
  ASSERT_TRUE(child.WriteInput(text.data(), text.size()));
  int status = -2;
  EXPECT_TRUE(child.Wait(&status));
  EXPECT_EQ(status, 0);
  std::ifstream in("got.txt");
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), text);
}

TEST(ChildProcess, ExitStatusAndAStoppedReaderAreReported) {
  ChildProcess child;
  ASSERT_TRUE(child.Start(Shell("exit 3"), 4096, nullptr));
  // More than any pipe holds: the write can only end when the child is gone.
  std::vector<char> block(8 << 20, 'x');
  EXPECT_FALSE(child.WriteInput(block.data(), block.size()));
  int status = -2;
  EXPECT_FALSE(child.Wait(&status));
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(child.Wait(&status));  // nothing left to wait for
  EXPECT_EQ(status, -1);
}

TEST(ChildProcess, MissingProgramIsRefusedWithItsName) {
  ChildProcess child;
  std::string error;
  EXPECT_FALSE(child.Start({"/nonexistent/q2-no-such-program"}, 4096, &error));
  EXPECT_NE(error.find("/nonexistent/q2-no-such-program"), std::string::npos) << error;
  EXPECT_FALSE(child.WriteInput("x", 1));
}

TEST(FindOnPath, FindsExecutablesOnly) {
  EXPECT_NE(FindOnPath("sh").find("/sh"), std::string::npos);
  EXPECT_EQ(FindOnPath("q2-no-such-program"), "");
}

}  // namespace
