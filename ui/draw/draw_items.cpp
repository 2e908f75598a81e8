// Drawing single items of a schematic in a drawing style.
#include "ui/draw/draw_items.h"

#include <X11/Intrinsic.h>

#include <algorithm>

#include "db/records.h"
#include "ui/draw/annotations.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"

namespace {

// A colour named by a caller, allocated on the spot; false when unknown.
bool named_pixel(Display *dpy, const char *name, unsigned long *pixel) {
  // Each call allocates in the default colormap of the canvas screen. On failure *pixel is left
  // untouched, so the caller's default colour stays.
  XColor screen, exact;
  if (!XAllocNamedColor(dpy, DefaultColormapOfScreen(XtScreen(draw_area_w)), name, &screen, &exact))
    return false;
  *pixel = screen.pixel;
  return true;
}

}  // namespace

// All triangles of the node go into one grey fill request. An invalid node draws nothing but still
// returns 1.
int draw_pin_direction(Drawable d, Graph *g, int node, int x, int y, int side) {
  if (!valid_node(g, node)) return 1;
  std::vector<XRectangle> triangles;
  add_node_direction(&triangles, g->nodes[node], x, y, side);
  if (!triangles.empty()) {
    Display *dpy = canvas_display();
    XSetForeground(dpy, draw_gc, color_grey.pixel);
    XFillRectangles(dpy, d, draw_gc, triangles.data(), static_cast<int>(triangles.size()));
  }
  return 1;
}

void draw_ge(Drawable d, Graph *g, int e, int style, const char *color_name) {
  if (!valid_edge(g, e) || !edge_drawn(g, e)) return;
  const GraphEdge &edge = g->edges[e];
  Display *dpy = canvas_display();
  const GraphNode &from = g->nodes[edge.from];
  const GraphNode &to = g->nodes[edge.to];
  PixelMapping map = pixel_mapping(d);
  int x1 = map.x(from.x), y1 = map.y(from.y);
  int x2 = map.x(to.x), y2 = map.y(to.y);

  // Frame edges are white at line width 3 and other edges yellow at width 2. A named colour
  // replaces that, but the styles below override both, so highlight, erase and blocked drags
  // always use their own colours.
  bool frame = (edge.flags & GE_FRAME) != 0;
  unsigned long pixel = frame ? color_white.pixel : color_yellow.pixel;
  if (color_name != nullptr) named_pixel(dpy, color_name, &pixel);
  switch (style) {
    case STYLE_HIGHLIGHT:
      pixel = color_cyan.pixel;
      break;
    case STYLE_ERASE:
      pixel = color_black.pixel;
      break;
    case STYLE_DRAG_BLOCKED:
      pixel = color_grey.pixel;
      break;
    default:
      break;
  }
  WireShapes shapes;
  add_edge_line(&shapes, map, from, to, x1, y1, x2, y2);
  add_wire_decorations(g, e, x1, y1, x2, y2, &shapes);
  draw_wire_shapes(dpy, d, g, shapes, pixel, frame ? 3 : 2);
}

// Erase is black and highlight is cyan. Normal is light grey for comments and red otherwise. Any
// other style keeps the GC's current foreground and function; a node without a name draws nothing.
void draw_text_node(Drawable d, Graph *g, int node, int style) {
  if (!valid_node(g, node)) return;
  Display *dpy = canvas_display();
  const GraphNode &n = g->nodes[node];
  XSetFont(dpy, draw_gc, font_times14->fid);
  auto set = [&](unsigned long pixel) {
    XSetForeground(dpy, draw_gc, pixel);
    XSetFunction(dpy, draw_gc, GXcopy);
  };
  switch (style) {
    case STYLE_ERASE:
      set(color_black.pixel);
      break;
    case STYLE_HIGHLIGHT:
      set(color_cyan.pixel);
      break;
    case STYLE_NORMAL:
      set((n.flags & GN_COMMENT) ? color_light_grey.pixel : color_red.pixel);
      break;
    default:
      break;
  }
  if (n.name != nullptr) draw_text(dpy, d, x_to_pixel(d, n.x), y_to_pixel(d, n.y), n.name);
}

