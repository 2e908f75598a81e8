// What the editor computes for one pointer motion while a wire is entered
// or an item is chosen (the hit finders of the trackers), on schematics of
// 250 to 10,000 instances with ten wires each (10,000 wires at 1,000
// instances), next to a bare loop that reads every node and edge record
// once and tests it against the pointer. Prints the time per motion of each
// piece of work (median of a few runs), the baseline and their ratio, for
// each size, so that the growth shows.
//
// The pointer moves over points where nothing is within reach, so that
// every picker runs to its end: the slowest motions. With a display
// (DISPLAY set) the editor is started and Enter Wire's whole motion is
// timed too: the pick, the marker and the preview erased and drawn on the
// canvas, the X server's drawing included; and the instance tracker's
// motion from one instance onto the next, the highlight taken off the one
// and put on the other. The cells the instances are of are entered in the
// libraries' name tables, as a loaded library has them, so that drawing
// finds their types; the benchmark prints nothing but its figures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"
#include "edit/point_picks.h"
#include "edit/wire_route.h"
#include "tests/support/graph_builder.h"
#include "ui/app/startup.h"
#include "ui/program/current_design.h"
#include "ui/modes/hit_finding.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/modes/wire_entry.h"
#include "ui/draw/graphics.h"
#include "ui/draw/redraw.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace {

const int MOTIONS = 400;
const int RUNS = 5;
const int WIRES_PER_INSTANCE = 10;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A cell with an input connector on its west side and an output on its east.
Treenode *gate_cell(const char *name, bool basic) {
  Treenode *c = create_schematic(name);
  if (basic) c->type = TN_BASIC;
  add_connector(c, DIR_WEST, 0.5, GN_BORDER_IN, "a");
  add_connector(c, DIR_EAST, 0.5, GN_BORDER_OUT, "y");
  return c;
}

// n instances on a grid, one in four of a parameterised cell, each with a
// staircase of wires leaving its output pin.
Treenode *schematic(int n, Treenode *basic, Treenode *param) {
  Treenode *tn = create_schematic("bench");
  int cols = static_cast<int>(std::ceil(std::sqrt(n)));
  double pitch = 1.0 / cols;
  for (int i = 0; i < n; i++) {
    double x = (i % cols + 0.1) * pitch, y = (i / cols + 0.1) * pitch;
    std::vector<int> pins;  // east (out) first
    add_cell_instance(tn, i % 4 == 3 ? param : basic, x, y, pitch / 4, pitch / 4, &pins);
    int node = pins[0];
    double step = pitch * 0.6 / WIRES_PER_INSTANCE;
    for (int k = 0; k < WIRES_PER_INSTANCE; k++) {
      int e = add_wire_from(tn->graph, node, k % 2 == 0 ? DIR_EAST : DIR_SOUTH, step, "4");
      node = tn->graph->edges[e].to;
    }
  }
  return tn;
}

struct Census {
  int nodes = 0, edges = 0, wires = 0;
};

Census census(const Graph *g) {
  Census c;
  for (int n = 0; n < g->n_nodes; n++) c.nodes += g->nodes[n].flags != GN_FREE;
  for (int e = 0; e < g->n_edges; e++) {
    c.edges += g->edges[e].flags != GE_FREE;
    c.wires += g->edges[e].flags != GE_FREE && (g->edges[e].flags & GE_WIRE);
  }
  return c;
}

// The floor of any scan: every node and every edge read once and tested
// against the pointer.
int bare_scan(const Graph *g, double x, double y) {
  int hits = 0;
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    hits += v.flags != GN_FREE && std::fabs(v.x - x) < PICK_TOLERANCE && std::fabs(v.y - y) < PICK_TOLERANCE;
  }
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE) continue;
    const GraphNode &a = g->nodes[w.from];
    const GraphNode &b = g->nodes[w.to];
    hits += a.x - PICK_TOLERANCE <= x && x <= b.x + PICK_TOLERANCE && a.y - PICK_TOLERANCE <= y &&
            y <= b.y + PICK_TOLERANCE;
  }
  return hits;
}

