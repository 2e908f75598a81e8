// Functions that start-up needs from modules not built yet. Each has a tiny
// stand-in in pending.cpp; whoever lands the real module deletes its entry
// here and in pending.cpp and includes the real header where it is used.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdio>

struct Treenode;

// Menu bar and menu sensitivity (ui/menus).
Widget create_menu_bar(Widget parent, const char *name);
void set_menu_mode_cb(int mode, void *client);

// Environment panel and console capture (ui/env_panel).
void create_env_panel(Widget env_area);
extern FILE *stdout_reopened;  // standard streams reopened onto the capture files
extern FILE *stderr_reopened;

struct Instance;

// View and zoom (ui/view).
void reset_view(int mode);

// Symbol view (ui/symbol_view).
void draw_symbol_view_cb(Widget w, XtPointer client, XtPointer call);

// Hierarchy path panel (ui/trace).
void reset_hierarchy_path();
extern Instance *trace_stack[100];  // the instances descended into
extern int trace_depth;
