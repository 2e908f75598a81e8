// Builds small schematics with the record allocators, for the tests, the
// benchmarks and the sample-library generator: nodes and edges, connectors
// on a cell's frame, instance boxes with pins, wires. What they build keeps
// every graph invariant the database tests check.
//
// Positions are world coordinates of the owner's schematic; sides are the
// directions 0 north, 1 east, 2 south, 3 west.
#pragma once

#include <cstdint>
#include <vector>

#include "db/records.h"

// A node at (x, y) with these flags and no links yet; name NULL leaves the
// record's own.
int add_node(Graph *g, double x, double y, uint32_t flags, const char *name = nullptr);
int add_wire_node(Graph *g, double x, double y);

// An edge between two nodes on one horizontal or vertical line. The edge
// runs from the west or north end whatever the order given (from a when
// both are at one point); both nodes' links and edge slots are set. Width
// NULL leaves the record's own ("0").
int add_edge(Graph *g, int a, int b, uint32_t flags, const char *width = nullptr);
int add_wire(Graph *g, int a, int b, const char *width = "1");

// A wire of the given length leaving node n in direction d, ending in a new
// wire node; returns the edge.
int add_wire_from(Graph *g, int n, int d, double length, const char *width = "1");

// A horizontal or vertical wire between two new wire nodes; returns the edge.
int add_free_wire(Graph *g, double x0, double y0, double x1, double y1, const char *width = "1");

// Wires from a to b: one straight wire when they are in line, else
// horizontal to x = mx (halfway when mx < 0), vertical, and horizontal into b.
void add_route(Graph *g, int a, int b, const char *width, double mx = -1);

// Splits the frame side at position t along it (x on north and south, y on
// east and west) with a new connector of that kind, entered in the
// bordernode table.
int add_connector(Treenode *tn, int side, double t, uint32_t kind = GN_BORDER_IN,
                  const char *name = nullptr);

// A box from (x0, y0) to (x1, y1) in owner's schematic with corner nodes and
// outline edges, placed as an instance of descriptor (which may be NULL).
Instance *add_box(Treenode *owner, Treenode *descriptor, double x0, double y0, double x1,
                  double y1, uint32_t outline = GE_OUTLINE_SCHEMATIC);

// Splits one side of an instance's box at position t along it with a new pin.
int add_pin(Instance *inst, int side, double t, uint32_t kind = GN_PIN_IN,
            const char *name = nullptr);

// A pin for add_instance: its side, its position along that side as a
// fraction (0 at the north or west corner, 1 at the other), kind and name.
struct Pin {
  int side;
  double at;
  uint32_t kind;
  const char *name;
};

// add_box with these pins; pin_nodes (if given) receives each pin's node in
// the order given.
Instance *add_instance(Treenode *owner, Treenode *cell, double x0, double y0, double x1,
                       double y1, const Pin *pins, int n_pins, int *pin_nodes = nullptr);

// An instance of cell whose box, w by h with its north-west corner at (x, y),
// copies the ring of the cell's frame: walked east, south, west and north
// from the corner, each connector becomes a pin of the same kind and name at
// the same fraction of its side. The outline is flagged by the cell's type;
// pins (if given) receives the pins in ring order.
Instance *add_cell_instance(Treenode *owner, Treenode *cell, double x, double y, double w,
                            double h, std::vector<int> *pins = nullptr);
