// A small schematic built by a test, with the cells its instances use;
// freed with them. And a count of its records in use, to see that a refused
// edit changed nothing.
#pragma once

#include <vector>

#include "db/records.h"
#include "tests/db/graph_check.h"

struct TestSchematic {
  Treenode *tn;
  std::vector<Treenode *> cells;

  explicit TestSchematic(const char *name = "top") : tn(create_schematic(name)) {}
  ~TestSchematic() {
    destroy_test_cell(tn);
    for (Treenode *c : cells) destroy_test_cell(c);
  }
  TestSchematic(const TestSchematic &) = delete;
  TestSchematic &operator=(const TestSchematic &) = delete;

  Graph *g() const { return tn->graph; }
  // A cell to place instances of: parameterised when its name has
  // parameters ("reg[n]"), else a schematic, or a basic cell when asked.
  Treenode *cell(const char *name, bool basic = false) {
    Treenode *c = create_schematic(name);
    if (basic) c->type = TN_BASIC;
    cells.push_back(c);
    return c;
  }
};

// The records in use of a graph, to see that a refusal changed nothing.
struct Census {
  int nodes = 0, edges = 0, bordernodes = 0, links = 0;
  explicit Census(const Graph *g) {
    for (int n = 0; n < g->n_nodes; n++)
      if (g->nodes[n].flags != GN_FREE) nodes++, links += g->nodes[n].links;
    for (int e = 0; e < g->n_edges; e++) edges += g->edges[e].flags != GE_FREE;
    for (int i = 0; i < g->n_bordernodes; i++) bordernodes += g->bordernodes[i] >= 0;
  }
  bool operator==(const Census &o) const {
    return nodes == o.nodes && edges == o.edges && bordernodes == o.bordernodes && links == o.links;
  }
};
