// Drawing a whole schematic: the full redraw, which sends each kind of shape
// of all items in a few requests, the canvas's redraw entry and its resize
// and expose callbacks.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <vector>

class RepaintArea;
struct Instance;
struct Treenode;

// Redraw modes.
enum {
  REDRAW_CLEAR_3 = 3,  // clears first, as REDRAW_CLEAR does
  REDRAW_CLEAR = 5,    // clears the canvas, then draws
  REDRAW_OVER = 6      // draws over what the canvas shows
};

// Redraws the canvas with dag, cleared first in modes 3 and 5 and drawn over
// in any other; then the symbol view of the same dag. Nothing for no dag.
// What the modes had drawn over the canvas is gone: they forget it
// (forget_overlays).
void redraw_schematic(Treenode *dag, int mode);
// Draws the whole schematic of dag into d in the normal style: frame,
// instances, wires, comments and equations, and the annotations that are
// switched on. Clears nothing. Shows what drawing item by item in that order
// shows. Instances for which left_out (when given) is true are not drawn.
// With an area, only the items that reach into it are drawn: what the
// whole drawing shows there, when the GC clips to it.
void draw_schematic(Drawable d, Treenode *dag, bool (*left_out)(const Instance *) = nullptr,
                    RepaintArea *area = nullptr);
// "resizeCallback" and "exposeCallback" of "draw_area"; client data is the
// address of current_dag. The expose callback drops the canvas's queued
// exposures and draws once, into the parts exposed only: the picture of the
// design (without the instances the modes are placing, which it does not
// show yet), then what the modes had drawn over it (draw_overlays), so that
// the canvas shows what it showed before the exposure.
void draw_area_resize_cb(Widget w, XtPointer client, XtPointer call);
void draw_area_expose_cb(Widget w, XtPointer client, XtPointer call);
// Draws the picture of dag again in these rectangles of the canvas w, as
// an exposure of them does: cleared, the design drawn there (without the
// instances the modes are placing), then what the modes show over it.
// Outside them nothing changes. What a mode drew there for a while and no
// longer shows (a highlight) is gone, whatever lay over or under it. Only
// the items that reach into the rectangles are drawn (ui/draw/repaint_area.h),
// so that a small part of a large design is drawn quickly.
void repaint_canvas(Widget w, Treenode *dag, const std::vector<XRectangle> &area);
// Toolkit callback drawing the Treenode given as client data into the
// widget's window.
void draw_schematic_cb(Widget w, XtPointer client, XtPointer call);

// Flip the switch of the wire names or of the side equations and redraw
// (clearing first); nothing calls them yet.
void toggle_show_wire_names(Treenode *dag);
void toggle_show_side_equations(Treenode *dag);
