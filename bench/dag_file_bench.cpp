// Reading and writing two cells of about 100,000 nodes, one a long bus and
// one of 16,000 instances, each next to bare loops over the same file: one
// that writes exactly the bytes write_dag writes, with the same syncs (the
// benchmark stops when the two files differ), and one that reads the lines
// and converts the numbers. Prints each time (median of a few runs) and the
// ratios. Then the same with the stamps a save takes (the writer's of what it
// wrote, the reader's of what it parsed) and the check of the file on disk
// against the writer's stamp, which a save makes before it writes. Last, a
// cell of the size a designer saves, written over its file again and again,
// once over a file without an ACL and once over one shared by an ACL: the
// cost of a save beside its contents (the temporary file, the access given,
// the syncs and the rename).
#include "db/dag_file.h"
#include "db/file_stamp.h"
#include "tests/support/graph_builder.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int N = 100000;
const int INSTANCES = 16000;
const int RUNS = 5;

std::string dir;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A chain of wire nodes running back and forth in rows of 1,000, joined by
// wires as a long bus would be: with the frame, N nodes and N - 1 edges in use.
Treenode *bus_cell() {
  Treenode *tn = create_schematic("bus");
  Graph *g = tn->graph;
  int prev = -1;
  for (int i = 0; i < N - 4; i++) {
    int row = i / 1000, col = row % 2 == 0 ? i % 1000 : 999 - i % 1000;
    int n = add_wire_node(g, (col + 0.5) / 1000.0, (row + 0.5) / 1000.0);
    if (prev >= 0) add_wire(g, prev, n, "n+1");
    prev = n;
  }
  return tn;
}

// INSTANCES instances of an inverter in rows of 128, each wired to the next
// in its row: six nodes per instance, as many outline edges and a wire.
Treenode *instance_cell(Treenode *inv) {
  Treenode *tn = create_schematic("many");
  const int cols = 128, rows = (INSTANCES + cols - 1) / cols;
  const double pitch_x = 1.0 / cols, pitch_y = 1.0 / rows;
  int prev_out = -1;
  for (int i = 0; i < INSTANCES; i++) {
    int row = i / cols, col = i % cols;
    std::vector<int> pins;  // ring order: east (out), then west (in)
    add_cell_instance(tn, inv, (col + 0.25) * pitch_x, (row + 0.25) * pitch_y, pitch_x / 2,
                      pitch_y / 2, &pins);
    if (col > 0) add_wire(tn->graph, prev_out, pins[1], "1");
    prev_out = pins[0];
  }
  return tn;
}

// The bytes write_dag writes for tn, with nothing checked or looked up:
// records up to the one after the last in use, texts as they are.
double bare_write(const std::string &path, const Treenode *tn) {
  double t0 = now();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FILE *f = fdopen(fd, "w");
  setvbuf(f, nullptr, _IOFBF, 1 << 16);  // as the writer does
  fprintf(f, "Version_1.20\nt\n%s\n%d\n%d\n%.10lf\n%.10lf\n", tn->name, tn->id, tn->type,
          tn->width, tn->height);
  int k = 0;
  for (const Instance *i = tn->first_instance; i != nullptr; i = i->next, k++)
    fprintf(f, "i\n%s\n%d\n%d\n%d\n%d\n%d\n", i->name, k, i->sign, i->orientation, i->nw_node,
            i->se_node);
  const Graph *g = tn->graph;
  int last_b = -1, last_n = -1, last_e = -1;
  for (int i = 0; i < g->n_bordernodes; i++)
    if (g->bordernodes[i] != -1) last_b = i;
  for (int i = 0; i < g->n_nodes; i++)
    if ((g->nodes[i].flags & GN_FREE) == 0) last_n = i;
  for (int i = 0; i < g->n_edges; i++)
    if ((g->edges[i].flags & GE_FREE) == 0) last_e = i;
  if (last_b < 0) last_b = g->n_bordernodes - 1;  // a table with none in use is written whole
  fprintf(f, "g\n%d\n%d\n%d\n%d\n", last_b + 2, last_n + 2, last_e + 2, tn->id);
  for (int i = 0; i <= last_b; i++) fprintf(f, "%d\n", g->bordernodes[i]);
  fputs("-1\n", f);
  for (int i = 0; i <= last_n + 1; i++) {
    const GraphNode &n = g->nodes[i];
    fprintf(f, "%s\n%d\n%d\n%.10lf\n%.10lf\n%d\n%d\n%d\n%d\n%d\n%d\n", n.name,
            static_cast<int>(n.flags), static_cast<int>(static_cast<int8_t>(n.links)), n.x, n.y, n.edge[0],
            n.edge[1], n.edge[2], n.edge[3], n.ext,
            n.instance != nullptr ? n.instance->number : -1);
  }
  for (int i = 0; i <= last_e + 1; i++) {
    const GraphEdge &e = g->edges[i];
    fprintf(f, "%d\n%d\n%d\n%s\n%d\n%s\n%s\n", e.from, e.to, static_cast<int>(e.flags), e.width,
            e.attr, e.name, e.layer != nullptr ? e.layer : "-");
  }
  // The writer's syncs: the file, then its directory.
  fflush(f);
  fsync(fileno(f));
  fclose(f);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fsync(dfd);
  close(dfd);
  return now() - t0;
}

