// The instance placement modes of "Schematic Editor": Enter Cell places new
// instances of the cell chosen in the cell dialog, Move Cell, Copy Cell and
// Rotate Cell drag a copy of an instance to a new place (Rotate Cell turns
// the copy first, to the orientation chosen in the turn dialog). The
// instance being placed follows the pointer as an XOR outline, drawn in
// the allowed style where it may be put down (it touches no other instance,
// wire or frame edge) and in the blocked style elsewhere.
//
// Every drag works on a copy: the source stays where it is, hidden from the
// overlap tests while it is moved or turned, and is deleted only when the
// copy is dropped. Leaving the canvas deletes the copy (entering again
// makes a new one); cancelling (button 3), leaving the mode (button 2,
// another mode, a change of the design) deletes it and shows the source
// again, so that no copy or hidden source stays behind.
#pragma once

#include <X11/Intrinsic.h>

struct Instance;

// Drag modes: the client data of the drag's handlers.
enum {
  DRAG_PLACE = 0,  // a new instance from the cell dialog's OK or Apply
  DRAG_MOVE = 5,
  DRAG_COPY = 6,
  DRAG_ROTATE = 7
};

// During a drag or a resize: the instance pressed on, whose copy is
// cur_instance. NULL otherwise.
extern Instance *orig_instance;
// The new instance Enter Cell made, following the pointer (or, for the
// cell dialog's OK and Apply, waiting outside the frame to be dragged in);
// NULL otherwise. Only this one is deleted when the pointer leaves or the
// mode ends, never an instance another mode left in cur_instance.
extern Instance *entering_instance;
// The instance the turn dialog was opened for; NULL once it is no longer
// the installed Rotate Cell's.
extern Instance *turn_dialog_instance;

// The installers, called by the "Schematic Editor" menu; the modes act on
// the current design. Enter Cell pops up the cell dialog and does nothing
// without a design.
void start_enter_cell_mode();
void start_move_cell_mode();
void start_copy_cell_mode();
void start_rotate_cell_mode();

// Enter Cell: entering the canvas makes an instance of the selected cell
// that follows the pointer; button 1 puts it down where it is free and the
// next one follows; leaving the canvas deletes the one that follows.
void enter_cell_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void enter_cell_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void enter_cell_input_cb(Widget w, XtPointer client, XtPointer call);
// Ends Enter Cell when it is the installed mode (the cell dialog's
// "Close"); any other mode stays.
void end_enter_cell_mode();
// The selected cell at once, dragged as in a move (the cell dialog's OK
// and Apply); a new parameterised cell is named first.
void enter_selected_cell();

// Button 1 on the highlighted instance starts the drag of a copy.
void move_cell_input_cb(Widget w, XtPointer client, XtPointer call);
void copy_cell_input_cb(Widget w, XtPointer client, XtPointer call);
// Button 1 on the highlighted instance opens the turn dialog; its Ok starts
// the drag of a turned copy when the pointer enters the canvas.
void rotate_cell_input_cb(Widget w, XtPointer client, XtPointer call);
void turn_dialog_button_cb(Widget w, XtPointer client, XtPointer call);

// The drag of a copy; client data is the drag mode.
void positioning_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void positioning_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void positioning_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void positioning_input_cb(Widget w, XtPointer client, XtPointer call);

// ---- what the modes on instances share (also Rename and Resize Cell) ---------

// The edit of a copy (a drag, a resize) is one edit of the design, its
// EditScope held in the mode state from the press that makes the copy to
// the drop that commits it. Left without the drop (the pointer leaves the
// canvas, button 3, the mode is left), the copy goes and the source is
// shown again: cur_instance := the source.
//
// Makes cur_instance's copy the instance being edited and opens its edit:
// orig_instance := cur_instance, cur_instance := the copy, the source
// hidden from the overlap tests when asked. False (nothing changed)
// without a current instance of the design or when it cannot be copied.
bool begin_copy_edit(bool hide_source);
// The drop: the edited copy takes the place (a hidden source is deleted, a
// shown one, a copy's, stays) and the edit commits, marking the design
// modified. cur_instance := NULL.
void commit_copy_edit();
// Leaves the edit of the copy; uncommitted, it is taken back as above.
void leave_copy_edit();
// Whether a copy is being edited.
bool copy_edit_active();
// What the Enter and Leave handlers of a step that edits a copy (a drag, a
// resize) share. The pointer entered and the step made its new copy: the
// step's input callback and Motion handler take over, with that client
// data. The pointer left: the copy's edit is left and the canvas redrawn;
// nothing without a copy (entering made none).
void copy_step_entered(Widget w, XtCallbackProc input, XtEventHandler motion, XtPointer client);
void copy_step_left(Widget w);
// Installs a mode that waits for a press on an instance: the instance
// trackers highlight the instance under the pointer, `input` acts on it.
void install_instance_mode(XtCallbackProc input);
// Back to the trackers and `input` after a step (a drop, a cancel), the
// pointer followed at once as it is inside the canvas.
void resume_instance_tracking(XtCallbackProc input);
// What the placement, rename and resize modes leave behind when they are
// left: the copy being edited and the instance following the pointer go,
// the source is shown again, the turn dialog goes down; the canvas is
// redrawn when anything went. The on_leave of those modes.
void abandon_instance_edit();
