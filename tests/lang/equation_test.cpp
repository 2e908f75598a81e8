// Equations (kind 7): the coefficient rows in the shared equation table, its
// growth, the zeroing by parse_string and numbers beyond 32 bits.
#include <string>
#include <utility>
#include <vector>

#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using Equation = ResultsTest;

using Table = std::vector<std::pair<std::string, int>>;

// The table as (column name, coefficient) pairs.
Table table() {
  Table t;
  for (int i = 0; i < ctn_coef_count; i++) t.emplace_back(ctn_var_names[i], ctn_coefs[i]);
  return t;
}

struct Case {
  const char *text;
  int ok;
  Table table;  // after the parse, starting from no table
  const char *out;
};

const Case kCases[] = {
    {"##0+@a=2*@b+3", 1, {{"const", -3}, {"@a", 1}, {"@b", -2}}, ""},
    {"##-@x=@y", 1, {{"const", 0}, {"@x", -1}, {"@y", -1}}, ""},
    {"##0+@a=@a", 1, {{"const", 0}, {"@a", 0}}, ""},
    {"##+0+@a+@b=+0+8", 1, {{"const", -8}, {"@a", 1}, {"@b", 1}}, ""},
    {"##0+@a = @b", 1, {{"const", 0}, {"@a", 1}, {"@b", -1}}, ""},
    {"##1 2=3", 1, {{"const", 0}}, ""},
    {"##5-2*@a-@a*3=-7", 1, {{"const", 12}, {"@a", -5}}, ""},
    {"##0+@a[1, 2]=@a[1,2]*3", 1, {{"const", 0}, {"@a[1,2]", -2}}, ""},
    {"##0+@a[01]=@a[1]", 1, {{"const", 0}, {"@a[01]", 1}, {"@a[1]", -1}}, ""},
    {"##0+@max=@MAX+@Lower", 1, {{"const", 0}, {"@max", 1}, {"@MAX", -1}, {"@Lower", -1}}, ""},
    {"##0+@_a1=0", 1, {{"const", 0}, {"@_a1", 1}}, ""},
    // Characters without a token are echoed, the blank is not.
    {"##0+(@a)=@b", 1, {{"const", 0}, {"@a", 1}, {"@b", -1}}, "()"},
    {"##0+@a\t=@b\n", 1, {{"const", 0}, {"@a", 1}, {"@b", -1}}, "\t\n"},
    // Syntax errors keep what the terms before the error added.
    {"##0+@a*-2=0", 0, {{"const", 0}}, ""},
    {"##0+2*@a*3=0", 0, {{"const", 0}, {"@a", 2}}, ""},
    {"##0++@a=0", 0, {{"const", 0}}, ""},
    {"##0+2*3=0", 0, {{"const", 0}}, ""},
    {"##0+@a*@b=0", 0, {{"const", 0}}, ""},
    {"##0+@a[]=0", 0, {{"const", 0}}, ""},
    {"##0=1=2", 0, {{"const", -1}}, ""},
    {"#0=1", 0, {}, ""},
    {"##0=", 0, {{"const", 0}}, ""},
    {"##=@a", 0, {}, ""},
    {"", 0, {}, ""},
    {"0=1", 0, {}, ""},
    // Numbers and coefficients beyond 32 bits fail instead of wrapping.
    {"##2147483647=0", 1, {{"const", 2147483647}}, ""},
    {"##-2147483647-1=0", 1, {{"const", -2147483647 - 1}}, ""},
    {"##0+00000000002147483647*@a=0", 1, {{"const", 0}, {"@a", 2147483647}}, ""},
    {"##2147483648=0", 0, {{"const", 0}}, ""},
    {"##0=-2147483648", 0, {{"const", 0}}, ""},  // the number is read before its sign
    {"##2147483647+1=0", 0, {{"const", 2147483647}}, ""},
    {"##0=2147483647+2147483647", 0, {{"const", -2147483647}}, ""},
    {"##0+4294967296*@a=0", 0, {{"const", 0}}, ""},
    {"##0+@a*99999999999=0", 0, {{"const", 0}}, ""},
    {"##0+@a*2147483647=-@a", 0, {{"const", 0}, {"@a", 2147483647}}, ""},
};

TEST_F(Equation, CaseTable) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.text);
    free_equation_table();
    Outcome r = run(c.text, PARSE_EQUATION);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(table(), c.table);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(ctn_var_names == nullptr, c.table.empty());
  }
}

// One run shares its columns: later equations add theirs at the end and see
// 0 in the columns that only earlier ones named.
TEST_F(Equation, ColumnsAreSharedAcrossARun) {
  EXPECT_EQ(run("##0+@a=2*@b+3", PARSE_EQUATION).ok, 1);
  EXPECT_EQ(run("##0+@b=1", PARSE_EQUATION).ok, 1);
  EXPECT_EQ(table(), (Table{{"const", -1}, {"@a", 0}, {"@b", 1}}));
  EXPECT_EQ(run("##0+@c=@a", PARSE_EQUATION).ok, 1);
  EXPECT_EQ(table(), (Table{{"const", 0}, {"@a", -1}, {"@b", 0}, {"@c", 1}}));
}

