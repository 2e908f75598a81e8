// Builds the sample cell library with the real writer:
//   make_sample_library <examples dir>
// writes <dir>/cells (basic cells, LIB_ID) and <dir>/dags (schematics,
// parcells.lst). The design "demo_top" instantiates the parameterised
// register "reg[n]" with n = 4 and clocks it through a "buf" (two inverters)
// and an enable gate "and2" (nand and inverter); the basic cells are "inv",
// "nand2" and "dff".
#include "dag_file.h"
#include "hierarchy.h"
#include "records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const uint32_t IN = GN_BORDER_IN, OUT = GN_BORDER_OUT;

// Other end of node n's edge in direction d, or -1.
int neighbour(const Graph *g, int n, int d) {
  int e = g->nodes[n].edge[d];
  if (e < 0) return -1;
  return g->edges[e].from == n ? g->edges[e].to : g->edges[e].from;
}

// Connects a (west or north end) and b with a new edge of the given flags.
int link(Graph *g, int a, int b, uint32_t flags, const char *width) {
  int e = create_ge(g);
  GraphEdge &ed = g->edges[e];
  ed.from = a;
  ed.to = b;
  ed.flags = flags;
  set_ge_width(g, e, width);
  GraphNode &na = g->nodes[a], &nb = g->nodes[b];
  if (na.y - nb.y < 5e-9 && nb.y - na.y < 5e-9) {  // horizontal
    na.edge[DIR_EAST] = e;
    na.links |= LINK_EAST;
    nb.edge[DIR_WEST] = e;
    nb.links |= LINK_WEST;
  } else {
    na.edge[DIR_SOUTH] = e;
    na.links |= LINK_SOUTH;
    nb.edge[DIR_NORTH] = e;
    nb.links |= LINK_NORTH;
  }
  return e;
}

int new_node(Graph *g, double x, double y, uint32_t flags, const char *name) {
  int n = create_gn(g);
  g->nodes[n].x = x;
  g->nodes[n].y = y;
  g->nodes[n].flags = flags;
  if (name != nullptr) set_gn_name(g, n, name);
  return n;
}

// A connector on the cell's own frame at fraction t along side (3 west,
// 1 east, 0 north, 2 south): the frame edge there is split in two.
int add_connector(Treenode *tn, int side, double t, uint32_t kind, const char *name) {
  Graph *g = tn->graph;
  double x = side == DIR_WEST ? 0 : side == DIR_EAST ? 1 : t;
  double y = side == DIR_NORTH ? 0 : side == DIR_SOUTH ? 1 : t;
  bool vertical = side == DIR_WEST || side == DIR_EAST;
  // The frame edge of that side that contains the point.
  int e = -1;
  for (int i = 0; i < g->n_edges; i++) {
    const GraphEdge &ed = g->edges[i];
    if ((ed.flags & GE_FRAME) == 0) continue;
    const GraphNode &a = g->nodes[ed.from], &b = g->nodes[ed.to];
    if (vertical && a.x == x && b.x == x && a.y < y && y < b.y) e = i;
    if (!vertical && a.y == y && b.y == y && a.x < x && x < b.x) e = i;
  }
  if (e < 0) abort();
  int c = new_node(g, x, y, kind, name);
  int to = g->edges[e].to;
  g->edges[e].to = c;
  int d_in = vertical ? DIR_NORTH : DIR_WEST, d_out = vertical ? DIR_SOUTH : DIR_EAST;
  g->nodes[c].edge[d_in] = e;
  g->nodes[c].links |= vertical ? LINK_NORTH : LINK_WEST;
  g->nodes[to].edge[d_in] = -1;
  g->nodes[to].links &= static_cast<uint8_t>(~(vertical ? LINK_NORTH : LINK_WEST));
  link(g, c, to, GE_FRAME, "0");
  (void)d_out;
  int slot = create_bn_slot(g);
  g->bordernodes[slot] = c;
  return c;
}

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

