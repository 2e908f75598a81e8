// .dag cell files: the format line by line, the hardened reader, the
// writer that never destroys a good file, and the sample library.
#include "db/dag_file.h"
#include "db/file_replace.h"
#include "db/file_stamp.h"

#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "db/hierarchy.h"
#include "db/library.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

class DagFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_treenode_table();
    free_library_tables();
  }
  void TearDown() override {
    clear_treenode_table();
    free_library_tables();
  }
  TempDir dir;
  EnvVar dagdir{"DAGDIR", dir.path()};
  EnvVar celldir{"CELLDIR", dir.path()};
};

std::string lines(std::initializer_list<const char *> l) {
  std::string s;
  for (const char *x : l) s += std::string(x) + "\n";
  return s;
}

// The file of a new schematic named "cell".
std::string fresh_file() {
  std::string s = lines({"Version_1.20", "t", "cell", "0", "2", "0.0000000000", "0.0000000000",
                         "g", "1", "5", "5", "0", "-1"});
  const char *corner[4][9] = {
      {"6", "0.0000000000", "0.0000000000", "-1", "0", "1", "-1"},
      {"12", "1.0000000000", "0.0000000000", "-1", "-1", "3", "0"},
      {"9", "1.0000000000", "1.0000000000", "3", "-1", "-1", "2"},
      {"3", "0.0000000000", "1.0000000000", "1", "2", "-1", "-1"}};
  for (auto &c : corner)
    s += lines({"__dummy__", "33554432", c[0], c[1], c[2], c[3], c[4], c[5], c[6], "-1", "-1"});
  s += lines({"__dummy__", "1073741824", "0", "0.0000000000", "0.0000000000", "-1", "-1", "-1",
              "-1", "-1", "-1"});
  const char *edge[4][2] = {{"0", "1"}, {"0", "3"}, {"3", "2"}, {"1", "2"}};
  for (auto &e : edge) s += lines({e[0], e[1], "8388608", "0", "0", "__dummy__", "-"});
  s += lines({"-1", "-1", "1073741824", "0", "0", "__dummy__", "-"});
  return s;
}

// Replaces line n (1-based) of text by repl (several lines, or none).
std::string with_line(const std::string &text, int n, const std::string &repl) {
  size_t start = 0;
  for (int i = 1; i < n; i++) start = text.find('\n', start) + 1;
  size_t end = text.find('\n', start);
  std::string r = repl.empty() ? "" : repl + "\n";
  return text.substr(0, start) + r + text.substr(end + 1);
}

std::string first_lines(const std::string &text, int n) {
  size_t end = 0;
  for (int i = 0; i < n; i++) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST_F(DagFileTest, NewSchematicIsWrittenLineByLine) {
  Treenode *tn = create_schematic("cell");
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0); }), "");
  EXPECT_EQ(read_file(dir / "cell.dag"), fresh_file());
  EXPECT_NE(LookupHashTbl("cell", LIB_DAG), nullptr);
  free_treenode(tn);
}

