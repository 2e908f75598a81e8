// Wire entry: wires drawn into the current schematic as chains of
// axis-parallel segments between picks (ui/point_picking.h), straight when
// the two points are in line, else as an L (ui/wire_route.h); the XOR preview
// of the possible routes, the insertion of a route with its width, and the
// width prompt.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "ui/point_picking.h"

struct Treenode;

// Bend preference of the next L route (BEND_1 or BEND_2): the number of the
// button pressed; insert_wire leaves in it the bend it used.
extern int wire_bend_mode;

// The XOR preview of the routes between picks p (the end) and q (the
// start): a free straight route when they are in line, else every free L
// route (none, one or both). Nothing when either pick is NULL; drawn twice
// with the same picks and design it is gone.
void draw_wire_preview(Drawable d, const Treenode *design, const PickRecord *p, const PickRecord *q);

// Enters the route from the end pick E to the start pick S into the design
// (choose_wire_route with wire_bend_mode, build_wire_route), gives the new
// wire its width (ask_wire_width; both edges of an L get the same text),
// marks the design modified and redraws it over the canvas. A blocked route
// or a refused segment changes and redraws nothing. w is the canvas; NULL
// when there is none (no prompt, no redraw).
void insert_wire(Widget w, Treenode *design, const PickRecord *E, const PickRecord *S);

// Gives the new wire edge of design its width text: E's width when it has
// one, else S's, else the text asked for with the prompt "Please enter Wire
// Width" on w until it is accepted; an empty answer (or Cancel) means "1".
// An answer must pass check_width_expression against the parameters of
// design's own name, and a constant width must be greater than 0; a width
// of a pick that is a constant of 0 or less is passed over. Without a
// widget nothing can be asked: the answer is empty, so "1".
void ask_wire_width(Widget w, Treenode *design, int edge, const PickRecord *E, const PickRecord *S);
