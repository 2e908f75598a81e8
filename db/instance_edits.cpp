// Instance edits.
#include "db/instance_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/edge_ends.h"
#include "db/navigation.h"

namespace {

const uint32_t GE_OUTLINE = GE_OUTLINE_SCHEMATIC | GE_OUTLINE_BASIC | GE_OUTLINE_PARAM;

// One step of a box walk: from node, in direction dir, over edge.
struct Step {
  int node;
  int dir;
  int edge;
};

// A step from n in direction d over an edge of kind edge_kind to a node of
// the same box (its instance is owner: NULL for a cell's own frame); -1 when
// there is none. Either edge direction is followed.
int box_step(const Graph *g, int n, int d, uint32_t edge_kind, const Instance *owner, int *edge) {
  if (!(g->nodes[n].links & (1 << d))) return -1;
  int e = g->nodes[n].edge[d];
  if (!is_ge_in_use(g, e) || !(g->edges[e].flags & edge_kind)) return -1;
  int next = get_ge_other_end(g, e, n);
  if (!is_gn_in_use(g, next) || g->nodes[next].instance != owner) return -1;
  *edge = e;
  return next;
}

// The box from start clockwise (east, south, west, north, turning only at
// box corners) back to start: one step per node. false when it breaks or
// does not close within as many steps as the graph has nodes.
bool walk_box(const Graph *g, int start, uint32_t edge_kind, const Instance *owner,
              std::vector<Step> &steps) {
  steps.clear();
  if (!is_gn_in_use(g, start) || g->nodes[start].instance != owner) return false;
  int n = start, d = DIR_EAST;
  for (int count = 0; count < g->n_nodes; count++) {
    int e = -1;
    int next = box_step(g, n, d, edge_kind, owner, &e);
    if (next < 0 && d != DIR_NORTH && (g->nodes[n].flags & GN_CORNER)) {
      d = (d + 1) % 4;
      next = box_step(g, n, d, edge_kind, owner, &e);
    }
    if (next < 0) return false;
    steps.push_back({n, d, e});
    if (next == start) return d == DIR_NORTH && steps.size() >= 4;
    n = next;
  }
  return false;
}

// The south-east corner of a box walk: where it turns west.
int walk_se(const std::vector<Step> &steps) {
  for (const Step &s : steps)
    if (s.dir == DIR_WEST) return s.node;
  return -1;
}

// Where v lies between the frame lines lo and hi, as a fraction from 0 to
// 1. A cell's frame is the unit square, where this is v itself; a file from
// other hands may hold another frame, whose connectors keep their place
// along its sides. Halved where the span leaves the range of double.
double frame_fraction(double v, double lo, double hi) {
  double off = v - lo, span = hi - lo;
  if (!std::isfinite(span)) off = v / 2 - lo / 2, span = hi / 2 - lo / 2;
  if (!(span > 0)) return 0;
  return std::clamp(off / span, 0.0, 1.0);
}

bool instance_in_graph(const Instance *inst) {
  return inst != nullptr && inst->owner != nullptr && inst->owner->graph != nullptr;
}

// The ring of an instance from its anchor, checked to be a sound box whose
// south-east corner is the recorded one. With bare, also that no node of it
// carries anything but its two outline edges. false after a line naming
// what is wrong, prefixed by the operation.
bool instance_ring(const Instance *inst, std::vector<Step> &ring, bool bare, const char *op) {
  if (!instance_in_graph(inst)) return false;
  const Graph *g = inst->owner->graph;
  if (!walk_box(g, inst->nw_node, GE_OUTLINE, inst, ring) || walk_se(ring) != inst->se_node) {
    printf("%s: outline of instance %s is broken\n", op, inst->name);
    return false;
  }
  if (!bare) return true;
  for (size_t k = 0; k < ring.size(); k++) {
    int back = (ring[(k + ring.size() - 1) % ring.size()].dir + 2) % 4;
    if (g->nodes[ring[k].node].links != ((1 << ring[k].dir) | (1 << back))) {
      printf("%s: instance %s has wires at its pins\n", op, inst->name);
      return false;
    }
  }
  return true;
}

bool horizontal(int d) { return d == DIR_EAST || d == DIR_WEST; }

// A new ring node: a copy of name, position, flag word, no edges yet.
int new_ring_node(Graph *g, const char *name, double x, double y, uint32_t flags, Instance *inst) {
  int n = create_gn(g);  // moves the node array, not the name texts
  GraphNode &v = g->nodes[n];
  set_gn_name(g, n, name != nullptr ? name : FREE_RECORD_NAME);
  v.x = x;
  v.y = y;
  v.flags = flags;
  v.ext = -1;
  v.instance = inst;
  return n;
}

// A new edge for the step from node a to node b in direction d.
void new_ring_edge(Graph *g, int a, int b, int d, uint32_t flags) {
  int e = create_ge(g);
  g->edges[e].flags = flags;
  if (d == DIR_EAST || d == DIR_SOUTH)
    set_ge_ends(g, e, a, b, horizontal(d));
  else
    set_ge_ends(g, e, b, a, horizontal(d));
}

// Builds inst's ring in g along a box walk: the anchor from make_node(0),
// then for each further step of the walk a node from make_node(k), each
// joined to the one before by an edge with edge_flags(k - 1); the last edge
// closes the ring at the anchor. walk_se is the walk's south-east corner.
template <class MakeNode, class EdgeFlags>
void build_ring(Graph *g, Instance *inst, const std::vector<Step> &walk, int walk_se,
                MakeNode make_node, EdgeFlags edge_flags) {
  inst->nw_node = make_node(0);
  int prev = inst->nw_node;
  for (size_t k = 0; k < walk.size(); k++) {
    int cur = inst->nw_node;
    if (k + 1 < walk.size()) {
      cur = make_node(k + 1);
      if (walk[k + 1].node == walk_se) inst->se_node = cur;
    }
    new_ring_edge(g, prev, cur, walk[k].dir, edge_flags(k));
    prev = cur;
  }
}

uint32_t outline_flag(const Treenode *cell) {
  switch (cell->type) {
    case TN_BASIC: return GE_OUTLINE_BASIC;
    case TN_PARAMETERISED: return GE_OUTLINE_PARAM;
    default: return GE_OUTLINE_SCHEMATIC;
  }
}

// A connector's kind moves down into the pin kind; all other bits stay.
uint32_t pin_flags(uint32_t f) {
  if (!(f & GN_BORDER_KIND)) return f;
  return (f & ~(GN_BORDER_KIND | GN_PIN_KIND)) | ((f & GN_BORDER_KIND) >> 10);
}

// The ring node with links mask, among those of the ring.
int ring_node_with_links(const Graph *g, const std::vector<Step> &ring, uint8_t mask) {
  for (const Step &s : ring)
    if (g->nodes[s.node].links == mask) return s.node;
  return -1;
}

void find_corners(Instance *inst, const std::vector<Step> &ring) {
  const Graph *g = inst->owner->graph;
  inst->nw_node = ring_node_with_links(g, ring, LINK_EAST | LINK_SOUTH);
  inst->se_node = ring_node_with_links(g, ring, LINK_NORTH | LINK_WEST);
}

void swap_north_south_slots(GraphNode &v) { std::swap(v.edge[DIR_NORTH], v.edge[DIR_SOUTH]); }

bool owns_instance(const Treenode *owner, const Instance *inst) {
  for (const Instance *i = owner->first_instance; i != nullptr; i = i->next)
    if (i == inst) return true;
  return false;
}

}  // namespace

