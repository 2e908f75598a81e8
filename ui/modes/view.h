// View and zoom: the editor zooms by resizing the canvas "draw_area" inside
// the scrolled window "work_area" (the schematic always fills the whole
// canvas), and the scroll bars choose the part shown. A zoom into a
// rectangle saves the view before it on the zoom stack, so that Zoom Out
// can return to it.
#pragma once

#include <X11/Intrinsic.h>

#include "ui/draw/draw_rules.h"

struct Treenode;

// Saved views, four entries per level in the order pushed: the vertical
// scroll value, the horizontal scroll value, the canvas height, the canvas
// width (pixels).
enum {
  ZOOM_STACK_SIZE = 100,
  ZOOM_LEVEL_ENTRIES = 4,
  ZOOM_DEPTH_FULL = 96  // 24 levels; a zoom into a rectangle is refused from here on
};
extern double zoom_stack[ZOOM_STACK_SIZE];
extern int zoom_depth;  // entries in use, a multiple of 4

// The rubber band of Zoom In, in canvas pixels: its anchor (-1 when none is
// set) and the signed extent drawn last from the anchor (0 when none is
// drawn). The placement and resize modes keep their last pointer position in
// the anchor too.
extern int last_px, last_py;
extern int band_w, band_h;

// Zoom In: installs the mode in which two presses on the canvas (any
// button) zoom into a rectangle. The first press sets the anchor, the
// pointer then draws the rubber band from it, and the second press zooms
// into the band as drawn last and redraws; the mode stays for the next
// rectangle. A second press while the band has no width or height is
// ignored and the anchor kept; with 24 levels stored, presses are ignored.
// Leaving the mode erases the band and clears the anchor.
void start_zoom_window_mode();
// The mode's "inputCallback" on the canvas; notifies list 5 after a zoom.
void zoom_window_input_cb(Widget w, XtPointer client, XtPointer call);
// Its Enter and Leave handlers: the rubber band follows the pointer while
// the pointer is in the canvas; when it leaves, the band is erased (its
// extent 0) and the anchor kept.
void zoom_window_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void zoom_window_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);

// The canvas side limits. Everything is drawn on the plane of
// ui/draw/draw_rules.h, within X's 16-bit coordinates: the canvas lies on it
// with room for the shapes that reach onto the canvas from points just
// beyond its sides, so that all of them are drawn. A side of 0 is no window
// at all.
constexpr int CANVAS_SIDE_MIN = 16;
constexpr int CANVAS_SIDE_MAX = PLANE_LIMIT + 1 - PLANE_REACH;

// Sets up the view at start-up: every load ends in the unzoomed view
// (reset_view at DESIGN_VIEW_RESET).
void init_view();

// Back to the unzoomed view after start-up or a load: a new hierarchy path
// ",0" at depth 0, an empty zoom stack, the canvas as large as the visible
// area. Neither draws nor notifies; the caller redraws. The mode is the read
// mode of the load and is not used.
void reset_view(int mode);

// Saves the view and scales the canvas so that the canvas rectangle from
// (x1, y1) to (x2, y2) fills the visible area, its top-left corner at the
// top-left of the visible area (each direction by its own factor). Where a
// side would pass CANVAS_SIDE_MAX its factor stops there and the rectangle is
// centred instead. Returns 1; 0 and nothing changes for a rectangle of no
// width or height (x2 <= x1 or y2 <= y1) or with the zoom stack full.
// Neither draws nor notifies.
int zoom_to_rect(int x1, int y1, int x2, int y2);

// Zoom Out: back to the view saved last, canvas size, scroll values and the
// canvas position in the visible area. Nothing without a design or with an
// empty stack; otherwise redraws dag and notifies list 5.
void zoom_back(Treenode *dag);

// Fit in Window: the canvas as large as the visible area, the stack
// emptied; redraws dag and notifies list 4. Nothing without a design.
void zoom_fit(Treenode *dag);

// Scale by 2 (factor 2.0) or by 1/2 (0.5): both canvas sides times the
// factor, within CANVAS_SIDE_MIN and CANVAS_SIDE_MAX (the factor stops where
// a side reaches a limit, so the canvas keeps its proportions). The stack and
// the scroll bars stay. Redraws the current design and notifies list 5. The
// first argument is not used.
void zoom_by_factor(void *unused, double factor);
