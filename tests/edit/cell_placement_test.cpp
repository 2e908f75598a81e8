// The cell that Enter Cell places, without a display: read from a library
// of small cells or made new, sized on a canvas of a given size.
#include <gtest/gtest.h>

#include <string>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/records.h"
#include "edit/cell_placement.h"
#include "tests/db/db_test_util.h"
#include "tests/support/graph_builder.h"

namespace {

// A library of its own: the basic cell "wide" (300 by 120, a connector
// whose bus range is an expression), the basic cell "huge" (sizes beyond
// the range of int, as a file may hold them), the macro "blk" (150 by 150)
// and a basic cell file that does not read.
class CellPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(cells_dir.c_str(), 0700);
    mkdir(dags_dir.c_str(), 0700);
    Treenode *wide = create_schematic("wide");
    wide->type = TN_BASIC;
    wide->width = 300;
    wide->height = 120;
    add_connector(wide, DIR_WEST, 0.5, GN_BORDER_IN, "a[0,1+2]");
    add_connector(wide, DIR_EAST, 0.5, GN_BORDER_OUT, "y");
    Treenode *huge = create_schematic("huge");
    huge->type = TN_BASIC;
    huge->width = 1e300;
    huge->height = 1e12;
    Treenode *blk = create_schematic("blk");
    blk->width = 150;
    blk->height = 150;
    ASSERT_EQ(write_dag(wide, 2), 0);
    ASSERT_EQ(write_dag(huge, 2), 0);
    ASSERT_EQ(write_dag(blk, 0), 0);
    free_treenode(wide);
    free_treenode(huge);
    free_treenode(blk);
    write_file(cells_dir + "/broken.dag", "Version_1.20\nt\nbroken\nnot a number\n");
  }
  void TearDown() override { clear_treenode_table(); }

  TempDir dir;
  std::string cells_dir = dir / "cells", dags_dir = dir / "dags";
  EnvVar celldir{"CELLDIR", cells_dir}, dagdir{"DAGDIR", dags_dir};
};

void free_cell(Treenode *cell) {
  free_treenode(cell);
  clear_treenode_table();
}

TEST_F(CellPlacement, SizedOnTheCanvas) {
  struct Case {
    int kind;
    const char *name;
    int name_pixels;
    CanvasSize canvas;
    double width, height;
  };
  const Case cases[] = {
      {CELL_KIND_BASIC, "wide", 0, {600, 400}, 0.5, 0.3},  // at its full size
      {CELL_KIND_MACRO, "blk", 0, {750, 500}, 0.1, 0.15},  // at half of it
      {CELL_KIND_PARCELL, "adder[n]", 60, {800, 500}, 0.125, 0.1},
      {CELL_KIND_PARCELL, "adder[n]", 99, {800, 500}, 0.125, 0.1},
      {CELL_KIND_PARCELL, "adder[n]", 150, {800, 500}, 0.1875, 0.1},  // twice its name
      {CELL_KIND_BASIC, "wide", 0, {0, 0}, 0.0, 0.0},
      {CELL_KIND_BASIC, "huge", 0, {500, 500}, 1e300 / 500, 2e9},  // whatever its size
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.name_pixels << " on " << c.canvas.width);
    Treenode *cell = nullptr;
    EXPECT_EQ(stdout_of([&] { cell = cell_to_place(c.kind, c.name, c.name_pixels, c.canvas); }), "");
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(cell->name, c.name);
    EXPECT_EQ(cell->type, c.kind);
    EXPECT_EQ(cell->width, c.width);
    EXPECT_EQ(cell->height, c.height);
    free_cell(cell);
  }
}

TEST_F(CellPlacement, TheNamesOfTheConnectorsAreEvaluated) {
  Treenode *cell = cell_to_place(CELL_KIND_BASIC, "wide", 0, {600, 400});
  ASSERT_NE(cell, nullptr);
  const Graph *g = cell->graph;
  int found = 0;
  for (int n = 0; n < g->n_nodes; n++) {
    if (g->nodes[n].flags != GN_BORDER_IN && g->nodes[n].flags != GN_BORDER_OUT) continue;
    EXPECT_STREQ(g->nodes[n].name, g->nodes[n].flags == GN_BORDER_IN ? "a[0,3]" : "y");
    found++;
  }
  EXPECT_EQ(found, 2);
  free_cell(cell);
}

TEST_F(CellPlacement, ACellThatCannotBeHadSaysSo) {
  for (const char *name : {"broken", "missing"}) {
    SCOPED_TRACE(name);
    Treenode *cell = nullptr;
    std::string out = stdout_of([&] { cell = cell_to_place(CELL_KIND_BASIC, name, 0, {600, 400}); });
    EXPECT_EQ(cell, nullptr);
    std::string line = std::string("Enter Cell: Cell \"") + name + "\" cannot be read; nothing is placed\n";
    EXPECT_NE(out.find(line), std::string::npos) << out;
  }
  // Nothing of a failed read stays in the name table: the next read reads.
  Treenode *cell = cell_to_place(CELL_KIND_BASIC, "wide", 0, {600, 400});
  ASSERT_NE(cell, nullptr);
  free_cell(cell);
  // A kind of no list places nothing, silently.
  EXPECT_EQ(stdout_of([&] { cell = cell_to_place(4, "wide", 0, {600, 400}); }), "");
  EXPECT_EQ(cell, nullptr);
}

}  // namespace
