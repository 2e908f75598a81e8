// Graph navigation and queries.
#include "db/navigation.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>

// Rows 0 to 3 shift each side by the row number (row 1 shows cell north as east and east as
// south). Rows 4 to 7 are mirrorings, each its own inverse, so they read the same in both tables.
const int orient_side_tab[8][4] = {
    {0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2},
    {2, 1, 0, 3}, {3, 2, 1, 0}, {0, 3, 2, 1}, {1, 0, 3, 2},
};

// Row 1 maps placed east back to cell north, undoing orient_side_tab[1][0] == 1.
const int side_rotation_table[8][4] = {
    {0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0},
    {2, 1, 0, 3}, {3, 2, 1, 0}, {0, 3, 2, 1}, {1, 0, 3, 2},
};

namespace {

// Bounds and the null arrays are checked before the record is read, so a stale index or one from a
// file gives false instead of an out-of-range access.
bool in_use(const Graph *g, int n) {
  return g && g->nodes && n >= 0 && n < g->n_nodes && g->nodes[n].flags != GN_FREE;
}

bool is_corner(const Graph *g, int n) { return in_use(g, n) && (g->nodes[n].flags & GN_CORNER); }

// East and south, like west and north, are each other's swap: 1 <-> 2, 0 <-> 3.
int swapped(int d) { return 3 - d; }

// Both are negative, so they never collide with a node index that a pass returns.
enum { PASS_END = -1, PASS_BROKEN = -2 };

// One Pass is reused across all passes of a walk. stuck_at keeps the node of the last break for
// the error message.
struct Pass {
  bool (*target)(const Graph *, int);
  bool tolerant;  // a step with no neighbour tries the swapped direction
  int stuck_at;   // node stepped from when the pass broke
};

// One pass of a frame or outline walk: from start, step in direction d,
// swapping the direction after every node that is not a target. The first
// target reached, PASS_END on reaching end, PASS_BROKEN on a missing link or
// when the walk takes more steps than there are nodes.
int walk_pass(const Graph *g, int start, int d, int end, Pass &p) {
  int n = start;
  // The step bound ends a walk that goes round a cycle without ever meeting end.
  for (int steps = 0; steps < g->n_nodes; steps++) {
    int next = get_gn_neighbour(g, n, d);
    if (next < 0 && p.tolerant) next = get_gn_neighbour(g, n, swapped(d));
    if (next < 0) {
      p.stuck_at = n;
      return PASS_BROKEN;
    }
    n = next;
    if (p.target(g, n)) return n;
    if (n == end) return PASS_END;
    // Only a node that is neither target nor end turns the walk. On a box whose only such nodes
    // are its corners, an east-first pass runs along the north side and turns south at the
    // north-east corner. A south-first pass turns east at the south-west corner.
    d = swapped(d);
  }
  p.stuck_at = n;
  return PASS_BROKEN;
}

// The first target of the walk over the box from nw to se: the east-first
// half, then the south-first half.
int first_on_box(const Graph *g, int nw, int se, bool (*target)(const Graph *, int)) {
  // PASS_END on the east-first half moves on to the south-first half. A break gives -1 at once,
  // without trying the other half.
  if (!in_use(g, nw) || !in_use(g, se)) return -1;
  Pass p{target, false, -1};
  for (int d : {DIR_EAST, DIR_SOUTH}) {
    int r = walk_pass(g, nw, d, se, p);
    if (r >= 0) return r;
    if (r == PASS_BROKEN) return -1;
  }
  return -1;
}

bool connector_target(const Graph *g, int n) { return is_connector(g, n); }
bool pin_target(const Graph *g, int n) { return is_pin(g, n); }

// The instance box corners of a pin, when they are sound nodes.
const Instance *pin_box(const Graph *g, int n, int *nw, int *se) {
  if (!is_pin(g, n)) return nullptr;
  const Instance *inst = g->nodes[n].instance;
  if (!inst || !in_use(g, inst->nw_node) || !in_use(g, inst->se_node)) return nullptr;
  *nw = inst->nw_node;
  *se = inst->se_node;
  return inst;
}

// Tries north, east, south and west in turn and returns the first edge flagged as a wire, so frame
// and outline edges are passed over. get_gn_neighbour first proves that the link bit is set and
// the edge index lies inside the array.
int wire_of(const Graph *g, int n) {
  for (int d = DIR_NORTH; d <= DIR_WEST; d++) {
    if (get_gn_neighbour(g, n, d) < 0) continue;
    const GraphEdge &e = g->edges[g->nodes[n].edge[d]];
    if (e.flags != GE_FREE && (e.flags & GE_WIRE)) return g->nodes[n].edge[d];
  }
  return -1;
}

// Adds a wire's bus width to a side sum; false when the width is missing.
bool add_wire_width(const Graph *g, int wire, long long *sum) {
  if (wire < 0) return false;  // an unwired connector or pin has no width
  // width_text_value gives a negative value for NULL and for a text such as "-3"; both count as a
  // missing width.
  int v = width_text_value(g->edges[wire].width);
  if (v < 0) return false;
  *sum += v;
  // The sum is clamped so that many wide buses cannot overflow the int that callers return.
  if (*sum > INT_MAX) *sum = INT_MAX;
  return true;
}

bool same_coord(double a, double b) { return std::fabs(a - b) <= COORD_TOLERANCE; }

void count_flag(const Graph *g, uint32_t bit, int *count) {
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && (g->nodes[n].flags & bit)) ++*count;
}

}  // namespace

