// A small schematic built by a test, with the cells its instances use;
// freed with them.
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
