// Routes of a new wire and their building into a schematic.
#include "edit/wire_route.h"

#include <cstdio>

#include "db/collision.h"
#include "db/edge_ends.h"
#include "db/records.h"
#include "db/wire_edits.h"

namespace {

// The two net classes that the connectors of cells bring onto pins and wire
// entry spreads along the wires it makes; the first wins over the second.
enum : uint32_t { NET_CLASS_A = 0x40000, NET_CLASS_B = 0x80000 };

// The corner of an L route.
void corner_of(WireRoute route, double x1, double y1, double x2, double y2, double *cx, double *cy) {
  *cx = route == ROUTE_BEND_1 ? x2 : x1;
  *cy = route == ROUTE_BEND_1 ? y1 : y2;
}

bool is_bend(WireRoute route) { return route == ROUTE_BEND_1 || route == ROUTE_BEND_2; }

// The direction (0 north .. 3 west) in which a segment leaves (fx, fy)
// toward (tx, ty); the segment is horizontal or vertical.
int direction(double fx, double fy, double tx, double ty) {
  if (fy == ty) return tx > fx ? DIR_EAST : DIR_WEST;
  return ty > fy ? DIR_SOUTH : DIR_NORTH;
}

// One end of the route: its pick, and the direction in which the new
// segment leaves it.
struct RouteEnd {
  const PickRecord *pick;
  int dir;
};

bool horizontal_dir(int d) { return d == DIR_EAST || d == DIR_WEST; }

bool horizontal_edge(const Graph *g, int e) { return g->nodes[g->edges[e].from].y == g->nodes[g->edges[e].to].y; }

int link_count(uint8_t links) {
  int n = 0;
  for (int d = 0; d < 4; d++) n += (links >> d) & 1;
  return n;
}

// Whether the new segment can be attached at this end. An existing node
// needs a free slot in the segment's direction, and a wire node may not get
// a fourth link; a hit edge is split across the segment, so it must run
// across it.
bool end_attachable(const Graph *g, const RouteEnd &end) {
  const PickRecord *p = end.pick;
  if (p->node >= 0) {
    const GraphNode &v = g->nodes[p->node];
    if (v.links & (1 << end.dir)) return false;
    if ((v.flags & GN_WIRE) && link_count(v.links) >= 3) {
      printf("Enter Wire: A wire node may join at most three wires; segment not entered\n");
      return false;
    }
    return true;
  }
  if (p->edge >= 0) return horizontal_edge(g, p->edge) != horizontal_dir(end.dir);
  return true;
}

// The node at an end: the picked node itself, else a new one at the pick: a
// pin of the instance on an outline, a wire node anywhere else.
int end_node(Graph *g, const PickRecord *p) {
  if (p->node >= 0) return p->node;
  int n = create_gn(g);
  GraphNode &v = g->nodes[n];
  v.x = p->x;
  v.y = p->y;
  if (p->type == PICK_OUTLINE) {
    v.flags = GN_PIN_WIRE_END;
    v.instance = p->instance;
  } else {
    v.flags = GN_WIRE;
  }
  return n;
}

void set_class(uint32_t *flags, uint32_t net_class) { *flags = (*flags & ~GN_NET_CLASS) | net_class; }

// Splits edge e at node n, which lies on it: a new edge takes the piece
// from e's west or north end to n, e keeps the rest. Both pieces carry e's
// texts and flags; n joins them and takes the class of a split wire.
void split_edge(Graph *g, int e, int n) {
  bool horizontal = horizontal_edge(g, e);
  int e2 = create_ge(g);
  int from = g->edges[e].from;
  set_ge_name(g, e2, g->edges[e].name);
  set_ge_width(g, e2, g->edges[e].width);
  g->edges[e2].flags = g->edges[e].flags;
  g->edges[e2].attr = g->edges[e].attr;
  // The layer after the width, which its check reads.
  set_ge_layer(g, e2, g->edges[e].layer);
  g->edges[e2].from = from;
  g->edges[e2].to = n;
  g->edges[e].from = n;
  GraphNode &v = g->nodes[n];
  if (horizontal) {
    g->nodes[from].edge[DIR_EAST] = e2;
    v.links = LINK_WEST | LINK_EAST;
    v.edge[DIR_WEST] = e2;
    v.edge[DIR_EAST] = e;
  } else {
    g->nodes[from].edge[DIR_SOUTH] = e2;
    v.links = LINK_NORTH | LINK_SOUTH;
    v.edge[DIR_NORTH] = e2;
    v.edge[DIR_SOUTH] = e;
  }
  uint32_t split = g->edges[e].flags;
  if (split & GE_WIRE) {
    if (split & NET_CLASS_A) set_class(&v.flags, NET_CLASS_A);
    if (split & NET_CLASS_B) set_class(&v.flags, NET_CLASS_B);
  }
}

// Enters edge e between nodes a and b, which lie on one line.
void connect(Graph *g, int e, int a, int b) {
  const GraphNode &na = g->nodes[a];
  const GraphNode &nb = g->nodes[b];
  bool horizontal = na.y == nb.y;
  bool a_first = horizontal ? na.x < nb.x : na.y < nb.y;
  set_ge_ends(g, e, a_first ? a : b, a_first ? b : a, horizontal);
}

}  // namespace