bool is_gn_in_use(const Graph *g, int n) { return in_use(g, n); }

bool is_ge_in_use(const Graph *g, int e) {
  return g && g->edges && e >= 0 && e < g->n_edges && g->edges[e].flags != GE_FREE;
}

int get_ge_other_end(const Graph *g, int e, int n) {
  if (!is_ge_in_use(g, e)) return -1;
  const GraphEdge &w = g->edges[e];
  // An edge whose two ends are both n returns n.
  return w.from == n ? w.to : w.to == n ? w.from : -1;
}

bool is_connector(const Graph *g, int n) {
  return in_use(g, n) && (g->nodes[n].flags & GN_BORDER_KIND);
}

bool is_pin(const Graph *g, int n) { return in_use(g, n) && (g->nodes[n].flags & GN_PIN_KIND); }

int get_gn_neighbour(const Graph *g, int n, int d) {
  if (!in_use(g, n) || d < DIR_NORTH || d > DIR_WEST) return -1;
  const GraphNode &v = g->nodes[n];
  // Link bit d stands for direction d: north is bit 0 and west is bit 3.
  if (!(v.links & (1 << d))) return -1;
  int e = v.edge[d];
  if (!g->edges || e < 0 || e >= g->n_edges) return -1;
  // An edge runs from its north or west end to its south or east end. Stepping east or south
  // therefore follows to, and stepping north or west follows from. In a new schematic, node 0
  // reaches node 1 eastward over edge 0 (0->1).
  int next = (d == DIR_EAST || d == DIR_SOUTH) ? g->edges[e].to : g->edges[e].from;
  return (next >= 0 && next < g->n_nodes) ? next : -1;
}

int get_first_bn(const Treenode *tn) {
  if (!tn || !tn->graph) return -1;
  // Nodes 0 and 2 are the north-west and south-east frame corners that create_schematic places.
  return first_on_box(tn->graph, 0, 2, connector_target);
}

int get_next_bn(const Graph *g, int n) {
  if (!is_connector(g, n)) return -1;
  int s = get_bn_side(g, n);
  if (s < 0) return -1;
  // North and east connectors lie on the east-first half of the frame walk,
  // west and south ones on the south-first half.
  int own_half = s <= DIR_EAST ? DIR_EAST : DIR_SOUTH;
  Pass p{connector_target, false, -1};
  // The first pass goes on from n along its own side until the south-east corner: east on the
  // north or south side, south on the east or west side.
  int r = walk_pass(g, n, (s == DIR_NORTH || s == DIR_SOUTH) ? DIR_EAST : DIR_SOUTH, 2, p);
  if (r >= 0) return r;
  if (r == PASS_BROKEN) return -1;
  // Once its half is used up, a north or east connector's successor is the first of the
  // south-first half (west side, then south side). If that half has none, the east-first half is
  // walked from the start again, which wraps to the first connector. West and south connectors try
  // the east-first half first.
  for (int d : {swapped(own_half), own_half}) {
    r = walk_pass(g, 0, d, 2, p);
    if (r >= 0) return r;
    if (r == PASS_BROKEN) return -1;
  }
  return -1;
}

