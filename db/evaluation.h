// Evaluation of the code texts and template codes that the name languages
// write, over the values bound to the parameters of the cell being
// expanded: evaluated cell, instance and node names, wire widths and wire
// types, equations, and the editor's check of a typed width.
//
// A name, width or type inside a cell is evaluated right after the cell's
// schematic name was parsed (kind 2): the evaluators parse with
// parse_string_keep, so each formal parameter keeps its identifier number NN
// and a "%;NN" operand reads param_values[NN].
#pragma once

#include "db/records.h"
#include "lang/parse.h"

#include <string>

enum { VALUE_STACK_SIZE = 200 };

// The evaluator's stack; value_stack_top is -1 when empty. Every evaluation
// starts with an empty stack.
extern double value_stack[VALUE_STACK_SIZE];
extern int value_stack_top;

// The values bound to the identifiers of the cell about to be expanded:
// entry NN for identifier NN. Only the formals of the schematic name parsed
// last (the first param_count identifiers) are bound; any other identifier
// reads as 0, with a message.
extern int param_values[PARSE_MAX_ENTRIES];

// The value of a code text, truncated toward zero; -2147483648 for a value
// that is not finite or lies outside the int range (a division or remainder
// by zero, a number in the text too large for an int).
int eval_code(const char *code);
// eval_code's value in *value, and whether it is one: false when the result
// is not finite or lies outside the int range (*value is then -2147483648).
bool eval_code_checked(const char *code, int *value);

// Whether v lies in the range of the values that names, widths and
// equations hold: -2147483647 to 2147483647. The languages write a number
// without a sign, the equation language with a sign before it, and none
// reads 2147483648: -2147483648 can be written nowhere, so it is beyond the
// range like the values beyond the int range. The load evaluates every
// name, width, type and equation within it, and the calculus reads its
// solution within it.
bool value_in_range(double v);
// eval_code_checked, and false for a value that is not in value_in_range.
bool eval_code_in_range(const char *code, int *value);

// "Push Value: Stack overflow" drops the value on a full stack; "Pop Value:
// Stack underflow" gives -1.0 on an empty one.
void push_value(double v);
double pop_value();

// The type text of the template code in parse_code, a heap text that the
// caller frees: '<#;2>;*;{@x?#;3};+;{@y}' gives '2*@x[3]+@y'.
char *expand_template();
// The same, and in *evaluable (if given) whether every factor, term and
// argument of the type evaluated to an int of 0 or more: false for one not
// finite, beyond the int range or negative, whose digits no width or
// equation could read.
char *expand_template_checked(bool *evaluable);

// base[v0,v1,...] with the code texts of the parameter list parsed last
// evaluated; the base alone when the list is empty. false when a value
// cannot be evaluated (not finite, beyond the range of value_in_range): no
// number could stand for it.
bool evaluated_name(const char *base, std::string *out);

// Name := the base name and the evaluated parameters: for a cell those of
// the schematic name parsed last ('reg[n]' with n = 8 gives 'reg[8]'); for
// an instance or a node its own name parsed as an instance name ('add[n+1]'
// gives 'add[9]', 'e[0,0+n-1]' gives 'e[0,7]'). A name that does not parse
// is left as it is; a cell or instance name longer than 79 characters is
// refused with a message. A name with a value in its brackets that cannot
// be evaluated (a zero divisor, beyond the int range) is kept as written,
// with warn_name_kept: false then. An instance so named names no cell, and
// the dag stack refuses it with that text.
bool eval_treenode_name(Treenode *tn);
bool eval_instance_name(Instance *inst);
// written (if given) is the text the node's name was made from, which the
// warning names and the node keeps when its name cannot be evaluated.
bool eval_gn_name(Graph *g, int n, const char *written = nullptr);
// "Warning: Name %s kept as written in %s: a value in its brackets cannot
// be evaluated", with the name and its cell.
void warn_name_kept(const char *name, const char *cell);

// What eval_wire_width made of a width text.
enum WidthResult {
  WIDTH_EVALUATED,    // a type text, or a value of 0 or more
  WIDTH_UNREADABLE,   // neither a wire type nor a width expression
  WIDTH_UNEVALUABLE,  // no int of 0 or more: a zero divisor, beyond the int range, negative
};

// The edge's width text as a wire type (name and width become the type text)
// or else as a width expression (width becomes its decimal value, truncated
// toward zero). A text that is neither is left unchanged, with a message. One
// that does not evaluate to an int of 0 or more is left unchanged too: its
// wire can have no width, and the caller removes it with its warning
// (remove_wire_without_width). Of its own this prints nothing then, but the
// evaluator may have, e.g. "Eval Code: Number 99999999999 out of range" for
// a number too large for an int.
WidthResult eval_wire_width(Graph *g, int e);

enum { EQUATION_UNEVALUABLE = -1 };

// The equation text of a node rewritten as "left = right" with both sides
// evaluated, each as a width text is; 1 when done. 0 (nothing changed) when
// the text has no "=". A constant side may be below 0, down to
// -2147483647. A side may begin with a sign, as the equation language
// writes it and the width and type languages do not: a constant side is
// then evaluated as its difference from 0 ('-n' gives '-4' for n = 4), a
// type side keeps its sign before its type text ('-2*@a[n]' gives
// '-2*@a[4]').
// EQUATION_UNEVALUABLE (nothing changed) when a side cannot be evaluated: a
// value not finite or beyond the range of value_in_range, or a type with a
// factor, term or argument that is no int of 0 or more, as for a wire's
// type; the caller removes the equation. A side that is none of these stays
// as written, with a message, unless it holds a number beyond that range,
// with a sign or without, which the equation language cannot read: it
// cannot be evaluated either.
int eval_equation(Graph *g, int n);

// The editor's test of a typed width or wire type against the parameters of
// the schematic being edited (param_names): 1 accepted, 0 refused with a
// message.
int check_width_expression(const char *text);
