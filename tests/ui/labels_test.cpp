// Texts drawn beside instances and pins, without a display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/records.h"
#include "ui/draw/draw_rules.h"

namespace {

TEST(InstanceLabel, NameFollowedByTheOrientationMark) {
  // Index o holds the mark expected for orientation o, so orientation 0 adds nothing; the doubled
  // backslashes are C escapes, and each mark holds a single backslash character.
  const char *const marks[] = {"",          " (90->)", " (180)",  " (<-90)",
                               " (^\\v)",   " (<-90^\\v)", " (<\\>)", " (<-90<\\>)"};
  Instance inst{};
  std::strcpy(inst.name, "ADD");
  for (int o = 0; o < 8; ++o) {
    inst.orientation = static_cast<int8_t>(o);
    EXPECT_EQ(instance_label(&inst), std::string("ADD") + marks[o]) << "orientation " << o;
  }
  inst.orientation = 5;
  EXPECT_EQ(instance_label(&inst), "ADD (<-90^\\v)");  // the backslash is a plain character
  // A value outside 0 to 7, above or below, gets no mark: both 8 and -1 give the bare name.
  inst.orientation = 8;
  EXPECT_EQ(instance_label(&inst), "ADD");
  inst.orientation = -1;
  EXPECT_EQ(instance_label(&inst), "ADD");
}

TEST(InstanceLabel, LongestNameIsNotCut) {
  Instance inst{};
  // The value-initialised Instance keeps its last byte zero, so this is the longest terminated
  // name, and the label must hold all of it plus the longest mark.
  std::memset(inst.name, 'x', NAME_LEN - 1);
  inst.orientation = 7;
  EXPECT_EQ(instance_label(&inst), std::string(NAME_LEN - 1, 'x') + " (<-90<\\>)");
}

TEST(PinLabel, Table) {
  const struct {
    const char *name;
    const char *label;
  } cases[] = {
      {"a[3]:b", "b:a"}, {"clk", "clk"}, {"d[0]", "d"},     {"x:", "x"},
      {":y", "y:"},      {"a:b:c", "b:c:a"}, {"", ""}, {"[7]", ""},
      {"q[1]:r[2]", "r[2]:q"},
  };
  // As the cases show, the index in brackets after the first part is dropped, and whatever follows
  // the first colon is moved in front with a colon; an empty part before the colon keeps the
  // colon, an empty part after it drops it.
  for (const auto &c : cases) EXPECT_EQ(pin_label(c.name), c.label) << c.name;
  EXPECT_EQ(pin_label(nullptr), "");
  // No fixed buffer: a very long name comes back whole.
  std::string long_name(5000, 'n');
  EXPECT_EQ(pin_label((long_name + ":s").c_str()), "s:" + long_name);
}

}  // namespace
