// The rules for typed names and texts, without a display.
#include <gtest/gtest.h>

#include "edit/typed_names.h"
#include "lang/parse.h"

#include <string>

namespace {

// Each case gives a typed text, then what should remain after only the leading blanks are dropped,
// then after blanks at both ends are dropped. A tab counts as a blank, a blank inside "a b" stays,
// and an all-blank or empty text gives "".
TEST(TypedNames, BlanksAtTheEnds) {
  struct Case {
    const char *typed, *leading, *outer;
  };
  for (const Case &c : {Case{"buf", "buf", "buf"}, Case{"  buf \t", "buf \t", "buf"}, Case{" \t ", "", ""},
                        Case{"", "", ""}, Case{"a b", "a b", "a b"}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(without_leading_blanks(c.typed), c.leading);
    EXPECT_EQ(without_outer_blanks(c.typed), c.outer);
  }
}

// An empty why means the name is accepted. Characters that cannot be shown are written as a
// backslash and three octal digits, both inside the quoted name and in the quoted character.
TEST(TypedNames, RefusalsSayWhyAndShowTheNameVisibly) {
  struct Case {
    std::string name;
    int kind;
    std::string why;  // "" for a name that may be used
  };
  // Seventy-nine characters are the most a name may hold, so long79 is accepted and long80 is one
  // too many.
  const std::string long80(80, 'n'), long79(79, 'n');
  const Case cases[] = {
      {"reg[n]", PARSE_SCHEMATIC_PARAMS, ""},
      {"adder[8]", PARSE_SCHEMATIC_PARAMS, ""},
      {"reg[n+1,MAX(w,2)]", PARSE_INSTANCE_NAME, ""},
      {long79, PARSE_INSTANCE_NAME, ""},
      {"inv!", PARSE_SCHEMATIC_PARAMS, "New Name \"inv!\" holds the Character '!', which a Name cannot hold\n"},
      {"inv!", PARSE_INSTANCE_NAME, "New Name \"inv!\" holds the Character '!', which a Name cannot hold\n"},
      {"buf ", PARSE_SCHEMATIC_PARAMS, "New Name \"buf \" holds the Character ' ', which a Name cannot hold\n"},
      {"\001inv", PARSE_SCHEMATIC_PARAMS,
       "New Name \"\\001inv\" holds the Character '\\001', which a Name cannot hold\n"},
      {long80, PARSE_INSTANCE_NAME, "New Name \"" + long80 + "\" is too long (at most 79 Characters)\n"},
      // The character is told first: no control character reaches a message.
      {long80 + "\033", PARSE_SCHEMATIC_PARAMS,
       "New Name \"" + long80 + "\\033\" holds the Character '\\033', which a Name cannot hold\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The whole message is compared, its final newline included, so any change to the wording
    // fails here.
    EXPECT_EQ(typed_name_refusal(c.name, c.kind), c.why);
  }
}

}  // namespace
