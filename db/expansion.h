// Parameterised expansion: a cell read from its file becomes the concrete
// cell for the values bound to its formal parameters; after the wire widths
// of the whole design are solved, cleaning removes what became empty.
#pragma once

#include "db/evaluation.h"
#include "db/records.h"

// Evaluates the cell in place, in this order: its name; the width of every
// wire (a wire without a width is removed: remove_wire_without_width); for
// every instance its name, the bus names of its pins when it is an instance
// of a schematic, the push of its name on the dag stack, and its removal when
// it has no pin; the names of every pin and connector and the equations (an
// equation with a side that cannot be evaluated is removed, with a warning
// that names it as written and the cell; a name that cannot be evaluated is
// kept as written, with a warning, and an instance so named is refused by
// the dag stack). Requires that the cell's
// file name was just parsed as a schematic name (kind 2) and that
// param_values holds the values bound to its formals.
void expand_treenode(Treenode *tn);

// When a wire is found to have no width: at the expansion of its cell, or
// once the widths of the whole design were solved.
enum WidthStage { STAGE_EXPANSION, STAGE_SOLVED };

// Removes the wire e of the cell when it has no width, with the warning of
// the stage; true when it did. result is what eval_wire_width made of its
// width text (WIDTH_EVALUATED for a text evaluated before). A wire has no
// width when its text did not evaluate to an int of 0 or more
// (WIDTH_UNEVALUABLE: the warning names written, the text as written) or
// when it is the value "0".
bool remove_wire_without_width(Treenode *tn, int e, WidthResult result, const char *written,
                               WidthStage stage);

// Removes the wires of width "0" and the instances without pins of one cell,
// each with its warning; 0 (a walk_dag callback).
int clean_treenode(Treenode *tn);
// clean_treenode on every cell below root.
void clean_dag(Treenode *root);
