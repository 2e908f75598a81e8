// Builds small schematics by hand with the record allocators, for drawing
// tests and the rendering benchmark.
#pragma once

#include <cstdint>

struct Graph;
struct Instance;
struct Treenode;

namespace builder {

// A node at (x, y) with these flags and no links yet.
int node(Graph *g, double x, double y, uint32_t flags, const char *name = nullptr);
// An edge between two nodes on one horizontal or vertical line, directed west
// to east or north to south whatever the order given; sets both nodes' links
// and edge slots.
int edge(Graph *g, int a, int b, uint32_t flags, const char *width = "1");
// A wire from a to b (width text as given).
int wire(Graph *g, int a, int b, const char *width = "1");
// A wire node at (x, y).
int wire_node(Graph *g, double x, double y);

// A pin to put on an instance outline: side 0-3, position along that side
// (0 to 1 from the north or west corner), pin kind bits and name.
struct Pin {
  int side;
  double at;
  uint32_t kind;
  const char *name;
};

// An instance of cell in owner's schematic with the box (x1, y1)-(x2, y2)
// and the given pins; outline edges flagged as outlines of a schematic's
// instance. Returns the instance; pin_nodes (if given) receives the node
// index of each pin in the order given.
Instance *instance(Treenode *owner, Treenode *cell, double x1, double y1, double x2, double y2,
                   const Pin *pins, int n_pins, int *pin_nodes = nullptr);

}  // namespace builder
