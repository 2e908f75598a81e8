// Parameterised expansion: a cell read from its file becomes the concrete
// cell for the values bound to its formal parameters; after the wire widths
// of the whole design are solved, cleaning removes what became empty.
#pragma once

#include "db/records.h"

// Evaluates the cell in place, in this order: its name; the width of every
// wire (a wire of width 0, or whose width does not evaluate to a width, is
// removed, with a warning); for every instance its name, the bus names of its
// pins when it is an instance of a schematic, the push of its name on the dag
// stack, and its removal when it has no pin; the names of every pin and
// connector and the equations. Requires that the cell's file name was just
// parsed as a schematic name (kind 2) and that param_values holds the values
// bound to its formals.
void expand_treenode(Treenode *tn);

// Removes a wire whose width text, as written, does not evaluate to a width
// (a zero divisor, a value beyond the int range or below 0), with a warning
// that names the cell and the text.
void remove_unevaluable_wire(Treenode *tn, int e, const char *width);

// Removes the wires of width "0" and the instances without pins of one cell;
// 0 (a walk_dag callback).
int clean_treenode(Treenode *tn);
// clean_treenode on every cell below root.
void clean_dag(Treenode *root);
