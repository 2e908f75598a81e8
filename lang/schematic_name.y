/* Schematic names: a base name with formal parameters, 'add[n,8,<w>]'. */
%code top {
#define yyalloc sc_yyalloc
#define yysymbol_kind_t sc_yysymbol_kind_t
}
%{
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lang/parse.h"
#include "parse_internal.h"

int sc_lex(void);
void sc_error(const char *message);
%}

%define api.prefix {sc_}
%define api.token.prefix {TOK_}
%union { char *text; }
%destructor { free($$); } <text>

%token <text> IDENT NUMBER
%token BIGNUM   /* a number beyond 32 bits: no rule accepts it */
%type <text> formal
%expect 0

%%

schematic_name
  : IDENT                      {
                                 lang_set_text(&parse_base_name2, $1);
                                 parse_nindex = 0;
                                 parse_nidents = 0;
                               }
  | IDENT '[' formal_list ']'  { lang_set_text(&parse_base_name2, $1); }
  ;

formal_list
  : formal_list ',' formal     { if (lang_append_param($3) < 0) YYABORT; }
  | formal                     { if (lang_append_param($1) < 0) YYABORT; }
  ;

formal
  : NUMBER                     { $$ = lang_number_code($1); }
  | '<' IDENT '>'              { $$ = lang_ident_code($2, '&'); if (!$$) YYABORT; }
  | IDENT                      { $$ = lang_ident_code($1, '%'); if (!$$) YYABORT; }
  ;

%%

// The generator's own words are mapped to the ones this message has always used.
void sc_error(const char *message) {
  if (strcmp(message, "syntax error") == 0)
    message = "parse error";
  else if (strcmp(message, "memory exhausted") == 0)
    message = "parser stack overflow";
  printf("Fehler in Parse-Schematic: %s\n", message);
}
