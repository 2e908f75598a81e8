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
extern const char *fallback_resources[];  // NULL-terminated

// The whole start-up up to the main loop: opens the display, builds and
// realizes the main window, handles the command line and draws. Tests call
// it to get the editor without entering the loop.
void vorna_startup(int argc, char **argv);
// Runs the toolkit's main loop until the application's exit flag is set.
// A toolkit error inside an action abandons that action and the loop goes on.
void vorna_main_loop();
// vorna_startup, then vorna_main_loop.
int vorna_main(int argc, char **argv);

// The program's normal end (status 0), also its end after a failure.
[[noreturn]] void vorna_exit(int status = 0);
// Prints the usage text and ends with status (0 when asked for with
// "--help", 1 after a wrong command line).
[[noreturn]] void print_usage(int status);

// Toolkit error handler: prints "\nXError !" and goes on with the next event.
[[noreturn]] void x_error_handler(String message);
// Button 2 on the canvas leaves any editing mode.
void draw_area_button_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
