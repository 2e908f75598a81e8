// Functions that start-up needs from modules not built yet. Each has a tiny
// stand-in in pending.cpp; whoever lands the real module deletes its entry
// here and in pending.cpp and includes the real header where it is used.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdio>

struct Treenode;

// Environment panel and console capture (ui/env_panel).
void create_env_panel(Widget env_area);
extern FILE *stdout_reopened;  // standard streams reopened onto the capture files
extern FILE *stderr_reopened;

struct Instance;

// View and zoom (ui/view). The "Views" menu calls the zoom commands.
void reset_view(int mode);
void zoom_back(Treenode *dag);
void zoom_fit(Treenode *dag);
void zoom_by_factor(Treenode *dag, double factor);

// Editing modes, installed from the "Schematic Editor" and "Views" menus
// (the mode modules). Each stand-in installs nothing.
void start_enter_cell_mode(Treenode *dag);
void start_move_cell_mode(Treenode *dag);
void start_rotate_cell_mode(Treenode *dag);
void start_copy_cell_mode(Treenode *dag);
void start_resize_cell_mode(Treenode *dag);
void start_rename_cell_mode(Treenode *dag);
void start_delete_cell_mode(Treenode *dag);
void start_enter_wire_mode(Treenode *dag);
void start_delete_wire_mode(Treenode *dag);
void start_enter_text_mode(Treenode *dag, int flag);   // flag: GN_COMMENT or GN_EQUATION
void start_delete_text_mode(Treenode *dag, int flag);
void start_zoom_window_mode(Treenode *dag);

// Symbol view (ui/symbol_view).
void draw_symbol_view_cb(Widget w, XtPointer client, XtPointer call);

// Hierarchy path panel (ui/trace).
void reset_hierarchy_path();
extern Instance *trace_stack[100];  // the instances descended into
extern int trace_depth;
