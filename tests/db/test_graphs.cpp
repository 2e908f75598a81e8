/*
 * Builds schematic graphs for tests by writing nodes and edges straight into a Graph. A box is
 * four corner nodes joined by outline edges. Connectors and pins are added by splitting an
 * existing side edge. Wires are new edges to fresh end nodes. Every edge runs from its west or
 * north end to its east or south end, and each node records it in the slot of the direction it
 * leaves by, so the links bitmask and the edge array agree. A box must exist before pins are added
 * to it, because a pin's place is found by walking from the box's corners.
 */
#include "test_graphs.h"

#include <cstdlib>

namespace {

// Directions are 0 north, 1 east, 2 south, 3 west, so adding 2 turns one around: east 1 gives west
// 3, and west 3 gives 5 % 4 = 1, east.
int opposite(int d) { return (d + 2) % 4; }

int new_node(Graph *g, double x, double y, uint32_t flags, Instance *inst) {
  int n = create_gn(g);
  g->nodes[n].x = x;
  g->nodes[n].y = y;
  g->nodes[n].flags = flags;
  g->nodes[n].instance = inst;
  return n;
}

// Joins a (west or north end) to b with a new edge leaving a in direction d.
int join(Graph *g, int a, int b, int d, uint32_t flags) {
  int e = create_ge(g);
  g->edges[e].from = a;
  g->edges[e].to = b;
  g->edges[e].flags = flags;
  // Bit d of links and slot d of edge are set together on each end, so a node's links bitmask and
  // its edge array stay in step.
  g->nodes[a].links |= static_cast<uint8_t>(1 << d);
  g->nodes[a].edge[d] = e;
  g->nodes[b].links |= static_cast<uint8_t>(1 << opposite(d));
  g->nodes[b].edge[opposite(d)] = e;
  return e;
}

// Walks from corner start in direction d (east or south) to the edge that
// spans position t and splits it with node n: the old edge keeps its west or
// north half, so frame edges 0-3 stay on their sides.
void split_at(Graph *g, int start, int d, double t, int n) {
  // Nodes along the side are visited in order, and the first one beyond t closes the edge to
  // split, so t must lie before the far corner. For example, take a north side from x 0.2 to 0.6
  // with a pin at 0.3 and t = 0.5. The edge ending at 0.3 is passed, then the edge 0.3 to 0.6 is
  // cut: it keeps its index as 0.3 to n, and n to 0.6 is new.
  int a = start;
  for (;;) {
    int e = g->nodes[a].edge[d];
    int b = g->edges[e].to;
    double tb = d == DIR_EAST ? g->nodes[b].x : g->nodes[b].y;
    if (tb > t) {
      uint32_t flags = g->edges[e].flags;
      g->edges[e].to = n;
      g->nodes[n].links |= static_cast<uint8_t>(1 << opposite(d));
      g->nodes[n].edge[opposite(d)] = e;
      // b's back slot is cleared here because join fills it again for the new edge from n.
      g->nodes[b].links &= static_cast<uint8_t>(~(1 << opposite(d)));
      g->nodes[b].edge[opposite(d)] = -1;
      join(g, n, b, d, flags);
      return;
    }
    a = b;
  }
}

// The corner to start from and the direction to walk for a side of the box
// whose north-west corner is nw.
void side_walk(Graph *g, int nw, int side, int *start, int *d) {
  // Both loops step at least once, because nw is itself a corner. Nodes on the sides are passed
  // over as long as their flags lack GN_CORNER.
  int ne = nw, sw = nw;
  while (!(g->nodes[ne].flags & GN_CORNER) || ne == nw) ne = g->edges[g->nodes[ne].edge[DIR_EAST]].to;
  while (!(g->nodes[sw].flags & GN_CORNER) || sw == nw) sw = g->edges[g->nodes[sw].edge[DIR_SOUTH]].to;
  // East and south sides start from ne and sw, so every walk follows edges in their stored from-to
  // direction.
  switch (side) {
    case DIR_NORTH: *start = nw; *d = DIR_EAST; break;
    case DIR_EAST: *start = ne; *d = DIR_SOUTH; break;
    case DIR_SOUTH: *start = sw; *d = DIR_EAST; break;
    default: *start = nw; *d = DIR_SOUTH; break;
  }
}

// t becomes x on north and south sides and y on east and west sides. The fixed coordinate comes
// from nw for north and west and from se for east and south.
void side_point(const Graph *g, int nw, int se, int side, double t, double *x, double *y) {
  const GraphNode &a = g->nodes[nw];
  const GraphNode &b = g->nodes[se];
  switch (side) {
    case DIR_NORTH: *x = t; *y = a.y; break;
    case DIR_EAST: *x = b.x; *y = t; break;
    case DIR_SOUTH: *x = t; *y = b.y; break;
    default: *x = a.x; *y = t; break;
  }
}

}  // namespace

