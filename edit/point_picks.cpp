// Point picking.
#include "edit/point_picks.h"

#include <cmath>
#include <utility>

#include "db/bus_naming.h"
#include "db/navigation.h"
#include "db/records.h"
#include "lang/parse.h"

namespace {

const Graph *graph_of(const Treenode *design) { return design != nullptr ? design->graph : nullptr; }

bool node_in_use(const Graph *g, int n) {
  return g != nullptr && g->nodes != nullptr && n >= 0 && n < g->n_nodes && g->nodes[n].flags != GN_FREE;
}

bool edge_in_use(const Graph *g, int e) {
  return g != nullptr && g->edges != nullptr && e >= 0 && e < g->n_edges && g->edges[e].flags != GE_FREE;
}

// An edge of this kind in use, with both ends in use.
bool edge_of_kind(const Graph *g, int e, uint32_t kind) {
  return edge_in_use(g, e) && (g->edges[e].flags & kind) && node_in_use(g, g->edges[e].from) &&
         node_in_use(g, g->edges[e].to);
}

bool within(double v, double lo, double hi) { return lo <= v && v <= hi; }

PickPtr new_pick(uint8_t type, double x, double y) {
  PickPtr p = std::make_unique<PickRecord>();
  p->type = type;
  p->x = x;
  p->y = y;
  return p;
}

const char *text_or_empty(const char *s) { return s != nullptr ? s : ""; }

// Whether the bus range of a name holds plain numbers: no range at all, or
// digits, commas and blanks between "[" and "]". An expression range is not
// evaluated yet, so its numbers say nothing about the width.
bool numeric_bus_range(const std::string &name) {
  size_t open = name.find('[');
  if (open == std::string::npos) return true;
  for (size_t i = open + 1; i < name.size() && name[i] != ']'; i++) {
    char c = name[i];
    if (!(c >= '0' && c <= '9') && c != ',' && c != ' ') return false;
  }
  return true;
}

bool is_wire_type(const std::string &text) {
  // Every wire type names a type with "@"; without one the parse cannot
  // succeed, and skipping it spares the scanner's echo of odd characters.
  return text.find('@') != std::string::npos && parse_string(text.c_str(), PARSE_WIRE_TYPE) == 1;
}

bool instance_of(const Treenode *design, const Instance *inst) {
  for (const Instance *i = design->first_instance; i != nullptr; i = i->next)
    if (i == inst) return true;
  return false;
}

// Whether (x, y) lies on edge e strictly between its ends, so that the edge
// can be split there.
bool strictly_inside(const Graph *g, int e, double x, double y) {
  const GraphNode &a = g->nodes[g->edges[e].from];
  const GraphNode &b = g->nodes[g->edges[e].to];
  if (a.y == b.y) return y == a.y && a.x < x && x < b.x;
  return x == a.x && a.y < y && y < b.y;
}

bool has_wire(const Graph *g, int n) {
  const GraphNode &v = g->nodes[n];
  for (int d = 0; d < 4; d++)
    if ((v.links & (1 << d)) && edge_of_kind(g, v.edge[d], GE_WIRE)) return true;
  return false;
}

}  // namespace

std::string pin_width_text(const Graph *g, int n) {
  if (!node_in_use(g, n)) return "";
  std::string name = text_or_empty(g->nodes[n].name);
  name = name.substr(0, name.find(':'));
  if (name.empty()) return "";
  if (is_wire_type(name)) return name;
  if (name == FREE_RECORD_NAME || !numeric_bus_range(name)) {
    int wire = get_pin_wire(g, n);
    return edge_of_kind(g, wire, GE_WIRE) ? text_or_empty(g->edges[wire].width) : "";
  }
  long long bits = static_cast<long long>(get_bus_high(name.c_str())) - get_bus_low(name.c_str()) + 1;
  return bits > 0 ? std::to_string(bits) : "";
}

PickPtr pick_pin_node(const Treenode *design, double x, double y) {
  const Graph *g = graph_of(design);
  if (g == nullptr || g->nodes == nullptr) return nullptr;
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE || !(v.flags & GN_PIN_KIND)) continue;
    if (std::fabs(v.x - x) < PICK_TOLERANCE && std::fabs(v.y - y) < PICK_TOLERANCE) {
      PickPtr p = new_pick(PICK_PIN, v.x, v.y);
      p->node = n;
      p->instance = v.instance;
      p->width = pin_width_text(g, n);
      return p;
    }
  }
  return nullptr;
}