uint32_t outline_flag(const Treenode *cell) {
  return cell->type == TN_BASIC ? GE_OUTLINE_BASIC
         : cell->type == TN_PARAMETERISED ? GE_OUTLINE_PARAM
                                           : GE_OUTLINE_SCHEMATIC;
}

struct Placed {
  Instance *inst;
  std::vector<int> pins;  // ring nodes that are pins, in ring order
};

// An instance of cell anchored at (x, y), w by h in the owner's units: a ring
// of corners and pins walked from the cell's frame east, south, west, north.
Placed place(Treenode *owner, Treenode *cell, const char *inst_name, double x, double y,
             double w, double h) {
  Graph *g = owner->graph;
  const Graph *f = cell->graph;
  Placed p;
  p.inst = create_instance(cell, owner);
  snprintf(p.inst->name, sizeof p.inst->name, "%s", inst_name);
  uint32_t oflag = outline_flag(cell);
  int anchor = new_node(g, x, y, GN_CORNER, f->nodes[0].name);
  g->nodes[anchor].instance = p.inst;
  p.inst->nw_node = anchor;
  int prev = anchor, n = 0;
  const int dirs[4] = {DIR_EAST, DIR_SOUTH, DIR_WEST, DIR_NORTH};
  for (int leg = 0; leg < 4; leg++) {
    for (int next = neighbour(f, n, dirs[leg]); next >= 0; next = neighbour(f, n, dirs[leg])) {
      n = next;
      const GraphNode &fn = f->nodes[n];
      int cur;
      if (n == 0) {
        cur = anchor;
      } else {
        uint32_t flags = fn.flags;
        if (flags & GN_BORDER_KIND) flags = (flags & ~GN_BORDER_KIND) | ((flags & GN_BORDER_KIND) >> 10);
        cur = new_node(g, x + fn.x * w, y + fn.y * h, flags, fn.name);
        g->nodes[cur].instance = p.inst;
        if (flags & GN_PIN_KIND) p.pins.push_back(cur);
      }
      if (leg < 2)
        link(g, prev, cur, oflag, "0");
      else
        link(g, cur, prev, oflag, "0");
      if (leg == 1 && neighbour(f, n, DIR_SOUTH) < 0) p.inst->se_node = cur;
      prev = cur;
      if (n == 0) break;
    }
  }
  return p;
}

bool same(double a, double b) { return a - b < 5e-9 && b - a < 5e-9; }

