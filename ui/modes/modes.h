// Editing modes of the canvas. A mode is what is installed on "draw_area"
// at the moment: its "inputCallback" and the Enter, Leave and Motion
// handlers registered for it through the event-handler registry. A menu
// command installs a mode; button 2, another mode and every change of the
// current design leave it.
//
// How a mode is installed (every mode of the editor does it this way):
//
// 1. Declare the mode as a Mode (below) with designated initialisers,
//    naming only what it has: Mode{.input = ..., .enter = ..., .leave = ...}.
//    Its input callback, its Enter and Leave handlers (the Enter handler
//    adds the Motion handler with add_event_handler, the Leave handler
//    takes it away with remove_event_handler), a Motion handler to add at
//    once when the pointer must be followed from the start, its cursor, and
//    on_leave for whatever the mode holds that must not outlive it (a
//    dragged copy, a started wire chain, picks into the graph). A mode that
//    acts on the item under the pointer names a tracker's Enter and Leave
//    handlers (ui/modes/pointer_tracking.h), as Delete Cell does.
// 2. Its menu command calls install_mode. That leaves the mode installed
//    before (the trackers' highlight goes from the canvas, its on_leave
//    runs; every Enter, Leave and Motion handler of the canvas and the
//    input callback go), resets the mode state (cur_instance,
//    cur_edge, cur_text_node, pointer_entered), then adds the input
//    callback, the Enter and Leave handlers and the Motion handler, and
//    defines the cursor unless the busy indicator runs (busy_on).
// 3. A step inside the mode (the drag of a copy, a resize) replaces the
//    callbacks with install_mode_step, which keeps the mode state. An Enter
//    handler that installs the input callback itself (Enter Cell) calls
//    set_mode_input.
// 4. The input callback receives the canvas's button presses and releases
//    and its keys, but never a button above 3 (the wheel): the canvas calls
//    mode_input_cb, which drops those and passes the rest on. Button 2
//    never arrives either: draw_area_button_eh leaves the mode first. Read
//    the event with mode_event(call).
// 5. Add and remove canvas handlers only through the registry
//    (ui/xm/event_handlers.h), never with XtAddEventHandler, so that leaving a
//    mode finds them all.
// 6. Pointer positions: pixel_to_x / pixel_to_y (ui/draw/graphics.h) are the
//    true inverse of the drawing map; a point drawn at a pixel maps back
//    onto it. pixel_to_x_2 / pixel_to_y_2 convert lengths (p over the
//    canvas's size, as Enter Cell sizes a new instance with
//    edit/cell_placement.h), never positions.
// 7. Every edit of the design goes through an EditScope
//    (ui/program/current_design.h), whose commit marks the design modified:
//    a local one for an edit within one callback; an edit that spans
//    several events (the drag of a copy) holds its scope in the mode state,
//    and its on_leave takes back what is not committed.
// 8. A mode may keep pointers and indices into the current design only in
//    the mode state, in what its on_leave drops, or in what a function
//    registered with drop_on_design_change drops: set_current_design
//    leaves the mode on every load, and on a move in the hierarchy unless
//    the mode is kept_in_hierarchy (then only the mode state is reset).
// 9. What the mode draws over the picture for a while (an XOR shape that
//    follows the pointer, a highlight) it records as drawn and registers
//    with add_overlay (ui/draw/overlays.h), so that an exposure can draw it
//    again and a full redraw makes it forget it. Once the mode is left
//    the canvas must show what a redraw shows: its on_leave takes off what
//    it drew, and leaving takes off the trackers' highlight.
#pragma once

#include "ui/draw/overlays.h"  // the overlays a mode registers (point 9)
#include "ui/program/current_design.h"

#include <X11/Intrinsic.h>

struct Instance;

// The mode state shared by the modes. Installing and leaving a mode and
// every change of the current design reset it (NULL, -1, -1).
extern Instance *cur_instance;  // instance under the pointer, or being placed, moved, resized, renamed
extern int cur_edge;            // wire edge under the pointer
extern int cur_text_node;       // comment or equation node under the pointer
// Set by the instance tracker's Enter handler: the next motion highlights
// again even when the instance under the pointer has not changed.
extern int pointer_entered;

// One editing mode or step. Unset members are NULL / 0; designated
// initialisers name the members in this order.
struct Mode {
  XtCallbackProc input = nullptr;     // NULL: none until set_mode_input
  XtPointer input_client = nullptr;
  XtEventHandler enter = nullptr;     // EnterWindowMask; NULL for a mode that follows no pointer
  XtEventHandler leave = nullptr;     // LeaveWindowMask
  XtEventHandler motion = nullptr;    // PointerMotionMask, added at once as well (Enter Wire, Zoom In)
  XtPointer client = nullptr;         // client data of the three handlers
  Cursor cursor = 0;                  // 0: the canvas keeps the cursor it has
  void (*on_leave)() = nullptr;       // drops what the mode holds; runs once when it is left
  bool kept_in_hierarchy = false;     // stays installed when another cell of the hierarchy is shown
};

// Leaves the installed mode and installs m (see above).
void install_mode(const Mode &m);
// Replaces the callbacks, handlers, on_leave and the cursor (when m has
// one) of the installed mode by those of a step; the mode state and the
// canvas handlers' state stay, and no on_leave runs.
void install_mode_step(const Mode &m);
// Replaces only the input callback of the installed mode.
void set_mode_input(XtCallbackProc input, XtPointer client);
// A mode with nothing left to act on: removes its Enter, Leave and Motion
// handlers, keeps its input callback, and shows the arrow cursor (also
// while busy).
void disarm_mode();
// Removes every Enter, Leave and Motion handler registered for the canvas.
void remove_mode_handlers();

// Leaves whatever mode the canvas is in: takes the trackers' highlight off
// the canvas (take_highlight_off), runs its on_leave, removes every
// registered Enter, Leave and Motion handler of the canvas and its input
// callback, resets the mode state, undefines the canvas cursor and flushes.
void leave_editing_mode();
// Resets cur_instance, cur_edge, cur_text_node and pointer_entered.
void reset_mode_state();
// Sets up the mode framework at start-up: every change of the current
// design runs leave_mode_for_design_change first (DESIGN_LEAVING).
void init_modes();
// What runs before the current design changes: leaves the mode, or for a
// move in the hierarchy with a kept_in_hierarchy mode only resets the mode
// state; every overlay forgets what it drew; then runs every function
// registered with drop_on_design_change.
void leave_mode_for_design_change(DesignChange change);
// What a mode keeps after it is left (wire entry's chain, which choosing
// the mode again continues) must still go when the current design changes:
// registers drop (once, however often it is passed) to run on every change
// of the current design, whether or not its mode is installed.
void drop_on_design_change(void (*drop)());

// The canvas's permanent button handler: a button-2 press leaves any mode,
// before the canvas would call a mode's input callback with it.
void draw_area_button_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);

// The canvas's input callback while a mode is installed: drops presses
// and releases of buttons above 3 and calls the mode's input callback.
void mode_input_cb(Widget w, XtPointer client, XtPointer call);
// The X event of an input callback's call data; NULL when there is none.
XEvent *mode_event(XtPointer call);
// Whether the event is a press of that button.
bool is_button_press(const XEvent *event, unsigned button);

// For tests and the soak program: whether a mode is installed, and its
// description.
bool mode_installed();
const Mode &installed_mode();