int for_each_bn(Treenode *tn, void (*callback)(Graph *g, int n)) {
  int first = get_first_bn(tn);
  if (first < 0) return -1;
  Graph *g = tn->graph;
  int n = first;
  // The count bound stops a successor chain that never comes back to first. A -1 from get_next_bn
  // also ends the loop, and 0 is still returned.
  for (int count = 0; count < g->n_nodes; count++) {
    callback(g, n);
    n = get_next_bn(g, n);
    if (n < 0 || n == first) break;
  }
  return 0;
}

int get_bn_side(const Graph *g, int n) {
  if (!is_connector(g, n)) return -1;
  uint8_t links = g->nodes[n].links;
  int d;
  // A connector with north and south links lies on the west or east side. Walking south, it
  // reaches the south-west corner (links north and east) from the west side, and the south-east
  // corner otherwise. One with east and west links walks east, and a corner with south and west
  // links (north-east) marks the north side.
  if ((links & (LINK_NORTH | LINK_SOUTH)) == (LINK_NORTH | LINK_SOUTH))
    d = DIR_SOUTH;
  else if ((links & (LINK_EAST | LINK_WEST)) == (LINK_EAST | LINK_WEST))
    d = DIR_EAST;
  else
    return -1;
  int c = n;
  for (int steps = 0; steps < g->n_nodes; steps++) {
    c = get_gn_neighbour(g, c, d);
    if (c < 0) return -1;
    if (is_corner(g, c)) {
      int corner_links = g->nodes[c].links & (LINK_NORTH | LINK_EAST | LINK_SOUTH | LINK_WEST);
      if (d == DIR_SOUTH) return corner_links == (LINK_NORTH | LINK_EAST) ? DIR_WEST : DIR_EAST;
      return corner_links == (LINK_SOUTH | LINK_WEST) ? DIR_NORTH : DIR_SOUTH;
    }
  }
  return -1;
}

int get_bn_wire(const Graph *g, int n) { return is_connector(g, n) ? wire_of(g, n) : -1; }

int get_bn_side_width(const Treenode *tn, int side) {
  if (!tn || !tn->graph || side < DIR_NORTH || side > DIR_WEST) return -1;
  const Graph *g = tn->graph;
  long long sum = 0;
  // Walks the slot array rather than the frame. Free slots hold -1 and fail is_connector.
  for (int i = 0; i < g->n_bordernodes; i++) {
    int n = g->bordernodes[i];
    if (!is_connector(g, n) || !(g->nodes[n].flags & GN_BORDER_SIGNAL)) continue;
    if (get_bn_side(g, n) != side) continue;
    // A basic cell has no wires inside, so each signal connector counts as width 1. It is added
    // only while the sum is under INT_MAX.
    if (tn->type == TN_BASIC)
      sum += sum < INT_MAX;
    else if (!add_wire_width(g, get_bn_wire(g, n), &sum))
      return -1;
  }
  return static_cast<int>(sum);
}

int get_first_pin(const Instance *inst) {
  if (!inst || !inst->owner || !inst->owner->graph) return -1;
  return first_on_box(inst->owner->graph, inst->nw_node, inst->se_node, pin_target);
}

