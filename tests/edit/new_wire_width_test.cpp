// The width a new wire gets, without a display: from its picks, or typed
// and checked against the parameters of the design being edited.
#include <gtest/gtest.h>

#include <string>

#include "edit/new_wire_width.h"
#include "edit/point_picks.h"
#include "lang/parse.h"
#include "tests/edit/test_schematic.h"

namespace {

TEST(NewWireWidth, ConstantsOfZeroOrLess) {
  struct Case {
    const char *text;
    bool nonpositive;
  };
  const Case cases[] = {
      {"0", true},    {"3-5", true},   {"2-2", true}, {"1", false},
      {"4", false},   {"n", false},    {"n-n", false},  // a parameter: not a constant
      {"@bus", false}, {"2*@word[4]", false},          // wire types
      {"", false},    {"+", false},                    // not a width at all
      {"1/0", false}, {"99999999999999999999999", false},  // no number at all
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(nonpositive_constant(c.text), c.nonpositive);
  }
}

TEST(NewWireWidth, FromTheEndPickElseTheStart) {
  struct Case {
    const char *e, *s;  // NULL: no pick
    const char *width;
  };
  const Case cases[] = {
      {"2", "4", "2"},
      {"", "4", "4"},
      {"0", "4", "4"},  // a width of 0 is passed over
      {"3-5", "", ""},
      {"0", "1-1", ""},
      {"1/0", "4", "4"},  // so is a constant that is no number
      {"n+1", "4", "n+1"},
      {"", "", ""},
      {nullptr, "8", "8"},
      {"8", nullptr, "8"},
      {nullptr, nullptr, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.e ? c.e : "(none)") << " / " << (c.s ? c.s : "(none)"));
    PickRecord e, s;
    if (c.e != nullptr) e.width = c.e;
    if (c.s != nullptr) s.width = c.s;
    EXPECT_EQ(width_from_picks(c.e != nullptr ? &e : nullptr, c.s != nullptr ? &s : nullptr), c.width);
  }
}

TEST(NewWireWidth, TypedWidthsOfTheDesign) {
  struct Case {
    const char *design;  // the schematic's name
    const char *typed;
    bool accepted;
    std::string output;
  };
  const char *const not_constant = "! Error !   You must specify an integer value or a constant wiretype.\n";
  const char *const not_positive = "! Error !   The Width must be greater than 0.\n";
  const std::string no_number = "! Error !   The Width cannot be evaluated to an integer.\n";
  const Case cases[] = {
      {"top", "1", true, ""},
      {"top", "4", true, ""},
      {"top", "@bus", true, ""},
      {"top", "0", false, not_positive},
      {"top", "2-5", false, not_positive},
      {"top", "1/2", false, not_positive},  // cut toward zero
      {"top", "5/2", true, ""},
      // Constants that are no number at all.
      {"top", "99999999999999999999999", false,
       "Eval Code: Number 99999999999999999999999 out of range\n" + no_number},
      {"top", "1/0", false, no_number},
      {"top", "0/0", false, no_number},
      {"top", "2^40", false, no_number},
      {"reg[n]", "1/0", false, no_number},
      {"reg[n]", "1/(n-4)", true, ""},  // its value is known only when n is
      {"top", "n", false, not_constant},
      {"", "n+1", false, not_constant},  // an unnamed design has no parameters
      {"reg[n]", "n+1", true, ""},
      {"reg[n]", "2*n", true, ""},
      {"reg[n]", "m", false, "! Error !   You only may use the parameters of the schematic.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.design << ": " << c.typed);
    TestSchematic design(c.design);
    // Whatever schematic name was parsed last, the design's own counts.
    parse_string("add[m,k]", PARSE_SCHEMATIC_PARAMS);
    testing::internal::CaptureStdout();
    bool accepted = width_accepted(design.tn, c.typed);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(printed, c.output);
  }
}

}  // namespace
