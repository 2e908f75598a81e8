// Placing, copying, moving, turning, mirroring, resizing and deleting
// instances, with the invariant checker after every edit.
#include "db/instance_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/edge_ends.h"
#include "db/navigation.h"
#include "db/wire_edits.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

namespace {

struct Conn {
  int side;
  double t;
  const char *label;
  uint32_t kind = GN_BORDER_IN;
};

// A cell of the given type with labelled connectors, its box w by h.
Treenode *make_cell(const char *name, int type, const std::vector<Conn> &conns, double w = 150,
                    double h = 100) {
  Treenode *tn = create_schematic(name);
  tn->type = type;
  for (const Conn &c : conns) add_connector(tn, c.side, c.t, c.kind, c.label);
  tn->width = w;
  tn->height = h;
  return tn;
}

int node_named(const Graph *g, const char *name) {
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && std::string(g->nodes[n].name) == name) return n;
  return -1;
}

int nodes_of(const Graph *g, const Instance *inst) {
  int count = 0;
  for (int n = 0; n < g->n_nodes; n++)
    count += g->nodes[n].flags != GN_FREE && g->nodes[n].instance == inst;
  return count;
}

int edges_with(const Graph *g, uint32_t flag) {
  int count = 0;
  for (int e = 0; e < g->n_edges; e++)
    count += g->edges[e].flags != GE_FREE && (g->edges[e].flags & flag);
  return count;
}

// The ring of an instance as text: position, links and flag word of each
// node, clockwise from the anchor, relative to the anchor.
std::string ring_text(const Instance *inst) {
  const Graph *g = inst->owner->graph;
  std::string s;
  int n = inst->nw_node;
  double x0 = g->nodes[n].x, y0 = g->nodes[n].y;
  for (int k = 0; k < g->n_nodes; k++) {
    const GraphNode &v = g->nodes[n];
    s += std::string(v.name) + "(" + std::to_string(v.x - x0) + "," + std::to_string(v.y - y0) +
         ") l" + std::to_string(v.links) + " f" + std::to_string(v.flags) + "\n";
    n = get_outline_next_gn(g, n);
    if (n < 0 || n == inst->nw_node) break;
  }
  return s;
}

const std::vector<Conn> FOUR_SIDES = {
    {DIR_NORTH, 0.25, "N0"}, {DIR_NORTH, 0.5, "N1", GN_BORDER_OUT}, {DIR_EAST, 0.5, "E0"},
    {DIR_SOUTH, 0.5, "S0"},  {DIR_WEST, 0.5, "W0", GN_BORDER_IN | 0x40000}};

}  // namespace

TEST(PlaceInstance, CellWithoutConnectors) {
  for (int type : {TN_BASIC, TN_SCHEMATIC, TN_PARAMETERISED}) {
    SCOPED_TRACE(type);
    const uint32_t outline[] = {0, GE_OUTLINE_BASIC, GE_OUTLINE_SCHEMATIC, GE_OUTLINE_PARAM};
    Treenode *cell = make_cell("sub", type, {});
    Treenode *top = create_schematic("top");
    Instance *inst = place_instance(top->graph, cell, 10, 20);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(cell_intact(top));
    const Graph *g = top->graph;
    EXPECT_STREQ(inst->name, "sub");
    EXPECT_EQ(inst->orientation, 0);
    EXPECT_EQ(inst->descriptor, cell);
    EXPECT_EQ(nodes_of(g, inst), 4);
    EXPECT_EQ(edges_with(g, outline[type]), 4);
    int ne = get_gn_neighbour(g, inst->nw_node, DIR_EAST);
    int sw = get_gn_neighbour(g, inst->nw_node, DIR_SOUTH);
    const double want[4][3] = {{10, 20, 6}, {160, 20, 12}, {160, 120, 9}, {10, 120, 3}};
    const int corner[4] = {inst->nw_node, ne, inst->se_node, sw};
    for (int c = 0; c < 4; c++) {
      EXPECT_EQ(g->nodes[corner[c]].x, want[c][0]) << c;
      EXPECT_EQ(g->nodes[corner[c]].y, want[c][1]) << c;
      EXPECT_EQ(g->nodes[corner[c]].links, want[c][2]) << c;
      EXPECT_EQ(g->nodes[corner[c]].flags, GN_CORNER) << c;
    }
    destroy_test_cell(top);
    destroy_test_cell(cell);
  }
}

