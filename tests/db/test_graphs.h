// Small schematic builders for database tests: connectors on a cell's frame,
// instance boxes with pins, wires. They keep every graph invariant that the
// checker tests, so a test can build a fixture and check it first.
#pragma once

#include "records.h"

// Splits the frame side (0 north, 1 east, 2 south, 3 west) at position t
// along it (x on north and south, y on east and west) with a new connector
// of the given bordernode kind, entered in the bordernode table.
int add_connector(Treenode *tn, int side, double t, uint32_t kind = GN_BORDER_IN);

// A placed box from (x0, y0) to (x1, y1) in owner's schematic with corner
// nodes and outline edges; the descriptor may be NULL.
Instance *add_box(Treenode *owner, Treenode *descriptor, double x0, double y0, double x1,
                  double y1, uint32_t outline = GE_OUTLINE_SCHEMATIC);

// Splits one side of an instance's box at position t with a new pin.
int add_pin(Instance *inst, int side, double t, uint32_t kind = GN_PIN_IN);

// A wire of the given length leaving node n in direction d, ending in a new
// wire node; returns the edge.
int add_wire(Graph *g, int n, int d, double length, const char *width = "1");

// A horizontal or vertical wire between two new wire nodes; returns the edge.
int add_free_wire(Graph *g, double x0, double y0, double x1, double y1, const char *width = "1");
