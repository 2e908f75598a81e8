// The sign of the hierarchy path: the product of the signs (+1 or -1) of the
// instances descended into, which the via annotations mark when negative.
#pragma once

struct Instance;

// The product of the signs of the first trace_depth instances of
// trace_stack.
int get_path_sign();
// The path sign times inst's own sign; 0 for no instance.
int get_inst_path_sign(Instance *inst);