namespace {

// The rules that find a point on one edge. Each gives the side or mark of
// a match, or -1.

// A point on the outline of a parameterised cell's instance, away from the
// ends of the outline edge, on a side of the instance's box.
int outline_side_at(const Graph *g, int e, double x, double y) {
  const GraphNode &from = g->nodes[g->edges[e].from];
  const GraphNode &to = g->nodes[g->edges[e].to];
  const Instance *inst = from.instance;
  if (inst == nullptr || !node_in_use(g, inst->nw_node) || !node_in_use(g, inst->se_node)) return -1;
  double xl = g->nodes[inst->nw_node].x, yt = g->nodes[inst->nw_node].y;
  double xr = g->nodes[inst->se_node].x, yb = g->nodes[inst->se_node].y;
  int side = -1;
  if (within(x, from.x + OUTLINE_END_MARGIN, to.x - OUTLINE_END_MARGIN)) {
    if (within(y, from.y - PICK_TOLERANCE, from.y + PICK_TOLERANCE) && from.y == yt) side = DIR_NORTH;
    if (within(y, to.y - PICK_TOLERANCE, to.y + PICK_TOLERANCE) && to.y == yb) side = DIR_SOUTH;
  }
  if (within(y, from.y + OUTLINE_END_MARGIN, to.y - OUTLINE_END_MARGIN)) {
    if (within(x, to.x - PICK_TOLERANCE, to.x + PICK_TOLERANCE) && to.x == xr) side = DIR_EAST;
    if (within(x, from.x - PICK_TOLERANCE, from.x + PICK_TOLERANCE) && from.x == xl) side = DIR_WEST;
  }
  return side;
}

int wire_end_at(const Graph *g, int e, double x, double y) {
  const GraphNode &from = g->nodes[g->edges[e].from];
  const GraphNode &to = g->nodes[g->edges[e].to];
  int mark = -1;
  if (std::fabs(x - from.x) <= PICK_TOLERANCE && std::fabs(y - from.y) <= PICK_TOLERANCE) mark = PICK_WIRE_FROM;
  if (std::fabs(x - to.x) <= PICK_TOLERANCE && std::fabs(y - to.y) <= PICK_TOLERANCE) mark = PICK_WIRE_TO;
  return mark;
}

int wire_inside_at(const Graph *g, int e, double x, double y) {
  const GraphNode &from = g->nodes[g->edges[e].from];
  const GraphNode &to = g->nodes[g->edges[e].to];
  int mark = -1;
  if (within(x, from.x - PICK_TOLERANCE, from.x + PICK_TOLERANCE) &&
      within(y, from.y + PICK_TOLERANCE, to.y - PICK_TOLERANCE))
    mark = PICK_INSIDE_VERTICAL;
  if (within(y, from.y - PICK_TOLERANCE, from.y + PICK_TOLERANCE) &&
      within(x, from.x + PICK_TOLERANCE, to.x - PICK_TOLERANCE))
    mark = PICK_INSIDE_HORIZONTAL;
  return mark;
}

// The frame's box: its north-west and south-east corners, nodes 0 and 2.
struct FrameBox {
  double xl, yt, xr, yb;
};

// A point on the frame line, anywhere along the frame edge.
int frame_side_at(const Graph *g, int e, double x, double y, const FrameBox &f) {
  const GraphNode &from = g->nodes[g->edges[e].from];
  const GraphNode &to = g->nodes[g->edges[e].to];
  int side = -1;
  if (within(x, from.x, to.x) && within(y, from.y - PICK_TOLERANCE, from.y + PICK_TOLERANCE)) {
    if (from.y == f.yt) side = DIR_NORTH;
    if (from.y == f.yb) side = DIR_SOUTH;
  }
  if (within(y, from.y, to.y) && within(x, from.x - PICK_TOLERANCE, from.x + PICK_TOLERANCE)) {
    if (from.x == f.xr) side = DIR_EAST;
    if (from.x == f.xl) side = DIR_WEST;
  }
  return side;
}

// Which rules a pass over the edges applies, in their rank.
enum { FIND_OUTLINE = 1, FIND_WIRE = 2, FIND_FRAME = 4 };

// The first edge in index order that each rule matches, with its side or
// mark; -1 for none.
struct EdgeMatches {
  int outline = -1, outline_side = -1;
  int end = -1, end_mark = -1;
  int inside = -1, inside_mark = -1;
  int frame = -1, frame_side = -1;
};

// One pass over the edges for the rules asked for; it stops once the rule
// of the highest rank asked for has matched, since nothing found later can
// win over it.
EdgeMatches match_edges(const Graph *g, double x, double y, int rules, int excluded_edge) {
  EdgeMatches m;
  FrameBox f{};
  if ((rules & FIND_FRAME) && node_in_use(g, 0) && node_in_use(g, 2))
    f = {g->nodes[0].x, g->nodes[0].y, g->nodes[2].x, g->nodes[2].y};
  else
    rules &= ~FIND_FRAME;
  for (int e = 0; e < g->n_edges; e++) {
    uint32_t flags = g->edges[e].flags;
    if (flags == GE_FREE || !(flags & (GE_OUTLINE_PARAM | GE_WIRE | GE_FRAME))) continue;
    if (!node_in_use(g, g->edges[e].from) || !node_in_use(g, g->edges[e].to)) continue;
    if ((rules & FIND_OUTLINE) && (flags & GE_OUTLINE_PARAM) && m.outline < 0) {
      m.outline_side = outline_side_at(g, e, x, y);
      if (m.outline_side >= 0) {
        m.outline = e;
        break;
      }
    }
    if ((rules & FIND_WIRE) && (flags & GE_WIRE) && e != excluded_edge) {
      if (m.end < 0 && (m.end_mark = wire_end_at(g, e, x, y)) >= 0) {
        m.end = e;
        if (!(rules & FIND_OUTLINE)) break;
      }
      if (m.inside < 0 && (m.inside_mark = wire_inside_at(g, e, x, y)) >= 0) m.inside = e;
    }
    if ((rules & FIND_FRAME) && (flags & GE_FRAME) && m.frame < 0 && (m.frame_side = frame_side_at(g, e, x, y, f)) >= 0) {
      m.frame = e;
      if (rules == FIND_FRAME) break;
    }
  }
  return m;
}

PickPtr outline_pick(const Graph *g, int e, int side, double x, double y) {
  const GraphNode &from = g->nodes[g->edges[e].from];
  bool across = side == DIR_NORTH || side == DIR_SOUTH;
  PickPtr p = new_pick(PICK_OUTLINE, across ? x : from.x, across ? from.y : y);
  p->instance = from.instance;
  p->side = static_cast<uint8_t>(side);
  p->edge = e;
  return p;
}

// The end of a wire, or a point inside it.
PickPtr wire_pick(const Graph *g, const EdgeMatches &m, double x, double y) {
  PickPtr p;
  if (m.end >= 0) {
    int end = m.end_mark == PICK_WIRE_FROM ? g->edges[m.end].from : g->edges[m.end].to;
    p = new_pick(PICK_WIRE, g->nodes[end].x, g->nodes[end].y);
    p->side = static_cast<uint8_t>(m.end_mark);
    p->node = end;
    p->width = text_or_empty(g->edges[m.end].width);
  } else if (m.inside >= 0) {
    const GraphNode &from = g->nodes[g->edges[m.inside].from];
    bool vertical = m.inside_mark == PICK_INSIDE_VERTICAL;
    p = new_pick(PICK_WIRE, vertical ? from.x : x, vertical ? y : from.y);
    p->side = static_cast<uint8_t>(m.inside_mark);
    p->edge = m.inside;
    p->width = text_or_empty(g->edges[m.inside].width);
  }
  return p;
}

PickPtr frame_pick(const Graph *g, int e, int side, double x, double y) {
  const GraphNode &from = g->nodes[g->edges[e].from];
  const GraphNode &to = g->nodes[g->edges[e].to];
  PickPtr p;
  switch (side) {
    case DIR_NORTH: p = new_pick(PICK_FRAME, x, from.y); break;
    case DIR_SOUTH: p = new_pick(PICK_FRAME, x, to.y); break;
    case DIR_EAST: p = new_pick(PICK_FRAME, to.x, y); break;
    default: p = new_pick(PICK_FRAME, from.x, y); break;
  }
  p->side = static_cast<uint8_t>(side);
  p->edge = e;
  return p;
}

bool has_edges(const Graph *g) { return g != nullptr && g->edges != nullptr && g->nodes != nullptr; }

}  // namespace