TEST_F(DagFileTest, ReadingItBack) {
  write_file(dir / "cell.dag", fresh_file());
  Treenode *tn = read_dag_file("cell", "cell", LIB_DAG);
  ASSERT_NE(tn, nullptr);
  Graph *g = tn->graph;
  EXPECT_EQ(g->n_nodes, 5);
  EXPECT_EQ(g->n_edges, 5);
  EXPECT_EQ(g->n_bordernodes, 1);
  EXPECT_EQ(g->node_hint, 4);
  EXPECT_EQ(g->edge_hint, 4);
  EXPECT_EQ(g->bn_hint, 0);
  EXPECT_EQ(tn->type, TN_SCHEMATIC);
  EXPECT_TRUE(cell_intact(tn));
  Treenode *again = nullptr;
  EXPECT_EQ(find_treenode("cell", &again), 1);
  EXPECT_EQ(again, tn);
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, KeyInTheTableOpensNoFile) {
  Treenode *tn = create_schematic("x");
  int id;
  enter_treenode("x", &tn, &id);
  EnvVar unset("DAGDIR", nullptr);
  std::string out = stdout_of([&] { EXPECT_EQ(read_dag_file("x", "x", LIB_DAG), tn); });
  EXPECT_EQ(out, "");
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, CellIsKnownByItsKey) {
  write_file(dir / "cell.dag", fresh_file());
  Treenode *tn = read_dag_file("cell", "cell[4]", LIB_DAG);
  ASSERT_NE(tn, nullptr);
  EXPECT_STREQ(tn->name, "cell");
  Treenode *found;
  EXPECT_EQ(find_treenode("cell[4]", &found), 1);
  EXPECT_EQ(find_treenode("cell", &found), 0);
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, Versions) {
  write_file(dir / "only.dag", "Version_1.20\n");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("only", "only", LIB_DAG), nullptr); }), "");

  write_file(dir / "old.dag", "Version_1.10\nt\n");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("old", "old", LIB_DAG), nullptr); }),
            "Dag-File old hat nicht die neueste Versionsnummer !  <Version_1.20>\n"
            "Version zu alt: kann nicht mehr gelesen werden -> bitte wegschmeissen\n");

  std::string text = read_file(std::string(VORNA_TEST_DATA_DIR) + "/version114.dag");
  write_file(dir / "v114.dag", text);
  Treenode *tn = nullptr;
  EXPECT_EQ(stdout_of([&] { tn = read_dag_file("v114", "v114", LIB_DAG); }),
            "Dag-File v114 hat nicht die neueste Versionsnummer !  <Version_1.20>\n");
  ASSERT_NE(tn, nullptr);
  EXPECT_TRUE(cell_intact(tn));
  for (int e = 0; e < tn->graph->n_edges; e++) EXPECT_EQ(tn->graph->edges[e].layer, nullptr);
  // Written again, it is a current file.
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  EXPECT_EQ(read_file(dir / "counter_old.dag").substr(0, 13), "Version_1.20\n");
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, BadRecordLetterNamesItsCodeAndLine) {
  write_file(dir / "x.dag", first_lines(fresh_file(), 7) + "\nx\n");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("x", "x", LIB_DAG), nullptr); }),
            "error in read_dag_file:  78 in line 9\n");
  write_file(dir / "y.dag", first_lines(fresh_file(), 7) + "\xff\n");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("y", "y", LIB_DAG), nullptr); }),
            "error in read_dag_file:  ffffffff in line 8\n");
  Treenode *tn;
  EXPECT_EQ(find_treenode("x", &tn), 0);
}

TEST_F(DagFileTest, LastLineWithoutNewlineKeepsItsCharacters) {
  std::string text = fresh_file();
  // The last edge's width, attribute, name and layer, the layer without its newline.
  text = text.substr(0, text.size() - 16) + "2\n0\n__dummy__\nab";
  write_file(dir / "cell.dag", text);
  Treenode *tn = read_dag_file("cell", "cell", LIB_DAG);
  ASSERT_NE(tn, nullptr);
  EXPECT_STREQ(tn->graph->edges[4].layer, "ab");
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, TextsKeepEveryByteAndAnyLength) {
  Treenode *tn = create_schematic("cell");
  std::string long_name(200000, 'q');
  set_gn_name(tn->graph, 0, long_name.c_str());
  set_gn_name(tn->graph, 1, "caf\xff\xfe \t x");
  set_ge_width(tn->graph, 0, "n+\xff");
  set_ge_width(tn->graph, 1, "1");
  tn->graph->edges[1].layer = strdup("\xff");
  ASSERT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  free_treenode(tn);
  tn = read_dag_file("cell", "cell", LIB_DAG);
  ASSERT_NE(tn, nullptr);
  EXPECT_EQ(tn->graph->nodes[0].name, long_name);
  EXPECT_STREQ(tn->graph->nodes[1].name, "caf\xff\xfe \t x");
  EXPECT_STREQ(tn->graph->edges[0].width, "n+\xff");
  EXPECT_STREQ(tn->graph->edges[1].layer, "\xff");
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, TextsTheFormatCannotHoldAreWrittenSoThatTheyReadBack) {
  Treenode *tn = create_schematic("cell");
  Graph *g = tn->graph;
  set_gn_name(g, 0, "  leading");
  set_gn_name(g, 1, "two\nlines\r");
  set_gn_name(g, 2, "");
  set_ge_width(g, 0, "");
  set_ge_name(g, 1, " \n");
  g->edges[2].layer = strdup("");
  Instance *inst = create_instance(nullptr, tn);
  snprintf(inst->name, NAME_LEN, "%s", "\n");
  inst->nw_node = inst->se_node = -1;
  ASSERT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  free_treenode(tn);
  tn = read_dag_file("cell", "cell", LIB_DAG);
  ASSERT_NE(tn, nullptr);
  g = tn->graph;
  EXPECT_STREQ(g->nodes[0].name, "leading");
  EXPECT_STREQ(g->nodes[1].name, "two lines ");
  EXPECT_STREQ(g->nodes[2].name, "__dummy__");
  EXPECT_STREQ(g->edges[0].width, "0");
  EXPECT_STREQ(g->edges[1].name, "__dummy__");
  EXPECT_EQ(g->edges[2].layer, nullptr);
  EXPECT_STREQ(tn->first_instance->name, "__instance__");
  clear_treenode_table();
  free_treenode(tn);
}

