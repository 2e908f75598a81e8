// The ends of an edge.
#include "db/edge_ends.h"

#include <utility>

#include "db/navigation.h"

void attach_ge(Graph *g, int n, int d, int e) {
  g->nodes[n].edge[d] = e;
  g->nodes[n].links |= static_cast<uint8_t>(1 << d);
}

void detach_ge(Graph *g, int e) {
  if (!is_ge_in_use(g, e)) return;
  // An end node not in use is skipped; every slot of an end holding e is emptied, not only the
  // first.
  for (int end : {g->edges[e].from, g->edges[e].to}) {
    if (!is_gn_in_use(g, end)) continue;
    GraphNode &v = g->nodes[end];
    for (int d = DIR_NORTH; d <= DIR_WEST; d++) {
      if (v.edge[d] != e) continue;
      v.edge[d] = -1;
      v.links &= static_cast<uint8_t>(~(1 << d));
    }
  }
}

void set_ge_ends(Graph *g, int e, int a, int b, bool horizontal) {
  g->edges[e].from = a;
  g->edges[e].to = b;
  // Horizontal: a gets e in its east slot, b in its west slot; otherwise south and north.
  attach_ge(g, a, horizontal ? DIR_EAST : DIR_SOUTH, e);
  attach_ge(g, b, horizontal ? DIR_WEST : DIR_NORTH, e);
}

void orient_ges(Treenode *tn) {
  Graph *g = tn != nullptr ? tn->graph : nullptr;
  if (g == nullptr) return;
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &edge = g->edges[e];
    if (!is_ge_in_use(g, e) || !is_gn_in_use(g, edge.from) || !is_gn_in_use(g, edge.to)) continue;
    const GraphNode &a = g->nodes[edge.from], &b = g->nodes[edge.to];
    // b lies west or north of a by more than the tolerance.
    if (a.x - b.x > COORD_TOLERANCE || a.y - b.y > COORD_TOLERANCE)
      std::swap(g->edges[e].from, g->edges[e].to);
  }
}
