// read_dag: library checks, tables, the single-cell modes, and the
// hierarchy modes: reading order, matching and binding, expansion of
// parameterised cells, linking, the summary, cleaning, and failed loads that
// leave nothing behind.
#include "db/loader.h"

#include "db/dag_file.h"
#include "db/dag_stack.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "lang/parse.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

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
  EXPECT_EQ(tn->n_instances, 4);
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

// A cell that a read outside the loader left in the name table is its
// reader's, which may have freed it since: a single-cell read reads the
// file all the same, as a hierarchy read does.
TEST_F(LoaderTest, SchematicModeReadsTheFileAndNotACellLeftInTheNameTable) {
  EnvVar d("DAGDIR", EX + "/dags"), c("CELLDIR", EX + "/cells");
  Treenode *left = nullptr;
  stdout_of([&] { left = read_dag_file("buf", "buf", LIB_DAG); });
  ASSERT_NE(left, nullptr);
  std::snprintf(left->name, sizeof left->name, "%s", "changed since");
  Treenode *tn = nullptr;
  EXPECT_EQ(stdout_of([&] { tn = read_dag("buf", READ_SCHEMATIC); }), "");
  ASSERT_NE(tn, nullptr);
  EXPECT_NE(tn, left);
  EXPECT_STREQ(tn->name, "buf");
  EXPECT_EQ(tn->n_instances, 2);
  if (tn != left) free_dag(tn);
  free_dag(left);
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

TEST_F(LoaderTest, PowerTreeModeReadsTheMatchingFileUnexpanded) {
  TempDir power;
  const std::string reg = read_file(EX + "/dags/reg[n].dag");
  write_file(power / "pt[n].dag", reg);
  EnvVar d("DAGDIR", EX + "/dags"), c("CELLDIR", EX + "/cells"), p("PWRDIR", power.path());
  Treenode *tn = nullptr;
  EXPECT_EQ(stdout_of([&] { tn = read_dag("pt[3]", READ_POWER_TREE); }), "");
  ASSERT_NE(tn, nullptr);
  EXPECT_STREQ(tn->name, "reg[n]");  // as the file holds it
  Treenode *found;
  EXPECT_EQ(find_treenode("pt[3]", &found), 0);
  free_dag(tn);
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag("qq[3]", READ_POWER_TREE), nullptr); }),
            "Read Dag: No Matching Power-Tree File found for qq[3]\n");
  write_file(power / "bad.dag", "Version_1.20\nx\n");
  free_library_tables();
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag("bad", READ_POWER_TREE), nullptr); }),
            "error in read_dag_file:  78 in line 2\nRead Dag: Cannot read Power-Tree File bad\n");
}

// A library in temporary directories: CELLDIR holds the basic cell 'inv',
// DAGDIR the schematics a test writes.
class Library {
 public:
  Library() : d_("DAGDIR", dags_.path()), c_("CELLDIR", cells_.path()) {
    free_library_tables();
    inv_ = create_schematic("inv");
    inv_->type = TN_BASIC;
    add_connector(inv_, DIR_WEST, 0.5, GN_BORDER_IN, "A");
    add_connector(inv_, DIR_EAST, 0.5, GN_BORDER_OUT, "Y");
    inv_->width = 100;
    inv_->height = 100;
    EXPECT_EQ(write_dag(inv_, WRITE_BASIC_CELLS), 0);
    free_library_tables();
  }
  ~Library() {
    free_treenode(inv_);
    free_library_tables();
  }

  // A schematic with a west and an east connector, chaining its instances
  // from west to east: each is placed as an instance of a two-pin cell and
  // named as given; all wires carry the width text. Below the chain, one
  // free wire for each of free_widths and one equation node for each of
  // equations.
  void chain(const char *name, const std::vector<std::string> &instances,
             const char *width = "1", const std::vector<std::string> &free_widths = {},
             const std::vector<std::string> &equations = {}) {
    Treenode *tn = create_schematic(name);
    ASSERT_NE(tn, nullptr);
    int prev = add_connector(tn, DIR_WEST, 0.5, GN_BORDER_IN, ("w[0,0+" + std::string(width) + "-1]").c_str());
    int east = add_connector(tn, DIR_EAST, 0.5, GN_BORDER_OUT, ("e[0,0+" + std::string(width) + "-1]").c_str());
    double step = 1.0 / (static_cast<double>(instances.size()) + 1);
    for (size_t i = 0; i < instances.size(); i++) {
      std::vector<int> pins;  // ring order: east pin, then west pin
      Instance *inst = add_cell_instance(tn, inv_, step * (static_cast<double>(i) + 0.75), 0.45,
                                         step / 2, 0.1, &pins);
      ASSERT_EQ(copy_record_name(inst->name, instances[i].c_str()), 0);
      add_wire(tn->graph, prev, pins[1], width);
      prev = pins[0];
    }
    add_wire(tn->graph, prev, east, width);
    double y = 0.6;
    for (const std::string &w : free_widths) {
      y += 0.04;
      add_free_wire(tn->graph, 0.1, y, 0.3, y, w.c_str());
    }
    y = 0.6;
    for (const std::string &e : equations) {
      y += 0.04;
      add_node(tn->graph, 0.7, y, GN_EQUATION, e.c_str());
    }
    tn->width = tn->height = 100;
    save(tn);
  }

