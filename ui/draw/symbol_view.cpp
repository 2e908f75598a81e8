// Symbol view.
#include "ui/draw/symbol_view.h"

#include "db/navigation.h"
#include "db/records.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"

#include <Xm/Xm.h>

#include <string>

namespace {

// The connector's dot colour by its kind: kinds 1 and 2 (in, out) green,
// kinds 8 and 16 alone blue, any other yellow, as the pins of an instance
// are coloured by the same kinds.
unsigned long connector_pixel(uint32_t flags) {
  uint32_t kind = (flags & GN_BORDER_KIND) / GN_BORDER_IN;
  if (kind & (GN_PIN_IN | GN_PIN_OUT)) return color_green.pixel;
  if (kind & (8 | 16)) return color_blue.pixel;
  return color_yellow.pixel;
}

// The dots and width labels of the frame's connectors on the box (mx, my,
// bw, bh).
void draw_connectors(Display *dpy, Window win, const Treenode *dag, int mx, int my, int bw, int bh) {
  const Graph *g = dag->graph;
  int first = get_first_bn(dag);
  if (g == nullptr || first < 0) return;
  XSetFont(dpy, draw_gc, font_small->fid);
  // A broken ring that never comes back to the first connector ends after
  // every node was visited once.
  int n = first;
  for (int guard = 0; n >= 0 && n < g->n_nodes && guard < g->n_nodes; ++guard) {
    const GraphNode &node = g->nodes[n];
    int bx = to_pixel(mx + bw * node.x);
    int by = to_pixel(my + bh * node.y);
    int wire = get_bn_wire(g, n);
    const char *label = valid_edge(g, wire) ? g->edges[wire].width : nullptr;
    XSetForeground(dpy, draw_gc, connector_pixel(node.flags));
    // Off the plane the dot would wrap around onto the view.
    if (on_plane(bx, by)) XFillArc(dpy, win, draw_gc, bx - 3, by - 3, 5, 5, 0, 360 * 64);
    if (label != nullptr) {
      XSetForeground(dpy, draw_gc, color_white.pixel);
      switch (get_bn_side(g, n)) {
        case DIR_NORTH:
        case DIR_EAST: draw_text(dpy, win, bx + 2, by - 2, label); break;
        case DIR_SOUTH: draw_text(dpy, win, bx + 2, by + font_small->ascent + 2, label); break;
        case DIR_WEST: draw_text(dpy, win, bx - text_width(font_small, label) - 2, by - 2, label); break;
        default: break;
      }
    }
    n = get_next_bn(g, n);
    if (n == first) break;
  }
}

}  // namespace

void draw_symbol_view_cb(Widget w, XtPointer client, XtPointer) {
  const Treenode *dag = client != nullptr ? *static_cast<Treenode **>(client) : nullptr;
  if (dag == nullptr || !XtIsRealized(w)) return;
  Display *dpy = XtDisplay(w);
  Window win = XtWindow(w);
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
  const int W = width, H = height;
  const int bw = 6 * W / 10, mx = 75 * W / 1000;
  const int bh = 90 * H / 100, my = (H - bh) / 2;
  const int ym = my + (bh >> 1);

  XClearWindow(dpy, win);
  XSetFunction(dpy, draw_gc, GXcopy);
  XSetForeground(dpy, draw_gc, color_dark_slate_grey.pixel);
  XFillRectangle(dpy, win, draw_gc, mx, my, static_cast<unsigned>(bw), static_cast<unsigned>(bh));
  XSetForeground(dpy, draw_gc, color_red.pixel);
  XSetLineAttributes(dpy, draw_gc, 0, LineSolid, CapNotLast, JoinRound);
  XDrawRectangle(dpy, win, draw_gc, mx, my, static_cast<unsigned>(bw), static_cast<unsigned>(bh));
  if (bw >= 2 && bh >= 2)
    XDrawRectangle(dpy, win, draw_gc, mx + 1, my + 1, static_cast<unsigned>(bw - 2), static_cast<unsigned>(bh - 2));

  // The name in the largest font in which it fits the box; drawn in "fixed"
  // when it fits none, overflowing the box.
  const std::string name = dag->name[0] != '\0' ? dag->name : "No Name";
  int rung = FONT_LADDER_SIZE - 1, tw = 0;
  for (int i = 0; i < FONT_LADDER_SIZE - 1; ++i) {
    tw = text_width(font_ladder[i], name);
    if (tw < bw - 10) {
      rung = i;
      break;
    }
  }
  XFontStruct *font = font_ladder[rung];
  int fh = font->ascent + font->descent;
  XSetForeground(dpy, draw_gc, color_white.pixel);
  XSetFont(dpy, draw_gc, font->fid);
  draw_text(dpy, win, mx + (bw - tw) / 2, my + (bh - fh) / 2 + font->ascent, name);

  // The output: a line, the sign above it and an arrowhead.
  XSetLineAttributes(dpy, draw_gc, 3, LineSolid, CapNotLast, JoinRound);
  XDrawLine(dpy, win, draw_gc, 2 * mx + bw, ym, W - mx, ym);
  XSetFont(dpy, draw_gc, font_symbol->fid);
  int tj = text_width(font_symbol, "j");
  draw_text(dpy, win, (W + bw + mx - tj) / 2, ym - font_symbol->descent - 4, "j");
  XPoint head[4] = {{static_cast<short>(W - 11), static_cast<short>(ym - 5)},
                    {static_cast<short>(W - 2), static_cast<short>(ym)},
                    {static_cast<short>(W - 11), static_cast<short>(ym + 5)},
                    {static_cast<short>(W - 11), static_cast<short>(ym - 5)}};
  XFillPolygon(dpy, win, draw_gc, head, 4, Convex, CoordModeOrigin);

  draw_connectors(dpy, win, dag, mx, my, bw, bh);
}
