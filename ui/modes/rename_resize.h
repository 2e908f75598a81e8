// Rename Cell and Resize Cell of "Schematic Editor": a press on the
// highlighted instance gives it a new name, or starts a rubber band from
// its north-west corner into which a second press stretches it.
#pragma once

#include <X11/Intrinsic.h>

// The rubber band's corner drawn last (canvas pixels); its anchor, the
// pixel of the resized copy's north-west corner, is last_px, last_py.
extern int resize_last_px, resize_last_py;

// The installers, called by the "Schematic Editor" menu; the modes act on
// the current design.
void start_rename_cell_mode();
void start_resize_cell_mode();

// Button 1 on the highlighted instance asks for its new name, kept without
// blanks at either end; blanks alone change nothing, and a name holding a
// character that no instance name holds is refused with a message.
void rename_cell_input_cb(Widget w, XtPointer client, XtPointer call);
// Button 1 on the highlighted instance starts the resize step.
void resize_cell_input_cb(Widget w, XtPointer client, XtPointer call);

// The resize step: a copy of the instance, its source hidden, is stretched
// from its north-west corner to a press of button 1 where that box is free
// and at least a pixel wide and high; button 3 cancels. The band shows only
// boxes that a press would take. Leaving the canvas drops the copy;
// entering again makes a new one.
void resizing_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void resizing_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void resizing_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void resizing_input_cb(Widget w, XtPointer client, XtPointer call);
