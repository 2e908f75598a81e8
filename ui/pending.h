// Functions that start-up and the menus need from modules not built yet.
// Each has a tiny stand-in in pending.cpp; whoever lands the real module
// deletes its entry here and in pending.cpp and includes the real header
// where it is used.
#pragma once

#include <X11/Intrinsic.h>

struct Treenode;

// Editing modes, installed from the "Schematic Editor" menu (the mode
// modules). Each stand-in installs nothing.
void start_delete_cell_mode(Treenode *dag);
void start_delete_wire_mode(Treenode *dag);
void start_enter_text_mode(Treenode *dag, int flag);  // flag: GN_COMMENT or GN_EQUATION
void start_delete_text_mode(Treenode *dag, int flag);
