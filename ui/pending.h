// Functions that start-up needs from modules not built yet. Each has a tiny
// stand-in in pending.cpp; whoever lands the real module deletes its entry
// here and in pending.cpp and includes the real header where it is used.
#pragma once

#include <X11/Intrinsic.h>

#include <sys/types.h>

struct Treenode;

// Menu bar and menu sensitivity (ui/menus).
Widget create_menu_bar(Widget parent, const char *name);
void set_menu_mode_cb(int mode, void *client);

struct Instance;

// Busy indicator (ui/circuit).
extern pid_t busy_pid;  // 0 while no indicator was started
void start_busy_indicator(Widget w);
void stop_busy_indicator(Widget w);

// Hierarchy path panel (ui/trace).
void reset_hierarchy_path();
extern Instance *trace_stack[100];  // the instances descended into
extern int trace_depth;
