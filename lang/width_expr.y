/* Wire-width expressions, compiled into one postfix code text in parse_code. */
%code top {
#define yyalloc ws_yyalloc
#define yysymbol_kind_t ws_yysymbol_kind_t
}

%define api.prefix {ws_}
%define api.token.prefix {TOK_}
%expect 0

%code {
#include "lang/parse.h"
#include "parse_internal.h"

#include <cstdlib>

int ws_lex();
void ws_error(const char *message);
}

%union { char *text; }
%token <text> IDENT NUMBER
%token LOWER UPPER LOG MAX SQRT MIN EQ NE LE GE
%nterm <text> expr sum term power primary
%destructor { free($$); } <text>

%%

width:
    expr                          { lang_set_text(&parse_code, $1); }
  ;

expr:
    expr EQ sum                   { $$ = lang_binary_code($1, $3, 'e'); }
  | expr NE sum                   { $$ = lang_binary_code($1, $3, 'n'); }
  | expr '<' sum                  { $$ = lang_binary_code($1, $3, 's'); }
  | expr '>' sum                  { $$ = lang_binary_code($1, $3, 'g'); }
  | expr LE sum                   { $$ = lang_binary_code($1, $3, 'v'); }
  | expr GE sum                   { $$ = lang_binary_code($1, $3, 'w'); }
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
    LOWER '(' expr ')'            { $$ = lang_unary_code($3, 'd'); }
  | UPPER '(' expr ')'            { $$ = lang_unary_code($3, 'u'); }
  | LOG '(' expr ')'              { $$ = lang_unary_code($3, 'l'); }
  | SQRT '(' expr ')'             { $$ = lang_unary_code($3, 'q'); }
  | MAX '(' expr ',' expr ')'     { $$ = lang_binary_code($3, $5, 'a'); }
  | MIN '(' expr ',' expr ')'     { $$ = lang_binary_code($3, $5, 'i'); }
  | '(' expr ')'                  { $$ = $2; }
  | NUMBER                        { $$ = lang_number_code($1); }
  | IDENT                         { $$ = lang_ident_code($1, '%'); if (!$$) YYABORT; }
  ;

%%

// Syntax errors and a full stack are reported through the result alone.
void ws_error(const char *) {}
