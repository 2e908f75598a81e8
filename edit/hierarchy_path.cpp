// The way down the design hierarchy to the cell shown.
#include "edit/hierarchy_path.h"

Instance *trace_stack[TRACE_LEVELS] = {};
int trace_depth = 0;

void clear_trace_stack() {
  for (int level = 0; level < trace_depth && level < TRACE_LEVELS; ++level) trace_stack[level] = nullptr;
  trace_depth = 0;
}
