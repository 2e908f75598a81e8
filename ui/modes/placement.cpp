// The instance placement modes.
#include "ui/modes/placement.h"

#include "db/collision.h"
#include "db/hierarchy.h"
#include "db/instance_edits.h"
#include "db/library.h"
#include "db/records.h"
#include "edit/cell_placement.h"
#include "ui/dialogs/cell_dialog.h"
#include "ui/program/current_design.h"
#include "ui/program/menu_groups.h"
#include "ui/xm/dialogs.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/draw_rules.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_building.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/dialogs/turn_dialog.h"
#include "ui/modes/view.h"
#include "ui/xm/x_helpers.h"

#include <Xm/Xm.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

Instance *orig_instance = nullptr;
Instance *entering_instance = nullptr;
Instance *turn_dialog_instance = nullptr;

namespace {

// Whether Enter Cell (or the drag of the dialog's OK and Apply) is the
// installed mode, so that the dialog's "Close" ends only that.
bool enter_cell_installed = false;
// The copy being edited hid its source.
bool source_hidden = false;
// The edits held in the mode state, each open from its first change of the
// design to its commit; reset without one, each takes back what it did.
// The instance Enter Cell made (entering_instance), following the pointer
// or waiting for the dialog's drag: taken back, it is deleted.
std::optional<EditScope> entering_edit;
// The copy being edited (of orig_instance): taken back, the copy is deleted
// and the source shown again.
std::optional<EditScope> copy_edit;
// Whether the XOR outline of cur_instance is on the screen now, and in
// which style it was drawn.
bool outline_shown = false;
int outline_style = STYLE_DRAG_ALLOWED;


// A hidden instance's number is complemented: the overlap tests skip
// negative numbers, so a copy does not collide with its own source.
void set_hidden(Instance *inst, bool hidden) {
  if ((inst->number < 0) != hidden) inst->number = ~inst->number;
}

void delete_from_design(Instance *inst) {
  if (is_instance_of(current_dag, inst)) delete_instance(current_dag, inst);
}

Window canvas_window() { return XtWindow(draw_area_w); }

void redraw() { redraw_schematic(current_dag, REDRAW_CLEAR); }

// The pixel of the instance's anchor, its north-west corner.
void anchor_pixel(const Instance *inst, int *px, int *py) {
  const GraphNode &nw = inst->owner->graph->nodes[inst->nw_node];
  *px = x_to_pixel(canvas_window(), nw.x);
  *py = y_to_pixel(canvas_window(), nw.y);
}

// Whether inst may be put down where it is: clear of everything, and inside
// the frame, since a cell keeps nothing outside it (the next save would
// drop it from under the mode).
bool may_put_down(const Instance *inst) { return is_instance_place_free(inst) && is_instance_inside_frame(inst); }

// The XOR outline of cur_instance where it is: allowed or blocked style by
// its place.
void show_outline() {
  outline_style = may_put_down(cur_instance) ? STYLE_DRAG_ALLOWED : STYLE_DRAG_BLOCKED;
  draw_instance(canvas_window(), cur_instance, outline_style, nullptr);
  outline_shown = true;
}

// The outline shown drawn once more: erased, or after an exposure there
// again.
void draw_shown_outline() {
  if (outline_shown && is_instance_of(current_dag, cur_instance))
    draw_instance(canvas_window(), cur_instance, outline_style, nullptr);
}
void erase_outline() {
  draw_shown_outline();
  outline_shown = false;
}
void forget_outline() { outline_shown = false; }

// The instance being placed, or the copy being edited (moved, turned,
// resized), is not part of the picture on the canvas until it is put
// down: only its outline shows it, if anything does.
bool placing(const Instance *inst) {
  return inst != nullptr && (inst == entering_instance || (copy_edit_active() && inst == cur_instance));
}

void track_outline() {
  CanvasOverlay o;
  o.draw = draw_shown_outline;
  o.forget = forget_outline;
  o.left_out = placing;
  add_overlay(o);
}

// cur_instance, following the pointer, goes where the event found it (a
// motion, the pointer coming in, a press) and its outline with it.
void follow_pointer_to(Widget w, const XEvent *event) {
  if (cur_instance == nullptr || event == nullptr) return;
  int px = 0, py = 0;
  switch (event->type) {
    case MotionNotify: px = event->xmotion.x, py = event->xmotion.y; break;
    case EnterNotify: px = event->xcrossing.x, py = event->xcrossing.y; break;
    case ButtonPress: px = event->xbutton.x, py = event->xbutton.y; break;
    default: return;
  }
  if (px == last_px && py == last_py && outline_shown) return;
  erase_outline();
  move_instance(cur_instance, pixel_to_x(w, px), pixel_to_y(w, py));
  last_px = px;
  last_py = py;
  show_outline();
}

// cur_instance starts to follow the pointer from its anchor; no outline is
// on the screen yet.
void start_following() {
  anchor_pixel(cur_instance, &last_px, &last_py);
  outline_shown = false;
  track_outline();
}

// ---- Enter Cell ------------------------------------------------------------------

// Where a new instance waits, left of the frame and so out of sight, until
// the pointer moves it.
constexpr double PARKING_X = -0.5, PARKING_Y = 0.5;

// The canvas's size, on which a new cell is measured.
CanvasSize canvas_size() {
  Dimension width = 0, height = 0;
  XtVaGetValues(draw_area_w, XmNwidth, &width, XmNheight, &height, nullptr);
  return {width, height};
}

// A new instance of the cell, waiting at the parking place; NULL when none
// can be made. The cell itself is not kept: the instance keeps its name,
// orientation 0 and the pins made from its connectors.
Instance *place_new_instance(int kind, const std::string &name) {
  if (current_dag == nullptr || current_dag->graph == nullptr) return nullptr;
  // A cell left in the name table by another read would be handed back
  // instead of read, and freed below although it is not ours.
  clear_treenode_table();
  Treenode *cell = cell_to_place(kind, name, text_width(font_times14, name), canvas_size());
  if (cell == nullptr) return nullptr;
  Instance *inst = place_instance(current_dag->graph, cell, PARKING_X, PARKING_Y);
  if (inst == nullptr) std::printf("Enter Cell: Cell \"%s\" cannot be placed\n", name.c_str());
  free_treenode(cell);
  clear_treenode_table();
  if (inst != nullptr) inst->descriptor = nullptr;
  return inst;
}

// The name of the cell selected in the cell dialog; "" when none is.
std::string selected_cell_name() {
  if (cell_list_w == nullptr) return "";
  return first_selected_item(cell_list_w);
}

// The entries that act on instances.
void enable_instance_entries() { set_menu_group_sensitive(EDITOR_NEEDS_INSTANCES, True); }

// The cancel path of entering_edit.
void take_back_entering_instance() {
  Instance *inst = entering_instance;
  entering_instance = nullptr;
  if (inst == nullptr) return;
  if (cur_instance == inst) cur_instance = nullptr;
  delete_from_design(inst);
}

void take_back_unplaced();

// inst, just placed, follows the pointer or waits for the dialog's drag.
void begin_entering(Instance *inst) {
  on_save_take_back(take_back_unplaced);
  entering_edit.emplace(take_back_entering_instance);
  entering_instance = cur_instance = inst;
}

// The instance is put down, or its copy dropped for the dialog's drag.
void commit_entering() {
  entering_instance = nullptr;
  if (entering_edit) entering_edit->commit();
  entering_edit.reset();
}

// Deletes the instance that follows the pointer, if any; true when one went.
bool drop_entering_instance() {
  if (!entering_edit) return false;
  entering_edit.reset();
  return true;
}

// Before a save: the copy being edited and the new instance not yet put
// down go, as when the pointer leaves the canvas; they come again when the
// pointer comes back in.
void take_back_unplaced() {
  copy_step_left(draw_area_w);
  if (!drop_entering_instance()) return;
  remove_event_handler(draw_area_w, PointerMotionMask, nullptr, nullptr);
  redraw();
}

// The cancel path of copy_edit: cur_instance := the source.
void take_back_copy() {
  delete_from_design(cur_instance);
  cur_instance = orig_instance;
  if (source_hidden && is_instance_of(current_dag, orig_instance)) set_hidden(orig_instance, false);
  orig_instance = nullptr;
  source_hidden = false;
}

// ---- drags -------------------------------------------------------------------------

// The input callback of the mode a drag belongs to.
XtCallbackProc mode_input_of(int drag) {
  switch (drag) {
    case DRAG_MOVE: return move_cell_input_cb;
    case DRAG_COPY: return copy_cell_input_cb;
    case DRAG_ROTATE: return rotate_cell_input_cb;
    default: return nullptr;
  }
}

// A mode with the instance trackers and that input callback; `motion`, the
// tracker's Motion handler, is added at once when the pointer is in the
// canvas already.
Mode instance_mode(XtCallbackProc input, XtEventHandler motion = nullptr) {
  return Mode{.input = input,
              .enter = track_instance_enter_eh,
              .leave = track_instance_leave_eh,
              .motion = motion,
              .on_leave = abandon_instance_edit};
}

// The drag of a copy of cur_instance begins: the copy is made (turned for a
// rotation) and follows the pointer. False when there is nothing to drag.
bool begin_drag(int drag) {
  // The new instance of the dialog's OK and Apply waits outside the frame:
  // it goes once its copy is dropped, as a moved source does.
  if (!begin_copy_edit(drag != DRAG_COPY)) return false;
  if (drag == DRAG_ROTATE) {
    for (int k = 0; k < 7 && cur_instance->orientation != chosen_orientation; k++) turn_instance(cur_instance);
  }
  start_following();
  return true;
}

// The Mode of a drag step; `motion` is added at once when the copy is made
// with the pointer in the canvas.
Mode drag_step(int drag, XtEventHandler motion = nullptr) {
  return Mode{.input = positioning_input_cb,
              .input_client = int_to_client(drag),
              .enter = positioning_enter_eh,
              .leave = positioning_leave_eh,
              .motion = motion,
              .client = int_to_client(drag),
              .on_leave = abandon_instance_edit};
}

// Move Cell and Copy Cell: button 1 on the highlighted instance.
void start_drag_on_press(XtPointer call, int drag) {
  if (!is_button_press(mode_event(call), Button1) || !is_instance_of(current_dag, cur_instance)) return;
  take_highlight_off();
  if (!begin_drag(drag)) return;
  install_mode_step(drag_step(drag, positioning_motion_eh));
}

void turn_dialog_popdown() {
  if (turn_dialog_shell != nullptr) XtPopdown(turn_dialog_shell);
}

}  // namespace

