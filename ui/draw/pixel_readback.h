// Reading one pixel back from a drawable: what highlighting a wire needs in
// order to restore the colour the wire showed before.
#pragma once

#include <X11/Xlib.h>

// Reads one pixel back from d. False, with *pixel untouched, when the point
// cannot be read: outside the drawable, scrolled out of the visible part of
// a window, or covered by another window.
bool get_window_pixel(Drawable d, int x, int y, unsigned long *pixel);
