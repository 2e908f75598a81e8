/* Fixed names: a base name with concrete parameter values, 'add[8,4]'. */
%code top {
#define yyalloc fd_yyalloc
#define yysymbol_kind_t fd_yysymbol_kind_t
}
%{
#include <cstdlib>

#include "lang/parse.h"
#include "parse_internal.h"

int fd_lex(void);
void fd_error(const char *message);
%}

%define api.prefix {fd_}
%define api.token.prefix {TOK_}
%union { char *text; }
%destructor { free($$); } <text>

%token <text> IDENT NUMBER
%token BIGNUM   /* a number beyond 32 bits: no rule accepts it */
%type <text> param
%expect 0

%%

fixed_name
  : IDENT                      { lang_set_text(&parse_base_name2, $1); parse_nindex = 0; }
  | IDENT '[' param_list ']'   { lang_set_text(&parse_base_name2, $1); }
  | '[' param_list ']'         { lang_set_text(&parse_base_name2, nullptr); }
  | param_list                 { lang_set_text(&parse_base_name2, nullptr); }
  ;

param_list
  : param_list ',' param       { if (lang_append_param($3) < 0) YYABORT; }
  | param                      { if (lang_append_param($1) < 0) YYABORT; }
  ;

param
  : NUMBER                     { $$ = $1; }
  | '<' IDENT '>'              { $$ = $2; }
  ;

%%

// The callers report a failed fixed name in their own words.
void fd_error(const char *) {}
