// Wire-width expressions (kind 4): the code texts, the identifier numbering
// and what a failed parse leaves in parse_code.
#include <string>
#include <vector>

#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using WidthExpr = ResultsTest;

const CodeCase kCases[] = {
    // Numbers and identifiers.
    {"5", {}, 1, "#;5", {}, ""},
    {"007", {}, 1, "#;007", {}, ""},
    {"w", {}, 1, "%;00", {"w"}, ""},
    {"w", {"n", "w"}, 1, "%;01", {"n", "w"}, ""},
    {"m+k", {"n", "m"}, 1, "%;01;%;02;+", {"n", "m", "k"}, ""},
    {"A+a", {}, 1, "%;00;%;01;+", {"A", "a"}, ""},
    {"_x1+x_", {}, 1, "%;00;%;01;+", {"_x1", "x_"}, ""},
    {"99999999999999999999", {}, 1, "#;99999999999999999999", {}, ""},
    // Operators, precedence and grouping.
    {"MAX(a,2)-1", {}, 1, "%;00;#;2;a;#;1;-", {"a"}, ""},
    {"lower(a)+Upper(b)*log(k)^sqrt(d)", {}, 1, "%;00;d;%;01;u;%;02;l;%;03;q;^;*;+",
     {"a", "b", "k", "d"}, ""},
    {"a-b-c", {}, 1, "%;00;%;01;-;%;02;-", {"a", "b", "c"}, ""},
    {"a<b<c", {}, 1, "%;00;%;01;s;%;02;s", {"a", "b", "c"}, ""},
    {"a==b!=c<=d>=e>f", {}, 1, "%;00;%;01;e;%;02;n;%;03;v;%;04;w;%;05;g",
     {"a", "b", "c", "d", "e", "f"}, ""},
    {"a%b/c*d", {}, 1, "%;00;%;01;m;%;02;/;%;03;*", {"a", "b", "c", "d"}, ""},
    {"1+2*3", {}, 1, "#;1;#;2;#;3;*;+", {}, ""},
    {"(1+2)*3", {}, 1, "#;1;#;2;+;#;3;*", {}, ""},
    {"1<2+3", {}, 1, "#;1;#;2;#;3;+;s", {}, ""},
    {"a^(b^c)", {}, 1, "%;00;%;01;%;02;^;^", {"a", "b", "c"}, ""},
    {"2^LOWER(n)", {}, 1, "#;2;%;00;d;^", {"n"}, ""},
    {"0-1", {}, 1, "#;0;#;1;-", {}, ""},
    {"MAX(a<b,2)", {}, 1, "%;00;%;01;s;#;2;a", {"a", "b"}, ""},
    {"Min(UPPER(x),min(1,2))", {}, 1, "%;00;u;#;1;#;2;i;i", {"x"}, ""},
    {"SQRT(Log(8))", {}, 1, "#;8;l;q", {}, ""},
    {"((((7))))", {}, 1, "#;7", {}, ""},
    // Keywords only in their three spellings; longer words are identifiers.
    {"LOWERx+Lower1+lOWER", {}, 1, "%;00;%;01;+;%;02;+", {"LOWERx", "Lower1", "lOWER"}, ""},
    {"MAX+1", {}, 0, kPrevious, {}, ""},
    {"LoWeR(1)", {}, 0, "%;00", {"LoWeR"}, ""},
    {"LOWER 3", {}, 0, kPrevious, {}, " "},
    // Characters without a token are echoed and skipped.
    {"x == y+1", {}, 1, "%;00;%;01;#;1;+;e", {"x", "y"}, "  "},
    {"@x", {}, 1, "%;00", {"x"}, "@"},
    {"a = -1", {}, 1, "%;00;#;1;-", {"a"}, " = "},
    {"a\t+\n1", {}, 1, "%;00;#;1;+", {"a"}, "\t\n"},
    {"a\xe9+1", {}, 1, "%;00;#;1;+", {"a"}, "\xe9"},
    {"w[1]", {}, 0, "%;00", {"w"}, "["},
    // Failures: parse_code holds a complete leading expression, else stays.
    {"", {}, 0, kPrevious, {}, ""},
    {"   ", {}, 0, kPrevious, {}, "   "},
    {"-1", {}, 0, kPrevious, {}, ""},
    {"2^-1", {}, 0, kPrevious, {}, ""},
    {"a^b^c", {}, 0, "%;00;%;01;^", {"a", "b"}, ""},
    {"MIN(a,b,c)", {}, 0, kPrevious, {"a", "b"}, ""},
    {"3x", {}, 0, "#;3", {}, ""},
    {"a)", {}, 0, "%;00", {"a"}, ""},
    {"(a", {}, 0, kPrevious, {"a"}, ""},
    {"a b", {}, 0, "%;00", {"a"}, " "},
    {"<x>", {}, 0, kPrevious, {}, ""},
    {"a+<x>", {}, 0, kPrevious, {"a"}, ""},
    {"1,2", {}, 0, "#;1", {}, ""},
};

