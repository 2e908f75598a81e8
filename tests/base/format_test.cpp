// visible_text: what the designer typed, as a message shows it.
#include <gtest/gtest.h>

#include <string>

#include "base/format.h"

namespace {

TEST(VisibleText, EscapesWhatCannotBeShown) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"", ""},
      {"adder[n] <w>,3", "adder[n] <w>,3"},  // printable ASCII as it is
      {"inv!\"~", "inv!\"~"},
      {std::string("\001inv"), "\\001inv"},
      {"a\tb\nc\r", "a\\011b\\012c\\015"},
      {"\x7f", "\\177"},
      {"\xc3\xa4", "\\303\\244"},
      {"a\\001", "a\\\\001"},  // a typed backslash is told from an escape
  };
  for (const Case &c : cases) EXPECT_EQ(visible_text(c.text), c.shown) << c.shown;
}

}  // namespace