// One malformed file per fault: each fails with its line-numbered message and
// leaves nothing behind (the sanitizer build checks for leaks).
TEST_F(DagFileTest, MalformedFiles) {
  const std::string f = fresh_file();
  // Line numbers in the fresh file: 3 name, 4 id, 6 width, 9-11 B N E,
  // 13 bordernode table, nodes from 14 (11 lines each), edges from 69.
  const std::string t7 = first_lines(f, 7);
  const std::string inst = lines({"i", "inv", "0", "0", "0", "-1", "-1"});
  const std::string g_rest = f.substr(first_lines(f, 7).size());
  struct Case {
    const char *what;
    std::string text;
    std::string message;
  } cases[] = {
      {"id not a number", with_line(f, 4, "x1"), "integer expected in line 4"},
      {"junk after a number", with_line(f, 6, "150.0abc"), "number expected in line 6"},
      {"two numbers on a line", with_line(f, 5, "2 3"), "integer expected in line 5"},
      {"integer overflow", with_line(f, 4, "99999999999999999999999"),
       "integer expected in line 4"},
      {"not a finite number", with_line(f, 17, "nan"), "number expected in line 17"},
      {"end of file inside a record", first_lines(f, 100),
       "end of file inside a record in line 101"},
      {"file cut in its node entries", first_lines(f, 30),
       "record count larger than the file in line 11"},
      {"end of file inside the cell record", first_lines(f, 5),
       "end of file inside a record in line 6"},
      {"negative node count", with_line(f, 10, "-5"), "integer out of range in line 10"},
      {"zero edge count", with_line(f, 11, "0"), "integer out of range in line 11"},
      {"absurd node count", with_line(f, 10, "100000000"),
       "record count larger than the file in line 11"},
      {"absurd bordernode count", with_line(f, 9, "2000000000"),
       "record count larger than the file in line 11"},
      {"bordernode index", with_line(f, 13, "5"), "index out of range in line 13"},
      {"bordernode index below -1", with_line(f, 13, "-2"), "index out of range in line 13"},
      {"node edge slot", with_line(f, 20, "5"), "index out of range in line 20"},
      {"node instance", with_line(f, 24, "0"), "index out of range in line 24"},
      {"flags out of range", with_line(f, 15, "4294967296"), "integer out of range in line 15"},
      {"links out of range", with_line(f, 16, "256"), "integer out of range in line 16"},
      {"edge end", with_line(f, 69, "5"), "index out of range in line 69"},
      {"edge end below -1", with_line(f, 70, "-7"), "index out of range in line 70"},
      {"name over 79 characters", with_line(f, 3, std::string(80, 'n')),
       "name longer than 79 characters in line 3"},
      {"NUL byte in a name", with_line(f, 14, std::string("ab\0c", 4)), "NUL byte in line 14"},
      {"instance number out of order", t7 + with_line(inst, 3, "1") + g_rest,
       "instance number out of order in line 10"},
      {"second instance numbered 0", t7 + inst + inst + g_rest,
       "instance number out of order in line 17"},
      {"orientation out of range", t7 + with_line(inst, 5, "8") + g_rest,
       "integer out of range in line 12"},
      {"instance corner out of range", t7 + with_line(inst, 6, "5") + g_rest,
       "instance corner out of range in line"},
      {"instance name over 79 characters", t7 + with_line(inst, 2, std::string(80, 'n')) + g_rest,
       "name longer than 79 characters in line 9"},
      {"instance without graph", t7 + inst, "cell without graph in line 15"},
      {"cell without graph", t7, "cell without graph in line 8"},
      {"i before t", "Version_1.20\n" + inst, "error in read_dag_file:  69 in line 2"},
      {"g before t", "Version_1.20\n" + g_rest, "error in read_dag_file:  67 in line 2"},
      {"second g", f + g_rest, "second graph record in line 104"},
      {"second t", f + "t\ncell\n0\n2\n0\n0\n", "error in read_dag_file:  74 in line 104"},
  };
  for (const Case &c : cases) {
    write_file(dir / "bad.dag", c.text);
    std::string out = stdout_of([] { EXPECT_EQ(read_dag_file("bad", "bad", LIB_DAG), nullptr); });
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
    Treenode *tn;
    EXPECT_EQ(find_treenode("bad", &tn), 0) << c.what;
  }
  // The good file still reads after all that.
  write_file(dir / "bad.dag", f);
  Treenode *tn = read_dag_file("bad", "bad", LIB_DAG);
  EXPECT_NE(tn, nullptr);
  clear_treenode_table();
  free_treenode(tn);
}