PickPtr pick_inst_outline(const Treenode *design, double x, double y) {
  const Graph *g = graph_of(design);
  if (!has_edges(g)) return nullptr;
  EdgeMatches m = match_edges(g, x, y, FIND_OUTLINE, -1);
  return m.outline >= 0 ? outline_pick(g, m.outline, m.outline_side, x, y) : nullptr;
}

PickPtr pick_wire(const Treenode *design, double x, double y, int excluded_edge) {
  const Graph *g = graph_of(design);
  if (!has_edges(g)) return nullptr;
  // Every end within reach comes before any inside.
  return wire_pick(g, match_edges(g, x, y, FIND_WIRE, excluded_edge), x, y);
}

PickPtr pick_frame(const Treenode *design, double x, double y) {
  const Graph *g = graph_of(design);
  if (!has_edges(g)) return nullptr;
  EdgeMatches m = match_edges(g, x, y, FIND_FRAME, -1);
  return m.frame >= 0 ? frame_pick(g, m.frame, m.frame_side, x, y) : nullptr;
}

PickPtr pick_point(const Treenode *design, double x, double y, const PickRecord *prev) {
  if (prev != nullptr) {
    if (std::fabs(prev->x - x) < PICK_TOLERANCE) x = prev->x;
    if (std::fabs(prev->y - y) < PICK_TOLERANCE) y = prev->y;
  }
  // A wire that starts on a pin or a wire of known width keeps that width:
  // it cannot end on a pin or wire of another known width.
  bool keeps_width = prev != nullptr && (prev->type == PICK_WIRE || prev->type == PICK_PIN) && !prev->width.empty();
  auto other_width = [&](const PickRecord &p) { return keeps_width && !p.width.empty() && p.width != prev->width; };
  if (PickPtr pin = pick_pin_node(design, x, y)) return other_width(*pin) ? nullptr : std::move(pin);
  // The outline, wire and frame pickers in one pass over the edges, each
  // rule's first match in index order, taken in the pickers' order.
  if (const Graph *g = graph_of(design); has_edges(g)) {
    EdgeMatches m = match_edges(g, x, y, FIND_OUTLINE | FIND_WIRE | FIND_FRAME, -1);
    if (m.outline >= 0) return outline_pick(g, m.outline, m.outline_side, x, y);
    if (PickPtr wire = wire_pick(g, m, x, y)) return other_width(*wire) ? nullptr : std::move(wire);
    if (m.frame >= 0) return frame_pick(g, m.frame, m.frame_side, x, y);
  }
  PickPtr free_point = new_pick(PICK_FREE, x, y);
  free_point->side = PICK_NO_SIDE;
  return free_point;
}

