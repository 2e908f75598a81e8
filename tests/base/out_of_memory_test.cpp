// The program's one out-of-memory end.
#include <gtest/gtest.h>

#include "base/out_of_memory.h"

namespace {

TEST(OutOfMemoryDeath, OneLineOnStandardErrorAndStatus2) {
  EXPECT_EXIT(out_of_memory("add_menu_item"), ::testing::ExitedWithCode(2),
              "^fatal error - out of memory in add_menu_item\n$");
  EXPECT_EXIT(out_of_memory(), ::testing::ExitedWithCode(2), "^fatal error - out of memory\n$");
}

}  // namespace
