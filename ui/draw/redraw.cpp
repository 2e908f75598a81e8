// Drawing a whole schematic.
#include "ui/draw/redraw.h"

#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

#include <vector>

#include "db/records.h"
#include "ui/draw/annotations.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"
#include "ui/draw/overlays.h"
#include "ui/draw/repaint_area.h"
#include "ui/program/program.h"
#include "ui/draw/symbol_view.h"

namespace {

// A batch of this many instances is worth handing to the server before the
// rest is gathered: it draws them meanwhile.
const size_t EARLY_FLUSH = 256;

// Every instance of dag in the normal style that `drawn` takes, as
// draw_instance draws them one by one, each kind of shape of all of them in
// one go. The fills and outlines go first, so that the server draws them
// while the labels and pins are gathered. The batch keeps its memory from
// one redraw to the next.
template <class Drawn>
void draw_instances_normal(Drawable d, Treenode *dag, const Drawn &drawn) {
  struct Box {
    Instance *inst;
    int x1, y1, x2, y2;
  };
  static std::vector<Box> boxes;
  static InstanceShapes shapes;
  boxes.clear();
  shapes.clear();
  PixelMapping map = pixel_mapping(d);
  for (Instance *inst = dag->first_instance; inst != nullptr; inst = inst->next) {
    if (!drawn(inst)) continue;
    Box b{inst, 0, 0, 0, 0};
    if (!instance_box(map, inst, &b.x1, &b.y1, &b.x2, &b.y2)) continue;
    if (b.x2 - b.x1 < 1 || b.y2 - b.y1 < 1) continue;
    add_instance_fill(&shapes, b.x1, b.y1, b.x2, b.y2);
    if (!(inst->vias != nullptr && inst->vias->hide_outline)) add_instance_outline(&shapes, b.x1, b.y1, b.x2, b.y2);
    boxes.push_back(b);
  }
  Display *dpy = canvas_display();
  draw_instance_bodies(dpy, d, shapes, color_dark_slate_grey.pixel, GXcopy, color_tomato.pixel, GXcopy);
  if (boxes.size() >= EARLY_FLUSH) XFlush(dpy);
  for (const Box &b : boxes) add_label_and_pins(map, b.inst, b.x1, b.y1, b.x2, b.y2, true, &shapes);
  draw_labels_and_pins(dpy, d, shapes, color_white.pixel);
  if (boxes.size() >= EARLY_FLUSH) XFlush(dpy);  // the server draws them while the wires are gathered
}

// The wires of g in the normal style, as draw_ge draws them one by one,
// each kind of shape of all of them in one go and each junction dot once.
// The batch and the table of node pixels keep their memory.
void draw_wires_normal(Drawable d, Graph *g, const std::vector<int> &wires) {
  const size_t n_nodes = static_cast<size_t>(g->n_nodes);
  // Between calls every mark is 0: only the nodes mapped are marked, and
  // they are unmarked again at the end, so that a few wires cost no pass
  // over all nodes.
  static std::vector<int> px, py, touched;
  static std::vector<char> mapped, dotted;
  px.resize(n_nodes);
  py.resize(n_nodes);
  mapped.resize(n_nodes);
  dotted.resize(n_nodes);
  touched.clear();
  PixelMapping mapping = pixel_mapping(d);
  auto map = [&](int n) {
    size_t i = static_cast<size_t>(n);
    if (!mapped[i]) {
      px[i] = mapping.x(g->nodes[n].x);
      py[i] = mapping.y(g->nodes[n].y);
      mapped[i] = 1;
      touched.push_back(n);
    }
  };
  static WireShapes shapes;
  shapes.clear();
  for (int e : wires) {
    const GraphEdge &edge = g->edges[e];
    if (!edge_drawn(g, e)) continue;
    map(edge.from);
    map(edge.to);
    size_t a = static_cast<size_t>(edge.from), b = static_cast<size_t>(edge.to);
    add_edge_line(&shapes, mapping, g->nodes[edge.from], g->nodes[edge.to], px[a], py[a], px[b], py[b]);
    add_wire_decorations(g, e, px[a], py[a], px[b], py[b], &shapes, &dotted);
  }
  for (int n : touched) mapped[static_cast<size_t>(n)] = dotted[static_cast<size_t>(n)] = 0;
  draw_wire_shapes(canvas_display(), d, g, shapes, color_yellow.pixel, 2);
}

}  // namespace

