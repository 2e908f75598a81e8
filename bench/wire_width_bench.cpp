// The wire-width calculus on generated designs of 250 to 2,000 wire types,
// each type known only through the equations of the instance sides it is
// wired to. Next to each CtnTypes run, the bare baseline: parsing the same
// equation texts once, which no calculus can avoid. Prints each time (best
// of a few runs), the ratio to the baseline and the growth from one size to
// the next (quadratic growth would be 4).
#include "db/wire_width.h"

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"
#include "lang/parse.h"
#include "tests/support/graph_builder.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int RUNS = 3;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A slice of a datapath: two inputs of 3 and 5 bits on its west side, their
// 8-bit concatenation on its east side.
Treenode *slice_cell() {
  Treenode *tn = create_schematic("slice");
  Graph *g = tn->graph;
  int a = add_connector(tn, DIR_WEST, 0.3, GN_BORDER_IN);
  int b = add_connector(tn, DIR_WEST, 0.7, GN_BORDER_IN);
  int y = add_connector(tn, DIR_EAST, 0.5, GN_BORDER_OUT);
  add_wire_from(g, a, DIR_EAST, 0.2, "3");
  add_wire_from(g, b, DIR_EAST, 0.2, "5");
  add_wire_from(g, y, DIR_WEST, 0.2, "8");
  return tn;
}

std::string type(char kind, int i) { return "@" + std::string(1, kind) + std::to_string(i); }

// A pin with a wire of the given width and the bus name it would carry.
void wire_pin(Instance *inst, int side, double t, const std::string &width,
              const std::string &name) {
  int p = add_pin(inst, side, t, side == DIR_EAST ? GN_PIN_OUT : GN_PIN_IN, name.c_str());
  add_wire_from(inst->owner->graph, p, side, 0.1 * (inst->owner->graph->nodes[inst->se_node].x -
                                                    inst->owner->graph->nodes[inst->nw_node].x),
                width.c_str());
}

// Slices in a grid: slice i takes @t<i> and @t<i+1> and drives @u<i>; every
// seventh also drives part of an earlier bus, @u<i> + @t<i/2>, which couples
// distant rows. One equation node fixes @t0. types = 2 * slices + 1.
Treenode *datapath(Treenode *slice, int slices) {
  Treenode *top = create_schematic("datapath");
  int per_row = 1;
  while (per_row * per_row < slices) per_row++;
  double cell = 1.0 / (per_row + 1);
  for (int i = 0; i < slices; i++) {
    double x = cell * (0.5 + i % per_row), y = cell * (0.5 + i / per_row);
    Instance *inst = add_box(top, slice, x, y, x + cell * 0.5, y + cell * 0.5);
    copy_record_name(inst->name, "slice");
    std::string t0 = type('t', i), t1 = type('t', i + 1), u = type('u', i);
    if (i % 7 == 6) u += "+" + type('t', i / 2);
    wire_pin(inst, DIR_WEST, y + cell * 0.15, t0, "w[0,0+" + t0 + "-1]");
    wire_pin(inst, DIR_WEST, y + cell * 0.35, t1, "w[0+" + t0 + ",0+" + t0 + "+" + t1 + "-1]");
    wire_pin(inst, DIR_EAST, y + cell * 0.25, u, "e[0,0+" + u + "-1]");
  }
  add_node(top->graph, 0.01, 0.99, GN_EQUATION, "@t0 = 3");
  return top;
}

struct Figures {
  int rows, cols;
  double ctn, baseline;
};

Figures measure(int slices) {
  Figures f{0, 0, 1e9, 1e9};
  for (int run = 0; run < RUNS; run++) {
    Treenode *slice = slice_cell();
    Treenode *top = datapath(slice, slices);

    // The baseline: the equation texts of this design, each parsed once.
    std::vector<std::string> texts;
    ctn_rows = 0;
    equation_set_init();
    calc_equations(top);
    for (const EquationEntry *b : equation_set)
      for (const EquationEntry *e = b; e != nullptr; e = e->next) texts.push_back(e->text);
    f.rows = ctn_rows;
    f.cols = ctn_coef_count;
    free_ctn();
    double t0 = now();
    for (const std::string &t : texts) parse_string(t.c_str(), PARSE_EQUATION);
    double t1 = now();
    free_ctn();

    // The matrix line of each run goes nowhere.
    fflush(stdout);
    int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    double t2 = now();
    int solved = CtnTypes(top);
    double t3 = now();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    if (solved != 1) {
      fprintf(stderr, "wire_width_bench: the design was not solved\n");
      exit(1);
    }
    if (t1 - t0 < f.baseline) f.baseline = t1 - t0;
    if (t3 - t2 < f.ctn) f.ctn = t3 - t2;
    free_treenode(top);
    free_treenode(slice);
  }
  return f;
}

}  // namespace

int main() {
  // The cells are found in the dag table as after a load.
  UpdateHashTbl("datapath", LIB_DAG, HASH_INSERT);
  UpdateHashTbl("slice", LIB_DAG, HASH_INSERT);
  printf("%8s %8s %8s %12s %12s %8s %8s\n", "types", "rows", "columns", "CtnTypes s",
         "baseline s", "ratio", "growth");
  double last = 0;
  for (int types : {250, 500, 1000, 2000}) {
    Figures f = measure(types / 2);
    printf("%8d %8d %8d %12.4f %12.4f %8.1f", types, f.rows, f.cols, f.ctn, f.baseline,
           f.ctn / f.baseline);
    if (last > 0) printf(" %8.2f", f.ctn / last);
    printf("\n");
    last = f.ctn;
  }
  free_library_tables();
  return 0;
}
