#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "graph_check.h"
#include "records.h"
#include "graph_builder.h"

// The checker is only worth running if it sees a broken graph: each case
// breaks one invariant of a fresh schematic.
TEST(GraphCheck, ReportsEachBrokenInvariant) {
  struct Case {
    const char *what;
    std::function<void(Graph *)> breakit;
    const char *expect;  // part of the report
  };
  const Case cases[] = {
      {"link bit without edge", [](Graph *g) { g->nodes[0].links |= LINK_NORTH; }, "links direction"},
      {"edge slot without link bit", [](Graph *g) { g->nodes[0].edge[DIR_WEST] = 2; }, "without its link bit"},
      {"reversed edge",
       [](Graph *g) {
         std::swap(g->edges[0].from, g->edges[0].to);
       },
       "does not end there"},
      {"last node in use", [](Graph *g) { g->nodes[g->n_nodes - 1].flags = GN_WIRE; }, "last node record"},
      {"last edge in use", [](Graph *g) { g->edges[g->n_edges - 1].flags = GE_WIRE; }, "last edge record"},
      {"free record renamed",
       [](Graph *g) {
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
         int s = create_bn_slot(g);
         g->bordernodes[s] = 1;
       },
       "not a connector"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Treenode *tn = create_schematic("cell");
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