// Connectors become pins at the same place of the box, in connector order,
// their kinds moved down into the pin kinds.
TEST(PlaceInstance, ConnectorsBecomePins) {
  Treenode *cell = make_cell("sub", TN_SCHEMATIC, FOUR_SIDES);
  Treenode *top = create_schematic("top");
  Instance *inst = place_instance(top->graph, cell, 0, 0);
  ASSERT_NE(inst, nullptr);
  EXPECT_TRUE(cell_intact(top));
  const Graph *g = top->graph;
  struct Want {
    const char *label;
    double x, y;
    uint32_t flags;
    int links;
  };
  const Want want[] = {{"N0", 37.5, 0, GN_PIN_IN, 10},  {"N1", 75, 0, GN_PIN_OUT, 10},
                       {"E0", 150, 50, GN_PIN_IN, 5},   {"W0", 0, 50, GN_PIN_IN | 0x40000, 5},
                       {"S0", 75, 100, GN_PIN_IN, 10}};
  int pin = get_first_pin(inst);
  for (const Want &w : want) {
    SCOPED_TRACE(w.label);
    ASSERT_GE(pin, 0);
    EXPECT_STREQ(g->nodes[pin].name, w.label);
    EXPECT_EQ(g->nodes[pin].x, w.x);
    EXPECT_EQ(g->nodes[pin].y, w.y);
    EXPECT_EQ(g->nodes[pin].flags, w.flags);
    EXPECT_EQ(g->nodes[pin].links, w.links);
    EXPECT_EQ(g->nodes[pin].instance, inst);
    pin = get_gn_next_pin(g, pin);
  }
  EXPECT_EQ(pin, get_first_pin(inst));
  EXPECT_EQ(nodes_of(g, inst), 9);
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

// A cell file from other hands may hold a frame other than the unit
// square. Its connectors keep their place along its sides: the instance is
// the same box with its pins on the outline, as for the unit frame.
TEST(PlaceInstance, AFrameOtherThanTheUnitSquareGivesTheSameBox) {
  struct Row {
    const char *label;
    double west, east, north, south;
  };
  const Row rows[] = {
      {"shifted and stretched", -2, 3, 1, 5},
      {"far out", 1e7, 3e7, -1e300, 1e300},
      {"its width beyond the range of double", -1.7e308, 1.7e308, -1e-300, 1e-300},
  };
  Treenode *unit = make_cell("sub", TN_SCHEMATIC, FOUR_SIDES);
  Treenode *top = create_schematic("top");
  Instance *want = place_instance(top->graph, unit, 10, 20);
  ASSERT_NE(want, nullptr);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    Treenode *cell = make_cell("sub", TN_SCHEMATIC, FOUR_SIDES);
    for (int n = 0; n < cell->graph->n_nodes; n++) {
      GraphNode &v = cell->graph->nodes[n];
      if (v.flags == GN_FREE) continue;
      v.x = r.west * (1 - v.x) + r.east * v.x;
      v.y = r.north * (1 - v.y) + r.south * v.y;
    }
    Treenode *owner = create_schematic("owner");
    Instance *inst = place_instance(owner->graph, cell, 10, 20);
    ASSERT_NE(inst, nullptr);
    EXPECT_TRUE(cell_intact(owner));
    EXPECT_EQ(ring_text(inst), ring_text(want));
    destroy_test_cell(owner);
    destroy_test_cell(cell);
  }
  destroy_test_cell(top);
  destroy_test_cell(unit);
}

