// parse_foreign_char: the first character of a text that a language's
// scanner passes over without a token. The names that the designer types
// are checked with it: "Save as" and a new parameterised cell take schematic
// names (kind 2), "Rename Cell" an instance name (kind 1).
#include <string>
#include <vector>

#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using ForeignChar = ResultsTest;

struct Row {
  std::string text;
  int foreign;  // the character reported; 0: none
};

void check_rows(int kind, const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    SCOPED_TRACE("kind " + std::to_string(kind) + " '" + printable(r.text.c_str()) + "'");
    testing::internal::CaptureStdout();
    int foreign = parse_foreign_char(r.text.c_str(), kind);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the check writes nothing
    EXPECT_EQ(foreign, r.foreign);
  }
}

// "Save as" and the name of a new parameterised cell: schematic names.
TEST_F(ForeignChar, SchematicNames) {
  const std::vector<Row> rows{
      {"inv", 0},
      {"reg[n]", 0},
      {"adder[8]", 0},
      {"add[<w>,3,w]", 0},
      {"_a1[01]", 0},
      {"a[", 0},  // no syntax check: every character is the language's
      {"", 0},
      {"inv!", '!'},
      {"buf ", ' '},
      {" buf", ' '},
      {"a b", ' '},
      {"\001inv", 1},
      {"in\tv", '\t'},
      {"a\nb", '\n'},
      {"a\rb", '\r'},
      {"x.dag", '.'},
      {"../x", '.'},
      {"a/b", '/'},
      {"X[-1]", '-'},
      {"a[n+1]", '+'},
      {"a\\b", '\\'},
      {"\x7f", 0x7f},
      {"\xc3\xa4", 0xc3},       // the first byte of a UTF-8 letter
      {"a!b\001", '!'},         // the first of several
      {"a:b", ':'},             // ':' begins only instance-name identifiers
  };
  check_rows(PARSE_SCHEMATIC_PARAMS, rows);
  check_rows(PARSE_SCHEMATIC_NAME, rows);
}

// "Rename Cell": instance names with parameter expressions. A character is
// foreign where it begins no token: "!" and "=" only in "!=" and "==".
TEST_F(ForeignChar, InstanceNames) {
  check_rows(PARSE_INSTANCE_NAME, {
                                      {"inv", 0},
                                      {"reg[n]", 0},
                                      {"adder[8]", 0},
                                      {"add[n+1,MAX(w,2)%3]", 0},
                                      {"a[x==1,y!=2,<t>]", 0},
                                      {":x[:y]", 0},
                                      {"a@", 0},  // "@" is a token, which no rule accepts
                                      {"inv!", '!'},
                                      {"a[x=1]", '='},
                                      {"a[x!1]", '!'},
                                      {"buf ", ' '},
                                      {"\001inv", 1},
                                      {"a\nb", '\n'},  // its own rule, but no token
                                      {"a;b", ';'},
                                      {"a.b", '.'},
                                      {"a#", '#'},
                                      {"\xff", 0xff},
                                  });
}

// The check agrees with what the parse of each kind does with every single
// character: it reports the character exactly when the parse writes it (or,
// for a newline of an instance name, its notice) to standard output.
TEST_F(ForeignChar, AgreesWithTheScannersOnEveryCharacter) {
  for (int kind = 1; kind <= 8; kind++) {
    for (int c = 1; c < 256; c++) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " character " + std::to_string(c));
      const std::string text(1, static_cast<char>(c));
      int foreign = parse_foreign_char(text.c_str(), kind);
      std::string out = run(text, kind).out;
      bool written = kind == PARSE_INSTANCE_NAME && c == '\n' ? out.rfind("Return Sign recognized\n", 0) == 0
                                                              : !out.empty() && out[0] == text[0];
      EXPECT_EQ(foreign, written ? c : 0);
    }
  }
}

TEST_F(ForeignChar, LeavesTheResultsAndTheNextParseAlone) {
  ASSERT_EQ(run("add[n,m]", PARSE_SCHEMATIC_PARAMS).ok, 1);
  // Stops nowhere early, so nothing stays buffered for the next parse.
  EXPECT_EQ(parse_foreign_char("x[k]!", PARSE_SCHEMATIC_PARAMS), '!');
  EXPECT_EQ(parse_foreign_char("y[a+b]", PARSE_INSTANCE_NAME), 0);
  EXPECT_EQ(idents(), (std::vector<std::string>{"n", "m"}));
  EXPECT_EQ(params(), (std::vector<std::string>{"%;00", "%;01"}));
  EXPECT_STREQ(parse_base_name2, "add");
  EXPECT_STREQ(parse_base_name, kPrevious);
  EXPECT_EQ(param_count, 2);
  Outcome r = run("c[2]", PARSE_SCHEMATIC_PARAMS);
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_STREQ(parse_base_name2, "c");
  // The parse still echoes what it passes over.
  EXPECT_EQ(run("inv!", PARSE_INSTANCE_NAME).out, "!");
  EXPECT_EQ(run("a\n", PARSE_INSTANCE_NAME).out, "Return Sign recognized\n");
}

TEST_F(ForeignChar, NoKindNoCharacter) {
  EXPECT_EQ(parse_foreign_char("inv!", 0), 0);
  EXPECT_EQ(parse_foreign_char("inv!", 9), 0);
  EXPECT_EQ(parse_foreign_char(nullptr, PARSE_SCHEMATIC_PARAMS), 0);
}

}  // namespace
