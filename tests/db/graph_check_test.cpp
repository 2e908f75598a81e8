/*
 * Checks that the checker catches damage and that the graph builders make cells it accepts. Each
 * table case builds a fresh schematic and requires an empty report, then lets one lambda break a
 * single invariant. It then looks for a fragment of the expected report line and frees the cell.
 * The builder test places a pinned box and an instance of a connector cell, wires them, and checks
 * coordinates, names and pin numbers before checking the whole cell.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "tests/support/graph_builder.h"
#include "tests/db/graph_check.h"
#include "db/navigation.h"
#include "db/records.h"

// The checker is only worth running if it sees a broken graph: each case
// breaks one invariant of a fresh schematic.
TEST(GraphCheck, ReportsEachBrokenInvariant) {
  // expect is searched for as a substring, so a break that trips further invariants still passes
  // as long as this line appears.
  struct Case {
    const char *what;
    std::function<void(Graph *)> breakit;
    const char *expect;  // part of the report
  };
  // The indices lean on the layout create_schematic gives: nodes 1 and 2 are frame nodes in use,
  // node 5 is a free record, and the last node and edge records are free.
  const Case cases[] = {
      {"link bit without edge", [](Graph *g) { g->nodes[0].links |= LINK_NORTH; }, "links direction"},
      {"edge slot without link bit", [](Graph *g) { g->nodes[0].edge[DIR_WEST] = 2; }, "without its link bit"},
      {"reversed edge",
       [](Graph *g) {
         // With from and to swapped, the edge no longer ends at the node whose slot holds it,
         // which the direction check reports.
         std::swap(g->edges[0].from, g->edges[0].to);
       },
       "does not end there"},
      {"last node in use", [](Graph *g) { g->nodes[g->n_nodes - 1].flags = GN_WIRE; }, "last node record"},
      {"last edge in use", [](Graph *g) { g->edges[g->n_edges - 1].flags = GE_WIRE; }, "last edge record"},
      {"free record renamed",
       [](Graph *g) {
         // The old name is freed first so the replaced string does not leak; free records are
         // expected to carry the dummy name.
         free(g->nodes[5].name);
         g->nodes[5].name = strdup("x");
       },
       "not named __dummy__"},
      {"free bit mixed", [](Graph *g) { g->edges[6].flags = GE_FREE | GE_WIRE; }, "mixes the free bit"},
      {"hint on record in use", [](Graph *g) { g->node_hint = 1; }, "node hint"},
      {"corner lost its flag", [](Graph *g) { g->nodes[2].flags = GN_WIRE; }, "frame corner 2"},
      {"slanted frame", [](Graph *g) { g->nodes[1].y = 0.5; }, "does not run west to east"},
      {"slot names no connector",
       [](Graph *g) {
         // A new bordernode slot pointed at node 1, a frame node in use, names a node that is no
         // connector.
         int s = create_bn_slot(g);
         g->bordernodes[s] = 1;
       },
       "not a connector"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Treenode *tn = create_schematic("cell");
    // An intact start means any later report comes from breakit alone.
    ASSERT_EQ(check_cell(tn), "");
    k.breakit(tn->graph);
    std::string report = check_cell(tn);
    EXPECT_NE(report.find(k.expect), std::string::npos) << report;
    destroy_test_cell(tn);
  }
}

TEST(GraphCheck, ReportsBrokenInstanceOutlines) {
  struct Case {
    const char *what;
    void (*breakit)(Graph *, Instance *, int pin);
    const char *expect;
  };
  const Case cases[] = {
      {"pin lost its kind", [](Graph *g, Instance *, int p) { g->nodes[p].flags = GN_WIRE; },
       "is not a pin"},
      {"pin of another instance", [](Graph *g, Instance *, int p) { g->nodes[p].instance = nullptr; },
       "of another owner"},
      {"outline edge turned into a wire",
       [](Graph *g, Instance *i, int) { g->edges[g->nodes[i->nw_node].edge[DIR_EAST]].flags = GE_WIRE; },
       "outline breaks"},
      {"corner links", [](Graph *g, Instance *i, int) { g->nodes[i->se_node].links = 13; },
       "south-east corner"},
      {"node of the instance off its outline",
       [](Graph *g, Instance *i, int) {
         // The node sits at 0.9, 0.9, off the box; tagging it with the instance gives the instance
         // a sixth node while its ring keeps the four corners and the pin.
         int n = add_wire_node(g, 0.9, 0.9);
         g->nodes[n].instance = i;
       },
       "instance has 6 nodes, its outline 5"},
      {"node of an instance that is gone",
       [](Graph *g, Instance *, int) {
         // Static so the pointer stays valid; it is never added to the cell's instance list.
         static Instance gone;
         int n = add_wire_node(g, 0.9, 0.9);
         g->nodes[n].instance = &gone;
       },
       "belongs to no instance"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Treenode *tn = create_schematic("cell");
    Instance *inst = add_box(tn, nullptr, 0.2, 0.2, 0.6, 0.6);
    int pin = add_pin(inst, DIR_NORTH, 0.4);
    ASSERT_EQ(check_cell(tn), "");
    k.breakit(tn->graph, inst, pin);
    std::string report = check_cell(tn);
    EXPECT_NE(report.find(k.expect), std::string::npos) << report;
    destroy_test_cell(tn);
  }
}

// Every test, benchmark and the sample library build their schematics with
// the builders: what they build must pass the checker.
TEST(GraphBuilders, BuildIntactCells) {
  Treenode *cell = create_schematic("sub");
  cell->type = TN_BASIC;
  int a = add_connector(cell, DIR_WEST, 0.3, GN_BORDER_IN, "a");
  add_connector(cell, DIR_WEST, 0.6, GN_BORDER_IN, "b");
  add_connector(cell, DIR_NORTH, 0.5, GN_BORDER_OUT, "c");
  add_wire_from(cell->graph, a, DIR_EAST, 0.2);
  EXPECT_TRUE(cell_intact(cell));

  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  int in = add_connector(top, DIR_WEST, 0.5);
  const Pin pins[] = {{DIR_NORTH, 0.5, GN_PIN_IN, "n"}, {DIR_EAST, 0.25, GN_PIN_OUT, "e1"},
                      {DIR_EAST, 0.75, GN_PIN_OUT, "e2"}, {DIR_SOUTH, 0.5, GN_PIN_IN, "s"},
                      {DIR_WEST, 0.5, GN_PIN_IN, "w"}};
  int pn[5];
  add_instance(top, nullptr, 0.2, 0.2, 0.4, 0.6, pins, 5, pn);
  // The box runs from 0.2 to 0.4 in x and 0.2 to 0.6 in y, so the east pin at 0.75 lies at x 0.4,
  // y 0.2 + 0.75 * 0.4 = 0.5.
  EXPECT_DOUBLE_EQ(g->nodes[pn[2]].x, 0.4);
  EXPECT_DOUBLE_EQ(g->nodes[pn[2]].y, 0.5);
  EXPECT_STREQ(g->nodes[pn[2]].name, "e2");
  EXPECT_EQ(get_pin_number(g, pn[2]), 2);
  std::vector<int> copied;
  // Here the numbers are anchor, width and height; copied receives the pins made from the three
  // connectors of sub.
  Instance *placed = add_cell_instance(top, cell, 0.6, 0.2, 0.2, 0.3, &copied);
  ASSERT_EQ(copied.size(), 3u);
  EXPECT_EQ(placed->descriptor, cell);
  EXPECT_EQ(g->edges[g->nodes[placed->nw_node].edge[DIR_EAST]].flags, GE_OUTLINE_BASIC);
  // Ring order: east along the north side, then up the west side.
  EXPECT_EQ(g->nodes[copied[0]].flags, GN_PIN_OUT);
  EXPECT_STREQ(g->nodes[copied[0]].name, "c");
  EXPECT_DOUBLE_EQ(g->nodes[copied[0]].x, 0.6 + 0.5 * 0.2);
  EXPECT_STREQ(g->nodes[copied[1]].name, "b");
  EXPECT_DOUBLE_EQ(g->nodes[copied[1]].y, 0.2 + 0.6 * 0.3);
  add_route(g, in, pn[4], "2", 0.1);
  add_route(g, pn[2], copied[1], "1");
  add_free_wire(g, 0.1, 0.9, 0.5, 0.9);
  EXPECT_TRUE(cell_intact(top)) << check_cell(top);
  EXPECT_EQ(get_pin_side(g, pn[0]), DIR_NORTH);
  // top goes first, while sub, which its instance stands for, still exists.
  destroy_test_cell(top);
  destroy_test_cell(cell);
}
