// Route choice and building a route into a schematic, without a display:
// the bend rule, end nodes, splits, pins, connectors and net classes, with
// the graph-invariant checker after every change.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "db/records.h"
#include "db/wire_edits.h"
#include "edit/point_picks.h"
#include "edit/wire_route.h"
#include "tests/edit/test_schematic.h"
#include "tests/support/graph_builder.h"

namespace {

int node_at(const Graph *g, double x, double y) {
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && g->nodes[n].x == x && g->nodes[n].y == y) return n;
  return -1;
}

// Picks S, then E from S as wire entry does, and builds the route that the
// bend rule chooses; the number of new edges.
struct Segment {
  PickPtr S, E;
  WireRoute route = ROUTE_BLOCKED;
  int edges[2] = {-1, -1};
  int count = 0;
  Segment(Treenode *design, double sx, double sy, double ex, double ey, int bend = BEND_1) {
    S = pick_point(design, sx, sy, nullptr);
    E = pick_point(design, ex, ey, S.get());
    if (!S || !E) return;
    route = choose_wire_route(design, E->x, E->y, S->x, S->y, &bend);
    count = build_wire_route(design, E.get(), S.get(), route, edges);
  }
};

TEST(WireRoute, BendOneBetweenFreePoints) {
  TestSchematic s;
  Graph *g = s.g();
  Segment seg(s.tn, 0.2, 0.2, 0.5, 0.4);
  ASSERT_EQ(seg.route, ROUTE_BEND_1);
  ASSERT_EQ(seg.count, 2);
  EXPECT_TRUE(cell_intact(s.tn));
  int e = node_at(g, 0.5, 0.4), st = node_at(g, 0.2, 0.2), corner = node_at(g, 0.2, 0.4);
  // New in this order: E, S, the corner.
  ASSERT_GE(e, 4);
  EXPECT_EQ(st, e + 1);
  EXPECT_EQ(corner, e + 2);
  const GraphEdge &first = g->edges[seg.edges[0]];
  const GraphEdge &second = g->edges[seg.edges[1]];
  EXPECT_EQ(first.from, corner);
  EXPECT_EQ(first.to, e);
  EXPECT_EQ(second.from, st);
  EXPECT_EQ(second.to, corner);
  EXPECT_EQ(g->nodes[corner].links, LINK_NORTH | LINK_EAST);
  EXPECT_EQ(g->nodes[e].links, LINK_WEST);
  EXPECT_EQ(g->nodes[st].links, LINK_SOUTH);
  for (int n : {e, st, corner}) EXPECT_EQ(g->nodes[n].flags, GN_WIRE);
  for (int w : seg.edges) {
    EXPECT_EQ(g->edges[w].flags, GE_WIRE);
    EXPECT_STREQ(g->edges[w].name, FREE_RECORD_NAME);
    EXPECT_STREQ(g->edges[w].width, "0");  // the caller gives the width
  }
}

// Boxes that block the routes from S (0.2, 0.2) to E (0.5, 0.4) or to
// points in line with S.
enum Block { NO_BLOCK = 0, BLOCK_BEND_1 = 1, BLOCK_BEND_2 = 2, BLOCK_VERTICAL = 4 };

struct RouteCase {
  const char *what;
  double ex, ey;
  int blocks;
  int bend_in;
  WireRoute route;
  int bend_out;
  int preview;  // segments the preview shows
};

