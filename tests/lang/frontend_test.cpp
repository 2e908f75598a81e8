// The parse front end: the entries' clearing rules and the helpers that every
// grammar shares. The languages themselves have their own tables.
#include <sys/resource.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/lang/lang_test_support.h"

namespace {

using namespace lang_test;

using FrontEnd = ResultsTest;

// Reads go one character per call from the global scan_input, and each successful read advances it
// by one.
TEST_F(FrontEnd, ReadCharDeliversOneCharacterAndStopsAtNul) {
  const char *text = "ab";
  scan_input = text;
  char buf[4] = {0, 0, 0, 0};
  EXPECT_EQ(lang_read_char(buf), 1);
  EXPECT_EQ(buf[0], 'a');
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(scan_input, text + 1);
  EXPECT_EQ(lang_read_char(buf), 1);
  EXPECT_EQ(buf[0], 'b');
  // At the NUL the result is 0 and the pointer is not moved, so a second call at the end still
  // sees the same position, text + 2.
  EXPECT_EQ(lang_read_char(buf), 0);
  EXPECT_EQ(lang_read_char(buf), 0);
  EXPECT_EQ(scan_input, text + 2);
  // A null scan_input also yields 0, like an exhausted one.
  scan_input = nullptr;
  EXPECT_EQ(lang_read_char(buf), 0);
}

// lang_number_fits accepts a decimal digit string when its value fits a signed 32-bit int,
// whatever its length. Leading zeros do not count, so the 20-digit 00...01 fits. 2147483648 is one
// above INT_MAX, and 4294967296 is 2^32.
TEST_F(FrontEnd, NumberFitsTable) {
  struct { const char *digits; bool fits; } cases[] = {
      {"0", true},           {"7", true},           {"0007", true},
      {"2147483647", true},  {"2147483648", false}, {"02147483647", true},
      {"9999999999", false}, {"10000000000", false}, {"00000000000000000001", true},
      {"4294967296", false}, {"123456789012345678901234567890", false},
  };
  // The streamed digits name the failing row, since the loop itself reports no index.
  for (const auto &c : cases) EXPECT_EQ(lang_number_fits(c.digits), c.fits) << c.digits;
}

// lang_strdup and lang_format return heap texts that the caller frees; lang_strdup(nullptr) gives
// an empty text rather than null.
TEST_F(FrontEnd, HeapTextHelpers) {
  char *a = lang_strdup("abc");
  EXPECT_STREQ(a, "abc");
  char *e = lang_strdup(nullptr);
  EXPECT_STREQ(e, "");
  free(e);
  // Percent signs inside the arguments are copied as they are; only the format string is
  // interpreted.
  char *f = lang_format("%s;%s;+", "#;1", "%;00");
  EXPECT_STREQ(f, "#;1;%;00;+");
  free(f);
  char *g = lang_format("&;%02d", 7);
  EXPECT_STREQ(g, "&;07");
  char *slot = nullptr;
  // lang_set_text stores the pointer itself and takes ownership, so a is never freed by the test
  // but later through the slot.
  lang_set_text(&slot, a);
  EXPECT_EQ(slot, a);
  lang_set_text(&slot, slot);  // setting a slot to its own text keeps it
  EXPECT_STREQ(slot, "abc");
  lang_set_text(&slot, g);  // frees "abc"; ASan reports it otherwise
  EXPECT_STREQ(slot, "&;07");
  // Setting null frees the current text, g here, and empties the slot, which is why g is never
  // freed directly.
  lang_set_text(&slot, nullptr);
  EXPECT_EQ(slot, nullptr);
}

// The fixture leaves the identifier table empty, so numbering starts at 0; a name already present
// returns its old number without adding an entry.
TEST_F(FrontEnd, IdentifiersAreNumberedOnceInOrder) {
  EXPECT_EQ(lang_ident_number("n"), 0);
  EXPECT_EQ(lang_ident_number("m"), 1);
  EXPECT_EQ(lang_ident_number("n"), 0);
  EXPECT_EQ(lang_ident_number("N"), 2);  // case-sensitive
  EXPECT_EQ(parse_nidents, 3);
  EXPECT_STREQ(parse_idents[2], "N");
}

TEST_F(FrontEnd, ThirtyThirdIdentifierPrintsTheLimitMessage) {
  // Fills all PARSE_MAX_ENTRIES slots, which the later checks take to be 32.
  for (int i = 0; i < PARSE_MAX_ENTRIES; i++)
    EXPECT_EQ(lang_ident_number(std::string("v" + std::to_string(i)).c_str()), i);
  // The flag is cleared first, so that its being set afterwards can come only from the overflowing
  // call.
  lang_limit_reached = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(lang_ident_number("v5"), 5);  // known ones are still found
  // A new name with the table full returns -1, prints the message once and adds nothing.
  EXPECT_EQ(lang_ident_number("w"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Parse Error: Too many Identifiers.\n");
  EXPECT_TRUE(lang_limit_reached);
  EXPECT_EQ(parse_nidents, 32);
  lang_limit_reached = false;
}

TEST_F(FrontEnd, ThirtyThirdParameterPrintsTheLimitMessageAndFreesIt) {
  for (int i = 0; i < PARSE_MAX_ENTRIES; i++)
    EXPECT_EQ(lang_append_param(lang_format("#;%d", i)), 0);
  EXPECT_EQ(parse_nindex, 32);
  EXPECT_STREQ(parse_index[31], "#;31");
  lang_limit_reached = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(lang_append_param(lang_strdup("#;32")), -1);  // freed: no leak report
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Parse Error: Too many Parameters.\n");
  EXPECT_TRUE(lang_limit_reached);
  EXPECT_EQ(parse_nindex, 32);
  lang_limit_reached = false;
}

// Counts set by other modules (the loader sets parse_nindex itself) must not
// leak, double-free or index outside the tables.
TEST_F(FrontEnd, CountsChangedElsewhereNeitherLeakNorOverrun) {
  // Two parameters and two identifiers are stored; then the counts are lowered below the filled
  // slots.
  lang_append_param(lang_strdup("a"));
  lang_append_param(lang_strdup("b"));
  lang_ident_number("x");
  lang_ident_number("y");
  parse_nindex = 0;  // slots 0 and 1 still hold texts
  parse_nidents = 1;
  // Appending writes at the count, slot 0, whose old text has to be freed first or it would leak.
  EXPECT_EQ(lang_append_param(lang_strdup("c")), 0);  // frees "a" before overwriting
  EXPECT_STREQ(parse_index[0], "c");
  EXPECT_EQ(lang_ident_number("z"), 1);  // frees "y"
  EXPECT_STREQ(parse_idents[1], "z");
  parse_nindex = 0;
  parse_nidents = 0;
  // Clearing walks every slot, not just those below the counts, so texts above a lowered count are
  // freed too; the loop below checks all 32.
  parse_string("", 0);  // frees "c", "b", "x", "z" by slot
  for (int i = 0; i < PARSE_MAX_ENTRIES; i++) {
    EXPECT_EQ(parse_index[i], nullptr);
    EXPECT_EQ(parse_idents[i], nullptr);
  }

  // For counts outside 0..32, a parameter count of 40 is treated as full and an identifier count
  // of -3 as empty, so only the parameter message is printed.
  parse_nindex = 40;
  parse_nidents = -3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(lang_append_param(lang_strdup("d")), -1);
  EXPECT_EQ(lang_ident_number("e"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Parse Error: Too many Parameters.\n");
  lang_limit_reached = false;

  // An empty slot below the count is skipped when identifiers are compared.
  parse_string("", 0);
  parse_nidents = 2;
  // Slots 0 and 1 are null after the clear, and lookup skips them rather than comparing against
  // them; the new name takes slot 2, at the count.
  EXPECT_EQ(lang_ident_number("f"), 2);
}

// Kinds outside the known languages return 0 and print nothing, but the tables are still emptied
// first. Kind 0 is among them, which is why reset_results uses it as its clearing call.
TEST_F(FrontEnd, UnknownKindFailsSilentlyWithClearedTables) {
  for (int kind : {0, 9, -1, 1000}) {
    lang_ident_number("n");
    lang_append_param(lang_strdup("x"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse_string("a[1]", kind), 0) << kind;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(parse_nidents, 0);
    EXPECT_EQ(parse_nindex, 0);
    EXPECT_EQ(parse_idents[0], nullptr);
    EXPECT_EQ(parse_index[0], nullptr);
  }
}

// Every language's parser reports a 32-entry limit as -1 (after its
// message), apart from a syntax error (1) and a full stack (2).
TEST_F(FrontEnd, EveryParserReportsHowItEnded) {
  // args33 and vars33 hold one parameter too many, as numbers or as identifiers. sum33 puts 33
  // distinct identifiers into one expression, and too_deep nests 10000 parentheses.
  const std::string args33 = list_of("a", 33, num), vars33 = list_of("a", 33, var);
  const std::string sum33 = distinct_idents(33, "+");
  const std::string too_deep = std::string(10000, '(') + "1" + std::string(10000, ')');
  struct {
    int (*parser)();
    std::string text;
    int result;
  } cases[] = {
      {mc_run, "a[n]", 0},   {mc_run, "a[", 1},    {mc_run, "@", 1},
      {mc_run, args33, -1},  {mc_run, vars33, -1}, {mc_run, "a[" + too_deep + "]", 2},
      {sc_run, "a[n]", 0},   {sc_run, "a[", 1},    {sc_run, args33, -1},
      {sc_run, vars33, -1},
      {fd_run, "a[1,2]", 0}, {fd_run, "a[", 1},    {fd_run, "", 1},
      {fd_run, args33, -1},
      {ws_run, "n+1", 0},    {ws_run, "n+", 1},    {ws_run, sum33, -1},
      {ws_run, too_deep, 2},
      {tp_run, "@t[n]", 0},  {tp_run, "@t[", 1},   {tp_run, "@t[" + sum33 + "]", -1},
      {sm_run, "a[n]", 0},   {sm_run, "a[", 1},    {sm_run, "a[" + sum33 + "]", -1},
      {sm_run, args33, -1},
      {eq_run, "##@a=0", 0}, {eq_run, "##@a", 1},
  };
  for (const auto &c : cases) {
    // Only the first 40 characters are traced, because several texts are thousands of characters
    // long.
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string out;
    // run_parser resets the results, points scan_input at the text and calls the parser directly,
    // bypassing parse_string.
    EXPECT_EQ(run_parser(c.parser, c.text.c_str(), &out), c.result);
    // The limit message appears exactly when the result is -1; syntax errors and a full stack
    // print no Parse Error text.
    EXPECT_EQ(out.find("Parse Error") != std::string::npos, c.result == -1);
  }
}

// parse_string_keep empties the parameter list but keeps the identifier table and its numbering.
TEST_F(FrontEnd, KeepClearsOnlyTheParameterList) {
  lang_ident_number("n");
  lang_append_param(lang_strdup("x"));
  EXPECT_EQ(parse_string_keep("a", 0), 0);
  EXPECT_EQ(parse_nidents, 1);
  EXPECT_STREQ(parse_idents[0], "n");
  EXPECT_EQ(parse_nindex, 0);
  EXPECT_EQ(parse_index[0], nullptr);
}

TEST_F(FrontEnd, BaseNamesAndCodeSurviveBothEntries) {
  lang_set_text(&parse_base_name, lang_strdup("inst"));
  lang_set_text(&parse_base_name2, lang_strdup("cell"));
  lang_set_text(&parse_code, lang_strdup("#;1"));
  // Neither entry, with kind 0, changes the base names or parse_code.
  EXPECT_EQ(parse_string("x", 0), 0);
  EXPECT_EQ(parse_string_keep(nullptr, 0), 0);
  EXPECT_STREQ(parse_base_name, "inst");
  EXPECT_STREQ(parse_base_name2, "cell");
  EXPECT_STREQ(parse_code, "#;1");
  lang_set_text(&parse_base_name, nullptr);
  lang_set_text(&parse_base_name2, nullptr);
  lang_set_text(&parse_code, nullptr);
}

// parse_string sets the first ctn_coef_count entries of ctn_coefs to 0 before parsing, whatever
// the kind; parse_string_keep leaves them as they are.
TEST_F(FrontEnd, ParseStringZeroesTheEquationCoefficientsOnly) {
  char *names[3] = {lang_strdup("const"), lang_strdup("@a"), lang_strdup("@b")};
  int coefs[4] = {5, -2, 7, 9};
  // The table is borrowed from this stack frame, so the globals are reset to null before the test
  // returns and the names are freed here.
  ctn_var_names = names;
  ctn_coefs = coefs;
  ctn_coef_count = 3;
  parse_string_keep("x", 0);  // keep leaves the table alone
  EXPECT_EQ(coefs[0], 5);
  parse_string("x", 0);  // every kind zeroes, even one that fails
  EXPECT_EQ(coefs[0], 0);
  EXPECT_EQ(coefs[1], 0);
  EXPECT_EQ(coefs[2], 0);
  // Only indexes below ctn_coef_count, 0 to 2, are zeroed; coefs[3] keeps 9, and the names and the
  // count are untouched.
  EXPECT_EQ(coefs[3], 9);  // beyond the columns in use
  EXPECT_EQ(ctn_coef_count, 3);
  EXPECT_STREQ(ctn_var_names[1], "@a");
  ctn_var_names = nullptr;
  ctn_coefs = nullptr;
  ctn_coef_count = 0;
  for (char *n : names) free(n);
  // With ctn_coefs null and a count of 0, the call must run without touching any table.
  parse_string("x", 0);  // no table: nothing to zero
}

// Both entries parse a null text as the empty text. Kinds 2 and 6 reject empty input with their
// own message, printed once per entry and so twice; the other kinds print nothing.
TEST_F(FrontEnd, NullTextIsTheEmptyText) {
  for (int kind = 0; kind <= 9; kind++) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse_string(nullptr, kind), 0) << kind;
    EXPECT_EQ(parse_string_keep(nullptr, kind), 0) << kind;
    std::string out = testing::internal::GetCapturedStdout();
    if (kind == 2 || kind == 6)
      EXPECT_EQ(out, "Fehler in Parse-Schematic: parse error\n"
                     "Fehler in Parse-Schematic: parse error\n");
    else
      EXPECT_EQ(out, "") << kind;
  }
}

// Running out of memory inside a rule ends the program like the scanners'
// fatal errors, instead of handing a null text to the next step.
TEST(FrontEndDeath, OutOfMemoryEndsWithStatus2) {
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the address-space limit would hinder the sanitizer itself, so the test
  // is skipped.
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#else
  // The threadsafe style runs the death test in a freshly started child, so the limit set there
  // does not reach the test runner.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto format_beyond_the_limit = [] {
    rlimit limit{};
    // 256u << 20 is 268435456 bytes, 256 MiB, used as both the soft and the hard address-space
    // limit.
    limit.rlim_cur = limit.rlim_max = 256u << 20;
    setrlimit(RLIMIT_AS, &limit);
    // A width of 1 << 30 asks for 1073741824 padding spaces, four times the limit. The allocation
    // inside lang_format is expected to fail, ending the process with status 2 and the message on
    // stderr.
    char *text = lang_format("%*s", 1 << 30, "");
    // Reached only if lang_format returned; exiting 0 then makes EXPECT_EXIT fail on the status.
    fprintf(stderr, "survived %p\n", static_cast<void *>(text));
    exit(0);
  };
  EXPECT_EXIT(format_beyond_the_limit(), testing::ExitedWithCode(2),
              "fatal error - out of memory in parser");
#endif
}

}  // namespace
