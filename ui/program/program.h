// The editor's program-wide widgets and its end: what start-up makes and
// every part of the editor (drawing included) uses. Start-up sets the widgets
// once; they live for the whole run.
#pragma once

#include <X11/Intrinsic.h>

#include "ui/xm/application.h"

extern Widget draw_area_w;   // the canvas "draw_area"; its display serves all drawing
extern Widget info_area_w;   // the symbol view "info_area"
extern Widget work_area_w;   // the scrolled window "work_area" holding the canvas
extern Widget msg_area_w;    // the read-only scrolled text "msg_area"

// The display that all drawing goes to: the canvas's.
inline Display *canvas_display() { return XtDisplay(draw_area_w); }

// The program's end: closes the console capture, frees the callback lists,
// kills the busy indicator and exits with status (0 for a normal end).
[[noreturn]] void vorna_exit(int status = 0);