Instance *place_instance(Graph *g, Treenode *cell, double x, double y) {
  if (g == nullptr || g->owner == nullptr || cell == nullptr || cell->graph == nullptr)
    return nullptr;
  const Graph *f = cell->graph;  // may be g itself: read it after every allocation
  std::vector<Step> frame;
  const int se = walk_box(f, 0, GE_FRAME, nullptr, frame) ? walk_se(frame) : -1;
  if (se < 0) {
    printf("Place Instance: frame of cell %s is broken\n", cell->name);
    return nullptr;
  }
  const double west = f->nodes[frame[0].node].x, north = f->nodes[frame[0].node].y;
  const double east = f->nodes[se].x, south = f->nodes[se].y;
  Instance *inst = create_instance(cell, g->owner);
  if (inst == nullptr) return nullptr;
  inst->orientation = 0;
  double w = cell->width, h = cell->height;
  uint32_t outline = outline_flag(cell);
  build_ring(
      g, inst, frame, se,
      [&](size_t k) {
        const GraphNode &m = f->nodes[frame[k].node];
        if (k == 0) return new_ring_node(g, m.name, x, y, GN_CORNER, inst);
        return new_ring_node(g, m.name, x + frame_fraction(m.x, west, east) * w,
                             y + frame_fraction(m.y, north, south) * h, pin_flags(m.flags), inst);
      },
      [&](size_t) { return outline; });
  return inst;
}