int get_gn_next_pin(const Graph *g, int n) {
  int nw, se;
  if (!pin_box(g, n, &nw, &se)) return -1;
  int s = get_pin_side(g, n);
  if (s < 0) {
    printf("error in get_gn_next_pin: akt_side is -1\n");
    return -1;
  }
  int own_half = s <= DIR_EAST ? DIR_EAST : DIR_SOUTH;
  Pass p{pin_target, true, -1};
  int r = walk_pass(g, n, (s == DIR_NORTH || s == DIR_SOUTH) ? DIR_EAST : DIR_SOUTH, se, p);
  // After PASS_END the passes start from nw and follow the same order as get_next_bn. A pass that
  // breaks leaves the loop at once, and two PASS_END passes give -1.
  for (int pass = 1; r == PASS_END && pass <= 2; pass++)
    r = walk_pass(g, nw, pass == 1 ? swapped(own_half) : own_half, se, p);
  if (r == PASS_BROKEN) {
    printf("error in get_gn_next_pin: next_gn = -1 fuer akt_gn = %d\n", p.stuck_at);
    return -1;
  }
  return r < 0 ? -1 : r;
}

int get_gn_prev_pin(const Graph *g, int n) {
  int nw, se;
  if (!pin_box(g, n, &nw, &se)) return -1;
  int s = get_pin_side(g, n);
  if (s < 0) {
    printf("error in get_gn_prev_pin: akt_side is -1\n");
    return -1;
  }
  // The backward walk from the south-east corner: north first retraces the
  // north and east sides, west first the south and west sides.
  int own_half = s <= DIR_EAST ? DIR_NORTH : DIR_WEST;
  Pass p{pin_target, true, -1};
  // Goes backward from n along its own side until the north-west corner: west on the north or
  // south side, north on the east or west side.
  int r = walk_pass(g, n, (s == DIR_NORTH || s == DIR_SOUTH) ? DIR_WEST : DIR_NORTH, nw, p);
  // For a north or east pin, the west-first pass from se covers the south side and then the west
  // side. That is why the last pin of the forward order, the easternmost south pin, comes first
  // here.
  for (int pass = 1; r == PASS_END && pass <= 2; pass++)
    r = walk_pass(g, se, pass == 1 ? swapped(own_half) : own_half, nw, p);
  if (r == PASS_BROKEN) {
    printf("error in get_gn_prev_pin: akt_gn = -1\n");
    return -1;
  }
  return r < 0 ? -1 : r;
}

int get_pin_number(const Graph *g, int n) {
  int nw, se;
  const Instance *inst = pin_box(g, n, &nw, &se);
  if (!inst) return -1;
  int first = get_first_pin(inst);
  if (first < 0) return -1;
  int cur = first;
  for (int k = 0; k < g->n_nodes; k++) {
    // k counts steps from the first pin, so the first pin is 0 and its successor is 1.
    if (cur == n) return k;
    cur = get_gn_next_pin(g, cur);
    if (cur < 0 || cur == first) return -1;
  }
  return -1;
}

int get_pin_side(const Graph *g, int n) {
  int nw, se;
  if (!pin_box(g, n, &nw, &se)) return -1;
  const GraphNode &v = g->nodes[n];
  // The north test comes first, then south, west and east, so a pin level with a corner's y counts
  // as north or south. y grows southward, as in create_schematic's corners nw (0,0) and se (1,1).
  if (same_coord(v.y, g->nodes[nw].y)) return DIR_NORTH;
  if (same_coord(v.y, g->nodes[se].y)) return DIR_SOUTH;
  if (same_coord(v.x, g->nodes[nw].x)) return DIR_WEST;
  if (same_coord(v.x, g->nodes[se].x)) return DIR_EAST;
  return -1;
}

int get_pin_wire(const Graph *g, int n) { return is_pin(g, n) ? wire_of(g, n) : -1; }

