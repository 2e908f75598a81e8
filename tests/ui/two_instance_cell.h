// The small schematic the placement and exposure tests edit, stored in the
// test's library.
#pragma once

#include <gtest/gtest.h>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/records.h"
#include "db/store_cell.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"

namespace two_instance_cell {

// A, an inv from (0.1, 0.1) to (0.2, 0.2) with a pin on each of its north
// and south sides and a wire from the south pin down to (0.15, 0.26); B, a
// nand2 from (0.6, 0.6) to (0.75, 0.7); a free wire along x = 0.45 from
// y = 0.3 to 0.9. Returns the cell with A in *a, for a test to add to.
inline Treenode *make(const char *name, Instance **a) {
  Treenode *top = create_schematic(name);
  const Pin pins[] = {{DIR_NORTH, 0.5, GN_PIN_IN, "a"}, {DIR_SOUTH, 0.5, GN_PIN_OUT, "y"}};
  int pin_nodes[2];
  *a = add_instance(top, nullptr, 0.1, 0.1, 0.2, 0.2, pins, 2, pin_nodes);
  copy_record_name((*a)->name, "inv");
  add_wire_from(top->graph, pin_nodes[1], DIR_SOUTH, 0.06);
  Instance *b = add_box(top, nullptr, 0.6, 0.6, 0.75, 0.7);
  copy_record_name(b->name, "nand2");
  add_free_wire(top->graph, 0.45, 0.3, 0.45, 0.9);
  return top;
}

// Stores the cell into DAGDIR as the editor saves a cell, and frees it.
inline void store(Treenode *top) {
  int stored = 0;
  {
    harness::Capture out;
    stored = store_dag(top);
  }
  free_dag(top);
  ASSERT_EQ(stored, 1);
}

}  // namespace two_instance_cell
