// Bus naming and bus matching.
#include "db/bus_naming.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/navigation.h"

// Column 0 gives each placed side its own letter (north 'n', east 'e', south 's', west 'w'); in
// column 1 the placed north side carries the cell's west side ('w').
const char side_letter_tab[4][8] = {
    {'n', 'w', 's', 'e', 's', 'w', 'n', 'e'},
    {'e', 'n', 'w', 's', 'e', 's', 'w', 'n'},
    {'s', 'e', 'n', 'w', 'n', 'e', 's', 'w'},
    {'w', 's', 'e', 'n', 'w', 'n', 'e', 's'},
};

// With orientation 0 every side walks forward; rows 0 and 2 are equal, as are rows 1 and 3, so
// opposite placed sides always walk the same way.
const unsigned char side_walk_tab[4][8] = {
    {1, 0, 0, 1, 1, 1, 0, 0},
    {1, 1, 0, 0, 0, 1, 1, 0},
    {1, 0, 0, 1, 1, 1, 0, 0},
    {1, 1, 0, 0, 0, 1, 1, 0},
};

// Set to "0" by name_bns before its walk; each name_bn call appends "+w" to its side's entry, so
// name_bn relies on that reset having happened.
std::string bn_side_offsets[4];

namespace {

const char SIDE_LETTERS[] = "nesw";

// The width a wire gives a name: its width text, or one bit without a wire.
const char *wire_width_text(const Graph *g, int e) {
  // An index of -1 (no wire) or any other out-of-range index, a null width and an empty width all
  // count as one bit.
  if (e < 0 || e >= g->n_edges) return "1";
  const char *w = g->edges[e].width;
  return w != nullptr && w[0] != '\0' ? w : "1";
}

// "x[off,off+w-1]", then off becomes "off+w".
void name_range(Graph *g, int n, char letter, std::string &offset, const char *w) {
  // For offset "0", letter 'n' and width "4" the name is "n[0,0+4-1]" and offset becomes "0+4"; a
  // next width "n" then gives "n[0+4,0+4+n-1]". The texts are never simplified, so they grow along
  // a side.
  std::string name;
  name.reserve(2 * offset.size() + 2 * strlen(w) + 8);
  name += letter;
  name += '[';
  name += offset;
  name += ',';
  name += offset;
  name += '+';
  name += w;
  name += "-1]";
  set_gn_name(g, n, name.c_str());
  offset += '+';
  offset += w;
}

bool is_box_corner(const Graph *g, int n, const Instance *inst) {
  return is_gn_in_use(g, n) && (g->nodes[n].flags & GN_CORNER) && g->nodes[n].instance == inst;
}

// Steps from a corner of the instance's box in direction d to the next corner
// of the box; -1 when the outline breaks first.
int next_corner(const Graph *g, const Instance *inst, int from, int d) {
  int n = from;
  // Bounding the steps by the node count ends the walk even if the outline loops without reaching
  // another corner of this box.
  for (int steps = 0; steps < g->n_nodes; steps++) {
    n = get_gn_neighbour(g, n, d);
    if (n < 0) return -1;
    if (is_box_corner(g, n, inst)) return n;
  }
  return -1;
}

// Null unless the side is 0 to 3 and both the nw and se nodes are in-use corners belonging to this
// instance, which the corner walks below rely on.
const Graph *box_graph(const Instance *inst, int side) {
  if (inst == nullptr || side < DIR_NORTH || side > DIR_WEST || inst->owner == nullptr)
    return nullptr;
  const Graph *g = inst->owner->graph;
  if (g == nullptr || !is_box_corner(g, inst->nw_node, inst) ||
      !is_box_corner(g, inst->se_node, inst))
    return nullptr;
  return g;
}

// Keeps n only when it is in use and has at least one of the given flag bits.
int node_if(const Graph *g, int n, uint32_t kinds) {
  return is_gn_in_use(g, n) && (g->nodes[n].flags & kinds) ? n : -1;
}

// Matcher state: the pin's base name and bus range, and the result so far.
std::string match_base;
// Both bounds and the base are set by find_matching_bns before each walk; the callbacks only read
// them.
int match_low = -1;
int match_high = -1;
int *match_result = nullptr;

std::string base_of(const char *name) {
  std::string s = name != nullptr ? name : "";
  return s.substr(0, s.find('['));
}

}  // namespace

// North and west start beside the nw corner; east and south first walk from nw to the next corner
// (east or south) and step off it along the side.
int get_side_first_pin(const Instance *inst, int side) {
  const Graph *g = box_graph(inst, side);
  if (g == nullptr) return -1;
  int nw = inst->nw_node, n;
  switch (side) {
    case DIR_NORTH: n = get_gn_neighbour(g, nw, DIR_EAST); break;
    case DIR_EAST: n = get_gn_neighbour(g, next_corner(g, inst, nw, DIR_EAST), DIR_SOUTH); break;
    case DIR_SOUTH: n = get_gn_neighbour(g, next_corner(g, inst, nw, DIR_SOUTH), DIR_EAST); break;
    default: n = get_gn_neighbour(g, nw, DIR_SOUTH); break;
  }
  return node_if(g, n, GN_PIN_SIGNAL);
}

