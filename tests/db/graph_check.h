// Invariant checker for design records, shared by the database tests: run it
// after every operation to catch a graph that an operation left broken.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/records.h"

// "" when the graph is intact, else one line per broken invariant: the frame,
// link bits against edge slots, edge direction, free records, hints, the last
// record of every array free, the bordernode table.
std::string check_graph(const Graph *g);

// check_graph of the cell's schematic plus its instance list: count, numbers,
// owner, box corners and the descriptors' parents arrays.
std::string check_cell(const Treenode *tn);

// For EXPECT_TRUE(cell_intact(tn)). Inline, so that a program that only
// runs the checker (a fuzz target) links without GoogleTest.
inline ::testing::AssertionResult report_result(const std::string &faults) {
  if (faults.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults;
}
inline ::testing::AssertionResult cell_intact(const Treenode *tn) { return report_result(check_cell(tn)); }
inline ::testing::AssertionResult graph_intact(const Graph *g) { return report_result(check_graph(g)); }

// Frees a cell built by a test: its instances, schematic and parents array
// (the cells its instances stand for stay; free them on their own).
void destroy_test_cell(Treenode *tn);

// A new schematic, freed with destroy_test_cell at the end of the scope.
struct TestCell {
  Treenode *tn;
  explicit TestCell(const char *name = "cell") : tn(create_schematic(name)) {}
  ~TestCell() { destroy_test_cell(tn); }
  TestCell(const TestCell &) = delete;
  TestCell &operator=(const TestCell &) = delete;
  Graph *g() const { return tn->graph; }
};