  // Writes a schematic built by the test into DAGDIR and frees it. The
  // file-name tables are built again from the directories by the next load
  // (the writer enters what it writes, into a new table when there is none).
  void save(Treenode *tn) {
    EXPECT_TRUE(cell_intact(tn));
    EXPECT_EQ(write_dag(tn, WRITE_SCHEMATIC), 0);
    free_treenode(tn);
    free_library_tables();
  }

  // A file the writer would not write.
  void write(const std::string &file, const std::string &text) {
    write_file(dags_ / file, text);
    free_library_tables();
  }
  std::string dag_path(const std::string &name) const { return dags_ / (name + ".dag"); }

 private:
  TempDir dags_, cells_;
  EnvVar d_, c_;
  Treenode *inv_;
};

// The lines of a text, for comparing the head or tail of long outputs.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

std::string reading_lines(const std::vector<std::string> &names) {
  std::string out;
  for (const std::string &n : names) out += "Reading Dag-File: " + n + "\n";
  return out;
}

std::string summary(int count, time_t newest) {
  char buf[64];
  snprintf(buf, sizeof buf, "Total Number of Dag-Files: %5d\n", count);
  return std::string(buf) + "Last Modification Date:  " + ctime(&newest);
}

time_t newest_mtime(const std::vector<std::string> &paths) {
  time_t newest = 0;
  for (const std::string &p : paths) {
    struct stat st;
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    if (st.st_mtime > newest) newest = st.st_mtime;
  }
  return newest;
}

Instance *instance_named(Treenode *tn, const char *name) {
  for (Instance *i = tn->first_instance; i != nullptr; i = i->next)
    if (strcmp(i->name, name) == 0) return i;
  return nullptr;
}

// The names of the pins or connectors (kind bits) of a graph, by index.
std::vector<std::string> node_names(const Graph *g, uint32_t kind) {
  std::vector<std::string> names;
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && (g->nodes[n].flags & kind)) names.push_back(g->nodes[n].name);
  return names;
}

std::vector<std::string> pin_names(const Instance *inst) {
  const Graph *g = inst->owner->graph;
  std::vector<std::string> names;
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].instance == inst && (g->nodes[n].flags & GN_PIN_KIND))
      names.push_back(g->nodes[n].name);
  return names;
}

std::vector<std::string> wire_texts(const Graph *g, char *GraphEdge::*field) {
  std::vector<std::string> texts;
  for (int e = 0; e < g->n_edges; e++)
    if (g->edges[e].flags & GE_WIRE) texts.push_back(g->edges[e].*field);
  return texts;
}
std::vector<std::string> wire_widths(const Graph *g) { return wire_texts(g, &GraphEdge::width); }
std::vector<std::string> wire_names(const Graph *g) { return wire_texts(g, &GraphEdge::name); }

int check_intact(Treenode *tn) {
  EXPECT_TRUE(cell_intact(tn)) << tn->name;
  return 0;
}

// Nothing of a load stays behind for the next one.
void expect_clean_state() {
  for (TreenodeEntry *head : treenode_table) EXPECT_EQ(head, nullptr);
  EXPECT_EQ(treenode_id_counter, 0);
  EXPECT_TRUE(is_dag_stack_empty());
}

TEST_F(LoaderTest, HierarchyOfTheSampleLibrary) {
  EnvVar d("DAGDIR", EX + "/dags"), c("CELLDIR", EX + "/cells");
  Treenode *top = nullptr;
  std::string out = stdout_of([&] { top = read_dag("demo_top", READ_HIERARCHY_NO_CTN); });
  ASSERT_NE(top, nullptr);
  // Depth first, the instance pushed last first; each cell once.
  time_t newest = newest_mtime({EX + "/dags/demo_top.dag", EX + "/dags/dreg[n].dag",
                                EX + "/dags/reg[n].dag", EX + "/cells/dff.dag",
                                EX + "/dags/buf.dag", EX + "/cells/inv.dag",
                                EX + "/dags/and2.dag", EX + "/cells/nand2.dag"});
  EXPECT_EQ(out, reading_lines({"demo_top", "dreg[4]", "reg[8]", "dff", "buf", "inv", "and2",
                                "nand2", "reg[4]"}) +
                     summary(9, newest));
  expect_clean_state();

  EXPECT_STREQ(top->name, "demo_top");
  Instance *wide = instance_named(top, "dreg[4]");
  Instance *narrow = instance_named(top, "reg[4]");
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(narrow, nullptr);
  Treenode *dreg = wide->descriptor;
  ASSERT_NE(dreg, nullptr);
  EXPECT_STREQ(dreg->name, "dreg[4]");
  // The wide register's buses are 2*n = 8 wires; it holds reg[8].
  EXPECT_EQ(wire_widths(dreg->graph),
            (std::vector<std::string>{"8", "8", "8", "8", "1", "8", "8", "8"}));
  EXPECT_EQ(node_names(dreg->graph, GN_BORDER_KIND),
            (std::vector<std::string>{"n[0,7]", "e[0,7]", "w[0,0]"}));
  Instance *inner = instance_named(dreg, "reg[8]");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(node_names(dreg->graph, GN_PIN_KIND),
            (std::vector<std::string>{"e[0,7]", "w[8,8]", "w[0,7]"}));
  // reg[n] is read twice, once for each value.
  Treenode *reg8 = inner->descriptor, *reg4 = narrow->descriptor;
  ASSERT_NE(reg8, nullptr);
  ASSERT_NE(reg4, nullptr);
  EXPECT_STREQ(reg8->name, "reg[8]");
  EXPECT_STREQ(reg4->name, "reg[4]");
  EXPECT_EQ(node_names(reg8->graph, GN_BORDER_KIND),
            (std::vector<std::string>{"w[0,7]", "w[8,8]", "e[0,7]"}));
  EXPECT_EQ(node_names(reg4->graph, GN_BORDER_KIND),
            (std::vector<std::string>{"w[0,3]", "w[4,4]", "e[0,3]"}));
  EXPECT_EQ(wire_names(reg4->graph)[0], "n");  // the stored width text stays as the name
  // One dff serves both registers.
  ASSERT_NE(reg8->first_instance, nullptr);
  EXPECT_EQ(reg8->first_instance->descriptor, reg4->first_instance->descriptor);
  EXPECT_EQ(reg4->first_instance->descriptor->n_parents, 2);
  // The top cell's pins of the wide register carry the ranges of its wires.
  EXPECT_EQ(pin_names(wide), (std::vector<std::string>{"n[0,7]", "e[0,7]", "w[0,0]"}));
  walk_dag(top, check_intact, nullptr, nullptr, nullptr, "T(R)");
  EXPECT_EQ(get_root_treenode(reg4->first_instance->descriptor), top);
  free_dag(top);

  // Mode 1 reads the same design.
  top = nullptr;
  out = stdout_of([&] { top = read_dag("demo_top", READ_HIERARCHY); });
  ASSERT_NE(top, nullptr);
  EXPECT_NE(out.find("Total Number of Dag-Files:     9\n"), std::string::npos);
  free_dag(top);
}