// Reads every line and converts the numbers; what a reader can't beat.
double bare_read(const std::string &path, long *lines) {
  double t0 = now();
  FILE *f = fopen(path.c_str(), "r");
  char *line = nullptr;
  size_t cap = 0;
  ssize_t len;
  long count = 0;
  double sum = 0;
  while ((len = getline(&line, &cap, f)) > 0) {
    count++;
    char c = line[0];
    if ((c >= '0' && c <= '9') || c == '-') {
      if (memchr(line, '.', static_cast<size_t>(len)) != nullptr)
        sum += strtod(line, nullptr);
      else
        sum += static_cast<double>(strtol(line, nullptr, 10));
    }
  }
  free(line);
  fclose(f);
  *lines = count + (sum == 0.5 ? 1 : 0);
  return now() - t0;
}

std::string contents(const std::string &path) {
  std::string s;
  if (FILE *f = fopen(path.c_str(), "rb")) {
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
  }
  return s;
}

// Stops the benchmark when the baseline does not write what write_dag wrote.
void check_same(const std::string &real, const std::string &bare) {
  std::string a = contents(real), b = contents(bare);
  if (a == b) return;
  size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
  long line = 1 + std::count(a.begin(), a.begin() + static_cast<long>(at), '\n');
  fprintf(stdout, "FAILED: the bare write differs from write_dag's file at line %ld (%zu and %zu bytes)\n",
          line, a.size(), b.size());
  exit(1);
}

