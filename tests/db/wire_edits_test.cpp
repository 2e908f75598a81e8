// Deleting wires, crossings, edge directions, layers and clipping, with the
// invariant checker after every edit.
#include "db/wire_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/dag_file.h"
#include "db/edge_ends.h"
#include "db/hierarchy.h"
#include "db/instance_edits.h"
#include "db/library.h"
#include "db/navigation.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

namespace {

using Cell = TestCell;

// A node or edge counts as in use unless its flags equal the free marker exactly.
bool in_use(const Graph *g, int n) { return g->nodes[n].flags != GN_FREE; }
bool edge_used(const Graph *g, int e) { return g->edges[e].flags != GE_FREE; }

// Every wire as (from x, from y, to x, to y, name, width, layer), sorted.
using WireKey = std::tuple<double, double, double, double, std::string, std::string, std::string>;
// Ends are recorded by coordinates rather than node indices, so a split followed by a dissolve
// compares equal even when node numbers change. A null layer becomes "-" because a std::string
// cannot be built from a null pointer.
std::vector<WireKey> wires_of(const Graph *g) {
  std::vector<WireKey> v;
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    // Outline and frame edges lack GE_WIRE and are left out.
    if (w.flags == GE_FREE || !(w.flags & GE_WIRE)) continue;
    v.emplace_back(g->nodes[w.from].x, g->nodes[w.from].y, g->nodes[w.to].x, g->nodes[w.to].y,
                   w.name, w.width, w.layer ? w.layer : "-");
  }
  // Sorting makes the comparison independent of edge order.
  std::sort(v.begin(), v.end());
  return v;
}

// A small cell of the kind a schematic could be.
struct Fixture {
  Cell cell{"top"};
  Treenode *basic = nullptr, *param = nullptr;
  // The top cell is destroyed before the pin cells, which its instances use as descriptors.
  // cell.tn is cleared so that nothing later reaches the freed cell through it.
  ~Fixture() {
    destroy_test_cell(cell.tn);
    cell.tn = nullptr;
    destroy_test_cell(basic);
    destroy_test_cell(param);
  }
  Graph *g() const { return cell.g(); }
};

// Builds a 0.2 by 0.2 schematic with an "in" connector mid-west and an "out" connector mid-east.
// The type decides, per the cases below, whether a pin on an instance of it outlives its last
// wire.
Treenode *pin_cell(const char *name, int type) {
  Treenode *tn = create_schematic(name);
  tn->type = type;
  add_connector(tn, DIR_WEST, 0.5, GN_BORDER_IN, "in");
  add_connector(tn, DIR_EAST, 0.5, GN_BORDER_OUT, "out");
  tn->width = 0.2;
  tn->height = 0.2;
  return tn;
}

// Scans every node, returning the first in-use node of inst with that name, or -1 if none matches.
int pin_named(const Graph *g, const Instance *inst, const char *name) {
  for (int n = 0; n < g->n_nodes; n++)
    if (in_use(g, n) && g->nodes[n].instance == inst && std::string(g->nodes[n].name) == name)
      return n;
  return -1;
}

}  // namespace

