// The width text a new wire gets: the one its ends carry, or one the
// designer types, which must be a width of the design being edited.
#pragma once

#include <string>

#include "edit/point_picks.h"

struct Treenode;

// The width of the picks a new wire runs between: the end pick E's when it
// has one, else the start pick S's; "" when neither gives one (the designer
// is asked). A width that is a constant of 0 or less, or a constant that is
// no int (a zero divisor, beyond the int range), is passed over.
std::string width_from_picks(const PickRecord *E, const PickRecord *S);

// Whether a width text is a constant of 0 or less: a wire of that width is
// not drawn, and the next load drops it.
bool nonpositive_constant(const std::string &text);

// check_width_expression reads the parameters of the schematic parsed last
// as a schematic name: this parses the design's own name, so that a width
// is checked against its parameters. An unnamed design has none.
void bind_design_parameters(const Treenode *design);

// Whether a typed width may be a new wire's width in design:
// check_width_expression accepts it against design's parameters, and a
// constant is an int greater than 0. A refusal says why on standard output.
bool width_accepted(const Treenode *design, const std::string &text);