TEST_F(WidthExpr, CaseTable) {
  for (const CodeCase &c : kCases) check(c, PARSE_WIDTH);
}

// Identifiers that repeat do not count; the 33rd distinct one ends the parse.
TEST_F(WidthExpr, ThirtyTwoIdentifiersAndNoMore) {
  std::string text = distinct_idents(32, "+") + "+v0+v31";
  Outcome r = run(text, PARSE_WIDTH);
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(parse_nidents, 32);
  std::string code = parse_code;

  r = run(distinct_idents(33, "+"), PARSE_WIDTH);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "Parse Error: Too many Identifiers.\n");
  EXPECT_EQ(parse_nidents, 32);
  EXPECT_EQ(parse_code, code);

  // Through parse_string_keep the kept identifiers count toward the 32.
  parse_string("", 0);
  preset_idents({"n", "m"});
  r = run(distinct_idents(30, "*"), PARSE_WIDTH, true);
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(parse_nidents, 32);
  r = run("v29+k", PARSE_WIDTH, true);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "Parse Error: Too many Identifiers.\n");
}

// A parse that stopped early leaves nothing buffered for the next one.
TEST_F(WidthExpr, NextParseStartsAfresh) {
  EXPECT_EQ(run("a+b c+d", PARSE_WIDTH).ok, 0);
  Outcome r = run("x", PARSE_WIDTH);
  EXPECT_EQ(r.ok, 1);
  EXPECT_STREQ(parse_code, "%;00");
  EXPECT_EQ(idents(), std::vector<std::string>{"x"});
  EXPECT_EQ(r.out, "");
}

// The stack grows past its first 200 entries and stops at 10000.
TEST_F(WidthExpr, DeepNesting) {
  std::string deep = std::string(3000, '(') + "1" + std::string(3000, ')');
  EXPECT_EQ(run(deep, PARSE_WIDTH).ok, 1);
  EXPECT_STREQ(parse_code, "#;1");
  std::string too_deep = std::string(20000, '(') + "1" + std::string(20000, ')');
  Outcome r = run(too_deep, PARSE_WIDTH);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_STREQ(parse_code, "#;1");
}

// parse_code is shared with the wire-type language: it holds the code of
// whichever of the two completed last.
TEST_F(WidthExpr, CodeIsSharedWithWireTypes) {
  EXPECT_EQ(run("@bus[4]", PARSE_WIRE_TYPE).ok, 1);
  EXPECT_EQ(run("(", PARSE_WIDTH).ok, 0);
  EXPECT_STREQ(parse_code, "{@bus?#;4}");
  EXPECT_EQ(run("4", PARSE_WIDTH).ok, 1);
  EXPECT_STREQ(parse_code, "#;4");
}

}  // namespace
