// Parse front end: the parse results and the two entries.
#include "parse.h"
#include "parse_internal.h"

#include <cstdlib>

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

// Placeholder until the languages land: every kind fails.
int parse_string(const char *, int) { return 0; }
int parse_string_keep(const char *, int) { return 0; }
