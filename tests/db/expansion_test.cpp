// Expanding one parameterised cell in memory, and cleaning a design.
#include "db/expansion.h"

#include "db/dag_stack.h"
#include "db/evaluation.h"
#include "db/library.h"
#include "db/wire_edits.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    free_library_tables();
    for (const char *f : {"x[n]", "y[n]"}) write_file(dags / (std::string(f) + ".dag"), "");
    write_file(cells / "inv.dag", "");
    ASSERT_NE(CreateHashTbl(dags.path().c_str(), LIB_DAG), nullptr);
    ASSERT_NE(CreateHashTbl(cells.path().c_str(), LIB_CELL), nullptr);

    two_pin = create_schematic("two_pin");
    add_connector(two_pin, DIR_WEST, 0.5, GN_BORDER_IN, "A");
    add_connector(two_pin, DIR_EAST, 0.5, GN_BORDER_OUT, "Y");
    cell = create_schematic("c[n]");
    Graph *g = cell->graph;
    zero = add_free_wire(g, 0.1, 0.9, 0.3, 0.9, "n-8");
    typed = add_free_wire(g, 0.1, 0.8, 0.3, 0.8, "@t[n]");
    Instance *x = add_box(cell, nullptr, 0.7, 0.1, 0.8, 0.2);  // no pins
    copy_record_name(x->name, "x[n]");
    std::vector<int> pins;
    y = add_cell_instance(cell, two_pin, 0.4, 0.4, 0.2, 0.2, &pins);
    copy_record_name(y->name, "y[n+1]");
    west_wire = add_wire_from(g, pins[1], DIR_WEST, 0.2, "n");
    add_wire_from(g, pins[0], DIR_EAST, 0.2, "n/2");
    equation = add_node(g, 0.9, 0.9, GN_EQUATION, "n=2*n");
    ASSERT_TRUE(cell_intact(cell));

    // As the loader binds it: the file name parsed, n = 8.
    ASSERT_EQ(parse_string("c[n]", PARSE_SCHEMATIC_PARAMS), 1);
    param_values[0] = 8;
  }
  void TearDown() override {
    EXPECT_TRUE(cell_intact(cell));
    destroy_test_cell(cell);
    destroy_test_cell(two_pin);
    clear_dag_stack();
    pushed_names_free();
    free_library_tables();
  }

  TempDir dags, cells;
  Treenode *two_pin = nullptr, *cell = nullptr;
  Instance *y = nullptr;
  int zero = -1, typed = -1, west_wire = -1, equation = -1;
};

TEST_F(ExpansionTest, EvaluatesTheCellInPlaceAndPushesItsCells) {
  std::string out = stdout_of([&] { expand_treenode(cell); });
  EXPECT_EQ(out,
            "Warning: Wire with Width 0 removed in c[8]\n"
            "Warning: Instance x[8] with no Pins in c[8] removed\n");
  EXPECT_STREQ(cell->name, "c[8]");
  Graph *g = cell->graph;
  // Wires: evaluated widths, the stored text kept as the name; a type in both.
  EXPECT_EQ(g->edges[zero].flags, GE_FREE);
  EXPECT_STREQ(g->edges[typed].width, "@t[8]");
  EXPECT_STREQ(g->edges[typed].name, "@t[8]");
  EXPECT_STREQ(g->edges[west_wire].width, "8");
  EXPECT_STREQ(g->edges[west_wire].name, "n");
  // The pinless instance is gone, the other one renamed, with pins named by
  // the widths of their wires and then evaluated.
  ASSERT_EQ(cell->n_instances, 1);
  EXPECT_EQ(cell->first_instance, y);
  EXPECT_STREQ(y->name, "y[9]");
  std::vector<std::string> pins;
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].instance == y && (g->nodes[n].flags & GN_PIN_KIND)) pins.push_back(g->nodes[n].name);
  EXPECT_EQ(pins, (std::vector<std::string>{"e[0,3]", "w[0,7]"}));
  EXPECT_STREQ(g->nodes[equation].name, "8 = 16");
  // Both names were pushed, the removed instance's too, in list order.
  ASSERT_EQ(dag_stack.size(), 2u);
  EXPECT_EQ(dag_stack[0].name, "x[8]");
  EXPECT_EQ(dag_stack[1].name, "y[9]");
  EXPECT_EQ(dag_stack[1].values, std::vector<int>{9});
  EXPECT_EQ(dag_stack[1].type, LIB_DAG);
}

