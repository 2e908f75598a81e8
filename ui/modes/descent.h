// Hierarchy descent. In the descent mode a button-1 press on an instance
// makes that instance's cell the shown design and remembers the way down
// (edit/hierarchy_path.h); a press in the symbol view, or on a level of the
// path panel (ui/dialogs/path_panel.h), goes back up. The descent keeps the
// panel's entries in step with the way.
//
// No menu of the editor starts the descent mode: start_trace_down_mode is
// an entry for a caller (a navigation menu). reset_hierarchy_path runs in
// every editor: every load calls it through set_current_design.
#pragma once

#include <X11/Intrinsic.h>

// Sets up the descent at start-up: every load resets the hierarchy path
// (reset_hierarchy_path at DESIGN_PATH_RESET), and the path panel's level
// buttons go up through the descent.
void init_descent();

// Installs the descent mode on the canvas. Returns 0 and installs nothing
// at the deepest level, else 1.
int start_trace_down_mode();
// The mode's "inputCallback" on the canvas and its Enter and Leave
// handlers: the instance under the pointer is highlighted, and a button-1
// press on an instance whose cell is a schematic descends into it.
void trace_down_input_cb(Widget w, XtPointer client, XtPointer call);
void trace_down_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void trace_down_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);

// Goes up one level. As the symbol view's "inputCallback" (which it is while
// the depth is above 0) it acts on a button press only; called without call
// data it always acts. Nothing at level 0.
void trace_up_cb(Widget w, XtPointer client, XtPointer call);

// After a load: back at the top of the new design. The symbol view no
// longer goes up, the stack is emptied and the depth is 0; the panel, if it
// exists, holds one entry, level 0 with the current design. The old design
// may be gone already: nothing of it is read.
void reset_hierarchy_path();