TEST_F(LoaderTest, HierarchyReadingOrderIsDepthFirstAndEachCellOnce) {
  Library lib;
  lib.chain("top", {"P", "Q", "P"});
  lib.chain("Q", {"R"});
  lib.chain("R", {"inv"});
  lib.chain("P", {"inv", "inv"});
  Treenode *top = nullptr;
  std::string out = stdout_of([&] { top = read_dag("top", READ_HIERARCHY_NO_CTN); });
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(lines_of(out).size(), 7u);
  EXPECT_EQ(out.substr(0, out.find("Total")),
            reading_lines({"top", "Q", "R", "inv", "P"}));
  EXPECT_NE(out.find("Total Number of Dag-Files:     5\n"), std::string::npos);
  Treenode *p = top->first_instance->descriptor;
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, "P");
  EXPECT_EQ(p->n_parents, 2);
  EXPECT_EQ(top->first_instance->next->next->descriptor, p);
  free_dag(top);
}

// The file 'top[k]' holds an instance 'buf[k+1]' wired with width 'k+1', a
// wire 'k-7', a typed wire '@bus[k]', an equation and an instance without
// pins; 'buf[n]' has a connector on each side wired 'n'.
TEST_F(LoaderTest, HierarchyExpandsParameterisedCells) {
  Library lib;
  lib.chain("buf[n]", {"inv"}, "n");
  lib.chain("x[n]", {"inv"});
  Treenode *top = create_schematic("top[k]");
  Treenode *two_pin = create_schematic("two_pin");
  add_connector(two_pin, DIR_WEST, 0.5, GN_BORDER_IN);
  add_connector(two_pin, DIR_EAST, 0.5, GN_BORDER_OUT);
  std::vector<int> pins;
  Instance *b = add_cell_instance(top, two_pin, 0.4, 0.4, 0.2, 0.2, &pins);
  copy_record_name(b->name, "buf[k+1]");
  Graph *g = top->graph;
  add_wire_from(g, pins[1], DIR_WEST, 0.2, "k+1");
  add_wire_from(g, pins[0], DIR_EAST, 0.2, "k+1");
  add_free_wire(g, 0.1, 0.8, 0.3, 0.8, "k-7");
  add_free_wire(g, 0.1, 0.9, 0.3, 0.9, "@bus[k]");
  add_node(g, 0.7, 0.1, GN_EQUATION, "k=2*k");
  Instance *x = add_box(top, nullptr, 0.7, 0.7, 0.8, 0.8);
  copy_record_name(x->name, "x[k]");
  top->width = top->height = 100;
  lib.save(top);
  destroy_test_cell(two_pin);

  top = nullptr;
  std::string out = stdout_of([&] { top = read_dag("top[7]", READ_HIERARCHY_NO_CTN); });
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(out.substr(0, out.find("Total")),
            "Reading Dag-File: top[7]\n"
            "Warning: Wire with Width 0 removed in top[7]\n"
            "Warning: Instance x[7] with no Pins in top[7] removed\n" +
                reading_lines({"x[7]", "inv", "buf[8]"}));
  EXPECT_NE(out.find("Total Number of Dag-Files:     4\n"), std::string::npos);

  EXPECT_STREQ(top->name, "top[7]");
  ASSERT_EQ(top->n_instances, 1);
  b = top->first_instance;
  EXPECT_STREQ(b->name, "buf[8]");
  ASSERT_NE(b->descriptor, nullptr);
  EXPECT_STREQ(b->descriptor->name, "buf[8]");
  // Pins and connectors carry evaluated bus ranges.
  EXPECT_EQ(node_names(g = top->graph, GN_PIN_KIND),
            (std::vector<std::string>{"e[0,7]", "w[0,7]"}));
  EXPECT_EQ(node_names(b->descriptor->graph, GN_BORDER_KIND),
            (std::vector<std::string>{"w[0,7]", "e[0,7]"}));
  EXPECT_EQ(wire_widths(g), (std::vector<std::string>{"8", "8", "@bus[7]"}));
  int typed = -1;
  for (int e = 0; e < g->n_edges; e++)
    if ((g->edges[e].flags & GE_WIRE) && strcmp(g->edges[e].width, "@bus[7]") == 0) typed = e;
  ASSERT_GE(typed, 0);
  EXPECT_STREQ(g->edges[typed].name, "@bus[7]");
  EXPECT_EQ(node_names(g, GN_EQUATION), (std::vector<std::string>{"7 = 14"}));
  // The editor checks the widths typed into the root against the root's
  // parameters: it has none left.
  EXPECT_EQ(param_count, 0);
  // x[7] was read for the removed instance and is freed again; inv's parents
  // are only the instances that stay.
  Treenode *inv = b->descriptor->first_instance->descriptor;
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->n_parents, 1);
  EXPECT_EQ(get_root_treenode(inv), top);
  walk_dag(top, check_intact, nullptr, nullptr, nullptr, "T(R)");
  free_dag(top);
}