TEST(WireRoute, ChoiceAndBendRule) {
  const RouteCase cases[] = {
      {"both free: bend 1", 0.5, 0.4, NO_BLOCK, BEND_1, ROUTE_BEND_1, BEND_1, 4},
      {"bend 1 blocked: bend 2", 0.5, 0.4, BLOCK_BEND_1, BEND_1, ROUTE_BEND_2, BEND_2, 2},
      {"both blocked", 0.5, 0.4, BLOCK_BEND_1 | BLOCK_BEND_2, BEND_1, ROUTE_BLOCKED, BEND_1, 0},
      {"preference 2, free", 0.5, 0.4, NO_BLOCK, BEND_2, ROUTE_BEND_2, BEND_2, 4},
      {"preference 2 blocked: bend 1", 0.5, 0.4, BLOCK_BEND_2, BEND_2, ROUTE_BEND_1, BEND_1, 2},
      {"preference 2, both blocked", 0.5, 0.4, BLOCK_BEND_1 | BLOCK_BEND_2, BEND_2, ROUTE_BLOCKED, BEND_1, 0},
      {"another preference", 0.5, 0.4, NO_BLOCK, 4, ROUTE_NONE, 4, 4},
      {"in line vertically", 0.2, 0.4, NO_BLOCK, BEND_1, ROUTE_VERTICAL, BEND_1, 1},
      {"in line horizontally", 0.5, 0.2, NO_BLOCK, BEND_2, ROUTE_HORIZONTAL, BEND_2, 1},
      {"in line but blocked", 0.2, 0.4, BLOCK_VERTICAL, BEND_1, ROUTE_BLOCKED, BEND_1, 0},
      {"the start itself", 0.2, 0.2, NO_BLOCK, BEND_1, ROUTE_BLOCKED, BEND_1, 0},
  };
  for (const RouteCase &c : cases) {
    SCOPED_TRACE(c.what);
    TestSchematic s;
    Treenode *cell = s.cell("box", true);
    if (c.blocks & BLOCK_BEND_1) add_box(s.tn, cell, 0.3, 0.35, 0.4, 0.45);  // across y = 0.4
    if (c.blocks & BLOCK_BEND_2) add_box(s.tn, cell, 0.45, 0.25, 0.55, 0.35);  // across x = 0.5
    if (c.blocks & BLOCK_VERTICAL) add_box(s.tn, cell, 0.15, 0.25, 0.25, 0.35);  // across x = 0.2
    int bend = c.bend_in;
    EXPECT_EQ(choose_wire_route(s.tn, c.ex, c.ey, 0.2, 0.2, &bend), c.route);
    EXPECT_EQ(bend, c.bend_out);
    bool free_route = c.route != ROUTE_BLOCKED && c.route != ROUTE_NONE;
    EXPECT_TRUE(!free_route || wire_route_free(s.tn, c.route, c.ex, c.ey, 0.2, 0.2));
    PickRecord E, S;
    E.x = c.ex, E.y = c.ey, S.x = 0.2, S.y = 0.2;
    WorldSegment shown[4];
    int count = wire_preview_segments(s.tn, &E, &S, shown);
    EXPECT_EQ(count, c.preview);
    // Each route shown runs from E to S.
    for (int i = 0; i < count; i += c.preview == 1 ? 1 : 2) {
      EXPECT_EQ(shown[i].x1, c.ex);
      EXPECT_EQ(shown[i].y1, c.ey);
      const WorldSegment &last = shown[c.preview == 1 ? i : i + 1];
      EXPECT_EQ(last.x2, 0.2);
      EXPECT_EQ(last.y2, 0.2);
    }
    EXPECT_EQ(wire_preview_segments(s.tn, &E, nullptr, shown), 0);
  }
}

