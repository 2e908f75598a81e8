// Placement and collision tests: may a wire segment be entered, an instance
// be placed, a box be resized here? All read-only.
//
// Boxes and edges are closed rectangles. The strictness differs on purpose:
// a wire segment may touch a box or cross a wire at a point but not share a
// piece of line with either; boxes may not even touch each other, a wire or
// the frame.
#pragma once

#include "db/records.h"

// 1 when a wire segment between the two points may be entered, else 0.
int is_wire_segment_free(const Treenode *tn, double x1, double y1, double x2, double y2);
// For a segment with x1 <= x2 and y1 <= y2: the first instance whose box it
// runs into over a positive length, or NULL.
Instance *find_segment_instance_overlap(const Treenode *tn, double x1, double y1, double x2,
                                        double y2);
// The first wire the segment overlaps along its line, or -1.
int find_segment_wire_overlap(const Treenode *tn, double x1, double y1, double x2, double y2);
// The frame edge (0 north, 1 west, 2 south, 3 east) on whose line an
// axis-parallel segment lies, within 5e-9, or -1.
int find_segment_frame_line(const Treenode *tn, double x1, double y1, double x2, double y2);

// 1 when the instance's box touches no other instance box, wire or frame edge.
int is_instance_place_free(const Instance *inst);
// 1 when the instance's box lies inside the frame, touching no frame line.
// An instance outside it is no part of the cell: storing the cell drops it
// (clip_to_frame).
int is_instance_inside_frame(const Instance *inst);
Instance *find_box_instance_overlap(const Instance *inst);
int find_box_wire_overlap(const Instance *inst);
int find_box_frame_overlap(const Instance *inst);

// 1 when the box x1 <= x2, y1 <= y2 touches no instance box (other than the
// excluded instance), no wire and no frame edge, else 0.
int is_area_free(const Treenode *tn, const Instance *excluded, double x1, double y1, double x2,
                 double y2);
