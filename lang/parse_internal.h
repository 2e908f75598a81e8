// Shared by the seven grammars and scanners; not for use outside lang/.
#pragma once

#include <cstdarg>
#include <cstddef>

// Each language resets its scanner (nothing buffered from an earlier parse)
// and runs its parser over scan_input. Result: 0 accepted, 1 syntax error,
// 2 stack overflow, -1 a 32-entry limit.
int mc_run();  // instance names with parameter expressions
int sc_run();  // schematic names
int fd_run();  // fixed names
int ws_run();  // wire-width expressions
int tp_run();  // wire-type templates
int eq_run();  // equations
int sm_run();  // instance names rendered as infix text

// Each language's scanner alone over scan_input, to the end of the text,
// its tokens dropped (for parse_foreign_char).
void mc_scan();
void sc_scan();
void fd_scan();
void ws_scan();
void tp_scan();
void eq_scan();
void sm_scan();

// What a scanner does with a character that it passes over without a token
// (the default rule's echo, the instance-name scanner's newline): writes
// note, or else the character itself, to standard output. While
// parse_foreign_char scans, it writes nothing and only keeps the first such
// character.
void lang_pass_over(char c, const char *note);

// One character of scan_input for a scanner's YY_INPUT: 1 and the character,
// or 0 at the end of the text.
int lang_read_char(char *buf);

// The number (0..31) of an identifier in parse_idents, entering it when new;
// -1 after printing the limit message when the table is full.
int lang_ident_number(const char *name);

// Appends text (a heap text, taken over) to parse_index: 0, or -1 after
// printing the limit message and freeing text when the list is full.
int lang_append_param(char *text);

// Set by lang_ident_number and lang_append_param when a limit ends the parse.
// A grammar action that sees -1 frees its own texts and uses YYABORT (which
// frees what the parser holds); lang_run_parser then reports -1.
extern bool lang_limit_reached;

// Runs a generated parser (xx_parse) with the limit flag cleared and returns
// its result, or -1 when a limit ended it. For the end of each xx_run.
int lang_run_parser(int (*parse)());

// Whether a digit string (as the scanners match it, leading zeros allowed)
// fits a 32-bit signed int. Scanners return a token that no rule accepts for
// a number that does not, so the parse fails before any caller converts it.
bool lang_number_fits(const char *digits);

// Heap texts (malloc'd, released with free). Running out of memory prints a
// message on standard error and ends the program with status 2, as the
// scanners' fatal errors do.
char *lang_strdup(const char *text);
char *lang_format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Resizes a heap block as realloc does (a null block: a new one); never null.
void *lang_realloc(void *block, size_t size);

// Replaces *slot by text (taken over, may be NULL), freeing the old text.
void lang_set_text(char **slot, char *text);

// Pieces of code texts, each taking over (freeing) the texts it is given.
// "left;right;op": an operator of two operands.
char *lang_binary_code(char *left, char *right, char op);
// "operand;op": an operator of one operand.
char *lang_unary_code(char *operand, char op);
// "#;digits": a number as written.
char *lang_number_code(char *digits);
// "%;NN" (marker '%', a plain identifier) or "&;NN" (marker '&', one in angle
// brackets) with the identifier's number; NULL when the identifier table is
// full, for the rule to YYABORT.
char *lang_ident_code(char *name, char marker);

// Returns text after freeing left and right, the operands it was built from.
char *lang_take(char *text, char *left, char *right);
