// The main of the editor's test programs (process_per_test.h), run on a
// program of three tests: run whole, each test runs in a process of its
// own, each repeat too, a crash is named in the summary and the rest still
// run; one test selected, a listing, or the child's mark in the
// environment leave the tests in the program's own process.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Output {
  int status = -1;
  std::string text;
};

// Runs the probe through the shell with these words before it (variables)
// and after it (arguments), its standard error with its output.
Output run_probe(const std::string &env, const std::string &args) {
  std::string command = env + " " VORNA_BIN_DIR "/process_per_test_probe " + args + " 2>&1";
  Output out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.text.append(buf, n);
  int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// The processes that the probe's tests said they ran in.
std::set<std::string> processes(const std::string &text) {
  std::set<std::string> pids;
  const std::string mark = "probe: process ";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    size_t from = at + mark.size();
    pids.insert(text.substr(from, text.find(',', from) - from));
  }
  return pids;
}

TEST(ProcessPerTest, RunsEachSelectedTestInAProcessOfItsOwn) {
  struct Case {
    const char *what, *env, *args;
    int status;
    size_t processes;  // in which the probe's tests ran
    std::vector<std::string> shown, not_shown;
  };
  const std::string own = "each in a process of its own";
  const Case cases[] = {
      {"run whole", "", "", 0, 3, {"3 tests ran, " + own, "[  PASSED  ] 3 tests."}, {"Failure"}},
      {"a crash", "PROBE_CRASH=1", "", 1, 3,
       {"3 tests ran, " + own, "[  PASSED  ] 2 tests.", "[  FAILED  ] 1 test, listed below:",
        "[  FAILED  ] Probe.Crashes (killed by signal 6, Aborted)", "Probe.Last"},
       {"[  FAILED  ] Probe.First", "[  FAILED  ] Probe.Last"}},
      {"a crash, failing fast", "PROBE_CRASH=1", "--gtest_fail_fast", 1, 2,
       {"2 tests ran, " + own, "[  SKIPPED ] 1 test, after a failure."}, {"Probe.Last"}},
      {"a filter of two", "", "--gtest_filter=Probe.First:Probe.Last", 0, 2, {"2 tests ran, " + own},
       {"Probe.Crashes"}},
      {"repeated", "", "--gtest_repeat=2", 0, 6, {"(iteration 2)", "6 tests ran, " + own}, {"Failure"}},
      {"one test repeated", "", "--gtest_filter=Probe.Last --gtest_repeat=2", 0, 2, {"2 tests ran, " + own},
       {"Failure"}},
      {"one test", "PROBE_CRASH=1", "--gtest_filter=Probe.First", 0, 1, {"[  PASSED  ] 1 test."}, {own}},
      {"the listing", "", "--gtest_list_tests", 0, 0, {"Probe.\n  First\n  Crashes\n  Last\n"}, {own}},
      {"the child's mark", "VORNA_ONE_TEST_CHILD=1", "--gtest_filter=Probe.First:Probe.Last", 1, 1,
       {"a test ran in this process before"}, {own}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Output out = run_probe(c.env, c.args);
    EXPECT_EQ(out.status, c.status) << out.text;
    EXPECT_EQ(processes(out.text).size(), c.processes) << out.text;
    for (const std::string &s : c.shown) EXPECT_NE(out.text.find(s), std::string::npos) << s << "\n" << out.text;
    for (const std::string &s : c.not_shown) EXPECT_EQ(out.text.find(s), std::string::npos) << s << "\n" << out.text;
  }
}

}  // namespace
