/*
 * Checks an in-memory graph or cell for structural consistency and returns the faults found as
 * text, one per line, or an empty string when everything holds. graph_report runs the checks in a
 * fixed order: free records, array tails and hints, node link bits, edge placement, and the frame
 * only if nothing failed before it. check_cell adds the graph's owner and the instance list with
 * each placed instance's outline. All checks write into one Report, whose count later steps read
 * so they do not walk structures already found broken. destroy_test_cell frees a test cell.
 */
#include "tests/db/graph_check.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Collects fault lines; count is the number of faults, and out holds the text of the first twenty.
struct Report {
  std::ostringstream out;
  int count = 0;
  template <class... T>
  void fail(const T &...parts) {
    // count still rises past twenty, so callers that test r.count see every fault even when its
    // text is dropped.
    if (++count > 20) return;  // the first faults tell the story
    (out << ... << parts);
    out << '\n';
  }
};

// Bounds checks only; whether the record is in use is tested separately by the callers.
bool node_ok(const Graph *g, int n) { return n >= 0 && n < g->n_nodes; }
bool edge_ok(const Graph *g, int e) { return e >= 0 && e < g->n_edges; }
bool text_is(const char *s, const char *want) { return s && strcmp(s, want) == 0; }

// A free record must be fully reset: the free flag alone, the placeholder name, no links or ends,
// and for edges the width text "0" and no layer.
void check_free_records(const Graph *g, Report &r) {
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE) {
      if (!text_is(v.name, FREE_RECORD_NAME)) r.fail("free node ", n, " not named __dummy__");
      if (v.links != 0) r.fail("free node ", n, " has links ", int(v.links));
      for (int d = 0; d < 4; d++)
        if (v.edge[d] != -1) r.fail("free node ", n, " has edge slot ", d, " = ", v.edge[d]);
      if (v.instance) r.fail("free node ", n, " has an instance");
    } else if (v.flags & GN_FREE) {
      r.fail("node ", n, " mixes the free bit with others: 0x", std::hex, v.flags, std::dec);
    }
  }
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE) {
      if (!text_is(w.name, FREE_RECORD_NAME)) r.fail("free edge ", e, " not named __dummy__");
      if (w.from != -1 || w.to != -1) r.fail("free edge ", e, " has ends ", w.from, ",", w.to);
      if (!text_is(w.width, "0")) r.fail("free edge ", e, " has a width");
      if (w.layer) r.fail("free edge ", e, " has a layer");
    } else if (w.flags & GE_FREE) {
      r.fail("edge ", e, " mixes the free bit with others: 0x", std::hex, w.flags, std::dec);
    }
  }
}

void check_arrays(const Graph *g, Report &r) {
  // The last record of each array must stay free, so a full array is recognisable by its last
  // record being taken.
  if (g->n_nodes > 0 && g->nodes[g->n_nodes - 1].flags != GN_FREE)
    r.fail("last node record ", g->n_nodes - 1, " is not free");
  if (g->n_edges > 0 && g->edges[g->n_edges - 1].flags != GE_FREE)
    r.fail("last edge record ", g->n_edges - 1, " is not free");
  if (g->n_bordernodes > 0 && g->bordernodes[g->n_bordernodes - 1] != -1)
    r.fail("last bordernode slot ", g->n_bordernodes - 1, " is not free");
  // Each hint must point at a free record or slot; a hint at a used record, or out of range, is a
  // fault even when free records exist elsewhere.
  if (g->n_nodes > 0 && (!node_ok(g, g->node_hint) || g->nodes[g->node_hint].flags != GN_FREE))
    r.fail("node hint ", g->node_hint, " names no free record");
  if (g->n_edges > 0 && (!edge_ok(g, g->edge_hint) || g->edges[g->edge_hint].flags != GE_FREE))
    r.fail("edge hint ", g->edge_hint, " names no free record");
  if (g->n_bordernodes > 0 && (g->bn_hint < 0 || g->bn_hint >= g->n_bordernodes ||
                               g->bordernodes[g->bn_hint] != -1))
    r.fail("bordernode hint ", g->bn_hint, " names no free slot");
  // A border slot holds either -1 or a node in use that has a border kind bit.
  for (int i = 0; i < g->n_bordernodes; i++) {
    int n = g->bordernodes[i];
    if (n == -1) continue;
    if (!node_ok(g, n) || g->nodes[n].flags == GN_FREE || !(g->nodes[n].flags & GN_BORDER_KIND))
      r.fail("bordernode slot ", i, " holds ", n, ", not a connector");
  }
}

