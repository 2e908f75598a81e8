// Bus names of connectors and pins, bus ranges and the connector matcher.
#include "db/bus_naming.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "db/instance_edits.h"
#include "db/navigation.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

namespace {

std::string name_of(const Graph *g, int n) { return g->nodes[n].name; }

// A connector of the cell to be instantiated: its side, place, label and the
// width of the wire attached to it (NULL: none).
struct Conn {
  int side;
  double t;
  const char *label;
  const char *width;
  uint32_t kind = GN_BORDER_IN;
};

// A schematic cell with labelled connectors and their wires; the labels
// follow the connectors into the pins of its instances.
Treenode *make_cell(const char *name, const std::vector<Conn> &conns) {
  Treenode *tn = create_schematic(name);
  for (const Conn &c : conns) {
    int n = add_connector(tn, c.side, c.t, c.kind, c.label);
    if (c.width != nullptr) add_wire_from(tn->graph, n, (c.side + 2) % 4, 0.1, c.width);
  }
  tn->width = 0.25;
  tn->height = 0.25;
  return tn;
}

// Node of every labelled node of a graph.
std::map<std::string, int> by_label(const Graph *g) {
  std::map<std::string, int> m;
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE) m[g->nodes[n].name] = n;
  return m;
}

void name_all_sides(Instance *inst) {
  for (int side = 0; side < 4; side++) name_side_pins(inst, side);
}

}  // namespace

// Every letter is the cell side that orientation o brings to placed side p.
TEST(BusNaming, LetterTableAgreesWithTheOrientationTable) {
  for (int o = 0; o < 8; o++)
    for (int p = 0; p < 4; p++)
      EXPECT_EQ(side_letter_tab[p][o], "nesw"[side_rotation_table[o][p]]) << o << " " << p;
}

// One cell with two or three connectors on each of its sides. Its
// connectors are named from the frame; an instance of it in each of the
// eight orientations, wired pin by pin as wide as the connector's wire, gets
// on every pin the name of the connector it stands for, on the placed side
// that orientation brings it to.
TEST(BusNaming, ConnectorsAndPinsInAllEightOrientations) {
  const std::vector<Conn> conns = {
      {DIR_NORTH, 0.3, "N0", "4"},  {DIR_NORTH, 0.7, "N1", "n"}, {DIR_EAST, 0.4, "E0", "2"},
      {DIR_EAST, 0.6, "E1", "p"},   {DIR_SOUTH, 0.2, "S0", "m"}, {DIR_SOUTH, 0.6, "S1", "3"},
      {DIR_WEST, 0.25, "W0", "1"},  {DIR_WEST, 0.5, "W1", "8"},  {DIR_WEST, 0.75, "W2", "k+1"},
  };
  struct Row {
    const char *label;
    const char *name;    // of the connector, and of each pin made from it
    const char *placed;  // placed side of the pin in orientations 0 to 7
  };
  const Row table[] = {
      {"N0", "n[0,0+4-1]", "neswswne"},
      {"N1", "n[0+4,0+4+n-1]", "neswswne"},
      {"E0", "e[0,0+2-1]", "eswneswn"},
      {"E1", "e[0+2,0+2+p-1]", "eswneswn"},
      {"S0", "s[0,0+m-1]", "swnenesw"},
      {"S1", "s[0+m,0+m+3-1]", "swnenesw"},
      {"W0", "w[0,0+1-1]", "wneswnes"},
      {"W1", "w[0+1,0+1+8-1]", "wneswnes"},
      {"W2", "w[0+1+8,0+1+8+k+1-1]", "wneswnes"},
  };
  Treenode *cell = make_cell("sub", conns);
  std::map<std::string, int> conn = by_label(cell->graph);
  for (int o = 0; o < 8; o++) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    Treenode *top = create_schematic("top");
    Instance *inst = place_instance(top->graph, cell, 0.5, 0.5);
    ASSERT_NE(inst, nullptr);
    for (int k = 0; k < o; k++) turn_instance(inst);
    ASSERT_EQ(inst->orientation, o);
    std::map<std::string, int> pin = by_label(top->graph);
    for (size_t c = 0; c < conns.size(); c++) {
      int p = pin[conns[c].label];
      add_wire_from(top->graph, p, get_pin_side(top->graph, p), 0.05, conns[c].width);
    }
    name_all_sides(inst);
    for (const Row &r : table) {
      int p = pin[r.label];
      EXPECT_EQ(name_of(top->graph, p), r.name) << r.label;
      EXPECT_EQ("nesw"[get_pin_side(top->graph, p)], r.placed[o]) << r.label;
    }
    EXPECT_TRUE(cell_intact(top));
    destroy_test_cell(top);
  }
  name_bns(cell);
  for (const Row &r : table) EXPECT_EQ(name_of(cell->graph, conn[r.label]), r.name) << r.label;
  EXPECT_TRUE(cell_intact(cell));
  destroy_test_cell(cell);
}

