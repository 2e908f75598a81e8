#include <gtest/gtest.h>

#include "parse.h"

// Kinds outside 1..8 run no parser and leave empty tables.
TEST(ParseFrontEnd, UnknownKindFails) {
  for (int kind : {0, 9, -1}) {
    EXPECT_EQ(parse_string("a[1]", kind), 0) << kind;
    EXPECT_EQ(parse_nidents, 0);
    EXPECT_EQ(parse_nindex, 0);
  }
}