// A wire of width text w from node a to node b: straight when they are in
// line, else horizontal to x = mx (halfway by default), vertical, and
// horizontal into b.
void wire(Treenode *owner, int a, int b, const char *w, double mx = -1) {
  Graph *g = owner->graph;
  auto straight = [&](int p, int q) {
    const GraphNode &np = g->nodes[p], &nq = g->nodes[q];
    bool p_first = same(np.y, nq.y) ? np.x < nq.x : np.y < nq.y;
    link(g, p_first ? p : q, p_first ? q : p, GE_WIRE, w);
  };
  double ax = g->nodes[a].x, ay = g->nodes[a].y, bx = g->nodes[b].x, by = g->nodes[b].y;
  if (same(ax, bx) || same(ay, by)) {
    straight(a, b);
    return;
  }
  if (mx < 0) mx = (ax + bx) / 2;
  int b1 = new_node(g, mx, ay, GN_WIRE, nullptr);
  int b2 = new_node(g, mx, by, GN_WIRE, nullptr);
  straight(a, b1);
  straight(b1, b2);
  straight(b2, b);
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
  write_text_file(dags + "/parcells.lst", "reg[n]\n");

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
    Placed i0 = place(buf, inv, "inv", 0.2, 0.45, 0.15, 0.1);
    Placed i1 = place(buf, inv, "inv", 0.6, 0.45, 0.15, 0.1);
    wire(buf, a, i0.pins[1], "1");  // ring order: east pin Y first, then west pin A
    wire(buf, i0.pins[0], i1.pins[1], "1");
    wire(buf, i1.pins[0], y, "1");
    set_size(buf);
  }

  // and2: nand followed by an inverter.
  Treenode *and2 = create_schematic("and2");
  {
    int a = add_connector(and2, DIR_WEST, 1.0 / 3, IN, bus_name('w', {}, "1").c_str());
    int b = add_connector(and2, DIR_WEST, 2.0 / 3, IN, bus_name('w', {"1"}, "1").c_str());
    int y = add_connector(and2, DIR_EAST, 0.5, OUT, bus_name('e', {}, "1").c_str());
    Placed n = place(and2, nand2, "nand2", 0.25, 0.35, 0.15, 0.15);
    Placed i = place(and2, inv, "inv", 0.6, 0.4, 0.15, 0.1);
    // nand2 ring: Y (east), then B and A going north on the west side.
    wire(and2, a, n.pins[2], "1", 0.125);
    wire(and2, b, n.pins[1], "1", 0.18);
    wire(and2, n.pins[0], i.pins[1], "1");
    wire(and2, i.pins[0], y, "1");
    set_size(and2);
  }

  // reg[n]: an n-bit register; its data bus is n wires wide.
  Treenode *reg = create_schematic("reg[n]");
  {
    int d = add_connector(reg, DIR_WEST, 1.0 / 3, IN, bus_name('w', {}, "n").c_str());
    int ck = add_connector(reg, DIR_WEST, 2.0 / 3, IN, bus_name('w', {"n"}, "1").c_str());
    int q = add_connector(reg, DIR_EAST, 1.0 / 3, OUT, bus_name('e', {}, "n").c_str());
    Placed f = place(reg, dff, "dff", 0.4, 0.25, 0.15, 0.15);
    // dff ring: Q (east), then CK and D going north on the west side.
    wire(reg, d, f.pins[2], "n", 0.2);
    wire(reg, ck, f.pins[1], "1", 0.3);
    wire(reg, f.pins[0], q, "n");
    set_size(reg);
  }

  // demo_top: a 4-bit register whose clock is gated by an enable; the clock
  // comes in through a buffer.
  Treenode *top = create_schematic("demo_top");
  {
    int d = add_connector(top, DIR_WEST, 0.2, IN, bus_name('w', {}, "4").c_str());
    int en = add_connector(top, DIR_WEST, 0.5, IN, bus_name('w', {"4"}, "1").c_str());
    int clk = add_connector(top, DIR_WEST, 0.8, IN, bus_name('w', {"4", "1"}, "1").c_str());
    int q = add_connector(top, DIR_EAST, 0.3, OUT, bus_name('e', {}, "4").c_str());
    Placed r = place(top, reg, "reg[4]", 0.55, 0.2, 0.2, 0.3);
    Placed g = place(top, and2, "and2", 0.3, 0.45, 0.15, 0.2);
    Placed b = place(top, buf, "buf", 0.05, 0.75, 0.1, 0.1);
    // The register's ring holds Q (east), then CK and D (west, going north);
    // its pins carry the ranges of the wires at this instance.
    set_gn_name(top->graph, r.pins[0], bus_name('e', {}, "4").c_str());
    set_gn_name(top->graph, r.pins[1], bus_name('w', {"4"}, "1").c_str());
    set_gn_name(top->graph, r.pins[2], bus_name('w', {}, "4").c_str());
    wire(top, d, r.pins[2], "4", 0.275);
    wire(top, r.pins[0], q, "4");
    wire(top, en, g.pins[2], "1", 0.15);
    wire(top, clk, b.pins[1], "1");
    wire(top, b.pins[0], g.pins[1], "1", 0.225);
    wire(top, g.pins[0], r.pins[1], "1", 0.5);
    set_size(top);
  }

  for (Treenode *c : {inv, nand2, dff}) write_or_die(c, 2);
  for (Treenode *c : {buf, and2, reg, top}) write_or_die(c, 0);
  for (Treenode *c : {top, reg, and2, buf, inv, nand2, dff}) free_treenode(c);
  return 0;
}