// Link bits against edge slots, and the far end of every linked edge.
void check_links(const Graph *g, Report &r) {
  // Slot d of a node is tied to link bit 1<<d: a cleared bit requires the slot to be -1, and a set
  // bit requires an edge in use there.
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE) continue;
    if (!v.name) r.fail("node ", n, " has no name");
    // Only four directions exist, so any bit above the lowest four is a fault.
    if (v.links & 0xf0) r.fail("node ", n, " has upper link bits: ", int(v.links));
    for (int d = 0; d < 4; d++) {
      int e = v.edge[d];
      if (!(v.links & (1 << d))) {
        if (e != -1) r.fail("node ", n, " has edge ", e, " in slot ", d, " without its link bit");
        continue;
      }
      if (!edge_ok(g, e) || g->edges[e].flags == GE_FREE) {
        r.fail("node ", n, " links direction ", d, " to edge ", e, ", not an edge in use");
        continue;
      }
      // An edge in the east or south slot must start at this node and one in the west or north
      // slot must end here; for example, an edge from node 5 to node 9 belongs in 5's east slot
      // and 9's west slot.
      int end = (d == DIR_EAST || d == DIR_SOUTH) ? g->edges[e].from : g->edges[e].to;
      if (end != n) r.fail("edge ", e, " in slot ", d, " of node ", n, " does not end there");
    }
  }
}

// Edges are directed: a horizontal edge runs from the smaller x to the larger, a vertical one from
// the smaller y to the larger, and each sits in the matching slots of both ends.
void check_edges(const Graph *g, Report &r) {
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE) continue;
    if (!w.name || !w.width) r.fail("edge ", e, " lacks its name or width text");
    if (!node_ok(g, w.from) || !node_ok(g, w.to) || g->nodes[w.from].flags == GN_FREE ||
        g->nodes[w.to].flags == GN_FREE) {
      r.fail("edge ", e, " has ends ", w.from, ",", w.to, ", not nodes in use");
      continue;
    }
    const GraphNode &a = g->nodes[w.from];
    const GraphNode &b = g->nodes[w.to];
    if (a.y == b.y && a.x < b.x) {
      if (!(a.links & LINK_EAST) || a.edge[DIR_EAST] != e || !(b.links & LINK_WEST) ||
          b.edge[DIR_WEST] != e)
        r.fail("horizontal edge ", e, " is not in the east/west slots of its ends");
    } else if (a.x == b.x && a.y < b.y) {
      if (!(a.links & LINK_SOUTH) || a.edge[DIR_SOUTH] != e || !(b.links & LINK_NORTH) ||
          b.edge[DIR_NORTH] != e)
        r.fail("vertical edge ", e, " is not in the south/north slots of its ends");
    } else {
      // This also catches zero-length edges, diagonal edges and edges stored with their ends
      // reversed.
      r.fail("edge ", e, " does not run west to east or north to south: (", a.x, ",", a.y,
             ") to (", b.x, ",", b.y, ")");
    }
  }
}

// Walks one frame side from corner to corner; every node between is a connector.
void check_side(const Graph *g, int from, int d, int to, Report &r) {
  int n = from;
  // The walk is capped at n_nodes+1 steps so that a cycle of frame edges ends in a fault instead
  // of looping.
  for (int steps = 0; steps <= g->n_nodes; steps++) {
    const GraphNode &v = g->nodes[n];
    if (!(v.links & (1 << d))) {
      r.fail("frame breaks at node ", n, " going ", d);
      return;
    }
    int e = v.edge[d];
    if (!edge_ok(g, e) || !(g->edges[e].flags & GE_FRAME)) {
      r.fail("frame side from ", from, " has non-frame edge ", e);
      return;
    }
    n = g->edges[e].to;
    if (!node_ok(g, n)) {
      r.fail("frame edge ", e, " ends outside the graph");
      return;
    }
    if (n == to) return;
    if (!(g->nodes[n].flags & GN_BORDER_KIND)) {
      r.fail("node ", n, " on the frame is neither corner ", to, " nor a connector");
      return;
    }
  }
  r.fail("frame side from ", from, " does not reach ", to);
}