TEST_F(DagFileTest, RecordFailureNamesTheKey) {
  write_file(dir / "bad.dag", with_line(fresh_file(), 4, "x"));
  EXPECT_EQ(stdout_of([] { read_dag_file("bad", "bad[2]", LIB_DAG); }),
            "error in read_dag_file: integer expected in line 4\n"
            "read_dag_file failed: bad[2]\n");
}

TEST_F(DagFileTest, MissingFileAndUnsetVariable) {
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("nope", "nope", LIB_DAG), nullptr); }),
            "cannot open file " + (dir / "nope.dag") + "\n");
  mkdir((dir / "sub.dag").c_str(), 0755);
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("sub", "sub", LIB_DAG), nullptr); }),
            "cannot open file " + (dir / "sub.dag") + "\n");
  mkfifo((dir / "fifo.dag").c_str(), 0644);  // must not hang
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("fifo", "fifo", LIB_DAG), nullptr); }),
            "cannot open file " + (dir / "fifo.dag") + "\n");
  EnvVar unset("PWRDIR", nullptr);
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_file("p", "p", LIB_POWER), nullptr); }),
            "Read Dag: Environment Variable PWRDIR undefined\n");
}

// The cell file at path followed by blank lines up to `size` bytes or more:
// a large file that reads as a small cell. Written in pieces, so that this
// process holds no copy of it.
void write_padded_cell(const std::string &path, size_t size) {
  write_file(path, fresh_file());
  FILE *f = fopen(path.c_str(), "a");
  ASSERT_NE(f, nullptr);
  const std::string blanks = std::string(999, ' ') + "\n";
  for (size_t n = fresh_file().size(); n < size; n += blanks.size()) fputs(blanks.c_str(), f);
  fclose(f);
}

void limit_address_space(rlim_t bytes) {
  struct rlimit rl = {bytes, bytes};
  setrlimit(RLIMIT_AS, &rl);
}

using DagFileDeathTest = DagFileTest;

// A cell is read into one buffer of its file's size: a 60 MB file reads
// within 150 MB of address space. Where memory runs out all the same, the
// program ends by its one rule for that, not by an uncaught exception.
TEST_F(DagFileDeathTest, ReadingTakesOneBufferOfTheFileSizeAndRunningOutEndsWithStatus2) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
  write_padded_cell(dir / "cell.dag", 60u << 20);
  auto read_within = [](rlim_t bytes) {
    limit_address_space(bytes);
    Treenode *tn = read_dag_file("cell", "cell", LIB_DAG);
    fprintf(stderr, "read: %s\n", tn != nullptr && cell_intact(tn) ? "intact" : "failed");
    exit(0);
  };
  EXPECT_EXIT(read_within(150u << 20), testing::ExitedWithCode(0), "^read: intact\n$");
  EXPECT_EXIT(read_within(40u << 20), testing::ExitedWithCode(2),
              "^fatal error - out of memory in ");
}

TEST_F(DagFileTest, BasicCellIsWrittenOnlyToTheCellLibrary) {
  Treenode *tn = create_schematic("inv");
  tn->type = TN_BASIC;
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  EXPECT_FALSE(file_exists(dir / "inv.dag"));
  EXPECT_EQ(write_dag(tn, WRITE_BASIC_CELLS), 0);
  EXPECT_TRUE(file_exists(dir / "inv.dag"));
  free_treenode(tn);
}