// ---- what the modes on instances share ---------------------------------------

void install_instance_mode(XtCallbackProc input) { install_mode(instance_mode(input)); }

void resume_instance_tracking(XtCallbackProc input) {
  install_mode_step(instance_mode(input, track_instance_motion_eh));
}

bool begin_copy_edit(bool hide_source) {
  if (copy_edit_active() || !is_instance_of(current_dag, cur_instance)) return false;
  on_save_take_back(take_back_unplaced);
  track_outline();  // the copy is not part of the picture
  Instance *copy = copy_instance(current_dag, cur_instance);
  if (copy == nullptr) return false;
  orig_instance = cur_instance;
  cur_instance = copy;
  source_hidden = hide_source;
  if (hide_source) set_hidden(orig_instance, true);
  copy_edit.emplace(take_back_copy);
  return true;
}

bool copy_edit_active() { return orig_instance != nullptr; }

void commit_copy_edit() {
  if (!copy_edit) return;
  if (source_hidden) {
    // The dialog's new instance lives on as its dropped copy.
    if (orig_instance == entering_instance) commit_entering();
    if (orig_instance == turn_dialog_instance) turn_dialog_instance = nullptr;
    delete_from_design(orig_instance);
  }
  orig_instance = nullptr;
  source_hidden = false;
  cur_instance = nullptr;
  copy_edit->commit();
  copy_edit.reset();
}

