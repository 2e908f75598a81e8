// Hierarchy descent and the path panel.
#include "ui/modes/descent.h"

#include "base/format.h"
#include "db/records.h"
#include "db/selector.h"
#include "edit/hierarchy_path.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialog_layout.h"
#include "ui/xm/dialogs.h"
#include "ui/draw/draw_items.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/xm/x_helpers.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <string>

namespace {

Widget trace_panel = nullptr;    // the shell "trace_dialog"; NULL until first shown
Widget trace_label_w = nullptr;  // its title "trace_label"
Widget trace_rc_w = nullptr;     // "trace_dialog_rc", holding the level entries
Widget trace_level_widgets[TRACE_LEVELS] = {};

const char *cell_name(const Treenode *cell) { return cell != nullptr ? cell->name : ""; }

// A new entry of `level` for the panel: cell's miniature with `through`
// highlighted (NULL at the level shown) and the button that goes back to
// that level.
Widget create_level_entry(int level, Treenode *cell, Instance *through) {
  Widget form = XtVaCreateWidget("stack_entry_form", xmFormWidgetClass, trace_rc_w, XmNuserData, through, nullptr);
  Widget draw = XtVaCreateManagedWidget(
      "stack_entry_draw", xmDrawingAreaWidgetClass, form, XmNwidth, 200, XmNheight, 200, XmNtopAttachment,
      XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbackground,
      color_black.pixel, nullptr);
  XtAddCallback(draw, XmNexposeCallback, draw_schematic_cb, cell);
  XtAddCallback(draw, XmNexposeCallback, trace_entry_expose_cb, nullptr);
  Widget label = XtVaCreateManagedWidget("entry_label", xmPushButtonGadgetClass, form, XmNtopAttachment,
                                         XmATTACH_WIDGET, XmNtopWidget, draw, XmNleftAttachment, XmATTACH_FORM,
                                         XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                         nullptr);
  set_string_resource(label, XmNlabelString, format("Level %d:   %s", level, cell_name(cell)).c_str());
  XtAddCallback(label, XmNactivateCallback, trace_level_activate_cb,
                int_to_client(level));
  XtManageChild(form);
  return form;
}

void destroy_level_entry(int level) {
  Widget form = trace_level_widgets[level];
  trace_level_widgets[level] = nullptr;
  if (form == nullptr) return;
  // Inside a dispatch the toolkit destroys the entry only when the dispatch
  // ends, and its cell may be freed before: the miniature must not draw it
  // in between.
  Widget draw = XtNameToWidget(form, "stack_entry_draw");
  if (draw != nullptr) XtRemoveAllCallbacks(draw, XmNexposeCallback);
  XtUnmanageChild(form);
  XtDestroyWidget(form);
}

// The instance through which the path goes on below `level` (NULL at the
// level shown); the miniature is drawn again to show it.
void set_entry_instance(int level, Instance *through) {
  Widget form = trace_level_widgets[level];
  if (form == nullptr) return;
  XtVaSetValues(form, XmNuserData, through, nullptr);
  Widget draw = XtNameToWidget(form, "stack_entry_draw");
  if (draw != nullptr && XtIsRealized(draw)) XClearArea(XtDisplay(draw), XtWindow(draw), 0, 0, 0, 0, True);
}

// While the depth is above 0 a press in the symbol view goes up a level,
// and its cursor says so.
void symbol_view_goes_up() {
  XtRemoveCallback(info_area_w, XmNinputCallback, trace_up_cb, nullptr);
  XtAddCallback(info_area_w, XmNinputCallback, trace_up_cb, nullptr);
  if (XtIsRealized(info_area_w)) XDefineCursor(XtDisplay(info_area_w), XtWindow(info_area_w), cursor_sb_up);
}

void symbol_view_at_top() {
  XtRemoveAllCallbacks(info_area_w, XmNinputCallback);
  if (XtIsRealized(info_area_w)) XDefineCursor(XtDisplay(info_area_w), XtWindow(info_area_w), cursor_sb_down);
}

// One level down, into the cell of inst, an instance of the design shown.
void descend(Instance *inst) {
  trace_stack[trace_depth++] = inst;
  set_current_design(inst->descriptor, MOVED_IN_HIERARCHY, CB_NONE);
  hier_path = selector_add(hier_path, inst->number);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_DESCENDED);
  if (trace_depth == 1) symbol_view_goes_up();
  if (trace_panel != nullptr) {
    trace_level_widgets[trace_depth] = create_level_entry(trace_depth, current_dag, nullptr);
    set_entry_instance(trace_depth - 1, inst);
  }
}

