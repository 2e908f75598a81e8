// Graph navigation and queries: stepping along edges, the connectors of a
// cell's frame and the pins of an instance outline in their fixed order
// (north side west to east, east side north to south, west side north to
// south, south side west to east), sides, attached wires and side widths.
//
// Every walk checks each index it follows and takes at most as many steps as
// the graph has node records, so a broken graph read from a bad file ends a
// walk with -1 instead of reading out of bounds or looping forever.
#pragma once

#include "db/records.h"

// Two coordinates closer than this count as equal in the side tests.
constexpr double COORD_TOLERANCE = 5e-9;

// Cell side s shows as placed side orient_side_tab[orientation][s];
// side_rotation_table is its inverse.
extern const int orient_side_tab[8][4];
extern const int side_rotation_table[8][4];

// A node or edge record inside its array and not free.
bool is_gn_in_use(const Graph *g, int n);
bool is_ge_in_use(const Graph *g, int e);
// The end of edge e that is not node n; -1 when n is neither end.
int get_ge_other_end(const Graph *g, int e, int n);

// Kinds of a node in use.
bool is_connector(const Graph *g, int n);
bool is_pin(const Graph *g, int n);

// The node one edge away in direction d (0 north .. 3 west), or -1.
int get_gn_neighbour(const Graph *g, int n, int d);

// Connectors of the cell's own frame.
int get_first_bn(const Treenode *tn);
int get_next_bn(const Graph *g, int n);  // cyclic successor, or -1
int for_each_bn(Treenode *tn, void (*callback)(Graph *g, int n));
int get_bn_side(const Graph *g, int n);
int get_bn_wire(const Graph *g, int n);
// Bus width of the signal connectors on one side; -1 when one has no width.
int get_bn_side_width(const Treenode *tn, int side);

// Pins of an instance outline, in the owner's graph.
int get_first_pin(const Instance *inst);
int get_gn_next_pin(const Graph *g, int n);
int get_gn_prev_pin(const Graph *g, int n);
int get_pin_number(const Graph *g, int n);
int get_pin_side(const Graph *g, int n);
int get_pin_wire(const Graph *g, int n);
// Bus width of the signal pins on the placed side showing cell side s; 0
// without pins; -1 when a pin has no width or the outline is broken.
int get_pin_side_width(const Instance *inst, int s);

// The next node of an instance outline, clockwise, or -1.
int get_outline_next_gn(const Graph *g, int n);

// Quarter turns of a node's link mask and edge slots.
void rotate_gn_links_left(Graph *g, int n);   // north becomes east
void rotate_gn_links_right(Graph *g, int n);  // east becomes north
void rotate_gn_edges(Graph *g, int n);        // north slot moves to east

int count_comments(const Graph *g);
int count_equations(const Graph *g);

// The integer value of the leading digits of a width text, as atoi reads it
// (0 without digits) but clamped instead of overflowing; -1 for NULL.
int width_text_value(const char *text);