TEST(WireRoute, SegmentEndingInsideAWireSplitsIt) {
  TestSchematic s;
  Graph *g = s.g();
  int w = add_free_wire(g, 0.2, 0.5, 0.8, 0.5, "4");
  set_ge_name(g, w, "data");
  set_ge_layer(g, w, "mmmm");
  g->edges[w].flags = GE_WIRE | 0x80000;
  int west = g->edges[w].from, east = g->edges[w].to;
  Segment seg(s.tn, 0.5, 0.2, 0.503, 0.5);  // snaps to x 0.5
  ASSERT_EQ(seg.E->type, PICK_WIRE);
  ASSERT_EQ(seg.E->edge, w);
  ASSERT_EQ(seg.route, ROUTE_VERTICAL);
  ASSERT_EQ(seg.count, 1);
  EXPECT_TRUE(cell_intact(s.tn));
  int n = node_at(g, 0.5, 0.5);
  ASSERT_GE(n, 0);
  int piece = g->nodes[n].edge[DIR_WEST];
  EXPECT_EQ(g->nodes[n].edge[DIR_EAST], w);  // the old edge keeps the east part
  EXPECT_EQ(g->edges[piece].from, west);
  EXPECT_EQ(g->edges[w].to, east);
  EXPECT_EQ(g->nodes[n].links, LINK_WEST | LINK_EAST | LINK_NORTH);
  for (int e : {piece, w}) {
    EXPECT_STREQ(g->edges[e].name, "data");
    EXPECT_STREQ(g->edges[e].width, "4");
    EXPECT_STREQ(g->edges[e].layer, "mmmm");
    EXPECT_EQ(g->edges[e].flags, GE_WIRE | 0x80000);
  }
  // The class of the split wire spreads over the new segment and its other end.
  EXPECT_EQ(g->nodes[n].flags, GN_WIRE | 0x80000);
  EXPECT_EQ(g->edges[seg.edges[0]].flags, GE_WIRE | 0x80000);
  EXPECT_EQ(g->nodes[node_at(g, 0.5, 0.2)].flags, GN_WIRE | 0x80000);
}

TEST(WireRoute, SplitAcrossEachEndOfAnL) {
  TestSchematic s;
  Graph *g = s.g();
  int vertical = add_free_wire(g, 0.5, 0.2, 0.5, 0.8, "2");
  int horizontal = add_free_wire(g, 0.1, 0.3, 0.4, 0.3, "2");
  // Bend 1 from S inside the horizontal wire leaves it vertically and
  // reaches E inside the vertical wire horizontally.
  Segment seg(s.tn, 0.25, 0.3, 0.5, 0.6);
  ASSERT_EQ(seg.S->edge, horizontal);
  ASSERT_EQ(seg.E->edge, vertical);
  ASSERT_EQ(seg.route, ROUTE_BEND_1);
  ASSERT_EQ(seg.count, 2);
  EXPECT_TRUE(cell_intact(s.tn));
  int at_e = node_at(g, 0.5, 0.6), at_s = node_at(g, 0.25, 0.3);
  EXPECT_EQ(g->nodes[at_e].links, LINK_NORTH | LINK_SOUTH | LINK_WEST);
  EXPECT_EQ(g->nodes[at_s].links, LINK_WEST | LINK_EAST | LINK_SOUTH);
  EXPECT_EQ(g->nodes[at_e].edge[DIR_SOUTH], vertical);
  EXPECT_EQ(g->nodes[at_s].edge[DIR_EAST], horizontal);
}

TEST(WireRoute, OutlineEndMakesAPin) {
  TestSchematic s;
  Graph *g = s.g();
  Instance *box = add_box(s.tn, s.cell("reg[n]"), 0.4, 0.4, 0.6, 0.6, GE_OUTLINE_PARAM);
  Segment seg(s.tn, 0.2, 0.5, 0.405, 0.5);
  ASSERT_EQ(seg.E->type, PICK_OUTLINE);
  ASSERT_EQ(seg.count, 1);
  EXPECT_TRUE(cell_intact(s.tn));  // the ring of the outline runs through the new pin
  int pin = node_at(g, 0.4, 0.5);
  ASSERT_GE(pin, 0);
  EXPECT_EQ(g->nodes[pin].flags, GN_PIN_WIRE_END);
  EXPECT_EQ(g->nodes[pin].instance, box);
  EXPECT_EQ(g->nodes[pin].links, LINK_NORTH | LINK_SOUTH | LINK_WEST);
  EXPECT_EQ(g->edges[g->nodes[pin].edge[DIR_NORTH]].flags, GE_OUTLINE_PARAM);
  EXPECT_EQ(g->edges[g->nodes[pin].edge[DIR_SOUTH]].flags, GE_OUTLINE_PARAM);
  // The next pick there is the new pin.
  PickPtr again = pick_point(s.tn, 0.4, 0.5, nullptr);
  EXPECT_EQ(again->type, PICK_PIN);
  EXPECT_EQ(again->node, pin);
}

TEST(WireRoute, FrameEndMakesAConnectorWithoutClass) {
  TestSchematic s;
  Graph *g = s.g();
  Instance *gate = add_box(s.tn, s.cell("inv", true), 0.4, 0.4, 0.6, 0.6, GE_OUTLINE_BASIC);
  int pin = add_pin(gate, DIR_EAST, 0.5, GN_PIN_OUT | 0x40000, "y");
  Census before(g);
  Segment seg(s.tn, 0.6, 0.5, 0.996, 0.5);
  ASSERT_EQ(seg.E->type, PICK_FRAME);
  ASSERT_EQ(seg.count, 1);
  EXPECT_TRUE(cell_intact(s.tn));
  int c = node_at(g, 1.0, 0.5);
  EXPECT_EQ(g->nodes[c].flags, GN_BORDER_WIRE_END);
  EXPECT_EQ(Census(g).bordernodes, before.bordernodes + 1);
  bool listed = false;
  for (int i = 0; i < g->n_bordernodes; i++) listed |= g->bordernodes[i] == c;
  EXPECT_TRUE(listed);
  // The pin is the start itself; the wire takes its class.
  EXPECT_EQ(g->edges[seg.edges[0]].from, pin);
  EXPECT_EQ(g->edges[seg.edges[0]].flags, GE_WIRE | 0x40000);
  EXPECT_EQ(Census(g).nodes, before.nodes + 1);
}

TEST(WireRoute, PickedNodesAreTheEnds) {
  TestSchematic s;
  Graph *g = s.g();
  Instance *gate = add_box(s.tn, s.cell("inv", true), 0.4, 0.4, 0.6, 0.6, GE_OUTLINE_BASIC);
  int pin = add_pin(gate, DIR_NORTH, 0.5, GN_PIN_IN, "a");
  int w = add_free_wire(g, 0.1, 0.2, 0.3, 0.2, "1");
  Census before(g);
  Segment seg(s.tn, 0.5, 0.4, 0.3, 0.2);  // from the pin to the wire's end: an L
  ASSERT_EQ(seg.S->node, pin);
  ASSERT_EQ(seg.E->node, g->edges[w].to);
  ASSERT_EQ(seg.route, ROUTE_BEND_1);
  ASSERT_EQ(seg.count, 2);
  EXPECT_TRUE(cell_intact(s.tn));
  EXPECT_EQ(Census(g).nodes, before.nodes + 1);  // the corner only
  EXPECT_EQ(g->nodes[pin].links & LINK_NORTH, LINK_NORTH);
  EXPECT_EQ(g->nodes[g->edges[w].to].links, LINK_WEST | LINK_EAST);
}

TEST(WireRoute, FirstClassWins) {
  TestSchematic s;
  Graph *g = s.g();
  Instance *a = add_box(s.tn, s.cell("inv", true), 0.1, 0.4, 0.2, 0.6, GE_OUTLINE_BASIC);
  Instance *b = add_box(s.tn, s.cell("buf", true), 0.7, 0.4, 0.8, 0.6, GE_OUTLINE_BASIC);
  int from = add_pin(a, DIR_EAST, 0.5, GN_PIN_OUT | 0x80000, "y");
  int to = add_pin(b, DIR_WEST, 0.5, GN_PIN_IN | 0x40000 | 0x8000, "a");
  Segment seg(s.tn, 0.2, 0.5, 0.7, 0.5);
  ASSERT_EQ(seg.count, 1);
  EXPECT_TRUE(cell_intact(s.tn));
  // The whole class field is replaced.
  EXPECT_EQ(g->nodes[from].flags, GN_PIN_OUT | 0x40000);
  EXPECT_EQ(g->nodes[to].flags, GN_PIN_IN | 0x40000);
  EXPECT_EQ(g->edges[seg.edges[0]].flags, GE_WIRE | 0x40000);
}

// The class of an end spreads over every record of an L, its corner too.
TEST(WireRoute, TheClassOfAnEndSpreadsOverTheCornerOfAnL) {
  TestSchematic s;
  Graph *g = s.g();
  Instance *gate = add_box(s.tn, s.cell("inv", true), 0.1, 0.4, 0.2, 0.6, GE_OUTLINE_BASIC);
  add_pin(gate, DIR_EAST, 0.5, GN_PIN_OUT | 0x80000, "y");
  Segment seg(s.tn, 0.2, 0.5, 0.6, 0.8, BEND_2);  // east from the pin, then south
  ASSERT_EQ(seg.route, ROUTE_BEND_2);
  ASSERT_EQ(seg.count, 2);
  EXPECT_TRUE(cell_intact(s.tn));
  int corner = node_at(g, 0.6, 0.5);
  ASSERT_GE(corner, 0);
  EXPECT_EQ(g->nodes[corner].flags, GN_WIRE | 0x80000);
  EXPECT_EQ(g->nodes[node_at(g, 0.6, 0.8)].flags, GN_WIRE | 0x80000);
  for (int e : seg.edges) EXPECT_EQ(g->edges[e].flags, GE_WIRE | 0x80000);
}

// Picks on one wire, or at one node of it, lie on one line with every
// route: whatever the route, nothing is built (it would run along the wire,
// or from a node to itself).
TEST(WireRoute, StartAndEndOnOneWireBuildNothing) {
  struct Case {
    const char *what;
    double sx, sy, ex, ey;
  } cases[] = {
      {"one point inside the wire", 0.5, 0.4, 0.5, 0.4},
      {"two points inside the wire", 0.5, 0.3, 0.5, 0.6},
      {"its end", 0.5, 0.2, 0.5, 0.2},
  };
  for (const Case &c : cases) {
    for (auto [route, name] : {std::pair{ROUTE_VERTICAL, "vertical"}, std::pair{ROUTE_HORIZONTAL, "horizontal"},
                               std::pair{ROUTE_BEND_1, "bend 1"}, std::pair{ROUTE_BEND_2, "bend 2"}}) {
      SCOPED_TRACE(std::string(c.what) + ", " + name);
      TestSchematic s;
      Graph *g = s.g();
      int w = add_free_wire(g, 0.5, 0.2, 0.5, 0.8, "2");
      PickPtr S = pick_point(s.tn, c.sx, c.sy, nullptr);
      PickPtr E = pick_point(s.tn, c.ex, c.ey, S.get());
      ASSERT_TRUE(S && E);
      ASSERT_TRUE(S->edge == w || S->node == g->edges[w].from);
      ASSERT_TRUE(E->edge == w || E->node == g->edges[w].from);
      Census before(g);
      int edges[2];
      EXPECT_EQ(build_wire_route(s.tn, E.get(), S.get(), route, edges), 0);
      EXPECT_TRUE(Census(g) == before);
      EXPECT_TRUE(cell_intact(s.tn));
    }
  }
}

TEST(WireRoute, NoFourthLinkAtAWireNode) {
  TestSchematic s;
  Graph *g = s.g();
  int c = add_wire_node(g, 0.5, 0.5);
  add_wire_from(g, c, DIR_WEST, 0.2);
  add_wire_from(g, c, DIR_EAST, 0.2);
  add_wire_from(g, c, DIR_SOUTH, 0.2);
  Census before(g);
  testing::internal::CaptureStdout();
  Segment seg(s.tn, 0.5, 0.2, 0.5, 0.5);
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(seg.E->node, c);
  EXPECT_EQ(seg.route, ROUTE_VERTICAL);
  EXPECT_EQ(seg.count, 0);
  EXPECT_EQ(out, "Enter Wire: A wire node may join at most three wires; segment not entered\n");
  EXPECT_TRUE(Census(g) == before);
  EXPECT_TRUE(cell_intact(s.tn));
  // A third link is fine.
  delete_wire(s.tn, g->nodes[c].edge[DIR_SOUTH]);
  Segment again(s.tn, 0.5, 0.2, 0.5, 0.5);
  EXPECT_EQ(again.count, 1);
  EXPECT_EQ(g->nodes[node_at(g, 0.5, 0.5)].links, LINK_WEST | LINK_EAST | LINK_NORTH);
  EXPECT_TRUE(cell_intact(s.tn));
}

TEST(WireRoute, PickThatNoLongerHoldsIsRefused) {
  TestSchematic s;
  Graph *g = s.g();
  int w = add_free_wire(g, 0.2, 0.5, 0.8, 0.5, "4");
  PickPtr S = pick_point(s.tn, 0.4, 0.5, nullptr);
  ASSERT_EQ(S->edge, w);
  delete_wire(s.tn, w);
  PickPtr E = pick_point(s.tn, 0.4, 0.2, S.get());
  Census before(g);
  int edges[2];
  EXPECT_EQ(build_wire_route(s.tn, E.get(), S.get(), ROUTE_VERTICAL, edges), 0);
  EXPECT_TRUE(Census(g) == before);
  EXPECT_EQ(build_wire_route(s.tn, E.get(), nullptr, ROUTE_VERTICAL, edges), 0);
  EXPECT_TRUE(cell_intact(s.tn));
}

TEST(WireRoute, NothingToBuildForBlockedRoutes) {
  TestSchematic s;
  PickPtr S = pick_point(s.tn, 0.2, 0.2, nullptr);
  PickPtr E = pick_point(s.tn, 0.5, 0.4, S.get());
  Census before(s.g());
  int edges[2];
  for (WireRoute r : {ROUTE_BLOCKED, ROUTE_NONE}) EXPECT_EQ(build_wire_route(s.tn, E.get(), S.get(), r, edges), 0);
  EXPECT_TRUE(Census(s.g()) == before);
}

// A chain of segments as wire entry makes them, each starting at the end
// of the one before, stays a sound graph.
TEST(WireRoute, ChainOfSegments) {
  TestSchematic s;
  add_free_wire(s.g(), 0.1, 0.9, 0.9, 0.9, "3");
  // An L, a straight one, an L whose bend 1 is blocked, an L into the wire.
  const double points[][2] = {{0.1, 0.1}, {0.3, 0.3}, {0.3, 0.6}, {0.6, 0.5}, {0.8, 0.9}};
  PickPtr start = pick_point(s.tn, points[0][0], points[0][1], nullptr);
  int made = 0;
  for (size_t i = 1; i < sizeof points / sizeof points[0]; i++) {
    PickPtr end = pick_point(s.tn, points[i][0], points[i][1], start.get());
    ASSERT_NE(end, nullptr);
    int bend = BEND_1;
    WireRoute r = choose_wire_route(s.tn, end->x, end->y, start->x, start->y, &bend);
    int edges[2];
    int n = build_wire_route(s.tn, end.get(), start.get(), r, edges);
    for (int k = 0; k < n; k++) set_ge_width(s.g(), edges[k], "3");
    made += n;
    ASSERT_TRUE(cell_intact(s.tn)) << "after segment " << i;
    start = pick_point(s.tn, end->x, end->y, end.get());
  }
  EXPECT_EQ(made, 7);
  EXPECT_EQ(count_wires(s.g()), 1 + 1 + made);  // the split wire is two now
}

}  // namespace
