// Shared by the tests of the expression languages: resetting the parse
// results, reading them back as plain strings, and running one parse with
// its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parse.h"
#include "parse_internal.h"

namespace expr_test {

// What parse_code and the base names hold before each case, so that a case
// can tell whether its parse replaced them.
inline const char *const kPrevious = "<previous>";

// Frees the equation table as the wire-width calculus does at a run's end.
inline void free_equation_table() {
  for (int i = 0; ctn_var_names != nullptr && i < ctn_coef_count; i++) free(ctn_var_names[i]);
  free(ctn_var_names);
  free(ctn_coefs);
  ctn_var_names = nullptr;
  ctn_coefs = nullptr;
  ctn_coef_count = 0;
}

// Empty identifier table and parameter list, no equation table, and the
// marker in parse_code and the base names.
inline void reset_results() {
  parse_string("", 0);
  free_equation_table();
  lang_set_text(&parse_code, lang_strdup(kPrevious));
  lang_set_text(&parse_base_name, lang_strdup(kPrevious));
  lang_set_text(&parse_base_name2, lang_strdup(kPrevious));
}

inline void release_results() {
  parse_string("", 0);
  free_equation_table();
  lang_set_text(&parse_code, nullptr);
  lang_set_text(&parse_base_name, nullptr);
  lang_set_text(&parse_base_name2, nullptr);
}

// Enters names into the identifier table, as a schematic name parsed before
// a parse_string_keep would have.
inline void preset_idents(const std::vector<std::string> &names) {
  for (const std::string &name : names) lang_ident_number(name.c_str());
}

inline std::vector<std::string> idents() {
  return std::vector<std::string>(parse_idents, parse_idents + parse_nidents);
}

inline std::vector<std::string> params() {
  return std::vector<std::string>(parse_index, parse_index + parse_nindex);
}

inline std::string text_of(const char *text) { return text != nullptr ? text : "(null)"; }

struct Outcome {
  int ok;           // the entry's result
  std::string out;  // what the parse wrote to standard output
};

inline Outcome run(const std::string &text, int kind, bool keep = false) {
  testing::internal::CaptureStdout();
  int ok = keep ? parse_string_keep(text.c_str(), kind) : parse_string(text.c_str(), kind);
  return {ok, testing::internal::GetCapturedStdout()};
}

// A text of n distinct identifiers v0..v(n-1) joined by sep.
inline std::string distinct_idents(int n, const char *sep) {
  std::string text;
  for (int i = 0; i < n; i++) text += (i ? sep : "") + std::string("v") + std::to_string(i);
  return text;
}

}  // namespace expr_test