// What is left at the ends of a deleted wire.
TEST(DeleteWire, CleanUpOfTheEnds) {
  // Each case gets a fresh Fixture. build returns the wire to delete and fills node or edge
  // indices for expect to inspect afterward.
  struct Case {
    const char *what;
    // Builds the cell; returns the wire to delete and fills the nodes to look at.
    std::function<int(Fixture &, std::vector<int> &)> build;
    std::function<void(Fixture &, const std::vector<int> &)> expect;
  };
  const Case cases[] = {
      {"a segment between two bends keeps both",
       [](Fixture &f, std::vector<int> &n) {
         Graph *g = f.g();
         // a to b and c to d are vertical, and b to c is horizontal. After b to c goes, b keeps
         // only its north wire and c only its south wire, and both stay as wire ends.
         int a = add_wire_node(g, 0.2, 0.2), b = add_wire_node(g, 0.2, 0.5);
         int c = add_wire_node(g, 0.6, 0.5), d = add_wire_node(g, 0.6, 0.8);
         add_wire(g, a, b);
         int e = add_wire(g, b, c);
         add_wire(g, c, d);
         n = {b, c};
         return e;
       },
       [](Fixture &f, const std::vector<int> &n) {
         EXPECT_EQ(f.g()->nodes[n[0]].links, LINK_NORTH);
         EXPECT_EQ(f.g()->nodes[n[1]].links, LINK_SOUTH);
         EXPECT_EQ(count_wires(f.g()), 2);
       }},
      {"a free wire takes both ends along",
       [](Fixture &f, std::vector<int> &n) {
         // Both ends had only this wire, so they are freed along with it.
         int e = add_free_wire(f.g(), 0.2, 0.3, 0.7, 0.3);
         n = {f.g()->edges[e].from, f.g()->edges[e].to};
         return e;
       },
       [](Fixture &f, const std::vector<int> &n) {
         EXPECT_FALSE(in_use(f.g(), n[0]));
         EXPECT_FALSE(in_use(f.g(), n[1]));
       }},
      {"a straight wire node merges: the south edge survives",
       [](Fixture &f, std::vector<int> &n) {
         Graph *g = f.g();
         // mid has wires to the north, south and east. Once the east one is deleted, mid is a
         // straight pass-through and is merged away. The south edge b is stretched to start at top
         // and keeps its own name and width, so "lower" and "8" survive while a is freed.
         int top = add_wire_node(g, 0.5, 0.1), mid = add_wire_node(g, 0.5, 0.4);
         int bottom = add_wire_node(g, 0.5, 0.9), side = add_wire_node(g, 0.8, 0.4);
         int a = add_wire(g, top, mid, "4");
         int b = add_wire(g, mid, bottom, "8");
         set_ge_name(g, a, "upper");
         set_ge_name(g, b, "lower");
         // side has only this wire, so it is freed too.
         int e = add_wire(g, mid, side);
         n = {top, mid, bottom, a, b, side};
         return e;
       },
       [](Fixture &f, const std::vector<int> &n) {
         const Graph *g = f.g();
         EXPECT_FALSE(in_use(g, n[1]));
         EXPECT_FALSE(edge_used(g, n[3]));
         EXPECT_FALSE(in_use(g, n[5]));
         const GraphEdge &b = g->edges[n[4]];
         EXPECT_EQ(b.from, n[0]);
         EXPECT_EQ(b.to, n[2]);
         EXPECT_STREQ(b.name, "lower");
         EXPECT_STREQ(b.width, "8");
         EXPECT_EQ(g->nodes[n[0]].edge[DIR_SOUTH], n[4]);
       }},
      {"the only wire at a frame connector takes the connector along",
       [](Fixture &f, std::vector<int> &n) {
         // A single wire runs 0.3 south from a north connector at 0.5. Deleting it frees the
         // connector, empties the bordernode table and rejoins the frame, so node 0's east
         // neighbour is node 1 through edge 0 again.
         int c = add_connector(f.cell.tn, DIR_NORTH, 0.5);
         n = {c};
         return add_wire_from(f.g(), c, DIR_SOUTH, 0.3);
       },
       [](Fixture &f, const std::vector<int> &n) {
         const Graph *g = f.g();
         EXPECT_FALSE(in_use(g, n[0]));
         EXPECT_EQ(get_first_bn(f.cell.tn), -1);
         for (int i = 0; i < g->n_bordernodes; i++) EXPECT_EQ(g->bordernodes[i], -1);
         EXPECT_EQ(get_gn_neighbour(g, 0, DIR_EAST), 1);
         EXPECT_EQ(g->nodes[0].edge[DIR_EAST], 0);  // frame edge 0 stays the north side
         EXPECT_EQ(count_wires(g), 0);
       }},
      {"the pin of a basic cell's instance stays",
       [](Fixture &f, std::vector<int> &n) {
         // A pin on the west side of a box is linked north and south by the box outline, and for a
         // basic cell's instance it keeps those links after its wire goes.
         f.basic = pin_cell("inv", TN_BASIC);
         Instance *i = place_instance(f.g(), f.basic, 0.4, 0.4);
         int p = pin_named(f.g(), i, "in");
         n = {p};
         return add_wire_from(f.g(), p, DIR_WEST, 0.2);
       },
       [](Fixture &f, const std::vector<int> &n) {
         EXPECT_TRUE(in_use(f.g(), n[0]));
         EXPECT_EQ(f.g()->nodes[n[0]].links, LINK_NORTH | LINK_SOUTH);
       }},
      {"the pin of a parameterised schematic's instance goes",
       [](Fixture &f, std::vector<int> &n) {
         // The instance number is stored rather than the pointer because the vector holds ints.
         // After deletion, walking east then south from nw must reach se directly, which shows the
         // side was rejoined without the pin.
         f.param = pin_cell("reg[n]", TN_PARAMETERISED);
         Instance *i = place_instance(f.g(), f.param, 0.4, 0.4);
         int p = pin_named(f.g(), i, "out");
         n = {p, i->number};
         return add_wire_from(f.g(), p, DIR_EAST, 0.2);
       },
       [](Fixture &f, const std::vector<int> &n) {
         const Graph *g = f.g();
         EXPECT_FALSE(in_use(g, n[0]));
         Instance *i = get_instance(f.cell.tn, n[1]);
         int ne = get_gn_neighbour(g, i->nw_node, DIR_EAST);
         EXPECT_EQ(get_gn_neighbour(g, ne, DIR_SOUTH), i->se_node);
       }},
  };
  // Intactness is asserted before the delete, so a failure can be blamed on build rather than
  // delete_wire.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Fixture f;
    std::vector<int> nodes;
    int e = k.build(f, nodes);
    ASSERT_TRUE(cell_intact(f.cell.tn));
    delete_wire(f.cell.tn, e);
    EXPECT_FALSE(edge_used(f.g(), e));
    EXPECT_TRUE(cell_intact(f.cell.tn));
    k.expect(f, nodes);
  }
}

// Deleting the wire at each of three connectors of one side, in any order,
// keeps frame edge 0 on the north side whichever way the frame was split.
TEST(DeleteWire, FrameEdgesKeepTheirSides) {
  // The orders delete the connectors at x 0.25, 0.5 and 0.75 ascending, descending, and middle
  // first in both directions.
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
  for (const auto &order : orders) {
    Cell c;
    int wires[3];
    for (int i = 0; i < 3; i++)
      wires[i] = add_wire_from(c.g(), add_connector(c.tn, DIR_NORTH, 0.25 * (i + 1)), DIR_SOUTH, 0.2);
    for (int i : order) {
      delete_wire(c.tn, wires[i]);
      ASSERT_TRUE(cell_intact(c.tn));
    }
    // Edge 0 must end up as node 0 to node 1 again, the unsplit north side.
    EXPECT_EQ(c.g()->edges[0].from, 0);
    EXPECT_EQ(c.g()->edges[0].to, 1);
  }
}

TEST(DeleteWire, NotAWireInUse) {
  Cell c;
  int e = add_free_wire(c.g(), 0.2, 0.3, 0.7, 0.3);
  // The four indices are one below the range, one past it, the frame's north edge, and an index
  // beyond the one wire created. None may change the cell.
  for (int bad : {-1, c.g()->n_edges, 0 /* the frame */, e + 1 /* free */}) {
    delete_wire(c.tn, bad);
    EXPECT_TRUE(cell_intact(c.tn)) << bad;
    EXPECT_EQ(count_wires(c.g()), 1);
  }
  // A null cell must be ignored as well.
  delete_wire(nullptr, e);
  EXPECT_EQ(count_wires(c.g()), 1);
}

TEST(Crossings, SplitAndDissolveACross) {
  Cell c;
  Graph *g = c.g();
  int i = add_free_wire(g, 0.1, 0.5, 0.9, 0.5, "4");
  int j = add_free_wire(g, 0.5, 0.1, 0.5, 0.9, "n");
  set_ge_name(g, i, "h");
  set_ge_name(g, j, "v");
  // Each wire gets distinct name, width, layer and attr values so that the new pieces can be
  // checked against the edge they came from.
  g->edges[i].attr = 7;
  g->edges[j].attr = 9;
  // "abcd" has four letters to fit the plain width "4". Width "n" is not a plain number, so any
  // length is accepted.
  set_ge_layer(g, i, "abcd");
  set_ge_layer(g, j, "xy");
  const int east = g->edges[i].to, south = g->edges[j].to;
  const auto before = wires_of(g);

  // One crossing is found, and a second pass finds none, so splitting leaves nothing to split
  // again.
  EXPECT_EQ(split_crossings(c.tn), 1);
  ASSERT_TRUE(cell_intact(c.tn));
  EXPECT_EQ(split_crossings(c.tn), 0);
  EXPECT_EQ(count_wires(g), 4);
  // The original edges keep their indices and now end at the crossing node, while new edges carry
  // on east and south to the old ends.
  int x = g->edges[i].to;
  ASSERT_EQ(x, g->edges[j].to);
  const GraphNode &v = g->nodes[x];
  EXPECT_EQ(v.x, 0.5);
  EXPECT_EQ(v.y, 0.5);
  EXPECT_EQ(v.flags, GN_WIRE);
  // 15 sets all four direction bits.
  EXPECT_EQ(v.links, 15);
  EXPECT_EQ(v.edge[DIR_NORTH], j);
  EXPECT_EQ(v.edge[DIR_WEST], i);
  int a = v.edge[DIR_EAST], b = v.edge[DIR_SOUTH];
  EXPECT_EQ(g->edges[a].to, east);
  EXPECT_EQ(g->edges[b].to, south);
  for (auto [piece, whole] : {std::pair{a, i}, std::pair{b, j}}) {
    EXPECT_STREQ(g->edges[piece].name, g->edges[whole].name);
    EXPECT_STREQ(g->edges[piece].width, g->edges[whole].width);
    EXPECT_STREQ(g->edges[piece].layer, g->edges[whole].layer);
    EXPECT_EQ(g->edges[piece].attr, g->edges[whole].attr);
    EXPECT_EQ(g->edges[piece].flags, GE_WIRE);
  }

  // Dissolving restores the same wires by coordinates, and i and j get their original far ends
  // back.
  dissolve_crossings(c.tn);
  EXPECT_TRUE(cell_intact(c.tn));
  EXPECT_EQ(wires_of(g), before);
  EXPECT_EQ(g->edges[i].to, east);
  EXPECT_EQ(g->edges[j].to, south);
}

TEST(Crossings, TouchingWiresAreNotSplit) {
  struct Case {
    const char *what;
    // Each vertical wire ends on the horizontal, passes through its east end, stops 4e-9 from it,
    // or runs 0.05 beyond its end; none of these may be split.
    double v[4];  // the vertical wire crossing the horizontal (0.1, 0.5)-(0.9, 0.5)
  };
  const Case cases[] = {
      {"an end on the other wire", {0.5, 0.5, 0.5, 0.9}},
      {"through the other's end", {0.9, 0.1, 0.9, 0.9}},
      {"an end within the tolerance", {0.5, 0.5 + 4e-9, 0.5, 0.9}},
      {"beside it", {0.95, 0.1, 0.95, 0.9}},
  };
  for (const Case &k : cases) {
    Cell c;
    add_free_wire(c.g(), 0.1, 0.5, 0.9, 0.5);
    add_free_wire(c.g(), k.v[0], k.v[1], k.v[2], k.v[3]);
    EXPECT_EQ(split_crossings(c.tn), 0) << k.what;
    EXPECT_EQ(count_wires(c.g()), 2) << k.what;
  }
}

// Two horizontal and two vertical wires cross four times; the edges a
// split makes are split again in the same pass or the next.
TEST(Crossings, GridSplitsIntoFourCrossings) {
  // Lines at 0.3 and 0.6 each cross both lines of the other direction. Each of the four wires is
  // cut twice into three pieces, giving 12 wires.
  Cell c;
  Graph *g = c.g();
  for (double t : {0.3, 0.6}) {
    add_free_wire(g, 0.1, t, 0.9, t);
    add_free_wire(g, t, 0.1, t, 0.9);
  }
  const auto before = wires_of(g);
  // Passes repeat until one finds nothing, since edges created in one pass may only be split in a
  // later one.
  int passes = 0;
  while (split_crossings(c.tn) != 0) passes++;
  EXPECT_GE(passes, 1);
  ASSERT_TRUE(cell_intact(c.tn));
  int crossings = 0;
  // A crossing is the only node here that is linked in all four directions.
  for (int n = 0; n < g->n_nodes; n++) crossings += in_use(g, n) && g->nodes[n].links == 15;
  EXPECT_EQ(crossings, 4);
  EXPECT_EQ(count_wires(g), 12);
  dissolve_crossings(c.tn);
  EXPECT_TRUE(cell_intact(c.tn));
  EXPECT_EQ(wires_of(g), before);
}

// Random sets of horizontal and vertical wires on a coarse grid, so that
// ends fall on other wires too: splitting and dissolving gives them back.
TEST(Crossings, SplitThenDissolveGivesTheSameWires) {
  // A fixed seed keeps the 200 rounds the same on every run.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; round++) {
    Cell c;
    Graph *g = c.g();
    int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; k++) {
      // Coordinates are tenths from 0.1 to 0.9, so ends often land exactly on other wires.
      double a = (1 + rng() % 9) / 10.0, b = (1 + rng() % 9) / 10.0, at = (1 + rng() % 9) / 10.0;
      // Equal ends would make a zero-length wire, so that draw is skipped.
      if (a == b) continue;
      // The smaller coordinate goes first because add_free_wire takes its first point as the west
      // or north end.
      if (a > b) std::swap(a, b);
      int e = rng() % 2 ? add_free_wire(g, a, at, b, at, "2") : add_free_wire(g, at, a, at, b, "2");
      // Distinct names keep otherwise equal wires apart in wires_of. "ab" fits width "2".
      set_ge_name(g, e, ("w" + std::to_string(k)).c_str());
      set_ge_layer(g, e, "ab");
    }
    const auto before = wires_of(g);
    while (split_crossings(c.tn) != 0) {
    }
    ASSERT_TRUE(cell_intact(c.tn)) << round;
    dissolve_crossings(c.tn);
    ASSERT_TRUE(cell_intact(c.tn)) << round;
    ASSERT_EQ(wires_of(g), before) << round;
  }
}

TEST(Crossings, NothingToDissolveOrABrokenCrossing) {
  // A null cell is a no-op for both, and split_crossings reports 0.
  dissolve_crossings(nullptr);
  EXPECT_EQ(split_crossings(nullptr), 0);
  Cell c;
  Graph *g = c.g();
  int x = add_wire_node(g, 0.5, 0.5);
  int e = add_wire(g, x, add_wire_node(g, 0.5, 0.8));
  // x claims four links but has only its south edge, so dissolving must leave x and that edge
  // alone.
  g->nodes[x].links = 15;  // four links, one edge: as a bad file could have it
  dissolve_crossings(c.tn);
  EXPECT_TRUE(in_use(g, x));
  EXPECT_TRUE(edge_used(g, e));
}

// In each case, an edge whose to end lies west or north of its from end by more than the tolerance
// is turned. The x and y cases show the cutoff lies between 5e-9 and 6e-9.
TEST(OrientEdges, TurnsWhatRunsBackwardsBeyondTheTolerance) {
  struct Case {
    double fx, fy, tx, ty;
    bool turned;
  };
  const Case cases[] = {
      {0.6, 0.5, 0.4, 0.5, true},       {0.4, 0.5, 0.6, 0.5, false},
      {0.5 + 6e-9, 0.2, 0.5, 0.8, true}, {0.5 + 5e-9, 0.2, 0.5, 0.8, false},
      {0.5, 0.8, 0.5, 0.2, true},       {0.5, 0.2 + 5e-9, 0.5, 0.2, false},
      {0.5, 0.2 + 6e-9, 0.5, 0.2, true},
  };
  for (const Case &k : cases) {
    Cell c;
    Graph *g = c.g();
    int a = add_wire_node(g, k.fx, k.fy), b = add_wire_node(g, k.tx, k.ty);
    // The edge is built by hand instead of with add_wire so that its direction is left exactly as
    // given.
    int e = create_ge(g);
    g->edges[e].flags = GE_WIRE;
    g->edges[e].from = a;
    g->edges[e].to = b;
    orient_ges(c.tn);
    EXPECT_EQ(g->edges[e].from, k.turned ? b : a) << k.fx << "," << k.fy;
    // Frame edge 0 already runs west to east and must not be turned.
    EXPECT_EQ(g->edges[0].from, 0);  // the frame runs the right way already
  }
}

TEST(SetLayer, LengthAgainstAPlainWidth) {
  struct Case {
    const char *width, *before, *text, *after;
    bool message;
  };
  // A plain numeric width needs a layer of exactly that many letters. A shorter or longer text
  // prints the message and leaves the old layer, or none. A null text clears the layer silently.
  // Widths that are not plain numbers take any length. "12" needs twelve letters, so the whole
  // number is read, not just its first digit.
  const Case cases[] = {
      {"4", nullptr, "abcd", "abcd", false},  {"4", "abcd", "wxyz", "wxyz", false},
      {"4", "abcd", "abc", "abcd", true},     {"4", nullptr, "abcde", nullptr, true},
      {"4", "abcd", nullptr, nullptr, false}, {"n", nullptr, "abc", "abc", false},
      {"@bus", nullptr, "ab", "ab", false},   {"2*@x", "x", "abcdefg", "abcdefg", false},
      {"12", nullptr, "abcdefghijkl", "abcdefghijkl", false},
  };
  for (const Case &k : cases) {
    Cell c;
    Graph *g = c.g();
    int e = add_free_wire(g, 0.1, 0.5, 0.9, 0.5, k.width);
    // strdup gives the edge a heap copy, the same kind of string set_ge_layer stores.
    if (k.before != nullptr) g->edges[e].layer = strdup(k.before);
    // The mismatch message goes to stdout, so output is captured and compared.
    std::string out = stdout_of([&] { set_ge_layer(g, e, k.text); });
    EXPECT_EQ(out, k.message ? "Layerinformation does not match Buswidth of Edge " +
                                   std::to_string(e) + "\n"
                             : "")
        << k.width << " " << (k.text ? k.text : "NULL");
    if (k.after == nullptr)
      EXPECT_EQ(g->edges[e].layer, nullptr);
    else
      EXPECT_STREQ(g->edges[e].layer, k.after);
  }
  // An equal text keeps the stored copy.
  Cell c;
  // The layer pointer must be unchanged after setting equal text, so no new copy is made.
  int e = add_free_wire(c.g(), 0.1, 0.5, 0.9, 0.5, "2");
  set_ge_layer(c.g(), e, "ab");
  const char *kept = c.g()->edges[e].layer;
  set_ge_layer(c.g(), e, "ab");
  EXPECT_EQ(c.g()->edges[e].layer, kept);
  // A null graph and a negative edge must both be ignored.
  set_ge_layer(nullptr, 0, "x");
  set_ge_layer(c.g(), -1, "x");
}

// Deleting mid must drop the links of w and s, which are left with no wires. Deleting a freed node
// or index -1 returns 0.
TEST(DeleteNodeWithEdges, UnlinksTheNeighbours) {
  Cell c;
  Graph *g = c.g();
  int mid = add_wire_node(g, 0.5, 0.5);
  int w = add_wire_node(g, 0.2, 0.5), s = add_wire_node(g, 0.5, 0.8);
  add_wire(g, w, mid);
  add_wire(g, mid, s);
  EXPECT_EQ(delete_gn_with_ges(g, mid), 1);
  EXPECT_TRUE(cell_intact(c.tn));
  EXPECT_EQ(g->nodes[w].links, 0);
  EXPECT_EQ(g->nodes[s].links, 0);
  EXPECT_EQ(count_wires(g), 0);
  EXPECT_EQ(delete_gn_with_ges(g, mid), 0);
  EXPECT_EQ(delete_gn_with_ges(g, -1), 0);
  // An edge whose far end is broken goes without touching anything else.
  int a = add_wire_node(g, 0.2, 0.2);
  int e = add_wire(g, a, add_wire_node(g, 0.4, 0.2));
  // The far end is broken on purpose; deleting a must still free the edge and report 1.
  g->edges[e].to = -1;
  EXPECT_EQ(delete_gn_with_ges(g, a), 1);
  EXPECT_FALSE(edge_used(g, e));
}