void leave_copy_edit() { copy_edit.reset(); }

void copy_step_entered(Widget w, XtCallbackProc input, XtEventHandler motion, XtPointer client) {
  set_mode_input(input, client);
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  add_event_handler(w, PointerMotionMask, False, motion, client);
}

void copy_step_left(Widget w) {
  if (!copy_edit_active()) return;
  leave_copy_edit();
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  redraw();
}

void abandon_instance_edit() {
  bool changed = copy_edit_active();
  leave_copy_edit();
  changed = drop_entering_instance() || changed;
  cur_instance = nullptr;
  enter_cell_installed = false;
  turn_dialog_instance = nullptr;
  turn_dialog_popdown();
  if (changed) redraw();
}

// ---- Enter Cell ------------------------------------------------------------------

void start_enter_cell_mode() {
  if (current_dag == nullptr) return;
  install_mode(Mode{.enter = enter_cell_enter_eh, .leave = enter_cell_leave_eh, .on_leave = abandon_instance_edit});
  enter_cell_installed = true;
  show_cell_dialog(draw_area_w, CellDialogActions{end_enter_cell_mode, enter_selected_cell});
}

void enter_cell_enter_eh(Widget w, XtPointer, XEvent *event, Boolean *) {
  if (entering_instance != nullptr) return;  // one follows already
  std::string name = selected_cell_name();
  // "--- New Cell ---" names no cell: the dialog asks for the name.
  if (name.empty() || (cell_kind == CELL_KIND_PARCELL && name == NEW_CELL_ENTRY)) return;
  Instance *inst = place_new_instance(cell_kind, name);
  if (inst == nullptr) return;
  begin_entering(inst);
  start_following();
  follow_pointer_to(w, event);  // where the pointer came in
  set_mode_input(enter_cell_input_cb, nullptr);
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  add_event_handler(w, PointerMotionMask, False, positioning_motion_eh, nullptr);
}