Instance *copy_instance(Treenode *owner, Instance *src) {
  if (owner == nullptr || owner->graph == nullptr || src == nullptr || src->owner != owner)
    return nullptr;
  Graph *g = owner->graph;
  std::vector<Step> ring;
  if (!instance_ring(src, ring, false, "Copy Instance")) return nullptr;
  Instance *inst = create_instance(src->descriptor, owner);
  if (inst == nullptr) return nullptr;
  memcpy(inst->name, src->name, NAME_LEN);
  inst->orientation = src->orientation;
  inst->sign = src->sign;  // the factor from the file survives move, turn and resize
  build_ring(
      g, inst, ring, src->se_node,
      [&](size_t k) {
        const GraphNode &m = g->nodes[ring[k].node];
        return new_ring_node(g, m.name, m.x, m.y, k == 0 ? GN_CORNER : m.flags, inst);
      },
      [&](size_t k) { return g->edges[ring[k].edge].flags; });
  return inst;
}

void move_instance(Instance *inst, double x, double y) {
  if (!instance_in_graph(inst)) return;
  Graph *g = inst->owner->graph;
  if (!is_gn_in_use(g, inst->nw_node)) return;
  double dx = x - g->nodes[inst->nw_node].x, dy = y - g->nodes[inst->nw_node].y;
  for (int n = 0; n < g->n_nodes; n++) {
    GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE || v.instance != inst) continue;
    v.x += dx;
    v.y += dy;
  }
}

int resize_instance(Instance *inst, double x, double y, double width, double height) {
  if (!instance_in_graph(inst)) return -1;
  Graph *g = inst->owner->graph;
  if (!is_gn_in_use(g, inst->nw_node) || !is_gn_in_use(g, inst->se_node)) return -1;
  const double xw = g->nodes[inst->nw_node].x, yn = g->nodes[inst->nw_node].y;
  const double w0 = g->nodes[inst->se_node].x - xw, h0 = g->nodes[inst->se_node].y - yn;
  // An empty box cannot be stretched and must not be made: the next resize
  // would divide by its size.
  if (!(w0 > 0 && h0 > 0 && width > 0 && height > 0)) return -1;
  for (int n = 0; n < g->n_nodes; n++) {
    GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE || v.instance != inst) continue;
    v.x = x + (v.x - xw) * width / w0;
    v.y = y + (v.y - yn) * height / h0;
  }
  return 0;
}

int turn_outline(Instance *inst) {
  std::vector<Step> ring;
  if (!instance_ring(inst, ring, true, "Turn Instance")) return -1;
  Graph *g = inst->owner->graph;
  double c = g->nodes[inst->se_node].y - g->nodes[inst->nw_node].y;
  for (const Step &s : ring) {
    rotate_gn_edges(g, s.node);
    rotate_gn_links_left(g, s.node);
    GraphNode &v = g->nodes[s.node];
    double x = v.x;
    v.x = c - v.y;
    v.y = x;
  }
  find_corners(inst, ring);
  return 0;
}

