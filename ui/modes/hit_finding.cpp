// Hit finding in canvas pixels.
#include "ui/modes/hit_finding.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/records.h"
#include "ui/program/current_design.h"

namespace {

// Checked before any node is indexed, so an edge or instance whose node index is out of range or
// freed is skipped and never read.
bool node_in_use(const Graph *g, int n) {
  return n >= 0 && n < g->n_nodes && g->nodes[n].flags != GN_FREE;
}

// FIND_ALL_EDGES takes every edge in use. Every other mode needs the wire flag.
// FIND_NET_CLASS_WIRES also needs one of the two class bits, and any other mode value acts as
// FIND_WIRES.
bool edge_qualifies(const GraphEdge &e, int mode) {
  if (e.flags == GE_FREE) return false;
  if (mode == FIND_ALL_EDGES) return true;
  if (!(e.flags & GE_WIRE)) return false;
  if (mode == FIND_NET_CLASS_WIRES) return (e.flags & (0x40000u | 0x80000u)) != 0;
  return true;
}

// The squares are summed in 64 bits before the conversion; dx = 3, dy = -4 gives 5.
double hypotenuse(long long dx, long long dy) { return std::sqrt(static_cast<double>(dx * dx + dy * dy)); }

}  // namespace

double box_distance(int x1, int y1, int x2, int y2, int px, int py) {
  // In 64 bits: off-canvas items and huge canvases must not overflow.
  long long x = px, y = py;
  // Example with box (0,0)-(10,10): pixel (5,-2) is only above, giving 2; pixel (13,14) is right
  // and below, so corner (10,10) gives hypot(-3,-4) = 5.
  bool left = x < x1, right = x > x2, above = y < y1, below = y > y2;
  if (!left && !right) return above ? static_cast<double>(y1 - y) : below ? static_cast<double>(y - y2) : 0.0;
  if (!above && !below) return left ? static_cast<double>(x1 - x) : static_cast<double>(x - x2);
  long long cx = left ? x1 : x2, cy = above ? y1 : y2;
  return hypotenuse(cx - x, cy - y);
}

HitView canvas_hit_view(Widget w) {
  HitView v;
  // The default view has width and height 0, so the text finder's bound is 0 and it finds nothing
  // until the widget is realized.
  if (w == nullptr || !XtIsRealized(w)) return v;
  v.map = pixel_mapping(XtWindow(w));
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XtNwidth, &width, XtNheight, &height, nullptr);
  v.width = width;
  v.height = height;
  v.font = font_times14;
  return v;
}

int find_text_node_in(const HitView &v, const Graph *g, int px, int py, int kind) {
  if (g == nullptr || (kind != GN_COMMENT && kind != GN_EQUATION)) return -1;
  // Half the text height, or 0 without a font, so the reference point then lies on the mapped
  // point itself.
  int half_height = v.font != nullptr ? (v.font->ascent + v.font->descent) / 2 : 0;
  // The starting bound is the canvas's width plus height, so a text at least that far from the
  // pointer is never found. The strict < keeps the earlier node on a tie.
  double bound = static_cast<double>(v.width) + v.height;
  int found = -1;
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &node = g->nodes[n];
    if (node.flags == GN_FREE || !(node.flags & static_cast<uint32_t>(kind))) continue;
    int tw = 0;
    if (v.font != nullptr && node.name != nullptr) {
      size_t len = std::strlen(node.name);
      // XTextWidth takes an int length, so a longer name is clamped to INT_MAX characters.
      tw = XTextWidth(const_cast<XFontStruct *>(v.font), node.name, len > 0x7fffffff ? 0x7fffffff : static_cast<int>(len));
    }
    long long rx = static_cast<long long>(v.map.x(node.x)) + tw / 2;
    long long ry = static_cast<long long>(v.map.y(node.y)) + half_height;
    double d = hypotenuse(rx - px, ry - py);
    if (d < bound) {
      bound = d;
      found = n;
    }
  }
  return found;
}

int find_ge_in(const HitView &v, const Graph *g, int px, int py, int mode) {
  if (g == nullptr) return -1;
  // Distances are truncated to int before they are compared, so 3.7 and then 3.2 both count as 3
  // and the earlier edge stays. An edge 1000000 pixels or more away is never found.
  int bound = 1000000;
  int found = -1;
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &edge = g->edges[e];
    if (!edge_qualifies(edge, mode) || !node_in_use(g, edge.from) || !node_in_use(g, edge.to)) continue;
    const GraphNode &a = g->nodes[edge.from];
    const GraphNode &b = g->nodes[edge.to];
    int x1 = v.map.x(a.x), y1 = v.map.y(a.y), x2 = v.map.x(b.x), y2 = v.map.y(b.y);
    // The min/max ordering meets box_distance's x1 <= x2, y1 <= y2 rule; a diagonal wire is
    // measured as its bounding box.
    double d = box_distance(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), px, py);
    // A pointer on or inside the box ends the search, so the first edge found there wins over
    // later ones.
    if (d == 0.0) return e;
    // The cast happens only when d is below bound, so a huge double is never converted to int.
    int di = d < bound ? static_cast<int>(d) : bound;
    if (di < bound) {
      bound = di;
      found = e;
    }
  }
  return found;
}

Instance *find_instance_in(const HitView &v, const Treenode *dag, int px, int py) {
  if (dag == nullptr || dag->graph == nullptr) return nullptr;
  const Graph *g = dag->graph;
  double bound = 1000000.0;
  Instance *found = nullptr;
  for (Instance *inst = dag->first_instance; inst != nullptr; inst = inst->next) {
    if (!node_in_use(g, inst->nw_node) || !node_in_use(g, inst->se_node)) continue;
    const GraphNode &nw = g->nodes[inst->nw_node];
    const GraphNode &se = g->nodes[inst->se_node];
    double d = box_distance(v.map.x(nw.x), v.map.y(nw.y), v.map.x(se.x), v.map.y(se.y), px, py);
    if (d == 0.0) return inst;
    if (d < bound) {
      bound = d;
      found = inst;
    }
  }
  return found;
}

int find_text_node_at(Widget w, int px, int py, int kind) {
  // Without a current design there is nothing to search; this finder always reads the current
  // design's graph, while find_ge_at takes its graph from the caller.
  if (current_dag == nullptr) return -1;
  return find_text_node_in(canvas_hit_view(w), current_dag->graph, px, py, kind);
}

int find_ge_at(Widget w, Graph *g, int px, int py, int mode) {
  return find_ge_in(canvas_hit_view(w), g, px, py, mode);
}

Instance *find_instance_at(Widget w, Treenode *dag, int px, int py) {
  return find_instance_in(canvas_hit_view(w), dag, px, py);
}