// One piece of per-motion work: given the pointer and the start of the
// wire being drawn, returns something so that nothing is optimised away.
struct Work {
  const char *name;
  std::function<long(double x, double y, const PickRecord *start)> motion;
  bool on_canvas = false;  // draws on the editor's canvas: needs a display
};

long pick_only(double x, double y, const PickRecord *start) {
  PickPtr p = pick_point(current_dag, x, y, start);
  return p != nullptr ? p->type : 0;
}

// What wire entry computes on a motion, drawing aside: the pick, then the
// free routes of the preview between it and the start (the preview drawn
// before is erased as it was kept).
long pick_and_preview(double x, double y, const PickRecord *start) {
  PickPtr p = pick_point(current_dag, x, y, start);
  WorldSegment segments[4];
  return wire_preview_segments(current_dag, p.get(), start, segments);
}

// Enter Wire's Motion handler on the canvas, from the chain's start
// (wire_start_pick): the pick, the marker and the preview erased and drawn,
// sent to the X server as the main loop sends them.
long wire_mode_motion(double x, double y, const PickRecord *) {
  follow_wire_pointer(XtWindow(draw_area_w), x, y);
  XFlush(canvas_display());
  return wire_cur_pick != nullptr;
}

// The instance tracker's motion onto the next instance, on the canvas: the
// highlight taken off the instance left and put on the one entered.
long instance_highlight_motion(double x, double y, const PickRecord *) {
  Window win = XtWindow(draw_area_w);
  follow_instance(canvas_track_view(draw_area_w), x_to_pixel(win, x), y_to_pixel(win, y), nullptr, nullptr);
  XFlush(canvas_display());
  return cur_instance != nullptr;
}

// The middles of MOTIONS instances of the current schematic, one after
// another, so that every motion moves the highlight.
std::vector<double> instance_middles() {
  std::vector<double> xy;
  const Graph *g = current_dag->graph;
  while (xy.size() < 2 * MOTIONS) {
    for (const Instance *inst = current_dag->first_instance; inst != nullptr && xy.size() < 2 * MOTIONS;
         inst = inst->next) {
      xy.push_back((g->nodes[inst->nw_node].x + g->nodes[inst->se_node].x) / 2);
      xy.push_back((g->nodes[inst->nw_node].y + g->nodes[inst->se_node].y) / 2);
    }
  }
  return xy;
}

// Whether the X server of DISPLAY answers.
bool display_available() {
  if (getenv("DISPLAY") == nullptr) return false;
  Display *d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  XCloseDisplay(d);
  return true;
}

// The finders measure in the pixels of a canvas as large as a full-screen
// editor's.
HitView canvas_view() {
  HitView v;
  v.width = 936;
  v.height = 686;
  v.map.sx = reduced_size(v.width);
  v.map.sy = reduced_size(v.height);
  return v;
}

long find_wire(double x, double y, const PickRecord *) {
  HitView v = canvas_view();
  return find_ge_in(v, current_dag->graph, v.map.x(x), v.map.y(y), FIND_WIRES);
}

long find_instance(double x, double y, const PickRecord *) {
  HitView v = canvas_view();
  return find_instance_in(v, current_dag, v.map.x(x), v.map.y(y)) != nullptr;
}

// What the wire tracker does on a motion, drawing aside.
long track_wire(double x, double y, const PickRecord *) {
  TrackView t;
  t.dag = current_dag;
  t.hit = canvas_view();
  follow_wire(t, t.hit.map.x(x), t.hit.map.y(y), nullptr, nullptr);
  return cur_edge;
}

// MOTIONS random points of the current schematic where nothing is in reach;
// empty when a schematic this dense has hardly any.
std::vector<double> free_positions() {
  std::mt19937 rng(16);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> xy;
  for (int tries = 0; xy.size() < 2 * MOTIONS; tries++) {
    if (tries == 20 * MOTIONS) return {};
    double x = unit(rng), y = unit(rng);
    PickPtr p = pick_point(current_dag, x, y, nullptr);
    if (p->type != PICK_FREE) continue;
    xy.push_back(x);
    xy.push_back(y);
  }
  return xy;
}

