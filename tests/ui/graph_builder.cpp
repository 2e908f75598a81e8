// Builds small schematics by hand with the record allocators.
#include "graph_builder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "records.h"

namespace builder {

// Creates the record with create_gn and sets every field itself, so the node starts with no links
// and no instance; the name is set only when one is given.
int node(Graph *g, double x, double y, uint32_t flags, const char *name) {
  int n = create_gn(g);
  GraphNode &r = g->nodes[n];
  r.x = x;
  r.y = y;
  r.flags = flags;
  r.links = 0;
  // -1 in a direction's slot means no edge leaves or enters that way; edge() fills the slots
  // later.
  for (int &e : r.edge) e = -1;
  r.instance = nullptr;
  if (name != nullptr) set_gn_name(g, n, name);
  return n;
}

int edge(Graph *g, int a, int b, uint32_t flags, const char *width) {
  int e = create_ge(g);
  const GraphNode &na = g->nodes[a];
  const GraphNode &nb = g->nodes[b];
  // Nodes whose y values differ by at most 5e-9 count as one horizontal line, and all other pairs
  // count as vertical. For a at (10, 0) and b at (0, 0), a_first is false, so the edge runs from b
  // to a.
  bool horizontal = std::fabs(na.y - nb.y) <= 5e-9;
  bool a_first = horizontal ? na.x < nb.x : na.y < nb.y;
  int from = a_first ? a : b, to = a_first ? b : a;
  GraphEdge &r = g->edges[e];
  r.from = from;
  r.to = to;
  r.flags = flags;
  if (width != nullptr) set_ge_width(g, e, width);
  int out_dir = horizontal ? DIR_EAST : DIR_SOUTH;
  int in_dir = horizontal ? DIR_WEST : DIR_NORTH;
  // from gains the east (or south) bit and slot, and to gains the west (or north) bit and slot. A
  // second edge in the same direction from the same node replaces the slot's edge index while the
  // bit stays set.
  g->nodes[from].links = static_cast<uint8_t>(g->nodes[from].links | (1u << out_dir));
  g->nodes[from].edge[out_dir] = e;
  g->nodes[to].links = static_cast<uint8_t>(g->nodes[to].links | (1u << in_dir));
  g->nodes[to].edge[in_dir] = e;
  return e;
}

int wire(Graph *g, int a, int b, const char *width) { return edge(g, a, b, GE_WIRE, width); }

int wire_node(Graph *g, double x, double y) { return node(g, x, y, GN_WIRE); }

Instance *instance(Treenode *owner, Treenode *cell, double x1, double y1, double x2, double y2,
                   const Pin *pins, int n_pins, int *pin_nodes) {
  Graph *g = owner->graph;
  Instance *inst = create_instance(cell, owner);
  int nw = node(g, x1, y1, GN_CORNER), ne = node(g, x2, y1, GN_CORNER);
  int se = node(g, x2, y2, GN_CORNER), sw = node(g, x1, y2, GN_CORNER);
  // Corners and pins alike point back to the instance.
  for (int c : {nw, ne, se, sw}) g->nodes[c].instance = inst;
  inst->nw_node = nw;
  inst->se_node = se;
  // Each side from its north or west corner to the other, pins in between.
  const int starts[4] = {nw, ne, sw, nw}, ends[4] = {ne, se, se, sw};
  // The starts and ends pairs run north, east, south, west: north goes nw to ne, east ne to se,
  // south sw to se, west nw to sw.
  for (int side = 0; side < 4; ++side) {
    std::vector<std::pair<double, int>> on_side;
    for (int i = 0; i < n_pins; ++i) {
      if (pins[i].side != side) continue;
      bool horizontal = side == DIR_NORTH || side == DIR_SOUTH;
      // at is a fraction of the side's length. On the north side of a box from x1 = 0 to x2 = 40,
      // at = 0.25 puts the pin at x = 10, y = y1.
      double x = horizontal ? x1 + pins[i].at * (x2 - x1) : (side == DIR_EAST ? x2 : x1);
      double y = horizontal ? (side == DIR_NORTH ? y1 : y2) : y1 + pins[i].at * (y2 - y1);
      int p = node(g, x, y, pins[i].kind, pins[i].name);
      g->nodes[p].instance = inst;
      if (pin_nodes != nullptr) pin_nodes[i] = p;
      on_side.emplace_back(pins[i].at, p);
    }
    // Sorting by at chains the pins in order along the side, whatever order the caller gave them
    // in.
    std::sort(on_side.begin(), on_side.end());
    int prev = starts[side];
    for (const auto &pin : on_side) {
      // Each segment goes through edge(), which orients it and sets the link bits, so a pin on the
      // side gets one link in and one link out.
      edge(g, prev, pin.second, GE_OUTLINE_SCHEMATIC, nullptr);
      prev = pin.second;
    }
    // The last segment closes the side at its far corner. A side with no pins gets one edge from
    // corner to corner.
    edge(g, prev, ends[side], GE_OUTLINE_SCHEMATIC, nullptr);
  }
  return inst;
}

}  // namespace builder
