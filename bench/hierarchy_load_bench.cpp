// Loading a generated hierarchy of about 100,000 instances with read_dag
// (mode 5: read, expand, link, clean; mode 1: the same with the wire-width
// calculus), next to reading the same files one by one with read_dag_file.
// Prints each time (best of a few runs) and the ratio.
//
// The hierarchy: "top" holds 300 instances of 50 "mid" cells and of the
// parameterised "preg[n]" with n = 1 to 8; each "mid" holds 330 instances of
// 250 "leaf" cells; each "leaf" 330 instances of the basic cells "inv" and
// "nand2"; "preg[n]" 330 inverters on buses n wires wide.
#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/loader.h"
#include "db/records.h"
#include "tests/support/graph_builder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int RUNS = 3;
const int PER_CELL = 330;  // instances in each cell below the top
const int TOP_INSTANCES = 300, MIDS = 50, LEAVES = 250, VALUES = 8;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A cell with one connector on its west and one on its east side.
Treenode *two_connector_cell(const char *name, const char *width) {
  Treenode *tn = create_schematic(name);
  std::string w = width;
  add_connector(tn, DIR_WEST, 0.5, GN_BORDER_IN, ("w[0,0+" + w + "-1]").c_str());
  add_connector(tn, DIR_EAST, 0.5, GN_BORDER_OUT, ("e[0,0+" + w + "-1]").c_str());
  tn->width = tn->height = 100;
  return tn;
}

// n instances in rows, the i-th of shape(i) named name(i); in each row the
// east pin of one is wired to the first west pin of the next.
template <class Shape, class Name>
void fill(Treenode *tn, int n, Shape shape, Name name, const char *width) {
  const int per_row = 20;
  const double size = 1.0 / (2 * per_row + 1);
  std::vector<int> prev_pins;
  for (int i = 0; i < n; i++) {
    int row = i / per_row, col = i % per_row;
    std::vector<int> pins;  // east pin first, then the west ones going north
    Instance *inst = add_cell_instance(tn, shape(i), size * (2 * col + 1), size * (2 * row + 1),
                                       size, size, &pins);
    copy_record_name(inst->name, name(i).c_str());
    if (col > 0) add_route(tn->graph, prev_pins[0], pins[1], width);
    prev_pins = pins;
  }
}

void write_or_die(Treenode *tn, int mode) {
  if (write_dag(tn, mode) != 0) {
    fprintf(stderr, "hierarchy_load_bench: cannot write %s\n", tn->name);
    exit(1);
  }
}

struct FileRead {
  std::string file, key;
  int type;
};

// Writes the library; the reads a load of "top" makes.
std::vector<FileRead> make_library(long *instances) {
  Treenode *inv = two_connector_cell("inv", "1");
  inv->type = TN_BASIC;
  Treenode *nand2 = create_schematic("nand2");
  nand2->type = TN_BASIC;
  add_connector(nand2, DIR_WEST, 1.0 / 3, GN_BORDER_IN, "A");
  add_connector(nand2, DIR_WEST, 2.0 / 3, GN_BORDER_IN, "B");
  add_connector(nand2, DIR_EAST, 0.5, GN_BORDER_OUT, "Y");
  nand2->width = nand2->height = 100;
  write_or_die(inv, 2);
  write_or_die(nand2, 2);
  std::vector<FileRead> reads = {{"top", "top", LIB_DAG}};
  *instances = TOP_INSTANCES;

  std::vector<Treenode *> leaves;
  for (int k = 0; k < LEAVES; k++) {
    std::string name = "leaf" + std::to_string(k);
    Treenode *leaf = two_connector_cell(name.c_str(), "1");
    fill(leaf, PER_CELL, [&](int i) { return (i + k) % 3 == 0 ? nand2 : inv; },
         [&](int i) { return std::string((i + k) % 3 == 0 ? "nand2" : "inv"); }, "1");
    write_or_die(leaf, 0);
    leaves.push_back(leaf);
  }
  std::vector<Treenode *> mids;
  for (int j = 0; j < MIDS; j++) {
    std::string name = "mid" + std::to_string(j);
    Treenode *mid = two_connector_cell(name.c_str(), "1");
    auto leaf_of = [&](int i) { return (j * 7 + i) % LEAVES; };
    fill(mid, PER_CELL, [&](int i) { return leaves[leaf_of(i)]; },
         [&](int i) { return "leaf" + std::to_string(leaf_of(i)); }, "1");
    write_or_die(mid, 0);
    mids.push_back(mid);
  }
  Treenode *preg = two_connector_cell("preg[n]", "n");
  fill(preg, PER_CELL, [&](int) { return inv; }, [&](int) { return std::string("inv"); }, "n");
  write_or_die(preg, 0);
  Treenode *top = two_connector_cell("top", "1");
  fill(top, TOP_INSTANCES,
       [&](int i) { return i % 6 == 5 ? preg : mids[i % MIDS]; },
       [&](int i) {
         return i % 6 == 5 ? "preg[" + std::to_string(1 + i % VALUES) + "]"
                           : "mid" + std::to_string(i % MIDS);
       },
       "1");
  write_or_die(top, 0);

  for (int j = 0; j < MIDS; j++) reads.push_back({mids[j]->name, mids[j]->name, LIB_DAG});
  for (int k = 0; k < LEAVES; k++) reads.push_back({leaves[k]->name, leaves[k]->name, LIB_DAG});
  for (int v = 1; v <= VALUES; v++)
    reads.push_back({"preg[n]", "preg[" + std::to_string(v) + "]", LIB_DAG});
  reads.push_back({"inv", "inv", LIB_CELL});
  reads.push_back({"nand2", "nand2", LIB_CELL});
  *instances += static_cast<long>(PER_CELL) * (MIDS + LEAVES + VALUES);

  free_treenode(top);
  for (Treenode *c : mids) free_treenode(c);
  free_treenode(preg);
  for (Treenode *c : leaves) free_treenode(c);
  free_treenode(inv);
  free_treenode(nand2);
  return reads;
}

