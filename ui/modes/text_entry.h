// Entering comments and equations: Enter Comment and Enter Equation. A
// button-1 press on the canvas asks for the text and puts it there as a
// free-standing node of the current design, flagged GN_COMMENT or
// GN_EQUATION.
#pragma once

#include <X11/Intrinsic.h>

struct Treenode;

// The text is kept without leading blanks, as the cell file keeps it; an
// answer of blanks alone, like an empty one or Cancel, adds nothing.
//
// The installer, called from the "Schematic Editor" menu; flag is
// GN_COMMENT or GN_EQUATION (also the input callback's client data).
void start_enter_text_mode(int flag);
void enter_text_input_cb(Widget w, XtPointer client, XtPointer call);

// Adds a text node of that kind at the world position (x, y) of dag's
// schematic: its name the text, its flag word exactly the kind. The node,
// or -1 without a design.
int add_text_node(Treenode *dag, int kind, const char *text, double x, double y);