void measure(Treenode *tn) {
  const Graph *g = tn->graph;
  int nodes = 0, edges = 0;
  for (int i = 0; i < g->n_nodes; i++) nodes += (g->nodes[i].flags & GN_FREE) == 0;
  for (int i = 0; i < g->n_edges; i++) edges += (g->edges[i].flags & GE_FREE) == 0;
  printf("cell %s: %d instances, %d nodes and %d edges in use\n", tn->name, tn->n_instances,
         nodes, edges);
  std::string file = dir + "/" + tn->name + ".dag", bare = dir + "/bare.dag";
  std::vector<double> w, bw, r, br;
  long lines = 0;
  for (int run = 0; run < RUNS; run++) {
    double t0 = now();
    if (write_dag(tn, WRITE_SCHEMATIC) != 0) exit(1);
    w.push_back(now() - t0);
    bw.push_back(bare_write(bare, tn));
    if (run == 0) check_same(file, bare);
  }
  for (int run = 0; run < RUNS; run++) {
    double t0 = now();
    Treenode *in = read_dag_file(tn->name, tn->name, LIB_DAG);
    double t = now() - t0;
    if (in == nullptr) exit(1);
    clear_treenode_table();
    free_treenode(in);
    r.push_back(t);
    br.push_back(bare_read(file, &lines));
  }
  std::vector<double> sw, sr, check;
  for (int run = 0; run < RUNS; run++) {
    FileStamp written, read_as;
    double t0 = now();
    if (write_dag(tn, WRITE_SCHEMATIC, &written) != 0) exit(1);
    sw.push_back(now() - t0);
    t0 = now();
    if (!file_is_as_stamped(file, written)) exit(1);
    check.push_back(now() - t0);
    t0 = now();
    Treenode *in = read_dag_file(tn->name, tn->name, LIB_DAG, &read_as);
    sr.push_back(now() - t0);
    if (in == nullptr || read_as.digest != written.digest) exit(1);
    clear_treenode_table();
    free_treenode(in);
  }
  printf("  file: %ld lines\n", lines);
  printf("  write_dag:      %8.2f ms   bare write loop: %8.2f ms   ratio %.2f\n",
         median(w) * 1e3, median(bw) * 1e3, median(w) / median(bw));
  printf("  read_dag_file:  %8.2f ms   bare read loop:  %8.2f ms   ratio %.2f\n",
         median(r) * 1e3, median(br) * 1e3, median(r) / median(br));
  printf("  stamped: write_dag %8.2f ms   read_dag_file %8.2f ms   check on disk %8.2f ms\n",
         median(sw) * 1e3, median(sr) * 1e3, median(check) * 1e3);
  remove(file.c_str());
  remove(bare.c_str());
}

// A cell of the size of the sample library's, saved SMALL_SAVES times over
// its file: the median of those saves, over a file without an ACL and over
// one shared with another user by one.
const int SMALL_SAVES = 200;

void measure_small_saves() {
  Treenode *tn = create_schematic("small");
  int prev = -1;
  for (int i = 0; i < 40; i++) {
    int n = add_wire_node(tn->graph, (i % 8 + 0.5) / 8, (i / 8 + 0.5) / 8);
    if (prev >= 0) add_wire(tn->graph, prev, n, "1");
    prev = n;
  }
  const std::string file = dir + "/small.dag";
  printf("cell small: 40 wire nodes, saved %d times over its file (median per save)\n", SMALL_SAVES);
  for (const char *acl : {static_cast<const char *>(nullptr), "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---"}) {
    if (write_dag(tn, WRITE_SCHEMATIC) != 0) exit(1);
    if (acl != nullptr) {
      acl_t a = acl_from_text(acl);
      bool set = a != nullptr && acl_set_file(file.c_str(), ACL_TYPE_ACCESS, a) == 0;
      if (a != nullptr) acl_free(a);
      if (!set) {
        printf("  over a file shared by an ACL: the file system keeps no ACLs\n");
        break;
      }
    }
    std::vector<double> t;
    for (int run = 0; run < SMALL_SAVES; run++) {
      double t0 = now();
      if (write_dag(tn, WRITE_SCHEMATIC) != 0) exit(1);
      t.push_back(now() - t0);
    }
    printf("  over a file %-24s %8.1f us\n", acl != nullptr ? "shared by an ACL:" : "without an ACL:",
           median(t) * 1e6);
  }
  remove(file.c_str());
  free_treenode(tn);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vorna_bench.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  dir = tmpl;
  setenv("DAGDIR", dir.c_str(), 1);
  if (freopen("/dev/null", "w", stderr) == nullptr) return 1;
  printf("medians of %d runs\n", RUNS);

  Treenode *bus = bus_cell();
  measure(bus);
  free_treenode(bus);

  Treenode *inv = create_schematic("inv");
  add_connector(inv, DIR_WEST, 0.5, GN_BORDER_IN, "a");
  add_connector(inv, DIR_EAST, 0.5, GN_BORDER_OUT, "y");
  Treenode *many = instance_cell(inv);
  measure(many);
  free_treenode(many);
  free_treenode(inv);
  measure_small_saves();
  rmdir(dir.c_str());
  return 0;
}
