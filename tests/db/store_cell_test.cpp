// Storing a cell: every step, its messages, the file it leaves and what a
// failed store leaves.
#include "db/store_cell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/instance_edits.h"
#include "db/library.h"
#include "db/navigation.h"
#include "db/wire_edits.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_treenode_table();
    free_library_tables();
    write_file(cells / "inv.dag", "");  // the basic-cell library lists its cells
  }
  void TearDown() override {
    clear_treenode_table();
    free_library_tables();
  }
  TempDir dags, cells;
  EnvVar dagdir{"DAGDIR", dags.path()};
  EnvVar celldir{"CELLDIR", cells.path()};
};

// Everything of a cell that its file holds, record by record, in a form that
// compares: the cell, its instances and every node and edge in use.
std::string dump(const Treenode *tn) {
  std::string s = std::string(tn->name) + " " + std::to_string(tn->type) + " " +
                  std::to_string(tn->width) + " " + std::to_string(tn->height) + "\n";
  for (const Instance *i = tn->first_instance; i != nullptr; i = i->next)
    s += "i " + std::string(i->name) + " " + std::to_string(i->number) + " " +
         std::to_string(i->sign) + " " + std::to_string(i->orientation) + " " +
         std::to_string(i->nw_node) + " " + std::to_string(i->se_node) + "\n";
  const Graph *g = tn->graph;
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE) continue;
    s += "n" + std::to_string(n) + " " + v.name + " " + std::to_string(v.flags) + " " +
         std::to_string(v.links) + " " + std::to_string(v.x) + " " + std::to_string(v.y);
    for (int e : v.edge) s += " " + std::to_string(e);
    s += " " + std::to_string(v.instance != nullptr ? v.instance->number : -1) + "\n";
  }
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE) continue;
    s += "e" + std::to_string(e) + " " + std::to_string(w.from) + " " + std::to_string(w.to) +
         " " + std::to_string(w.flags) + " " + w.width + " " + std::to_string(w.attr) + " " +
         w.name + " " + (w.layer != nullptr ? w.layer : "-") + "\n";
  }
  for (int b = 0; b < g->n_bordernodes; b++)
    if (g->bordernodes[b] != -1) s += "b" + std::to_string(g->bordernodes[b]) + "\n";
  return s;
}

// A library schematic "sub" with a connector on its west and east sides.
Treenode *library_cell(const TempDir &dags) {
  Treenode *sub = create_schematic("sub");
  int in = add_connector(sub, DIR_WEST, 0.5, GN_BORDER_IN, "in");
  int out = add_connector(sub, DIR_EAST, 0.5, GN_BORDER_OUT, "out");
  add_wire(sub->graph, in, out, "4");
  write_file(dags / "sub.dag", "");
  sub->width = 0.25;
  sub->height = 0.25;
  return sub;
}

// The cell the designer edited: an instance of sub wired at both pins, a
// wire crossing another, a connector, and a comment left outside the frame.
struct Edited {
  Treenode *sub, *top;
  int crossed, crossing;
  explicit Edited(const TempDir &dags) {
    sub = library_cell(dags);
    top = create_schematic("top");
    Graph *g = top->graph;
    Instance *inst = place_instance(g, sub, 0.375, 0.375);
    inst->sign = -1;
    int in = -1, out = -1;
    for (int n = 0; n < g->n_nodes; n++) {
      if (g->nodes[n].flags == GN_FREE || g->nodes[n].instance != inst) continue;
      if (std::string(g->nodes[n].name) == "in") in = n;
      if (std::string(g->nodes[n].name) == "out") out = n;
    }
    int a = add_connector(top, DIR_WEST, 0.5, GN_BORDER_IN, "a");
    add_wire(g, a, in, "n");
    add_wire_from(g, out, DIR_EAST, 0.25, "n");
    crossed = add_free_wire(g, 0.125, 0.25, 0.875, 0.25, "2");
    crossing = add_free_wire(g, 0.75, 0.125, 0.75, 0.375, "1");
    set_ge_name(g, crossed, "h");
    set_ge_layer(g, crossed, "xy");
    add_node(g, 1.5, 0.5, GN_COMMENT, "left over");
  }
  ~Edited() {
    destroy_test_cell(top);
    destroy_test_cell(sub);
  }
};

}  // namespace

