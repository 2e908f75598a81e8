// Parse front end: the parse results and the two entries.
#include "lang/parse.h"
#include "parse_internal.h"

#include "base/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *scan_input = nullptr;

char *parse_idents[PARSE_MAX_ENTRIES];
int parse_nidents = 0;
char *parse_index[PARSE_MAX_ENTRIES];
int parse_nindex = 0;
char *parse_base_name2 = nullptr;
char *parse_base_name = nullptr;
char *parse_code = nullptr;

char *param_names[PARSE_MAX_ENTRIES];
int param_count = 0;
char *param_index_exprs[PARSE_MAX_ENTRIES];
int param_nindex = 0;

char **ctn_var_names = nullptr;
int *ctn_coefs = nullptr;
int ctn_coef_count = 0;

bool lang_limit_reached = false;

// The parser of each kind, indexed by kind. A kind whose language is not
// built in has none and fails without parsing.
static int (*const kind_parsers[])() = {
    nullptr,  // 0: no language
    mc_run,   // 1: instance names
    sc_run,   // 2: schematic names, kept as the schematic's parameters
    fd_run,   // 3: fixed names
    ws_run,   // 4: wire-width expressions
    tp_run,   // 5: wire-type templates
    sc_run,   // 6: schematic names
    eq_run,   // 7: equations
    sm_run,   // 8: instance names rendered as infix text
};
static const int kind_count = static_cast<int>(sizeof kind_parsers / sizeof kind_parsers[0]);

// The scanner of each kind alone, indexed as kind_parsers.
static void (*const kind_scanners[])() = {nullptr, mc_scan, sc_scan, fd_scan, ws_scan,
                                          tp_scan, sc_scan, eq_scan, sm_scan};
static_assert(sizeof kind_scanners / sizeof kind_scanners[0] == sizeof kind_parsers / sizeof kind_parsers[0]);

// While parse_foreign_char scans: the first character passed over, 0 for none yet.
static bool scanning_for_foreign = false;
static unsigned char first_foreign = 0;

// ---- helpers shared by the grammars ----------------------------------------

char *lang_strdup(const char *text) {
  char *copy = strdup(text ? text : "");
  if (!copy) out_of_memory("parser");
  return copy;
}

char *lang_format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char *text = nullptr;
  int n = vasprintf(&text, fmt, ap);
  va_end(ap);
  if (n < 0 || !text) out_of_memory("parser");
  return text;
}

void *lang_realloc(void *block, size_t size) {
  void *grown = realloc(block, size);
  if (!grown) out_of_memory("parser");
  return grown;
}

void lang_set_text(char **slot, char *text) {
  if (*slot == text) return;
  free(*slot);
  *slot = text;
}

char *lang_binary_code(char *left, char *right, char op) {
  return lang_take(lang_format("%s;%s;%c", left, right, op), left, right);
}

char *lang_unary_code(char *operand, char op) {
  char *code = lang_format("%s;%c", operand, op);
  free(operand);
  return code;
}

char *lang_number_code(char *digits) {
  char *code = lang_format("#;%s", digits);
  free(digits);
  return code;
}

char *lang_ident_code(char *name, char marker) {
  int n = lang_ident_number(name);
  free(name);
  return n < 0 ? nullptr : lang_format("%c;%02d", marker, n);
}

char *lang_take(char *text, char *left, char *right) {
  free(left);
  free(right);
  return text;
}

int lang_read_char(char *buf) {
  if (!scan_input || *scan_input == '\0') return 0;
  buf[0] = *scan_input++;
  return 1;
}

void lang_pass_over(char c, const char *note) {
  if (scanning_for_foreign) {
    if (first_foreign == 0) first_foreign = static_cast<unsigned char>(c);
  } else if (note != nullptr) {
    fputs(note, stdout);
  } else {
    putchar(static_cast<unsigned char>(c));
  }
}

bool lang_number_fits(const char *digits) {
  while (*digits == '0') digits++;
  size_t len = strlen(digits);
  if (len != 10) return len < 10;
  return strcmp(digits, "2147483647") <= 0;
}