TEST_F(DagFileTest, IllegalCellNamesAreRefused) {
  for (const char *name : {"", "a/b", ".", "..", " lead", "two\nlines"}) {
    Treenode *tn = create_schematic("x");
    snprintf(tn->name, NAME_LEN, "%s", name);
    std::string out = stdout_of([&] { EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), -1); });
    EXPECT_EQ(out, "Write Dag: Illegal cell name <" + std::string(name) + ">\n");
    free_treenode(tn);
  }
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{});
}

TEST_F(DagFileTest, HierarchyModeWritesEveryCellOnce) {
  Treenode *top = create_schematic("top"), *leaf = create_schematic("leaf");
  Treenode *basic = create_schematic("gate");
  basic->type = TN_BASIC;
  create_instance(leaf, top);
  create_instance(leaf, top);
  create_instance(basic, leaf);
  EXPECT_EQ(write_dag(top, WRITE_HIERARCHY), 0);
  EXPECT_EQ(dir_entries(dir.path()), (std::vector<std::string>{"leaf.dag", "top.dag"}));
  free_dag(top);
}

TEST_F(DagFileTest, InstancesAreNumberedInWriteOrder) {
  Treenode *tn = create_schematic("cell");
  for (int i = 0; i < 3; i++) {
    Instance *inst = create_instance(nullptr, tn);
    int n = create_gn(tn->graph);
    tn->graph->nodes[n].flags = GN_WIRE;
    tn->graph->nodes[n].instance = inst;
    inst->nw_node = inst->se_node = n;
  }
  // Numbers 5, 1, 0 in list order: written as 0 (number 0), 1 (number 1);
  // the instance numbered 5 is not among 0..n_instances-1 and not written.
  tn->first_instance->number = 5;
  tn->first_instance->next->next->number = 0;
  ASSERT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  std::string text = read_file(dir / "cell.dag");
  EXPECT_NE(text.find("i\n__instance__\n0\n"), std::string::npos);
  EXPECT_NE(text.find("i\n__instance__\n1\n"), std::string::npos);
  EXPECT_EQ(text.find("i\n__instance__\n2\n"), std::string::npos);
  free_treenode(tn);
  tn = read_dag_file("cell", "cell", LIB_DAG);
  ASSERT_NE(tn, nullptr);
  EXPECT_EQ(tn->graph->nodes[4].instance, nullptr);  // its instance was number 5
  EXPECT_EQ(tn->graph->nodes[5].instance, get_instance(tn, 1));
  EXPECT_EQ(tn->graph->nodes[6].instance, get_instance(tn, 0));
  clear_treenode_table();
  free_treenode(tn);
}

TEST(IndexTable, DoublesUntilTheIndexFits) {
  struct Case {
    int index, value, result;
    size_t size;  // afterwards
  } cases[] = {
      {3, 30, 0, 16},    // the first entry makes 16
      {15, 150, 0, 16},  // still fits
      {16, 160, 0, 32},  // one doubling
      {100, 1000, 0, 128},  // two
      {-1, 7, -1, 128},  // refused, nothing grows
  };
  for (const Case &c : cases) {
    EXPECT_EQ(set_index_entry(c.index, c.value), c.result) << c.index;
    EXPECT_EQ(index_table_size, c.size) << c.index;
  }
  // Values survive the growth; the entries never set read -1.
  EXPECT_EQ(index_table[3], 30);
  EXPECT_EQ(index_table[15], 150);
  EXPECT_EQ(index_table[16], 160);
  EXPECT_EQ(index_table[100], 1000);
  EXPECT_EQ(index_table[0], -1);
  EXPECT_EQ(index_table[127], -1);
  EXPECT_EQ(set_index_entry(3, -5), 0);  // overwriting
  EXPECT_EQ(index_table[3], -5);
}

Treenode *big_cell(const char *name) {
  Treenode *tn = create_schematic(name);
  for (int i = 0; i < 2000; i++) {
    int n = create_gn(tn->graph);
    tn->graph->nodes[n].flags = GN_COMMENT;
    set_gn_name(tn->graph, n, "a comment that takes some room in the file");
  }
  return tn;
}

TEST_F(DagFileTest, FailedWriteLeavesTheOldFileByteIdentical) {
  TempDir logs;
  write_file(dir / "cell.dag", fresh_file());
  chmod((dir / "cell.dag").c_str(), 0640);
  Treenode *tn = big_cell("cell");
  EXPECT_EQ(with_size_limit(8192, logs / "out",
                            [&] { return write_dag(tn, WRITE_SCHEMATIC) == -1 ? 0 : 1; }),
            0);
  EXPECT_EQ(read_file(dir / "cell.dag"), fresh_file());
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"cell.dag"});  // no temporary left
  EXPECT_EQ(read_file(logs / "out"), "cannot write file " + (dir / "cell.dag") + "\n");
  // Without the limit the same write replaces the file and keeps its mode.
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  EXPECT_GT(read_file(dir / "cell.dag").size(), 8192u);
  struct stat st;
  stat((dir / "cell.dag").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"cell.dag"});
  free_treenode(tn);
}

