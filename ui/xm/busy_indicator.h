// The editor's side of the busy indicator: our own small program
// (vorna_busy, built with the editor at a path fixed then) that shows a busy
// cursor on the editor's main window while a long operation runs. The
// editor starts it with its path and the decimal window id of the main
// window, sends it SIGUSR1 when a busy period begins and SIGUSR2 when it
// ends, and SIGKILL when the editor ends.
//
// One indicator runs at a time and serves every busy period while it lives;
// the editor reaps it when it has ended, so that a process id it no longer
// owns is never signalled.
#pragma once

#include <X11/Intrinsic.h>

#include <sys/types.h>

// The program started; tests point it elsewhere.
extern const char *busy_indicator_path;

extern pid_t busy_pid;  // the indicator running now; 0 when none
extern int busy_on;     // 1 between the start and the end of a busy period

// Starts an indicator for the window-manager shell of w, unless one runs.
// When the program cannot be started nothing is recorded and nothing is
// signalled later.
void spawn_busy_indicator(Widget w);
// A busy period begins: SIGUSR1, when an indicator runs and no period is
// open.
void start_busy_indicator(Widget w);
// The busy period ends: SIGUSR2 to the indicator, and the cursor of the
// shell's window back to the default.
void stop_busy_indicator(Widget w);
// Kills the indicator and reaps it (the editor's end).
void end_busy_indicator();