// A count that code outside this module has set is clamped before it is
// used as an index.
static int slot_count(int count) {
  if (count < 0) return 0;
  return count > PARSE_MAX_ENTRIES ? PARSE_MAX_ENTRIES : count;
}

int lang_ident_number(const char *name) {
  int n = slot_count(parse_nidents);
  for (int i = 0; i < n; i++)
    if (parse_idents[i] && strcmp(parse_idents[i], name) == 0) return i;
  if (n == PARSE_MAX_ENTRIES) {
    fputs("Parse Error: Too many Identifiers.\n", stdout);
    lang_limit_reached = true;
    return -1;
  }
  lang_set_text(&parse_idents[n], lang_strdup(name));
  parse_nidents = n + 1;
  return n;
}

int lang_append_param(char *text) {
  int n = slot_count(parse_nindex);
  if (n == PARSE_MAX_ENTRIES) {
    fputs("Parse Error: Too many Parameters.\n", stdout);
    free(text);
    lang_limit_reached = true;
    return -1;
  }
  lang_set_text(&parse_index[n], text);
  parse_nindex = n + 1;
  return 0;
}

int lang_run_parser(int (*parse)()) {
  lang_limit_reached = false;
  int result = parse();
  if (lang_limit_reached) result = -1;
  lang_limit_reached = false;
  return result;
}

void free_equation_table() {
  if (ctn_var_names)
    for (int i = 0; i < ctn_coef_count; i++) free(ctn_var_names[i]);
  free(ctn_var_names);
  free(ctn_coefs);
  ctn_var_names = nullptr;
  ctn_coefs = nullptr;
  ctn_coef_count = 0;
}

// ---- the entries -------------------------------------------------------------

// Frees every occupied slot, whatever the count says, so that a count
// changed elsewhere never leaks or double-frees a text.
static void clear_slots(char **slots, int *count) {
  for (int i = 0; i < PARSE_MAX_ENTRIES; i++) lang_set_text(&slots[i], nullptr);
  *count = 0;
}

static void copy_slots(char **to, int *to_count, char *const *from, int from_count) {
  int n = slot_count(from_count);
  for (int i = 0; i < n; i++) to[i] = from[i] ? lang_strdup(from[i]) : nullptr;
  *to_count = n;
}

static int run_parser(const char *text, int kind) {
  scan_input = text ? text : "";  // no text parses as the empty one
  if (kind < 0 || kind >= kind_count || !kind_parsers[kind]) return 0;
  if (kind == PARSE_SCHEMATIC_PARAMS) {
    clear_slots(param_names, &param_count);
    clear_slots(param_index_exprs, &param_nindex);
  }
  int result = kind_parsers[kind]();
  if (kind == PARSE_SCHEMATIC_PARAMS) {
    // Also after a failure: the schematic's parameters are what the parse found.
    copy_slots(param_names, &param_count, parse_idents, parse_nidents);
    copy_slots(param_index_exprs, &param_nindex, parse_index, parse_nindex);
  }
  return result == 0 ? 1 : 0;
}

int parse_string(const char *text, int kind) {
  clear_slots(parse_idents, &parse_nidents);
  clear_slots(parse_index, &parse_nindex);
  if (ctn_coefs)
    for (int i = 0; i < ctn_coef_count; i++) ctn_coefs[i] = 0;
  return run_parser(text, kind);
}

int parse_string_keep(const char *text, int kind) {
  clear_slots(parse_index, &parse_nindex);
  return run_parser(text, kind);
}

int parse_foreign_char(const char *text, int kind) {
  if (kind < 0 || kind >= kind_count || !kind_scanners[kind]) return 0;
  const char *rest = scan_input;
  scan_input = text ? text : "";
  scanning_for_foreign = true;
  first_foreign = 0;
  kind_scanners[kind]();
  scanning_for_foreign = false;
  scan_input = rest;
  return first_foreign;
}