TEST(PlaceInstance, RefusedWithoutASoundFrame) {
  Treenode *cell = make_cell("sub", TN_SCHEMATIC, {});
  Treenode *top = create_schematic("top");
  EXPECT_EQ(place_instance(top->graph, nullptr, 0, 0), nullptr);
  EXPECT_EQ(place_instance(nullptr, cell, 0, 0), nullptr);
  cell->graph->nodes[2].links = 0;  // the frame breaks at its south-east corner
  std::string out = stdout_of([&] { EXPECT_EQ(place_instance(top->graph, cell, 0, 0), nullptr); });
  EXPECT_EQ(out, "Place Instance: frame of cell sub is broken\n");
  EXPECT_EQ(top->n_instances, 0);
  EXPECT_EQ(cell->n_parents, 0);
  cell->graph->nodes[2].links = 9;
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

// Deleting the first of three instances: its wired pin stays as the wire's
// end, everything else of its ring goes, the others are renumbered.
TEST(DeleteInstance, WiredPinStaysAsWireEnd) {
  Treenode *cell = make_cell("sub", TN_SCHEMATIC, {{DIR_NORTH, 0.3, "a"}, {DIR_NORTH, 0.6, "b"}});
  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  Instance *first = place_instance(g, cell, 0.1, 0.2);
  Instance *second = place_instance(g, cell, 0.1, 0.5);
  Instance *third = place_instance(g, cell, 0.5, 0.5);
  int a = node_named(g, "a");
  int wire = add_wire_from(g, a, DIR_NORTH, 0.05);
  int far = g->edges[wire].from;
  ASSERT_TRUE(cell_intact(top));
  EXPECT_EQ(cell->n_parents, 3);
  delete_instance(top, first);
  EXPECT_TRUE(cell_intact(top));
  EXPECT_EQ(g->nodes[a].flags, GN_WIRE);
  EXPECT_EQ(g->nodes[a].links, LINK_NORTH);
  EXPECT_STREQ(g->nodes[a].name, "a");
  EXPECT_EQ(g->nodes[a].instance, nullptr);
  EXPECT_EQ(g->nodes[a].edge[DIR_NORTH], wire);
  EXPECT_EQ(g->nodes[a].edge[DIR_EAST], -1);
  EXPECT_EQ(g->nodes[a].edge[DIR_WEST], -1);
  EXPECT_EQ(g->nodes[far].links, LINK_SOUTH);
  EXPECT_EQ(top->n_instances, 2);
  EXPECT_EQ(second->number, 0);
  EXPECT_EQ(third->number, 1);
  EXPECT_EQ(cell->n_parents, 2);
  EXPECT_EQ(edges_with(g, GE_OUTLINE_SCHEMATIC), 2 * 6);
  EXPECT_EQ(count_wires(g), 1);
  delete_instance(top, third);
  delete_instance(top, second);
  EXPECT_TRUE(cell_intact(top));
  EXPECT_EQ(cell->n_parents, 0);
  EXPECT_EQ(edges_with(g, GE_OUTLINE_SCHEMATIC), 0);
  // Nothing for NULL or an instance of another cell.
  Treenode *other = create_schematic("other");
  Instance *foreign = place_instance(other->graph, cell, 0.1, 0.1);
  delete_instance(top, foreign);
  delete_instance(nullptr, foreign);
  delete_instance(top, nullptr);
  EXPECT_EQ(other->n_instances, 1);
  EXPECT_TRUE(cell_intact(other));
  destroy_test_cell(other);
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

// A ring broken by a bad file or a clip: delete still removes all of it.
TEST(DeleteInstance, BrokenRing) {
  Treenode *cell = make_cell("sub", TN_SCHEMATIC, FOUR_SIDES, 0.2, 0.2);
  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  Instance *inst = place_instance(g, cell, 0.4, 0.4);
  int pin = node_named(g, "E0");
  delete_gn_with_ges(g, pin);
  ASSERT_NE(check_cell(top), "");
  delete_instance(top, inst);
  EXPECT_TRUE(cell_intact(top));
  EXPECT_EQ(top->n_instances, 0);
  EXPECT_EQ(edges_with(g, GE_OUTLINE_SCHEMATIC), 0);
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

namespace {

// An instance of a cell with pins on all four sides, turned to orientation o.
struct Turned {
  Treenode *cell = make_cell("sub", TN_SCHEMATIC, FOUR_SIDES);
  Treenode *top = create_schematic("top");
  Instance *inst;
  explicit Turned(int o, double x = 200, double y = 200) {
    inst = place_instance(top->graph, cell, x, y);
    for (int k = 0; k < o; k++) {
      turn_instance(inst);
      move_instance(inst, x, y);
    }
  }
  ~Turned() {
    destroy_test_cell(top);
    destroy_test_cell(cell);
  }
  Graph *g() const { return top->graph; }
  double width(const Instance *i) const { return g()->nodes[i->se_node].x - g()->nodes[i->nw_node].x; }
  double height(const Instance *i) const { return g()->nodes[i->se_node].y - g()->nodes[i->nw_node].y; }
};

// The cell side each label of FOUR_SIDES comes from.
int cell_side(const char *label) {
  switch (label[0]) {
    case 'N': return DIR_NORTH;
    case 'E': return DIR_EAST;
    case 'S': return DIR_SOUTH;
    default: return DIR_WEST;
  }
}

}  // namespace

// Sixteen turns: after each one the outline is sound, the box is turned on
// odd orientations and every pin lies on the side the orientation brings its
// connector to; after eight the ring is the one placed.
TEST(TurnInstance, SixteenTurns) {
  Turned t(0, 0, 0);
  const std::string placed = ring_text(t.inst);
  for (int k = 1; k <= 16; k++) {
    SCOPED_TRACE("turn " + std::to_string(k));
    turn_instance(t.inst);
    move_instance(t.inst, 0, 0);
    int o = k % 8;
    ASSERT_EQ(t.inst->orientation, o);
    ASSERT_TRUE(cell_intact(t.top));
    EXPECT_EQ(t.width(t.inst), o % 2 ? 100 : 150);
    EXPECT_EQ(t.height(t.inst), o % 2 ? 150 : 100);
    for (const Conn &c : FOUR_SIDES) {
      int p = node_named(t.g(), c.label);
      EXPECT_EQ(get_pin_side(t.g(), p), orient_side_tab[o][cell_side(c.label)]) << c.label;
    }
    if (o == 0) {
      EXPECT_EQ(ring_text(t.inst), placed);
    }
  }
}

// A quarter turn of a box anchored at the origin, 150 by 100: 100 by 150.
TEST(TurnInstance, QuarterTurnOfTheOutline) {
  Turned t(0, 0, 0);
  EXPECT_EQ(turn_outline(t.inst), 0);
  orient_ges(t.top);
  EXPECT_TRUE(cell_intact(t.top));
  const GraphNode &nw = t.g()->nodes[t.inst->nw_node];
  EXPECT_EQ(nw.x, 0);
  EXPECT_EQ(nw.y, 0);
  EXPECT_EQ(t.width(t.inst), 100);
  EXPECT_EQ(t.height(t.inst), 150);
}

// The editor turns a fresh copy; an outline with wires at its pins, or a
// broken one, is left as it is.
TEST(TurnInstance, WiredOrBrokenOutlineIsLeftAlone) {
  Turned t(0);
  int pin = node_named(t.g(), "E0");
  add_wire_from(t.g(), pin, DIR_EAST, 10);
  const std::string before = ring_text(t.inst);
  std::string out = stdout_of([&] {
    turn_instance(t.inst);
    EXPECT_EQ(mirror_instance(t.inst), -1);
  });
  EXPECT_EQ(out,
            "Turn Instance: instance sub has wires at its pins\n"
            "Mirror Instance: instance sub has wires at its pins\n");
  EXPECT_EQ(t.inst->orientation, 0);
  EXPECT_EQ(ring_text(t.inst), before);
  EXPECT_TRUE(cell_intact(t.top));

  Turned b(0);
  int n0 = node_named(b.g(), "N0");
  int e = b.g()->nodes[n0].edge[DIR_EAST];
  b.g()->nodes[n0].links &= static_cast<uint8_t>(~LINK_EAST);
  out = stdout_of([&] {
    turn_instance(b.inst);
    EXPECT_EQ(copy_instance(b.top, b.inst), nullptr);
  });
  EXPECT_EQ(out,
            "Turn Instance: outline of instance sub is broken\n"
            "Copy Instance: outline of instance sub is broken\n");
  EXPECT_EQ(b.inst->orientation, 0);
  EXPECT_EQ(b.top->n_instances, 1);
  b.g()->nodes[n0].links |= LINK_EAST;
  EXPECT_EQ(b.g()->nodes[n0].edge[DIR_EAST], e);
}

// Every edit the editor makes of an instance, in every orientation, leaves a
// sound cell; moving, turning and resizing keep the instance's sign.
TEST(InstanceEdits, OrientationByOperation) {
  struct Op {
    const char *what;
    std::function<void(Turned &)> edit;
  };
  // The editor's way: a copy is edited, then the source is deleted.
  auto replace = [](Turned &t, const std::function<void(Instance *)> &edit) {
    Instance *copy = copy_instance(t.top, t.inst);
    ASSERT_NE(copy, nullptr);
    edit(copy);
    delete_instance(t.top, t.inst);
    t.inst = copy;
  };
  const Op ops[] = {
      {"copy",
       [](Turned &t) {
         Instance *copy = copy_instance(t.top, t.inst);
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(ring_text(copy), ring_text(t.inst));
         EXPECT_EQ(copy->orientation, t.inst->orientation);
         EXPECT_EQ(copy->sign, -1);
         EXPECT_EQ(copy->number, 1);
         EXPECT_EQ(t.g()->nodes[copy->nw_node].x, t.g()->nodes[t.inst->nw_node].x);
         EXPECT_NE(copy->nw_node, t.inst->nw_node);
       }},
      {"move",
       [&](Turned &t) {
         const std::string ring = ring_text(t.inst);
         const double x = t.g()->nodes[t.inst->nw_node].x;
         replace(t, [&](Instance *c) { move_instance(c, 400, 50); });
         EXPECT_EQ(ring_text(t.inst), ring);
         EXPECT_EQ(t.g()->nodes[t.inst->nw_node].x, 400);
         EXPECT_EQ(t.g()->nodes[t.inst->nw_node].y, 50);
         EXPECT_NE(x, 400);
       }},
      {"turn",
       [&](Turned &t) {
         int o = t.inst->orientation;
         replace(t, [&](Instance *c) {
           turn_instance(c);
           move_instance(c, 200, 200);
         });
         EXPECT_EQ(t.inst->orientation, (o + 1) % 8);
       }},
      {"mirror twice",
       [](Turned &t) {
         const std::string ring = ring_text(t.inst);
         EXPECT_EQ(mirror_instance(t.inst), 0);
         orient_ges(t.top);
         ASSERT_TRUE(cell_intact(t.top));
         EXPECT_NE(ring_text(t.inst), ring);
         EXPECT_EQ(mirror_instance(t.inst), 0);
         orient_ges(t.top);
         EXPECT_EQ(ring_text(t.inst), ring);
       }},
      {"resize",
       [&](Turned &t) {
         double w = t.width(t.inst), h = t.height(t.inst);
         replace(t, [&](Instance *c) {
           // The resize mode stretches the copy about its anchor.
           const GraphNode &nw = t.g()->nodes[c->nw_node];
           EXPECT_EQ(resize_instance(c, nw.x, nw.y, 2 * w, 3 * h), 0);
         });
         EXPECT_EQ(t.width(t.inst), 2 * w);
         EXPECT_EQ(t.height(t.inst), 3 * h);
       }},
      {"delete",
       [](Turned &t) {
         delete_instance(t.top, t.inst);
         EXPECT_EQ(t.top->n_instances, 0);
         EXPECT_EQ(t.cell->n_parents, 0);
         t.inst = nullptr;
       }},
  };
  for (int o = 0; o < 8; o++) {
    for (const Op &op : ops) {
      SCOPED_TRACE(std::string(op.what) + " in orientation " + std::to_string(o));
      Turned t(o);
      t.inst->sign = -1;
      ASSERT_TRUE(cell_intact(t.top));
      op.edit(t);
      EXPECT_TRUE(cell_intact(t.top));
      if (t.inst != nullptr) {
        EXPECT_EQ(t.inst->sign, -1);
      }
    }
  }
}

// The box is stretched from its anchor to the new one, pins with it; the
// new box may lie west or north of the old anchor, never mirrored.
TEST(ResizeInstance, MapsTheRingIntoTheNewBox) {
  struct Case {
    double x, y, w, h;          // the new box
    double pin_x, pin_y;        // the north pin, at 0.25 on the old box
    double ne_x, ne_y;          // the north-east corner
  } cases[] = {
      {0.2, 0.2, 0.2, 0.1, 0.3, 0.2, 0.4, 0.2},    // wider, same anchor
      {0.1, 0.2, 0.1, 0.1, 0.15, 0.2, 0.2, 0.2},   // the box west of the old anchor
      {0.2, 0.05, 0.1, 0.3, 0.25, 0.05, 0.3, 0.05}, // taller, north of it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x + c.y + c.w + c.h);
    Treenode *cell = make_cell("sub", TN_SCHEMATIC, {{DIR_NORTH, 0.5, "N0"}}, 0.1, 0.1);
    Treenode *top = create_schematic("top");
    Instance *inst = place_instance(top->graph, cell, 0.2, 0.2);
    ASSERT_EQ(resize_instance(inst, c.x, c.y, c.w, c.h), 0);
    const Graph *g = top->graph;
    const GraphNode &pin = g->nodes[node_named(g, "N0")];
    const GraphNode &nw = g->nodes[inst->nw_node], &se = g->nodes[inst->se_node];
    const GraphNode &ne = g->nodes[get_gn_neighbour(g, inst->se_node, DIR_NORTH)];
    EXPECT_NEAR(nw.x, c.x, 1e-12);
    EXPECT_NEAR(nw.y, c.y, 1e-12);
    EXPECT_NEAR(se.x, c.x + c.w, 1e-12);
    EXPECT_NEAR(se.y, c.y + c.h, 1e-12);
    EXPECT_NEAR(pin.x, c.pin_x, 1e-12);
    EXPECT_NEAR(pin.y, c.pin_y, 1e-12);
    EXPECT_NEAR(ne.x, c.ne_x, 1e-12);
    EXPECT_NEAR(ne.y, c.ne_y, 1e-12);
    EXPECT_TRUE(cell_intact(top));
    destroy_test_cell(top);
    destroy_test_cell(cell);
  }
}

// A box without width or height is never made, and one is never stretched.
TEST(ResizeInstance, RefusesEmptyBoxes) {
  Treenode *cell = make_cell("sub", TN_SCHEMATIC, {}, 0.1, 0.1);
  Treenode *top = create_schematic("top");
  Instance *inst = place_instance(top->graph, cell, 0.2, 0.2);
  const std::string ring = ring_text(inst);
  for (double w : {0.0, -0.1})
    EXPECT_EQ(resize_instance(inst, 0.2, 0.2, w, 0.1), -1);
  EXPECT_EQ(resize_instance(inst, 0.2, 0.2, 0.1, 0.0), -1);
  EXPECT_EQ(ring_text(inst), ring);
  EXPECT_EQ(top->graph->nodes[inst->nw_node].x, 0.2);
  // An instance whose box a file gave no width cannot be stretched.
  top->graph->nodes[inst->se_node].x = 0.2;
  top->graph->nodes[get_gn_neighbour(top->graph, inst->se_node, DIR_NORTH)].x = 0.2;
  EXPECT_EQ(resize_instance(inst, 0.2, 0.2, 0.3, 0.3), -1);
  EXPECT_EQ(resize_instance(nullptr, 0, 0, 1, 1), -1);
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

// Only the copy's own nodes move.
TEST(MoveInstance, MovesOnlyItsOwnNodes) {
  Turned t(0);
  Instance *copy = copy_instance(t.top, t.inst);
  const std::string ring = ring_text(t.inst);
  move_instance(copy, 500, 20);
  EXPECT_EQ(t.g()->nodes[t.inst->nw_node].x, 200);
  EXPECT_EQ(ring_text(t.inst), ring);
  EXPECT_EQ(ring_text(copy), ring);
  EXPECT_TRUE(cell_intact(t.top));
  move_instance(nullptr, 0, 0);
}

TEST(InstanceEdits, PinOnParameterisedOutline) {
  for (int type : {TN_BASIC, TN_SCHEMATIC, TN_PARAMETERISED}) {
    Treenode *cell = make_cell("sub", type, FOUR_SIDES);
    Treenode *top = create_schematic("top");
    place_instance(top->graph, cell, 0, 0);
    for (const Conn &c : FOUR_SIDES)
      EXPECT_EQ(is_pin_on_parcell_outline(top->graph, node_named(top->graph, c.label)),
                type == TN_PARAMETERISED)
          << type << " " << c.label;
    EXPECT_EQ(is_pin_on_parcell_outline(top->graph, 0), 0);   // a frame corner
    EXPECT_EQ(is_pin_on_parcell_outline(top->graph, -1), 0);
    destroy_test_cell(top);
    destroy_test_cell(cell);
  }
}

TEST(SetTreenodeSize, FiftyUnitsPerConnectorPosition) {
  struct Case {
    std::vector<Conn> conns;
    double width, height;
  };
  const Case cases[] = {
      {{}, 150, 100},
      {{{DIR_NORTH, 0.2, "a"}, {DIR_NORTH, 0.4, "b"}, {DIR_NORTH, 0.6, "c"}, {DIR_SOUTH, 0.5, "d"}},
       200, 100},
      {{{DIR_WEST, 0.2, "a"}, {DIR_WEST, 0.4, "b"}, {DIR_WEST, 0.6, "c"}, {DIR_WEST, 0.8, "d"},
        {DIR_EAST, 0.3, "e", 0x4000}, {DIR_EAST, 0.6, "f"}},
       150, 250},
  };
  for (const Case &k : cases) {
    Treenode *cell = make_cell("sub", TN_SCHEMATIC, k.conns, 0, 0);
    set_treenode_size(cell);
    EXPECT_EQ(cell->width, k.width);
    EXPECT_EQ(cell->height, k.height);
    destroy_test_cell(cell);
  }
  set_treenode_size(nullptr);
}
