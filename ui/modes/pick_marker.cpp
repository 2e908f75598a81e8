// The marker of a pick.
#include "ui/modes/pick_marker.h"

#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"

void set_xor_white_lines(Display *dpy) {
  // XOR with this pixel flips black to white, and a second draw restores every pixel.
  XSetForeground(dpy, draw_gc, xor_pixel(color_white));
  XSetFunction(dpy, draw_gc, GXxor);
  XSetLineAttributes(dpy, draw_gc, 0, LineSolid, CapNotLast, JoinRound);
}

void draw_pick_marker(Drawable d, const PickRecord *pick) {
  if (pick == nullptr) return;
  Display *dpy = canvas_display();
  // The pick's world point is mapped through the drawable's own pixel mapping.
  int px = x_to_pixel(d, pick->x), py = y_to_pixel(d, pick->y);
  if (!on_plane(px, py)) return;  // off the plane it would wrap around
  set_xor_white_lines(dpy);
  // Where the diagonals cross the square their pixels are flipped a second time, so they show the
  // picture underneath.
  XFillRectangle(dpy, d, draw_gc, px - 2, py - 2, 5, 5);
  XDrawLine(dpy, d, draw_gc, px - 10, py - 10, px + 10, py + 10);
  XDrawLine(dpy, d, draw_gc, px - 10, py + 10, px + 10, py - 10);
}
