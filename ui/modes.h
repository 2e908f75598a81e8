// Editing modes of the canvas. A mode is what is installed on "draw_area"
// at the moment: its "inputCallback" list and the Enter, Leave and Motion
// handlers registered for it through the event-handler registry. Leaving a
// mode removes them; button 2 and every change of the loaded design do.
#pragma once

#include <X11/Intrinsic.h>

// Leaves whatever mode the canvas is in: removes one registered Enter,
// Leave and Motion handler each and every input callback of the canvas,
// undefines its cursor and flushes. The mode's own state stays as it is.
void leave_editing_mode();

// The canvas's permanent button handler: a button-2 press leaves any mode,
// before the canvas would call a mode's input callback with it.
void draw_area_button_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
