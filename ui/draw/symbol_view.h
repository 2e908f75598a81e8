// Symbol view: the cell being edited drawn as a symbol in "info_area" beside
// the canvas: a box with the cell's name, an output arrow on its right, and
// the connectors of the cell's frame as dots on the box's outline, each
// labelled with the width of its wire.
#pragma once

#include <X11/Intrinsic.h>

// "exposeCallback" of "info_area"; the canvas's redraw calls it directly
// too. The client data is the address of a pointer to the Treenode to show;
// the call data is not read, so every call draws the whole view. Draws
// nothing, and leaves the window as it is, when that pointer is NULL.
void draw_symbol_view_cb(Widget w, XtPointer client, XtPointer call);