// One level up, to the cell that holds the instance descended into last.
void ascend() {
  int left = trace_depth--;
  Instance *inst = trace_stack[trace_depth];
  trace_stack[trace_depth] = nullptr;
  set_current_design(inst->owner, MOVED_IN_HIERARCHY, CB_NONE);
  if (Selector *s = selector_cut(hier_path)) hier_path = s;
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_ASCENDED);
  cur_instance = nullptr;
  if (trace_panel != nullptr) {
    destroy_level_entry(left);
    set_entry_instance(trace_depth, nullptr);
  }
  if (trace_depth == 0) symbol_view_at_top();
}

}  // namespace

int start_trace_down_mode() {
  if (trace_depth > TRACE_DEPTH_MAX) return 0;
  Mode m;
  m.input = trace_down_input_cb;
  m.enter = trace_down_enter_eh;
  m.leave = trace_down_leave_eh;
  m.cursor = cursor_sb_down;
  m.kept_in_hierarchy = true;  // it walks the hierarchy
  install_mode(m);
  return 1;
}

void trace_down_input_cb(Widget w, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (event == nullptr || event->type != ButtonPress) return;
  Instance *inst = cur_instance;
  if (!is_instance_of(current_dag, inst) || inst->descriptor == nullptr || inst->descriptor->type == TN_BASIC)
    return;
  draw_instance(XtWindow(w), inst, STYLE_NORMAL, nullptr);
  forget_highlight();
  if (event->xbutton.button != Button1 || trace_depth >= TRACE_DEPTH_MAX) return;
  descend(inst);
  cur_instance = nullptr;
}

void trace_down_enter_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  add_event_handler(w, PointerMotionMask, False, track_instance_motion_eh, nullptr);
}

void trace_down_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  if (is_instance_of(current_dag, cur_instance)) draw_instance(XtWindow(w), cur_instance, STYLE_NORMAL, nullptr);
  forget_highlight();
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  cur_instance = nullptr;
}

void trace_up_cb(Widget, XtPointer, XtPointer call) {
  if (trace_depth <= 0) return;
  if (call != nullptr) {
    const XEvent *event = mode_event(call);
    if (event == nullptr || event->type != ButtonPress) return;
  }
  ascend();
}

void trace_level_activate_cb(Widget w, XtPointer client, XtPointer) {
  intptr_t level = reinterpret_cast<intptr_t>(client);
  while (trace_depth > level) trace_up_cb(w, nullptr, nullptr);
}

void trace_entry_expose_cb(Widget w, XtPointer, XtPointer) {
  XtPointer through = nullptr;
  XtVaGetValues(XtParent(w), XmNuserData, &through, nullptr);
  if (through != nullptr && XtIsRealized(w))
    draw_instance(XtWindow(w), static_cast<Instance *>(through), STYLE_HIGHLIGHT, nullptr);
}

void show_trace_dialog(Widget w) {
  if (trace_panel == nullptr) {
    std::string title = format("Hierarchy Path in %s", cell_name(get_root_treenode(current_dag)));
    DialogLayout d = create_dialog_layout(w, "trace_dialog", "trace_label", title.c_str());
    trace_panel = d.shell;
    trace_label_w = d.title;
    XtVaSetValues(d.form, XmNwidth, 600, XmNheight, 400, nullptr);
    Widget sw = XtVaCreateWidget("trace_dialog_sw", xmScrolledWindowWidgetClass, d.form, XmNscrollBarDisplayPolicy,
                                 XmSTATIC, XmNscrollingPolicy, XmAUTOMATIC, XmNtopAttachment, XmATTACH_FORM,
                                 XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                 XmNrightAttachment, XmATTACH_FORM, nullptr);
    trace_rc_w = XtVaCreateWidget("trace_dialog_rc", xmRowColumnWidgetClass, sw, XmNpacking, XmPACK_COLUMN,
                                  XmNnumColumns, 2, XmNorientation, XmHORIZONTAL, nullptr);
    for (int level = 0; level < trace_depth; ++level)
      trace_level_widgets[level] = create_level_entry(level, trace_stack[level]->owner, trace_stack[level]);
    trace_level_widgets[trace_depth] = create_level_entry(trace_depth, current_dag, nullptr);
    XtManageChild(trace_rc_w);
    XtManageChild(sw);
    XtManageChild(d.form);
    XtManageChild(d.pane);
  }
  show_dialog(trace_panel);
}

void reset_hierarchy_path() {
  int old_depth = trace_depth;
  if (trace_panel != nullptr) {
    set_dialog_text(trace_label_w, XmNlabelString,
                    format("--- Hierarchy Path in %s ---", cell_name(current_dag)).c_str(), trace_label_w);
    Widget top = create_level_entry(0, current_dag, nullptr);
    for (int level = 0; level <= old_depth; ++level) destroy_level_entry(level);
    trace_level_widgets[0] = top;
    keep_on_screen(trace_panel);  // the new title may have widened it
  }
  clear_trace_stack();
  if (old_depth > 0) symbol_view_at_top();
}
