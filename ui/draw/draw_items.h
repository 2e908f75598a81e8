// Drawing single items of a schematic in a drawing style: what the editing
// modes use to highlight, preview and erase an instance, a wire or a text
// while the rest of the canvas stays as it is.
#pragma once

#include <X11/Xlib.h>

#include <vector>

struct Graph;
struct Instance;

// Drawing styles of the item routines.
enum {
  STYLE_DRAG_ALLOWED = 1,  // XOR outline: the place is free
  STYLE_HIGHLIGHT = 2,
  STYLE_DRAG_BLOCKED = 3,  // XOR outline: the place is taken
  STYLE_NORMAL = 4,
  STYLE_ERASE = 5,
  STYLE_BLOCKED_7 = 7
};

// An instance: fill, double outline, label and pins by style. A colour name
// (allocated on the spot) replaces the outline colour, under GXcopy.
void draw_instance(Drawable d, Instance *inst, int style, const char *color_name);
// An edge: its line and, for a wire, its dots, connector triangles, width
// slash and label, and end markers. The trackers take a highlight off by
// drawing the picture again over the edge (ui/modes/pointer_tracking.h),
// which also restores what lies over it.
void draw_ge(Drawable d, Graph *g, int edge, int style, const char *color_name);
// A comment or an equation.
void draw_text_node(Drawable d, Graph *g, int node, int style);
// The direction triangles of node (pin or connector) at pixel (x, y) on a
// side; always 1.
int draw_pin_direction(Drawable d, Graph *g, int node, int x, int y, int side);

// What drawing an item in a colour of its own (highlighting it) covers of
// drawable d: where the picture is drawn again to take that off. An
// instance's box with its label (its pin dots, triangles and labels keep
// their colours); an edge's line, junction dots, width slash and label; a
// text's ink. Empty for no item.
std::vector<XRectangle> instance_area(Drawable d, Instance *inst);
std::vector<XRectangle> edge_area(Drawable d, Graph *g, int edge);
std::vector<XRectangle> text_node_area(Drawable d, Graph *g, int node);
// What the name of an instance decides of its drawing on drawable d: its box
// with its label, and every label its pins could carry (whether they carry
// one depends on the name). A rename draws the picture again over this area
// as it was before and as it is after.
std::vector<XRectangle> instance_name_area(Drawable d, Instance *inst);
