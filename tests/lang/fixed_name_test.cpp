// Fixed names (kind 3): base name and plain parameter texts.
#include "parse_cases.h"

namespace {

using parse_cases::Case;
using parse_cases::items;
using parse_cases::kPrev;
using parse_cases::list_of;

std::string num(int i) { return std::to_string(i + 1); }

class FixedName : public testing::Test {
 protected:
  void TearDown() override { parse_cases::release_results(); }
};

TEST_F(FixedName, Table) {
  const std::string long_name(40000, 'L');
  const std::vector<Case> cases = {
      // Forms of a fixed name.
      {"abc", 1, "abc", {}, {}},
      {"abc[1,2]", 1, "abc", {"1", "2"}, {}},
      {"[1,2]", 1, nullptr, {"1", "2"}, {}},
      {"1,2", 1, nullptr, {"1", "2"}, {}},
      {"5", 1, nullptr, {"5"}, {}},
      {"<a>", 1, nullptr, {"a"}, {}},
      {"a[<b>,3]", 1, "a", {"b", "3"}, {}},
      {"a[01]", 1, "a", {"01"}, {}},
      {"a_9[<B_1>]", 1, "a_9", {"B_1"}, {}},
      // Syntax errors leave what was written before the error.
      {"", 0, kPrev, {}, {}},
      {"a[]", 0, kPrev, {}, {}},
      {"a[x]", 0, kPrev, {}, {}},
      {"a[<1>]", 0, kPrev, {}, {}},
      {"a[1", 0, kPrev, {"1"}, {}},
      {"a[1,<b>,c]", 0, kPrev, {"1", "b"}, {}},
      {"a[1]x", 0, "a", {"1"}, {}},
      {"12ab", 0, nullptr, {"12"}, {}},
      {"a b", 0, "a", {}, {}, " "},
      {"[1]]", 0, nullptr, {"1"}, {}},
      {"x[1]", 1, "x", {"1"}, {}},
      {"a[1", 0, "x", {"1"}, {}, "", "x[1]"},
      // Characters that begin no token are echoed and skipped.
      {"a[-1]", 1, "a", {"1"}, {}, "-"},
      {"a [1, 2]", 1, "a", {"1", "2"}, {}, "  "},
      {"a\t[1]\n", 1, "a", {"1"}, {}, "\t\n"},
      {"a.b+c", 0, "a", {}, {}, "."},
      {"   ", 0, kPrev, {}, {}, "   "},
      {"a\xc3\xa4[\x80 7]", 1, "a", {"7"}, {}, "\xc3\xa4\x80 "},
      // A token longer than the scanner's first buffer.
      {long_name + "[1]", 1, long_name.c_str(), {"1"}, {}},
      // Numbers are passed on as written but must fit 32 bits.
      {"a[2147483647]", 1, "a", {"2147483647"}, {}},
      {"a[0002147483647]", 1, "a", {"0002147483647"}, {}},
      {"a[2147483648]", 0, kPrev, {}, {}},
      {"a[1,99999999999999999999]", 0, kPrev, {"1"}, {}},
      {"4294967296", 0, kPrev, {}, {}},
      // A parse that stopped early leaves nothing for the next one.
      {"c[2]", 1, "c", {"2"}, {}, "", "a b[9]"},
      {"c[2]", 1, "c", {"2"}, {}, "", "a[1]]]"},
      {"c", 1, "c", {}, {}, "", "q[1]"},
      // No identifiers: parse_string clears the table, keep leaves it.
      {"a[1]", 1, "a", {"1"}, {}, "", "s[n,m]", 2},
      {"a[1]", 1, "a", {"1"}, {"n", "m"}, "", "s[n,m]", 2, true},
      // The 32-entry limit.
      {list_of("a", 32, num), 1, "a", items(32, num), {}},
      {list_of("a", 33, num), 0, kPrev, items(32, num), {},
       "Parse Error: Too many Parameters.\n"},
      {list_of("", 33, [](int i) { return "<p" + std::to_string(i) + ">"; }),
       0, kPrev, items(32, [](int i) { return "p" + std::to_string(i); }), {},
       "Parse Error: Too many Parameters.\n"},
  };
  for (const Case &c : cases) parse_cases::run(c, 3, &parse_base_name2);
}

TEST_F(FixedName, ParserResults) {
  std::string too_many = list_of("a", 33, num);
  struct { const char *text; int result; } cases[] = {
      {"a[1,2]", 0}, {"a[", 1}, {"", 1}, {too_many.c_str(), -1},
  };
  for (const auto &c : cases) {
    parse_cases::reset_results();
    testing::internal::CaptureStdout();
    scan_input = c.text;
    EXPECT_EQ(fd_run(), c.result) << c.text;
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace
