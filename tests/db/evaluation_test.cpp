// Code evaluation: eval_code, the value stack, template expansion, evaluated
// names, widths and equations, and the editor's width check.
#include "db/evaluation.h"

#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

const int BAD = INT_MIN;  // the value of anything that is no int
const std::string UNDERFLOW = "Pop Value: Stack underflow";

// Binds the formals of a schematic name as expansion does: the name parsed
// with kind 2, then values by identifier number.
void bind(const char *schematic_name, std::initializer_list<int> values) {
  ASSERT_EQ(parse_string(schematic_name, PARSE_SCHEMATIC_PARAMS), 1);
  int i = 0;
  for (int v : values) param_values[i++] = v;
}

TEST(EvalCode, OperatorsAndOperands) {
  bind("c[n]", {8});
  struct Case {
    const char *code;
    int value;
    std::string out;
  } cases[] = {
      // Arithmetic in doubles; only the end result is truncated.
      {"#;2;#;3;+", 5, ""},
      {"#;2;#;3;-", -1, ""},
      {"#;2;#;3;*", 6, ""},
      {"#;7;#;2;/", 3, ""},
      {"#;7;#;2;/;#;2;*", 7, ""},
      {"#;0;#;7;-;#;2;/", -3, ""},
      {"#;2;#;10;^", 1024, ""},
      // Remainder of the truncated operands, with the sign of the left one.
      {"#;7;#;2;m", 1, ""},
      {"#;0;#;7;-;#;2;m", -1, ""},
      {"#;7;#;2;/;#;2;m", 1, ""},
      // Comparisons.
      {"#;5;#;5;e", 1, ""},
      {"#;5;#;5;n", 0, ""},
      {"#;3;#;5;s", 1, ""},
      {"#;5;#;5;v", 1, ""},
      {"#;3;#;5;g", 0, ""},
      {"#;5;#;5;w", 1, ""},
      {"#;3;#;5;a", 5, ""},
      {"#;3;#;5;i", 3, ""},
      // Unary: floor, ceiling, base-2 logarithm, square root.
      {"#;0;#;7;-;#;2;/;d", -4, ""},
      {"#;0;#;7;-;#;2;/;u", -3, ""},
      {"#;9;l", 3, ""},
      {"#;8;l", 3, ""},  // exact for the powers of two
      {"#;64;l", 6, ""},
      {"#;1073741824;l", 30, ""},
      {"#;9;q", 3, ""},
      // Parameters: a formal reads its bound value.
      {"%;00;#;1;-", 7, ""},
      {"%;00;#;2;/;u", 4, ""},
      // An operand at the very end of the text.
      {"#;12", 12, ""},
      // Values that are no int, and not-a-number in comparisons.
      {"#;1;#;0;/", BAD, ""},
      {"#;0;l", BAD, ""},
      {"#;0;#;1;-;q", BAD, ""},
      {"#;2147483647;#;1;+", BAD, ""},
      {"#;0;#;0;/;#;1;n", 1, ""},
      {"#;0;#;0;/;#;1;e", 0, ""},
      {"#;0;#;0;/;#;1;a", 1, ""},
      {"#;0;#;0;/;#;1;i", 1, ""},
      // A remainder by zero and INT_MIN % -1 do not stop the program.
      {"#;1;#;0;m", BAD, ""},
      {"#;0;#;2147483647;-;#;1;-;#;0;#;1;-;m", 0, ""},
      {"#;1;#;0;/;#;2;m", BAD, ""},
      // Numbers beyond the int range are refused, never wrapped.
      {"#;99999999999", BAD, "Eval Code: Number 99999999999 out of range\n"},
      {"#;4294967297;#;1;+", BAD, "Eval Code: Number 4294967297 out of range\n"},
      {"#;2147483648", BAD, "Eval Code: Number 2147483648 out of range\n"},
      {"#;2147483647", INT_MAX, ""},
      // Too few values: each missing one is -1.
      {"", -1, UNDERFLOW},
      {"&;00", -1, UNDERFLOW},
      {"#;1;+", 0, UNDERFLOW},
      {"&;00;#;3;*", -3, UNDERFLOW},
  };
  for (const Case &c : cases) {
    int v = 0;
    EXPECT_EQ(stdout_of([&] { v = eval_code(c.code); }), c.out) << c.code;
    EXPECT_EQ(v, c.value) << c.code;
  }
}