// The stored cell reads back as what was edited, once its crossings are
// dissolved as the editor does after a read.
TEST_F(StoreTest, StoredCellReadsBackAsEdited) {
  Edited c(dags);
  ASSERT_TRUE(cell_intact(c.top));
  std::string out = stdout_of([&] { EXPECT_EQ(store_dag(c.top), 1); });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(cell_intact(c.top));
  const std::string edited = dump(c.top);

  // Every step took place: the comment outside is gone, the pins and the
  // connector carry bus names, the cell has its size.
  EXPECT_EQ(count_comments(c.top->graph), 0);
  EXPECT_NE(edited.find(" w[0,0+n-1] "), std::string::npos) << edited;  // pin "in"
  EXPECT_NE(edited.find(" e[0,0+n-1] "), std::string::npos) << edited;  // pin "out"
  EXPECT_EQ(c.top->width, 150);
  EXPECT_EQ(c.top->height, 100);
  EXPECT_EQ(count_wires(c.top->graph), 4);  // the crossing is dissolved again

  // The file holds the crossing split.
  Treenode *back = read_dag_file("top", "top2", LIB_DAG);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(count_wires(back->graph), 6);
  dissolve_crossings(back);
  EXPECT_TRUE(cell_intact(back));
  EXPECT_EQ(dump(back), edited);
  EXPECT_NE(LookupHashTbl("top", LIB_DAG), nullptr);
  destroy_test_cell(back);
}

// A horizontal wire crosses two vertical ones in a cell whose first edge
// record past the frame is free (its wire was deleted). The first split
// gives the piece east of it that record, which the pass over the edges
// has left behind, so its crossing with the second vertical wire is split
// only by a second pass: the file holds every crossing split all the same.
TEST_F(StoreTest, EveryCrossingIsSplitInTheFile) {
  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  int deleted = add_free_wire(g, 0.1, 0.9, 0.2, 0.9, "1");
  int crossed = add_free_wire(g, 0.1, 0.5, 0.9, 0.5, "1");
  add_free_wire(g, 0.3, 0.2, 0.3, 0.8, "1");  // the west one first
  add_free_wire(g, 0.7, 0.2, 0.7, 0.8, "1");
  delete_wire(top, deleted);
  ASSERT_LT(deleted, crossed);
  EXPECT_EQ(store_dag(top), 1);
  EXPECT_EQ(count_wires(top->graph), 3);  // dissolved again
  Treenode *back = read_dag_file("top", "top2", LIB_DAG);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(count_wires(back->graph), 7);  // the horizontal wire in three, each vertical one in two
  EXPECT_EQ(split_crossings(back), 0);
  destroy_test_cell(back);
  destroy_test_cell(top);
}

// A store that cannot write its file leaves the old one as it was and says
// so: on a full disk, and under "ulimit -f", whose signal would otherwise end
// the program.
TEST_F(StoreTest, FailedStoreLeavesTheOldFileAndIsReported) {
  TempDir logs;
  Edited c(dags);
  for (int i = 0; i < 2000; i++) add_node(c.top->graph, 0.5, 0.5, GN_COMMENT, "a comment taking room");
  write_file(dags / "top.dag", "the old cell\n");
  for (bool signal_ignored : {true, false}) {
    SCOPED_TRACE(signal_ignored ? "full disk" : "file-size limit");
    int status = with_size_limit(4096, logs / "out", [&] { return store_dag(c.top) == 0 ? 0 : 1; },
                                 signal_ignored);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(dags / "top.dag"), "the old cell\n");
    EXPECT_EQ(read_file(logs / "out"), "cannot write file " + (dags / "top.dag") + "\n");
    EXPECT_EQ(LookupHashTbl("top", LIB_DAG), nullptr);
  }
}

// A store replaces nothing but a regular file: a program that stores a
// cell knows no file of its own at its path, so a link there is written
// through, yet never into a FIFO or a device; a FIFO or a directory at the
// path stays too. The store says so, keeps the cell in /tmp and enters
// nothing in the library's table.
TEST_F(StoreTest, WhatIsNoRegularFileIsNeverReplaced) {
  TempDir other;
  const std::string name = "vorna_no_file_" + std::to_string(getpid());
  const std::string path = dags / (name + ".dag");
  Treenode *tn = create_schematic(name.c_str());
  write_file(dags / "other.dag", "");  // the library's table is built
  for (const NoRegularFile &k : no_regular_files) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(other / "it");
    free_library_tables();
    const std::string it = make_no_regular_file(k, path, other / "it");
    if (it.empty()) {
      ASSERT_NE(geteuid(), 0u);
      continue;  // a device node needs root
    }
    const auto link_before = what_stands_at(path), it_before = what_stands_at(it);
    std::string out = stdout_of([&] { EXPECT_EQ(store_dag(tn), 0); });
    const std::string copy = fallback_path(out);
    EXPECT_EQ(out, "cannot open file " + path + "\n" + it + " is not a regular file and is not replaced\n" +
                       "writing to " + copy + "\n");
    EXPECT_EQ(what_stands_at(path), link_before);
    EXPECT_EQ(what_stands_at(it), it_before);
    EXPECT_EQ(it_before.first, k.type);
    EXPECT_EQ(read_file(copy).substr(0, 13), "Version_1.20\n");
    EXPECT_EQ(LookupHashTbl(name.c_str(), LIB_DAG), nullptr);
    remove(copy.c_str());
  }
  destroy_test_cell(tn);
}

