// Wire-width calculus: after a hierarchy has been read, expanded and linked,
// CtnTypes finds the integer width of every wire type ("@name", "@name[i,j]")
// of the whole design. It collects one linear equation per equation node and
// per instance side whose pin widths differ as texts from the widths at the
// cell's connectors on that side, solves them as one system by fraction-free
// Gauss-Jordan elimination in exact integers, and writes the values into the
// wire widths and the pin and connector names that carry the types.
//
// All state belongs to one run of CtnTypes: set up at its start and freed at
// its end, whatever the outcome. The design is changed only once the whole
// system is solved exactly, so a run that fails changes nothing.
#pragma once

#include "db/records.h"

#include <string>

// One non-zero coefficient of an equation row: variable slot col of the
// equation table (0 the constant), as the equation parser left it.
struct MatrixElem {
  int row;
  int col;
  int value;
  MatrixElem *next;
};

// The matrix of a run: sparse rows of exact integers (see wire_width.cpp).
struct CtnMatrix;

extern MatrixElem *ctn_elements;  // the elements of the run, newest first
extern int ctn_rows;              // number of rows, unit rows included
extern CtnMatrix *ctn_matrix;
extern int ctn_ok;                // 1 while every equation parsed

enum { EQUATION_BUCKETS = 100 };

// An equation text of the run; a text met twice is entered once.
struct EquationEntry {
  std::string text;
  EquationEntry *next;
};
extern EquationEntry *equation_set[EQUATION_BUCKETS];

// The whole calculus on the hierarchy below root: 1 when the widths were
// solved and applied, 0 (with a message) when nothing was changed.
int CtnTypes(Treenode *root);

// Collecting the equations: every cell once, parents first. ctn_ok.
int calc_equations(Treenode *root);
// The rows of one cell: its equation nodes, then its instances' sides.
int calc_treenode_equations(Treenode *tn);
// Parses one equation text and appends its row, unless the run has it.
void add_equation(const std::string &text);

// The element list into ctn_matrix (ctn_rows x ctn_coef_count: one column
// per variable slot 1.., then the right-hand side, minus slot 0). 0 when the
// run has no row.
int convert_matrix();
// Fraction-free Gauss-Jordan over the variable columns, in place. 0 when an
// entry could not be held exactly (beyond 2^53).
int solve_matrix(int rows, int cols);
// Row positions with a non-zero entry in column, from first_row on: the one
// with the smallest absolute value, the earlier on a tie; -1 for none.
int find_pivot(int rows, int cols, int column, int first_row);
void swap_rows(int cols, int a, int b);
// Row i := row i * p - row k * f.
void combine_rows(int cols, int k, int i, double f, double p);
// Appends a row with 1 in column and 0 elsewhere; ctn_rows += 1.
void add_unit_row(int rows, int cols, int column);
// Makes the diagonal entry of each row above min(rows, cols) non-negative
// and divides such a row by the common divisor of its entries.
void normalize_rows(int rows, int cols);
// Greatest common divisor of two non-negative integral values; 0 when b is 0.
double gcd_double(double a, double b);
// Entry (row position, column) of ctn_matrix; 0 outside it.
double matrix_entry(int row, int col);
// Reads the value of every variable from the solved matrix. 0 when one is
// not an integer in value_in_range (-2147483647 to 2147483647): nothing can
// be applied then.
int read_solution();
// The value read for a variable ("@a", "@data[8,1]"); false for a name that
// is no variable of the system.
bool solution_value(const std::string &name, int *value);

// Values into the wire widths and the pin and connector names of every cell.
void apply_solution(Treenode *root);
int apply_treenode_solution(Treenode *tn);
// Rewrites each wire type in text by its value; the "@" of each is taken
// with its name up to an operator character or "[" (and then through the
// next "]"). With names set, the type's name is read as an instance name and
// rebuilt with its arguments evaluated, as pin and connector names carry it.
// Without names a negative value is written "(0-3)", which widths can read.
// false, and out unspecified, when some type has no value, or with names
// when an argument of a type cannot be evaluated (then *unevaluable, if
// given, is set): the caller keeps the text as it is.
bool substitute_types(const char *text, bool names, std::string *out,
                      bool *unevaluable = nullptr);
int is_operator_char(char c);

// Frees the elements, the equation table, the equation set, the matrix and
// the solution.
void free_ctn();

void equation_set_init();
int equation_set_hash(const std::string &text);
int equation_set_find(const std::string &text);
void equation_set_add(const std::string &text);
void equation_set_free();

// Tracing: the matrix (column c in brackets) and the values read.
void print_matrix(int rows, int cols, int c);
void print_solution();
// Divides the entries of columns 0 to cols - 1 of the row (a position) by
// divisor and brings each to five decimal places, halves away from zero; an
// entry that becomes 0 leaves the row. A divisor of 0 leaves the row as it is.
void round_matrix_row(int cols, int row, double divisor);
