// Editing modes of the canvas: installing, stepping and leaving a mode.
#include "ui/modes/modes.h"

#include "ui/xm/busy_indicator.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"

#include <Xm/Xm.h>

#include <vector>

Instance *cur_instance = nullptr;
int cur_edge = -1;
int cur_text_node = -1;
int pointer_entered = 0;

namespace {

// The mode installed now; `installed` is false when the canvas has none.
Mode current_mode;
// Kept apart from current_mode because set_mode_input can add the canvas callback without
// put_callbacks; the flag stops mode_input_cb from being added twice.
bool installed = false;

// What runs on every change of the current design (drop_on_design_change).
std::vector<void (*)()> droppers;

bool canvas_realized() { return draw_area_w != nullptr && XtIsRealized(draw_area_w); }

void define_cursor(Cursor cursor) {
  // A cursor of 0 leaves the canvas cursor as it is. XtWindow has no window before realization.
  if (cursor == 0 || !canvas_realized()) return;
  XDefineCursor(XtDisplay(draw_area_w), XtWindow(draw_area_w), cursor);
}

// Runs the installed mode's on_leave once, even if it installs a mode itself.
void run_on_leave() {
  void (*on_leave)() = current_mode.on_leave;
  // Cleared before the call, so an install_mode or leave_editing_mode run from inside on_leave
  // finds no on_leave and does not run it again.
  current_mode.on_leave = nullptr;
  if (on_leave != nullptr) on_leave();
}

// Input callback and handlers of m on the canvas, the old ones gone.
void put_callbacks(const Mode &m) {
  // Removes every input callback on the canvas, then adds only mode_input_cb. The mode's own input
  // is reached through current_mode, so set_mode_input can swap it without touching the Xt
  // callbacks.
  XtRemoveAllCallbacks(draw_area_w, XmNinputCallback);
  remove_mode_handlers();
  current_mode = m;
  installed = true;
  XtAddCallback(draw_area_w, XmNinputCallback, mode_input_cb, nullptr);
  if (m.enter != nullptr) add_event_handler(draw_area_w, EnterWindowMask, False, m.enter, m.client);
  if (m.leave != nullptr) add_event_handler(draw_area_w, LeaveWindowMask, False, m.leave, m.client);
  if (m.motion != nullptr) add_event_handler(draw_area_w, PointerMotionMask, False, m.motion, m.client);
}

}  // namespace

void reset_mode_state() {
  cur_instance = nullptr;
  cur_edge = -1;
  cur_text_node = -1;
  pointer_entered = 0;
}

void remove_mode_handlers() {
  if (draw_area_w == nullptr) return;
  remove_event_handlers(draw_area_w, EnterWindowMask);
  remove_event_handlers(draw_area_w, LeaveWindowMask);
  remove_event_handlers(draw_area_w, PointerMotionMask);
}

void install_mode(const Mode &m) {
  if (draw_area_w == nullptr) return;
  // The old mode's highlight and on_leave go before the mode state is reset and the new callbacks
  // are put in.
  take_highlight_off();
  run_on_leave();
  reset_mode_state();
  put_callbacks(m);
  // While busy_on is set the cursor is left alone, so the busy indicator's cursor stays.
  if (!busy_on) define_cursor(m.cursor);
}

void install_mode_step(const Mode &m) {
  if (draw_area_w == nullptr) return;
  // No highlight removal, on_leave or reset here: the old on_leave is replaced without running and
  // the mode state carries over into the step.
  put_callbacks(m);
  if (!busy_on) define_cursor(m.cursor);
}

void set_mode_input(XtCallbackProc input, XtPointer client) {
  if (draw_area_w == nullptr) return;
  current_mode.input = input;
  current_mode.input_client = client;
  if (!installed) {
    installed = true;
    XtAddCallback(draw_area_w, XmNinputCallback, mode_input_cb, nullptr);
  }
}

void disarm_mode() {
  remove_mode_handlers();
  // Unlike install_mode, this ignores busy_on and always shows the arrow.
  define_cursor(cursor_arrow);
}

void leave_editing_mode() {
  take_highlight_off();
  run_on_leave();
  reset_mode_state();
  // The mode and its flag are cleared even without a canvas, so no stale input callback or
  // on_leave survives.
  current_mode = Mode{};
  installed = false;
  if (draw_area_w == nullptr) return;
  remove_mode_handlers();
  XtRemoveAllCallbacks(draw_area_w, XmNinputCallback);
  if (canvas_realized()) {
    // Undefined, the window shows its parent's cursor; the flush sends the change at once.
    XUndefineCursor(XtDisplay(draw_area_w), XtWindow(draw_area_w));
    XFlush(XtDisplay(draw_area_w));
  }
}

void drop_on_design_change(void (*drop)()) {
  // A linear scan, so passing the same function twice keeps one entry.
  for (void (*d)() : droppers)
    if (d == drop) return;
  droppers.push_back(drop);
}

void init_modes() { on_design_change(DESIGN_LEAVING, leave_mode_for_design_change); }

void leave_mode_for_design_change(DesignChange change) {
  if (change == MOVED_IN_HIERARCHY && installed && current_mode.kept_in_hierarchy) {
    reset_mode_state();
  } else {
    leave_editing_mode();
  }
  // What is drawn over the canvas belongs to the design shown before.
  forget_overlays();
  // Droppers run after the mode is left or reset, in the order they were registered.
  for (void (*drop)() : droppers) drop();
}

void draw_area_button_eh(Widget, XtPointer, XEvent *event, Boolean *) {
  if (event->type == ButtonPress && event->xbutton.button == Button2) leave_editing_mode();
}

XEvent *mode_event(XtPointer call) {
  auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call);
  return cbs != nullptr ? cbs->event : nullptr;
}

bool is_button_press(const XEvent *event, unsigned button) {
  return event != nullptr && event->type == ButtonPress && event->xbutton.button == button;
}

void mode_input_cb(Widget w, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  // Presses and releases of buttons 4 and up are dropped; keys and other events pass on.
  if (event != nullptr && (event->type == ButtonPress || event->type == ButtonRelease) &&
      event->xbutton.button > Button3)
    return;
  // current_mode.input is NULL for a mode installed without one until set_mode_input sets it.
  if (installed && current_mode.input != nullptr) current_mode.input(w, current_mode.input_client, call);
}

bool mode_installed() { return installed; }
const Mode &installed_mode() { return current_mode; }
