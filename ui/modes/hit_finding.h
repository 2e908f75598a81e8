// Hit finding: which comment or equation, wire or instance of the current
// schematic a pointer position on the canvas means. Every item's world
// coordinates are mapped to canvas pixels and compared with the pointer;
// the nearest item of the wanted kind is found however far it is (there is
// no pick radius: the highlight shows what a press would act on).
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "ui/draw/graphics.h"

struct Graph;
struct Instance;
struct Treenode;

// Edge kinds find_ge_at considers.
enum {
  FIND_NET_CLASS_WIRES = 3,  // wires of net class 0x40000 or 0x80000
  FIND_WIRES = 4,            // every wire (any mode but 3 and 8)
  FIND_ALL_EDGES = 8         // every edge in use
};

// What the finders need of the canvas: its mapping, its size in pixels and
// the font texts are drawn in.
struct HitView {
  PixelMapping map;
  int width = 0, height = 0;
  const XFontStruct *font = nullptr;
};
// The view of a widget's window (font_times14); everything 0 before the
// widget is realized.
HitView canvas_hit_view(Widget w);

// The comment (kind GN_COMMENT) or equation (GN_EQUATION) node of the
// current design nearest to the pixel, measured to the middle of its text's
// baseline half a text height below its point; -1 for none or another kind.
int find_text_node_at(Widget w, int px, int py, int kind);
// The edge of g nearest to the pixel (mode as above); -1 when none qualifies.
int find_ge_at(Widget w, Graph *g, int px, int py, int mode);
// The instance of dag nearest to the pixel; NULL when dag has none.
Instance *find_instance_at(Widget w, Treenode *dag, int px, int py);

// The same on a given view and graph or cell.
int find_text_node_in(const HitView &v, const Graph *g, int px, int py, int kind);
int find_ge_in(const HitView &v, const Graph *g, int px, int py, int mode);
Instance *find_instance_in(const HitView &v, const Treenode *dag, int px, int py);

// The distance of a pixel from the box (x1, y1)-(x2, y2), x1 <= x2 and
// y1 <= y2: 0 inside it (edges included), the distance to the nearest side
// beside it, to the nearest corner diagonally off it. The wire finder uses
// it truncated to an int, the instance finder as it is.
double box_distance(int x1, int y1, int x2, int y2, int px, int py);
