// The main of the test programs that link the harness. Such a program starts
// the editor in its own process, once (start_editor), and the editor keeps
// whatever a test left in it: a second test in the same process would find
// the editor running, or another test's state. So, run whole, the program
// runs each test in a process of its own, as CTest does.
#pragma once

namespace harness {

// In the environment of a child that runs one test: it runs that test
// itself, never children of its own.
inline constexpr char kOneTestChild[] = "VORNA_ONE_TEST_CHILD";

// GoogleTest's main, but when more than one test is selected (after
// GoogleTest's own filtering), or one is repeated, and this process is no
// such child, each selected test runs in a child: this program again with the same
// arguments, its filter replaced by the test's exact name, kOneTestChild
// set. The children run one after the other (they share the X server's
// pointer and focus) and print where this process prints; a summary after
// them names the tests that failed, and the status is 1 if any did.
// --gtest_repeat repeats them all, each run in a child of its own;
// --gtest_fail_fast stops after the first failure. One test selected (as
// CTest runs them), --gtest_list_tests and GoogleTest's own death-test
// children run as under GoogleTest's main. Returns the exit status.
int run_each_test_in_its_own_process(int argc, char **argv);

}  // namespace harness
