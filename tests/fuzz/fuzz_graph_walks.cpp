// Builds a schematic whose records are scrambled by arbitrary bytes, as a bad
// cell file could leave them (links without edges, edge ends anywhere, rings,
// stale hints, corners of instances outside the array), then runs every
// navigation query and collision test over it. They must stay inside the
// arrays and end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "db/collision.h"
#include "db/navigation.h"
#include "db/records.h"

// The pin walks report broken outlines on standard output.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // A failed freopen leaves standard output as it was; either way the function returns 0, so the
  // fuzzer still starts.
  if (!freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

namespace {

const uint32_t node_kinds[] = {GN_FREE, GN_CORNER, GN_WIRE, GN_PIN_IN, GN_PIN_OUT | GN_PIN_WIRE_END,
                               GN_BORDER_IN, GN_BORDER_OUT, 0x4000, GN_COMMENT, GN_EQUATION,
                               GN_NEW, GN_CORNER | GN_PIN_IN};
const uint32_t edge_kinds[] = {GE_FREE, GE_WIRE, GE_FRAME, GE_OUTLINE_SCHEMATIC, GE_OUTLINE_PARAM,
                               GE_NEW};
const char *const widths[] = {"1", "4", "-1", "bus", "99999999999", "0"};

template <class T, size_t N>
const T &pick(const T (&table)[N], uint8_t b) {
  // Taking the byte modulo the table size keeps every pick inside the table: with the 12 node
  // kinds, b = 200 gives 200 % 12 = 8, which is GN_COMMENT.
  return table[b % N];
}

// The byte is read as signed before the remainder, so results run from -39 to 39: b = 200 becomes
// -56, and -56 % 40 = -16; b = 45 gives 5.
int small(uint8_t b) { return static_cast<int8_t>(b) % 40; }  // some out of range, some negative

void void_callback(Graph *, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Treenode *tn = create_schematic("fuzz");
  Treenode *desc = create_treenode();
  Graph *g = tn->graph;
  // Sixteen nodes and sixteen edges are made first, so the modulo by n_nodes and n_edges below
  // starts from a count that is not zero.
  for (int i = 0; i < 16; i++) create_gn(g);
  for (int i = 0; i < 16; i++) create_ge(g);
  Instance *last = nullptr;

  // The input is read as 6-byte records, and a tail shorter than 6 bytes is ignored; b[0] % 8
  // chooses which record field gets scrambled.
  for (size_t at = 0; at + 6 <= size; at += 6) {
    const uint8_t *b = data + at;
    switch (b[0] % 8) {
      case 0: {
        GraphNode &v = g->nodes[b[1] % g->n_nodes];
        v.links = b[2];
        v.flags = pick(node_kinds, b[3]);
        v.edge[b[4] % 4] = small(b[5]);
        break;
      }
      case 1: {
        GraphEdge &e = g->edges[b[1] % g->n_edges];
        e.from = small(b[2]);
        e.to = small(b[3]);
        e.flags = pick(edge_kinds, b[4]);
        // The width is set through the same index as e, so it lands on the edge just scrambled.
        set_ge_width(g, b[1] % g->n_edges, pick(widths, b[5]));
        break;
      }
      case 2: {
        GraphNode &v = g->nodes[b[1] % g->n_nodes];
        v.x = (b[2] % 16) / 8.0;
        v.y = (b[3] % 16) / 8.0;
        // Before any case 4 has run, last is still nullptr, so a node can be given a null
        // instance.
        if (b[4] & 1) v.instance = last;
        break;
      }
      case 3: {
        int slot = create_bn_slot(g);
        g->bordernodes[slot] = small(b[2]);
        break;
      }
      case 4:
        // Bit 0 of b[5] chooses whether desc or nullptr is passed; bits 1 and 2 are used further
        // down.
        last = create_instance(b[5] & 1 ? desc : nullptr, tn);
        last->nw_node = small(b[2]);
        last->se_node = small(b[3]);
        last->orientation = static_cast<int8_t>(b[4] % 10 - 1);
        if (b[5] & 2) last->number = ~last->number;
        desc->type = b[5] & 4 ? TN_BASIC : TN_SCHEMATIC;
        break;
      case 5:
        // The hints are set to small values, which can be negative or past the end, just before a
        // node and an edge are created.
        g->node_hint = small(b[1]);
        g->edge_hint = small(b[2]);
        g->bn_hint = small(b[3]);
        create_gn(g);
        create_ge(g);
        break;
      case 6:
        delete_gn(g, small(b[1]));
        delete_ge(g, small(b[2]));
        break;
      default:
        g->nodes[b[1] % g->n_nodes].edge[b[2] % 4] = small(b[3]);
        // b[4] % 8 chooses which one of the eight low bits of links is flipped.
        g->nodes[b[1] % g->n_nodes].links ^= static_cast<uint8_t>(1 << (b[4] % 8));
        break;
    }
  }

  // n runs one step past each end, from -1 to n_nodes, and d runs from -1 to 4 around 0 to 3, so
  // every query also gets out-of-range indices.
  for (int n = -1; n <= g->n_nodes; n++) {
    for (int d = -1; d <= 4; d++) get_gn_neighbour(g, n, d);
    get_next_bn(g, n);
    get_bn_side(g, n);
    get_bn_wire(g, n);
    get_gn_next_pin(g, n);
    get_gn_prev_pin(g, n);
    get_pin_number(g, n);
    get_pin_side(g, n);
    get_pin_wire(g, n);
    get_outline_next_gn(g, n);
  }
  get_first_bn(tn);
  for_each_bn(tn, void_callback);
  for (int s = -1; s <= 4; s++) get_bn_side_width(tn, s);
  for (Instance *i = tn->first_instance; i; i = i->next) {
    get_first_pin(i);
    for (int s = 0; s < 4; s++) get_pin_side_width(i, s);
    is_instance_place_free(i);
    is_area_free(tn, i, 0.25, 0.25, 0.75, 0.75);
  }
  is_wire_segment_free(tn, 0.5, 0, 0.5, 1);
  is_wire_segment_free(tn, 0, 0.5, 1, 0.5);
  count_comments(g);
  count_equations(g);
  for (int n = 0; n < g->n_nodes; n++) {
    rotate_gn_links_left(g, n);
    rotate_gn_edges(g, n);
  }

  while (tn->first_instance) unlink_instance(tn, tn->first_instance);
  // The instances have already been unlinked from tn, and only then is the graph freed.
  free_graph(g);
  free(tn);
  free(desc->parents);
  free(desc);
  return 0;
}
