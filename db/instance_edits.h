// Instance edits: placing, copying, moving, turning, mirroring and deleting
// cell instances in a schematic, and the size of a cell's box.
//
// An instance is a closed ring of nodes and outline edges in its owner's
// graph: its four box corners and, between them, one pin per connector of the
// instantiated cell in the same order. Every walk over a ring checks the
// records it meets and is bounded by the size of the graph, so a broken ring
// makes the operation fail (with a line on standard output) instead of
// reading out of bounds or looping.
#pragma once

#include "db/records.h"

// A new instance of cell in g's cell, its box cell->width by cell->height
// anchored (north-west corner) at (x, y), with a pin for every connector of
// the cell. NULL, with nothing changed, when the cell has no sound frame or
// memory is exhausted.
Instance *place_instance(Graph *g, Treenode *cell, double x, double y);
// A second instance of src's cell with a ring at the same place and the same
// name, orientation and sign, without wires; appended to owner's instances.
// NULL, with nothing changed, when src's ring is broken.
Instance *copy_instance(Treenode *owner, Instance *src);
// Moves every node of the instance so that its anchor lies at (x, y).
void move_instance(Instance *inst, double x, double y);

// Stretches the instance into the box of that size anchored (north-west
// corner) at (x, y): every node of the instance is mapped linearly from its
// box into the new one, the west and north sides staying west and north.
// 0, or -1 with nothing changed when either box has no width or height.
int resize_instance(Instance *inst, double x, double y, double width, double height);

// The next orientation (0 to 7, cyclic): 1 to 3 are quarter turns clockwise,
// 4 the north-south mirror image, 5 to 7 quarter turns of it, and 7 turns
// back into 0. The box turns about a point of its own; the caller moves it
// where it belongs. Only an outline without wires is turned (the editor turns
// a fresh copy); otherwise nothing changes.
void turn_instance(Instance *inst);
// A quarter turn clockwise of the ring about (c/2, c/2), c the box height;
// 0, or -1 with nothing changed.
int turn_outline(Instance *inst);
// The ring mirrored north to south (y := c - y); 0, or -1 with nothing changed.
int mirror_instance(Instance *inst);

// Removes the instance's ring and the instance. A pin with a wire stays as
// the wire's end node (a wire node keeping the pin's name); owner's later
// instances are renumbered. Nothing for NULL or an instance of another cell.
void delete_instance(Treenode *owner, Instance *inst);

// 1 when the pin lies on the outline of an instance of a parameterised
// schematic, else 0.
int is_pin_on_parcell_outline(const Graph *g, int pin);

// The cell's width and height from its connectors: 50 units per connector
// position, at least 3 by 2 positions.
void set_treenode_size(Treenode *tn);
