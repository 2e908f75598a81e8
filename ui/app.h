// Application start-up, main window and exit: the program-wide widgets and
// the current design.
#pragma once

#include <X11/Intrinsic.h>

struct Treenode;

extern XtAppContext app_context;
extern Widget toplevel;
extern Widget draw_area_w;   // the canvas "draw_area"
extern Widget info_area_w;   // the symbol view "info_area"
extern Widget work_area_w;   // the scrolled window "work_area" holding the canvas
extern Widget msg_area_w;    // the read-only scrolled text "msg_area"
extern Treenode *current_dag;  // the cell shown and edited; NULL after a failed load
extern const char *fallback_resources[];

int vorna_main(int argc, char **argv);
[[noreturn]] void vorna_exit();
[[noreturn]] void print_usage();
