// The XOR marker that shows a pick (edit/point_picks.h) on the canvas.
#pragma once

#include <X11/Xlib.h>

#include "edit/point_picks.h"

// Draws the marker of a pick with XOR in white: a 5 x 5 square and two
// diagonals of 21 pixels crossing at the point. Drawn twice it is gone;
// NULL draws nothing. Leaves the GC in XOR white with thin lines.
void draw_pick_marker(Drawable d, const PickRecord *pick);

// Sets the GC for temporary shapes in white: GXxor with white XOR black,
// line width 0, LineSolid, CapNotLast, JoinRound.
void set_xor_white_lines(Display *dpy);