// Under "ulimit -f" the first write past the limit raises SIGXFSZ, which
// would end the program with the design unsaved and a temporary file left
// behind. The writer fails as on a full disk instead, whatever program it
// runs in, and hands the signal back as it found it.
TEST_F(DagFileTest, FileSizeLimitFailsTheWriteAndTheProgramGoesOn) {
  TempDir logs;
  write_file(dir / "cell.dag", fresh_file());
  Treenode *tn = big_cell("cell");
  int status = with_size_limit(8192, logs / "out", [&] {
    if (write_dag(tn, WRITE_SCHEMATIC) != -1) return 1;
    struct sigaction now {};
    sigaction(SIGXFSZ, nullptr, &now);
    return now.sa_handler == SIG_DFL ? 0 : 2;
  }, false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(dir / "cell.dag"), fresh_file());
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"cell.dag"});
  EXPECT_EQ(read_file(logs / "out"), "cannot write file " + (dir / "cell.dag") + "\n");
  free_treenode(tn);
}

TEST_F(DagFileTest, NewFileGetsTheUsualModeAndALinkStaysALink) {
  TempDir other;
  Treenode *tn = create_schematic("cell");
  mode_t mask = umask(022);
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  umask(mask);
  struct stat st;
  stat((dir / "cell.dag").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  write_file(other / "real.dag", "old");
  remove((dir / "cell.dag").c_str());
  symlink((other / "real.dag").c_str(), (dir / "cell.dag").c_str());
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  EXPECT_EQ(read_file(other / "real.dag"), fresh_file());
  struct stat lst;
  lstat((dir / "cell.dag").c_str(), &lst);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));

  // Given the file the caller knows there, one it never reached through
  // that link, the link itself is replaced: the file it leads to stays, and
  // the new file gets the permissions of the one the caller knew, not those
  // of the file the link leads to.
  write_file(other / "real.dag", "old");
  chmod((other / "real.dag").c_str(), 0644);
  FileStamp known;
  known.exists = true;
  known.access.mode = 0600;
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC, nullptr, &known), 0);
  EXPECT_EQ(read_file(other / "real.dag"), "old");
  EXPECT_EQ(read_file(dir / "cell.dag"), fresh_file());
  lstat((dir / "cell.dag").c_str(), &lst);
  EXPECT_TRUE(S_ISREG(lst.st_mode));
  EXPECT_EQ(lst.st_mode & 07777, 0600u);
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"cell.dag"});

  // Where nothing stands, the new file gets the permissions of the file the
  // caller knew there, else those a new file gets.
  remove((dir / "cell.dag").c_str());
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC, nullptr, &known), 0);
  stat((dir / "cell.dag").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  remove((dir / "cell.dag").c_str());
  FileStamp none;
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC, nullptr, &none), 0);
  stat((dir / "cell.dag").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, creation_mode());
  free_treenode(tn);
}

TEST_F(DagFileTest, FallbackToTmpNeverFollowsALink) {
  std::string name = "vorna_fallback_" + std::to_string(getpid());
  std::string taken = "/tmp/" + name + ".dag";
  TempDir other;
  write_file(other / "victim", "precious");
  symlink((other / "victim").c_str(), taken.c_str());
  Treenode *tn = create_schematic(name.c_str());
  EnvVar missing("DAGDIR", dir / "no such dir");
  RootFile root;
  std::string out = stdout_of([&] { EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC, nullptr, nullptr, &root), -1); });
  EXPECT_EQ(read_file(other / "victim"), "precious");
  std::string expect = "cannot open file " + (dir / "no such dir") + "/" + name + ".dag\n" +
                       "writing to /tmp/" + name + ".";
  ASSERT_EQ(out.substr(0, expect.size()), expect) << out;
  std::string real = fallback_path(out);
  EXPECT_EQ(real.substr(real.size() - 4), ".dag");
  EXPECT_EQ(root.copy, real);  // the caller learns the copy's name
  EXPECT_FALSE(root.in_library);
  EXPECT_EQ(read_file(real).substr(0, 13), "Version_1.20\n");
  remove(real.c_str());
  remove(taken.c_str());

  // A free fallback name is used as it is; an unset variable leads there too.
  EnvVar unset("DAGDIR", nullptr);
  out = stdout_of([&] { EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), -1); });
  EXPECT_EQ(out, "Read Dag: Environment Variable DAGDIR undefined\nwriting to " + taken + "\n");
  EXPECT_EQ(read_file(taken), [&] {
    std::string s = fresh_file();
    return with_line(s, 3, name);
  }());
  remove(taken.c_str());
  free_treenode(tn);
}

