// The annotations of a schematic.
#include "ui/draw/annotations.h"

#include <X11/Intrinsic.h>

#include <cstdio>
#include <string>

#include "base/format.h"
#include "db/navigation.h"
#include "db/records.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"
#include "ui/draw/path_sign.h"
#include "ui/program/program.h"

namespace {

// Sets the foreground and the raster function on the shared draw_gc; whatever is drawn next
// inherits both.
void set_color(Display *dpy, unsigned long pixel, int function) {
  XSetForeground(dpy, draw_gc, pixel);
  XSetFunction(dpy, draw_gc, function);
}

// Gives "" for an invalid or unnamed edge, so building an equation never appends a null name.
const char *wire_name(const Graph *g, int e) {
  if (!valid_edge(g, e) || g->edges[e].name == nullptr) return "";
  return g->edges[e].name;
}

}  // namespace

// A missing via record counts as -1, and then nothing is drawn. The text starts 14 px in from the
// box's north-west corner and is drawn only when it fits the box width less 6; for example, a
// count of 42 gives " Vias: 00042 ".
void draw_instance_vias(Drawable d, Instance *inst) {
  if (inst == nullptr || inst->descriptor == nullptr) return;
  int count = inst->vias != nullptr ? inst->vias->via_count : -1;
  if (count < 0) return;
  int x1, y1, x2, y2;
  if (!instance_box(pixel_mapping(d), inst, &x1, &y1, &x2, &y2)) return;
  Display *dpy = canvas_display();
  std::string text = get_inst_path_sign(inst) == -1 ? format(" Vias: %05d (D) ", count) : format(" Vias: %05d ", count);
  XSetFont(dpy, draw_gc, font_times12->fid);
  set_color(dpy, color_white.pixel, GXcopy);
  XSetBackground(dpy, draw_gc, color_darkgreen.pixel);
  if (text_width(font_times12, text) <= (x2 - x1) - 6)
    draw_image_text(dpy, d, x1 + 14, y1 + font_times12->ascent + 14, text);
}

// The cell's own count and each instance's count are added, and every missing record adds -1. So
// "No Information" appears only when the sum is negative. For example, three missing records give
// -3, while a cell with 10, one instance with 3 and one missing gives 12.
int draw_total_vias(Drawable d, Treenode *dag) {
  if (dag == nullptr || dag->type == TN_BASIC) return 0;
  Display *dpy = canvas_display();
  long total = dag->vias != nullptr ? dag->vias->via_count : -1;
  for (Instance *i = dag->first_instance; i != nullptr; i = i->next) total += i->vias != nullptr ? i->vias->via_count : -1;
  std::string text;
  if (total < 0)
    text = " Total Number Vias: No Information ";
  else if (get_path_sign() == -1)
    text = format(" Total Number Vias: %06ld (D) ", total);
  else
    text = format(" Total Number Vias: %06ld ", total);
  XSetFont(dpy, draw_gc, font_times12->fid);
  set_color(dpy, color_white.pixel, GXcopy);
  XSetBackground(dpy, draw_gc, color_darkgreen.pixel);
  draw_image_text(dpy, d, 30, 30, text);
  return 1;
}

// For each instance side s, the table maps s under the orientation to the cell side c. The pin
// width on s is then compared with the cell's border width on c. An orientation outside 0..7 would
// index past the table, so it is skipped. Only the foreground is set here; the GC keeps its
// current function.
void draw_side_width_mismatch(Drawable d, Instance *inst, int x1, int y1, int x2, int y2) {
  if (!show_width_mismatch || inst == nullptr || inst->descriptor == nullptr) return;
  int orient = inst->orientation;
  if (orient < 0 || orient > 7) return;
  Display *dpy = canvas_display();
  XFontStruct *f = font_times14;
  XSetFont(dpy, draw_gc, f->fid);
  XSetForeground(dpy, draw_gc, color_magenta.pixel);
  for (int s = 0; s < 4; ++s) {
    int c = side_rotation_table[orient][s];
    int pin_width = get_pin_side_width(inst, s);
    int border_width = get_bn_side_width(inst->descriptor, c);
    if (pin_width == border_width) continue;
    std::string text = std::to_string(pin_width) + " <> " + std::to_string(border_width);
    int tw = text_width(f, text);
    // A baseline that centres the glyphs vertically: the box middle plus half of (ascent -
    // descent).
    int side_y = (y1 + y2 + f->ascent - f->descent) / 2;
    switch (s) {
      case DIR_NORTH: draw_text(dpy, d, (x1 + x2 - tw) / 2, y1 + f->ascent + 3, text); break;
      case DIR_EAST: draw_text(dpy, d, x2 - tw / 2 - 3, side_y, text); break;
      case DIR_SOUTH: draw_text(dpy, d, (x1 + x2 - tw) / 2, y2 - f->descent - 3, text); break;
      default: draw_text(dpy, d, x1 + 3, side_y, text); break;
    }
  }
}