// Without DAGDIR the cell is kept in /tmp, reported, and not entered in the
// library's table.
TEST_F(StoreTest, UnsetDagdirGoesToTheFallback) {
  std::string name = "vorna_store_" + std::to_string(getpid());
  Treenode *tn = create_schematic(name.c_str());
  EnvVar unset("DAGDIR", nullptr);
  std::string out = stdout_of([&] { EXPECT_EQ(store_dag(tn), 0); });
  std::string tmp = "/tmp/" + name + ".dag";
  EXPECT_EQ(out, "Read Dag: Environment Variable DAGDIR undefined\nwriting to " + tmp + "\n");
  EXPECT_TRUE(file_exists(tmp));
  remove(tmp.c_str());
  EXPECT_EQ(hash_tbl_dag, nullptr);
  destroy_test_cell(tn);
}

// The library tables are built first; an empty library or a missing CELLDIR
// is reported and the store goes on.
TEST_F(StoreTest, MissingLibrariesAreReported) {
  TempDir empty;
  EnvVar dagdir_empty("DAGDIR", empty.path());
  Treenode *tn = create_schematic("cell");
  std::string out = stdout_of([&] { EXPECT_EQ(store_dag(tn), 1); });
  EXPECT_EQ(out, "CreateHashTbl: No Dag Files found on Directory " + empty.path() + "\n");
  EXPECT_TRUE(file_exists(empty / "cell.dag"));
  free_library_tables();
  TempDir no_cells;
  EnvVar celldir_empty("CELLDIR", no_cells.path());
  out = stdout_of([&] { EXPECT_EQ(store_dag(tn), 1); });
  EXPECT_EQ(out, "CreateHashTbl: No Cell Descriptions on Directory " + no_cells.path() + "\n");
  free_library_tables();
  EnvVar celldir_unset("CELLDIR", nullptr);
  out = stdout_of([&] { EXPECT_EQ(store_dag(tn), 1); });
  EXPECT_EQ(out, "Read Dag: Environment Variable CELLDIR undefined\n");
  destroy_test_cell(tn);
}

// The name list of the cell selection dialog learns a stored cell only once
// it has been read from the directory, and never a parameterised one.
TEST_F(StoreTest, NameListLearnsStoredSchematics) {
  Treenode *a = create_schematic("a");
  EXPECT_EQ(store_dag(a), 1);
  EXPECT_EQ(dag_name_list, nullptr);
  ASSERT_EQ(read_dag_dir(), 1);
  Treenode *b = create_schematic("b");
  Treenode *reg = create_schematic("reg[n]");
  ASSERT_EQ(reg->type, TN_PARAMETERISED);
  EXPECT_EQ(store_dag(b), 1);
  EXPECT_EQ(store_dag(reg), 1);
  EXPECT_NE(find_in_name_list("a", NAME_LIST_DAG), nullptr);
  EXPECT_NE(find_in_name_list("b", NAME_LIST_DAG), nullptr);
  EXPECT_EQ(find_in_name_list("reg[n]", NAME_LIST_DAG), nullptr);
  EXPECT_TRUE(file_exists(dags / "reg[n].dag"));
  for (Treenode *t : {a, b, reg}) destroy_test_cell(t);
}

// A bad name is reported by the schematic-name parser and still stored; a
// cell without a schematic, or a basic cell, is not written at all.
TEST_F(StoreTest, NamesAndCellsThatAreNotStored) {
  Treenode *odd = create_schematic("odd[");
  std::string out = stdout_of([&] { EXPECT_EQ(store_dag(odd), 1); });
  EXPECT_NE(out.find("Fehler in Parse-Schematic: "), std::string::npos) << out;
  Treenode *basic = create_schematic("inv");
  basic->type = TN_BASIC;
  out = stdout_of([&] { EXPECT_EQ(store_dag(basic), 0); });
  EXPECT_EQ(out, "Store Dag: inv is not a schematic and is not written\n");
  EXPECT_EQ(read_file(cells / "inv.dag"), "");
  free_graph(odd->graph);
  out = stdout_of([&] { EXPECT_EQ(store_dag(odd), 0); });
  EXPECT_EQ(out, "Store Dag: odd[ is not a schematic and is not written\n");
  EXPECT_EQ(store_dag(nullptr), 0);
  destroy_test_cell(odd);
  destroy_test_cell(basic);
}

// An instance whose pins carry no wires yet is stored: each pin counts one bit.
TEST_F(StoreTest, UnwiredPinsAreNamedOneBitWide) {
  Treenode *sub = library_cell(dags);
  Treenode *top = create_schematic("top");
  place_instance(top->graph, sub, 0.25, 0.25);
  EXPECT_EQ(store_dag(top), 1);
  std::string d = dump(top);
  EXPECT_NE(d.find(" w[0,0+1-1] "), std::string::npos) << d;
  EXPECT_NE(d.find(" e[0,0+1-1] "), std::string::npos) << d;
  destroy_test_cell(top);
  destroy_test_cell(sub);
}