// Mirrors get_side_first_pin from the se corner: east and south start beside it, north and west
// first walk to the next corner.
int get_side_last_pin(const Instance *inst, int side) {
  const Graph *g = box_graph(inst, side);
  if (g == nullptr) return -1;
  int se = inst->se_node, n;
  switch (side) {
    case DIR_EAST: n = get_gn_neighbour(g, se, DIR_NORTH); break;
    case DIR_NORTH: n = get_gn_neighbour(g, next_corner(g, inst, se, DIR_NORTH), DIR_WEST); break;
    case DIR_SOUTH: n = get_gn_neighbour(g, se, DIR_WEST); break;
    default: n = get_gn_neighbour(g, next_corner(g, inst, se, DIR_WEST), DIR_NORTH); break;
  }
  return node_if(g, n, GN_PIN_KIND);
}

// Offsets always accumulate in the cell side's forward order: on a backward side the walk starts
// at the last pin and steps to previous pins until it reaches the first. Pins without
// GN_PIN_SIGNAL are passed over and add no bits.
void name_side_pins(Instance *inst, int side) {
  if (box_graph(inst, side) == nullptr || inst->orientation < 0 || inst->orientation > 7) return;
  Graph *g = inst->owner->graph;
  int o = inst->orientation;
  char letter = side_letter_tab[side][o];
  bool forward = side_walk_tab[side][o] == 1;
  int first = get_side_first_pin(inst, side);
  int last = get_side_last_pin(inst, side);
  if (first < 0 || last < 0) return;
  int end = forward ? last : first;
  std::string offset = "0";
  int n = forward ? first : last;
  for (int steps = 0; steps < g->n_nodes; steps++) {
    if (g->nodes[n].flags & GN_PIN_SIGNAL)
      name_range(g, n, letter, offset, wire_width_text(g, get_pin_wire(g, n)));
    // The end pin is named before the walk stops, and a missing neighbour stops it early.
    if (n == end) return;
    n = forward ? get_gn_next_pin(g, n) : get_gn_prev_pin(g, n);
    if (n < 0) return;
  }
}

void name_dag_instance_pins(Treenode *tn) {
  if (tn == nullptr) return;
  for (Instance *i = tn->first_instance; i != nullptr; i = i->next) {
    if (get_instance_type(i) != LIB_DAG) continue;
    for (int side = DIR_NORTH; side <= DIR_WEST; side++) name_side_pins(i, side);
  }
}

// Connectors are named by their own cell side, so no orientation table applies; a side outside 0
// to 3 is left unnamed.
void name_bn(Graph *g, int n) {
  int side = get_bn_side(g, n);
  if (side < DIR_NORTH || side > DIR_WEST) return;
  name_range(g, n, SIDE_LETTERS[side], bn_side_offsets[side],
             wire_width_text(g, get_bn_wire(g, n)));
}

// The offsets start from "0" on every call, so each connector's offset follows the order in which
// for_each_bn visits the connectors of its side.
void name_bns(Treenode *tn) {
  if (tn == nullptr || tn->type == TN_BASIC) return;
  for (std::string &offset : bn_side_offsets) offset = "0";
  for_each_bn(tn, name_bn);
}

namespace {
// The integer that starts after the first open in name and runs to close or
// the end; -1 without open.
int bus_end(const char *name, char open, const char *close) {
  // For "a[2,5]" get_bus_low hands "2" to width_text_value and get_bus_high hands "5".
  if (name == nullptr) return -1;
  const char *p = strchr(name, open);
  if (p == nullptr) return -1;
  p++;
  return width_text_value(std::string(p, strcspn(p, close)).c_str());
}
}  // namespace

int get_bus_low(const char *name) { return bus_end(name, '[', ","); }

int get_bus_high(const char *name) { return bus_end(name, ',', "]"); }

void match_bn_range(Graph *g, int n) {
  if (!is_connector(g, n)) return;
  const char *name = g->nodes[n].name;
  int low = get_bus_low(name), high = get_bus_high(name);
  if (base_of(name) != match_base || low < 0 || high < 0) return;
  // Disjoint ranges are rejected: a pin of [0,3] matches a connector of [2,5] (max 2 is not above
  // min 3) but not [4,7] (4 is above 3).
  if (std::max(low, match_low) > std::min(high, match_high)) return;
  // The array grows by one slot per match, keeping the count in slot 0 and the nodes after it.
  int count = match_result != nullptr ? match_result[0] : 0;
  int *grown = static_cast<int *>(realloc(match_result, (count + 2) * sizeof(int)));
  if (grown == nullptr) out_of_memory();
  match_result = grown;
  match_result[count + 1] = n;
  match_result[0] = count + 1;
}

void match_bn_name(Graph *g, int n) {
  if (!is_connector(g, n) || g->nodes[n].name == nullptr || match_base != g->nodes[n].name)
    return;
  // Each exact match replaces the one before, so the last connector in walk order is the result.
  free(match_result);
  match_result = static_cast<int *>(malloc(2 * sizeof(int)));
  if (match_result == nullptr) out_of_memory();
  match_result[0] = 1;
  match_result[1] = n;
}

int *find_matching_bns(Graph *g, int pin) {
  if (!is_gn_in_use(g, pin)) return nullptr;
  const Instance *inst = g->nodes[pin].instance;
  if (inst == nullptr || inst->descriptor == nullptr) return nullptr;
  const char *name = g->nodes[pin].name;
  match_low = get_bus_low(name);
  match_high = get_bus_high(name);
  match_base = base_of(name);
  match_result = nullptr;  // the previous result belongs to its caller
  // The range matcher is used only when both bounds parse to 0 or more; otherwise the whole base
  // name must equal a connector name.
  for_each_bn(inst->descriptor, match_low >= 0 && match_high >= 0 ? match_bn_range : match_bn_name);
  // The array passes to the caller and the file state is cleared, so the next call starts from an
  // empty result.
  int *result = match_result;
  match_result = nullptr;
  return result;
}
