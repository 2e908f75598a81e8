// Wire edits.
#include "db/wire_edits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/edge_ends.h"
#include "db/instance_edits.h"
#include "db/navigation.h"

namespace {

// An edge in use whose two ends are nodes in use.
bool edge_sound(const Graph *g, int e) {
  return is_ge_in_use(g, e) && is_gn_in_use(g, g->edges[e].from) && is_gn_in_use(g, g->edges[e].to);
}

bool is_wire(const Graph *g, int e) { return edge_sound(g, e) && (g->edges[e].flags & GE_WIRE); }

bool is_fixed_frame_edge(const Graph *g, int e) { return e < 4 && (g->edges[e].flags & GE_FRAME); }

// v lies on a straight line between its edges in directions back (north or
// west) and ahead (south or east): the two edges become one and v goes.
void merge_straight(Graph *g, int v, int back, int ahead) {
  int a = g->nodes[v].edge[back], b = g->nodes[v].edge[ahead];
  if (!is_ge_in_use(g, a) || !is_ge_in_use(g, b) || a == b) return;
  int u = get_ge_other_end(g, a, v), w = get_ge_other_end(g, b, v);
  if (!is_gn_in_use(g, u) || !is_gn_in_use(g, w) || u == v || w == v || u == w) return;
  if (is_fixed_frame_edge(g, a)) {
    // Frame edges 0-3 name the frame's sides for good: keep that index.
    g->edges[a].to = w;
    attach_ge(g, w, back, a);
    delete_ge(g, b);
  } else {
    g->edges[b].from = u;
    attach_ge(g, u, ahead, b);
    delete_ge(g, a);
  }
  delete_gn(g, v);
}

// What is left at an end of a deleted wire.
void clean_wire_end(Graph *g, int v) {
  if (!is_gn_in_use(g, v)) return;
  if ((g->nodes[v].flags & GN_PIN_KIND) && !is_pin_on_parcell_outline(g, v)) return;
  switch (g->nodes[v].links) {
    case LINK_NORTH | LINK_SOUTH: merge_straight(g, v, DIR_NORTH, DIR_SOUTH); break;
    case LINK_WEST | LINK_EAST: merge_straight(g, v, DIR_WEST, DIR_EAST); break;
    case 0: delete_gn(g, v); break;
    default: break;  // a bend, a junction, a corner
  }
}

bool same(double a, double b) { return std::fabs(a - b) <= COORD_TOLERANCE; }

// a lies before b by more than the tolerance.
bool before(double a, double b) { return b - a > COORD_TOLERANCE; }

const GraphNode &from_node(const Graph *g, int e) { return g->nodes[g->edges[e].from]; }
const GraphNode &to_node(const Graph *g, int e) { return g->nodes[g->edges[e].to]; }

// A wire running west to east, or north to south.
bool horizontal_wire(const Graph *g, int e) {
  return is_wire(g, e) && same(from_node(g, e).y, to_node(g, e).y) &&
         before(from_node(g, e).x, to_node(g, e).x);
}

bool vertical_wire(const Graph *g, int e) {
  return is_wire(g, e) && same(from_node(g, e).x, to_node(g, e).x) &&
         before(from_node(g, e).y, to_node(g, e).y);
}

// Horizontal i and vertical j cross strictly inside both.
bool crossing(const Graph *g, int i, int j) {
  double x = from_node(g, j).x, y = from_node(g, i).y;
  return before(from_node(g, i).x, x) && before(x, to_node(g, i).x) &&
         before(from_node(g, j).y, y) && before(y, to_node(g, j).y);
}

// Copies name, flag word, width, attribute and layer of wire src to dst; the
// layer after the width, which its check reads.
void copy_wire(Graph *g, int src, int dst) {
  set_ge_name(g, dst, g->edges[src].name);
  g->edges[dst].flags = g->edges[src].flags;
  set_ge_width(g, dst, g->edges[src].width);
  g->edges[dst].attr = g->edges[src].attr;
  set_ge_layer(g, dst, g->edges[src].layer);
}

// Splits horizontal wire i and vertical wire j at a new crossing node.
void split_pair(Graph *g, int i, int j) {
  double x = from_node(g, j).x, y = from_node(g, i).y;
  int c = create_gn(g);
  GraphNode &v = g->nodes[c];
  v.x = x;
  v.y = y;
  v.flags = GN_WIRE;
  v.ext = -1;
  int a = create_ge(g);
  int b = create_ge(g);
  copy_wire(g, i, a);
  copy_wire(g, j, b);
  int east = g->edges[i].to, south = g->edges[j].to;
  g->edges[i].to = c;
  g->edges[j].to = c;
  attach_ge(g, c, DIR_WEST, i);
  attach_ge(g, c, DIR_NORTH, j);
  set_ge_ends(g, a, c, east, true);
  set_ge_ends(g, b, c, south, false);
}

// A crossing node whose four edges lead on to the far ends they should.
bool sound_crossing(const Graph *g, int n) {
  const GraphNode &v = g->nodes[n];
  if (v.flags == GN_FREE || !(v.flags & GN_WIRE) ||
      v.links != (LINK_NORTH | LINK_EAST | LINK_SOUTH | LINK_WEST))
    return false;
  for (int d = DIR_NORTH; d <= DIR_WEST; d++) {
    int e = v.edge[d];
    if (!edge_sound(g, e) || get_ge_other_end(g, e, n) == n) return false;
    for (int k = 0; k < d; k++)
      if (v.edge[k] == e) return false;
    bool ends_here = d == DIR_NORTH || d == DIR_WEST ? g->edges[e].to == n : g->edges[e].from == n;
    if (!ends_here) return false;
  }
  return true;
}

bool plain_decimal(const char *s) {
  if (s == nullptr || *s == '\0') return false;
  for (; *s != '\0'; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

bool outside(double v, double lo, double hi) { return before(v, lo) || before(hi, v); }

}  // namespace

void delete_wire(Treenode *tn, int e) {
  Graph *g = tn != nullptr ? tn->graph : nullptr;
  if (!is_ge_in_use(g, e) || !(g->edges[e].flags & GE_WIRE)) return;
  int f = g->edges[e].from, t = g->edges[e].to;
  detach_ge(g, e);
  delete_ge(g, e);
  clean_wire_end(g, f);
  if (t != f) clean_wire_end(g, t);
}

int split_crossings(Treenode *tn) {
  Graph *g = tn != nullptr ? tn->graph : nullptr;
  if (g == nullptr) return 0;
  int split = 0;
  // The capacity is read again at every step: edges made by a split join the
  // pass, unless they took a free record that the pass has left behind.
  for (int i = 0; i < g->n_edges; i++) {
    if (!horizontal_wire(g, i)) continue;
    for (int j = 0; j < g->n_edges; j++) {
      if (!vertical_wire(g, j) || !crossing(g, i, j)) continue;
      split_pair(g, i, j);
      split = 1;
    }
  }
  return split;
}

void dissolve_crossings(Treenode *tn) {
  Graph *g = tn != nullptr ? tn->graph : nullptr;
  if (g == nullptr) return;
  for (int n = 0; n < g->n_nodes; n++) {
    if (!sound_crossing(g, n)) continue;
    const int *s = g->nodes[n].edge;
    int north = s[DIR_NORTH], east = s[DIR_EAST], south = s[DIR_SOUTH], west = s[DIR_WEST];
    int below = g->edges[south].to, right = g->edges[east].to;
    g->edges[north].to = below;
    g->edges[west].to = right;
    g->nodes[below].edge[DIR_NORTH] = north;
    g->nodes[right].edge[DIR_WEST] = west;
    delete_ge(g, east);
    delete_ge(g, south);
    delete_gn(g, n);
  }
}

void set_ge_layer(Graph *g, int e, const char *text) {
  if (g == nullptr || e < 0 || e >= g->n_edges) return;
  GraphEdge &w = g->edges[e];
  if (text == nullptr) {
    free(w.layer);
    w.layer = nullptr;
    return;
  }
  // Only a plain number is a bus width to check against: the width of an
  // expression or a type is not known here.
  if (plain_decimal(w.width) && strlen(text) != static_cast<size_t>(width_text_value(w.width))) {
    printf("Layerinformation does not match Buswidth of Edge %d\n", e);
    return;
  }
  if (w.layer != nullptr && strcmp(w.layer, text) == 0) return;
  char *copy = strdup(text);
  if (copy == nullptr) out_of_memory();
  free(w.layer);
  w.layer = copy;
}

int count_wires(const Graph *g) {
  if (g == nullptr) return 0;
  int count = 0;
  for (int e = 0; e < g->n_edges; e++)
    if (g->edges[e].flags != GE_FREE && (g->edges[e].flags & GE_WIRE)) count++;
  return count;
}

int delete_gn_with_ges(Graph *g, int v) {
  if (!is_gn_in_use(g, v)) return 0;
  for (int d = DIR_NORTH; d <= DIR_WEST; d++) {
    int e = g->nodes[v].edge[d];
    if (!is_ge_in_use(g, e)) continue;
    detach_ge(g, e);
    delete_ge(g, e);
  }
  delete_gn(g, v);
  return 1;
}

int clip_to_frame(Treenode *tn) {
  Graph *g = tn != nullptr ? tn->graph : nullptr;
  if (g == nullptr || g->n_nodes < 4) return 0;
  double xmin = g->nodes[0].x, xmax = g->nodes[1].x, ymin = g->nodes[0].y, ymax = g->nodes[2].y;
  for (Instance *i = tn->first_instance, *next; i != nullptr; i = next) {
    next = i->next;
    if (!is_gn_in_use(g, i->nw_node) || !is_gn_in_use(g, i->se_node)) continue;
    const GraphNode &nw = g->nodes[i->nw_node], &se = g->nodes[i->se_node];
    if (before(se.x, xmin) || before(xmax, nw.x) || before(se.y, ymin) || before(ymax, nw.y))
      delete_instance(tn, i);
  }
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    // What is left of an instance lies partly inside: it stays whole.
    if (v.flags == GN_FREE || v.instance != nullptr) continue;
    if (outside(v.x, xmin, xmax) || outside(v.y, ymin, ymax)) delete_gn_with_ges(g, n);
  }
  return 1;
}
