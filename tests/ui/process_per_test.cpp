// Runs each test of a whole run in a process of its own; see
// process_per_test.h.
#include "tests/ui/process_per_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace harness {

namespace {

// The words the program was started with, before GoogleTest took its flags
// out of them.
std::vector<std::string> &program_words() {
  static std::vector<std::string> words;
  return words;
}

// Whether a word gives GoogleTest's flag `name` a value, in any of the
// spellings that GoogleTest accepts ("--gtest_filter=", "-gtest-filter=",
// "/gtest_filter=").
bool is_flag(const std::string &word, const std::string &name) {
  size_t at = word.find_first_not_of("-/");
  if (at == std::string::npos || at > 2) return false;
  return word.compare(at, name.size() + 7, "gtest_" + name + "=") == 0 ||
         word.compare(at, name.size() + 7, "gtest-" + name + "=") == 0;
}

// "Suite.Name" of every test that GoogleTest selected, in the order in
// which it would run them (shuffled when asked).
std::vector<std::string> selected_tests(const ::testing::UnitTest &unit) {
  std::vector<std::string> names;
  for (int i = 0; i < unit.total_test_suite_count(); i++) {
    const ::testing::TestSuite *suite = unit.GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); j++) {
      const ::testing::TestInfo *info = suite->GetTestInfo(j);
      if (info->should_run()) names.push_back(std::string(info->test_suite_name()) + "." + info->name());
    }
  }
  return names;
}

// How a child ended: "" for a pass, else what went wrong.
std::string verdict(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return "killed by signal " + std::to_string(WTERMSIG(status)) + ", " + strsignal(WTERMSIG(status));
}

// Runs this program again for the one test, once, and waits for its end.
// The child writes to this process's standard output and error.
std::string run_child(const std::string &test) {
  std::vector<std::string> words;
  for (const std::string &word : program_words())
    if (!is_flag(word, "filter") && !is_flag(word, "repeat")) words.push_back(word);
  words.push_back("--gtest_filter=" + test);
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return std::string("cannot fork: ") + std::strerror(errno);
  if (pid == 0) {
    setenv(kOneTestChild, "1", 1);
    execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "cannot run /proc/self/exe: %s\n", std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::string("cannot wait for the child: ") + std::strerror(errno);
  }
  return verdict(status);
}

const char *tests_word(size_t n) { return n == 1 ? "test" : "tests"; }

// Runs each test in a child, all of them as often as --gtest_repeat says
// (a repeat in one child would find the editor running), then says what
// failed; the exit status.
int run_children(const std::vector<std::string> &tests) {
  auto start = std::chrono::steady_clock::now();
  const int repeat = GTEST_FLAG_GET(repeat);
  std::vector<std::string> failed;
  size_t ran = 0;
  bool stop = false;
  for (int round = 1; !stop && (repeat < 0 || round <= repeat); round++) {
    if (repeat != 1) std::printf("\nRepeating all tests (iteration %d) . . .\n\n", round);
    for (size_t i = 0; i < tests.size() && !stop; i++) {
      std::string how = run_child(tests[i]);
      ran++;
      if (how.empty()) continue;
      failed.push_back(tests[i] + " (" + how + ")");
      std::printf("[  FAILED  ] %s\n", failed.back().c_str());
      stop = GTEST_FLAG_GET(fail_fast);
    }
  }
  const size_t all = tests.size() * static_cast<size_t>(repeat < 0 ? 0 : repeat);
  long ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  std::printf("\n[==========] %zu %s ran, each in a process of its own. (%ld ms total)\n", ran, tests_word(ran), ms);
  std::printf("[  PASSED  ] %zu %s.\n", ran - failed.size(), tests_word(ran - failed.size()));
  if (ran < all) std::printf("[  SKIPPED ] %zu %s, after a failure.\n", all - ran, tests_word(all - ran));
  if (!failed.empty()) {
    std::printf("[  FAILED  ] %zu %s, listed below:\n", failed.size(), tests_word(failed.size()));
    for (const std::string &f : failed) std::printf("[  FAILED  ] %s\n", f.c_str());
  }
  std::fflush(nullptr);
  return failed.empty() ? 0 : 1;
}

// At the start of the run, once GoogleTest has selected the tests: with
// more than one run of a test to come, the children run them and this
// process ends with their verdict, before it runs any test itself.
class EachTestInItsOwnProcess : public ::testing::EmptyTestEventListener {
  void OnTestIterationStart(const ::testing::UnitTest &unit, int) override {
    std::vector<std::string> tests = selected_tests(unit);
    if (tests.empty() || (tests.size() == 1 && GTEST_FLAG_GET(repeat) == 1)) return;
    int status = run_children(tests);
    std::exit(status);
  }
};

}  // namespace

int run_each_test_in_its_own_process(int argc, char **argv) {
  program_words().assign(argv, argv + argc);
  ::testing::InitGoogleTest(&argc, argv);
  if (std::getenv(kOneTestChild) == nullptr) {
    // Appended after GoogleTest's printer, which has said which tests run.
    ::testing::UnitTest::GetInstance()->listeners().Append(new EachTestInItsOwnProcess);
  }
  return RUN_ALL_TESTS();
}

}  // namespace harness

int main(int argc, char **argv) { return harness::run_each_test_in_its_own_process(argc, argv); }
