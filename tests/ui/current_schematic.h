// A small schematic built by a test and made the current design, as the
// pickers and wire entry read it; freed with the cells its instances use.
#pragma once

#include <vector>

#include "db/records.h"
#include "tests/db/graph_check.h"
#include "ui/program/current_design.h"

struct CurrentSchematic {
  Treenode *tn;
  std::vector<Treenode *> cells;

  explicit CurrentSchematic(const char *name = "top") : tn(create_schematic(name)) {
    set_current_design(tn, MOVED_IN_HIERARCHY, CB_NONE);
  }
  ~CurrentSchematic() {
    if (current_dag == tn) set_current_design(nullptr, MOVED_IN_HIERARCHY, CB_NONE);
    destroy_test_cell(tn);
    for (Treenode *c : cells) destroy_test_cell(c);
  }
  CurrentSchematic(const CurrentSchematic &) = delete;
  CurrentSchematic &operator=(const CurrentSchematic &) = delete;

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