TEST_F(LoaderTest, HierarchyExactFileFirstThenTheFormalOne) {
  Library lib;
  lib.chain("top", {"r[4]", "r[8]"});
  lib.chain("r[n]", {"inv"}, "n");
  lib.chain("r[4]", {"inv", "inv"}, "4");
  Treenode *top = nullptr;
  stdout_of([&] { top = read_dag("top", READ_HIERARCHY_NO_CTN); });
  ASSERT_NE(top, nullptr);
  Treenode *r4 = top->first_instance->descriptor, *r8 = top->first_instance->next->descriptor;
  ASSERT_NE(r4, nullptr);
  ASSERT_NE(r8, nullptr);
  EXPECT_EQ(r4->n_instances, 2);  // from 'r[4]'
  EXPECT_EQ(r8->n_instances, 1);  // from 'r[n]' with n = 8
  EXPECT_EQ(wire_widths(r8->graph), (std::vector<std::string>{"8", "8"}));
  free_dag(top);
}

// Each malformed design fails with its message, and the same good load that
// follows prints exactly what it prints in a fresh process.
TEST_F(LoaderTest, HierarchyFailedLoadsLeaveNothingBehind) {
  Library lib;
  lib.chain("good", {"inv"});
  lib.chain("missing", {"inv", "ghost"});
  lib.chain("loop", {"inv", "loop"});
  lib.chain("a", {"b"});
  lib.chain("b", {"inv", "a"});
  lib.chain("neg[n]", {"p[n-2]"});
  lib.chain("p[n]", {"inv"});
  lib.chain("broken_user", {"inv", "broken"});
  lib.write("broken.dag", "Version_1.20\nx\n");
  lib.chain("r[n]", {"r[n+1]"});
  lib.chain("b[n]", {"b[2*n+1]", "b[2*n+2]"});

  std::string fresh;
  auto good_load = [&] {
    Treenode *tn = nullptr;
    std::string out = stdout_of([&] { tn = read_dag("good", READ_HIERARCHY_NO_CTN); });
    EXPECT_NE(tn, nullptr);
    free_dag(tn);
    return out;
  };
  fresh = good_load();

  struct Case {
    const char *name;
    std::string out;
  } cases[] = {
      {"missing",
       "Reading Dag-File: missing\n"
       "Get Instance Type: No Matching Dag File found for ghost\n"
       "Read Dag: No Matching Dag File found for ghost\n"},
      {"loop",
       "Reading Dag-File: loop\nReading Dag-File: inv\n"
       "Link Descriptors: Instanz 1 des Treenodes loop enthaelt loop, das den Treenode selbst "
       "enthaelt !\n"},
      {"a",
       "Reading Dag-File: a\nReading Dag-File: b\nReading Dag-File: inv\n"
       "Link Descriptors: Instanz 1 des Treenodes b enthaelt a, das den Treenode selbst "
       "enthaelt !\n"},
      // 'p[n-2]' with n = 1 is 'p[-1]', which no fixed name can name.
      {"neg[1]",
       "Reading Dag-File: neg[1]\n"
       "Push Dag: p[-1] is not a fixed name.\n"
       "Zur Instanz 0 des Treenodes neg[1] gibt es keinen Descriptor p[-1] !\n"},
      {"broken_user",
       "Reading Dag-File: broken_user\nReading Dag-File: broken\n"
       "error in read_dag_file:  78 in line 2\nRead Dag: Cannot read Dag File broken\n"},
      {"good[n]", "! Error !   Parameters must be constant.\n"},
      {"good[-1]", "! Error !   Parameters must be constant.\n"},
      {"nope", "Read Dag: No Matching Dag File found for nope\n"},
      {"[1]", "Read Dag: No Matching Dag File found for [1]\n"},
  };
  for (const Case &c : cases) {
    std::string out = stdout_of([&] { EXPECT_EQ(read_dag(c.name, READ_HIERARCHY_NO_CTN), nullptr); });
    EXPECT_EQ(out, c.out) << c.name;
    expect_clean_state();
    EXPECT_EQ(good_load(), fresh) << "after " << c.name;
  }

  // A parameterised recursion that never ends stops at a generous depth.
  std::string out = stdout_of([&] { EXPECT_EQ(read_dag("r[0]", READ_HIERARCHY_NO_CTN), nullptr); });
  std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 1002u);
  EXPECT_EQ(lines[1000], "Reading Dag-File: r[1000]");
  EXPECT_EQ(lines[1001], "Read Dag: Hierarchy deeper than 1000 levels at r[1001]");
  expect_clean_state();
  EXPECT_EQ(good_load(), fresh);

  // One that grows in breadth stops after a generous number of cells
  // instead of reading until memory runs out.
  out = stdout_of([&] { EXPECT_EQ(read_dag("b[0]", READ_HIERARCHY_NO_CTN), nullptr); });
  lines = lines_of(out);
  // (On the way 2*n+1 overflows: that instance names no cell, and the load
  // goes on, as for any instance without a cell.)
  ASSERT_GE(lines.size(), 20001u);
  EXPECT_EQ(lines[0], "Reading Dag-File: b[0]");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string &l) { return l.rfind("Reading Dag-File: b[", 0) == 0; }),
            20000);
  EXPECT_EQ(lines.back().rfind("Read Dag: More than 20000 Dag-Files in the hierarchy at b[", 0), 0u) << lines.back();
  expect_clean_state();
  EXPECT_EQ(good_load(), fresh);
}

