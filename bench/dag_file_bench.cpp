// Reading and writing one cell of 100,000 nodes and edges, next to
// bare loops over the same file: one that reads its lines and converts the
// numbers, one that writes the same lines. Prints each time (best of a few
// runs) and the ratios.
#include "db/dag_file.h"
#include "tests/support/graph_builder.h"
#include "db/hierarchy.h"
#include "db/records.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const int N = 100000;
const int RUNS = 5;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A chain of wire nodes running back and forth in rows of 1,000, joined by
// wires as a long bus would be: with the frame, N nodes and N - 1 edges in use.
Treenode *big_cell() {
  Treenode *tn = create_schematic("big");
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

// Writes the same lines with the same formats.
double bare_write(const std::string &path, const Treenode *tn) {
  double t0 = now();
  FILE *f = fopen(path.c_str(), "w");
  setvbuf(f, nullptr, _IOFBF, 1 << 16);  // as the writer does
  const Graph *g = tn->graph;
  fprintf(f, "Version_1.20\nt\n%s\n%d\n%d\n%.10lf\n%.10lf\n", tn->name, tn->id, tn->type,
          tn->width, tn->height);
  fprintf(f, "g\n1\n%d\n%d\n%d\n-1\n", g->n_nodes, g->n_edges, tn->id);
  for (int i = 0; i < g->n_nodes; i++) {
    const GraphNode &n = g->nodes[i];
    fprintf(f, "%s\n%d\n%d\n%.10lf\n%.10lf\n%d\n%d\n%d\n%d\n%d\n%d\n", n.name,
            static_cast<int>(n.flags), n.links, n.x, n.y, n.edge[0], n.edge[1], n.edge[2],
            n.edge[3], n.ext, -1);
  }
  for (int i = 0; i < g->n_edges; i++) {
    const GraphEdge &e = g->edges[i];
    fprintf(f, "%d\n%d\n%d\n%s\n%d\n%s\n-\n", e.from, e.to, static_cast<int>(e.flags), e.width,
            e.attr, e.name);
  }
  fclose(f);
  return now() - t0;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/vorna_bench.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  setenv("DAGDIR", dir.c_str(), 1);
  if (freopen("/dev/null", "w", stderr) == nullptr) return 1;

  Treenode *tn = big_cell();
  int nodes = 0, edges = 0;
  for (int i = 0; i < tn->graph->n_nodes; i++) nodes += (tn->graph->nodes[i].flags & GN_FREE) == 0;
  for (int i = 0; i < tn->graph->n_edges; i++) edges += (tn->graph->edges[i].flags & GE_FREE) == 0;
  printf("cell: %d nodes and %d edges in use\n", nodes, edges);
  double w = 1e9, bw = 1e9, r = 1e9, br = 1e9;
  long lines = 0;
  std::string file = dir + "/big.dag", bare = dir + "/bare.dag";
  for (int run = 0; run < RUNS; run++) {
    double t0 = now();
    if (write_dag(tn, 0) != 0) return 1;
    double t = now() - t0;
    if (t < w) w = t;
    t = bare_write(bare, tn);
    if (t < bw) bw = t;
  }
  for (int run = 0; run < RUNS; run++) {
    double t0 = now();
    Treenode *in = read_dag_file("big", "big", 2);
    double t = now() - t0;
    if (in == nullptr) return 1;
    clear_treenode_table();
    free_treenode(in);
    if (t < r) r = t;
    t = bare_read(file, &lines);
    if (t < br) br = t;
  }
  printf("file: %ld lines\n", lines);
  printf("write_dag:      %8.2f ms   bare write loop: %8.2f ms   ratio %.2f\n", w * 1e3,
         bw * 1e3, w / bw);
  printf("read_dag_file:  %8.2f ms   bare read loop:  %8.2f ms   ratio %.2f\n", r * 1e3,
         br * 1e3, r / br);
  free_treenode(tn);
  remove(file.c_str());
  remove(bare.c_str());
  rmdir(dir.c_str());
  return 0;
}