int add_connector(Treenode *tn, int side, double t, uint32_t kind) {
  Graph *g = tn->graph;
  double x, y;
  // Nodes 0 and 2 of the cell's graph are used as the frame's north-west and south-east corners.
  side_point(g, 0, 2, side, t, &x, &y);
  int n = new_node(g, x, y, kind, nullptr);
  int start, d;
  side_walk(g, 0, side, &start, &d);
  split_at(g, start, d, t, n);
  // Unlike a pin, a connector is also entered in the bordernode table, in a slot that
  // create_bn_slot provides.
  int slot = create_bn_slot(g);
  g->bordernodes[slot] = n;
  return n;
}

Instance *add_box(Treenode *owner, Treenode *descriptor, double x0, double y0, double x1,
                  double y1, uint32_t outline) {
  Graph *g = owner->graph;
  Instance *inst = create_instance(descriptor, owner);
  int nw = new_node(g, x0, y0, GN_CORNER, inst);
  int ne = new_node(g, x1, y0, GN_CORNER, inst);
  int se = new_node(g, x1, y1, GN_CORNER, inst);
  int sw = new_node(g, x0, y1, GN_CORNER, inst);
  // All four edges run west to east or north to south, as join expects.
  join(g, nw, ne, DIR_EAST, outline);
  join(g, nw, sw, DIR_SOUTH, outline);
  join(g, sw, se, DIR_EAST, outline);
  join(g, ne, se, DIR_SOUTH, outline);
  // Only nw and se are stored; add_pin finds the other corners by walking from nw.
  inst->nw_node = nw;
  inst->se_node = se;
  return inst;
}

int add_pin(Instance *inst, int side, double t, uint32_t kind) {
  Graph *g = inst->owner->graph;
  double x, y;
  side_point(g, inst->nw_node, inst->se_node, side, t, &x, &y);
  int n = new_node(g, x, y, kind, inst);
  int start, d;
  side_walk(g, inst->nw_node, side, &start, &d);
  split_at(g, start, d, t, n);
  return n;
}

// y grows southward, so a south wire adds length to y. For north and west, the edge is built from
// the new end back to n so it still runs west to east or north to south. For example, n at (0.5,
// 0.5) going west with length 0.2 gives an end at (0.3, 0.5) and an edge from that end to n,
// leaving east.
int add_wire(Graph *g, int n, int d, double length, const char *width) {
  double x = g->nodes[n].x, y = g->nodes[n].y;
  if (d == DIR_EAST) x += length;
  if (d == DIR_WEST) x -= length;
  if (d == DIR_SOUTH) y += length;
  if (d == DIR_NORTH) y -= length;
  int end = new_node(g, x, y, GN_WIRE, nullptr);
  int e = (d == DIR_EAST || d == DIR_SOUTH) ? join(g, n, end, d, GE_WIRE)
                                            : join(g, end, n, opposite(d), GE_WIRE);
  set_ge_width(g, e, width);
  return e;
}

int add_free_wire(Graph *g, double x0, double y0, double x1, double y1, const char *width) {
  int a = new_node(g, x0, y0, GN_WIRE, nullptr);
  int b = new_node(g, x1, y1, GN_WIRE, nullptr);
  // Equal y values make a horizontal edge, and any other pair is joined as vertical. (x0, y0) is
  // always the from end, so it must be the west or north end.
  int e = join(g, a, b, y0 == y1 ? DIR_EAST : DIR_SOUTH, GE_WIRE);
  set_ge_width(g, e, width);
  return e;
}