// For each cell side c, the left part joins with "+" the wires at signal pins whose rotated side
// is c. The right part joins the wires at the cell's border signal connectors on c. An empty part
// reads "0". For example, pins on wires a and b and a connector on wire x give "a+b = x"; a side
// giving "0 = 0" is skipped.
int draw_side_equations(Drawable d, Instance *inst, int x1, int y1, int x2, int y2) {
  if (inst == nullptr || inst->descriptor == nullptr || inst->descriptor->type == TN_BASIC) return 0;
  if (inst->owner == nullptr || inst->owner->graph == nullptr) return 0;
  int orient = inst->orientation;
  Graph *g = inst->owner->graph;
  Treenode *cell = inst->descriptor;
  Display *dpy = canvas_display();
  XFontStruct *f = font_times14;
  XSetFont(dpy, draw_gc, f->fid);
  set_color(dpy, color_white.pixel, GXcopy);
  XSetBackground(dpy, draw_gc, color_darkgreen.pixel);
  for (int c = 0; c < 4; ++c) {
    std::string left, right;
    int first = get_first_pin(inst);
    int pin = first;
    // The guard caps the walk at n_nodes steps, so a pin ring that never returns to the first pin
    // still ends.
    for (int guard = 0; pin >= 0 && guard < g->n_nodes; ++guard) {
      int side = get_pin_side(g, pin);
      if ((g->nodes[pin].flags & GN_PIN_SIGNAL) && side >= 0 && orient >= 0 && orient <= 7 &&
          side_rotation_table[orient][side] == c) {
        int wire = get_pin_wire(g, pin);
        if (wire >= 0) left += (left.empty() ? "" : "+") + std::string(wire_name(g, wire));
      }
      pin = get_gn_next_pin(g, pin);
      if (pin == first) break;
    }
    Graph *cg = cell->graph;
    // With no cell graph, bn starts at -1. Since bn >= 0 is tested first, cg->n_nodes is never
    // read.
    int bfirst = cg != nullptr ? get_first_bn(cell) : -1;
    int bn = bfirst;
    for (int guard = 0; bn >= 0 && guard < cg->n_nodes; ++guard) {
      if ((cg->nodes[bn].flags & GN_BORDER_SIGNAL) && get_bn_side(cg, bn) == c) {
        int wire = get_bn_wire(cg, bn);
        if (wire >= 0) right += (right.empty() ? "" : "+") + std::string(wire_name(cg, wire));
      }
      bn = get_next_bn(cg, bn);
      if (bn == bfirst) break;
    }
    std::string text = (left.empty() ? "0" : left) + " = " + (right.empty() ? "0" : right);
    if (text == "0 = 0") continue;
    int tw = text_width(f, text);
    int side_y = (y1 + y2 + f->ascent - f->descent) / 2;
    switch (c) {
      // The equations sit outside the box, 3 px clear of it. North text sits above the top edge,
      // west text is right-aligned against the left edge, east and south follow the same spacing.
      case DIR_NORTH: draw_image_text(dpy, d, (x1 + x2 - tw) / 2, y1 - f->descent - 3, text); break;
      case DIR_EAST: draw_image_text(dpy, d, x2 + 3, side_y, text); break;
      case DIR_SOUTH: draw_image_text(dpy, d, (x1 + x2 - tw) / 2, y2 + f->ascent + 3, text); break;
      default: draw_image_text(dpy, d, x1 - tw - 3, side_y, text); break;
    }
  }
  return 1;
}
