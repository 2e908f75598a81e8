// Temporary stand-ins while the modules they belong to are being built.
#pragma once

#include <X11/Intrinsic.h>

struct Treenode;
struct Instance;
struct Graph;


// design navigation, not landed yet
int get_first_pin(const Instance *inst);
int get_gn_next_pin(const Graph *g, int n);
int get_pin_side(const Graph *g, int n);
int get_pin_wire(const Graph *g, int n);
int get_first_bn(const Treenode *tn);
int get_next_bn(const Graph *g, int n);
int get_bn_side(const Graph *g, int n);
int get_bn_wire(const Graph *g, int n);
int get_bn_side_width(const Treenode *tn, int side);
int get_pin_side_width(const Instance *inst, int side);
extern const int side_rotation_table[8][4];
int get_instance_type(Instance *inst);