// parse_string of any kind zeroes the coefficients before it parses, even
// when the text then fails; names and count stay. parse_string_keep does not.
TEST_F(Equation, EveryParseStringZeroesTheRow) {
  const Table row = {{"const", -3}, {"@a", 1}, {"@b", -2}};
  const Table zero = {{"const", 0}, {"@a", 0}, {"@b", 0}};
  struct {
    const char *text;
    int kind;
  } others[] = {
      {"a[1]", PARSE_INSTANCE_NAME}, {"s[n]", PARSE_SCHEMATIC_PARAMS}, {"f[1]", PARSE_FIXED_NAME},
      {"n+1", PARSE_WIDTH},          {"@t", PARSE_WIRE_TYPE},          {"s[n]", PARSE_SCHEMATIC_NAME},
      {"#", PARSE_EQUATION},         {"a[n]", PARSE_INFIX_NAME},       {"x", 0},
  };
  for (const auto &other : others) {
    SCOPED_TRACE(other.text);
    ASSERT_EQ(run("##0+@a=2*@b+3", PARSE_EQUATION).ok, 1);
    EXPECT_EQ(table(), row);
    run(other.text, other.kind, true);
    EXPECT_EQ(table(), row);
    run(other.text, other.kind);
    EXPECT_EQ(table(), zero);
  }
}

// Freeing ends a run: the table is empty, the next equation starts a new one
// from "const", and freeing an empty table does nothing.
TEST_F(Equation, FreeingTheTableStartsTheNextRunAfresh) {
  ASSERT_EQ(run("##0+@a=2*@b+3", PARSE_EQUATION).ok, 1);
  free_equation_table();
  EXPECT_EQ(ctn_var_names, nullptr);
  EXPECT_EQ(ctn_coefs, nullptr);
  EXPECT_EQ(ctn_coef_count, 0);
  free_equation_table();
  EXPECT_EQ(ctn_coef_count, 0);
  ASSERT_EQ(run("##0+@b=1", PARSE_EQUATION).ok, 1);
  EXPECT_EQ(table(), (Table{{"const", -1}, {"@b", 1}}));
}

// The 33rd column grows both arrays by 32; names and coefficients stay.
TEST_F(Equation, TableGrowsBy32Columns) {
  std::string first = "##0";
  for (int i = 1; i < 32; i++) first += "+" + std::to_string(i) + "*@v" + std::to_string(i);
  first += "=0";
  ASSERT_EQ(run(first, PARSE_EQUATION).ok, 1);
  ASSERT_EQ(ctn_coef_count, 32);
  EXPECT_EQ(run("##0+@v31=@w+@v1", PARSE_EQUATION).ok, 1);
  ASSERT_EQ(ctn_coef_count, 33);
  EXPECT_STREQ(ctn_var_names[32], "@w");
  EXPECT_EQ(ctn_coefs[32], -1);
  EXPECT_EQ(ctn_coefs[31], 1);
  EXPECT_EQ(ctn_coefs[1], -1);
  for (int i = 2; i < 31; i++) EXPECT_EQ(ctn_coefs[i], 0) << i;

  std::string many = "##0";
  for (int i = 0; i < 100; i++) many += "-@u" + std::to_string(i);
  many += "=0";
  ASSERT_EQ(run(many, PARSE_EQUATION).ok, 1);
  ASSERT_EQ(ctn_coef_count, 133);
  for (int i = 1; i < 32; i++) EXPECT_EQ(std::string(ctn_var_names[i]), "@v" + std::to_string(i));
  EXPECT_STREQ(ctn_var_names[132], "@u99");
  EXPECT_EQ(ctn_coefs[132], -1);
  EXPECT_EQ(ctn_coefs[32], 0);
}

// Each term of a side holds one stack entry until the side ends: 5000 terms
// need the grown stack, more than 10000 overflow it.
TEST_F(Equation, LongSidesNeedTheGrownStack) {
  std::string text = "##0";
  for (int i = 0; i < 5000; i++) text += "+@a";
  text += "=@b";
  for (int i = 0; i < 5000; i++) text += "-1";
  EXPECT_EQ(run(text, PARSE_EQUATION).ok, 1);
  EXPECT_EQ(table(), (Table{{"const", 5000}, {"@a", 5000}, {"@b", -1}}));

  text = "##0";
  for (int i = 0; i < 10001; i++) text += "+@a";
  text += "=0";
  Outcome r = run(text, PARSE_EQUATION);
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(Equation, NextParseStartsAfresh) {
  EXPECT_EQ(run("##0+@a=1 #", PARSE_EQUATION).ok, 0);
  EXPECT_EQ(run("##@b=0", PARSE_EQUATION).ok, 1);
  EXPECT_EQ(table(), (Table{{"const", 0}, {"@a", 0}, {"@b", 1}}));
}

}  // namespace