// The checked evaluation gives eval_code's value and says whether it is one:
// -2147483648 itself is an int, a result that is not finite or beyond the
// int range is not.
TEST(EvalCode, CheckedSaysWhetherTheValueIsAnInt) {
  bind("c[n]", {8});
  struct Case {
    const char *code;
    int value;
    bool exact;
  } cases[] = {
      {"#;7;#;2;/", 3, true},
      {"#;0;#;1;-", -1, true},
      {"#;0;#;2147483647;-;#;1;-", INT_MIN, true},
      {"#;1;#;0;/", BAD, false},
      {"#;0;#;0;/", BAD, false},
      {"#;0;l", BAD, false},
      {"#;0;#;1;-;q", BAD, false},
      {"#;1;#;0;m", BAD, false},
      {"%;00;#;500000000;*", BAD, false},
      {"#;2147483647;#;1;+", BAD, false},
      {"#;0;#;0;/;#;1;n", 1, true},  // not a number only inside
      {"", -1, true},
  };
  for (const Case &c : cases) {
    int checked = 0, plain = 0;
    bool exact = false;
    stdout_of([&] {
      exact = eval_code_checked(c.code, &checked);
      plain = eval_code(c.code);
    });
    EXPECT_EQ(exact, c.exact) << c.code;
    EXPECT_EQ(checked, c.value) << c.code;
    EXPECT_EQ(plain, c.value) << c.code;
  }
  int v = 0;
  EXPECT_EQ(stdout_of([&] { EXPECT_FALSE(eval_code_checked("#;99999999999", &v)); }),
            "Eval Code: Number 99999999999 out of range\n");
  EXPECT_EQ(v, BAD);
}

TEST(EvalCode, IdentifierThatIsNoFormalIsZero) {
  bind("c[n]", {8});
  ASSERT_EQ(parse_string_keep("n+m", PARSE_WIDTH), 1);  // m becomes identifier 01
  int v = 0;
  EXPECT_EQ(stdout_of([&] { v = eval_code(parse_code); }),
            "Eval Code: m is not a parameter of the cell; its value is 0\n");
  EXPECT_EQ(v, 8);
  bind("top", {});
  EXPECT_EQ(stdout_of([&] { v = eval_code("%;00;#;1;+"); }),
            "Eval Code: Identifier 00 is not a parameter of the cell; its value is 0\n");
  EXPECT_EQ(v, 1);
}

TEST(EvalCode, ValueStackLimits) {
  std::string code;
  for (int i = 1; i <= 201; i++) code += (i > 1 ? ";#;" : "#;") + std::to_string(i);
  int v = 0;
  EXPECT_EQ(stdout_of([&] { v = eval_code(code.c_str()); }), "Push Value: Stack overflow");
  EXPECT_EQ(v, 200);
  EXPECT_EQ(value_stack_top, 198);

  // Nothing survives from one evaluation to the next.
  EXPECT_EQ(eval_code("#;5"), 5);
  EXPECT_EQ(value_stack_top, -1);
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(pop_value(), -1.0); }), UNDERFLOW);
}

