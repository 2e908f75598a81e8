// The program's one out-of-memory end.
#include <gtest/gtest.h>

#include "base/out_of_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

TEST(OutOfMemoryDeath, OneLineOnStandardErrorAndStatus2) {
  EXPECT_EXIT(out_of_memory("add_menu_item"), ::testing::ExitedWithCode(2),
              "^fatal error - out of memory in add_menu_item\n$");
  EXPECT_EXIT(out_of_memory(), ::testing::ExitedWithCode(2), "^fatal error - out of memory\n$");
}

// Allocations of the standard library end the same way instead of throwing
// std::bad_alloc past every caller: the handler is in place before main.
TEST(OutOfMemoryDeath, AFailedOperatorNewEndsByTheSameRule) {
  EXPECT_EQ(std::get_new_handler(), out_of_memory_new_handler);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator answers such a request itself";
#else
  auto allocate_too_much = [] {
    std::vector<char> v;
    v.reserve(static_cast<size_t>(PTRDIFF_MAX / 2));  // no machine has that much
    std::fprintf(stderr, "survived %p\n", static_cast<void *>(v.data()));
    std::exit(0);
  };
  EXPECT_EXIT(allocate_too_much(), ::testing::ExitedWithCode(2),
              "^fatal error - out of memory in operator new\n$");
#endif
}

}  // namespace
