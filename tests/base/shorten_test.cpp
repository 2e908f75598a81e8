// Texts shortened to fit a width, measured in characters or in a
// proportional measure, without a display.
#include <gtest/gtest.h>

#include "base/shorten.h"

#include <string>
#include <vector>

namespace {

long characters(const std::string &s) { return static_cast<long>(s.size()); }

// A proportional font in small: "W" three units wide, "." one, the rest two.
long proportional(const std::string &s) {
  long w = 0;
  for (char c : s) w += c == 'W' ? 3 : c == '.' ? 1 : 2;
  return w;
}

TEST(ShortenLine, KeepsALineThatFitsAndShortensTheMiddleOfOneThatDoesNot) {
  struct Case {
    std::string line;
    long max;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"", 0, ""},
      {"abcdef", 6, "abcdef"},    // exactly as wide as the room
      {"abcdef", 100, "abcdef"},
      {"abcdefg", 6, "ab...g"},   // the start gets the odd character
      {"abcdefgh", 7, "ab...gh"},
      {"abcdef", 4, "a..."},
      {"abcdef", 3, "..."},
      {"abcdef", 1, "..."},       // nothing but the mark
  };
  for (const Case &c : cases) {
    EXPECT_EQ(shorten_line_to_width(c.line, c.max, characters), c.expected) << c.line << " in " << c.max;
  }
}

TEST(ShortenLine, ALongLineKeepsItsBothEndsAndFillsTheRoom) {
  std::string name(8000, 'x');
  std::string line = "New Name \"" + name + "\" is too long (at most 79 Characters)";
  std::string shown = shorten_line_to_width(line, 120, characters);
  EXPECT_EQ(shown.size(), 120u);
  EXPECT_EQ(shown.substr(0, 15), "New Name \"xxxxx");
  const std::string end = "xx\" is too long (at most 79 Characters)";
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
  EXPECT_NE(shown.find("x...x"), std::string::npos);
}

TEST(ShortenLine, AProportionalMeasureFillsTheRoomAsFarAsItCan) {
  std::string line = "WWWWWWWWWWiiiiiiiiii";  // 30 + 20
  for (long max = 3; max < 50; ++max) {
    std::string shown = shorten_line_to_width(line, max, proportional);
    EXPECT_LE(proportional(shown), max) << shown;
    // One more character kept would not fit any more.
    size_t kept = shown.size() - 3;
    size_t tail = (kept + 1) / 2, head = kept + 1 - tail;
    std::string longer = line.substr(0, head) + "..." + line.substr(line.size() - tail);
    EXPECT_GT(proportional(longer), max) << shown;
  }
}

TEST(ShortenText, ShortensEachLineOnItsOwnAndKeepsTheLineBreaks) {
  EXPECT_EQ(shorten_text_to_width("short\n0123456789abc\n\nend\n", 8, characters), "short\n012...bc\n\nend\n");
  EXPECT_EQ(shorten_text_to_width("Save Changes to top\n", 100, characters), "Save Changes to top\n");
  EXPECT_EQ(shorten_text_to_width("", 5, characters), "");
}

}  // namespace