// sub is 0.2 by 0.2 with one west connector. The instances sit wholly outside the frame, inside
// it, and across its east edge from 0.9 to 1.1.
TEST(ClipToFrame, RemovesWhatLiesOutside) {
  Treenode *cell = create_schematic("sub");
  add_connector(cell, DIR_WEST, 0.5, GN_BORDER_IN, "in");
  cell->width = 0.2;
  cell->height = 0.2;
  Cell c("top");
  Graph *g = c.g();
  Instance *outside = place_instance(g, cell, -0.5, 0.5);  // where Enter Cell parks it
  Instance *inside = place_instance(g, cell, 0.4, 0.4);
  Instance *partly = place_instance(g, cell, 0.9, 0.1);
  int stray = add_free_wire(g, 1.2, 0.5, 1.4, 0.5);
  // The wire ends 4e-9 past the frame, within tolerance, so it stays. loose lies 6e-9 below,
  // beyond tolerance, and goes.
  int edge_on = add_free_wire(g, 0.0, 0.5, 1.0 + 4e-9, 0.5);  // ends on the frame
  int loose = add_wire_node(g, 0.5, 1.0 + 6e-9);
  ASSERT_TRUE(cell_intact(c.tn));
  EXPECT_EQ(clip_to_frame(c.tn), 1);
  EXPECT_TRUE(cell_intact(c.tn));
  // Only the wholly outside instance is removed. The list keeps its order, and sub's parent count
  // drops to the two left.
  EXPECT_EQ(c.tn->n_instances, 2);
  EXPECT_EQ(c.tn->first_instance, inside);
  EXPECT_EQ(inside->next, partly);
  EXPECT_EQ(cell->n_parents, 2);
  (void)outside;
  EXPECT_FALSE(edge_used(g, stray));
  EXPECT_TRUE(edge_used(g, edge_on));
  EXPECT_FALSE(in_use(g, loose));
  EXPECT_EQ(clip_to_frame(nullptr), 0);
  // top is destroyed before sub, which its instances still refer to.
  destroy_test_cell(c.tn);
  c.tn = nullptr;
  destroy_test_cell(cell);
}

// The cell-file reader stores layers through set_ge_layer: a layer that does
// not fit its wire's plain width is reported and dropped, one of a wire of
// any other width is kept through a write and a read.
TEST(SetLayer, TheReaderUsesIt) {
  // DAGDIR points at a temporary directory and the treenode table is emptied, so the write and the
  // read use only this cell.
  TempDir dir;
  EnvVar dagdir("DAGDIR", dir.path());
  clear_treenode_table();
  Treenode *tn = create_schematic("cell");
  Graph *g = tn->graph;
  int bus = add_free_wire(g, 0.1, 0.2, 0.9, 0.2, "n");
  int typed = add_free_wire(g, 0.1, 0.4, 0.9, 0.4, "@bus");
  int plain = add_free_wire(g, 0.1, 0.6, 0.9, 0.6, "2");
  int wrong = add_free_wire(g, 0.1, 0.8, 0.9, 0.8, "2");
  set_ge_layer(g, bus, "abc");
  set_ge_layer(g, typed, "a");
  set_ge_layer(g, plain, "ab");
  // The layer is written directly, skipping set_ge_layer's check, so only the reader can reject
  // it.
  g->edges[wrong].layer = strdup("abc");  // as another program could have written it
  // Writing must print nothing; the one expected message has to come from the read.
  ASSERT_EQ(stdout_of([&] { EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0); }), "");
  destroy_test_cell(tn);
  std::string out = stdout_of([&] { tn = read_dag_file("cell", "cell", LIB_DAG); });
  ASSERT_NE(tn, nullptr);
  // The edge indices after reading are the written ones; the test looks up each wire by its old
  // index.
  EXPECT_EQ(out, "Layerinformation does not match Buswidth of Edge " + std::to_string(wrong) + "\n");
  g = tn->graph;
  EXPECT_STREQ(g->edges[bus].layer, "abc");
  EXPECT_STREQ(g->edges[typed].layer, "a");
  EXPECT_STREQ(g->edges[plain].layer, "ab");
  EXPECT_EQ(g->edges[wrong].layer, nullptr);
  clear_treenode_table();
  destroy_test_cell(tn);
}
