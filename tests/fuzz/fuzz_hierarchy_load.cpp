// A small random hierarchy loaded and expanded: the bytes choose the cells of
// a library (parameterised or not), their instances (names with parameter
// expressions, some without pins), the width texts of their wires and an
// equation, and the parameter values of the root. The load must succeed or
// fail cleanly; every cell of a loaded design must keep every graph
// invariant, and nothing may stay behind for the next load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "db/dag_file.h"
#include "db/dag_stack.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/loader.h"
#include "db/records.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

namespace {

std::string dag_dir, cell_dir;
Treenode *two_pin = nullptr;  // the shape every instance is placed with
const int MAX_CELLS = 5;

const char *const widths[] = {"1", "n", "n+1", "2*n", "n-1", "n/2", "0", "n%0", "LOG(n)",
                              "@t[n]", "2*@t+@u[n-1]", "m", "(n", "99999999999", "n>2",
                              "MAX(n,3)"};
const char *const equations[] = {"n = 2*n", "@t = n", "@t[n] = 2*@u", "no equation", "x = ("};
// Instance names of cell j, "%d" for j: parameter expressions over n.
const char *const arguments[] = {"", "[n]", "[n+1]", "[3]", "[n-5]", "[<n>]", "[LOWER(n/2)]",
                                 "[n*n]", "[n,n]"};

struct Bytes {
  const uint8_t *data;
  size_t size, at = 0;
  unsigned next() { return at < size ? data[at++] : 0; }
  template <class T, size_t N>
  const T &pick(const T (&table)[N]) {
    return table[next() % N];
  }
};

std::string cell_name(int i, bool parameterised) {
  return "c" + std::to_string(i) + (parameterised ? "[n]" : "");
}

void remove_cell_files() {
  for (int i = 0; i < MAX_CELLS; i++)
    for (bool p : {false, true}) unlink((dag_dir + "/" + cell_name(i, p) + ".dag").c_str());
}

void remove_library() {
  remove_cell_files();
  unlink((cell_dir + "/inv.dag").c_str());
  rmdir(dag_dir.c_str());
  rmdir(cell_dir.c_str());
  rmdir(dag_dir.substr(0, dag_dir.size() - 5).c_str());
}

// Cell i: a west and an east connector wired through a chain of instances of
// later cells (or of the basic cell, or of itself).
void write_cell(Bytes &in, int i, int n_cells, bool parameterised) {
  Treenode *tn = create_schematic(cell_name(i, parameterised).c_str());
  Graph *g = tn->graph;
  const char *w_in = in.pick(widths), *w_out = in.pick(widths);
  int prev = add_connector(tn, DIR_WEST, 0.5, GN_BORDER_IN,
                           ("w[0,0+" + std::string(w_in) + "-1]").c_str());
  int east = add_connector(tn, DIR_EAST, 0.5, GN_BORDER_OUT,
                           ("e[0,0+" + std::string(w_out) + "-1]").c_str());
  int n_inst = static_cast<int>(in.next() % 4);
  for (int k = 0; k < n_inst; k++) {
    unsigned choice = in.next();
    int j = i + 1 + static_cast<int>(choice % 8);
    std::string name = choice % 16 == 15 ? cell_name(i, parameterised)  // itself
                       : j >= n_cells    ? std::string("inv")
                                         : "c" + std::to_string(j) + in.pick(arguments);
    double x = 0.1 + 0.25 * k;
    Instance *inst;
    if (in.next() % 8 == 0) {
      inst = add_box(tn, nullptr, x, 0.1, x + 0.1, 0.2);  // no pins
    } else {
      std::vector<int> pins;  // east pin, then west pin
      inst = add_cell_instance(tn, two_pin, x, 0.45, 0.1, 0.1, &pins);
      add_wire(g, prev, pins[1], in.pick(widths));
      prev = pins[0];
    }
    copy_record_name(inst->name, name.c_str());
  }
  add_wire(g, prev, east, w_out);
  if (in.next() % 2) add_node(g, 0.8, 0.1, GN_EQUATION, in.pick(equations));
  tn->width = tn->height = 100;
  if (write_dag(tn, WRITE_SCHEMATIC) != 0) abort();
  free_treenode(tn);
}

int check(Treenode *tn) {
  std::string faults = check_cell(tn);
  if (!faults.empty()) {
    fprintf(stderr, "%s: %s\n", tn->name, faults.c_str());
    abort();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The loader's lines would drown the fuzzer's own output.
  if (freopen("/dev/null", "w", stdout) == nullptr) abort();
  // In memory where there is such a file system: the writer syncs every file.
  char shm[] = "/dev/shm/fuzz_hierarchy_load.XXXXXX", tmp[] = "/tmp/fuzz_hierarchy_load.XXXXXX";
  char *tmpl = mkdtemp(shm) != nullptr ? shm : mkdtemp(tmp);
  if (tmpl == nullptr) abort();
  dag_dir = std::string(tmpl) + "/dags";
  cell_dir = std::string(tmpl) + "/cells";
  if (mkdir(dag_dir.c_str(), 0700) != 0 || mkdir(cell_dir.c_str(), 0700) != 0) abort();
  atexit(remove_library);
  setenv("DAGDIR", dag_dir.c_str(), 1);
  setenv("CELLDIR", cell_dir.c_str(), 1);
  two_pin = create_schematic("inv");
  two_pin->type = TN_BASIC;
  add_connector(two_pin, DIR_WEST, 0.5, GN_BORDER_IN, "A");
  add_connector(two_pin, DIR_EAST, 0.5, GN_BORDER_OUT, "Y");
  two_pin->width = two_pin->height = 100;
  if (write_dag(two_pin, WRITE_BASIC_CELLS) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes in{data, size};
  remove_cell_files();
  int n_cells = 1 + static_cast<int>(in.next() % MAX_CELLS);
  std::vector<bool> parameterised;
  for (int i = 0; i < n_cells; i++) parameterised.push_back(in.next() % 4 != 0);
  for (int i = 0; i < n_cells; i++) write_cell(in, i, n_cells, parameterised[i]);
  free_library_tables();  // built again from the files just written

  std::string root = parameterised[0] ? "c0[" + std::to_string(in.next() % 40) + "]" : "c0";
  Treenode *top = read_dag(root.c_str(), in.next() % 2 ? READ_HIERARCHY : READ_HIERARCHY_NO_CTN);
  if (top != nullptr) {
    walk_dag(top, check, nullptr, nullptr, nullptr, "T(R)");
    free_dag(top);
  }
  Treenode *left = nullptr;
  for (TreenodeEntry *head : treenode_table)
    if (head != nullptr) left = head->treenode;
  if (left != nullptr || !is_dag_stack_empty() || treenode_id_counter != 0) abort();
  return 0;
}
