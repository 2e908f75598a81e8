/* Wire-width expressions, compiled into one postfix code text in parse_code. */
%code top {
#define yyalloc ws_yyalloc
#define yysymbol_kind_t ws_yysymbol_kind_t
}

%define api.prefix {ws_}
%define api.token.prefix {TOK_}
%expect 0

%code {
#include "parse.h"
#include "parse_internal.h"

#include <cstdlib>

int ws_lex();
void ws_error(const char *message);


// "A;B;op": both operands, then the operator letter. Frees the operands.
static char *ws_binary(char *left, char *right, char op) {
  char *text = lang_format("%s;%s;%c", left, right, op);
  free(left);
  free(right);
  return text;
}

// "A;op". Frees the operand.
static char *ws_unary(char *operand, char op) {
  char *text = lang_format("%s;%c", operand, op);
  free(operand);
  return text;
}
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
    expr EQ sum                   { $$ = ws_binary($1, $3, 'e'); }
  | expr NE sum                   { $$ = ws_binary($1, $3, 'n'); }
  | expr '<' sum                  { $$ = ws_binary($1, $3, 's'); }
  | expr '>' sum                  { $$ = ws_binary($1, $3, 'g'); }
  | expr LE sum                   { $$ = ws_binary($1, $3, 'v'); }
  | expr GE sum                   { $$ = ws_binary($1, $3, 'w'); }
  | sum
  ;

sum:
    sum '+' term                  { $$ = ws_binary($1, $3, '+'); }
  | sum '-' term                  { $$ = ws_binary($1, $3, '-'); }
  | term
  ;

term:
    term '*' power                { $$ = ws_binary($1, $3, '*'); }
  | term '%' power                { $$ = ws_binary($1, $3, 'm'); }
  | term '/' power                { $$ = ws_binary($1, $3, '/'); }
  | power
  ;

power:
    primary '^' primary           { $$ = ws_binary($1, $3, '^'); }
  | primary
  ;

primary:
    LOWER '(' expr ')'            { $$ = ws_unary($3, 'd'); }
  | UPPER '(' expr ')'            { $$ = ws_unary($3, 'u'); }
  | LOG '(' expr ')'              { $$ = ws_unary($3, 'l'); }
  | SQRT '(' expr ')'             { $$ = ws_unary($3, 'q'); }
  | MAX '(' expr ',' expr ')'     { $$ = ws_binary($3, $5, 'a'); }
  | MIN '(' expr ',' expr ')'     { $$ = ws_binary($3, $5, 'i'); }
  | '(' expr ')'                  { $$ = $2; }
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
void ws_error(const char *) {}
