// The annotations of a schematic, drawn only while their switch is on
// (ui/draw/draw_rules.h holds the switches): via counts inside instance
// boxes and their total in the corner, side equations around instance
// boxes, width mismatches inside them. No command of the editor turns them
// on.
#pragma once

#include <X11/Xlib.h>

struct Instance;
struct Treenode;

// " Vias: %05d " inside the box of inst, marked " (D)" when
// its path sign is -1; nothing without a via count.
void draw_instance_vias(Drawable d, Instance *inst);
// The total of the cell's and its instances' via counts at (30, 30); 0 for no
// dag or a basic cell, else 1.
int draw_total_vias(Drawable d, Treenode *dag);
// "pin width <> border width" inside each side of the box whose widths differ.
void draw_side_width_mismatch(Drawable d, Instance *inst, int x1, int y1, int x2, int y2);
// "wires at the pins = wires at the cell's connectors" outside each side of
// the box; 0 for an instance without cell or of a basic cell, else 1.
int draw_side_equations(Drawable d, Instance *inst, int x1, int y1, int x2, int y2);
