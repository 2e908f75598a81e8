// The way down the design hierarchy to the cell shown: the instances
// descended into, from the design as loaded. The descent changes it, every
// load starts it anew, and drawing reads it (the path sign) without knowing
// the descent. The same way written as instance numbers is hier_path
// (db/selector.h).
#pragma once

struct Instance;

// Levels 0 to TRACE_DEPTH_MAX: the path panel holds one entry per level,
// and the stack one instance per level above the one shown.
enum { TRACE_LEVELS = 100, TRACE_DEPTH_MAX = 99 };

// The instances descended into, from the top: entry i leads from level i to
// level i + 1. trace_depth entries are in use; it is the level shown (0 is
// the design as loaded). The entries from trace_depth on are NULL.
extern Instance *trace_stack[TRACE_LEVELS];
extern int trace_depth;

// Back at the top: the stack emptied, the depth 0. Reads nothing of the
// instances, which may be gone with their design.
void clear_trace_stack();
