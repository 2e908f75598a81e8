// read_dag: library checks, tables and the schematic mode.
#include "db/loader.h"

#include "tests/db/db_test_util.h"
#include "db/hierarchy.h"
#include "db/library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string EX = VORNA_EXAMPLES_DIR;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { free_library_tables(); }
  void TearDown() override {
    clear_treenode_table();
    free_library_tables();
  }
};

TEST_F(LoaderTest, SchematicModeReadsOneCellAsItsFileHoldsIt) {
  EnvVar d("DAGDIR", EX + "/dags"), c("CELLDIR", EX + "/cells");
  Treenode *tn = nullptr;
  EXPECT_EQ(stdout_of([&] { tn = read_dag("demo_top", READ_SCHEMATIC); }), "");
  ASSERT_NE(tn, nullptr);
  EXPECT_STREQ(tn->name, "demo_top");
  EXPECT_EQ(tn->n_instances, 3);
  EXPECT_STREQ(get_instance(tn, 0)->name, "reg[4]");
  EXPECT_EQ(get_instance(tn, 0)->descriptor, nullptr);  // nothing linked
  Treenode *found;
  EXPECT_EQ(find_treenode("demo_top", &found), 0);  // the table is cleared
  EXPECT_NE(hash_tbl_dag, nullptr);
  EXPECT_NE(hash_tbl_cell, nullptr);
  EXPECT_NE(LookupHashTbl("reg[8]", LIB_DAG), nullptr);
  EXPECT_NE(LookupHashTbl("dff", LIB_CELL), nullptr);

  // The parameterised cell keeps its formal name and its width texts.
  Treenode *reg = read_dag("reg[n]", READ_SCHEMATIC);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->type, TN_PARAMETERISED);
  bool bus = false;
  for (int e = 0; e < reg->graph->n_edges; e++)
    bus = bus || std::string(reg->graph->edges[e].width) == "n";
  EXPECT_TRUE(bus);
  free_dag(reg);
  free_dag(tn);
}

TEST_F(LoaderTest, MissingFile) {
  EnvVar d("DAGDIR", EX + "/dags"), c("CELLDIR", EX + "/cells");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag("nope", READ_SCHEMATIC), nullptr); }),
            "cannot open file " + EX + "/dags/nope.dag\nRead Dag: Cannot read Dag File nope\n");
}

TEST_F(LoaderTest, LibraryChecks) {
  TempDir empty;
  const std::string dags = EX + "/dags", cells = EX + "/cells";
  struct Case {
    const char *dagdir, *celldir;
    std::string out;
  } cases[] = {
      {nullptr, cells.c_str(), "Read Dag: Environment Variable DAGDIR undefined\n"},
      {"/nonexistent/vorna", cells.c_str(), "Read Dag: Cannot access Dag Directory /nonexistent/vorna\n"},
      {dags.c_str(), nullptr, "Read Dag: Environment Variable CELLDIR undefined\n"},
      {dags.c_str(), "/nonexistent/cells", "Read Dag: Cannot access Cell Directory /nonexistent/cells\n"},
      {empty.path().c_str(), cells.c_str(),
       "Read Dag: No Dag Files found on Directory " + empty.path() + "\n"},
      {dags.c_str(), empty.path().c_str(),
       "Read Dag: No Cell Descriptions on Directory " + empty.path() + "\n"},
  };
  for (const Case &k : cases) {
    free_library_tables();
    EnvVar d("DAGDIR", k.dagdir), c("CELLDIR", k.celldir);
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag("demo_top", READ_SCHEMATIC), nullptr); }), k.out);
  }
  free_library_tables();
  EnvVar d("DAGDIR", dags), c("CELLDIR", cells), p("PWRDIR", nullptr), s("SPEZDIR", "/nonexistent/spec");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag("demo_top", READ_POWER_TREE), nullptr); }),
            "Read Dag: Environment Variable PWRDIR undefined\n");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag("demo_top", READ_SPECIFICATION), nullptr); }),
            "Read Dag: Cannot access Specification Directory /nonexistent/spec\n");
}

TEST_F(LoaderTest, HierarchyModeIsNotThereYet) {
  EnvVar d("DAGDIR", EX + "/dags"), c("CELLDIR", EX + "/cells");
  std::string out = stdout_of([] { EXPECT_EQ(read_dag("demo_top", READ_HIERARCHY), nullptr); });
  EXPECT_EQ(out, "Read Dag: reading demo_top in mode 1 is not available in this version\n");
}

}  // namespace
