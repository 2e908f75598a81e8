// Fixed names (kind 3): base name and plain parameter texts.
#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using FixedName = ResultsTest;

// Parameter i as 1-based digits.
std::string from_one(int i) { return std::to_string(i + 1); }

TEST_F(FixedName, Table) {
  const std::string long_name(40000, 'L');
  const std::vector<NameCase> cases = {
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
      {"", 0, kPrevious, {}, {}},
      {"a[]", 0, kPrevious, {}, {}},
      {"a[x]", 0, kPrevious, {}, {}},
      {"a[<1>]", 0, kPrevious, {}, {}},
      {"a[1", 0, kPrevious, {"1"}, {}},
      {"a[1,<b>,c]", 0, kPrevious, {"1", "b"}, {}},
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
      {"   ", 0, kPrevious, {}, {}, "   "},
      {"a\xc3\xa4[\x80 7]", 1, "a", {"7"}, {}, "\xc3\xa4\x80 "},
      // A token longer than the scanner's first buffer.
      {long_name + "[1]", 1, long_name.c_str(), {"1"}, {}},
      // Numbers are passed on as written but must fit 32 bits.
      {"a[2147483647]", 1, "a", {"2147483647"}, {}},
      {"a[0002147483647]", 1, "a", {"0002147483647"}, {}},
      {"a[2147483648]", 0, kPrevious, {}, {}},
      {"a[1,99999999999999999999]", 0, kPrevious, {"1"}, {}},
      {"4294967296", 0, kPrevious, {}, {}},
      // A parse that stopped early leaves nothing for the next one.
      {"c[2]", 1, "c", {"2"}, {}, "", "a b[9]"},
      {"c[2]", 1, "c", {"2"}, {}, "", "a[1]]]"},
      {"c", 1, "c", {}, {}, "", "q[1]"},
      // No identifiers: parse_string clears the table, keep leaves it.
      {"a[1]", 1, "a", {"1"}, {}, "", "s[n,m]", 2},
      {"a[1]", 1, "a", {"1"}, {"n", "m"}, "", "s[n,m]", 2, true},
      // The 32-entry limit.
      {list_of("a", 32, from_one), 1, "a", items(32, from_one), {}},
      {list_of("a", 33, from_one), 0, kPrevious, items(32, from_one), {},
       "Parse Error: Too many Parameters.\n"},
      {list_of("", 33, [](int i) { return "<p" + std::to_string(i) + ">"; }),
       0, kPrevious, items(32, [](int i) { return "p" + std::to_string(i); }), {},
       "Parse Error: Too many Parameters.\n"},
  };
  for (const NameCase &c : cases) check(c, PARSE_FIXED_NAME, &parse_base_name2);
}

}  // namespace