// Standard output of the loader goes to /dev/null while timed.
struct Quiet {
  int saved;
  Quiet() {
    fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Quiet() {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

double time_load(int mode) {
  Quiet quiet;
  double t0 = now();
  Treenode *top = read_dag("top", mode);
  double t = now() - t0;
  if (top == nullptr) exit(1);
  free_dag(top);
  return t;
}

double time_reads(const std::vector<FileRead> &reads) {
  std::vector<Treenode *> cells;
  double t0 = now();
  for (const FileRead &r : reads) {
    Treenode *tn = read_dag_file(r.file.c_str(), r.key.c_str(), r.type);
    if (tn == nullptr) exit(1);
    cells.push_back(tn);
  }
  double t = now() - t0;
  clear_treenode_table();
  for (Treenode *tn : cells) free_treenode(tn);
  return t;
}

}  // namespace

int main() {
  // In memory where there is such a file system: the writer syncs every file.
  char shm[] = "/dev/shm/vorna_bench.XXXXXX", tmp[] = "/tmp/vorna_bench.XXXXXX";
  char *dir = mkdtemp(shm) != nullptr ? shm : mkdtemp(tmp);
  if (dir == nullptr) return 1;
  std::string dags = std::string(dir) + "/dags", cells = std::string(dir) + "/cells";
  mkdir(dags.c_str(), 0700);
  mkdir(cells.c_str(), 0700);
  setenv("DAGDIR", dags.c_str(), 1);
  setenv("CELLDIR", cells.c_str(), 1);

  long instances = 0;
  std::vector<FileRead> reads = make_library(&instances);
  free_library_tables();
  printf("hierarchy: %zu cells read, %ld instances\n", reads.size(), instances);

  double load = 1e9, load_ctn = 1e9, bare = 1e9;
  for (int run = 0; run < RUNS; run++) {
    double t = time_load(READ_HIERARCHY_NO_CTN);
    if (t < load) load = t;
    t = time_load(READ_HIERARCHY);
    if (t < load_ctn) load_ctn = t;
    t = time_reads(reads);
    if (t < bare) bare = t;
  }
  for (int mode : {READ_HIERARCHY_NO_CTN, READ_HIERARCHY}) {
    double t = mode == READ_HIERARCHY ? load_ctn : load;
    printf("read_dag (mode %d):  %8.2f ms   read_dag_file of the same files: %8.2f ms   ratio %.2f\n",
           mode, t * 1e3, bare * 1e3, t / bare);
  }

  nftw(dir, [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
       FTW_DEPTH | FTW_PHYS);
  return 0;
}