int mirror_instance(Instance *inst) {
  std::vector<Step> ring;
  if (!instance_ring(inst, ring, true, "Mirror Instance")) return -1;
  Graph *g = inst->owner->graph;
  double c = g->nodes[inst->se_node].y - g->nodes[inst->nw_node].y;
  for (const Step &s : ring) {
    GraphNode &v = g->nodes[s.node];
    switch (v.links) {
      case LINK_SOUTH | LINK_WEST:   // north-east corner becomes south-east
      case LINK_NORTH | LINK_EAST:   // south-west becomes north-west
        swap_north_south_slots(v);
        rotate_gn_links_left(g, s.node);
        break;
      case LINK_EAST | LINK_SOUTH:   // north-west becomes south-west
      case LINK_NORTH | LINK_WEST:   // south-east becomes north-east
        swap_north_south_slots(v);
        rotate_gn_links_right(g, s.node);
        break;
      case LINK_NORTH | LINK_SOUTH:  // a pin on the east or west side
        swap_north_south_slots(v);
        break;
      default:
        break;
    }
    v.y = c - v.y;
  }
  find_corners(inst, ring);
  return 0;
}

void turn_instance(Instance *inst) {
  std::vector<Step> ring;
  if (!instance_ring(inst, ring, true, "Turn Instance")) return;
  inst->orientation = static_cast<int8_t>(((inst->orientation + 1) % 8 + 8) % 8);
  turn_outline(inst);
  if (inst->orientation == 0 || inst->orientation == 4) {
    orient_ges(inst->owner);
    mirror_instance(inst);
  }
  orient_ges(inst->owner);
}

void delete_instance(Treenode *owner, Instance *inst) {
  if (owner == nullptr || inst == nullptr || !owns_instance(owner, inst)) return;
  if (Graph *g = owner->graph) {
    // The ring is every node that belongs to the instance: found this way
    // even when the ring is broken.
    std::vector<int> ring;
    for (int n = 0; n < g->n_nodes; n++)
      if (g->nodes[n].flags != GN_FREE && g->nodes[n].instance == inst) ring.push_back(n);
    for (int n : ring) {
      for (int d = DIR_NORTH; d <= DIR_WEST; d++) {
        int e = g->nodes[n].edge[d];
        if (!(g->nodes[n].links & (1 << d)) || !is_ge_in_use(g, e) ||
            !(g->edges[e].flags & GE_OUTLINE))
          continue;
        detach_ge(g, e);
        delete_ge(g, e);
      }
    }
    for (int n : ring) {
      GraphNode &v = g->nodes[n];
      if (v.links == 0) {
        delete_gn(g, n);
        continue;
      }
      v.flags = GN_WIRE;  // a pin whose wire leaves outward stays as the wire's end
      v.instance = nullptr;
    }
  }
  unlink_instance(owner, inst);
}

int is_pin_on_parcell_outline(const Graph *g, int pin) {
  int s = get_pin_side(g, pin);
  if (s < 0) return 0;
  int e = g->nodes[pin].edge[(s + 1) % 4];
  return is_ge_in_use(g, e) && (g->edges[e].flags & GE_OUTLINE_PARAM) ? 1 : 0;
}

void set_treenode_size(Treenode *tn) {
  if (tn == nullptr || tn->graph == nullptr) return;
  const Graph *g = tn->graph;
  int count[4] = {0, 0, 0, 0};
  for (int n = 0; n < g->n_nodes; n++) {
    if (!is_connector(g, n)) continue;
    int s = get_bn_side(g, n);
    if (s >= 0) count[s]++;
  }
  tn->width = (std::max({count[DIR_NORTH], count[DIR_SOUTH], 2}) + 1) * 50.0;
  tn->height = (std::max({count[DIR_WEST], count[DIR_EAST], 1}) + 1) * 50.0;
}
