// Bus naming and bus matching. Every connector of a schematic cell and every
// signal pin of an instance of one is named by the bits of its cell side it
// occupies: "n[off,off+w-1]" with the side letter and the running offset of
// the wires attached before it along that side, composed as expression texts
// out of the wires' width texts ('n[0+4,0+4+n-1]'), so that the names stay
// valid for parameterised widths until the expansion evaluates them.
//
// A connector or signal pin without a wire counts as one bit wide ("1"), as
// the wire-width calculus counts an unwired connector.
#pragma once

#include <string>

#include "db/records.h"

// [placed side][orientation]: the letter of the cell side on that side of an
// instance placed with that orientation, and whether that cell side's forward
// order (west to east, north to south) runs forward (1) or backward (0) there.
extern const char side_letter_tab[4][8];
extern const unsigned char side_walk_tab[4][8];

// Running bit offset of each side of the cell being named by name_bns.
extern std::string bn_side_offsets[4];

// name_side_pins on the four sides of every instance of a schematic cell
// placed in tn.
void name_dag_instance_pins(Treenode *tn);
// Names the signal pins on one placed side (0 north .. 3 west) of an instance.
void name_side_pins(Instance *inst, int side);
// The first node after the corner along a placed side in forward order when
// it is a signal pin, else -1.
int get_side_first_pin(const Instance *inst, int side);
// The last node before the corner along a placed side when it is a pin of any
// kind, else -1.
int get_side_last_pin(const Instance *inst, int side);

// Names every connector of a schematic cell; nothing for NULL or a basic cell.
void name_bns(Treenode *tn);
// Names one connector and advances its side's offset (for_each_bn callback).
void name_bn(Graph *g, int n);

// The integer after the first "[" up to "," or the end; -1 for NULL or no "[".
int get_bus_low(const char *name);
// The integer after the first "," up to "]" or the end; -1 for NULL or no ",".
int get_bus_high(const char *name);

// The connectors of a pin's cell that match the pin's name: a heap array
// (free()) holding the count k and then k node indices, or NULL for none.
// With a bus range in the pin's name every connector of the same base name
// whose range overlaps it matches; without one, the last connector named
// exactly the pin's base name.
int *find_matching_bns(Graph *g, int pin);
// for_each_bn callbacks of find_matching_bns.
void match_bn_range(Graph *g, int n);
void match_bn_name(Graph *g, int n);