// Nodes 0 to 3 are the frame corners, and the four sides are walked as 0 to 1 east, 1 to 2 south,
// 0 to 3 south and 3 to 2 east.
void check_frame(const Graph *g, Report &r) {
  if (g->n_nodes < 4 || g->n_edges < 4) {
    r.fail("graph too small for a frame");
    return;
  }
  // The exact link mask each corner must have; instance corners use the same masks (6 north-west,
  // 12 north-east, 9 south-east, 3 south-west).
  static const uint8_t corner_links[4] = {6, 12, 9, 3};
  for (int n = 0; n < 4; n++) {
    if (g->nodes[n].flags != GN_CORNER)
      r.fail("frame corner ", n, " has flags 0x", std::hex, g->nodes[n].flags, std::dec);
    if (g->nodes[n].links != corner_links[n])
      r.fail("frame corner ", n, " has links ", int(g->nodes[n].links));
  }
  for (int e = 0; e < 4; e++)
    if (!(g->edges[e].flags & GE_FRAME)) r.fail("edge ", e, " is not a frame edge");
  // Walking the sides trusts the corner flags and links, so it is skipped once any of them failed.
  if (r.count) return;
  const GraphNode *c = g->nodes;
  if (c[0].x != c[3].x || c[1].x != c[2].x || c[0].y != c[1].y || c[3].y != c[2].y)
    r.fail("frame corners are not a rectangle");
  check_side(g, 0, DIR_EAST, 1, r);
  check_side(g, 1, DIR_SOUTH, 2, r);
  check_side(g, 0, DIR_SOUTH, 3, r);
  check_side(g, 3, DIR_EAST, 2, r);
  if (r.count) return;
  // Frame edges 0-3 keep naming the north, west, south and east sides.
  auto from = [&](int e) { return g->nodes[g->edges[e].from]; };
  if (from(0).y != c[0].y) r.fail("edge 0 is not on the north side");
  if (from(1).x != c[0].x) r.fail("edge 1 is not on the west side");
  if (from(2).y != c[3].y) r.fail("edge 2 is not on the south side");
  if (from(3).x != c[1].x) r.fail("edge 3 is not on the east side");
}

std::string graph_report(const Graph *g, Report &r) {
  if (!g) {
    r.fail("no graph");
  } else if (g->n_nodes < 0 || g->n_edges < 0 || g->n_bordernodes < 0 ||
             (g->n_nodes && !g->nodes) || (g->n_edges && !g->edges) ||
             (g->n_bordernodes && !g->bordernodes)) {
    r.fail("bad array capacities or storage");
  } else {
    check_free_records(g, r);
    check_arrays(g, r);
    check_links(g, r);
    check_edges(g, r);
    // The frame walk follows edge slots, so it runs only when links and edges passed.
    if (!r.count) check_frame(g, r);
  }
  return r.out.str();
}

// Follows one side of an instance box from corner a in direction d; every
// node on the way is a pin of the instance and every edge an outline edge.
// The corner reached, or -1.
int outline_side(const Graph *g, const Instance *inst, int a, int d, Report &r, int &visited) {
  int n = a;
  // Capped like check_side; the walk stops at the first corner it reaches, and every node between
  // must be a pin of the same instance.
  for (int steps = 0; steps <= g->n_nodes; steps++) {
    // Counts the node being left, so the corner reached at the end of a side is not counted by
    // that side.
    visited++;
    int e = (g->nodes[n].links & (1 << d)) ? g->nodes[n].edge[d] : -1;
    if (!edge_ok(g, e) || !(g->edges[e].flags & (GE_OUTLINE_SCHEMATIC | GE_OUTLINE_BASIC |
                                                  GE_OUTLINE_PARAM))) {
      r.fail("instance outline breaks at node ", n, " going ", d);
      return -1;
    }
    n = g->edges[e].to;
    if (!node_ok(g, n) || g->nodes[n].instance != inst) {
      r.fail("instance outline edge ", e, " leads to node ", n, " of another owner");
      return -1;
    }
    if (g->nodes[n].flags & GN_CORNER) return n;
    if (!(g->nodes[n].flags & GN_PIN_KIND)) r.fail("outline node ", n, " is not a pin");
  }
  r.fail("instance outline from node ", a, " never reaches a corner");
  return -1;
}