TEST(ExpandTemplate, TypeTexts) {
  bind("c[n,x]", {8, 3});
  struct Case {
    const char *type, *text;
  } cases[] = {
      {"2*@x[3]+@y", "2*@x[3]+@y"},
      {"@data[n,1]", "@data[8,1]"},
      {"@a-2*@b", "@a-2*@b"},
      {"@a[1]*(2)", "@a[1]*2"},
      {"@a*2*3", "@a*6"},
      {"@a+2+3", "@a+2+3"},
      {"@a+(2+3)", "@a+5"},
      {"x*@t[x]", "3*@t[3]"},
      {"@a[LOWER(n/3),1]", "@a[2,1]"},
      {"@bus", "@bus"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(parse_string_keep(c.type, PARSE_WIRE_TYPE), 1) << c.type;
    char *t = expand_template();
    EXPECT_STREQ(t, c.text) << c.type;
    free(t);
  }
  // A factor, term or argument that is no int of 0 or more makes a type
  // text no width or equation reads: the checked expansion says so.
  struct Checked {
    const char *type, *text;
    bool evaluable;
  } checked[] = {
      {"2*@x[3]+@y", "2*@x[3]+@y", true},
      {"@a-2", "@a-2", true},
      {"0*@a[0]", "0*@a[0]", true},
      {"@x[x-4]", "@x[-1]", false},
      {"(x-4)*@a", "-1*@a", false},
      {"@a+(1-x)", "@a+-2", false},
      {"@a+1/(n-8)", "@a+-2147483648", false},
      {"@t[n*500000000]", "@t[-2147483648]", false},
  };
  for (const Checked &c : checked) {
    ASSERT_EQ(parse_string_keep(c.type, PARSE_WIRE_TYPE), 1) << c.type;
    bool evaluable = !c.evaluable;
    char *t = expand_template_checked(&evaluable);
    EXPECT_STREQ(t, c.text) << c.type;
    EXPECT_EQ(evaluable, c.evaluable) << c.type;
    free(t);
  }

  // A type text has no length limit.
  std::string long_type = "@" + std::string(2000, 'q') + "[n]";
  ASSERT_EQ(parse_string_keep(long_type.c_str(), PARSE_WIRE_TYPE), 1);
  char *t = expand_template();
  EXPECT_EQ(std::string(t), "@" + std::string(2000, 'q') + "[8]");
  free(t);
}

// A cell 'reg[n]' with one wire and one instance, evaluated with n bound.
class EvalNames : public ::testing::Test {
 protected:
  void SetUp() override {
    cell = create_schematic("reg[n]");
    inst = add_box(cell, nullptr, 0.4, 0.4, 0.6, 0.6);
    node = add_node(cell->graph, 0.1, 0.1, GN_EQUATION, "x");
    wire = add_free_wire(cell->graph, 0.1, 0.2, 0.3, 0.2, "n");
    bind("reg[n]", {8});
  }
  void TearDown() override {
    EXPECT_TRUE(cell_intact(cell));
    destroy_test_cell(cell);
  }
  std::string node_name_after(const char *name, void (*eval)(Graph *, int)) {
    set_gn_name(cell->graph, node, name);
    eval(cell->graph, node);
    return cell->graph->nodes[node].name;
  }
  Treenode *cell = nullptr;
  Instance *inst = nullptr;
  int node = -1, wire = -1;
};

TEST_F(EvalNames, CellNames) {
  eval_treenode_name(cell);
  EXPECT_STREQ(cell->name, "reg[8]");
  for (const char *stored : {"reg[8]", "reg"}) {
    ASSERT_EQ(parse_string(stored, PARSE_SCHEMATIC_PARAMS), 1);
    copy_record_name(cell->name, "old");
    eval_treenode_name(cell);
    EXPECT_STREQ(cell->name, stored);  // a number formal keeps its number
  }
}

TEST_F(EvalNames, InstanceNames) {
  struct Case {
    const char *name, *evaluated;
  } cases[] = {
      {"add[n+1]", "add[9]"},
      {"add[n,LOWER(n/3),n>4]", "add[8,2,1]"},
      {"inv", "inv"},
      {"a b", "a b"},        // does not parse: unchanged
      {"<n>", "<n>"},        // a lone reference has no base name of its own
      {"a@b[n]", "a@b[n]"},  // "@" never parses
  };
  std::string out = stdout_of([&] {
    for (const Case &c : cases) {
      copy_record_name(inst->name, c.name);
      eval_instance_name(inst);
      EXPECT_STREQ(inst->name, c.evaluated) << c.name;
    }
  });
  EXPECT_EQ(out, " ");  // the scanner echoes the blank of 'a b'

  // An evaluated name longer than 79 characters is refused, never cut.
  copy_record_name(inst->name, "r[n^9,n^9,n^9,n^9,n^9,n^9,n^9,n^9,n^9]");
  std::string name_before = inst->name;
  testing::internal::CaptureStderr();
  eval_instance_name(inst);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(inst->name, name_before);
}

TEST_F(EvalNames, NodeNames) {
  auto eval = [](Graph *g, int n) { EXPECT_TRUE(eval_gn_name(g, n)); };
  EXPECT_EQ(node_name_after("n[0,0+n-1]", eval), "n[0,7]");
  EXPECT_EQ(node_name_after("w[0+n,0+n+1-1]", eval), "w[8,8]");
  EXPECT_EQ(node_name_after("A", eval), "A");
  EXPECT_EQ(node_name_after("n[0,0+@bus-1]", eval), "n[0,0+@bus-1]");
}

// A name with a value in its brackets that cannot be evaluated (a zero
// divisor, beyond the int range) stays as written, with a line that names it
// and its cell, as an instance's name and as a pin's or connector's.
TEST_F(EvalNames, NamesThatCannotBeEvaluatedStayAsWritten) {
  auto kept = [](const std::string &name) {
    return "Warning: Name " + name +
           " kept as written in reg[n]: a value in its brackets cannot be evaluated\n";
  };
  for (const char *name : {
           "add[1/(n-8)]",
           "leaf[n*n*n*n*n*n*n*n*n*n*n]",  // 8^11
           "e[0,1/(n-8)]",
           "n[0+2000000000,0+2000000000+2000000000-1]",
           "r[1,n^99]",
           "e[0,n-2147483647-9]",  // -2147483648, which no name can write
       }) {
    SCOPED_TRACE(name);
    copy_record_name(inst->name, name);
    bool evaluated = true;
    EXPECT_EQ(stdout_of([&] { evaluated = eval_instance_name(inst); }), kept(name));
    EXPECT_FALSE(evaluated);
    EXPECT_STREQ(inst->name, name);
    set_gn_name(cell->graph, node, name);
    EXPECT_EQ(stdout_of([&] { evaluated = eval_gn_name(cell->graph, node); }), kept(name));
    EXPECT_FALSE(evaluated);
    EXPECT_STREQ(cell->graph->nodes[node].name, name);
  }
  // A name made from another text (the types of a connector's name solved)
  // keeps that text and names it.
  set_gn_name(cell->graph, node, "w[0,1/(8-8)]");
  EXPECT_EQ(stdout_of([&] { EXPECT_FALSE(eval_gn_name(cell->graph, node, "w[0,1/(@a-8)]")); }),
            kept("w[0,1/(@a-8)]"));
  EXPECT_STREQ(cell->graph->nodes[node].name, "w[0,1/(@a-8)]");
  // A value below 0 is a value, down to -2147483647.
  copy_record_name(inst->name, "add[n-9]");
  EXPECT_EQ(stdout_of([&] { EXPECT_TRUE(eval_instance_name(inst)); }), "");
  EXPECT_STREQ(inst->name, "add[-1]");
  copy_record_name(inst->name, "add[n-2147483647-8]");
  EXPECT_EQ(stdout_of([&] { EXPECT_TRUE(eval_instance_name(inst)); }), "");
  EXPECT_STREQ(inst->name, "add[-2147483647]");
}

TEST_F(EvalNames, WireWidths) {
  const WidthResult OK = WIDTH_EVALUATED, UNREADABLE = WIDTH_UNREADABLE,
                    NO_WIDTH = WIDTH_UNEVALUABLE;
  struct Case {
    const char *width, *name, *evaluated;
    WidthResult result;
    const char *out;
  } cases[] = {
      {"@bus[n]", "@bus[8]", "@bus[8]", OK, ""},
      {"2*@bus+@clk", "2*@bus+@clk", "2*@bus+@clk", OK, ""},
      {"n/2", "stored", "4", OK, ""},
      {"n-8", "stored", "0", OK, ""},
      {"(n+1)/2", "stored", "4", OK, ""},  // cut toward zero
      {"(7-n)/2", "stored", "0", OK, ""},  // -0.5 is cut to 0 too
      {"MAX(n,12)", "stored", "12", OK, ""},
      {"007", "stored", "7", OK, ""},
      {"m+1", "stored", "1", OK, "Eval Code: m is not a parameter of the cell; its value is 0\n"},
      // No int of 0 or more: unchanged, for the caller to remove.
      {"1/(n-8)", "stored", "1/(n-8)", NO_WIDTH, ""},
      {"n*500000000", "stored", "n*500000000", NO_WIDTH, ""},
      {"5-n", "stored", "5-n", NO_WIDTH, ""},
      {"99999999999", "stored", "99999999999", NO_WIDTH,
       "Eval Code: Number 99999999999 out of range\n"},
      {"@bus[n-9]", "stored", "@bus[n-9]", NO_WIDTH, ""},
      // Neither a type nor an expression: unchanged, never evaluated from
      // the code an earlier parse left behind.
      {"(n", "stored", "(n", UNREADABLE,
       "Warning: Width (n in reg[n] is neither a wire type nor a width expression\n"},
      {"3x", "stored", "3x", UNREADABLE,
       "Warning: Width 3x in reg[n] is neither a wire type nor a width expression\n"},
  };
  for (const Case &c : cases) {
    bind("reg[n]", {8});
    set_ge_name(cell->graph, wire, "stored");
    set_ge_width(cell->graph, wire, c.width);
    WidthResult result = OK;
    EXPECT_EQ(stdout_of([&] { result = eval_wire_width(cell->graph, wire); }), c.out) << c.width;
    EXPECT_EQ(result, c.result) << c.width;
    EXPECT_STREQ(cell->graph->edges[wire].width, c.evaluated) << c.width;
    EXPECT_STREQ(cell->graph->edges[wire].name, c.name) << c.width;
  }
}

TEST_F(EvalNames, Equations) {
  bind("reg[n]", {4});
  std::string out = stdout_of([&] {
    EXPECT_EQ(node_name_after("n = 2*n", [](Graph *g, int n) { eval_equation(g, n); }), "4 = 8");
  });
  EXPECT_EQ(out.find_first_not_of(' '), std::string::npos);  // the scanners echo the blanks
  EXPECT_EQ(node_name_after("@a=2*@b[n]", [](Graph *g, int n) { eval_equation(g, n); }),
            "@a = 2*@b[4]");
  // Split at the last "="; a side that is neither a type nor an expression
  // stays as it is.
  out = stdout_of([&] {
    EXPECT_EQ(node_name_after("(n=n+1", [](Graph *g, int n) { eval_equation(g, n); }),
              "(n = 5");
  });
  EXPECT_EQ(out, "Warning: Equation side (n in reg[n] is neither a wire type nor a width "
                 "expression\n");
  set_gn_name(cell->graph, node, "no equation");
  EXPECT_EQ(eval_equation(cell->graph, node), 0);
  EXPECT_STREQ(cell->graph->nodes[node].name, "no equation");

  // A side must evaluate to an int (and each number of a type to an int of
  // 0 or more, as for a wire's type): otherwise the text stays as written,
  // for the expansion to remove.
  struct Case {
    const char *text, *evaluated;
    int result;
    const char *out;
  } cases[] = {
      {"@a=1/(n-4)", "@a=1/(n-4)", EQUATION_UNEVALUABLE, ""},
      {"@a=2147483647+n", "@a=2147483647+n", EQUATION_UNEVALUABLE, ""},
      // The equation language cannot write -2147483648.
      {"@a=0-2147483647-1", "@a=0-2147483647-1", EQUATION_UNEVALUABLE, ""},
      {"0-2147483647-n/4=@a", "0-2147483647-n/4=@a", EQUATION_UNEVALUABLE, ""},
      {"@a=0-2147483647", "@a = -2147483647", 1, ""},
      {"n-5=@a", "-1 = @a", 1, ""},  // a constant side may be below 0
      {"@a[n-5]=2", "@a[n-5]=2", EQUATION_UNEVALUABLE, ""},
      {"(n-5)*@a=2", "(n-5)*@a=2", EQUATION_UNEVALUABLE, ""},
      {"@a=99999999999", "@a=99999999999", EQUATION_UNEVALUABLE,
       "Eval Code: Number 99999999999 out of range\n"},
      {"(n=1/(n-4)", "(n=1/(n-4)", EQUATION_UNEVALUABLE,
       "Warning: Equation side (n in reg[n] is neither a wire type nor a width expression\n"},
      {"@a=n-4", "@a = 0", 1, ""},
      {"@a[n-4]=(n-4)*@b", "@a[0] = 0*@b", 1, ""},
      // A sign before the first term, as the equation language writes it:
      // the side is evaluated all the same, and held to the same range.
      {"@a=-2147483648", "@a=-2147483648", EQUATION_UNEVALUABLE,
       "Eval Code: Number 2147483648 out of range\n"},
      {"@a=-2147483647-1", "@a=-2147483647-1", EQUATION_UNEVALUABLE, ""},
      {"-2147483647=@a", "-2147483647 = @a", 1, ""},
      {"@a= -n", "@a = -4", 1, "  "},  // the blank, echoed by two scanners
      {"+n=@a", "4 = @a", 1, ""},
      {"@a=-2*@b[n]", "@a = -2*@b[4]", 1, ""},
      {"+@b[n]-@c=@a", "+@b[4]-@c = @a", 1, ""},
      {"@a=-@b[n-5]", "@a=-@b[n-5]", EQUATION_UNEVALUABLE, ""},
      {"@a=-2147483648*@b", "@a=-2147483648*@b", EQUATION_UNEVALUABLE,
       "Eval Code: Number 2147483648 out of range\n"},
      {"@a=-5+@b[1]", "@a = -5+@b[1]", 1,
       "Warning: Equation side -5+@b[1] in reg[n] is neither a wire type nor a width "
       "expression\n"},
      // A side that stays as written cannot hold a number beyond the range.
      {"@a=-2147483648+@b[1]", "@a=-2147483648+@b[1]", EQUATION_UNEVALUABLE,
       "Warning: Equation side -2147483648+@b[1] in reg[n] is neither a wire type nor a width "
       "expression\n"},
      {"(99999999999=@a", "(99999999999=@a", EQUATION_UNEVALUABLE,
       "Warning: Equation side (99999999999 in reg[n] is neither a wire type nor a width "
       "expression\n"},
      {"(n2147483648=@a", "(n2147483648 = @a", 1,
       "Warning: Equation side (n2147483648 in reg[n] is neither a wire type nor a width "
       "expression\n"},
  };
  for (const Case &c : cases) {
    set_gn_name(cell->graph, node, c.text);
    int result = 0;
    out = stdout_of([&] { result = eval_equation(cell->graph, node); });
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_STREQ(cell->graph->nodes[node].name, c.evaluated) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
}

TEST(CheckWidthExpression, AgainstTheSchematicsParameters) {
  struct Case {
    const char *schematic, *width;
    int ok;
    const char *out;
  } cases[] = {
      {"top", "4", 1, ""},
      {"top", "@bus", 1, ""},
      {"top", "@bus[4]", 1, ""},
      {"top", "n", 0, "! Error !   You must specify an integer value or a constant wiretype.\n"},
      {"top", "@bus[n]", 0, "! Error !   You must specify an integer value or a constant wiretype.\n"},
      {"top", "(", 0, "! Error !   You must specify an integer value or a constant wiretype.\n"},
      {"a[n]", "n+1", 1, ""},
      {"a[n]", "@bus[n]", 1, ""},
      {"a[n]", "4", 1, ""},
      {"a[n]", "m+1", 0, "! Error !   You only may use the parameters of the schematic.\n"},
      {"a[n]", "(", 0, "! Error !   Illegal Expression.\n"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(parse_string(c.schematic, PARSE_SCHEMATIC_PARAMS), 1);
    int ok = -1;
    EXPECT_EQ(stdout_of([&] { ok = check_width_expression(c.width); }), c.out) << c.width;
    EXPECT_EQ(ok, c.ok) << c.schematic << " " << c.width;
  }
}

}  // namespace