// While it lives, standard output is a stream that keeps what is written
// and, the first time the text holds trigger, runs step there and then, in
// the middle of the call that prints. The reader and the writer print some
// warnings and go on, so a read or write run from there is one started
// inside another. What step prints is kept too, without triggering again.
class StepOnOutput {
 public:
  StepOnOutput(std::string trigger, std::function<void()> step)
      : trigger_(std::move(trigger)), step_(std::move(step)) {
    cookie_io_functions_t io{nullptr, &StepOnOutput::write, nullptr, nullptr};
    hooked_ = fopencookie(this, "w", io);
    plain_ = fopencookie(&text_, "w", {nullptr, &StepOnOutput::keep, nullptr, nullptr});
    setvbuf(hooked_, nullptr, _IONBF, 0);
    setvbuf(plain_, nullptr, _IONBF, 0);
    fflush(stdout);
    saved_ = stdout;
    stdout = hooked_;
  }
  ~StepOnOutput() {
    stdout = saved_;
    fclose(hooked_);
    fclose(plain_);
  }
  StepOnOutput(const StepOnOutput &) = delete;
  StepOnOutput &operator=(const StepOnOutput &) = delete;
  bool ran() const { return ran_; }
  const std::string &text() const { return text_; }

 private:
  static ssize_t keep(void *cookie, const char *buf, size_t size) {
    static_cast<std::string *>(cookie)->append(buf, size);
    return static_cast<ssize_t>(size);
  }
  static ssize_t write(void *cookie, const char *buf, size_t size) {
    auto *self = static_cast<StepOnOutput *>(cookie);
    self->text_.append(buf, size);
    if (!self->ran_ && self->text_.find(self->trigger_) != std::string::npos) {
      self->ran_ = true;
      stdout = self->plain_;
      self->step_();
      stdout = self->hooked_;
    }
    return static_cast<ssize_t>(size);
  }
  std::string trigger_;
  std::function<void()> step_;
  std::string text_;
  bool ran_ = false;
  FILE *hooked_ = nullptr, *plain_ = nullptr, *saved_ = nullptr;
};

// The file write_dag makes of a cell, as a text.
std::string written_text(const std::string &dir, Treenode *tn) {
  EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
  return read_file(dir + "/" + tn->name + ".dag");
}

// A read started while another is under way (from the warning about an old
// version, after which the reader goes on) gives both cells as two reads
// one after the other do, each under its own key. The inner read ends before
// the outer one comes to its cell record, so its cell is entered first.
TEST_F(DagFileTest, AReadInsideAReadKeepsBothApart) {
  write_file(dir / "old.dag", read_file(std::string(VORNA_TEST_DATA_DIR) + "/version114.dag"));
  write_file(dir / "fresh.dag", fresh_file());
  Treenode *a = nullptr, *b = nullptr;
  stdout_of([&] {
    b = read_dag_file("fresh", "fresh", LIB_DAG);
    a = read_dag_file("old", "old", LIB_DAG);
  });
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  TempDir alone;
  std::string want_a, want_b;
  {
    EnvVar to("DAGDIR", alone.path());
    want_a = written_text(alone.path(), a);
    want_b = written_text(alone.path(), b);
  }
  clear_treenode_table();
  free_treenode(a);
  free_treenode(b);

  Treenode *outer = nullptr, *inner = nullptr;
  std::string out;
  bool nested = false;
  {
    StepOnOutput hook("hat nicht die neueste Versionsnummer",
                      [&] { inner = read_dag_file("fresh", "fresh", LIB_DAG); });
    outer = read_dag_file("old", "old", LIB_DAG);
    nested = hook.ran();
    out = hook.text();
  }
  EXPECT_TRUE(nested);
  EXPECT_EQ(out, "Dag-File old hat nicht die neueste Versionsnummer !  <Version_1.20>\n");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(cell_intact(outer));
  EXPECT_TRUE(cell_intact(inner));
  Treenode *found = nullptr;
  EXPECT_EQ(find_treenode("old", &found), 1);
  EXPECT_EQ(found, outer);
  EXPECT_EQ(find_treenode("fresh", &found), 1);
  EXPECT_EQ(found, inner);
  TempDir both;
  {
    EnvVar to("DAGDIR", both.path());
    EXPECT_EQ(written_text(both.path(), outer), want_a);
    EXPECT_EQ(written_text(both.path(), inner), want_b);
  }
  clear_treenode_table();
  free_treenode(outer);
  free_treenode(inner);
}