std::string bad(const char *width, const char *cell) {
  return std::string("Warning: Wire with Width ") + width + " removed in " + cell +
         ": it does not evaluate to a Width of at least 1\n";
}
std::string zero(const char *cell) {
  return std::string("Warning: Wire with Width 0 removed in ") + cell + "\n";
}

// 'reg[n]' chains its cell with wires of width '1/(n-4)' and has free wires
// 'n*500000000', '5-n', 'n/2', 'n' and the type '@t[6-n]'. A width that is
// not finite, beyond the int range or negative goes, like one of 0, with a
// line that names the cell and the width as written, and so does a type
// whose argument is negative; a fraction is cut toward zero as before.
// The library's files stay as they are.
TEST_F(LoaderTest, HierarchyRemovesWiresWhoseWidthCannotBeEvaluated) {
  Library lib;
  lib.chain("reg[n]", {"inv"}, "1/(n-4)", {"n*500000000", "5-n", "n/2", "n", "@t[6-n]"});
  const std::string reg_file = read_file(lib.dag_path("reg[n]"));
  const std::string dags = lib.dag_path("reg[n]").substr(0, lib.dag_path("reg[n]").rfind('/'));
  const std::vector<std::string> files = dir_entries(dags);
  struct Case {
    const char *name;
    std::string lines;                // printed by the expansion of the cell
    std::vector<std::string> widths;  // the wires that stay
  } cases[] = {
      {"reg[3]", bad("1/(n-4)", "reg[3]") + bad("1/(n-4)", "reg[3]"),
       {"1500000000", "2", "1", "3", "@t[3]"}},
      {"reg[4]", bad("1/(n-4)", "reg[4]") + bad("1/(n-4)", "reg[4]"),
       {"2000000000", "1", "2", "4", "@t[2]"}},
      {"reg[5]", bad("n*500000000", "reg[5]") + zero("reg[5]"), {"1", "1", "2", "5", "@t[1]"}},
      {"reg[6]",
       zero("reg[6]") + zero("reg[6]") + bad("n*500000000", "reg[6]") + bad("5-n", "reg[6]"),
       {"3", "6", "@t[0]"}},
      {"reg[8]",
       zero("reg[8]") + zero("reg[8]") + bad("n*500000000", "reg[8]") + bad("5-n", "reg[8]") +
           bad("@t[6-n]", "reg[8]"),
       {"4", "8"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Treenode *tn = nullptr;
    std::string out = stdout_of([&] { tn = read_dag(c.name, READ_HIERARCHY); });
    ASSERT_NE(tn, nullptr) << out;
    EXPECT_EQ(out.substr(0, out.find("Reading Dag-File: inv\n")),
              std::string("Reading Dag-File: ") + c.name + "\n" + c.lines);
    EXPECT_EQ(out.find("CtnTypes: Error"), std::string::npos) << out;
    EXPECT_EQ(wire_widths(tn->graph), c.widths);
    walk_dag(tn, check_intact, nullptr, nullptr, nullptr, "T(R)");
    free_dag(tn);
  }
  EXPECT_EQ(read_file(lib.dag_path("reg[n]")), reg_file);
  EXPECT_EQ(dir_entries(dags), files);
}

// The registers under a top cell, and types solved there: a wire of a type
// solved to a negative value goes with the same line; the calculus solves
// the rest.
TEST_F(LoaderTest, HierarchySolvesAroundWidthsThatCannotBeEvaluated) {
  Library lib;
  lib.chain("reg[n]", {"inv"}, "1/(n-4)", {"n*500000000"});
  lib.chain("top", {"reg[4]", "reg[3]", "reg[8]"}, "1", {"@a", "@b"}, {"@a = 2", "@b + 3 = 1"});
  const std::string top_file = read_file(lib.dag_path("top"));
  Treenode *top = nullptr;
  std::string out = stdout_of([&] { top = read_dag("top", READ_HIERARCHY); });
  ASSERT_NE(top, nullptr) << out;
  size_t regs_read = out.find("Reading Dag-File: reg[8]\n"), total = out.find("Total");
  ASSERT_NE(regs_read, std::string::npos) << out;
  ASSERT_NE(total, std::string::npos) << out;
  EXPECT_EQ(out.substr(regs_read, total - regs_read),
            "Reading Dag-File: reg[8]\n" + zero("reg[8]") + zero("reg[8]") +
                bad("n*500000000", "reg[8]") + reading_lines({"inv", "reg[3]"}) +
                bad("1/(n-4)", "reg[3]") + bad("1/(n-4)", "reg[3]") + reading_lines({"reg[4]"}) +
                bad("1/(n-4)", "reg[4]") + bad("1/(n-4)", "reg[4]"));
  // The two equations and the sides the removed wires leave unequal (an
  // unwired pin counts nothing, a cell side without a connector too).
  size_t ctn = out.find("CtnTypes");
  ASSERT_NE(ctn, std::string::npos) << out;
  EXPECT_EQ(out.substr(ctn), "CtnTypes: (4 x 3) - Matrix\n" + bad("@b", "top"));
  // Top: the chain, then '@a' solved; '@b' (-2) is gone.
  EXPECT_EQ(wire_widths(top->graph), (std::vector<std::string>{"1", "1", "1", "1", "2"}));
  int regs = 0;
  for (Instance *i = top->first_instance; i != nullptr; i = i->next) {
    if (strncmp(i->name, "reg[", 4) != 0) continue;
    ASSERT_NE(i->descriptor, nullptr) << i->name;
    for (const std::string &w : wire_widths(i->descriptor->graph))
      EXPECT_EQ(w.find("-2147483648"), std::string::npos) << i->name << ": " << w;
    regs++;
  }
  EXPECT_EQ(regs, 3);
  walk_dag(top, check_intact, nullptr, nullptr, nullptr, "T(R)");
  free_dag(top);
  EXPECT_EQ(read_file(lib.dag_path("top")), top_file);
}

// The sample library in a directory of its own, with lines of its files
// written otherwise; typed_top is the parameterised cell 'tt[n]' there, so
// that its texts have a parameter to be evaluated with.
class EditedSamples {
 public:
  struct Edit {
    std::string file, line, text;  // the one line `line` of `file` becomes `text`
  };
  explicit EditedSamples(const std::vector<Edit> &edits)
      : d_("DAGDIR", dags_.path()), c_("CELLDIR", EX + "/cells") {
    for (const std::string &f : dir_entries(EX + "/dags")) {
      if (f.size() < 4 || f.compare(f.size() - 4, 4, ".dag") != 0) continue;
      std::string file = f == "typed_top.dag" ? "tt[n].dag" : f;
      std::string text = read_file(EX + "/dags/" + f);
      if (f == "typed_top.dag") replace_line(text, "typed_top", "tt[n]");
      for (const Edit &e : edits)
        if (e.file == file) replace_line(text, e.line, e.text);
      write_file(dags_ / file, text);
    }
    free_library_tables();
  }
  std::string path(const std::string &file) const { return dags_ / file; }

 private:
  static void replace_line(std::string &text, const std::string &line, const std::string &by) {
    size_t at = text.find("\n" + line + "\n");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(text.find("\n" + line + "\n", at + 1), std::string::npos) << line;
    text.replace(at + 1, line.size(), by);
  }

  TempDir dags_;
  EnvVar d_, c_;
};

// The samples with tt[n]'s equation '@ctl=1' written otherwise.
class TypedTop : public EditedSamples {
 public:
  explicit TypedTop(const std::string &equation)
      : EditedSamples({{"tt[n].dag", "@ctl=1", equation}}) {}
  std::string path() const { return EditedSamples::path("tt[n].dag"); }
};

// The widths of the root's wires by their types, in edge order and joined
// by ","; "-" for a type whose wires are all gone.
std::map<std::string, std::string> typed_widths(const Treenode *tn) {
  std::map<std::string, std::string> widths;
  const Graph *g = tn->graph;
  for (int e = 0; e < g->n_edges; e++) {
    if (g->edges[e].flags == GE_FREE || !(g->edges[e].flags & GE_WIRE)) continue;
    std::string &w = widths[g->edges[e].name];
    w += (w.empty() ? "" : ",") + std::string(g->edges[e].width);
  }
  for (const char *type : {"@data", "@ctl", "@low", "@word", "@half"})
    if (widths[type].empty()) widths[type] = "-";
  return widths;
}

std::string equation_removed(const char *equation, const char *cell) {
  return std::string("Warning: Equation ") + equation + " removed in " + cell +
         ": a side cannot be evaluated\n";
}

// Every width and name of a design, for a text that must be nowhere in it.
int append_texts(Treenode *tn, void *context) {
  std::string &texts = *static_cast<std::string *>(context);
  const Graph *g = tn->graph;
  for (int e = 0; e < g->n_edges; e++)
    if (g->edges[e].flags != GE_FREE)
      texts += std::string(g->edges[e].width) + " " + g->edges[e].name + "\n";
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE) texts += std::string(g->nodes[n].name) + "\n";
  return 0;
}
std::string design_texts(Treenode *root) {
  std::string texts;
  walk_dag_with(root, &texts, append_texts, nullptr, nullptr, nullptr, "T(R)");
  return texts;
}

// 'tt[n]' is typed_top with its equation '@ctl=1' written otherwise. An
// equation with a side that is not finite or beyond the int range goes at
// the expansion, with a line that names it as written and the cell,
// and the calculus solves the rest: the registers' east sides fix @word = 8
// and @half = 4; their west sides leave @data + @ctl = 9 and @low + @ctl = 5,
// one type short, and the type no row determines (@low) becomes 0, so that
// its wire goes after the solve. A side of 0 is a value like any other.
TEST_F(LoaderTest, HierarchyRemovesEquationsThatCannotBeEvaluated) {
  typedef std::map<std::string, std::string> Widths;
  const Widths undetermined = {
      {"@data", "4"}, {"@ctl", "5,5"}, {"@low", "-"}, {"@word", "8"}, {"@half", "4"}};
  const std::string solved_low_zero = "CtnTypes: (8 x 6) - Matrix\n"
                                      "Warning: Wire of Width 0 removed in tt[4]\n";
  struct Case {
    const char *equation, *name;
    std::string expansion;               // printed when the root is expanded
    std::vector<std::string> evaluated;  // the equation nodes that stay
    std::string ctn;                     // printed by the calculus
    Widths widths;
  } cases[] = {
      {"@ctl=1/(n-4)", "tt[4]", equation_removed("@ctl=1/(n-4)", "tt[4]"), {}, solved_low_zero,
       undetermined},
      {"@ctl=2147483647+n", "tt[4]", equation_removed("@ctl=2147483647+n", "tt[4]"), {},
       solved_low_zero, undetermined},
      // No equation can write -2147483648: a side below -2147483647 is
      // beyond the range too.
      {"@ctl=0-2147483647-1", "tt[4]", equation_removed("@ctl=0-2147483647-1", "tt[4]"), {},
       solved_low_zero, undetermined},
      {"@ctl=2147483648", "tt[4]",
       "Eval Code: Number 2147483648 out of range\n" +
           equation_removed("@ctl=2147483648", "tt[4]"),
       {}, solved_low_zero, undetermined},
      // A number beyond the range, signed or not, as the equation language
      // writes it.
      {"@ctl=-2147483648", "tt[4]",
       "Eval Code: Number 2147483648 out of range\n" +
           equation_removed("@ctl=-2147483648", "tt[4]"),
       {}, solved_low_zero, undetermined},
      {"@ctl=0-2147483648", "tt[4]",
       "Eval Code: Number 2147483648 out of range\n" +
           equation_removed("@ctl=0-2147483648", "tt[4]"),
       {}, solved_low_zero, undetermined},
      {"@ctl=-2147483647-1", "tt[4]", equation_removed("@ctl=-2147483647-1", "tt[4]"), {},
       solved_low_zero, undetermined},
      // A side that is neither a type nor an expression, with such a number.
      {"@ctl=-2147483648+@data", "tt[4]",
       "Warning: Equation side -2147483648+@data in tt[4] is neither a wire type nor a width "
       "expression\n" +
           equation_removed("@ctl=-2147483648+@data", "tt[4]"),
       {}, solved_low_zero, undetermined},
      // -2147483647 is a value; it makes @data 2147483656, beyond the int
      // range, and the solve gives up: no width is applied.
      {"@ctl=0-2147483647", "tt[4]", "", {"@ctl = -2147483647"},
       "CtnTypes: (9 x 6) - Matrix\nCtnTypes: Cannot resolve matrix\n",
       {{"@data", "@data"}, {"@ctl", "@ctl,@ctl"}, {"@low", "@low"}, {"@word", "@word"},
        {"@half", "@half"}}},
      // So it is written with a sign.
      {"@ctl=-2147483647", "tt[4]", "", {"@ctl = -2147483647"},
       "CtnTypes: (9 x 6) - Matrix\nCtnTypes: Cannot resolve matrix\n",
       {{"@data", "@data"}, {"@ctl", "@ctl,@ctl"}, {"@low", "@low"}, {"@word", "@word"},
        {"@half", "@half"}}},
      {"@ctl=1/(n-4)", "tt[5]", "", {"@ctl = 1"}, "CtnTypes: (9 x 6) - Matrix\n",
       {{"@data", "8"}, {"@ctl", "1,1"}, {"@low", "4"}, {"@word", "8"}, {"@half", "4"}}},
      // A side with a sign before its first term is evaluated too.
      {"@ctl=-n/4+2", "tt[4]", "", {"@ctl = 1"}, "CtnTypes: (9 x 6) - Matrix\n",
       {{"@data", "8"}, {"@ctl", "1,1"}, {"@low", "4"}, {"@word", "8"}, {"@half", "4"}}},
      {"@ctl=n-4", "tt[4]", "", {"@ctl = 0"},
       "CtnTypes: (9 x 6) - Matrix\n"
       "Warning: Wire of Width 0 removed in tt[4]\n"
       "Warning: Wire of Width 0 removed in tt[4]\n",
       {{"@data", "9"}, {"@ctl", "-"}, {"@low", "5"}, {"@word", "8"}, {"@half", "4"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.equation) + " as " + c.name);
    TypedTop lib(c.equation);
    const std::string file = read_file(lib.path());
    Treenode *tn = nullptr;
    std::string out = stdout_of([&] { tn = read_dag(c.name, READ_HIERARCHY); });
    ASSERT_NE(tn, nullptr) << out;
    const std::string expansion = std::string("Reading Dag-File: ") + c.name + "\n" + c.expansion;
    EXPECT_EQ(out.substr(0, out.find("Reading Dag-File: reg[")), expansion);
    size_t ctn = out.find("CtnTypes");
    ASSERT_NE(ctn, std::string::npos) << out;
    EXPECT_EQ(out.substr(ctn), c.ctn);
    // Only where the lines name an equation as written.
    EXPECT_EQ(out.find("-2147483648", expansion.size()), std::string::npos) << out;
    std::string texts = design_texts(tn);
    EXPECT_EQ(texts.find("-2147483648"), std::string::npos) << texts;
    EXPECT_EQ(node_names(tn->graph, GN_EQUATION), c.evaluated);
    EXPECT_EQ(typed_widths(tn), c.widths);
    walk_dag(tn, check_intact, nullptr, nullptr, nullptr, "T(R)");
    free_dag(tn);
    EXPECT_EQ(read_file(lib.path()), file);
  }
}

std::string name_kept(const char *name, const char *cell) {
  return std::string("Warning: Name ") + name + " kept as written in " + cell +
         ": a value in its brackets cannot be evaluated\n";
}

// A name whose brackets hold a value that cannot be evaluated for the
// values bound (a division by zero, beyond the int range) stays as written,
// with a line that names it and the cell: a connector's bus range, the
// index of a type in a connector's name once the types are solved, and an
// instance's name, which then names no cell: the dag stack refuses it with
// that text, and the load fails. No -2147483648 stands for such a value.
TEST_F(LoaderTest, HierarchyKeepsNamesThatCannotBeEvaluatedAsWritten) {
  const char *low = "w[0+@data+@ctl,0+@data+@ctl+@low-1]";
  const char *low_index = "w[0+@data+@ctl,0+@data+@ctl+@low[1/(n-4)]-1]";
  struct Case {
    EditedSamples::Edit edit;
    const char *name;
    std::string read;   // printed up to the summary; all that a failed load prints
    std::string solve;  // printed from "CtnTypes" on ("" for a failed load)
    std::vector<std::string> connectors;  // of the root
  } cases[] = {
      {{"reg[n].dag", "e[0,0+n-1]", "e[0,1/(n-4)]"}, "reg[4]",
       "Reading Dag-File: reg[4]\n" + name_kept("e[0,1/(n-4)]", "reg[4]") +
           "Reading Dag-File: dff\n",
       "CtnTypes: (2 x 1) - Matrix\n", {"w[0,3]", "w[4,4]", "e[0,1/(n-4)]"}},
      // No name can write -2147483648: a value below -2147483647 is beyond
      // the range too, and -2147483647 is a value.
      {{"reg[n].dag", "e[0,0+n-1]", "e[0,n-2147483647-5]"}, "reg[4]",
       "Reading Dag-File: reg[4]\n" + name_kept("e[0,n-2147483647-5]", "reg[4]") +
           "Reading Dag-File: dff\n",
       "CtnTypes: (2 x 1) - Matrix\n", {"w[0,3]", "w[4,4]", "e[0,n-2147483647-5]"}},
      {{"reg[n].dag", "e[0,0+n-1]", "e[0,n-2147483647-4]"}, "reg[4]",
       "Reading Dag-File: reg[4]\nReading Dag-File: dff\n", "CtnTypes: (2 x 1) - Matrix\n",
       {"w[0,3]", "w[4,4]", "e[0,-2147483647]"}},
      {{"reg[n].dag", "e[0,0+n-1]", "e[0,1/(n-4)]"}, "reg[5]",
       "Reading Dag-File: reg[5]\nReading Dag-File: dff\n", "CtnTypes: (2 x 1) - Matrix\n",
       {"w[0,4]", "w[5,5]", "e[0,1]"}},
      {{"dreg[n].dag", "reg[2*n]", "reg[1/(n-4)]"}, "dreg[4]",
       "Reading Dag-File: dreg[4]\n" + name_kept("reg[1/(n-4)]", "dreg[4]") +
           "Push Dag: reg[1/(n-4)] is not a fixed name.\n"
           "Zur Instanz 0 des Treenodes dreg[4] gibt es keinen Descriptor reg[1/(n-4)] !\n",
       "", {}},
      {{"dreg[n].dag", "reg[2*n]", "reg[n*n]"}, "dreg[46341]",
       "Reading Dag-File: dreg[46341]\n" + name_kept("reg[n*n]", "dreg[46341]") +
           "Push Dag: reg[n*n] is not a fixed name.\n"
           "Zur Instanz 0 des Treenodes dreg[46341] gibt es keinen Descriptor reg[n*n] !\n",
       "", {}},
      {{"tt[n].dag", low, low_index}, "tt[4]",
       "Reading Dag-File: tt[4]\n" + reading_lines({"reg[4]", "dff", "reg[8]"}),
       "CtnTypes: (9 x 6) - Matrix\n" + name_kept(low_index, "tt[4]"),
       {"w[0,7]", "w[8,8]", low_index, "w[13,13]", "e[0,7]", "e[8,11]"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.edit.text + " as " + c.name);
    EditedSamples lib({c.edit});
    const std::string file = read_file(lib.path(c.edit.file));
    Treenode *tn = nullptr;
    std::string out = stdout_of([&] { tn = read_dag(c.name, READ_HIERARCHY); });
    EXPECT_EQ(out.find("-2147483648"), std::string::npos) << out;
    EXPECT_EQ(read_file(lib.path(c.edit.file)), file);
    if (c.solve.empty()) {
      EXPECT_EQ(tn, nullptr);
      EXPECT_EQ(out, c.read);
      expect_clean_state();
      continue;
    }
    ASSERT_NE(tn, nullptr) << out;
    EXPECT_EQ(out.substr(0, out.find("Total Number")), c.read);
    size_t ctn = out.find("CtnTypes");
    ASSERT_NE(ctn, std::string::npos) << out;
    EXPECT_EQ(out.substr(ctn), c.solve);
    std::string texts = design_texts(tn);
    EXPECT_EQ(texts.find("-2147483648"), std::string::npos) << texts;
    EXPECT_EQ(node_names(tn->graph, GN_BORDER_KIND), c.connectors);
    walk_dag(tn, check_intact, nullptr, nullptr, nullptr, "T(R)");
    free_dag(tn);
  }
}

}  // namespace
