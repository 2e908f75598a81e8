// A table row of one parse and the check of everything it leaves behind:
// entry result, base name, parameter list, identifier table and the exact
// standard output. Shared by the language tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse.h"
#include "parse_internal.h"

namespace parse_cases {

// Base names start as this text, so a row can tell "untouched" from "none".
inline constexpr const char *kPrev = "prev";

struct Case {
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

inline std::vector<std::string> slots(char *const *table, int count) {
  std::vector<std::string> v;
  for (int i = 0; i < count; i++) v.push_back(table[i] ? table[i] : "(null)");
  return v;
}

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

// Empties every result, as at program start, and sets both base names to kPrev.
inline void reset_results() {
  parse_string("", 0);
  lang_set_text(&parse_base_name, lang_strdup(kPrev));
  lang_set_text(&parse_base_name2, lang_strdup(kPrev));
}

inline void release_results() {
  parse_string("", 0);
  lang_set_text(&parse_base_name, nullptr);
  lang_set_text(&parse_base_name2, nullptr);
  for (int i = 0; i < PARSE_MAX_ENTRIES; i++) {
    lang_set_text(&param_names[i], nullptr);
    lang_set_text(&param_index_exprs[i], nullptr);
  }
  param_count = param_nindex = 0;
}

// base_slot: parse_base_name for instance names, parse_base_name2 otherwise.
inline void run(const Case &c, int kind, char *const *base_slot) {
  SCOPED_TRACE(std::string("text '") + printable(c.text.c_str()) + "'" +
               (c.prior.empty() ? "" : " after '" + printable(c.prior.c_str()) + "'"));
  reset_results();
  if (!c.prior.empty()) {
    testing::internal::CaptureStdout();
    parse_string(c.prior.c_str(), c.prior_kind ? c.prior_kind : kind);
    testing::internal::GetCapturedStdout();
  }
  testing::internal::CaptureStdout();
  int result = c.keep ? parse_string_keep(c.text.c_str(), kind) : parse_string(c.text.c_str(), kind);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.result);
  if (c.base)
    EXPECT_STREQ(*base_slot, c.base);
  else
    EXPECT_EQ(*base_slot, nullptr) << *base_slot;
  EXPECT_EQ(slots(parse_index, parse_nindex), c.params);
  EXPECT_EQ(slots(parse_idents, parse_nidents), c.idents);
  EXPECT_EQ(out, c.out);
}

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

}  // namespace parse_cases