// A write started while another is under way (from the message about a cell
// it cannot name a file after, after which the writer goes on with the next
// cell) leaves the outer write its mode and its failure.
TEST_F(DagFileTest, AWriteInsideAWriteKeepsBothApart) {
  Treenode *top = create_schematic("top"), *bad = create_schematic("bad");
  Treenode *gate = create_schematic("gate");
  snprintf(bad->name, NAME_LEN, "%s", "a/b");
  gate->type = TN_BASIC;
  create_instance(bad, top);
  create_instance(gate, top);
  Treenode *other = create_schematic("other");
  int outer = 0, inner = -1;
  std::string out;
  bool nested = false;
  {
    StepOnOutput hook("Illegal cell name", [&] { inner = write_dag(other, WRITE_SCHEMATIC); });
    outer = write_dag(top, WRITE_BASIC_CELLS);
    nested = hook.ran();
    out = hook.text();
  }
  EXPECT_TRUE(nested);
  EXPECT_EQ(out, "Write Dag: Illegal cell name <a/b>\n");
  EXPECT_EQ(outer, -1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(dir_entries(dir.path()),
            (std::vector<std::string>{"gate.dag", "other.dag", "top.dag"}));
  EXPECT_EQ(read_file(dir / "other.dag"), with_line(fresh_file(), 3, "other"));
  free_dag(top);
  free_treenode(other);
}

// Every file of the sample library reads and writes back byte for byte.
TEST_F(DagFileTest, SampleLibraryRoundTrip) {
  TempDir out_cells, out_dags;
  const std::string ex = VORNA_EXAMPLES_DIR;
  int files = 0;
  for (const char *lib : {"cells", "dags"}) {
    std::string src = ex + "/" + lib;
    bool basic = std::string(lib) == "cells";
    for (const std::string &f : dir_entries(src)) {
      if (f.size() < 5 || f.substr(f.size() - 4) != ".dag") continue;
      std::string base = f.substr(0, f.size() - 4);
      clear_treenode_table();
      Treenode *tn;
      {
        EnvVar in(basic ? "CELLDIR" : "DAGDIR", src);
        tn = read_dag_file(base.c_str(), base.c_str(), basic ? LIB_CELL : LIB_DAG);
      }
      ASSERT_NE(tn, nullptr) << f;
      EXPECT_TRUE(cell_intact(tn)) << f;
      EXPECT_EQ(tn->type == TN_BASIC, basic) << f;
      EnvVar oc("CELLDIR", out_cells.path()), od("DAGDIR", out_dags.path());
      EXPECT_EQ(write_dag(tn, basic ? WRITE_BASIC_CELLS : WRITE_SCHEMATIC), 0) << f;
      std::string written = read_file((basic ? out_cells : out_dags) / f);
      EXPECT_EQ(written, read_file(src + "/" + f)) << f;
      free_treenode(tn);
      files++;
    }
  }
  EXPECT_EQ(files, 9);
}

}  // namespace

namespace {

// The files under examples/ are what the generator makes with this writer.
TEST(SampleLibrary, IsTheGeneratorsOutput) {
  TempDir out;
  std::string cmd = std::string(VORNA_BIN_DIR) + "/make_sample_library '" + out.path() + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  const std::string ex = VORNA_EXAMPLES_DIR;
  for (const char *lib : {"cells", "dags"}) {
    std::vector<std::string> files = dir_entries(ex + "/" + lib);
    EXPECT_EQ(dir_entries(out / lib), files) << lib;
    for (const std::string &f : files)
      EXPECT_EQ(read_file(out / lib + "/" + f), read_file(ex + "/" + lib + "/" + f)) << f;
  }
}

}  // namespace
