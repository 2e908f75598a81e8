// Temporary stand-ins while the modules they belong to are being built.
#include "render_standins.h"


// design navigation, not landed yet
int get_first_pin(const Instance *) { return -1; }
int get_gn_next_pin(const Graph *, int) { return -1; }
int get_pin_side(const Graph *, int) { return -1; }
int get_pin_wire(const Graph *, int) { return -1; }
int get_first_bn(const Treenode *) { return -1; }
int get_next_bn(const Graph *, int) { return -1; }
int get_bn_side(const Graph *, int) { return -1; }
int get_bn_wire(const Graph *, int) { return -1; }
int get_bn_side_width(const Treenode *, int) { return -1; }
int get_pin_side_width(const Instance *, int) { return -1; }
const int side_rotation_table[8][4] = {};
int get_instance_type(Instance *) { return -1; }
