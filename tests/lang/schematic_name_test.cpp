// Schematic names (kinds 2 and 6): base name, formal codes, identifiers, and
// kind 2's copies as the schematic's parameters.
#include "tests/lang/lang_test_support.h"

void sc_error(const char *message);

namespace {

using namespace lang_test;

using SchematicName = ResultsTest;

const std::string kParseError = "Fehler in Parse-Schematic: parse error\n";

TEST_F(SchematicName, Table) {
  const std::vector<NameCase> cases = {
      // Formal codes and identifier numbering.
      {"add", 1, "add", {}, {}},
      {"add[n,m]", 1, "add", {"%;00", "%;01"}, {"n", "m"}},
      {"add[<w>,3,w]", 1, "add", {"&;00", "#;3", "%;00"}, {"w"}},
      {"a[n,n,<n>]", 1, "a", {"%;00", "%;00", "&;00"}, {"n"}},
      {"add[8]", 1, "add", {"#;8"}, {}},
      {"a[007,N,n]", 1, "a", {"#;007", "%;00", "%;01"}, {"N", "n"}},
      {"_r2[<_x>]", 1, "_r2", {"&;00"}, {"_x"}},
      // Syntax errors: one message, and what was written before stays.
      {"", 0, kPrevious, {}, {}, kParseError},
      {"[1]", 0, kPrevious, {}, {}, kParseError},
      {"a[]", 0, kPrevious, {}, {}, kParseError},
      {"a[b", 0, kPrevious, {"%;00"}, {"b"}, kParseError},
      {"a[n,<m]", 0, kPrevious, {"%;00"}, {"n"}, kParseError},
      {"a[1]x", 0, "a", {"#;1"}, {}, kParseError},
      {"a b", 0, "a", {}, {}, " " + kParseError},
      {"5", 0, kPrevious, {}, {}, kParseError},
      {"a[<1>]", 0, kPrevious, {}, {}, kParseError},
      // Echoed characters.
      {"X[-1]", 1, "X", {"#;1"}, {}, "-"},
      {"a [ n ]\n", 1, "a", {"%;00"}, {"n"}, "   \n"},
      {"a\xff[1]", 1, "a", {"#;1"}, {}, "\xff"},
      // Numbers must fit 32 bits.
      {"a[2147483647]", 1, "a", {"#;2147483647"}, {}},
      {"a[n,2147483648]", 0, kPrevious, {"%;00"}, {"n"}, kParseError},
      // A parse that stopped early leaves nothing for the next one.
      {"c[n]", 1, "c", {"%;00"}, {"n"}, "", "a b[9]"},
      {"c[n]", 1, "c", {"%;00"}, {"n"}, "", "a[1]]]"},
      // parse_string clears the table; keep continues its numbering.
      {"add[m,k]", 1, "add", {"%;00", "%;01"}, {"m", "k"}, "", "s[n,m]"},
      {"add[m,<k>]", 1, "add", {"%;01", "&;02"}, {"n", "m", "k"}, "", "s[n,m]", 0, true},
      {"add", 1, "add", {}, {}, "", "s[n,m]", 0, true},  // a plain name empties the table
      // The 32-entry limits; for a new identifier that limit comes first.
      {list_of("a", 32, var), 1, "a", items(32, var_code), items(32, var)},
      {list_of("a", 32, num), 1, "a", items(32, num_code), {}},
      {list_of("a", 33, num), 0, kPrevious, items(32, num_code), {},
       "Parse Error: Too many Parameters.\n"},
      {list_of("a", 33, var), 0, kPrevious, items(32, var_code), items(32, var),
       "Parse Error: Too many Identifiers.\n"},
      {list_of("a", 33, [](int i) { return i < 32 ? var(i) : "v0"; }), 0, kPrevious,
       items(32, var_code), items(32, var), "Parse Error: Too many Parameters.\n"},
      {"q[<z>]", 0, "p", {}, items(32, var), "Parse Error: Too many Identifiers.\n",
       list_of("p", 32, var), 0, true},
  };
  for (int kind : {2, 6}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    for (const NameCase &c : cases) check(c, kind, &parse_base_name2);
  }
}

// Kind 2 copies the identifiers and formal codes, after a failure too; kind 6
// and the other kinds leave the copies alone.
TEST_F(SchematicName, Kind2KeepsTheSchematicsParameters) {
  struct Step {
    const char *text;
    int kind;
    bool keep;
    std::vector<std::string> names;
    std::vector<std::string> exprs;
  };
  const Step steps[] = {
      {"add[n,m]", 2, false, {"n", "m"}, {"%;00", "%;01"}},
      {"x[k]", 6, false, {"n", "m"}, {"%;00", "%;01"}},
      {"x[1]", 3, false, {"n", "m"}, {"%;00", "%;01"}},
      {"x[k]", 9, false, {"n", "m"}, {"%;00", "%;01"}},
      {"[1]", 2, false, {}, {}},
      {"add[8]", 2, false, {}, {"#;8"}},
      {"a[n,m", 2, false, {"n", "m"}, {"%;00", "%;01"}},
      {"p[a]", 2, false, {"a"}, {"%;00"}},
      {"q[b,3]", 2, true, {"a", "b"}, {"%;01", "#;3"}},
      {"r", 2, true, {}, {}},
      {nullptr, 2, false, {}, {}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.text ? s.text : "(null)");
    testing::internal::CaptureStdout();
    if (s.keep)
      parse_string_keep(s.text, s.kind);
    else
      parse_string(s.text, s.kind);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(slots(param_names, param_count), s.names);
    EXPECT_EQ(slots(param_index_exprs, param_nindex), s.exprs);
  }
  testing::internal::CaptureStdout();
  parse_string(list_of("a", 33, var).c_str(), PARSE_SCHEMATIC_PARAMS);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(param_count, 32);
  EXPECT_EQ(param_nindex, 32);
  EXPECT_STREQ(param_names[31], "v31");
}

// The generator's words for a syntax error and a full stack are printed in
// the words this message has always used.
TEST_F(SchematicName, ErrorReporterWords) {
  testing::internal::CaptureStdout();
  sc_error("syntax error");
  sc_error("memory exhausted");
  sc_error("parse error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Fehler in Parse-Schematic: parse error\n"
            "Fehler in Parse-Schematic: parser stack overflow\n"
            "Fehler in Parse-Schematic: parse error\n");
}

}  // namespace
