// The sign of the hierarchy path.
#include "ui/draw/path_sign.h"

#include "db/records.h"
#include "edit/hierarchy_path.h"

// Slots beyond TRACE_LEVELS and empty slots are skipped; an empty path gives +1.
int get_path_sign() {
  int sign = 1;
  for (int i = 0; i < trace_depth && i < TRACE_LEVELS; ++i)
    if (trace_stack[i] != nullptr) sign *= trace_stack[i]->sign;
  return sign;
}

int get_inst_path_sign(Instance *inst) { return inst != nullptr ? inst->sign * get_path_sign() : 0; }
