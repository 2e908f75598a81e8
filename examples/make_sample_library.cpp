// Builds the sample cell library with the real writer:
//   make_sample_library <examples dir>
// writes <dir>/cells (basic cells, LIB_ID) and <dir>/dags (schematics,
// parcells.lst). The design "demo_top" instantiates the parameterised
// register "reg[n]" with n = 4 and clocks it through a "buf" (two inverters)
// and an enable gate "and2" (nand and inverter); beside it "dreg[n]", a
// register twice n bits wide, holds "reg[2*n]" and is used with n = 4, so
// that a hierarchical load reads "reg[n]" for two values. The basic cells are
// "inv", "nand2" and "dff". The design "typed_top" wires an 8-bit and a 4-bit
// register with typed buses whose widths follow only from equations.
#include "db/dag_file.h"
#include "tests/support/graph_builder.h"
#include "db/hierarchy.h"
#include "db/records.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const uint32_t IN = GN_BORDER_IN, OUT = GN_BORDER_OUT;

// Size of a cell's box from its connectors, 50 units per position.
void set_size(Treenode *tn) {
  const Graph *g = tn->graph;
  int side[4] = {0, 0, 0, 0};
  for (int i = 0; i < g->n_nodes; i++) {
    const GraphNode &n = g->nodes[i];
    if ((n.flags & GN_FREE) || !(n.flags & GN_BORDER_KIND)) continue;
    side[n.x == 0 ? DIR_WEST : n.x == 1 ? DIR_EAST : n.y == 0 ? DIR_NORTH : DIR_SOUTH]++;
  }
  auto mx = [](int a, int b, int c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); };
  tn->width = (mx(side[DIR_NORTH], side[DIR_SOUTH], 2) + 1) * 50.0;
  tn->height = (mx(side[DIR_WEST], side[DIR_EAST], 1) + 1) * 50.0;
}

Treenode *basic_cell(const char *name) {
  Treenode *tn = create_schematic(name);
  tn->type = TN_BASIC;
  return tn;
}

// Pins of a new instance of cell, named name, in the ring order of the
// cell's frame.
std::vector<int> place(Treenode *owner, Treenode *cell, const char *name, double x, double y,
                       double w, double h) {
  std::vector<int> pins;
  Instance *inst = add_cell_instance(owner, cell, x, y, w, h, &pins);
  if (copy_record_name(inst->name, name) != 0) exit(1);
  return pins;
}

// Bus name of the k-th connector of a side whose earlier connectors carry
// the widths ws: "w[0+1,0+1+n-1]".
std::string bus_name(char side, const std::vector<std::string> &before, const std::string &w) {
  std::string off = "0";
  for (const std::string &b : before) off += "+" + b;
  return std::string(1, side) + "[" + off + "," + off + "+" + w + "-1]";
}

void write_or_die(Treenode *tn, int mode) {
  if (write_dag(tn, mode) != 0) {
    fprintf(stderr, "make_sample_library: cannot write %s\n", tn->name);
    exit(1);
  }
}

