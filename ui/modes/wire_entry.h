// Wire entry: "Schematic Editor" > "Enter Wire", the mode in which wires are
// drawn into the current schematic as chains of axis-parallel segments
// between picks (edit/point_picks.h), straight when the two points are in
// line, else as an L (edit/wire_route.h); the XOR marker and preview that
// follow the pointer, the insertion of a route with its width, and the
// width prompt.
//
// In the mode, a press of button 1 starts a chain at the pick under the
// pointer, and each further press of button 1 enters a segment from there
// to the pointer and goes on from its end; button 3 ends the chain; button
// 2 leaves the mode (ui/modes/modes.h) with the chain kept, so that choosing
// Enter Wire again goes on with it. The wheel does nothing.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "edit/point_picks.h"

struct Treenode;

// The chain: the pick where the next segment starts (NULL while no chain is
// started) and the pick under the pointer, whose marker is shown (NULL for
// none). Both are picks of current_dag. The start outlives the mode, but
// it is dropped when it no longer holds in the design and whenever the
// current design changes.
extern PickPtr wire_start_pick;
extern PickPtr wire_cur_pick;

// Bend preference of the next L route (BEND_1 or BEND_2): the number of the
// button pressed; insert_wire leaves in it the bend it used.
extern int wire_bend_mode;

// Installs Enter Wire on the canvas: its input callback, its Enter and
// Leave handlers, its Motion handler at once (the pointer may be inside
// already) and the arrow cursor. The mode acts on the current design.
void start_enter_wire_mode();

// The mode's input callback (button presses) and its Enter, Leave and
// Motion handlers. Enter adds the Motion handler (which the registry
// refuses, with its line, when the mode has just been installed), Leave
// removes it and redraws the canvas without marker and preview.
void enter_wire_input_cb(Widget w, XtPointer client, XtPointer call);
void enter_wire_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void enter_wire_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void enter_wire_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);

// What the Motion handler does with the pointer at world position (x, y)
// of the canvas window d: picks there (from the chain's start) and moves
// the marker and the preview to the new pick.
void follow_wire_pointer(Drawable d, double x, double y);

// The XOR preview of the routes between picks p (the end) and q (the
// start): a free straight route when they are in line, else every free L
// route (none, one or both). Nothing when either pick is NULL; drawn twice
// with the same picks and design it is gone.
void draw_wire_preview(Drawable d, const Treenode *design, const PickRecord *p, const PickRecord *q);

// Enters the route from the end pick E to the start pick S into the design
// (choose_wire_route with wire_bend_mode, build_wire_route), gives the new
// wire its width (ask_wire_width; both edges of an L get the same text),
// marks the design modified and redraws the canvas. A blocked route
// or a refused segment changes and redraws nothing. w is the canvas; NULL
// when there is none (no prompt, no redraw).
void insert_wire(Widget w, Treenode *design, const PickRecord *E, const PickRecord *S);

// Gives the new wire edge of design its width text: the picks' width
// (width_from_picks), else the text asked for with the prompt "Please enter
// Wire Width" on w until it is accepted (width_accepted); an empty answer
// (or Cancel) means "1". Without a widget nothing can be asked: the answer
// is empty, so "1".
void ask_wire_width(Widget w, Treenode *design, int edge, const PickRecord *E, const PickRecord *S);
