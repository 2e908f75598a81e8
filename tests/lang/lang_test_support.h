// Shared by the language tests: a fixture that starts and ends every test
// with empty parse results, the results read back as plain strings, one
// parse with its standard output captured, the table rows of the name
// languages and of the code languages with their checks, and generators of
// long texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/parse.h"
#include "lang/parse_internal.h"

namespace lang_test {

// What parse_code and both base names hold before each row, so that a row
// can tell "untouched" from "none". No parse can produce this text.
inline constexpr const char *kPrevious = "<previous>";

inline void clear_schematic_params() {
  for (int i = 0; i < PARSE_MAX_ENTRIES; i++) {
    lang_set_text(&param_names[i], nullptr);
    lang_set_text(&param_index_exprs[i], nullptr);
  }
  param_count = param_nindex = 0;
}

// Empty tables, no equation table, no schematic parameters, and kPrevious in
// parse_code and both base names.
inline void reset_results() {
  parse_string("", 0);
  free_equation_table();
  clear_schematic_params();
  lang_set_text(&parse_code, lang_strdup(kPrevious));
  lang_set_text(&parse_base_name, lang_strdup(kPrevious));
  lang_set_text(&parse_base_name2, lang_strdup(kPrevious));
}

// Every result empty, as at program start; nothing left for a leak report.
inline void release_results() {
  parse_string("", 0);
  free_equation_table();
  clear_schematic_params();
  lang_set_text(&parse_code, nullptr);
  lang_set_text(&parse_base_name, nullptr);
  lang_set_text(&parse_base_name2, nullptr);
}

// The fixture of every language test: each test name is an alias of it.
class ResultsTest : public testing::Test {
 protected:
  void SetUp() override { reset_results(); }
  void TearDown() override { release_results(); }
};

// ---- the results as plain strings --------------------------------------------

inline std::string text_of(const char *text) { return text != nullptr ? text : "(null)"; }

inline std::vector<std::string> slots(char *const *table, int count) {
  std::vector<std::string> v;
  for (int i = 0; i < count; i++) v.push_back(text_of(table[i]));
  return v;
}

inline std::vector<std::string> idents() { return slots(parse_idents, parse_nidents); }
inline std::vector<std::string> params() { return slots(parse_index, parse_nindex); }

// The text with every byte outside printable ASCII as \xNN, for traces.
inline std::string printable(const char *text) {
  std::string s;
  for (const char *p = text; p && *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127) {
      s += *p;
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      s += buf;
    }
  }
  return s;
}

// ---- running a parse -----------------------------------------------------------

struct Outcome {
  int ok;           // the entry's result
  std::string out;  // what the parse wrote to standard output
};

inline Outcome run(const std::string &text, int kind, bool keep = false) {
  testing::internal::CaptureStdout();
  int ok = keep ? parse_string_keep(text.c_str(), kind) : parse_string(text.c_str(), kind);
  return {ok, testing::internal::GetCapturedStdout()};
}

// Runs a language's parser (xx_run) over text from reset results, bypassing
// the entries; its result, and its standard output in *out.
inline int run_parser(int (*parser)(), const char *text, std::string *out = nullptr) {
  reset_results();
  testing::internal::CaptureStdout();
  scan_input = text;
  int result = parser();
  std::string printed = testing::internal::GetCapturedStdout();
  if (out) *out = printed;
  return result;
}

// Enters names into the identifier table, as a schematic name parsed before
// a parse_string_keep would have.
inline void preset_idents(const std::vector<std::string> &names) {
  for (const std::string &name : names) lang_ident_number(name.c_str());
}

// ---- table rows ------------------------------------------------------------------

// A row of a name language (kinds 1, 2, 3, 6, 8): everything one parse
// leaves behind.
struct NameCase {
  std::string text;
  int result;                       // of parse_string / parse_string_keep
  const char *base;                 // expected base name; nullptr: none
  std::vector<std::string> params;  // parse_index
  std::vector<std::string> idents;  // parse_idents
  std::string out = "";             // exact standard output of the parse
  std::string prior = "";           // parsed first with parse_string (output dropped)
  int prior_kind = 0;               // its kind; 0: the row's kind
  bool keep = false;                // parse with parse_string_keep
};

// base_slot: parse_base_name for instance names, parse_base_name2 otherwise.
inline void check(const NameCase &c, int kind, char *const *base_slot) {
  SCOPED_TRACE(std::string("text '") + printable(c.text.c_str()) + "'" +
               (c.prior.empty() ? "" : " after '" + printable(c.prior.c_str()) + "'"));
  reset_results();
  if (!c.prior.empty()) {
    testing::internal::CaptureStdout();
    parse_string(c.prior.c_str(), c.prior_kind ? c.prior_kind : kind);
    testing::internal::GetCapturedStdout();
  }
  Outcome r = run(c.text, kind, c.keep);
  EXPECT_EQ(r.ok, c.result);
  if (c.base)
    EXPECT_STREQ(*base_slot, c.base);
  else
    EXPECT_EQ(*base_slot, nullptr) << *base_slot;
  EXPECT_EQ(params(), c.params);
  EXPECT_EQ(idents(), c.idents);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(text_of(parse_code), kPrevious);  // names never write a code
}

// A row of a code language (kinds 4 and 5): the code left in parse_code.
struct CodeCase {
  const char *text;
  std::vector<std::string> preset;  // identifiers kept from before (parse_string_keep)
  int ok;
  const char *code;  // parse_code afterwards; kPrevious: untouched
  std::vector<std::string> idents;
  const char *out;  // echoed characters
};

inline void check(const CodeCase &c, int kind) {
  SCOPED_TRACE(printable(c.text));
  reset_results();
  preset_idents(c.preset);
  Outcome r = run(c.text, kind, !c.preset.empty());
  EXPECT_EQ(r.ok, c.ok);
  EXPECT_EQ(text_of(parse_code), c.code);
  EXPECT_EQ(idents(), c.idents);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(parse_nindex, 0);
  EXPECT_EQ(text_of(parse_base_name), kPrevious);  // codes never write a name
  EXPECT_EQ(text_of(parse_base_name2), kPrevious);
}

// ---- generators --------------------------------------------------------------------

// "name[p0,p1,...]" with n parameters made by item(i).
template <class F>
std::string list_of(const char *name, int n, F item) {
  std::string s = std::string(name) + "[";
  for (int i = 0; i < n; i++) s += (i ? "," : "") + item(i);
  return s + "]";
}

template <class F>
std::vector<std::string> items(int n, F item) {
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back(item(i));
  return v;
}

// Identifier i, its code text, number i and its code text.
inline std::string var(int i) { return "v" + std::to_string(i); }
inline std::string var_code(int i) {
  char buf[8];
  snprintf(buf, sizeof buf, "%%;%02d", i);
  return buf;
}
inline std::string num(int i) { return std::to_string(i); }
inline std::string num_code(int i) { return "#;" + std::to_string(i); }

// A text of n distinct identifiers v0..v(n-1) joined by sep.
inline std::string distinct_idents(int n, const char *sep) {
  std::string text;
  for (int i = 0; i < n; i++) text += (i ? sep : "") + var(i);
  return text;
}

}  // namespace lang_test