void write_text_file(const std::string &path, const char *text) {
  FILE *f = fopen(path.c_str(), "w");
  if (f == nullptr || fputs(text, f) < 0 || fclose(f) != 0) {
    fprintf(stderr, "make_sample_library: cannot write %s\n", path.c_str());
    exit(1);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_sample_library <examples dir>\n");
    return 2;
  }
  std::string cells = std::string(argv[1]) + "/cells", dags = std::string(argv[1]) + "/dags";
  mkdir(cells.c_str(), 0777);
  mkdir(dags.c_str(), 0777);
  setenv("CELLDIR", cells.c_str(), 1);
  setenv("DAGDIR", dags.c_str(), 1);
  write_text_file(cells + "/LIB_ID", "vorna_sample_lib\n");
  write_text_file(dags + "/parcells.lst", "reg[n]\ndreg[n]\n");

  // Basic cells.
  Treenode *inv = basic_cell("inv");
  add_connector(inv, DIR_WEST, 0.5, IN, "A");
  add_connector(inv, DIR_EAST, 0.5, OUT, "Y");
  set_size(inv);

  Treenode *nand2 = basic_cell("nand2");
  add_connector(nand2, DIR_WEST, 1.0 / 3, IN, "A");
  add_connector(nand2, DIR_WEST, 2.0 / 3, IN, "B");
  add_connector(nand2, DIR_EAST, 0.5, OUT, "Y");
  set_size(nand2);

  Treenode *dff = basic_cell("dff");
  add_connector(dff, DIR_WEST, 1.0 / 3, IN, "D");
  add_connector(dff, DIR_WEST, 2.0 / 3, IN, "CK");
  add_connector(dff, DIR_EAST, 0.5, OUT, "Q");
  set_size(dff);

  // buf: two inverters in a row.
  Treenode *buf = create_schematic("buf");
  {
    int a = add_connector(buf, DIR_WEST, 0.5, IN, bus_name('w', {}, "1").c_str());
    int y = add_connector(buf, DIR_EAST, 0.5, OUT, bus_name('e', {}, "1").c_str());
    std::vector<int> i0 = place(buf, inv, "inv", 0.2, 0.45, 0.15, 0.1);
    std::vector<int> i1 = place(buf, inv, "inv", 0.6, 0.45, 0.15, 0.1);
    add_route(buf->graph, a, i0[1], "1");  // ring order: east pin Y first, then west pin A
    add_route(buf->graph, i0[0], i1[1], "1");
    add_route(buf->graph, i1[0], y, "1");
    set_size(buf);
  }

  // and2: nand followed by an inverter.
  Treenode *and2 = create_schematic("and2");
  {
    int a = add_connector(and2, DIR_WEST, 1.0 / 3, IN, bus_name('w', {}, "1").c_str());
    int b = add_connector(and2, DIR_WEST, 2.0 / 3, IN, bus_name('w', {"1"}, "1").c_str());
    int y = add_connector(and2, DIR_EAST, 0.5, OUT, bus_name('e', {}, "1").c_str());
    std::vector<int> n = place(and2, nand2, "nand2", 0.25, 0.35, 0.15, 0.15);
    std::vector<int> i = place(and2, inv, "inv", 0.6, 0.4, 0.15, 0.1);
    // nand2 ring: Y (east), then B and A going north on the west side.
    add_route(and2->graph, a, n[2], "1", 0.125);
    add_route(and2->graph, b, n[1], "1", 0.18);
    add_route(and2->graph, n[0], i[1], "1");
    add_route(and2->graph, i[0], y, "1");
    set_size(and2);
  }

  // reg[n]: an n-bit register; its data bus is n wires wide.
  Treenode *reg = create_schematic("reg[n]");
  {
    int d = add_connector(reg, DIR_WEST, 1.0 / 3, IN, bus_name('w', {}, "n").c_str());
    int ck = add_connector(reg, DIR_WEST, 2.0 / 3, IN, bus_name('w', {"n"}, "1").c_str());
    int q = add_connector(reg, DIR_EAST, 1.0 / 3, OUT, bus_name('e', {}, "n").c_str());
    std::vector<int> f = place(reg, dff, "dff", 0.4, 0.25, 0.15, 0.15);
    // dff ring: Q (east), then CK and D going north on the west side.
    add_route(reg->graph, d, f[2], "n", 0.2);
    add_route(reg->graph, ck, f[1], "1", 0.3);
    add_route(reg->graph, f[0], q, "n");
    set_size(reg);
  }

  // dreg[n]: a register of 2*n bits, data in on the north side, clock on the
  // west; its buses are 2*n wires wide.
  Treenode *dreg = create_schematic("dreg[n]");
  {
    int d = add_connector(dreg, DIR_NORTH, 0.5, IN, bus_name('n', {}, "2*n").c_str());
    int q = add_connector(dreg, DIR_EAST, 0.5, OUT, bus_name('e', {}, "2*n").c_str());
    int ck = add_connector(dreg, DIR_WEST, 0.5, IN, bus_name('w', {}, "1").c_str());
    std::vector<int> r = place(dreg, reg, "reg[2*n]", 0.4, 0.3, 0.2, 0.3);
    // reg's ring: Q (east), then CK and D (west, going north).
    Graph *g = dreg->graph;
    set_gn_name(g, r[0], bus_name('e', {}, "2*n").c_str());
    set_gn_name(g, r[1], bus_name('w', {"2*n"}, "1").c_str());
    set_gn_name(g, r[2], bus_name('w', {}, "2*n").c_str());
    // The data bus comes down from the north, west of the register, and turns
    // into its D pin.
    int d1 = add_wire_node(g, g->nodes[d].x, 0.2);
    int d2 = add_wire_node(g, 0.3, 0.2);
    int d3 = add_wire_node(g, 0.3, g->nodes[r[2]].y);
    add_wire(g, d, d1, "2*n");
    add_wire(g, d1, d2, "2*n");
    add_wire(g, d2, d3, "2*n");
    add_wire(g, d3, r[2], "2*n");
    add_route(g, ck, r[1], "1");
    add_route(g, r[0], q, "2*n", 0.8);
    set_size(dreg);
  }

  // demo_top: a 4-bit register whose clock is gated by an enable; the clock
  // comes in through a buffer.
  Treenode *top = create_schematic("demo_top");
  {
    int d = add_connector(top, DIR_WEST, 0.2, IN, bus_name('w', {}, "4").c_str());
    int en = add_connector(top, DIR_WEST, 0.5, IN, bus_name('w', {"4"}, "1").c_str());
    int clk = add_connector(top, DIR_WEST, 0.8, IN, bus_name('w', {"4", "1"}, "1").c_str());
    int q = add_connector(top, DIR_EAST, 0.3, OUT, bus_name('e', {}, "4").c_str());
    std::vector<int> r = place(top, reg, "reg[4]", 0.55, 0.2, 0.2, 0.3);
    std::vector<int> g = place(top, and2, "and2", 0.3, 0.45, 0.15, 0.2);
    std::vector<int> b = place(top, buf, "buf", 0.05, 0.75, 0.1, 0.1);
    std::vector<int> w = place(top, dreg, "dreg[4]", 0.6, 0.62, 0.2, 0.2);
    int wd = add_connector(top, DIR_EAST, 0.58, IN, bus_name('e', {"4"}, "8").c_str());
    int wq = add_connector(top, DIR_EAST, top->graph->nodes[w[1]].y, OUT,
                           bus_name('e', {"4", "8"}, "8").c_str());
    // The register's ring holds Q (east), then CK and D (west, going north);
    // its pins carry the ranges of the wires at this instance.
    set_gn_name(top->graph, r[0], bus_name('e', {}, "4").c_str());
    set_gn_name(top->graph, r[1], bus_name('w', {"4"}, "1").c_str());
    set_gn_name(top->graph, r[2], bus_name('w', {}, "4").c_str());
    add_route(top->graph, d, r[2], "4", 0.275);
    add_route(top->graph, r[0], q, "4");
    add_route(top->graph, en, g[2], "1", 0.15);
    add_route(top->graph, clk, b[1], "1");
    add_route(top->graph, b[0], g[1], "1", 0.225);
    // The gated clock branches to both registers.
    Graph *tg = top->graph;
    int fork = add_wire_node(tg, 0.475, tg->nodes[g[0]].y);
    int bend = add_wire_node(tg, 0.475, tg->nodes[w[2]].y);
    add_wire(tg, g[0], fork, "1");
    add_route(tg, fork, r[1], "1", 0.5);
    add_wire(tg, fork, bend, "1");
    add_wire(tg, bend, w[2], "1");
    // The wide register's ring: D (north), Q (east), CK (west).
    set_gn_name(tg, w[0], bus_name('n', {}, "8").c_str());
    set_gn_name(tg, w[1], bus_name('e', {}, "8").c_str());
    set_gn_name(tg, w[2], bus_name('w', {}, "1").c_str());
    int turn = add_wire_node(tg, tg->nodes[w[0]].x, tg->nodes[wd].y);
    add_wire(tg, wd, turn, "8");
    add_wire(tg, turn, w[0], "8");
    add_wire(tg, w[1], wq, "8");
    set_size(top);
  }

  // typed_top: every bus is typed ("@data", "@low", "@word", "@half",
  // "@ctl") instead of numbered. The sides of the two registers say how wide
  // their buses are (@data + @ctl = 9 on the west side of reg[8]); the
  // equation node says the clocks are one wire wide.
  Treenode *typed = create_schematic("typed_top");
  {
    const std::vector<std::string> types = {"@data", "@ctl", "@low", "@ctl"};
    std::vector<int> west;
    std::vector<std::string> before;
    const double at[4] = {0.2, 0.3, 0.65, 0.75};
    for (int i = 0; i < 4; i++) {
      west.push_back(add_connector(typed, DIR_WEST, at[i], IN,
                                   bus_name('w', before, types[i]).c_str()));
      before.push_back(types[i]);
    }
    int q = add_connector(typed, DIR_EAST, 0.2, OUT, bus_name('e', {}, "@word").c_str());
    int h = add_connector(typed, DIR_EAST, 0.65, OUT, bus_name('e', {"@word"}, "@half").c_str());
    std::vector<int> r8 = place(typed, reg, "reg[8]", 0.5, 0.1, 0.2, 0.3);
    std::vector<int> r4 = place(typed, reg, "reg[4]", 0.5, 0.55, 0.2, 0.3);
    for (bool wide : {true, false}) {
      const std::vector<int> &r = wide ? r8 : r4;
      const char *d = wide ? "@data" : "@low", *out = wide ? "@word" : "@half";
      // Ring order: Q (east), then CK and D (west, going north).
      set_gn_name(typed->graph, r[0], bus_name('e', {}, out).c_str());
      set_gn_name(typed->graph, r[1], bus_name('w', {d}, "@ctl").c_str());
      set_gn_name(typed->graph, r[2], bus_name('w', {}, d).c_str());
      add_route(typed->graph, west[wide ? 0 : 2], r[2], d);
      add_route(typed->graph, west[wide ? 1 : 3], r[1], "@ctl");
      add_route(typed->graph, r[0], wide ? q : h, out);
    }
    add_node(typed->graph, 0.1, 0.9, GN_EQUATION, "@ctl=1");
    set_size(typed);
  }

  for (Treenode *c : {inv, nand2, dff}) write_or_die(c, WRITE_BASIC_CELLS);
  for (Treenode *c : {buf, and2, reg, dreg, top, typed}) write_or_die(c, WRITE_SCHEMATIC);
  for (Treenode *c : {typed, top, dreg, reg, and2, buf, inv, nand2, dff}) free_treenode(c);
  return 0;
}
