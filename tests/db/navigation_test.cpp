/*
 * Checks the graph walks over a cell's frame: stepping between nodes by direction, visiting border
 * connectors and instance pins in side order, summing side widths from wire width texts, and
 * rotating link masks and edge slots. Each test builds a fresh cell or a PinnedBox instance, adds
 * connectors, pins and wires through the builder helpers, and checks cell_intact where the layout
 * must be sound before querying. Several tests corrupt nodes or edges on purpose to show that the
 * walks return -1 or stop instead of looping or reading outside the arrays. Callbacks record
 * visits in the shared g_visited, which each test clears before a walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/graph_check.h"
#include "db/navigation.h"
#include "db/records.h"
#include "tests/support/graph_builder.h"

namespace {

using Cell = TestCell;

// A connector to create: its side as a direction index and its position t along that side, used as
// input rows for the order table.
struct Spot {
  int side;
  double t;
};

// Shared by every walk through record_visit and never emptied automatically, so each test clears
// it before calling for_each_bn.
std::vector<int> g_visited;
// Callback for for_each_bn: ignores the graph and appends the visited node, so the vector holds
// the visit order.
void record_visit(Graph *, int n) { g_visited.push_back(n); }

}  // namespace

// In a fresh cell nodes 0 to 3 are the frame corners: node 0 steps east to 1 and south to 3, node
// 2 west to 3 and north to 1. Directions leaving the frame, direction values outside 0..3,
// negative or past-the-end nodes and free records all give -1.
TEST(Neighbour, StepsAlongTheFrame) {
  Cell c;
  struct Case {
    int n, d, want;
  };
  const Case cases[] = {
      {0, DIR_EAST, 1}, {0, DIR_SOUTH, 3}, {0, DIR_NORTH, -1}, {0, DIR_WEST, -1},
      {2, DIR_WEST, 3}, {2, DIR_NORTH, 1}, {1, DIR_WEST, 0},   {3, DIR_NORTH, 0},
      {0, 4, -1},       {0, -1, -1},       {-1, DIR_EAST, -1}, {c.g()->n_nodes, DIR_EAST, -1},
      {5, DIR_EAST, -1},  // a free record has no links
  };
  for (const Case &k : cases)
    EXPECT_EQ(get_gn_neighbour(c.g(), k.n, k.d), k.want) << k.n << " dir " << k.d;
  // A null graph is refused with -1 as well.
  EXPECT_EQ(get_gn_neighbour(nullptr, 0, DIR_EAST), -1);
}

// Connectors come north west-to-east, east north-to-south, west
// north-to-south, south west-to-east, however they were made.
TEST(Connectors, OrderTable) {
  struct Case {
    const char *what;
    std::vector<Spot> made;    // in creation (table) order
    std::vector<int> order;    // indices into made, in connector order
  };
  // Trace of the first row: north gets 6 (t 0.3) then 2 (0.7), east 7 (0.2) then 3 (0.6), west 5
  // (0.4) then 1 (0.8), south 4 (0.5) then 0 (0.9). Along each side connectors go by rising t,
  // whatever order they were made in.
  const Case cases[] = {
      {"all sides, scrambled",
       {{DIR_SOUTH, 0.9}, {DIR_WEST, 0.8}, {DIR_NORTH, 0.7}, {DIR_EAST, 0.6},
        {DIR_SOUTH, 0.5}, {DIR_WEST, 0.4}, {DIR_NORTH, 0.3}, {DIR_EAST, 0.2}},
       {6, 2, 7, 3, 5, 1, 4, 0}},
      {"one per side", {{DIR_WEST, 0.5}, {DIR_SOUTH, 0.5}, {DIR_EAST, 0.5}, {DIR_NORTH, 0.5}},
       {3, 2, 0, 1}},
      {"west and south only", {{DIR_SOUTH, 0.2}, {DIR_WEST, 0.7}, {DIR_SOUTH, 0.6}, {DIR_WEST, 0.3}},
       {3, 1, 0, 2}},
      {"north and east only", {{DIR_EAST, 0.4}, {DIR_NORTH, 0.6}, {DIR_NORTH, 0.1}}, {2, 1, 0}},
      {"south only", {{DIR_SOUTH, 0.8}, {DIR_SOUTH, 0.1}}, {1, 0}},
      {"east and west", {{DIR_WEST, 0.1}, {DIR_EAST, 0.9}}, {1, 0}},
      {"single", {{DIR_WEST, 0.5}}, {0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Cell c;
    std::vector<int> nodes;
    // nodes keeps creation order, so the index lists in order can be mapped back to node indices.
    for (const Spot &s : k.made) nodes.push_back(add_connector(c.tn, s.side, s.t));
    ASSERT_TRUE(cell_intact(c.tn));
    std::vector<int> want;
    for (int i : k.order) want.push_back(nodes[i]);

    EXPECT_EQ(get_first_bn(c.tn), want.front());
    // get_next_bn wraps, so the last connector's successor is the first, hence the modulo; the
    // side check runs over creation order, independent of the walk.
    for (size_t i = 0; i < want.size(); i++) {
      EXPECT_EQ(get_next_bn(c.g(), want[i]), want[(i + 1) % want.size()]) << "after " << i;
      EXPECT_EQ(get_bn_side(c.g(), nodes[i]), k.made[i].side) << "connector " << i;
    }
    g_visited.clear();
    // for_each_bn returns 0 when it found connectors and must visit them in exactly the
    // get_next_bn order.
    EXPECT_EQ(for_each_bn(c.tn, record_visit), 0);
    EXPECT_EQ(g_visited, want);
  }
}

// A fresh cell has no connectors: first is -1, for_each_bn returns -1 without calling back, and
// corners (0, 2), a free record (5) and out-of-range indices are not connectors to any query.
TEST(Connectors, NoneOrNotAConnector) {
  Cell c;
  EXPECT_EQ(get_first_bn(c.tn), -1);
  g_visited.clear();
  EXPECT_EQ(for_each_bn(c.tn, record_visit), -1);
  EXPECT_TRUE(g_visited.empty());
  for (int n : {0, 2, 5, -1, 99}) {
    EXPECT_EQ(get_next_bn(c.g(), n), -1) << n;
    EXPECT_EQ(get_bn_side(c.g(), n), -1) << n;
    EXPECT_EQ(get_bn_wire(c.g(), n), -1) << n;
  }
  EXPECT_EQ(get_first_bn(nullptr), -1);
}

// Width texts are read by their leading digits: on the west side 4 from "4" and 8 from "8bus" sum
// to 12, while the connector of kind 0x4000 with width 16 is left out as not a signal kind. A side
// with no connectors reads 0, direction 4 reads -1.
TEST(Connectors, WiresAndSideWidths) {
  Cell c;
  Graph *g = c.g();
  int n1 = add_connector(c.tn, DIR_WEST, 0.2);
  int n2 = add_connector(c.tn, DIR_WEST, 0.4, GN_BORDER_OUT);
  int n3 = add_connector(c.tn, DIR_WEST, 0.6, 0x4000);  // not a signal kind
  int n4 = add_connector(c.tn, DIR_NORTH, 0.5);
  int e1 = add_wire_from(g, n1, DIR_EAST, 0.1, "4");
  add_wire_from(g, n2, DIR_EAST, 0.1, "8bus");
  add_wire_from(g, n3, DIR_EAST, 0.1, "16");
  int e4 = add_wire_from(g, n4, DIR_SOUTH, 0.1, "2");
  ASSERT_TRUE(cell_intact(c.tn));
  EXPECT_EQ(get_bn_wire(g, n1), e1);
  EXPECT_EQ(get_bn_wire(g, n4), e4);
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_WEST), 12);
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_NORTH), 2);
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_EAST), 0);
  EXPECT_EQ(get_bn_side_width(c.tn, 4), -1);
  c.tn->type = TN_BASIC;  // a basic cell counts its signal connectors
  // A basic cell counts connectors instead of summing widths: of the three west connectors only
  // the default and GN_BORDER_OUT ones count, giving 2.
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_WEST), 2);
  c.tn->type = TN_SCHEMATIC;
  // A width text of "-1" on the only north wire makes the whole side read -1.
  set_ge_width(g, e4, "-1");
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_NORTH), -1);
}

// A signal connector without a wire has no width to add: the side reads as
// missing (-1) rather than indexing edge -1.
TEST(Connectors, UnwiredConnectorGivesMissingWidth) {
  Cell c;
  add_connector(c.tn, DIR_EAST, 0.5);
  EXPECT_EQ(get_bn_wire(c.g(), get_first_bn(c.tn)), -1);
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_EAST), -1);
  // Only the side holding the unwired connector is affected; the empty west side still reads 0.
  EXPECT_EQ(get_bn_side_width(c.tn, DIR_WEST), 0);
}

namespace {
// An instance with pins on all sides, made in a scrambled order.
struct PinnedBox {
  // The enclosing cell; the instance and all its pins live in this cell's graph.
  Cell owner{"top"};
  Instance *inst;
  std::vector<int> order;  // pins in pin order
  PinnedBox() {
    // The box spans x 0.2 to 0.6 and y 0.2 to 0.8, with y growing southwards; pins follow in
    // scrambled order, each at position t along its side.
    inst = add_box(owner.tn, nullptr, 0.2, 0.2, 0.6, 0.8);
    int s2 = add_pin(inst, DIR_SOUTH, 0.5);
    int w1 = add_pin(inst, DIR_WEST, 0.7);
    int n2 = add_pin(inst, DIR_NORTH, 0.5);
    int e1 = add_pin(inst, DIR_EAST, 0.3);
    int w0 = add_pin(inst, DIR_WEST, 0.4);
    int n1 = add_pin(inst, DIR_NORTH, 0.3);
    int s1 = add_pin(inst, DIR_SOUTH, 0.3);
    // Pin order matches connector order, north, east, west, south, each by rising t: n1 (0.3)
    // before n2 (0.5), w0 (0.4) before w1 (0.7).
    order = {n1, n2, e1, w0, w1, s1, s2};
  }
  Graph *g() const { return owner.g(); }
};
}  // namespace

// Next and previous wrap around the ring of seven pins; (i + k - 1) % k avoids an unsigned
// underflow at i = 0. The pin number is the position in pin order.
TEST(Pins, OrderBothWays) {
  PinnedBox b;
  ASSERT_TRUE(cell_intact(b.owner.tn));
  const std::vector<int> &o = b.order;
  size_t k = o.size();
  EXPECT_EQ(get_first_pin(b.inst), o[0]);
  for (size_t i = 0; i < k; i++) {
    EXPECT_EQ(get_gn_next_pin(b.g(), o[i]), o[(i + 1) % k]) << i;
    EXPECT_EQ(get_gn_prev_pin(b.g(), o[i]), o[(i + k - 1) % k]) << i;
    EXPECT_EQ(get_pin_number(b.g(), o[i]), static_cast<int>(i));
  }
  // Side indices 0..3 are north, east, south, west, so west pins read 3 and south pins 2 even
  // though west comes before south in pin order.
  const int sides[] = {0, 0, 1, 3, 3, 2, 2};
  for (size_t i = 0; i < k; i++) EXPECT_EQ(get_pin_side(b.g(), o[i]), sides[i]) << i;
}

// Before any pin get_first_pin gives -1; with one pin, next and previous both return that pin and
// its number is 0.
TEST(Pins, SinglePinIsItsOwnNeighbour) {
  Cell owner("top");
  Instance *inst = add_box(owner.tn, nullptr, 0.2, 0.2, 0.4, 0.4);
  EXPECT_EQ(get_first_pin(inst), -1);
  int p = add_pin(inst, DIR_SOUTH, 0.3);
  EXPECT_EQ(get_first_pin(inst), p);
  EXPECT_EQ(get_gn_next_pin(owner.g(), p), p);
  EXPECT_EQ(get_gn_prev_pin(owner.g(), p), p);
  EXPECT_EQ(get_pin_number(owner.g(), p), 0);
  // Corners, frame nodes and free records are not pins.
  for (int n : {inst->nw_node, inst->se_node, 0, 9, -1}) {
    EXPECT_EQ(get_gn_next_pin(owner.g(), n), -1) << n;
    EXPECT_EQ(get_gn_prev_pin(owner.g(), n), -1) << n;
    EXPECT_EQ(get_pin_side(owner.g(), n), -1) << n;
    EXPECT_EQ(get_pin_number(owner.g(), n), -1) << n;
  }
}

// The side test runs north, south, west, east with a 5e-9 tolerance, so a
// pin at a corner position counts as north or south.
TEST(Pins, SideTolerance) {
  Cell owner("top");
  Instance *inst = add_box(owner.tn, nullptr, 0.2, 0.2, 0.6, 0.8);
  int p = add_pin(inst, DIR_EAST, 0.5);
  // v refers into the node array, so each case moves the same pin before asking its side.
  GraphNode &v = owner.g()->nodes[p];
  struct Case {
    double x, y;
    int side;
  };
  // 0.8 - 5e-9 + 1e-12 lies just inside the tolerance above the south edge, while 0.6 - 6e-9 lies
  // just outside it from the east edge and 0.4 is interior, both giving -1.
  const Case cases[] = {
      {0.6, 0.2, DIR_NORTH},        // north-east corner position
      {0.6, 0.8, DIR_SOUTH},        // south-east corner position
      {0.6, 0.2 + 4e-9, DIR_NORTH}, {0.6, 0.8 - 5e-9 + 1e-12, DIR_SOUTH},
      {0.6 - 4e-9, 0.5, DIR_EAST},  {0.2 + 4e-9, 0.5, DIR_WEST},
      {0.6 - 6e-9, 0.5, -1},        {0.4, 0.5, -1},
  };
  for (const Case &k : cases) {
    v.x = k.x;
    v.y = k.y;
    EXPECT_EQ(get_pin_side(owner.g(), p), k.side) << k.x << "," << k.y;
  }
}

TEST(Pins, OutlineRingIsClockwise) {
  PinnedBox b;
  const Graph *g = b.g();
  std::vector<int> ring;
  int n = b.inst->nw_node;
  // Capped at 20 steps so a broken ring fails the test instead of hanging; the walk stops on
  // returning to the north-west corner or on -1.
  for (int i = 0; i < 20; i++) {
    ring.push_back(n);
    n = get_outline_next_gn(g, n);
    if (n == b.inst->nw_node || n < 0) break;
  }
  // Getting back to the start shows the outline closes.
  EXPECT_EQ(n, b.inst->nw_node);
  ASSERT_EQ(ring.size(), 11u);  // four corners and seven pins
  // Clockwise: x grows along the north side, y along the east side, then
  // x falls along the south side and y along the west side.
  std::string path;
  // Corners have no side and are written c; pins write N, E, S or W from their side index.
  for (int v : ring) {
    int s = get_pin_side(g, v);
    path += s < 0 ? 'c' : "NESW"[s];
  }
  // North-west corner, two north pins, north-east corner, the east pin, south-east corner, two
  // south pins, south-west corner, two west pins.
  EXPECT_EQ(path, "cNNcEcSScWW");
  EXPECT_EQ(get_outline_next_gn(g, -1), -1);
}

TEST(Pins, BrokenOutlineEndsWithMessage) {
  PinnedBox b;
  Graph *g = b.g();
  // order[2] is e1, the only east pin.
  int e1 = b.order[2];
  // Cut the east side below its pin: the walk finds no way on.
  g->nodes[e1].links &= static_cast<uint8_t>(~LINK_SOUTH);
  // Both the link bit and the edge slot are cleared, so neither leads southwards from the pin.
  g->nodes[e1].edge[DIR_SOUTH] = -1;
  // Besides the -1 result the failure is printed on stdout, which is captured and compared word
  // for word.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_gn_next_pin(g, e1), -1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "error in get_gn_next_pin: next_gn = -1 fuer akt_gn = " + std::to_string(e1) + "\n");

  // A pin off its box has no side.
  int n1 = b.order[0];
  // Moving the pin into the box interior leaves it without a side; both walks then refuse, each
  // printing its own message.
  g->nodes[n1].y = 0.5;
  g->nodes[n1].x = 0.4;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_gn_next_pin(g, n1), -1);
  EXPECT_EQ(get_gn_prev_pin(g, n1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "error in get_gn_next_pin: akt_side is -1\nerror in get_gn_prev_pin: akt_side is -1\n");
}

// Bad files can make rings and edge indices point anywhere: the walks stay
// inside the arrays and end.
TEST(Walks, BrokenGraphsEnd) {
  struct Case {
    const char *what;
    void (*breakit)(Graph *, int connector);
  };
  // Each case corrupts the east edge of the north connector a: an edge index outside the edge
  // array, a far end past the node array, an edge leading back to a, or one leading to the last
  // node, free in a fresh cell.
  const Case cases[] = {
      {"edge slot past the array", [](Graph *g, int n) { g->nodes[n].edge[DIR_EAST] = 9999; }},
      {"negative edge slot", [](Graph *g, int n) { g->nodes[n].edge[DIR_EAST] = -5; }},
      {"edge end past the array",
       [](Graph *g, int n) { g->edges[g->nodes[n].edge[DIR_EAST]].to = 12345; }},
      {"edge loops back",
       [](Graph *g, int n) { g->edges[g->nodes[n].edge[DIR_EAST]].to = n; }},
      {"edge leads to a free record",
       [](Graph *g, int n) { g->edges[g->nodes[n].edge[DIR_EAST]].to = g->n_nodes - 1; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Cell c;
    int a = add_connector(c.tn, DIR_NORTH, 0.5);
    int b = add_connector(c.tn, DIR_SOUTH, 0.5);
    k.breakit(c.g(), a);
    EXPECT_EQ(get_first_bn(c.tn), a);
    int next = get_next_bn(c.g(), a);
    // Whatever the corruption, the successor is -1 or one of the two real connectors.
    EXPECT_TRUE(next == -1 || next == a || next == b) << next;
    g_visited.clear();
    for_each_bn(c.tn, record_visit);
    // The visit count stays within the node count, so the walk ended.
    EXPECT_LE(g_visited.size(), static_cast<size_t>(c.g()->n_nodes));
    // Results are not checked here; these calls only have to return.
    get_bn_side(c.g(), a);
    get_bn_side_width(c.tn, DIR_NORTH);
  }
}

TEST(Walks, FrameCycleWithoutCornerEnds) {
  // A connector whose frame edges lead only to each other never reaches a
  // corner: side and successor queries give up instead of spinning.
  Cell c;
  Graph *g = c.g();
  int a = add_connector(c.tn, DIR_WEST, 0.3);
  int b = add_connector(c.tn, DIR_WEST, 0.6);
  // b's south edge is made to end at a and a's north edge to start at b, so following the west
  // side from either connector never reaches a corner.
  int e = g->nodes[b].edge[DIR_SOUTH];
  g->edges[e].to = a;
  g->edges[g->nodes[a].edge[DIR_NORTH]].from = b;
  EXPECT_EQ(get_bn_side(g, a), -1);
  EXPECT_EQ(get_next_bn(g, a), -1);
  // The first connector is still reported although its side is unknown.
  EXPECT_EQ(get_first_bn(c.tn), a);
}

TEST(Pins, SideWidthFollowsOrientation) {
  Cell owner("top");
  Instance *inst = add_box(owner.tn, nullptr, 0.2, 0.2, 0.6, 0.8);
  Graph *g = owner.g();
  // Placed sides carry widths 1 (north), 2 (east), 4 (south), 8 (west).
  const double t[4] = {0.4, 0.5, 0.4, 0.5};
  const char *width[4] = {"1", "2", "4", "8"};
  for (int s = 0; s < 4; s++) {
    int p = add_pin(inst, s, t[s], s == 1 ? GN_PIN_OUT : GN_PIN_IN);
    add_wire_from(g, p, s, 0.05, width[s]);
  }
  add_pin(inst, DIR_NORTH, 0.3, 0x10);  // not a signal pin: not counted
  ASSERT_TRUE(cell_intact(owner.tn));
  const int placed_width[4] = {1, 2, 4, 8};
  // For each of the eight orientations, viewed side s must show the width of placed side
  // orient_side_tab[o][s].
  for (int o = 0; o < 8; o++) {
    inst->orientation = static_cast<int8_t>(o);
    for (int s = 0; s < 4; s++)
      EXPECT_EQ(get_pin_side_width(inst, s), placed_width[orient_side_tab[o][s]])
          << "orientation " << o << " side " << s;
  }
  inst->orientation = 1;
  EXPECT_EQ(get_pin_side_width(inst, DIR_NORTH), 2);  // the east side shows it
  // Orientation 9 lies past the eight table rows and side 4 outside 0..3; both give -1.
  inst->orientation = 9;
  EXPECT_EQ(get_pin_side_width(inst, 0), -1);
  inst->orientation = 0;
  EXPECT_EQ(get_pin_side_width(inst, 4), -1);
}

TEST(Pins, SideWidthOfBasicCellsAndMissingWires) {
  Cell basic("nand");
  basic.tn->type = TN_BASIC;
  Cell owner("top");
  Instance *inst = add_box(owner.tn, basic.tn, 0.2, 0.2, 0.6, 0.8);
  EXPECT_EQ(get_pin_side_width(inst, DIR_WEST), 0);  // no pins yet
  add_pin(inst, DIR_WEST, 0.3);
  add_pin(inst, DIR_WEST, 0.5, GN_PIN_OUT);
  add_pin(inst, DIR_WEST, 0.7);
  // For an instance of a basic cell the width is the count of signal pins on the side: two inputs
  // and an output on the west give 3.
  EXPECT_EQ(get_pin_side_width(inst, DIR_WEST), 3);
  EXPECT_EQ(get_pin_side_width(inst, DIR_EAST), 0);
  // The same pins on a schematic's instance have no wire: missing width.
  basic.tn->type = TN_SCHEMATIC;
  EXPECT_EQ(get_pin_side_width(inst, DIR_WEST), -1);
  // The owner is destroyed by hand and its pointer cleared while basic is still alive.
  destroy_test_cell(owner.tn);
  owner.tn = nullptr;
}

// Link bits are north 1, east 2, south 4, west 8; rotating left moves each bit one direction
// clockwise, so 6 (east, south) becomes 12 (south, west) and 8 (west) becomes 1 (north). Bits
// above the low four are dropped, so 0xf6 gives 12 and rotating right returns only k[0] & 15.
TEST(Rotation, LinkMasksAndEdgeSlots) {
  Cell c;
  Graph *g = c.g();
  int n = create_gn(g);
  g->nodes[n].flags = GN_WIRE;
  const int left[][2] = {{6, 12}, {12, 9}, {9, 3}, {3, 6}, {5, 10}, {10, 5}, {15, 15}, {1, 2}, {8, 1}, {0xf6, 12}};
  for (auto &k : left) {
    g->nodes[n].links = static_cast<uint8_t>(k[0]);
    rotate_gn_links_left(g, n);
    EXPECT_EQ(g->nodes[n].links, k[1]) << k[0];
    rotate_gn_links_right(g, n);
    EXPECT_EQ(g->nodes[n].links, k[0] & 15) << k[0];
  }
  int *e = g->nodes[n].edge;
  e[0] = 10, e[1] = 11, e[2] = 12, e[3] = 13;
  // Slot contents move the same way: north's edge goes to east, east's to south, south's to west,
  // west's to north.
  rotate_gn_edges(g, n);
  EXPECT_EQ(e[DIR_EAST], 10);
  EXPECT_EQ(e[DIR_SOUTH], 11);
  EXPECT_EQ(e[DIR_WEST], 12);
  EXPECT_EQ(e[DIR_NORTH], 13);
  rotate_gn_links_left(g, -1);  // ignored
  // An index past the node array is ignored as well.
  rotate_gn_edges(g, 999);
}

// A null graph gives -1; only nodes flagged GN_COMMENT or GN_EQUATION count, so the GN_WIRE node
// and the cell's frame and free records add nothing.
TEST(Counts, CommentsAndEquations) {
  EXPECT_EQ(count_comments(nullptr), -1);
  EXPECT_EQ(count_equations(nullptr), -1);
  Cell c;
  EXPECT_EQ(count_comments(c.g()), 0);
  EXPECT_EQ(count_equations(c.g()), 0);
  for (uint32_t f : {GN_COMMENT, GN_COMMENT, GN_EQUATION, GN_WIRE}) {
    int n = create_gn(c.g());
    c.g()->nodes[n].flags = f;
  }
  EXPECT_EQ(count_comments(c.g()), 2);
  EXPECT_EQ(count_equations(c.g()), 1);
}

// For every orientation, side_rotation_table undoes orient_side_tab: a side mapped through one and
// back gives itself.
TEST(OrientationTables, InverseOfEachOther) {
  for (int o = 0; o < 8; o++)
    for (int s = 0; s < 4; s++)
      EXPECT_EQ(side_rotation_table[o][orient_side_tab[o][s]], s) << o << "," << s;
}

TEST(WidthText, LeadingDigits) {
  struct Case {
    const char *text;
    int value;
  };
  // A leading space and minus sign are accepted, text without leading digits reads 0, a value past
  // int range saturates at 2147483647, and a null text gives -1.
  const Case cases[] = {{"4", 4},   {"16bus", 16}, {"vdd", 0},         {"", 0},
                        {"-1", -1}, {" 3", 3},     {"99999999999", 2147483647}, {nullptr, -1}};
  for (const Case &k : cases) EXPECT_EQ(width_text_value(k.text), k.value) << (k.text ? k.text : "NULL");
}
