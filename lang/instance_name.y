/* Instance names: 'add', 'add[n+1,2]' or a lone reference '<w>'. Each
   argument becomes a postfix code text; identifiers are numbered. */
%code top {
#define yyalloc mc_yyalloc
#define yysymbol_kind_t mc_yysymbol_kind_t
}
%{
#include <cstdlib>

#include "lang/parse.h"
#include "parse_internal.h"

int mc_lex(void);
void mc_error(const char *message);
%}

%define api.prefix {mc_}
%define api.token.prefix {TOK_}
%union { char *text; }
%destructor { free($$); } <text>

%token <text> IDENT NUMBER
%token LOWER UPPER LOG MAX MIN SQRT
%token EQ "==" NE "!=" LE "<=" GE ">="
%token AT "@"   /* scanned, but no rule accepts it */
%token BIGNUM   /* a number beyond 32 bits: no rule accepts it */
%type <text> expr sum term power primary
%expect 0

%%

name
  : IDENT                     { lang_set_text(&parse_base_name, $1); }
  | IDENT '[' arglist ']'     { lang_set_text(&parse_base_name, $1); }
  | '<' IDENT '>'             {
                                int n = lang_ident_number($2);
                                free($2);
                                if (n < 0) YYABORT;
                              }
  ;

arglist
  : arglist ',' expr          { if (lang_append_param($3) < 0) YYABORT; }
  | expr                      { if (lang_append_param($1) < 0) YYABORT; }
  ;

expr
  : expr "==" sum             { $$ = lang_binary_code($1, $3, 'e'); }
  | expr "!=" sum             { $$ = lang_binary_code($1, $3, 'n'); }
  | expr '<' sum              { $$ = lang_binary_code($1, $3, 's'); }
  | expr '>' sum              { $$ = lang_binary_code($1, $3, 'g'); }
  | expr "<=" sum             { $$ = lang_binary_code($1, $3, 'v'); }
  | expr ">=" sum             { $$ = lang_binary_code($1, $3, 'w'); }
  | sum                       { $$ = $1; }
  | '<' IDENT '>'             { $$ = lang_ident_code($2, '&'); if (!$$) YYABORT; }
  ;

sum
  : sum '+' term              { $$ = lang_binary_code($1, $3, '+'); }
  | sum '-' term              { $$ = lang_binary_code($1, $3, '-'); }
  | term                      { $$ = $1; }
  ;

term
  : term '*' power            { $$ = lang_binary_code($1, $3, '*'); }
  | term '%' power            { $$ = lang_binary_code($1, $3, 'm'); }
  | term '/' power            { $$ = lang_binary_code($1, $3, '/'); }
  | power                     { $$ = $1; }
  ;

power
  : primary '^' primary       { $$ = lang_binary_code($1, $3, '^'); }
  | primary                   { $$ = $1; }
  ;

primary
  : LOWER '(' expr ')'        { $$ = lang_unary_code($3, 'd'); }
  | UPPER '(' expr ')'        { $$ = lang_unary_code($3, 'u'); }
  | LOG '(' expr ')'          { $$ = lang_unary_code($3, 'l'); }
  | SQRT '(' expr ')'         { $$ = lang_unary_code($3, 'q'); }
  | MAX '(' expr ',' expr ')' { $$ = lang_binary_code($3, $5, 'a'); }
  | MIN '(' expr ',' expr ')' { $$ = lang_binary_code($3, $5, 'i'); }
  | '(' expr ')'              { $$ = $2; }
  | NUMBER                    { $$ = lang_number_code($1); }
  | IDENT                     { $$ = lang_ident_code($1, '%'); if (!$$) YYABORT; }
  ;

%%

// Callers test the result; a failed instance name prints nothing.
void mc_error(const char *) {}