// The four sides of the box, then every node of the instance on them.
void check_outline(const Graph *g, const Instance *inst, Report &r) {
  int nw = inst->nw_node, se = inst->se_node;
  // The north-west corner is counted by two sides and the south-east by none, so the total is four
  // corners plus the pins; a box without pins gives 4.
  int visited = 0;  // each side's nodes and the corner it ends at: the ring once
  int ne = outline_side(g, inst, nw, DIR_EAST, r, visited);
  int sw = outline_side(g, inst, nw, DIR_SOUTH, r, visited);
  if (ne < 0 || sw < 0) return;
  if (g->nodes[ne].links != 12) r.fail("north-east corner ", ne, " has links ", int(g->nodes[ne].links));
  if (g->nodes[sw].links != 3) r.fail("south-west corner ", sw, " has links ", int(g->nodes[sw].links));
  if (outline_side(g, inst, ne, DIR_SOUTH, r, visited) != se) r.fail("east side does not end at ", se);
  if (outline_side(g, inst, sw, DIR_EAST, r, visited) != se) r.fail("south side does not end at ", se);
  int owned = 0;
  for (int n = 0; n < g->n_nodes; n++) owned += g->nodes[n].flags != GN_FREE && g->nodes[n].instance == inst;
  // Equal counts mean the instance owns no node off its outline.
  if (owned != visited) r.fail("instance has ", owned, " nodes, its outline ", visited);
}

void check_instances(const Treenode *tn, Report &r) {
  const Graph *g = tn->graph;
  int count = 0;
  const Instance *last = nullptr;
  // Capped at n_instances+1 steps so that a cyclic list stops, and the count mismatch below then
  // reports it.
  for (const Instance *i = tn->first_instance; i && count <= tn->n_instances; i = i->next) {
    // A negative number is stored as its bitwise complement; either form must equal the instance's
    // position in the list, so -1 stands for position 0.
    int number = i->number < 0 ? ~i->number : i->number;
    if (number != count) r.fail("instance ", count, " has number ", i->number);
    if (i->owner != tn) r.fail("instance ", count, " has another owner");
    // The outline is walked only when both corners are valid, since outline_side starts from them.
    if (g && i->nw_node != i->se_node) {  // equal: created but not placed yet
      if (!node_ok(g, i->nw_node) || g->nodes[i->nw_node].links != 6 ||
          g->nodes[i->nw_node].instance != i)
        r.fail("instance ", count, " has a bad north-west corner ", i->nw_node);
      if (!node_ok(g, i->se_node) || g->nodes[i->se_node].links != 9 ||
          g->nodes[i->se_node].instance != i)
        r.fail("instance ", count, " has a bad south-east corner ", i->se_node);
      else if (node_ok(g, i->nw_node) && g->nodes[i->nw_node].links == 6)
        check_outline(g, i, r);
    }
    if (const Treenode *d = i->descriptor) {
      int held = 0;
      // The descriptor's parents array must list this instance exactly once; zero or two entries
      // are both faults.
      for (int k = 0; k < d->n_parents; k++) held += d->parents[k] == i;
      if (held != 1) r.fail("instance ", count, " is held ", held, " times by its descriptor");
    }
    last = i;
    count++;
  }
  if (count != tn->n_instances)
    r.fail("list holds ", count, " instances, n_instances is ", tn->n_instances);
  // Every used node that names an instance must find it among the first n_instances entries of
  // this cell's list.
  for (int n = 0; g && n < g->n_nodes; n++) {
    const Instance *owner = g->nodes[n].instance;
    if (g->nodes[n].flags == GN_FREE || !owner) continue;
    const Instance *i = tn->first_instance;
    for (int k = 0; i && i != owner && k < tn->n_instances; k++) i = i->next;
    if (i != owner) r.fail("node ", n, " belongs to no instance of the cell");
  }
  if (tn->last_instance != last) r.fail("last_instance is not the end of the list");
}

}  // namespace

// Returns an empty string for a consistent graph and "no graph" for a null one.
std::string check_graph(const Graph *g) {
  Report r;
  return graph_report(g, r);
}

std::string check_cell(const Treenode *tn) {
  Report r;
  // A cell without a graph skips the graph checks but still has its instance list checked.
  if (!tn) return "no cell\n";
  if (tn->graph) {
    graph_report(tn->graph, r);
    if (tn->graph->owner != tn) r.fail("graph has another owner");
  }
  check_instances(tn, r);
  return r.out.str();
}

void destroy_test_cell(Treenode *tn) {
  if (!tn) return;
  // Stops at the first unlink that returns non-zero, so a failing unlink cannot spin on the same
  // first instance.
  while (tn->first_instance && unlink_instance(tn, tn->first_instance) == 0) {
  }
  free_graph(tn->graph);
  free(tn->parents);
  free(tn->vias);
  free(tn);
}