bool pick_still_valid(const Treenode *design, const PickRecord *pick) {
  const Graph *g = graph_of(design);
  if (pick == nullptr || g == nullptr) return false;
  if (pick->instance != nullptr && !instance_of(design, pick->instance)) return false;
  if (pick->node >= 0) {
    if (!node_in_use(g, pick->node)) return false;
    const GraphNode &v = g->nodes[pick->node];
    if (v.x != pick->x || v.y != pick->y) return false;
    if (pick->type == PICK_PIN) return (v.flags & GN_PIN_KIND) && v.instance == pick->instance;
    return pick->type == PICK_WIRE && has_wire(g, pick->node);
  }
  switch (pick->type) {
    case PICK_FREE: return true;
    case PICK_WIRE: return edge_of_kind(g, pick->edge, GE_WIRE) && strictly_inside(g, pick->edge, pick->x, pick->y);
    case PICK_FRAME: return edge_of_kind(g, pick->edge, GE_FRAME) && strictly_inside(g, pick->edge, pick->x, pick->y);
    case PICK_OUTLINE:
      return edge_of_kind(g, pick->edge, GE_OUTLINE_PARAM) && pick->instance != nullptr &&
             g->nodes[g->edges[pick->edge].from].instance == pick->instance &&
             strictly_inside(g, pick->edge, pick->x, pick->y);
    default: return false;
  }
}