void enter_cell_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  if (!drop_entering_instance()) return;
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  redraw();
}

void enter_cell_input_cb(Widget w, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (cur_instance == nullptr || cur_instance != entering_instance || event == nullptr ||
      event->type != ButtonPress)
    return;
  // Put down where the pointer is, also when no motion came before.
  if (event->xbutton.button == Button1) follow_pointer_to(w, event);
  if (!may_put_down(cur_instance)) return;
  if (event->xbutton.button == Button1) {
    // Put down where it is; the next one follows at once.
    cur_instance = nullptr;
    commit_entering();
    enter_cell_enter_eh(w, nullptr, nullptr, nullptr);
    enable_instance_entries();
  }
  redraw();
  outline_shown = false;
}

void end_enter_cell_mode() {
  if (enter_cell_installed) leave_editing_mode();
}

void enter_selected_cell() {
  if (current_dag == nullptr) return;
  std::string name = selected_cell_name();
  if (cell_kind == CELL_KIND_PARCELL && name == NEW_CELL_ENTRY) name = ask_new_parcell_name(draw_area_w);
  if (name.empty()) return;
  install_mode(drag_step(DRAG_PLACE));
  enter_cell_installed = true;
  if (Instance *inst = place_new_instance(cell_kind, name)) begin_entering(inst);
}

// ---- following the pointer -------------------------------------------------------

void positioning_motion_eh(Widget w, XtPointer, XEvent *event, Boolean *) {
  if (event->type == MotionNotify) follow_pointer_to(w, event);
}

// ---- Move, Copy, Rotate ----------------------------------------------------------

void start_move_cell_mode() { install_instance_mode(move_cell_input_cb); }
void start_copy_cell_mode() { install_instance_mode(copy_cell_input_cb); }
void start_rotate_cell_mode() { install_instance_mode(rotate_cell_input_cb); }

void move_cell_input_cb(Widget, XtPointer, XtPointer call) { start_drag_on_press(call, DRAG_MOVE); }
void copy_cell_input_cb(Widget, XtPointer, XtPointer call) { start_drag_on_press(call, DRAG_COPY); }

void rotate_cell_input_cb(Widget, XtPointer, XtPointer call) {
  if (!is_button_press(mode_event(call), Button1) || !is_instance_of(current_dag, cur_instance)) return;
  take_highlight_off();
  turn_dialog_instance = cur_instance;
  show_turn_dialog(draw_area_w, turn_dialog_button_cb);
  set_turn_dialog_orientation(cur_instance->orientation);
}

void turn_dialog_button_cb(Widget, XtPointer client, XtPointer) {
  turn_dialog_popdown();
  Instance *inst = turn_dialog_instance;
  // The dialog outlives its mode: only an instance of the design shown,
  // chosen in the Rotate Cell installed now, is turned.
  if (client_to_int(client) != TURN_DIALOG_OK || !is_instance_of(current_dag, inst) || copy_edit_active()) return;
  cur_instance = inst;
  take_highlight_off();
  // The turned copy is made when the pointer enters the canvas; until then
  // a press acts as in Rotate Cell.
  install_mode_step(Mode{.input = rotate_cell_input_cb,
                         .enter = positioning_enter_eh,
                         .leave = positioning_leave_eh,
                         .client = int_to_client(DRAG_ROTATE),
                         .on_leave = abandon_instance_edit});
}

void positioning_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  if (!begin_drag(client_to_int(client))) return;
  follow_pointer_to(w, event);  // where the pointer came in
  copy_step_entered(w, positioning_input_cb, positioning_motion_eh, client);
}

void positioning_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) { copy_step_left(w); }

void positioning_input_cb(Widget w, XtPointer client, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (!copy_edit_active() || event == nullptr || event->type != ButtonPress) return;
  // Put down where the pointer is, also when no motion came before.
  if (event->xbutton.button == Button1) follow_pointer_to(w, event);
  if (!may_put_down(cur_instance)) return;
  int drag = client_to_int(client);
  if (event->xbutton.button == Button1) {
    commit_copy_edit();
  } else if (event->xbutton.button == Button3) {
    leave_copy_edit();
    // Nothing placed from the dialog: the waiting instance goes too.
    if (drag == DRAG_PLACE) drop_entering_instance();
    cur_instance = nullptr;
  } else {
    return;
  }
  resume_instance_tracking(mode_input_of(drag));
  redraw();
}
