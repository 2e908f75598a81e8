// Placement and collision tests.
#include "db/collision.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "db/navigation.h"

namespace {

struct Box {
  double x0, y0, x1, y1;
};

// Intersection of two closed boxes, as the extents of the overlap.
struct Overlap {
  double lo_x, hi_x, lo_y, hi_y;
  Overlap(const Box &a, const Box &b)
      : lo_x(std::max(a.x0, b.x0)), hi_x(std::min(a.x1, b.x1)), lo_y(std::max(a.y0, b.y0)),
        hi_y(std::min(a.y1, b.y1)) {}
  bool touches() const { return lo_x <= hi_x && lo_y <= hi_y; }
};

bool node_ok(const Graph *g, int n) { return g && g->nodes && n >= 0 && n < g->n_nodes; }

// The box of an instance in its owner's graph; false when its corners are
// not nodes of that graph (such an instance has no place to collide at).
bool instance_box(const Instance *inst, Box *b) {
  const Graph *g = inst->owner ? inst->owner->graph : nullptr;
  if (!node_ok(g, inst->nw_node) || !node_ok(g, inst->se_node)) return false;
  const GraphNode &nw = g->nodes[inst->nw_node];
  const GraphNode &se = g->nodes[inst->se_node];
  *b = {nw.x, nw.y, se.x, se.y};
  return true;
}

bool edge_box(const Graph *g, int e, Box *b) {
  const GraphEdge &w = g->edges[e];
  if (!node_ok(g, w.from) || !node_ok(g, w.to)) return false;
  const GraphNode &a = g->nodes[w.from];
  const GraphNode &c = g->nodes[w.to];
  *b = {a.x, a.y, c.x, c.y};
  return true;
}

bool edge_has(const Graph *g, int e, uint32_t bits) {
  uint32_t f = g->edges[e].flags;
  return f != GE_FREE && (f & bits);
}

// The first edge with one of the bits whose rectangle touches the box.
int first_edge_touching(const Graph *g, uint32_t bits, const Box &box) {
  if (!g || !g->edges) return -1;
  for (int e = 0; e < g->n_edges; e++) {
    Box w;
    if (edge_has(g, e, bits) && edge_box(g, e, &w) && Overlap(box, w).touches()) return e;
  }
  return -1;
}

}  // namespace

int is_wire_segment_free(const Treenode *tn, double x1, double y1, double x2, double y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x1 == x2 && y1 == y2) return 0;
  if (find_segment_instance_overlap(tn, x1, y1, x2, y2)) return 0;
  if (find_segment_wire_overlap(tn, x1, y1, x2, y2) >= 0) return 0;
  if (find_segment_frame_line(tn, x1, y1, x2, y2) >= 0) return 0;
  return 1;
}

Instance *find_segment_instance_overlap(const Treenode *tn, double x1, double y1, double x2,
                                        double y2) {
  if (!tn) return nullptr;
  const Box seg{x1, y1, x2, y2};
  for (Instance *inst = tn->first_instance; inst; inst = inst->next) {
    Box b;
    if (!instance_box(inst, &b)) continue;
    Overlap o(b, seg);
    // A shared piece of positive length; a single touching point is allowed.
    if ((o.lo_x <= o.hi_x && o.lo_y < o.hi_y) || (o.lo_x < o.hi_x && o.lo_y <= o.hi_y))
      return inst;
  }
  return nullptr;
}

int find_segment_wire_overlap(const Treenode *tn, double x1, double y1, double x2, double y2) {
  const Graph *g = tn ? tn->graph : nullptr;
  if (!g || !g->edges) return -1;
  const Box seg{x1, y1, x2, y2};
  for (int e = 0; e < g->n_edges; e++) {
    Box w;
    if (!edge_has(g, e, GE_WIRE) || !edge_box(g, e, &w)) continue;
    Overlap o(w, seg);
    // On the same line over a positive length; crossing or meeting end to
    // end is allowed.
    if ((o.lo_x < o.hi_x && o.lo_y == o.hi_y) || (o.lo_x == o.hi_x && o.lo_y < o.hi_y)) return e;
  }
  return -1;
}

// The frame lines of g (north y, west x, south y, east x), from its frame
// edges 0 to 3; false when they are not there.
bool frame_lines(const Graph *g, double line[4]) {
  if (!g || !g->edges || g->n_edges < 4) return false;
  for (int e = 0; e < 4; e++) {
    int from = g->edges[e].from;
    if (!node_ok(g, from)) return false;
    line[e] = (e == 0 || e == 2) ? g->nodes[from].y : g->nodes[from].x;
  }
  return true;
}

int find_segment_frame_line(const Treenode *tn, double x1, double y1, double x2, double y2) {
  double line[4];  // north y, west x, south y, east x
  if (!frame_lines(tn ? tn->graph : nullptr, line)) return -1;
  if (x1 == x2) {
    if (std::fabs(x1 - line[3]) <= COORD_TOLERANCE) return 3;
    if (std::fabs(x1 - line[1]) <= COORD_TOLERANCE) return 1;
  }
  if (y1 != y2) return -1;
  if (std::fabs(y1 - line[0]) <= COORD_TOLERANCE) return 0;
  if (std::fabs(y1 - line[2]) <= COORD_TOLERANCE) return 2;
  return -1;
}

int is_instance_place_free(const Instance *inst) {
  if (find_box_instance_overlap(inst)) return 0;
  if (find_box_wire_overlap(inst) >= 0) return 0;
  if (find_box_frame_overlap(inst) >= 0) return 0;
  return 1;
}

Instance *find_box_instance_overlap(const Instance *inst) {
  Box a;
  if (!inst || !inst->owner || !instance_box(inst, &a)) return nullptr;
  for (Instance *other = inst->owner->first_instance; other; other = other->next) {
    // A hidden (negative) number marks the source of a drag: passed over.
    if (other->number < 0 || other->number == inst->number) continue;
    Box b;
    if (instance_box(other, &b) && Overlap(a, b).touches()) return other;
  }
  return nullptr;
}

int find_box_wire_overlap(const Instance *inst) {
  Box a;
  if (!inst || !instance_box(inst, &a)) return -1;
  return first_edge_touching(inst->owner->graph, GE_WIRE, a);
}

int find_box_frame_overlap(const Instance *inst) {
  Box a;
  if (!inst || !instance_box(inst, &a)) return -1;
  return first_edge_touching(inst->owner->graph, GE_FRAME, a);
}

int is_area_free(const Treenode *tn, const Instance *excluded, double x1, double y1, double x2,
                 double y2) {
  if (!tn) return 0;
  const Box area{x1, y1, x2, y2};
  for (const Instance *inst = tn->first_instance; inst; inst = inst->next) {
    if (inst->number < 0 || inst == excluded) continue;
    Box b;
    if (instance_box(inst, &b) && Overlap(area, b).touches()) return 0;
  }
  return first_edge_touching(tn->graph, GE_WIRE | GE_FRAME, area) >= 0 ? 0 : 1;
}

int is_instance_inside_frame(const Instance *inst) {
  Box a;
  double line[4];
  if (!inst || !inst->owner || !instance_box(inst, &a) || !frame_lines(inst->owner->graph, line)) return 0;
  return a.x0 > line[1] && a.x1 < line[3] && a.y0 > line[0] && a.y1 < line[2] ? 1 : 0;
}
