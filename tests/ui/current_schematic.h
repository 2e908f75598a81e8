// A small schematic built by a test and made the current design, as wire
// entry and the modes read it; freed with the cells its instances use.
#pragma once

#include "tests/edit/test_schematic.h"
#include "ui/program/current_design.h"

struct CurrentSchematic : TestSchematic {
  explicit CurrentSchematic(const char *name = "top") : TestSchematic(name) {
    set_current_design(tn, MOVED_IN_HIERARCHY, CB_NONE);
  }
  ~CurrentSchematic() {
    if (current_dag == tn) set_current_design(nullptr, MOVED_IN_HIERARCHY, CB_NONE);
  }
  CurrentSchematic(const CurrentSchematic &) = delete;
  CurrentSchematic &operator=(const CurrentSchematic &) = delete;
};
