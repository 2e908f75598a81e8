// Random sequences of the editor's edits on a small cell: placing, copying,
// moving, turning, mirroring, resizing and deleting instances, entering and
// deleting wires, splitting and dissolving crossings, naming the connectors
// and pins, clipping. The graph-invariant checker runs after every edit; at
// the end the cell is stored and read back, and must come back as it was.
//
// Coordinates stay on a grid of binary fractions, so that the ten decimals
// of the cell file hold them exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/bus_naming.h"
#include "db/dag_file.h"
#include "db/edge_ends.h"
#include "db/hierarchy.h"
#include "db/instance_edits.h"
#include "db/library.h"
#include "db/navigation.h"
#include "db/store_cell.h"
#include "db/wire_edits.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

namespace {

// These cells are built once per process in LLVMFuzzerInitialize and shared by every input; edit
// kind 0 places one of them, chosen by b[1] % 3.
Treenode *library[3];  // a schematic, a basic cell, a parameterised schematic

// Writes to stderr because stdout is sent to /dev/null. The abort makes the fuzzer keep the input
// as a crash.
[[noreturn]] void fail(const char *what, const std::string &detail) {
  fprintf(stderr, "fuzz_edits: %s\n%s", what, detail.c_str());
  abort();
}

// check_cell returns "" when it finds no fault; otherwise its text becomes the detail of the
// failure.
void check(const Treenode *tn, const std::string &after) {
  std::string faults = check_cell(tn);
  if (!faults.empty()) fail(("broken after " + after).c_str(), faults);
}

// The two library directories, removed with their files when the run ends.
std::string library_dirs[2];

// Runs at exit. Names starting with '.' are skipped, which leaves out "." and "..", and rmdir only
// succeeds once the directory is empty.
void remove_library_dirs() {
  for (const std::string &dir : library_dirs) {
    if (DIR *d = opendir(dir.c_str())) {
      while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(dir.c_str());
  }
}

// mkdtemp fills in the XXXXXX in place and creates the directory, so the filled-in template is the
// path.
std::string make_dir() {
  char tmpl[] = "/tmp/fuzz_edits.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) abort();
  return tmpl;
}

// Creates an empty file, or empties an existing one; a failure to open is ignored.
void touch(const std::string &path) {
  if (FILE *f = fopen(path.c_str(), "w")) fclose(f);
}

// Every (side, position) pair becomes a GN_BORDER_IN connector named "c"; the type and size are
// set on the new schematic afterwards.
Treenode *library_cell(const char *name, int type, double w, double h,
                       std::initializer_list<std::pair<int, double>> conns) {
  Treenode *tn = create_schematic(name);
  tn->type = type;
  for (auto [side, t] : conns) add_connector(tn, side, t, GN_BORDER_IN, "c");
  tn->width = w;
  tn->height = h;
  return tn;
}

// Gives steps of 1/64 from -0.125 up to 79/64 - 0.125 = 1.109375, a little beyond 0 to 1 on both
// sides; for example, b = 8 gives 0.
double grid(uint8_t b) { return (b % 80) / 64.0 - 0.125; }
// From 1/64 to 16/64, never zero, so every wire added has a length.
double length(uint8_t b) { return (1 + b % 16) / 64.0; }

// The edits pick from these with % 6 and % 5, matching their sizes.
const char *const widths[] = {"1", "4", "n", "2*n", "@bus", "8"};
const char *const layers[] = {"a", "abcd", "xy", "abcdefgh", "q"};

// Steps k instances along the list and stops early if the list ends first.
Instance *pick_instance(Treenode *tn, uint8_t b) {
  if (tn->n_instances == 0) return nullptr;
  int k = b % tn->n_instances;
  Instance *i = tn->first_instance;
  while (k-- > 0 && i->next != nullptr) i = i->next;
  return i;
}

// The k-th record (cyclically) among those that pass the test, or -1.
template <class Test>
int pick_record(int count, uint8_t b, Test test) {
  // All matching indices are collected first, so b chooses among them evenly cyclically; an empty
  // list gives -1.
  std::vector<int> found;
  for (int i = 0; i < count; i++)
    if (test(i)) found.push_back(i);
  return found.empty() ? -1 : found[b % found.size()];
}

// The editor's way of editing an instance: a copy is edited, the source goes.
template <class Edit>
void replace(Treenode *tn, Instance *src, Edit edit) {
  // If the copy cannot be made, nothing changes and the source stays.
  Instance *copy = copy_instance(tn, src);
  if (copy == nullptr) return;
  edit(copy);
  delete_instance(tn, src);
}

void add_wire_at(Graph *g, int n, int d, uint8_t b) {
  // Bit 1 << d of links marks side d as taken, so a side that already has a wire, or a missing
  // node, adds nothing.
  if (n < 0 || (g->nodes[n].links & (1 << d))) return;
  add_wire_from(g, n, d, length(b), widths[b % 6]);
}

// Each edit uses four bytes: b[0] % 18 chooses the kind, b[1] picks the instance, record, library
// cell or length, and b[2] and b[3] give coordinates or counts. inst is chosen before the switch,
// whatever the kind.
void edit(Treenode *tn, const uint8_t *b) {
  Graph *g = tn->graph;
  Instance *inst = pick_instance(tn, b[1]);
  switch (b[0] % 18) {
    case 0: place_instance(g, library[b[1] % 3], grid(b[2]), grid(b[3])); break;
    case 1: if (inst) copy_instance(tn, inst); break;
    case 2:
      if (inst) replace(tn, inst, [&](Instance *c) { move_instance(c, grid(b[2]), grid(b[3])); });
      break;
    case 3:
      if (inst) {
        // The north-west corner is saved before copying. The copy is turned 1 to 7 times (b[2] % 7
        // + 1) and then moved back to that corner.
        double x = g->nodes[inst->nw_node].x, y = g->nodes[inst->nw_node].y;
        replace(tn, inst, [&](Instance *c) {
          for (int k = 0; k <= b[2] % 7; k++) turn_instance(c);
          move_instance(c, x, y);
        });
      }
      break;
    case 4: if (inst) turn_instance(inst); break;  // refused when its pins are wired
    case 5:
      // The crossings are oriented again only when mirror_instance returns 0.
      if (inst && mirror_instance(inst) == 0) orient_ges(tn);
      break;
    case 6:
      // Only instances less than 2 wide are resized. Each factor is 1 or 2, so a 0.125-wide
      // instance with an odd b[2] becomes 0.25 wide.
      if (inst && g->nodes[inst->se_node].x - g->nodes[inst->nw_node].x < 2) {
        replace(tn, inst, [&](Instance *c) {
          const GraphNode &nw = g->nodes[c->nw_node], &se = g->nodes[c->se_node];
          double fx = 1 + b[2] % 2, fy = 1 + b[3] % 2;
          resize_instance(c, nw.x, nw.y, (se.x - nw.x) * fx, (se.y - nw.y) * fy);
        });
      }
      break;
    case 7: if (inst) delete_instance(tn, inst); break;
    case 8:
      if (inst) {
        int p = get_first_pin(inst);
        // Walks b[2] % 8 steps along the pin list, stopping at -1 if there are fewer pins. The
        // wire leaves on the pin's own side.
        for (int k = 0; p >= 0 && k < b[2] % 8; k++) p = get_gn_next_pin(g, p);
        if (p >= 0) add_wire_at(g, p, get_pin_side(g, p), b[3]);
      }
      break;
    case 9:
      // An odd b[1] gives a horizontal wire and an even one a vertical wire. The same byte also
      // sets the length and the width.
      if (b[1] % 2)
        add_free_wire(g, grid(b[2]), grid(b[3]), grid(b[2]) + length(b[1]), grid(b[3]), widths[b[1] % 6]);
      else
        add_free_wire(g, grid(b[2]), grid(b[3]), grid(b[2]), grid(b[3]) + length(b[1]), widths[b[1] % 6]);
      break;
    case 10: {  // a bend or a straight continuation at the end of a wire
      int n = pick_record(g->n_nodes, b[1], [&](int i) {
        // With l != 0, l & (l - 1) == 0 means exactly one link bit is set, so the node is the end
        // of one wire: 0b0100 & 0b0011 = 0. The side b[2] % 4 may continue straight, bend, or hit
        // the side already taken, which add_wire_at skips.
        uint8_t l = g->nodes[i].links;
        return g->nodes[i].flags == GN_WIRE && l != 0 && (l & (l - 1)) == 0;
      });
      add_wire_at(g, n, b[2] % 4, b[3]);
      break;
    }
    case 11:
      delete_wire(tn, pick_record(g->n_edges, b[1], [&](int e) {
        return g->edges[e].flags != GE_FREE && (g->edges[e].flags & GE_WIRE);
      }));
      break;
    case 12: split_crossings(tn); break;
    case 13: dissolve_crossings(tn); break;
    case 14:
      name_bns(tn);
      name_dag_instance_pins(tn);
      break;
    case 15: clip_to_frame(tn); break;
    case 16: {
      int e = pick_record(g->n_edges, b[1], [&](int i) {
        return g->edges[i].flags != GE_FREE && (g->edges[i].flags & GE_WIRE);
      });
      // When b[2] % 6 is 0 (one value in six), the layer is set to nullptr; otherwise one of the
      // five layers is used.
      if (e >= 0) set_ge_layer(g, e, b[2] % 6 ? layers[b[3] % 5] : nullptr);
      break;
    }
    default: {
      // Only kind 17 reaches here: a wire node is deleted together with its edges.
      int n = pick_record(g->n_nodes, b[1], [&](int i) { return g->nodes[i].flags == GN_WIRE; });
      if (n >= 0) delete_gn_with_ges(g, n);
      break;
    }
  }
}

// Everything of a cell that its file holds, record by record.
std::string dump(const Treenode *tn) {
  // %.17g prints doubles so they read back exactly, so any drift in a coordinate shows up. Names
  // are added as strings, outside the fixed buffer. Free records are skipped, but record numbers
  // are kept, so reading back must keep the same numbers.
  char buf[512];
  std::string s;
  snprintf(buf, sizeof buf, "%s %d %.17g %.17g\n", tn->name, tn->type, tn->width, tn->height);
  s += buf;
  for (const Instance *i = tn->first_instance; i != nullptr; i = i->next) {
    snprintf(buf, sizeof buf, "i %s %d %d %d %d %d\n", i->name, i->number, i->sign, i->orientation,
             i->nw_node, i->se_node);
    s += buf;
  }
  const Graph *g = tn->graph;
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE) continue;
    snprintf(buf, sizeof buf, "n%d %u %d %.17g %.17g %d %d %d %d %d ", n, v.flags, v.links, v.x, v.y,
             v.edge[0], v.edge[1], v.edge[2], v.edge[3], v.instance ? v.instance->number : -1);
    s += buf + std::string(v.name) + "\n";
  }
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE) continue;
    snprintf(buf, sizeof buf, "e%d %d %d %u %d ", e, w.from, w.to, w.flags, w.attr);
    s += buf + std::string(w.width) + " " + w.name + " " + (w.layer ? w.layer : "-") + "\n";
  }
  for (int k = 0; k < g->n_bordernodes; k++)
    if (g->bordernodes[k] != -1) s += "b" + std::to_string(g->bordernodes[k]) + "\n";
  return s;
}

