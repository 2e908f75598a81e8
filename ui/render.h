// Schematic rendering: the frame, instances with their labels and pins,
// wires with junction dots and width labels, comments and equations; the
// drawing styles with which the editing modes highlight, preview and erase
// single items; the canvas's redraw entry and its resize and expose callbacks.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <string>

struct Treenode;
struct Instance;
struct Graph;

// Drawing record a wire carries once it has been highlighted. Allocated
// zero-filled with calloc, owned by the edge and freed with its graph.
struct EdgeMark {
  uint8_t hidden;  // when set, normal drawing skips the edge
  uint32_t pixel;  // the wire's colour before it was highlighted
};

// Drawing styles of the item routines.
enum {
  STYLE_DRAG_ALLOWED = 1,  // XOR outline: the place is free
  STYLE_HIGHLIGHT = 2,
  STYLE_DRAG_BLOCKED = 3,  // XOR outline: the place is taken
  STYLE_NORMAL = 4,
  STYLE_ERASE = 5,
  STYLE_BLOCKED_7 = 7,
  STYLE_UNHIGHLIGHT = 8
};

// Annotation switches, 0 at start.
extern int show_vias;
extern int show_wire_names;
extern int show_side_equations;
extern int show_width_mismatch;

// Redraw modes.
enum {
  REDRAW_CLEAR_3 = 3,  // clears first, as REDRAW_CLEAR does
  REDRAW_CLEAR = 5,    // clears the canvas, then draws
  REDRAW_OVER = 6      // draws over what the canvas shows
};

// Redraws the canvas with dag, cleared first in modes 3 and 5 and drawn over
// in any other; then the symbol view of the same dag.
void redraw_schematic(Treenode *dag, int mode);
// "resizeCallback" and "exposeCallback" of "draw_area"; client data is the
// address of current_dag.
void draw_area_resize_cb(Widget w, XtPointer client, XtPointer call);
void draw_area_expose_cb(Widget w, XtPointer client, XtPointer call);
// Draws the whole schematic of dag into d: frame, instances, wires, comments
// and equations, in style 4. Clears nothing.
void draw_schematic(Drawable d, Treenode *dag);
// Toolkit callback drawing the Treenode given as client data into the
// widget's window.
void draw_schematic_cb(Widget w, XtPointer client, XtPointer call);

void draw_instance(Drawable d, Instance *inst, int style, const char *color_name);
int draw_pin_direction(Drawable d, Graph *g, int node, int x, int y, int side);
void draw_ge(Drawable d, Graph *g, int edge, int style, const char *color_name);
void draw_text_node(Drawable d, Graph *g, int node, int style);

void draw_instance_vias(Drawable d, Instance *inst);
int draw_total_vias(Drawable d, Treenode *dag);
void draw_side_width_mismatch(Drawable d, Instance *inst, int x1, int y1, int x2, int y2);
int draw_side_equations(Drawable d, Instance *inst, int x1, int y1, int x2, int y2);
int get_inst_path_sign(Instance *inst);
int get_path_sign();
void toggle_show_wire_names(Treenode *dag);
void toggle_show_side_equations(Treenode *dag);

// Texts drawn beside items, exposed for tests: an instance's label and a
// pin's label.
const char *orientation_mark(int orientation);
std::string instance_label(const Instance *inst);
std::string pin_label(const char *pin_name);
