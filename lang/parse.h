// Parse front end: the two entries and the parse results they leave behind.
//
// Every name, parameter list, wire width, wire type and equation is parsed
// through parse_string / parse_string_keep; the results are program-wide
// variables that the caller reads right after the call and copies what it keeps.
//
// Every text held in these variables is malloc'd and freed with free(). The
// tables are freed slot by slot, whatever their counts say, so a module that
// sets a count itself never leaks or double-frees a text; one that stores a
// text there must store a malloc'd copy.
#pragma once

enum {
  PARSE_MAX_ENTRIES = 32  // slots of parse_idents, parse_index, param_names, ...
};

// The unread rest of the text being parsed; the scanners advance it.
extern const char *scan_input;

// Identifier table: identifier number n is in slot n (NULL for an empty slot).
extern char *parse_idents[PARSE_MAX_ENTRIES];
extern int parse_nidents;

// Parameter list of the name parsed last, one text per parameter or argument.
extern char *parse_index[PARSE_MAX_ENTRIES];
extern int parse_nindex;

// Base name of the fixed or schematic name parsed last (NULL: none).
extern char *parse_base_name2;
// Base name of the instance name parsed last.
extern char *parse_base_name;
// Code text of the width expression, or template code of the wire type, parsed last.
extern char *parse_code;

// The schematic's parameters: copies made by every kind-2 parse.
extern char *param_names[PARSE_MAX_ENTRIES];
extern int param_count;
extern char *param_index_exprs[PARSE_MAX_ENTRIES];
extern int param_nindex;

// Equation table, owned by the wire-width calculus: column names, the
// coefficients of the equation parsed last, and the number of columns in use.
extern char **ctn_var_names;
extern int *ctn_coefs;
extern int ctn_coef_count;

// Frees every column name and both arrays of the equation table and leaves
// it empty (no arrays, count 0), as the wire-width calculus needs it at the
// start and the end of a run.
void free_equation_table();

// Parse kinds.
enum {
  PARSE_INSTANCE_NAME = 1,   // instance names with parameter expressions
  PARSE_SCHEMATIC_PARAMS = 2,// schematic names, kept as the schematic's parameters
  PARSE_FIXED_NAME = 3,      // fixed names
  PARSE_WIDTH = 4,           // wire-width expressions
  PARSE_WIRE_TYPE = 5,       // wire-type templates
  PARSE_SCHEMATIC_NAME = 6,  // schematic names
  PARSE_EQUATION = 7,        // equations
  PARSE_INFIX_NAME = 8       // instance names rendered as infix text
};

// Clears the identifier table, the parameter list and the equation
// coefficients, then parses text as the given kind. 1 on success, else 0.
int parse_string(const char *text, int kind);

// The same, but keeps the identifier table and the equation table.
int parse_string_keep(const char *text, int kind);

// The first character of text that the scanner of the kind passes over
// without a token (a character the language does not have, which a parse
// would write to standard output and skip), as an unsigned char value; 0
// when there is none, and for a kind outside 1 to 8. Scans only: the parse
// results stay as they are. Typed names are checked with it, since a parse
// accepts 'inv!' or 'buf ' as 'inv' and 'buf'.
int parse_foreign_char(const char *text, int kind);