void round_trip(Treenode *tn) {
  // store_dag gives 1 on success. The dump is taken after storing and its check, so it describes
  // the stored cell.
  if (store_dag(tn) != 1) fail("store failed", "");
  check(tn, "store");
  std::string stored = dump(tn);
  // The table is cleared so that read_dag_file reads from the file rather than finding the cell in
  // memory. The read-back cell has its crossings dissolved before it is compared.
  clear_treenode_table();
  Treenode *back = read_dag_file("top", "top", LIB_DAG);
  if (back == nullptr) fail("stored cell does not read back", stored);
  dissolve_crossings(back);
  check(back, "read back");
  std::string read = dump(back);
  if (read != stored) fail("stored cell reads back otherwise", stored + "---\n" + read);
  clear_treenode_table();
  destroy_test_cell(back);
}

}  // namespace

// If stdout cannot be sent to /dev/null, the function returns without building the library.
// Otherwise it creates empty files named after the library cells in two temporary directories,
// points DAGDIR and CELLDIR at them, builds the tables, and then builds the cells in memory.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
  std::string dags = make_dir(), cells = make_dir();
  library_dirs[0] = dags;
  library_dirs[1] = cells;
  atexit(remove_library_dirs);
  setenv("DAGDIR", dags.c_str(), 1);
  setenv("CELLDIR", cells.c_str(), 1);
  touch(dags + "/sub.dag");
  touch(dags + "/reg[n].dag");
  touch(cells + "/inv.dag");
  CreateHashTbl(dags.c_str(), LIB_DAG);
  CreateHashTbl(cells.c_str(), LIB_CELL);
  library[0] = library_cell("sub", TN_SCHEMATIC, 0.25, 0.125,
                            {{DIR_NORTH, 0.25}, {DIR_NORTH, 0.5}, {DIR_EAST, 0.5},
                             {DIR_SOUTH, 0.75}, {DIR_WEST, 0.5}});
  library[1] = library_cell("inv", TN_BASIC, 0.125, 0.125, {{DIR_WEST, 0.5}, {DIR_EAST, 0.5}});
  library[2] = library_cell("reg[n]", TN_PARAMETERISED, 0.125, 0.25,
                            {{DIR_WEST, 0.25}, {DIR_WEST, 0.75}, {DIR_EAST, 0.5}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Treenode *tn = create_schematic("top");
  Graph *g = tn->graph;
  add_wire_from(g, add_connector(tn, DIR_WEST, 0.5), DIR_EAST, 0.25, "n");
  add_wire_from(g, add_connector(tn, DIR_NORTH, 0.75), DIR_SOUTH, 0.125, "4");
  add_free_wire(g, 0.125, 0.25, 0.875, 0.25, "2");
  check(tn, "building the cell");
  // Only whole groups of four bytes are used: with size 10, edits are made at 0 and 4, and bytes 8
  // and 9 are ignored.
  for (size_t at = 0; at + 4 <= size; at += 4) {
    edit(tn, data + at);
    check(tn, "edit " + std::to_string(at / 4) + " (kind " + std::to_string(data[at] % 18) + ")");
  }
  round_trip(tn);
  destroy_test_cell(tn);
  return 0;
}
