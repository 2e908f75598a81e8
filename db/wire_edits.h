// Wire edits: deleting a wire with the clean-up of its ends, splitting and
// dissolving crossings, layer texts, clipping a cell to its frame.
//
// While a cell is edited two crossing wires share no node; in a stored cell
// every crossing is a wire node with four links that splits both wires.
// Coordinates closer than COORD_TOLERANCE count as equal here.
#pragma once

#include "db/records.h"

// Deletes wire edge e and cleans up its ends: an end left on a straight line
// is merged away (its two edges become one), an end left with nothing is
// freed, a pin stays unless it lies on the outline of a parameterised
// schematic's instance. Nothing for an index that is not a wire in use.
void delete_wire(Treenode *tn, int e);

// One pass that splits every horizontal wire edge strictly crossed by a
// vertical one at a new crossing node; 1 when it split any pair, else 0.
// A piece that a split puts into a free edge record behind the pass is
// left for the next pass: run passes until one returns 0.
int split_crossings(Treenode *tn);
// Joins the wires through every crossing node (wire node with links 15)
// again; the north and west edges survive.
void dissolve_crossings(Treenode *tn);

// Sets (a copy of text), replaces or, for NULL, removes the layer text of
// edge e. A text whose length differs from the bus width of a plain decimal
// width text is refused with "Layerinformation does not match Buswidth of
// Edge %d"; a wire whose width is an expression or a type keeps any layer.
void set_ge_layer(Graph *g, int e, const char *text);

// The number of wire edges.
int count_wires(const Graph *g);

// Deletes node v with every edge at it, unlinking those edges from their far
// ends; 1, or 0 for an index that is not a node in use.
int delete_gn_with_ges(Graph *g, int v);

// Removes what lies outside the cell's frame: every instance wholly outside
// it, and every other node outside it with its edges. An instance partly
// outside is kept whole. 1, or 0 without a cell or frame.
int clip_to_frame(Treenode *tn);