void draw_instance(Drawable d, Instance *inst, int style, const char *color_name) {
  PixelMapping map = pixel_mapping(d);
  int x1, y1, x2, y2;
  if (!instance_box(map, inst, &x1, &y1, &x2, &y2)) return;
  // Boxes narrower or shorter than one pixel are not drawn.
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  Display *dpy = canvas_display();

  // Colours and functions by style.
  unsigned long fill = color_dark_slate_grey.pixel, outline = color_tomato.pixel;
  unsigned long label = color_white.pixel;
  int fill_fn = GXcopy, outline_fn = GXcopy, label_fn = GXcopy;
  bool has_fill = false, has_outline = true, has_pins = true;
  // xor_pixel gives c ^ black, so under GXxor a drawing over black shows c, and drawing it a
  // second time restores black. This lets the drag and erase styles be undone by repeating them.
  switch (style) {
    case STYLE_DRAG_ALLOWED:
    case STYLE_ERASE:
      outline = xor_pixel(color_tomato), outline_fn = GXxor;
      label = xor_pixel(color_white), label_fn = GXxor;
      break;
    case STYLE_HIGHLIGHT:
      has_fill = true, fill = color_blue.pixel;
      has_outline = false, has_pins = false;
      break;
    case STYLE_DRAG_BLOCKED:
    case STYLE_BLOCKED_7:
      outline = xor_pixel(color_light_grey), outline_fn = GXxor;
      label = xor_pixel(color_grey), label_fn = GXxor;
      break;
    default:  // 4, normal
      has_fill = true;
      break;
  }
  // A named colour changes the outline only, and puts fill and outline under GXcopy. The label
  // keeps its style's colour and function.
  if (color_name != nullptr) {
    named_pixel(dpy, color_name, &outline);
    fill_fn = outline_fn = GXcopy;
  }

  InstanceShapes shapes;
  if (has_fill) add_instance_fill(&shapes, x1, y1, x2, y2);
  // The via record's hide_outline is obeyed only when no colour name is given.
  bool outline_hidden = color_name == nullptr && inst->vias != nullptr && inst->vias->hide_outline;
  if (has_outline && !outline_hidden) add_instance_outline(&shapes, x1, y1, x2, y2);
  draw_instance_bodies(dpy, d, shapes, fill, fill_fn, outline, outline_fn);

  // The width mismatch checks its own switch inside the call; the equations are gated here.
  draw_side_width_mismatch(d, inst, x1, y1, x2, y2);
  if (show_side_equations) draw_side_equations(d, inst, x1, y1, x2, y2);

  // True only when pins were asked for and the instance has a first pin. So the highlight style,
  // which draws no pins, never shows via counts.
  bool walked = add_label_and_pins(map, inst, x1, y1, x2, y2, has_pins, &shapes);
  // The label's font stays set when the label does not fit.
  XSetFont(dpy, draw_gc, font_ladder[shapes.last_rung]->fid);
  XSetFunction(dpy, draw_gc, label_fn);
  draw_labels_and_pins(dpy, d, shapes, label);
  if (walked && show_vias) draw_instance_vias(d, inst);
}

// The box area is one pixel wider and taller than x2 - x1 by y2 - y1, because a drawn rectangle
// also covers its right and bottom lines. Pins are not walked, so only the label extents are
// added.
std::vector<XRectangle> instance_area(Drawable d, Instance *inst) {
  std::vector<XRectangle> area;
  PixelMapping map = pixel_mapping(d);
  int x1, y1, x2, y2;
  if (!instance_box(map, inst, &x1, &y1, &x2, &y2)) return area;
  area.push_back(clamped_rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1));
  InstanceShapes shapes;
  add_label_and_pins(map, inst, x1, y1, x2, y2, false, &shapes);
  for (int r = 0; r < FONT_LADDER_SIZE; ++r) shapes.labels[r].add_extents(font_ladder[r], &area);
  return area;
}

// Every pin on a side adds its label extent, whether or not that label is drawn under the current
// name.
std::vector<XRectangle> instance_name_area(Drawable d, Instance *inst) {
  std::vector<XRectangle> area = instance_area(d, inst);
  PixelMapping map = pixel_mapping(d);
  int x1, y1, x2, y2;
  if (instance_box(map, inst, &x1, &y1, &x2, &y2)) add_pin_label_extents(map, inst, x1, y1, x2, y2, &area);
  return area;
}

std::vector<XRectangle> edge_area(Drawable d, Graph *g, int e) {
  std::vector<XRectangle> area;
  // Unlike draw_ge this does not call edge_drawn, so both end nodes are checked here before they
  // are indexed.
  if (!valid_edge(g, e) || !valid_node(g, g->edges[e].from) || !valid_node(g, g->edges[e].to)) return area;
  const GraphEdge &edge = g->edges[e];
  const GraphNode &from = g->nodes[edge.from], &to = g->nodes[edge.to];
  PixelMapping map = pixel_mapping(d);
  int x1 = map.x(from.x), y1 = map.y(from.y);
  int x2 = map.x(to.x), y2 = map.y(to.y);
  WireShapes shapes;
  add_edge_line(&shapes, map, from, to, x1, y1, x2, y2);
  add_wire_decorations(g, e, x1, y1, x2, y2, &shapes);
  // Uses the same line widths as draw_ge, 3 for frames and 2 otherwise, so the covered area
  // matches what was drawn.
  add_covered(g, shapes, (edge.flags & GE_FRAME) ? 3 : 2, &area);
  return area;
}

std::vector<XRectangle> text_node_area(Drawable d, Graph *g, int node) {
  std::vector<XRectangle> area;
  if (!valid_node(g, node) || g->nodes[node].name == nullptr) return area;
  const GraphNode &n = g->nodes[node];
  // The ink extent of the text in times14 at its origin, the same font draw_text_node uses.
  area.push_back(text_extent(font_times14, x_to_pixel(d, n.x), y_to_pixel(d, n.y), n.name));
  return area;
}
