/* Wire-type templates: named types ("@name", "@name[args]") summed, each
 * optionally scaled by one arithmetic factor, compiled into a template code
 * in parse_code. The arithmetic inside is the width-expression code without
 * comparisons. */
%code top {
#define yyalloc tp_yyalloc
#define yysymbol_kind_t tp_yysymbol_kind_t
}

%define api.prefix {tp_}
%define api.token.prefix {TOK_}
%expect 0

%code {
#include "parse.h"
#include "parse_internal.h"

#include <cstdlib>

int tp_lex();
void tp_error(const char *message);


// Returns text, built from the two operands, after freeing them.
static char *tp_take(char *text, char *left, char *right) {
  free(left);
  free(right);
  return text;
}

// Postfix code "A;B;op". Frees the operands.
static char *tp_binary(char *left, char *right, char op) {
  char *text = lang_format("%s;%s;%c", left, right, op);
  free(left);
  free(right);
  return text;
}

// Postfix code "A;op". Frees the operand.
static char *tp_unary(char *operand, char op) {
  char *text = lang_format("%s;%c", operand, op);
  free(operand);
  return text;
}
}

%union { char *text; }
%token <text> IDENT NUMBER
%token LOWER UPPER LOG MAX SQRT MIN
%nterm <text> type_sum type_product type_ref type_args sum term power primary
%destructor { free($$); } <text>

%%

wire_type:
    type_sum                      { lang_set_text(&parse_code, $1); }
  ;

type_sum:
    type_sum '+' type_product     { $$ = tp_take(lang_format("%s;+;%s", $1, $3), $1, $3); }
  | type_sum '+' term             { $$ = tp_take(lang_format("%s;+;<%s>", $1, $3), $1, $3); }
  | type_sum '-' type_product     { $$ = tp_take(lang_format("%s;-;%s", $1, $3), $1, $3); }
  | type_sum '-' term             { $$ = tp_take(lang_format("%s;-;<%s>", $1, $3), $1, $3); }
  | type_product
  ;

type_product:
    term '*' type_ref             { $$ = tp_take(lang_format("<%s>;*;%s", $1, $3), $1, $3); }
  | type_ref '*' term             { $$ = tp_take(lang_format("%s;*;<%s>", $1, $3), $1, $3); }
  | type_ref
  ;

type_ref:
    '@' IDENT                     { $$ = lang_format("{@%s}", $2); free($2); }
  | '@' IDENT '[' type_args ']'   { $$ = tp_take(lang_format("{@%s?%s}", $2, $4), $2, $4); }
  ;

type_args:
    type_args ',' sum             { $$ = tp_take(lang_format("%s|%s", $1, $3), $1, $3); }
  | sum
  ;

sum:
    sum '+' term                  { $$ = tp_binary($1, $3, '+'); }
  | sum '-' term                  { $$ = tp_binary($1, $3, '-'); }
  | term
  ;

term:
    term '*' power                { $$ = tp_binary($1, $3, '*'); }
  | term '%' power                { $$ = tp_binary($1, $3, 'm'); }
  | term '/' power                { $$ = tp_binary($1, $3, '/'); }
  | power
  ;

power:
    primary '^' primary           { $$ = tp_binary($1, $3, '^'); }
  | primary
  ;

primary:
    LOWER '(' sum ')'             { $$ = tp_unary($3, 'd'); }
  | UPPER '(' sum ')'             { $$ = tp_unary($3, 'u'); }
  | LOG '(' sum ')'               { $$ = tp_unary($3, 'l'); }
  | SQRT '(' sum ')'              { $$ = tp_unary($3, 'q'); }
  | MAX '(' sum ',' sum ')'       { $$ = tp_binary($3, $5, 'a'); }
  | MIN '(' sum ',' sum ')'       { $$ = tp_binary($3, $5, 'i'); }
  | '(' sum ')'                   { $$ = $2; }
  | NUMBER                        { $$ = lang_format("#;%s", $1); free($1); }
  | IDENT {
      int number = lang_ident_number($1);
      free($1);
      if (number < 0) YYABORT;
      $$ = lang_format("%%;%02d", number);
    }
  ;

%%

// Syntax errors and a full stack are reported through the result alone.
void tp_error(const char *) {}
