// Full redraw of a generated schematic (10,000 wires, 1,000 instances) next
// to the same number of bare line segments drawn with one batched
// XDrawSegments, on the same X server in the same run. Needs DISPLAY.
#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/program.h"
#include "tests/support/graph_builder.h"
#include "ui/graphics.h"
#include "db/loader.h"
#include "db/records.h"
#include "ui/render.h"

namespace {

const int COLS = 40, ROWS = 25;  // 1,000 instances, 10 wires each
const int ROUNDS = 15;

Treenode *make_schematic(int *n_wires) {
  Treenode *top = create_schematic("bench_top");
  Treenode *cell = create_schematic("nand2");
  Graph *g = top->graph;
  const Pin pins[4] = {{3, 0.25, GN_PIN_IN, "a[0]"},
                       {3, 0.75, GN_PIN_IN, "b"},
                       {1, 0.25, GN_PIN_OUT, "y:q"},
                       {1, 0.75, GN_PIN_OUT | 8, "z"}};
  int wires = 0;
  const double cw = 1.0 / COLS, ch = 1.0 / ROWS;
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLS; ++c) {
      double cx = c * cw, cy = r * ch;
      int pn[4];
      add_instance(top, cell, cx + 0.3 * cw, cy + 0.2 * ch, cx + 0.7 * cw, cy + 0.8 * ch, pins, 4, pn);
      for (int side = 0; side < 2; ++side) {
        double x = cx + (side == 0 ? 0.1 : 0.9) * cw;
        int n0 = add_wire_node(g, x, cy + 0.05 * ch);
        int n1 = add_wire_node(g, x, g->nodes[pn[2 * side]].y);
        int n2 = add_wire_node(g, x, g->nodes[pn[2 * side + 1]].y);
        int n3 = add_wire_node(g, x, cy + 0.95 * ch);
        const char *bus = (r + c) % 5 == 0 ? "4" : "1";
        add_wire(g, n1, pn[2 * side], bus);
        add_wire(g, n2, pn[2 * side + 1]);
        add_wire(g, n0, n1);
        add_wire(g, n1, n2, bus);
        add_wire(g, n2, n3);
        wires += 5;
      }
    }
  }
  *n_wires = wires;
  return top;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same picture drawn one item at a time through the item routines, in
// the order of a full redraw: what batching saves.
void draw_item_by_item(Drawable d, Treenode *dag) {
  Graph *g = dag->graph;
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_FRAME) draw_ge(d, g, e, STYLE_NORMAL, nullptr);
  for (Instance *i = dag->first_instance; i != nullptr; i = i->next) draw_instance(d, i, STYLE_NORMAL, nullptr);
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_WIRE) draw_ge(d, g, e, STYLE_NORMAL, nullptr);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  // The real editor's start-up, without its main loop: the canvas is the
  // editor's own "draw_area" at its unzoomed size.
  vorna_startup(argc, argv);
  Display *dpy = XtDisplay(draw_area_w);
  Window win = XtWindow(draw_area_w);
  Dimension W = 0, H = 0;
  XtVaGetValues(draw_area_w, XmNwidth, &W, XmNheight, &H, nullptr);
  set_window_size(win, W, H);
  XSync(dpy, False);

  // The sample library, so that the instances are known basic cells (and
  // their pins labelled) rather than a message per instance and redraw.
  setenv("DAGDIR", VORNA_EXAMPLES_DIR "/dags", 1);
  setenv("CELLDIR", VORNA_EXAMPLES_DIR "/cells", 1);
  read_dag("demo_top", 0);

  int n_wires = 0;
  Treenode *top = make_schematic(&n_wires);
  int n_instances = top->n_instances;

  // Warm both paths once (fonts, glyph caches).
  draw_schematic(win, top);
  XSync(dpy, False);

  std::vector<XSegment> segs;
  for (int e = 0; e < top->graph->n_edges; ++e) {
    const GraphEdge &ge = top->graph->edges[e];
    if (!(ge.flags & GE_WIRE)) continue;
    const GraphNode &a = top->graph->nodes[ge.from], &b = top->graph->nodes[ge.to];
    segs.push_back({static_cast<short>(x_to_pixel(win, a.x)), static_cast<short>(y_to_pixel(win, a.y)),
                    static_cast<short>(x_to_pixel(win, b.x)), static_cast<short>(y_to_pixel(win, b.y))});
  }
  GC bare = XCreateGC(dpy, win, 0, nullptr);
  XSetForeground(dpy, bare, WhitePixelOfScreen(XtScreen(draw_area_w)));
  XSetLineAttributes(dpy, bare, 2, LineSolid, CapNotLast, JoinRound);

  // One timed drawing on a cleared window; the syncs keep the server's work inside the timing.
  auto timed = [&](auto draw) {
    XClearWindow(dpy, win);
    XSync(dpy, False);
    auto t0 = std::chrono::steady_clock::now();
    draw();
    XSync(dpy, False);
    return seconds_since(t0);
  };
  std::vector<double> redraw, items, bare_times;
  for (int i = 0; i < ROUNDS; ++i) {
    redraw.push_back(timed([&] { draw_schematic(win, top); }));
    items.push_back(timed([&] { draw_item_by_item(win, top); }));
    bare_times.push_back(
        timed([&] { XDrawSegments(dpy, win, bare, segs.data(), static_cast<int>(segs.size())); }));
  }
  double r = median(redraw), it = median(items), b = median(bare_times);
  std::printf("schematic: %d instances, %d wires; canvas %ux%u; median of %d rounds\n", n_instances, n_wires,
              static_cast<unsigned>(W), static_cast<unsigned>(H), ROUNDS);
  std::printf("full redraw (draw_schematic):          %8.3f ms\n", r * 1e3);
  std::printf("item by item (draw_instance, draw_ge): %8.3f ms\n", it * 1e3);
  std::printf("bare XDrawSegments (%zu lines):      %8.3f ms\n", segs.size(), b * 1e3);
  std::printf("ratio redraw / bare: %.2f\n", r / b);
  std::printf("ratio item by item / bare: %.2f\n", it / b);
  XFreeGC(dpy, bare);
  return 0;
}
