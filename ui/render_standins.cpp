// Temporary stand-ins while the modules they belong to are being built.
#include "render_standins.h"

Instance *trace_stack[100] = {};
int trace_depth = 0;

void reset_view(int) {}
void draw_symbol_view_cb(Widget, XtPointer, XtPointer) {}

// design navigation, not landed yet
int get_first_pin(Instance *) { return -1; }
int get_gn_next_pin(Graph *, int) { return -1; }
int get_pin_side(Graph *, int) { return -1; }
int get_pin_wire(Graph *, int) { return -1; }
int get_first_bn(Treenode *) { return -1; }
int get_next_bn(Graph *, int) { return -1; }
int get_bn_side(Graph *, int) { return -1; }
int get_bn_wire(Graph *, int) { return -1; }
int get_bn_side_width(Treenode *, int) { return -1; }
int get_pin_side_width(Instance *, int) { return -1; }
const int side_rotation_table[8][4] = {};
int get_instance_type(Instance *) { return -1; }
#include "records.h"
Treenode *create_schematic(const char *) { return nullptr; }
