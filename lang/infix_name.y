/* Instance names with their arguments rendered as normalised infix text:
 * function names in lower case, "%" as " mod ", no blanks between tokens. */
%code top {
#define yyalloc sm_yyalloc
#define yysymbol_kind_t sm_yysymbol_kind_t
}

%define api.prefix {sm_}
%define api.token.prefix {TOK_}
%expect 0

%code {
#include "lang/parse.h"
#include "parse_internal.h"

#include <cstdlib>

int sm_lex();
void sm_error(const char *message);
}

%union { char *text; }
%token <text> IDENT NUMBER
%token LOWER UPPER LOG MAX SQRT MIN EQ NE LE GE
%token AT  /* "@": no rule accepts it */
%nterm <text> expr sum term power primary
%destructor { free($$); } <text>

%%

name:
    IDENT                         { lang_set_text(&parse_base_name, $1); }
  | IDENT '[' arglist ']'         { lang_set_text(&parse_base_name, $1); }
  ;

arglist:
    arglist ',' expr {
      if (lang_append_param($3) < 0) YYABORT;
    }
  | expr {
      if (lang_append_param($1) < 0) YYABORT;
    }
  ;

expr:
    expr EQ sum                   { $$ = lang_take(lang_format("%s==%s", $1, $3), $1, $3); }
  | expr NE sum                   { $$ = lang_take(lang_format("%s!=%s", $1, $3), $1, $3); }
  | expr '<' sum                  { $$ = lang_take(lang_format("%s<%s", $1, $3), $1, $3); }
  | expr '>' sum                  { $$ = lang_take(lang_format("%s>%s", $1, $3), $1, $3); }
  | expr LE sum                   { $$ = lang_take(lang_format("%s<=%s", $1, $3), $1, $3); }
  | expr GE sum                   { $$ = lang_take(lang_format("%s>=%s", $1, $3), $1, $3); }
  | sum
  ;

sum:
    sum '+' term                  { $$ = lang_take(lang_format("%s+%s", $1, $3), $1, $3); }
  | sum '-' term                  { $$ = lang_take(lang_format("%s-%s", $1, $3), $1, $3); }
  | term
  ;

term:
    term '*' power                { $$ = lang_take(lang_format("%s*%s", $1, $3), $1, $3); }
  | term '%' power                { $$ = lang_take(lang_format("%s mod %s", $1, $3), $1, $3); }
  | term '/' power                { $$ = lang_take(lang_format("%s/%s", $1, $3), $1, $3); }
  | power
  ;

power:
    primary '^' primary           { $$ = lang_take(lang_format("%s^%s", $1, $3), $1, $3); }
  | primary
  ;

primary:
    LOWER '(' expr ')'            { $$ = lang_format("lower(%s)", $3); free($3); }
  | UPPER '(' expr ')'            { $$ = lang_format("upper(%s)", $3); free($3); }
  | LOG '(' expr ')'              { $$ = lang_format("log(%s)", $3); free($3); }
  | SQRT '(' expr ')'             { $$ = lang_format("sqrt(%s)", $3); free($3); }
  | MAX '(' expr ',' expr ')'     { $$ = lang_take(lang_format("max(%s,%s)", $3, $5), $3, $5); }
  | MIN '(' expr ',' expr ')'     { $$ = lang_take(lang_format("min(%s,%s)", $3, $5), $3, $5); }
    /* The grouping stays in the text: "(a+b)*c" must not read as "a+b*c". */
  | '(' expr ')'                  { $$ = lang_format("(%s)", $2); free($2); }
  | NUMBER
  | IDENT {
      if (lang_ident_number($1) < 0) {
        free($1);
        YYABORT;
      }
      $$ = $1;
    }
  ;

%%

// Syntax errors and a full stack are reported through the result alone.
void sm_error(const char *) {}
