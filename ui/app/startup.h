// Application start-up and main window: builds the program-wide widgets of
// ui/program/program.h, makes the first current design, handles the command
// line and runs the main loop.
#pragma once

#include <X11/Intrinsic.h>

// The whole start-up up to the main loop: opens the display, builds and
// realizes the main window, handles the command line and draws. Tests call
// it to get the editor without entering the loop.
void vorna_startup(int argc, char **argv);
// Runs the editor's main loop until the application's exit flag is set.
// A toolkit error inside an action abandons that action and the loop goes
// on (ui/xm/event_loop.h).
void vorna_main_loop();
// vorna_startup, then vorna_main_loop.
int vorna_main(int argc, char **argv);

// Prints the usage text and ends with status (0 when asked for with
// "--help", 1 after a wrong command line).
[[noreturn]] void print_usage(int status);
