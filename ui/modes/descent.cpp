// Hierarchy descent.
#include "ui/modes/descent.h"

#include "db/records.h"
#include "db/selector.h"
#include "edit/hierarchy_path.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/dialogs/path_panel.h"
#include "ui/draw/draw_items.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"

#include <Xm/Xm.h>

namespace {

// While the depth is above 0 a press in the symbol view goes up a level,
// and its cursor says so.
void symbol_view_goes_up() {
  // Removing first keeps trace_up_cb on the list once, however many times this runs.
  XtRemoveCallback(info_area_w, XmNinputCallback, trace_up_cb, nullptr);
  XtAddCallback(info_area_w, XmNinputCallback, trace_up_cb, nullptr);
  if (XtIsRealized(info_area_w)) XDefineCursor(XtDisplay(info_area_w), XtWindow(info_area_w), cursor_sb_up);
}

void symbol_view_at_top() {
  // trace_up_cb goes with any other input callback, so presses in the symbol view do nothing at
  // depth 0.
  XtRemoveAllCallbacks(info_area_w, XmNinputCallback);
  if (XtIsRealized(info_area_w)) XDefineCursor(XtDisplay(info_area_w), XtWindow(info_area_w), cursor_sb_down);
}

// One level down, into the cell of inst, an instance of the design shown.
void descend(Instance *inst) {
  // Pushed before the design changes: trace_stack[trace_depth - 1] is the instance whose cell is
  // shown; the caller keeps the depth below TRACE_DEPTH_MAX.
  trace_stack[trace_depth++] = inst;
  set_current_design(inst->descriptor, MOVED_IN_HIERARCHY, CB_NONE);
  hier_path = selector_add(hier_path, inst->number);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_DESCENDED);
  // Only the first step down sets the symbol view's callback and cursor; deeper steps find them
  // set.
  if (trace_depth == 1) symbol_view_goes_up();
  path_panel_descended(inst);
}

// One level up, to the cell that holds the instance descended into last.
void ascend() {
  // left is the depth before the step, e.g. 2 when going from level 2 to 1, which the path panel
  // is given.
  int left = trace_depth--;
  Instance *inst = trace_stack[trace_depth];
  // The slot above the new depth holds no pointer.
  trace_stack[trace_depth] = nullptr;
  set_current_design(inst->owner, MOVED_IN_HIERARCHY, CB_NONE);
  // hier_path stays as it is when selector_cut gives NULL.
  if (Selector *s = selector_cut(hier_path)) hier_path = s;
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_ASCENDED);
  // The tracked instance belonged to the cell just left.
  cur_instance = nullptr;
  path_panel_ascended(left);
  if (trace_depth == 0) symbol_view_at_top();
}

// What the path panel's level buttons do, one level at a time.
void go_up_one_level() { trace_up_cb(nullptr, nullptr, nullptr); }

void reset_path_after_load(DesignChange) { reset_hierarchy_path(); }

}  // namespace

void init_descent() {
  on_design_change(DESIGN_PATH_RESET, reset_path_after_load);
  set_path_panel_go_up(go_up_one_level);
}

int start_trace_down_mode() {
  // The mode is installed at depth TRACE_DEPTH_MAX too; its input callback then refuses the
  // descent.
  if (trace_depth > TRACE_DEPTH_MAX) return 0;
  install_mode(Mode{.input = trace_down_input_cb,
                    .enter = trace_down_enter_eh,
                    .leave = trace_down_leave_eh,
                    .cursor = cursor_sb_down,
                    .kept_in_hierarchy = true});  // it walks the hierarchy
  return 1;
}

void trace_down_input_cb(Widget, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (event == nullptr || event->type != ButtonPress) return;
  Instance *inst = cur_instance;
  if (!is_instance_of(current_dag, inst) || inst->descriptor == nullptr || inst->descriptor->type == TN_BASIC)
    return;
  // The highlight goes before the cleared redraw of the new cell; a press of another button only
  // takes it off.
  take_highlight_off();
  if (event->xbutton.button != Button1 || trace_depth >= TRACE_DEPTH_MAX) return;
  descend(inst);
  cur_instance = nullptr;
}

void trace_down_enter_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  // Motion is tracked only while the pointer is inside the canvas.
  add_event_handler(w, PointerMotionMask, False, track_instance_motion_eh, nullptr);
}

void trace_down_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  take_highlight_off();
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  cur_instance = nullptr;
}

void trace_up_cb(Widget, XtPointer, XtPointer call) {
  if (trace_depth <= 0) return;
  // With no call data (go_up_one_level) nothing is checked; from the symbol view only a button
  // press goes up.
  if (call != nullptr) {
    const XEvent *event = mode_event(call);
    if (event == nullptr || event->type != ButtonPress) return;
  }
  ascend();
}

void reset_hierarchy_path() {
  // Read before clear_trace_stack, for the path panel and the symbol view.
  int old_depth = trace_depth;
  path_panel_restart(old_depth);
  clear_trace_stack();
  if (old_depth > 0) symbol_view_at_top();
}
