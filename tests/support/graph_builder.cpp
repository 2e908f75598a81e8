/*
 * Builds graphs by hand for tests: add_node places a node, and add_edge joins two nodes on one
 * line, putting the west or north end first and setting both nodes' direction bits and edge slots.
 * add_box makes four corner nodes and their outline edges. Pins and connectors go through
 * split_side, which places the node, finds where to start walking along the side, and splits the
 * edge that spans the position. add_cell_instance instead walks a cell's frame ring and copies it,
 * scaled, around a new anchor.
 */
#include "tests/support/graph_builder.h"

#include <cmath>

#include "db/navigation.h"

namespace {

// Coordinates within COORD_TOLERANCE count as equal, so nodes a rounding error apart still lie on
// one line.
bool same(double a, double b) { return std::fabs(a - b) <= COORD_TOLERANCE; }

// Walks from corner start in direction d (east or south) to the edge that
// spans position t and splits it with node n: the old edge keeps its west or
// north half, so frame edges 0-3 stay on their sides.
void split_at(Graph *g, int start, int d, double t, int n) {
  // Example: a north side from x 0 to 10 with a node at 4, t = 6. Edge 0→4 is passed because 4 is
  // not beyond 6; edge 4→10 becomes 4→n, and a new edge n→10 is added.
  int a = start;
  for (;;) {
    int e = g->nodes[a].edge[d];
    int b = g->edges[e].to;
    double tb = d == DIR_EAST ? g->nodes[b].x : g->nodes[b].y;
    if (tb > t) {
      // The opposite direction: east (1) gives west (3), and south (2) gives north (0).
      int back = (d + 2) % 4;
      g->edges[e].to = n;
      g->nodes[n].links |= static_cast<uint8_t>(1 << back);
      g->nodes[n].edge[back] = e;
      g->nodes[b].links &= static_cast<uint8_t>(~(1 << back));
      g->nodes[b].edge[back] = -1;
      // add_edge fills b's back slot with the new edge and sets n's outgoing slot.
      add_edge(g, n, b, g->edges[e].flags);
      return;
    }
    a = b;
  }
}

// The corner to start from and the direction to walk for a side of the box
// whose north-west corner is nw.
void side_walk(Graph *g, int nw, int side, int *start, int *d) {
  // The far corners are found by walking east and then south from nw to the next GN_CORNER node,
  // so pins already on a side are stepped over.
  int ne = nw, sw = nw;
  while (!(g->nodes[ne].flags & GN_CORNER) || ne == nw) ne = g->edges[g->nodes[ne].edge[DIR_EAST]].to;
  while (!(g->nodes[sw].flags & GN_CORNER) || sw == nw) sw = g->edges[g->nodes[sw].edge[DIR_SOUTH]].to;
  switch (side) {
    case DIR_NORTH: *start = nw; *d = DIR_EAST; break;
    case DIR_EAST: *start = ne; *d = DIR_SOUTH; break;
    case DIR_SOUTH: *start = sw; *d = DIR_EAST; break;
    default: *start = nw; *d = DIR_SOUTH; break;
  }
}

// t is the coordinate along the side. The other coordinate is taken from nw on the north and west
// sides and from se on the east and south sides.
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

// A new node at position t on a side of the box nw-se, splitting that side.
int split_side(Graph *g, int nw, int se, int side, double t, uint32_t kind, const char *name,
               Instance *inst) {
  double x, y;
  side_point(g, nw, se, side, t, &x, &y);
  int n = add_node(g, x, y, kind, name);
  g->nodes[n].instance = inst;
  int start, d;
  side_walk(g, nw, side, &start, &d);
  split_at(g, start, d, t, n);
  return n;
}

// Any cell type other than basic or parameterised gets the schematic outline.
uint32_t outline_of(const Treenode *cell) {
  return cell->type == TN_BASIC          ? GE_OUTLINE_BASIC
         : cell->type == TN_PARAMETERISED ? GE_OUTLINE_PARAM
                                          : GE_OUTLINE_SCHEMATIC;
}

}  // namespace

int add_node(Graph *g, double x, double y, uint32_t flags, const char *name) {
  int n = create_gn(g);
  g->nodes[n].x = x;
  g->nodes[n].y = y;
  g->nodes[n].flags = flags;
  if (name != nullptr) set_gn_name(g, n, name);
  return n;
}

int add_wire_node(Graph *g, double x, double y) { return add_node(g, x, y, GN_WIRE); }

int add_edge(Graph *g, int a, int b, uint32_t flags, const char *width) {
  const GraphNode &na = g->nodes[a], &nb = g->nodes[b];
  // Equal y means the edge is horizontal; anything else is treated as vertical. The strict
  // comparison keeps the given order when both ends are at one point.
  bool horizontal = same(na.y, nb.y);
  if (horizontal ? nb.x < na.x : nb.y < na.y) {
    int t = a;
    a = b;
    b = t;
  }
  int e = create_ge(g);
  g->edges[e].from = a;
  g->edges[e].to = b;
  g->edges[e].flags = flags;
  if (width != nullptr) set_ge_width(g, e, width);
  int out = horizontal ? DIR_EAST : DIR_SOUTH, in = horizontal ? DIR_WEST : DIR_NORTH;
  g->nodes[a].links |= static_cast<uint8_t>(1 << out);
  g->nodes[a].edge[out] = e;
  g->nodes[b].links |= static_cast<uint8_t>(1 << in);
  g->nodes[b].edge[in] = e;
  return e;
}

int add_wire(Graph *g, int a, int b, const char *width) { return add_edge(g, a, b, GE_WIRE, width); }