// A right turn puts the cell's west side on top, numbered from its east end.
TEST(BusNaming, RightTurnNamesTheTopFromTheEast) {
  Treenode *cell = make_cell("sub", {{DIR_WEST, 0.3, "a", "4"}, {DIR_WEST, 0.6, "b", "n"}});
  Treenode *top = create_schematic("top");
  Instance *inst = place_instance(top->graph, cell, 0.5, 0.5);
  turn_instance(inst);
  std::map<std::string, int> pin = by_label(top->graph);
  for (const char *l : {"a", "b"}) add_wire_from(top->graph, pin[l], DIR_NORTH, 0.05, *l == 'a' ? "4" : "n");
  name_side_pins(inst, DIR_NORTH);
  EXPECT_EQ(name_of(top->graph, pin["a"]), "w[0,0+4-1]");
  EXPECT_EQ(name_of(top->graph, pin["b"]), "w[0+4,0+4+n-1]");
  EXPECT_GT(top->graph->nodes[pin["a"]].x, top->graph->nodes[pin["b"]].x);
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

// Only signal pins are named and count; a side that starts with another kind
// of pin, or with its corner, gets no names; a connector or pin without a
// wire counts one bit.
TEST(BusNaming, PinKindsEmptySidesAndUnwiredPins) {
  const uint32_t SPECIAL = 0x2000;  // connector kind 8, a pin of kind 8
  Treenode *cell = make_cell("sub", {{DIR_NORTH, 0.2, "a", "2"},
                                     {DIR_NORTH, 0.4, "x", "9", SPECIAL},
                                     {DIR_NORTH, 0.6, "b", nullptr},
                                     {DIR_NORTH, 0.8, "c", "4"},
                                     {DIR_SOUTH, 0.3, "y", "1", SPECIAL},
                                     {DIR_SOUTH, 0.6, "d", "4"}});
  std::map<std::string, int> conn = by_label(cell->graph);
  Treenode *top = create_schematic("top");
  Instance *inst = place_instance(top->graph, cell, 0.5, 0.5);
  name_bns(cell);  // connectors of every kind are named and count
  EXPECT_EQ(name_of(cell->graph, conn["b"]), "n[0+2+9,0+2+9+1-1]");
  EXPECT_EQ(name_of(cell->graph, conn["c"]), "n[0+2+9+1,0+2+9+1+4-1]");
  std::map<std::string, int> pin = by_label(top->graph);
  add_wire_from(top->graph, pin["a"], DIR_NORTH, 0.05, "2");
  add_wire_from(top->graph, pin["c"], DIR_NORTH, 0.05, "4");
  add_wire_from(top->graph, pin["d"], DIR_SOUTH, 0.05, "4");
  EXPECT_EQ(get_side_first_pin(inst, DIR_NORTH), pin["a"]);
  EXPECT_EQ(get_side_last_pin(inst, DIR_NORTH), pin["c"]);
  EXPECT_EQ(get_side_first_pin(inst, DIR_SOUTH), -1);  // kind 8 comes first
  EXPECT_EQ(get_side_first_pin(inst, DIR_EAST), -1);   // no pins
  EXPECT_EQ(get_side_last_pin(inst, DIR_WEST), -1);
  name_all_sides(inst);
  EXPECT_EQ(name_of(top->graph, pin["a"]), "n[0,0+2-1]");
  EXPECT_EQ(name_of(top->graph, pin["x"]), "x");
  EXPECT_EQ(name_of(top->graph, pin["b"]), "n[0+2,0+2+1-1]");
  EXPECT_EQ(name_of(top->graph, pin["c"]), "n[0+2+1,0+2+1+4-1]");
  EXPECT_EQ(name_of(top->graph, pin["d"]), "d");
  EXPECT_EQ(name_of(top->graph, pin["y"]), "y");
  destroy_test_cell(top);
  destroy_test_cell(cell);
}

TEST(BusNaming, BasicCellAndNothing) {
  Treenode *cell = make_cell("inv", {{DIR_WEST, 0.5, "a", "1"}});
  cell->type = TN_BASIC;
  name_bns(cell);
  EXPECT_EQ(name_of(cell->graph, by_label(cell->graph)["a"]), "a");
  name_bns(nullptr);
  name_side_pins(nullptr, 0);
  EXPECT_EQ(get_side_first_pin(nullptr, 0), -1);
  EXPECT_EQ(get_side_last_pin(nullptr, 2), -1);
  destroy_test_cell(cell);
}

// Many connectors on one side make long offsets: no fixed buffer.
TEST(BusNaming, LongSides) {
  std::vector<Conn> conns;
  std::vector<std::string> labels;
  for (int i = 0; i < 400; i++) labels.push_back("c" + std::to_string(i));
  for (int i = 0; i < 400; i++)
    conns.push_back({DIR_EAST, (i + 1) / 401.0, labels[i].c_str(), "width_of_some_bus"});
  Treenode *cell = make_cell("wide", conns);
  name_bns(cell);
  std::string offset = "0";
  for (int i = 0; i < 399; i++) offset += "+width_of_some_bus";
  EXPECT_EQ(bn_side_offsets[DIR_EAST], offset + "+width_of_some_bus");
  EXPECT_GT(bn_side_offsets[DIR_EAST].size(), 1024u);
  destroy_test_cell(cell);
}

TEST(BusRange, LowAndHigh) {
  struct Case {
    const char *name;
    int low, high;
  };
  const Case cases[] = {
      {"a[3,7]", 3, 7},   {"a[5]", 5, -1},  {"a", -1, -1},          {nullptr, -1, -1},
      {"a[x,y]", 0, 0},   {"a[ 12 , 4]", 12, 4}, {"a[99999999999,1]", 2147483647, 1},
      {"n[0,0]", 0, 0},
  };
  for (const Case &k : cases) {
    EXPECT_EQ(get_bus_low(k.name), k.low) << (k.name ? k.name : "NULL");
    EXPECT_EQ(get_bus_high(k.name), k.high) << (k.name ? k.name : "NULL");
  }
}

TEST(BusMatching, ConnectorsOfThePinsCell) {
  Treenode *cell = make_cell("sub", {{DIR_WEST, 0.2, "n[0,3]", "4"},
                                     {DIR_WEST, 0.5, "n[4,7]", "4"},
                                     {DIR_EAST, 0.5, "clk", "1"}});
  std::map<std::string, int> conn = by_label(cell->graph);
  Treenode *top = create_schematic("top");
  Instance *inst = place_instance(top->graph, cell, 0.5, 0.5);
  int pin = by_label(top->graph)["clk"];
  struct Case {
    const char *pin_name;
    std::vector<int> want;  // count, then nodes
  };
  const Case cases[] = {
      {"n[2,5]", {2, conn["n[0,3]"], conn["n[4,7]"]}},
      {"n[4,4]", {1, conn["n[4,7]"]}},
      {"n[8,9]", {}},
      {"clk", {1, conn["clk"]}},
      {"m[0,3]", {}},
      {"n", {}},
  };
  for (const Case &k : cases) {
    set_gn_name(top->graph, pin, k.pin_name);
    int *r = find_matching_bns(top->graph, pin);
    std::vector<int> got;
    if (r != nullptr) got.assign(r, r + r[0] + 1);
    EXPECT_EQ(got, k.want) << k.pin_name;
    free(r);
  }
  inst->descriptor = nullptr;
  EXPECT_EQ(find_matching_bns(top->graph, pin), nullptr);
  EXPECT_EQ(find_matching_bns(top->graph, 0), nullptr);  // a frame corner has no instance
  EXPECT_EQ(find_matching_bns(top->graph, -1), nullptr);
  inst->descriptor = cell;
  destroy_test_cell(top);
  destroy_test_cell(cell);
}