bool wire_route_free(const Treenode *design, WireRoute route, double x1, double y1, double x2, double y2) {
  switch (route) {
    case ROUTE_VERTICAL:
    case ROUTE_HORIZONTAL: return is_wire_segment_free(design, x1, y1, x2, y2) == 1;
    case ROUTE_BEND_1:
    case ROUTE_BEND_2: {
      double cx, cy;
      corner_of(route, x1, y1, x2, y2, &cx, &cy);
      return is_wire_segment_free(design, x1, y1, cx, cy) == 1 && is_wire_segment_free(design, cx, cy, x2, y2) == 1;
    }
    default: return false;
  }
}

int wire_preview_segments(const Treenode *design, const PickRecord *p, const PickRecord *q, WorldSegment out[4]) {
  if (p == nullptr || q == nullptr) return 0;
  double x1 = p->x, y1 = p->y, x2 = q->x, y2 = q->y;
  if (x1 == x2 && wire_route_free(design, ROUTE_VERTICAL, x1, y1, x2, y2)) {
    out[0] = {x1, y1, x1, y2};
    return 1;
  }
  if (y1 == y2 && wire_route_free(design, ROUTE_HORIZONTAL, x1, y1, x2, y2)) {
    out[0] = {x1, y1, x2, y1};
    return 1;
  }
  int count = 0;
  for (WireRoute bend : {ROUTE_BEND_1, ROUTE_BEND_2}) {
    if (!wire_route_free(design, bend, x1, y1, x2, y2)) continue;
    double cx, cy;
    corner_of(bend, x1, y1, x2, y2, &cx, &cy);
    out[count++] = {x1, y1, cx, cy};
    out[count++] = {cx, cy, x2, y2};
  }
  return count;
}

WireRoute choose_wire_route(const Treenode *design, double x1, double y1, double x2, double y2,
                            int *bend_mode) {
  if (x1 == x2 && wire_route_free(design, ROUTE_VERTICAL, x1, y1, x2, y2)) return ROUTE_VERTICAL;
  if (y1 == y2 && wire_route_free(design, ROUTE_HORIZONTAL, x1, y1, x2, y2)) return ROUTE_HORIZONTAL;
  auto blocked = [&](WireRoute r) { return !wire_route_free(design, r, x1, y1, x2, y2); };
  if (*bend_mode == BEND_1 && blocked(ROUTE_BEND_1)) *bend_mode = BEND_2;
  if (*bend_mode == BEND_2 && blocked(ROUTE_BEND_2)) *bend_mode = BEND_1;
  if (*bend_mode == BEND_1 && blocked(ROUTE_BEND_1)) return ROUTE_BLOCKED;
  if (*bend_mode == BEND_1) return ROUTE_BEND_1;
  if (*bend_mode == BEND_2) return ROUTE_BEND_2;
  return ROUTE_NONE;
}

int build_wire_route(Treenode *design, const PickRecord *E, const PickRecord *S, WireRoute route,
                     int new_edges[2]) {
  if (route == ROUTE_BLOCKED || route == ROUTE_NONE || design == nullptr || design->graph == nullptr)
    return 0;
  if (!pick_still_valid(design, E) || !pick_still_valid(design, S)) return 0;
  Graph *g = design->graph;
  double x1 = E->x, y1 = E->y, x2 = S->x, y2 = S->y;
  double cx = x2, cy = y2;  // where the segment at E goes
  if (is_bend(route)) corner_of(route, x1, y1, x2, y2, &cx, &cy);
  double sx = is_bend(route) ? cx : x1, sy = is_bend(route) ? cy : y1;  // where the one at S comes from
  RouteEnd ends[2] = {{E, direction(x1, y1, cx, cy)}, {S, direction(x2, y2, sx, sy)}};
  // Two picks on one edge, or at one node, lie on one line with the route.
  if ((E->edge >= 0 && E->edge == S->edge) || (E->node >= 0 && E->node == S->node)) return 0;
  for (const RouteEnd &end : ends)
    if (!end_attachable(g, end)) return 0;

  int nodes[2];
  for (int i = 0; i < 2; i++) nodes[i] = end_node(g, ends[i].pick);
  int corner = -1;
  if (is_bend(route)) {
    corner = create_gn(g);
    g->nodes[corner].x = cx;
    g->nodes[corner].y = cy;
  }
  int count = is_bend(route) ? 2 : 1;
  for (int i = 0; i < count; i++) new_edges[i] = create_ge(g);

  for (int i = 0; i < 2; i++)
    if (ends[i].pick->edge >= 0) split_edge(g, ends[i].pick->edge, nodes[i]);

  if (is_bend(route)) {
    connect(g, new_edges[0], nodes[0], corner);
    connect(g, new_edges[1], corner, nodes[1]);
    g->nodes[corner].flags = GN_WIRE;
  } else {
    connect(g, new_edges[0], nodes[0], nodes[1]);
  }
  for (int i = 0; i < count; i++) g->edges[new_edges[i]].flags = GE_WIRE;

  // The class of the ends spreads over the route; the first class wins.
  for (uint32_t net_class : {NET_CLASS_A, NET_CLASS_B}) {
    if (!((g->nodes[nodes[0]].flags | g->nodes[nodes[1]].flags) & net_class)) continue;
    for (int i = 0; i < count; i++) set_class(&g->edges[new_edges[i]].flags, net_class);
    for (int n : nodes) set_class(&g->nodes[n].flags, net_class);
    if (corner >= 0) set_class(&g->nodes[corner].flags, net_class);
  }

  for (int i = 0; i < 2; i++) {
    if (ends[i].pick->type != PICK_FRAME) continue;
    int slot = create_bn_slot(g);
    g->bordernodes[slot] = nodes[i];
    g->nodes[nodes[i]].flags = GN_BORDER_WIRE_END;
  }
  return count;
}
