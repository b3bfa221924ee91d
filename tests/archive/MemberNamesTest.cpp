// Member names and shell patterns match as the demo reads names: any letter
// case, "\", "/" and "_" alike.
#include <gtest/gtest.h>

#include "archive/MemberNames.h"

namespace {

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(MemberNames, ShellPatterns) {
  const PatternCase cases[] = {
      {"*.jpg", "PIC_SUNSET.JPG", true},
      {"*.jpg", "pics\\sunset.jpg", true},  // "*" crosses folders
      {"*.jpg", "pic.jpeg", false},
      {"pics/*", "PICS\\deep\\x.sc", true},
      {"pics\\*", "pics/x.sc", true},
      {"scenes_intro.sc", "scenes\\intro.sc", true},
      {"pic?.jpg", "pic1.jpg", true},
      {"pic?.jpg", "pic10.jpg", false},
      {"[a-c]*", "Bite.jpg", true},
      {"[!a-c]*", "bite.jpg", false},
      {"[^a-c]*", "dots.sc", true},
      {"[]x]", "]", true},
      {"[x", "[x", true},  // an open set is an ordinary "["
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*", "", true},
      {"", "a", false},
      {"script.txt", "script.txt.bak", false},
  };
  for (const PatternCase& c : cases)
    EXPECT_EQ(MemberNameMatches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
}

TEST(MemberNames, EqualNames) {
  EXPECT_TRUE(MemberNamesEqual("Scenes/Intro.SC", "scenes\\intro.sc"));
  EXPECT_TRUE(MemberNamesEqual("scenes_intro.sc", "scenes/intro.sc"));
  EXPECT_FALSE(MemberNamesEqual("scenes/intro.sc", "scenes/intro.s"));
  EXPECT_FALSE(MemberNamesEqual("*.sc", "intro.sc"));  // no patterns here
}

}  // namespace
