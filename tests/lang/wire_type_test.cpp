// Wire-type templates (kind 5): the template codes, which operands the
// grammar allows where, and what a failed parse leaves in parse_code.
#include <string>
#include <vector>

#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using WireType = ResultsTest;

const CodeCase kCases[] = {
    // Named types; the type name never enters the identifier table.
    {"@bus", {}, 1, "{@bus}", {}, ""},
    {"@bus[8]", {}, 1, "{@bus?#;8}", {}, ""},
    {"@bus[n,2*m]", {}, 1, "{@bus?%;00|#;2;%;01;*}", {"n", "m"}, ""},
    {"@n[n]", {}, 1, "{@n?%;00}", {"n"}, ""},
    {"@a[LOWER(n/2),1]", {}, 1, "{@a?%;00;#;2;/;d|#;1}", {"n"}, ""},
    {"@a[MAX(n,1),Sqrt(4)%3]", {}, 1, "{@a?%;00;#;1;a|#;4;q;#;3;m}", {"n"}, ""},
    {"@a[2^(k-1)]", {}, 1, "{@a?#;2;%;00;#;1;-;^}", {"k"}, ""},
    {"@MAX1", {}, 1, "{@MAX1}", {}, ""},
    {"@_x", {}, 1, "{@_x}", {}, ""},
    {"@LOWERx", {}, 1, "{@LOWERx}", {}, ""},
    // Sums, differences and one arithmetic factor per named type.
    {"2*@x[3]+@y", {}, 1, "<#;2>;*;{@x?#;3};+;{@y}", {}, ""},
    {"@a*2*3", {}, 1, "{@a};*;<#;2;#;3;*>", {}, ""},
    {"2*3*@a", {}, 1, "<#;2;#;3;*>;*;{@a}", {}, ""},
    {"@a+2+3", {}, 1, "{@a};+;<#;2>;+;<#;3>", {}, ""},
    {"@a+(2+3)", {}, 1, "{@a};+;<#;2;#;3;+>", {}, ""},
    {"@a-2*@b-c", {}, 1, "{@a};-;<#;2>;*;{@b};-;<%;00>", {"c"}, ""},
    {"@a+@b*2-3*@c", {}, 1, "{@a};+;{@b};*;<#;2>;-;<#;3>;*;{@c}", {}, ""},
    {"@a-MAX(1,w)", {}, 1, "{@a};-;<#;1;%;00;a>", {"w"}, ""},
    {"@a+w/2", {}, 1, "{@a};+;<%;00;#;2;/>", {"w"}, ""},
    {"x*@t[x]", {}, 1, "<%;00>;*;{@t?%;00}", {"x"}, ""},
    {"x*@t[x]", {"n", "x"}, 1, "<%;01>;*;{@t?%;01}", {"n", "x"}, ""},
    {"@a[1]*(2)", {}, 1, "{@a?#;1};*;<#;2>", {}, ""},
    {"(n+1)*@a", {}, 1, "<%;00;#;1;+>;*;{@a}", {"n"}, ""},
    // Characters without a token, comparisons among them, are echoed.
    {"@ a", {}, 1, "{@a}", {}, " "},
    {"@a[n<-1]", {}, 1, "{@a?%;00;#;1;-}", {"n"}, "<"},
    {"@a[<n>]", {}, 1, "{@a?%;00}", {"n"}, "<>"},
    {"@a;+{@b}", {}, 1, "{@a};+;{@b}", {}, ";{}"},
    {"@a[n==1]", {}, 0, kPrevious, {"n"}, "=="},
    // A wire type begins with a named type or a factor multiplied by one.
    {"", {}, 0, kPrevious, {}, ""},
    {"2", {}, 0, kPrevious, {}, ""},
    {"2+3", {}, 0, kPrevious, {}, ""},
    {"2+@x", {}, 0, kPrevious, {}, ""},
    {"-@a", {}, 0, kPrevious, {}, ""},
    {"(@a)", {}, 0, kPrevious, {}, ""},
    {"@a*@b", {}, 0, kPrevious, {}, ""},
    {"@", {}, 0, kPrevious, {}, ""},
    // Failures after a complete wire type leave its template code.
    {"2*@a*3", {}, 0, "<#;2>;*;{@a}", {}, ""},
    {"@a^2", {}, 0, "{@a}", {}, ""},
    {"@a%2", {}, 0, "{@a}", {}, ""},
    {"@a/2", {}, 0, "{@a}", {}, ""},
    {"@a)", {}, 0, "{@a}", {}, ""},
    {"@a[1][2]", {}, 0, "{@a?#;1}", {}, ""},
    {"@a[]", {}, 0, kPrevious, {}, ""},
    {"@a[1,]", {}, 0, kPrevious, {}, ""},
    {"@a[1<2]", {}, 0, kPrevious, {}, "<"},
    // Keywords are no type names; every other spelling is an identifier.
    {"@max", {}, 0, kPrevious, {}, ""},
    {"@Max", {}, 0, kPrevious, {}, ""},
    {"@a[max]", {}, 0, kPrevious, {}, ""},
    {"@a[mAX]", {}, 1, "{@a?%;00}", {"mAX"}, ""},
};

TEST_F(WireType, CaseTable) {
  for (const CodeCase &c : kCases) check(c, PARSE_WIRE_TYPE);
}

TEST_F(WireType, ThirtyTwoIdentifiersAndNoMore) {
  Outcome r = run("@t[" + distinct_idents(32, ",") + "]", PARSE_WIRE_TYPE);
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(parse_nidents, 32);
  std::string code = parse_code;
  r = run("@t[" + distinct_idents(33, ",") + "]", PARSE_WIRE_TYPE);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "Parse Error: Too many Identifiers.\n");
  EXPECT_EQ(parse_nidents, 32);
  EXPECT_EQ(parse_code, code);
}

TEST_F(WireType, NextParseStartsAfresh) {
  EXPECT_EQ(run("@a @b", PARSE_WIRE_TYPE).ok, 0);
  Outcome r = run("@c", PARSE_WIRE_TYPE);
  EXPECT_EQ(r.ok, 1);
  EXPECT_STREQ(parse_code, "{@c}");
  EXPECT_EQ(r.out, "");
}

TEST_F(WireType, LongSumsAndDeepArguments) {
  std::string sum = "@a";
  for (int i = 0; i < 3000; i++) sum += "+@b";
  EXPECT_EQ(run(sum, PARSE_WIRE_TYPE).ok, 1);
  EXPECT_EQ(std::string(parse_code).size(), 4 + 3000 * 7);
  std::string deep = "@a[" + std::string(3000, '(') + "1" + std::string(3000, ')') + "]";
  EXPECT_EQ(run(deep, PARSE_WIRE_TYPE).ok, 1);
  EXPECT_STREQ(parse_code, "{@a?#;1}");
  std::string too_deep = "@a[" + std::string(20000, '(') + "1" + std::string(20000, ')') + "]";
  EXPECT_EQ(run(too_deep, PARSE_WIRE_TYPE).ok, 0);
  EXPECT_STREQ(parse_code, "{@a?#;1}");
}

}  // namespace
