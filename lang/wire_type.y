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
#include "lang/parse.h"
#include "parse_internal.h"

#include <cstdlib>

int tp_lex();
void tp_error(const char *message);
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
    type_sum '+' type_product     { $$ = lang_take(lang_format("%s;+;%s", $1, $3), $1, $3); }
  | type_sum '+' term             { $$ = lang_take(lang_format("%s;+;<%s>", $1, $3), $1, $3); }
  | type_sum '-' type_product     { $$ = lang_take(lang_format("%s;-;%s", $1, $3), $1, $3); }
  | type_sum '-' term             { $$ = lang_take(lang_format("%s;-;<%s>", $1, $3), $1, $3); }
  | type_product
  ;

type_product:
    term '*' type_ref             { $$ = lang_take(lang_format("<%s>;*;%s", $1, $3), $1, $3); }
  | type_ref '*' term             { $$ = lang_take(lang_format("%s;*;<%s>", $1, $3), $1, $3); }
  | type_ref
  ;

type_ref:
    '@' IDENT                     { $$ = lang_format("{@%s}", $2); free($2); }
  | '@' IDENT '[' type_args ']'   { $$ = lang_take(lang_format("{@%s?%s}", $2, $4), $2, $4); }
  ;

type_args:
    type_args ',' sum             { $$ = lang_take(lang_format("%s|%s", $1, $3), $1, $3); }
  | sum
  ;

sum:
    sum '+' term                  { $$ = lang_binary_code($1, $3, '+'); }
  | sum '-' term                  { $$ = lang_binary_code($1, $3, '-'); }
  | term
  ;

term:
    term '*' power                { $$ = lang_binary_code($1, $3, '*'); }
  | term '%' power                { $$ = lang_binary_code($1, $3, 'm'); }
  | term '/' power                { $$ = lang_binary_code($1, $3, '/'); }
  | power
  ;

power:
    primary '^' primary           { $$ = lang_binary_code($1, $3, '^'); }
  | primary
  ;

primary:
    LOWER '(' sum ')'             { $$ = lang_unary_code($3, 'd'); }
  | UPPER '(' sum ')'             { $$ = lang_unary_code($3, 'u'); }
  | LOG '(' sum ')'               { $$ = lang_unary_code($3, 'l'); }
  | SQRT '(' sum ')'              { $$ = lang_unary_code($3, 'q'); }
  | MAX '(' sum ',' sum ')'       { $$ = lang_binary_code($3, $5, 'a'); }
  | MIN '(' sum ',' sum ')'       { $$ = lang_binary_code($3, $5, 'i'); }
  | '(' sum ')'                   { $$ = $2; }
  | NUMBER                        { $$ = lang_number_code($1); }
  | IDENT                         { $$ = lang_ident_code($1, '%'); if (!$$) YYABORT; }
  ;

%%

// Syntax errors and a full stack are reported through the result alone.
void tp_error(const char *) {}