void draw_schematic(Drawable d, Treenode *dag, bool (*left_out)(const Instance *), RepaintArea *area) {
  if (dag == nullptr || dag->graph == nullptr) return;
  Graph *g = dag->graph;
  // The frame edges, wires, comments and equations to draw: all of them, or
  // those that reach the area. The lists keep their memory.
  static std::vector<int> all_frame, all_wires, all_texts;
  const std::vector<int> *frame = &all_frame, *wires = &all_wires, *texts = &all_texts;
  if (area != nullptr) {
    area->select(g);
    frame = &area->frame_edges(), wires = &area->wires(), texts = &area->text_nodes();
  } else {
    all_frame.clear(), all_wires.clear(), all_texts.clear();
    for (int e = 0; e < g->n_edges; ++e) {
      if (g->edges[e].flags & GE_FRAME) all_frame.push_back(e);
      if (g->edges[e].flags & GE_WIRE) all_wires.push_back(e);
    }
    for (int n = 0; n < g->n_nodes; ++n)
      if (g->nodes[n].flags & (GN_COMMENT | GN_EQUATION)) all_texts.push_back(n);
  }
  for (int e : *frame) draw_ge(d, g, e, STYLE_NORMAL, nullptr);
  auto drawn = [left_out, area](Instance *i) {
    return (area == nullptr || area->reaches_instance(i)) && (left_out == nullptr || !left_out(i));
  };
  // The annotations go between an instance's outline and its label: with
  // any of them on, instances are drawn one by one.
  if (show_vias || show_side_equations || show_width_mismatch) {
    for (Instance *i = dag->first_instance; i != nullptr; i = i->next)
      if (drawn(i)) draw_instance(d, i, STYLE_NORMAL, nullptr);
  } else {
    draw_instances_normal(d, dag, drawn);
  }
  draw_wires_normal(d, g, *wires);
  for (int n : *texts) draw_text_node(d, g, n, STYLE_NORMAL);
  if (show_vias) draw_total_vias(d, dag);
}

void redraw_schematic(Treenode *dag, int mode) {
  if (dag == nullptr) return;
  // Drawn over (or cleared), nothing the modes drew is on the canvas now.
  forget_overlays();
  Window canvas = XtWindow(draw_area_w);
  if (mode == REDRAW_CLEAR_3 || mode == REDRAW_CLEAR) XClearWindow(XtDisplay(draw_area_w), canvas);
  draw_schematic(canvas, dag);
  Treenode *shown = dag;
  draw_symbol_view_cb(info_area_w, &shown, nullptr);
}

void draw_area_resize_cb(Widget w, XtPointer client, XtPointer) {
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
  if (!XtIsRealized(w)) return;
  set_window_size(XtWindow(w), width, height);
  draw_schematic(XtWindow(w), *static_cast<Treenode **>(client));
}

void repaint_canvas(Widget w, Treenode *dag, const std::vector<XRectangle> &area) {
  if (!XtIsRealized(w) || area.empty()) return;
  Display *dpy = XtDisplay(w);
  Window win = XtWindow(w);
  Region region = XCreateRegion();
  for (const XRectangle &r : area) {
    XRectangle copy = r;
    XUnionRectWithRegion(&copy, region, region);
  }
  // What was drawn there before (a highlight, an XOR erase of what an
  // exposure had cleared already) goes: the picture starts from the
  // background.
  for (const XRectangle &r : area)
    if (r.width > 0 && r.height > 0) XClearArea(dpy, win, r.x, r.y, r.width, r.height, False);
  XSetRegion(dpy, draw_gc, region);
  RepaintArea part(win, area);
  draw_schematic(win, dag, left_out_of_picture, &part);
  draw_overlays();
  XSetClipMask(dpy, draw_gc, None);
  XDestroyRegion(region);
}

void draw_area_expose_cb(Widget w, XtPointer client, XtPointer call) {
  // The parts of the canvas exposed since the last drawing: the server has
  // cleared them, and only they are drawn again. Outside them the canvas
  // still shows the picture with what the modes drew over it.
  static std::vector<XRectangle> exposed;
  Display *dpy = XtDisplay(w);
  Window win = XtWindow(w);
  auto add = [](const XExposeEvent &e) {
    exposed.push_back(XRectangle{static_cast<short>(e.x), static_cast<short>(e.y),
                                 static_cast<unsigned short>(e.width), static_cast<unsigned short>(e.height)});
  };
  auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call);
  if (cbs != nullptr && cbs->event != nullptr && cbs->event->type == Expose) {
    add(cbs->event->xexpose);
    if (cbs->event->xexpose.count != 0) return;  // only the last event of a series acts
  } else {
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    exposed.push_back(XRectangle{0, 0, width, height});
  }
  // Drop the exposures of the canvas already queued: one drawing covers
  // them all. Other events stay queued for the main loop.
  XEvent ev;
  while (XCheckTypedWindowEvent(dpy, win, Expose, &ev)) add(ev.xexpose);
  repaint_canvas(w, *static_cast<Treenode **>(client), exposed);
  exposed.clear();
}

void draw_schematic_cb(Widget w, XtPointer client, XtPointer) {
  Window win = XtWindow(w);
  if (win == 0) return;
  unsigned width, height;
  if (!get_window_size(win, &width, &height))
    XtAddCallback(w, XmNdestroyCallback, forget_window_size_cb, reinterpret_cast<XtPointer>(win));
  draw_schematic(win, static_cast<Treenode *>(client));
}

void toggle_show_wire_names(Treenode *dag) {
  show_wire_names = 1 - show_wire_names;
  redraw_schematic(dag, REDRAW_CLEAR);
}

void toggle_show_side_equations(Treenode *dag) {
  show_side_equations = 1 - show_side_equations;
  if (dag != nullptr) redraw_schematic(dag, REDRAW_CLEAR);
}
