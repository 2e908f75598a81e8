// Three tests for process_per_test_test, which runs this program: each says
// which process it ran in and how many tests ran there before it; one
// crashes when PROBE_CRASH is set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int tests_here = 0;

void report() {
  tests_here++;
  std::printf("probe: process %d, test %d there\n", static_cast<int>(getpid()), tests_here);
  std::fflush(stdout);  // before a crash
  EXPECT_EQ(tests_here, 1) << "a test ran in this process before";
}

TEST(Probe, First) { report(); }

TEST(Probe, Crashes) {
  report();
  if (std::getenv("PROBE_CRASH") != nullptr) std::abort();
}

TEST(Probe, Last) { report(); }

}  // namespace
