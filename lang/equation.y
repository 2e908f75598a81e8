/* Linear equations with integer coefficients, "##<left>=<right>", brought to
 * the form left - right = 0 as one row of the equation table. */
%code top {
#define yyalloc eq_yyalloc
#define yysymbol_kind_t eq_yysymbol_kind_t
}

%define api.prefix {eq_}
%define api.token.prefix {TOK_}
%expect 0

%code {
#include "lang/parse.h"
#include "parse_internal.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int eq_lex();
void eq_error(const char *message);

// Sign and factor of the term being reduced; each term sets them itself
// before it uses them.
static int eq_sign = 1;
static int eq_factor = 1;

// The columns grow in steps of this many.
enum { EQ_COLUMN_STEP = 32 };

// Grows both arrays by one step of zero-filled columns; null arrays are
// created.
static void eq_grow_table() {
  size_t old_size = ctn_var_names == nullptr ? 0 : static_cast<size_t>(ctn_coef_count);
  size_t new_size = old_size + EQ_COLUMN_STEP;
  ctn_var_names = static_cast<char **>(lang_realloc(ctn_var_names, new_size * sizeof(char *)));
  ctn_coefs = static_cast<int *>(lang_realloc(ctn_coefs, new_size * sizeof(int)));
  memset(ctn_var_names + old_size, 0, EQ_COLUMN_STEP * sizeof(char *));
  memset(ctn_coefs + old_size, 0, EQ_COLUMN_STEP * sizeof(int));
}

// Creates the table with its "const" column when the run has none yet.
static void eq_ensure_table() {
  if (ctn_var_names != nullptr)
    return;
  eq_grow_table();
  ctn_var_names[0] = lang_strdup("const");
  ctn_coefs[0] = 0;
  ctn_coef_count = 1;
}

// The column of a variable, added at the end when the run has not met it.
static int eq_column(const char *name) {
  for (int i = 0; i < ctn_coef_count; i++)
    if (strcmp(ctn_var_names[i], name) == 0)
      return i;
  if (ctn_coef_count % EQ_COLUMN_STEP == 0)
    eq_grow_table();
  ctn_var_names[ctn_coef_count] = lang_strdup(name);
  ctn_coefs[ctn_coef_count] = 0;
  return ctn_coef_count++;
}

// The value of a digit string; false when it does not fit in an int.
static bool eq_number(const char *digits, int *value) {
  if (!lang_number_fits(digits))
    return false;
  *value = static_cast<int>(strtol(digits, nullptr, 10));
  return true;
}

// Adds amount to a column's coefficient; false (and the coefficient
// unchanged) when the sum does not fit in an int.
static bool eq_add(int column, long long amount) {
  long long sum = ctn_coefs[column] + amount;
  if (sum < INT_MIN || sum > INT_MAX)
    return false;
  ctn_coefs[column] = static_cast<int>(sum);
  return true;
}

// A constant term; side is +1 on the left, -1 on the right. Frees digits.
static bool eq_constant_term(char *digits, int sign, int side) {
  eq_ensure_table();
  int value = 0;
  bool ok = eq_number(digits, &value);
  free(digits);
  return ok && eq_add(0, static_cast<long long>(side) * sign * value);
}

// A variable term with the current factor. Frees the name.
static bool eq_variable_term(char *name, int sign, int side) {
  eq_ensure_table();
  int column = eq_column(name);
  free(name);
  return eq_add(column, static_cast<long long>(side) * sign * eq_factor);
}

// Sets the current factor from a product's number. Frees the digits.
static bool eq_set_factor(char *digits) {
  bool ok = eq_number(digits, &eq_factor);
  free(digits);
  return ok;
}
}

%union { char *text; }
%token <text> IDENT NUMBER
%nterm <text> product variable index_list
%destructor { free($$); } <text>

%%

equation:
    '#' '#' left_side '=' right_side
  ;

left_side:
    left_term left_side
  | left_term
  ;

right_side:
    right_term right_side
  | right_term
  ;

/* A number or a coefficient that does not fit in an int ends the parse
   as a failure rather than wrapping around. */
left_term:
    sign NUMBER             { if (!eq_constant_term($2, eq_sign, 1)) YYABORT; }
  | NUMBER                  { if (!eq_constant_term($1, 1, 1)) YYABORT; }
  | sign product            { if (!eq_variable_term($2, eq_sign, 1)) YYABORT; }
  | product                 { if (!eq_variable_term($1, 1, 1)) YYABORT; }
  ;

right_term:
    sign NUMBER             { if (!eq_constant_term($2, eq_sign, -1)) YYABORT; }
  | NUMBER                  { if (!eq_constant_term($1, 1, -1)) YYABORT; }
  | sign product            { if (!eq_variable_term($2, eq_sign, -1)) YYABORT; }
  | product                 { if (!eq_variable_term($1, 1, -1)) YYABORT; }
  ;

sign:
    '+'                     { eq_sign = 1; }
  | '-'                     { eq_sign = -1; }
  ;

product:
    NUMBER '*' variable {
      if (!eq_set_factor($1)) {
        free($3);
        YYABORT;
      }
      $$ = $3;
    }
  | variable '*' NUMBER {
      if (!eq_set_factor($3)) {
        free($1);
        YYABORT;
      }
      $$ = $1;
    }
  | variable                { eq_factor = 1; $$ = $1; }
  ;

variable:
    '@' IDENT               { $$ = lang_format("@%s", $2); free($2); }
  | '@' IDENT '[' index_list ']' {
      $$ = lang_format("@%s[%s]", $2, $4);
      free($2);
      free($4);
    }
  ;

index_list:
    index_list ',' NUMBER   { $$ = lang_format("%s,%s", $1, $3); free($1); free($3); }
  | NUMBER
  ;

%%

// Syntax errors and a full stack are reported through the result alone.
void eq_error(const char *) {}
