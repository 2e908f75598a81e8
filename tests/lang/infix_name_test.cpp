// Instance names rendered as infix text (kind 8): base name, one normalised
// infix text per argument, the identifier table, and the syntax errors.
#include <string>
#include <vector>

#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using InfixName = ResultsTest;

// Rows are checked from reset results against parse_base_name. Kind 8 copies each argument back as
// text, lowering function names, writing % as mod and dropping blanks, which are echoed to
// standard output instead. A failing row leaves the base name at kPrevious but keeps whatever
// arguments and identifiers were stored before the error, such as 1 for a[1 or b^c for the chained
// power. The a[m+n] row keeps n from the schematic parse s[n] before it, so m becomes identifier
// 1.
const NameCase kCases[] = {
    {"add", 1, "add", {}, {}},
    {"a[1+b]", 1, "a", {"1+b"}, {"b"}},
    {"a[x%2==0]", 1, "a", {"x mod 2==0"}, {"x"}},
    {"a[LOWER(n/2),Max(a,b)]", 1, "a", {"lower(n/2)", "max(a,b)"}, {"n", "a", "b"}},
    {"a[SQRT(Log(8))]", 1, "a", {"sqrt(log(8))"}, {}},
    {"a[Upper(1)-min(2,3)!=MIN(4,5)]", 1, "a", {"upper(1)-min(2,3)!=min(4,5)"}, {}},
    {"a[1 >= 2]", 1, "a", {"1>=2"}, {}, "  "},
    {"a[1<2<3]", 1, "a", {"1<2<3"}, {}},
    {"a[1<=2>3==4]", 1, "a", {"1<=2>3==4"}, {}},
    {"a[0007]", 1, "a", {"0007"}, {}},
    {"a[x,x]", 1, "a", {"x", "x"}, {"x"}},
    {"a[abcdefgh]", 1, "a", {"abcdefgh"}, {"abcdefgh"}},
    {"a[2^k*3/w]", 1, "a", {"2^k*3/w"}, {"k", "w"}},
    {"a[LOWERx,lOWER]", 1, "a", {"LOWERx", "lOWER"}, {"LOWERx", "lOWER"}},
    {":x[:y]", 1, ":x", {":y"}, {":y"}},
    {"a[m+n]", 1, "a", {"m+n"}, {"n", "m"}, "", "s[n]", PARSE_SCHEMATIC_PARAMS, true},
    // The grouping of the input stays in the text.
    {"a[(a+b)*c]", 1, "a", {"(a+b)*c"}, {"a", "b", "c"}},
    {"a[a+b*c]", 1, "a", {"a+b*c"}, {"a", "b", "c"}},
    {"a[((1)),(x<2)]", 1, "a", {"((1))", "(x<2)"}, {"x"}},
    // Stray characters, the newline among them, are echoed.
    {"x\n", 1, "x", {}, {}, "\n"},
    {"a[x\t]", 1, "a", {"x"}, {"x"}, "\t"},
    {"a[x;y]", 0, kPrevious, {"x"}, {"x"}, ";"},
    // Syntax errors: no references in angle brackets, no unary minus, no "@".
    {"", 0, kPrevious, {}, {}},
    {"<x>", 0, kPrevious, {}, {}},
    {"a[<x>]", 0, kPrevious, {}, {}},
    {"a[1==<x>]", 0, kPrevious, {}, {}},
    {"a[b^c^d]", 0, kPrevious, {"b^c"}, {"b", "c"}},
    {"a[-1]", 0, kPrevious, {}, {}},
    {"@", 0, kPrevious, {}, {}},
    {"a[@b]", 0, kPrevious, {}, {}},
    {"a@", 0, "a", {}, {}},
    {"a b", 0, "a", {}, {}, " "},
    {"a[1", 0, kPrevious, {"1"}, {}},
    {"a[1][2]", 0, "a", {"1"}, {}},
    {"a[]", 0, kPrevious, {}, {}},
    {"a[max(1,2,3)]", 0, kPrevious, {}, {}},
    {"lower[1]", 0, kPrevious, {}, {}},
    {"a[lower]", 0, kPrevious, {}, {}},
};

// Instance names store their base in parse_base_name, not in parse_base_name2.
TEST_F(InfixName, CaseTable) {
  for (const NameCase &c : kCases) check(c, PARSE_INFIX_NAME, &parse_base_name);
}

TEST_F(InfixName, ThirtyTwoArgumentsAndNoMore) {
  // distinct_idents with a comma gives 32 arguments, v0 to v31, filling the parameter list
  // exactly.
  Outcome r = run("a[" + distinct_idents(32, ",") + "]", PARSE_INFIX_NAME);
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(parse_nindex, 32);
  EXPECT_STREQ(parse_index[31], "v31");

  reset_results();
  std::string args = "1";
  // With the leading 1 this builds 33 numeric arguments, 1,1,2,...,32. The 33rd overflows, the
  // first 32 stay, and the base name is never written.
  for (int i = 1; i < 33; i++) args += "," + std::to_string(i);
  r = run("a[" + args + "]", PARSE_INFIX_NAME);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "Parse Error: Too many Parameters.\n");
  EXPECT_EQ(parse_nindex, 32);
  EXPECT_STREQ(parse_base_name, kPrevious);
}

TEST_F(InfixName, ThirtyTwoIdentifiersAndNoMore) {
  // 33 distinct identifiers in a single argument overflow the identifier table before that
  // argument completes, so no parameter is stored.
  Outcome r = run("a[" + distinct_idents(33, "+") + "]", PARSE_INFIX_NAME);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "Parse Error: Too many Identifiers.\n");
  EXPECT_EQ(parse_nidents, 32);
  EXPECT_EQ(parse_nindex, 0);
}

TEST_F(InfixName, NextParseStartsAfresh) {
  // The failed parse's echo of the blank is discarded; the next parse must start from empty tables
  // and print nothing.
  EXPECT_EQ(run("a[1 2]", PARSE_INFIX_NAME).ok, 0);
  Outcome r = run("b[3]", PARSE_INFIX_NAME);
  EXPECT_EQ(r.ok, 1);
  EXPECT_STREQ(parse_base_name, "b");
  EXPECT_EQ(params(), std::vector<std::string>{"3"});
  EXPECT_EQ(r.out, "");
}

TEST_F(InfixName, DeepNesting) {
  std::string deep = "a[" + std::string(3000, '(') + "1" + std::string(3000, ')') + "]";
  EXPECT_EQ(run(deep, PARSE_INFIX_NAME).ok, 1);
  // The stored argument keeps every parenthesis. At 3000 levels, deep is 6004 characters, and
  // substr(2, 6001) drops only the leading a[ and the closing bracket.
  EXPECT_EQ(params(), std::vector<std::string>{deep.substr(2, deep.size() - 3)});
  std::string too_deep = "a[" + std::string(20000, '(') + "1" + std::string(20000, ')') + "]";
  // 20000 levels exceed the parser stack, which ends the parse as a failure.
  EXPECT_EQ(run(too_deep, PARSE_INFIX_NAME).ok, 0);
}

}  // namespace
