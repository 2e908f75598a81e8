// Matching fixed names against the file names of the libraries.
#include "db/dag_match.h"

#include "db/evaluation.h"
#include "db/library.h"
#include "db/navigation.h"
#include "lang/parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_fixed_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '[' || c == ']' || c == ',' || c == '<' || c == '>';
}

NameEntry **table_of(int type) {
  switch (type) {
    case LIB_CELL: return hash_tbl_cell;
    case LIB_DAG: return hash_tbl_dag;
    default: return hash_tbl_power;
  }
}

// Whether a file name's text before its first "[" is base: only such names
// can be candidates, and parsing the others would only print their errors.
bool has_base(const char *file, const std::string &base) {
  size_t len = strcspn(file, "[");
  return len == base.size() && strncmp(file, base.data(), len) == 0;
}

// The number after the marker and separator of a one-operand formal code
// ("#;8", "%;00").
int code_number(const char *code) { return strlen(code) > 2 ? atoi(code + 2) : 0; }

}  // namespace

bool parse_fixed_name(const char *name, bool keep) {
  if (name == nullptr) return false;
  for (const char *p = name; *p != '\0'; p++)
    if (!is_fixed_name_char(*p)) return false;
  return keep ? parse_string_keep(name, PARSE_FIXED_NAME) != 0
              : parse_string(name, PARSE_FIXED_NAME) != 0;
}

int fixed_name_value(int i) {
  if (i < 0 || i >= parse_nindex || i >= PARSE_MAX_ENTRIES || parse_index[i] == nullptr) return 0;
  return width_text_value(parse_index[i]);
}

const char *match_dag(const char *name, int type) {
  if (!parse_fixed_name(name, false)) {
    printf("Matching Dag: Name is not fixed.\n");
    return nullptr;
  }
  // A name that is only a parameter list has no file.
  if (parse_base_name2 == nullptr) return nullptr;
  const std::string base = parse_base_name2;
  const int n = parse_nindex;
  int v[PARSE_MAX_ENTRIES];
  for (int i = 0; i < n; i++) v[i] = fixed_name_value(i);

  if (type != LIB_CELL && type != LIB_DAG && type != LIB_POWER) {
    printf("Matching Dag: Illegal type.\n");
    return nullptr;
  }
  NameEntry **table = table_of(type);
  if (table == nullptr) return nullptr;

  const char *best = nullptr;
  int best_equal = -1;
  int best_binding[PARSE_MAX_ENTRIES];
  for (NameEntry *e = table[name_bucket(base.c_str())]; e != nullptr; e = e->next) {
    if (strcmp(e->name, name) == 0) return e->name;
    if (!has_base(e->name, base)) continue;
    if (!parse_string(e->name, PARSE_SCHEMATIC_PARAMS) || parse_base_name2 == nullptr ||
        base != parse_base_name2 || parse_nindex != n)
      continue;
    int b[PARSE_MAX_ENTRIES] = {};
    bool bound[PARSE_MAX_ENTRIES] = {};
    for (int i = 0; i < n; i++) b[i] = v[i];
    int equal = 0, formals = 0;
    bool consistent = true;
    for (int i = 0; i < n && consistent; i++) {
      const char *code = parse_index[i] != nullptr ? parse_index[i] : "";
      int k = code_number(code);
      if (code[0] == '%') {
        if (k < 0 || k >= PARSE_MAX_ENTRIES) {
          consistent = false;
        } else if (bound[k] && b[k] != v[i]) {
          // A formal repeated in the file name takes one value only.
          consistent = false;
        } else {
          b[k] = v[i];
          bound[k] = true;
          formals++;
        }
      } else if (k == v[i]) {
        equal++;
      }
    }
    if (consistent && equal + formals == n && equal >= best_equal) {
      best = e->name;
      best_equal = equal;
      memcpy(best_binding, b, sizeof b);
    }
  }
  if (best != nullptr)
    for (int i = 0; i < n; i++) param_values[i] = best_binding[i];
  return best;
}
