/*
 * Checks how script text becomes tokens, and tokens become events on registered effects. The
 * fixture registers two recording effects, beats and color, runs text through ParseScript or
 * LoadScript and then reads their event lists directly. A token scan starts with a pointer to the
 * text and goes on with null, so its position lives between calls. Events point into the parsed
 * text for their params, which is why that text has to outlive them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Script.h"
#include "support/RecordingEffect.h"
#include "support/TempDir.h"

namespace {

// All tokens of a text: a null marks the end, "" is an empty token.
std::vector<std::string> Tokens(std::string text) {
  std::vector<std::string> tokens;
  // The scan works on a mutable, null-terminated copy that lives until every token has been copied
  // out as a string.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  for (char* token = NextToken(buffer.data()); token; token = NextToken(nullptr)) {
    tokens.push_back(token);
    // Stops after 21 tokens, so a scan that never returns null fails the comparison instead of
    // hanging the test.
    if (tokens.size() > 20) break;
  }
  return tokens;
}

// Separators before the first word give no tokens. One space after a word adds nothing, but a
// second one adds an empty token. A closing quote ends a token without a separator, and an
// unclosed quote runs to the end of the text.
TEST(NextTokenTest, SplitsAsTheTimelineExpects) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"one \"two three\" four", {"one", "two three", "four"}},
      {"\"two words", {"two words"}},
      {"a  ", {"a", ""}},
      {"a ", {"a"}},
      {"\"a\"b", {"a", "b"}},
      {"  \t\nx\ty\nz", {"x", "y", "z"}},
      {"cr\rkept", {"cr\rkept"}},  // CR is not a separator
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "text: " << c.text;
}

TEST(NextTokenTest, NullWithoutScanReturnsNull) { EXPECT_EQ(NextToken(nullptr), nullptr); }

class ParseScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    beats.Init();
    color.Init();
  }
  // The registry holds pointers to the fixture's own effects, so it is emptied before they are
  // destroyed.
  void TearDown() override { ClearRegistry(); }

  // Parses a copy of the text (kept alive, as events point into it) and
  // returns what was printed.
  std::string Parse(const std::string& text) {
    // Each text has its own inner vector. When texts grows, the inner vectors are moved and their
    // character buffers stay where they are, so params pointers from earlier calls remain valid.
    texts.emplace_back(text.begin(), text.end());
    texts.back().push_back('\0');
    testing::internal::CaptureStdout();
    ParseScript(texts.back().data());
    return testing::internal::GetCapturedStdout();
  }

  // Deletes the events of the case before, so each case starts empty.
  static void DropEvents(Effect& effect) {
    // The head moves on before the delete, so the list is valid after each step and ends with a
    // null head.
    while (EffectEvent* event = effect.events) {
      effect.events = event->next;
      delete event;
    }
  }

  // Declared before the effects, which are given its address, so it is still alive when they are
  // destroyed.
  std::vector<RenderCall> log;
  RecordingEffect beats{"beats", &log};
  RecordingEffect color{"color", &log};
  std::vector<std::vector<char>> texts;
};

// The keyword matches in any case, and the printed name is the registered one. The third number is
// an end time, so the duration is 2000 - 1000 = 1000.
TEST_F(ParseScriptTest, CommandGivesEventWithRegisteredName) {
  EXPECT_EQ(Parse("@Beats 0 1000 2000\r\n"), "Effet beats\n");
  ASSERT_NE(beats.events, nullptr);
  EXPECT_EQ(beats.events->layer, 0);
  EXPECT_EQ(beats.events->start, 1000);
  EXPECT_EQ(beats.events->duration, 1000);
  // All three numbers are there but nothing follows them, so params is an empty string. Null is
  // kept for a command whose numbers are missing.
  ASSERT_NE(beats.events->params, nullptr);
  EXPECT_STREQ(beats.events->params, "");
}

// Text before the @ is skipped, and a second @ on the same line belongs to the first command's
// params. Only one space after the end time is dropped, so four spaces before pic.jpg leave three.
TEST_F(ParseScriptTest, CasesOfTheScriptSyntax) {
  struct Case {
    const char* text;
    int beatsEvents, colorEvents;
    const char* firstParams;  // params of the first event made, or null
  } cases[] = {
      {"@color 1 0 5000 pic.jpg\r\n", 0, 1, "pic.jpg"},
      {"@color 1 0 5000    pic.jpg\r\n", 0, 1, "   pic.jpg"},
      {"some words @color 0 0 10 1 0 0 1\r\n", 0, 1, "1 0 0 1"},
      {"@beats 0 0 10 5 @color 0 0 10 1 1 1 1\r\n", 1, 0, "5 @color 0 0 10 1 1 1 1"},
      {"no command here\r\n\r\n", 0, 0, nullptr},
      {"@unknown 0 0 10\r\n@\r\n", 0, 0, nullptr},
      {"@beats\r\n", 1, 0, nullptr},  // missing numbers: null params
      {"@beats 2 100 zz\r\n", 1, 0, ""},
  };
  for (const Case& c : cases) {
    DropEvents(beats);
    DropEvents(color);
    Parse(c.text);
    int nb = 0, nc = 0;
    for (EffectEvent* e = beats.events; e; e = e->next) ++nb;
    for (EffectEvent* e = color.events; e; e = e->next) ++nc;
    EXPECT_EQ(nb, c.beatsEvents) << c.text;
    EXPECT_EQ(nc, c.colorEvents) << c.text;
    // No case gives events to both effects, so the list that isn't empty holds the first event
    // made.
    EffectEvent* first = beats.events ? beats.events : color.events;
    if (!first) continue;
    if (c.firstParams)
      EXPECT_STREQ(first->params, c.firstParams) << c.text;
    else
      EXPECT_EQ(first->params, nullptr) << c.text;
  }
}

// Reading stops at the first character that is no digit, and a word reads as 0, so the duration is
// 0 - 12 = -12.
TEST_F(ParseScriptTest, NumbersFollowAtoi) {
  Parse("@beats 3x 12abc word\r\n");
  ASSERT_NE(beats.events, nullptr);
  EXPECT_EQ(beats.events->layer, 3);
  EXPECT_EQ(beats.events->start, 12);
  EXPECT_EQ(beats.events->duration, -12);
}

TEST_F(ParseScriptTest, LinuxLineEndsEndCommandsToo) {
  Parse("@beats 0 0 1000 1 2\n@color 1 500 600 1 0 0 1\n");
  ASSERT_NE(beats.events, nullptr);
  EXPECT_STREQ(beats.events->params, "1 2");
  ASSERT_NE(color.events, nullptr);
  EXPECT_EQ(color.events->layer, 1);
  EXPECT_EQ(color.events->duration, 100);
}

TEST_F(ParseScriptTest, LoadScriptKeepsTheLastByteOfTheFile) {
  TempDir dir;
  // The text has no line end, so the last digit of the params is also the last byte of the file
  // and would be missing if the read came up one short.
  dir.Write("data/script.txt", "@color 0 0 1000 1 0 0 1");
  testing::internal::CaptureStdout();
  char* text = LoadScript();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(color.events, nullptr);
  // The params point into text, so they are compared before it is freed.
  EXPECT_STREQ(color.events->params, "1 0 0 1");
  std::free(text);  // the caller's to free
}

TEST_F(ParseScriptTest, MissingOrEmptyScriptGivesNoEvents) {
  TempDir dir;
  EXPECT_EQ(LoadScript(), nullptr);
  dir.Write("data/script.txt", "");
  EXPECT_EQ(LoadScript(), nullptr);
  EXPECT_EQ(LastEventEnd(), 0);
}

// Numbers at and past the ends of the int range: each is read saturated and
// the duration (end minus start) is computed without overflow.
TEST_F(ParseScriptTest, NumbersPastTheIntLimitsSaturate) {
  // In the first case the true difference, 2147483647 + 1000, lies past INT_MAX and is held there.
  // In the last, the start saturates to INT_MIN and 5 - INT_MIN is again held at INT_MAX.
  struct Case {
    const char* text;
    int layer, start, duration;
  } cases[] = {
      {"@beats 0 -1000 2147483647\r\n", 0, -1000, INT_MAX},
      {"@beats 0 2147483647 -2147483648\r\n", 0, INT_MAX, INT_MIN},
      {"@beats 99999999999 99999999999999 -99999999999999\r\n", INT_MAX, INT_MAX, INT_MIN},
      {"@beats -99999999999 -99999999999 5\r\n", INT_MIN, INT_MIN, INT_MAX},
  };
  for (const Case& c : cases) {
    DropEvents(beats);
    Parse(c.text);
    ASSERT_NE(beats.events, nullptr) << c.text;
    EXPECT_EQ(beats.events->layer, c.layer) << c.text;
    EXPECT_EQ(beats.events->start, c.start) << c.text;
    EXPECT_EQ(beats.events->duration, c.duration) << c.text;
  }
}

// The event is still made when its end is no number: "soon" counts as 0, which gives 0 - 100 =
// -100.
TEST_F(ParseScriptTest, AnEndTimeThatIsNoNumberIsReported) {
  testing::internal::CaptureStderr();
  Parse("@beats 0 100 soon 1 2\r\n@beats 0 100 -5x\r\n");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("\"soon\""), std::string::npos) << errors;
  EXPECT_EQ(errors.find("-5x"), std::string::npos) << errors;  // a number, as far as it goes
  ASSERT_NE(beats.events, nullptr);
  EXPECT_EQ(beats.events->duration, -100);
}

}  // namespace