// With a display, each run ends when the server has drawn all it was sent.
double time_per_motion(const std::function<long(double, double)> &f, const std::vector<double> &xy, long *sink,
                       Display *dpy = nullptr) {
  std::vector<double> runs;
  for (int r = 0; r < RUNS; r++) {
    double t0 = now();
    for (int i = 0; i < MOTIONS; i++) *sink += f(xy[2 * i], xy[2 * i + 1]);
    if (dpy != nullptr) XSync(dpy, False);
    runs.push_back((now() - t0) / MOTIONS);
  }
  return median(runs);
}

}  // namespace

int main(int argc, char **argv) {
  // The editor's start-up without its main loop: the canvas to draw on.
  const bool canvas = display_available();
  if (canvas) vorna_startup(argc, argv);
  Treenode *basic = gate_cell("inv", true);
  Treenode *param = gate_cell("drv[n]", false);
  UpdateHashTbl(basic->name, LIB_CELL, HASH_INSERT);
  UpdateHashTbl(param->name, LIB_DAG, HASH_INSERT);
  const Work work[] = {
      {"pick_point", pick_only},
      {"pick_point and wire preview", pick_and_preview},
      {"find_ge_at (wires)", find_wire},
      {"find_instance_at", find_instance},
      {"wire tracker motion", track_wire},
      {"Enter Wire motion, drawn", wire_mode_motion, true},
  };
  long sink = 0;
  printf("per pointer motion, medians of %d runs of %d motions\n", RUNS, MOTIONS);
  if (!canvas) printf("no display: the motions drawn on the canvas are not timed\n");
  for (int n : {250, 500, 1000, 2000, 10000}) {
    Treenode *tn = schematic(n, basic, param);
    set_current_design(tn, MOVED_IN_HIERARCHY, CB_NONE);
    Census c = census(tn->graph);
    std::vector<double> xy = free_positions();
    printf("%d instances, %d wires (%d nodes, %d edges in use)\n", n, c.wires, c.nodes, c.edges);
    // The bare scan costs the same wherever the pointer is.
    std::vector<double> anywhere = xy.empty() ? instance_middles() : xy;
    double bare = time_per_motion([&](double x, double y) { return bare_scan(tn->graph, x, y); }, anywhere, &sink);
    if (xy.empty()) printf("  (hardly a point out of reach of a pick: the pickers are not timed)\n");
    // The start of the wire: a free point, so that no width test refuses.
    PickPtr start = pick_point(current_dag, 0.5, 0.5, nullptr);
    wire_start_pick = pick_point(current_dag, 0.5, 0.5, nullptr);
    for (const Work &w : work) {
      if (xy.empty() || (w.on_canvas && !canvas)) continue;
      Display *dpy = w.on_canvas ? canvas_display() : nullptr;
      double t = time_per_motion([&](double x, double y) { return w.motion(x, y, start.get()); }, xy, &sink, dpy);
      printf("  %-28s %8.1f us   bare scan %6.1f us   ratio %5.2f\n", w.name, t * 1e6, bare * 1e6, t / bare);
    }
    if (canvas) {
      // On a redrawn canvas, as the designer sees it.
      draw_schematic(XtWindow(draw_area_w), tn);
      std::vector<double> middles = instance_middles();
      double t = time_per_motion([&](double x, double y) { return instance_highlight_motion(x, y, nullptr); },
                                 middles, &sink, canvas_display());
      printf("  %-28s %8.1f us   bare scan %6.1f us   ratio %5.2f\n", "highlight moved, drawn", t * 1e6, bare * 1e6,
             t / bare);
      cur_instance = nullptr;
    }
    wire_start_pick.reset();
    wire_cur_pick.reset();
    set_current_design(nullptr, MOVED_IN_HIERARCHY, CB_NONE);
    free_treenode(tn);
  }
  free_treenode(basic);
  free_treenode(param);
  free_library_tables();
  return sink == 42 ? 1 : 0;
}