TEST_F(ExpansionTest, CleaningRemovesZeroWidthWiresAndPinlessInstances) {
  stdout_of([&] { expand_treenode(cell); });
  set_ge_width(cell->graph, west_wire, "0");
  Instance *z = add_box(cell, nullptr, 0.7, 0.5, 0.8, 0.6);
  copy_record_name(z->name, "z");
  EXPECT_EQ(stdout_of([&] { clean_dag(cell); }),
            "Warning: Wire of Width 0 removed in c[8]\n"
            "Warning: Instance z with no Pins in c[8] removed\n");
  EXPECT_EQ(cell->graph->edges[west_wire].flags, GE_FREE);
  EXPECT_EQ(cell->n_instances, 1);
  EXPECT_EQ(stdout_of([&] { clean_dag(cell); }), "");
}

// The one rule for a wire without a width, as the expansion (before) and
// the calculus and cleaning (after the solve) apply it to what
// eval_wire_width made of a width text: no int of 0 or more, or exactly 0.
TEST_F(ExpansionTest, AWireWithoutAWidthGoesWithTheLineOfItsStage) {
  const std::string none = " removed in c[n]: it does not evaluate to a Width of at least 1\n";
  struct Case {
    const char *width;
    WidthStage stage;
    std::string out;
    bool removed;
  } cases[] = {
      {"n-8", STAGE_EXPANSION, "Warning: Wire with Width 0 removed in c[n]\n", true},
      {"n-8", STAGE_SOLVED, "Warning: Wire of Width 0 removed in c[n]\n", true},
      {"0", STAGE_SOLVED, "Warning: Wire of Width 0 removed in c[n]\n", true},
      {"1/(n-8)", STAGE_EXPANSION, "Warning: Wire with Width 1/(n-8)" + none, true},
      {"1/(n-8)", STAGE_SOLVED, "Warning: Wire with Width 1/(n-8)" + none, true},
      {"7-n", STAGE_EXPANSION, "Warning: Wire with Width 7-n" + none, true},
      {"n*300000000", STAGE_SOLVED, "Warning: Wire with Width n*300000000" + none, true},
      {"99999999999", STAGE_EXPANSION,
       "Eval Code: Number 99999999999 out of range\nWarning: Wire with Width 99999999999" + none,
       true},
      {"@t[n-9]", STAGE_EXPANSION, "Warning: Wire with Width @t[n-9]" + none, true},
      // A width stays: a value of 1 or more, a type, a text read as neither.
      {"n/8", STAGE_EXPANSION, "", false},
      {"n", STAGE_SOLVED, "", false},
      {"0*@t", STAGE_EXPANSION, "", false},
      {"@t[n-8]", STAGE_SOLVED, "", false},
      {"(n", STAGE_EXPANSION,
       "Warning: Width (n in c[n] is neither a wire type nor a width expression\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    Graph *g = cell->graph;
    int e = add_free_wire(g, 0.1, 0.5, 0.3, 0.5, c.width);
    bool removed = true;
    std::string out = stdout_of([&] {
      WidthResult result = eval_wire_width(g, e);
      removed = remove_wire_without_width(cell, e, result, c.width, c.stage);
    });
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(g->edges[e].flags == GE_FREE, c.removed);
    if (!removed) delete_wire(cell, e);
  }
}

}  // namespace