int add_wire_from(Graph *g, int n, int d, double length, const char *width) {
  double x = g->nodes[n].x, y = g->nodes[n].y;
  if (d == DIR_EAST) x += length;
  if (d == DIR_WEST) x -= length;
  if (d == DIR_SOUTH) y += length;
  if (d == DIR_NORTH) y -= length;
  return add_wire(g, n, add_wire_node(g, x, y), width);
}

int add_free_wire(Graph *g, double x0, double y0, double x1, double y1, const char *width) {
  int a = add_wire_node(g, x0, y0);
  int b = add_wire_node(g, x1, y1);
  return add_wire(g, a, b, width);
}

void add_route(Graph *g, int a, int b, const char *width, double mx) {
  double ax = g->nodes[a].x, ay = g->nodes[a].y, bx = g->nodes[b].x, by = g->nodes[b].y;
  if (same(ax, bx) || same(ay, by)) {
    add_wire(g, a, b, width);
    return;
  }
  // Example: a at (0,0) and b at (10,4) with mx < 0 give bends at (5,0) and (5,4).
  if (mx < 0) mx = (ax + bx) / 2;
  int b1 = add_wire_node(g, mx, ay);
  int b2 = add_wire_node(g, mx, by);
  add_wire(g, a, b1, width);
  add_wire(g, b1, b2, width);
  add_wire(g, b2, b, width);
}

int add_connector(Treenode *tn, int side, double t, uint32_t kind, const char *name) {
  Graph *g = tn->graph;
  // Nodes 0 and 2 of the cell's own graph are taken as its frame's north-west and south-east
  // corners.
  int n = split_side(g, 0, 2, side, t, kind, name, nullptr);
  int slot = create_bn_slot(g);
  g->bordernodes[slot] = n;
  return n;
}

Instance *add_box(Treenode *owner, Treenode *descriptor, double x0, double y0, double x1,
                  double y1, uint32_t outline) {
  Graph *g = owner->graph;
  Instance *inst = create_instance(descriptor, owner);
  int nw = add_node(g, x0, y0, GN_CORNER);
  int ne = add_node(g, x1, y0, GN_CORNER);
  int se = add_node(g, x1, y1, GN_CORNER);
  int sw = add_node(g, x0, y1, GN_CORNER);
  // The corners carry the instance, and split_side gives each pin that same instance.
  for (int c : {nw, ne, se, sw}) g->nodes[c].instance = inst;
  add_edge(g, nw, ne, outline);
  add_edge(g, nw, sw, outline);
  add_edge(g, sw, se, outline);
  add_edge(g, ne, se, outline);
  inst->nw_node = nw;
  inst->se_node = se;
  return inst;
}

int add_pin(Instance *inst, int side, double t, uint32_t kind, const char *name) {
  return split_side(inst->owner->graph, inst->nw_node, inst->se_node, side, t, kind, name, inst);
}

Instance *add_instance(Treenode *owner, Treenode *cell, double x0, double y0, double x1,
                       double y1, const Pin *pins, int n_pins, int *pin_nodes) {
  Instance *inst = add_box(owner, cell, x0, y0, x1, y1);
  for (int i = 0; i < n_pins; ++i) {
    bool along_x = pins[i].side == DIR_NORTH || pins[i].side == DIR_SOUTH;
    // at is a fraction of the side. Example: a north pin at 0.25 on a box with x from 0 to 40 gets
    // t = 10.
    double t = along_x ? x0 + pins[i].at * (x1 - x0) : y0 + pins[i].at * (y1 - y0);
    int p = add_pin(inst, pins[i].side, t, pins[i].kind, pins[i].name);
    if (pin_nodes != nullptr) pin_nodes[i] = p;
  }
  return inst;
}

Instance *add_cell_instance(Treenode *owner, Treenode *cell, double x, double y, double w,
                            double h, std::vector<int> *pins) {
  Graph *g = owner->graph;
  const Graph *f = cell->graph;
  Instance *inst = create_instance(cell, owner);
  uint32_t outline = outline_of(cell);
  // The anchor stands in for frame node 0. Walking the frame's legs leads back to node 0, which
  // closes the ring with an edge into the anchor.
  int anchor = add_node(g, x, y, GN_CORNER, f->nodes[0].name);
  g->nodes[anchor].instance = inst;
  inst->nw_node = anchor;
  int prev = anchor, n = 0;
  const int dirs[4] = {DIR_EAST, DIR_SOUTH, DIR_WEST, DIR_NORTH};
  for (int leg = 0; leg < 4; leg++) {
    for (int next = get_gn_neighbour(f, n, dirs[leg]); next >= 0;
         next = get_gn_neighbour(f, n, dirs[leg])) {
      n = next;
      int cur = anchor;
      if (n != 0) {
        const GraphNode &fn = f->nodes[n];
        uint32_t flags = fn.flags;
        // Connector kind bits are replaced by the same bits shifted down ten places. The pin list
        // then takes the nodes whose resulting flags carry GN_PIN_KIND bits.
        if (flags & GN_BORDER_KIND) flags = (flags & ~GN_BORDER_KIND) | ((flags & GN_BORDER_KIND) >> 10);
        // The frame position is scaled by the box size: a frame node at (0.5, 1) lands at (x +
        // w/2, y + h).
        cur = add_node(g, x + fn.x * w, y + fn.y * h, flags, fn.name);
        g->nodes[cur].instance = inst;
        if (pins != nullptr && (flags & GN_PIN_KIND)) pins->push_back(cur);
      }
      add_edge(g, prev, cur, outline);
      // The node that ends the south leg is the box's south-east corner.
      if (leg == 1 && get_gn_neighbour(f, n, DIR_SOUTH) < 0) inst->se_node = cur;
      prev = cur;
      // Node 0 again means the ring is closed, so this leg ends here.
      if (n == 0) break;
    }
  }
  return inst;
}