int get_pin_side_width(const Instance *inst, int s) {
  if (!inst || !inst->owner || !inst->owner->graph || s < DIR_NORTH || s > DIR_WEST ||
      inst->orientation < 0 || inst->orientation > 7)
    return -1;
  const Graph *g = inst->owner->graph;
  // The side is looked up in the owner's graph. With orientation 1, cell side north (0) is counted
  // on the outline's east side (1).
  int placed = orient_side_tab[inst->orientation][s];
  bool basic = inst->descriptor && inst->descriptor->type == TN_BASIC;
  int first = get_first_pin(inst);
  // An instance without pins has width 0, which is kept apart from the -1 of a broken outline.
  if (first < 0) return 0;
  long long sum = 0;
  int n = first;
  for (int count = 0; count < g->n_nodes; count++) {
    if ((g->nodes[n].flags & GN_PIN_SIGNAL) && get_pin_side(g, n) == placed) {
      if (basic)
        sum += sum < INT_MAX;
      else if (!add_wire_width(g, get_pin_wire(g, n), &sum))
        return -1;
    }
    n = get_gn_next_pin(g, n);
    if (n < 0) return -1;
    // The sum is returned only when the ring closes back at the first pin.
    if (n == first) return static_cast<int>(sum);
  }
  return -1;  // the ring never closed
}

int get_outline_next_gn(const Graph *g, int n) {
  if (!in_use(g, n)) return -1;
  int d;
  // Corners are told apart by their two links. North plus east is the south-west corner, so the
  // walk goes north. East plus south (north-west) goes east, south plus west (north-east) goes
  // south, and any other mask, as at the south-east corner, goes west.
  if (g->nodes[n].flags & GN_CORNER) {
    switch (static_cast<int8_t>(g->nodes[n].links)) {
      case LINK_NORTH | LINK_EAST: d = DIR_NORTH; break;
      case LINK_EAST | LINK_SOUTH: d = DIR_EAST; break;
      case LINK_SOUTH | LINK_WEST: d = DIR_SOUTH; break;
      default: d = DIR_WEST; break;
    }
  } else {
    // Indexed by side: a pin on the north side steps east, on the east side south, on the south
    // side west, and on the west side north.
    static const int clockwise[4] = {DIR_EAST, DIR_SOUTH, DIR_WEST, DIR_NORTH};
    int s = get_pin_side(g, n);
    if (s < 0) return -1;
    d = clockwise[s];
  }
  return get_gn_neighbour(g, n, d);
}

void rotate_gn_links_left(Graph *g, int n) {
  if (!in_use(g, n)) return;
  uint8_t l = g->nodes[n].links;
  // Shifting left moves each bit one direction clockwise, and west wraps round to north. North
  // plus east (3) becomes east plus south (6). Bits above west are dropped.
  g->nodes[n].links = static_cast<uint8_t>(((l << 1) & 14) | ((l & LINK_WEST) ? 1 : 0));
}

void rotate_gn_links_right(Graph *g, int n) {
  if (!in_use(g, n)) return;
  uint8_t l = g->nodes[n].links;
  // The reverse shift: east plus south (6) becomes north plus east (3), and north wraps round to
  // west.
  g->nodes[n].links = static_cast<uint8_t>(((l >> 1) & 7) | ((l & LINK_NORTH) ? 8 : 0));
}

void rotate_gn_edges(Graph *g, int n) {
  if (!in_use(g, n)) return;
  int *e = g->nodes[n].edge;
  // Each edge moves the way rotate_gn_links_left moves its link bit, with west wrapping to north,
  // so links and slots turn together.
  int west = e[DIR_WEST];
  e[DIR_WEST] = e[DIR_SOUTH];
  e[DIR_SOUTH] = e[DIR_EAST];
  e[DIR_EAST] = e[DIR_NORTH];
  e[DIR_NORTH] = west;
}

int count_comments(const Graph *g) {
  if (!g) return -1;
  int count = 0;
  // Free records are skipped before the bit is tested.
  count_flag(g, GN_COMMENT, &count);
  return count;
}

int count_equations(const Graph *g) {
  if (!g) return -1;
  int count = 0;
  count_flag(g, GN_EQUATION, &count);
  return count;
}

int width_text_value(const char *text) {
  if (!text) return -1;
  const char *p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') p++;
  bool negative = *p == '-';
  // Only one sign is taken. A negative text gives a negative result, which add_wire_width counts
  // as a missing width.
  if (*p == '-' || *p == '+') p++;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // The value is clamped at each digit, so a long run of digits gives INT_MAX and a negative one
    // stops at -INT_MAX.
    if (v > INT_MAX) v = INT_MAX;
  }
  return static_cast<int>(negative ? -v : v);
}
