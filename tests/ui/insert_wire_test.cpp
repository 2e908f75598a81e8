// Inserting a wire without a display: no canvas to redraw, no prompt to
// ask the width with (it would answer "1"), the width from the picks.
#include <gtest/gtest.h>

#include "db/records.h"
#include "db/wire_edits.h"
#include "edit/point_picks.h"
#include "edit/wire_route.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/current_schematic.h"
#include "ui/modes/wire_entry.h"
#include "ui/program/current_design.h"

namespace {

struct InsertCase {
  const char *what;
  const char *e_wire;  // width of a wire whose end E is on, or NULL: E is a free point
  const char *s_pin;   // name of the pin S is on, or NULL: S is a free point
  const char *width;
};

TEST(InsertWire, WidthFromThePicks) {
  const InsertCase cases[] = {
      {"from the end pick", "2", "d[0]", "2"},
      {"from the start pick", nullptr, "a[0,3]", "4"},
      {"none known", nullptr, "d[0]", "1"},
      {"a width of 0 is passed over", "0", "d[0]", "1"},
      {"a negative constant too", "3-5", nullptr, "1"},
      {"an expression stays", "n+1", nullptr, "n+1"},
  };
  for (const InsertCase &c : cases) {
    SCOPED_TRACE(c.what);
    CurrentSchematic s;
    Graph *g = s.g();
    Instance *gate = add_box(s.tn, s.cell("inv", true), 0.1, 0.4, 0.2, 0.6, GE_OUTLINE_BASIC);
    add_pin(gate, DIR_EAST, 0.5, GN_PIN_OUT, c.s_pin != nullptr ? c.s_pin : "y");
    if (c.e_wire != nullptr) add_free_wire(g, 0.6, 0.7, 0.6, 0.9, c.e_wire);
    PickPtr S = c.s_pin != nullptr ? pick_point(s.tn, 0.2, 0.5, nullptr) : pick_point(s.tn, 0.3, 0.3, nullptr);
    PickPtr E = pick_point(s.tn, 0.6, 0.7, S.get());
    ASSERT_NE(E, nullptr);
    dag_modified = 0;
    wire_bend_mode = BEND_1;
    int wires = count_wires(g);
    insert_wire(nullptr, s.tn, E.get(), S.get());
    EXPECT_TRUE(cell_intact(s.tn));
    EXPECT_EQ(count_wires(g), wires + 2);  // an L
    for (int e = 0; e < g->n_edges; e++) {
      if (g->edges[e].flags == GE_FREE || !(g->edges[e].flags & GE_WIRE) || e < 4) continue;
      if (c.e_wire != nullptr && g->nodes[g->edges[e].from].x == 0.6 && g->nodes[g->edges[e].to].y == 0.9) continue;
      EXPECT_STREQ(g->edges[e].width, c.width);
    }
    EXPECT_NE(dag_modified, 0);
  }
}

TEST(InsertWire, BlockedOrNoRouteChangesNothing) {
  CurrentSchematic s;
  add_box(s.tn, s.cell("inv", true), 0.35, 0.1, 0.45, 0.9, GE_OUTLINE_BASIC);  // a wall
  PickPtr S = pick_point(s.tn, 0.2, 0.2, nullptr);
  PickPtr E = pick_point(s.tn, 0.6, 0.5, S.get());
  Census before(s.g());
  dag_modified = 0;
  wire_bend_mode = BEND_1;
  insert_wire(nullptr, s.tn, E.get(), S.get());
  EXPECT_TRUE(Census(s.g()) == before);
  EXPECT_EQ(wire_bend_mode, BEND_1);
  PickPtr beside = pick_point(s.tn, 0.3, 0.5, S.get());  // both L routes free
  wire_bend_mode = 4;  // not a bend: nothing is entered
  insert_wire(nullptr, s.tn, beside.get(), S.get());
  EXPECT_TRUE(Census(s.g()) == before);
  EXPECT_EQ(dag_modified, 0);
  insert_wire(nullptr, s.tn, nullptr, S.get());
  EXPECT_TRUE(Census(s.g()) == before);
  wire_bend_mode = BEND_1;
}

}  // namespace
