// The hierarchy path panel.
#include "ui/dialogs/path_panel.h"

#include "base/format.h"
#include "db/records.h"
#include "edit/hierarchy_path.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/graphics.h"
#include "ui/draw/redraw.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialog_layout.h"
#include "ui/xm/dialogs.h"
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

// Every update below returns at once while this is NULL; the first show builds the entries from
// the trace stack as it then stands.
Widget trace_panel = nullptr;    // the shell "trace_dialog"; NULL until first shown
Widget trace_label_w = nullptr;  // its title "trace_label"
Widget trace_rc_w = nullptr;     // "trace_dialog_rc", holding the level entries
// One entry form per level, indexed from 0 at the root up to trace_depth; NULL where none exists.
Widget trace_level_widgets[TRACE_LEVELS] = {};

// Called once per level by trace_level_activate_cb; while NULL, the level buttons do nothing.
void (*level_up_action)() = nullptr;  // set_path_panel_go_up

const char *cell_name(const Treenode *cell) { return cell != nullptr ? cell->name : ""; }

// A new entry of `level` for the panel: cell's miniature with `through`
// highlighted (NULL at the level shown) and the button that goes back to
// that level.
Widget create_level_entry(int level, Treenode *cell, Instance *through) {
  // The form's user data carries the highlighted instance, so set_entry_instance can change it and
  // the expose handler can read it back.
  Widget form = XtVaCreateWidget("stack_entry_form", xmFormWidgetClass, trace_rc_w, XmNuserData, through, nullptr);
  Widget draw = XtVaCreateManagedWidget(
      "stack_entry_draw", xmDrawingAreaWidgetClass, form, XmNwidth, 200, XmNheight, 200, XmNtopAttachment,
      XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbackground,
      color_black.pixel, nullptr);
  // Registered before the highlight's callback, so an expose draws the cell first and the
  // highlighted instance over it.
  XtAddCallback(draw, XmNexposeCallback, draw_schematic_cb, cell);
  XtAddCallback(draw, XmNexposeCallback, trace_entry_expose_cb, nullptr);
  Widget label = XtVaCreateManagedWidget("entry_label", xmPushButtonGadgetClass, form, XmNtopAttachment,
                                         XmATTACH_WIDGET, XmNtopWidget, draw, XmNleftAttachment, XmATTACH_FORM,
                                         XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                         nullptr);
  set_string_resource(label, XmNlabelString, format("Level %d:   %s", level, cell_name(cell)).c_str());
  // The level travels as the client pointer; trace_level_activate_cb turns it back into an
  // integer.
  XtAddCallback(label, XmNactivateCallback, trace_level_activate_cb,
                int_to_client(level));
  XtManageChild(form);
  return form;
}

void destroy_level_entry(int level) {
  Widget form = trace_level_widgets[level];
  // The slot is cleared first, so a second destroy of the same level finds NULL and does nothing.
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
  // A clear with width and height zero covers the whole window, and True makes it send an expose,
  // which redraws the cell and the highlight.
  if (draw != nullptr && XtIsRealized(draw)) XClearArea(XtDisplay(draw), XtWindow(draw), 0, 0, 0, 0, True);
}

}  // namespace

void set_path_panel_go_up(void (*go_up)()) { level_up_action = go_up; }

// Expects trace_depth and current_dag to describe the level just entered: the new entry goes at
// trace_depth, and the level above it (trace_depth minus 1) highlights inst.
void path_panel_descended(Instance *inst) {
  if (trace_panel == nullptr) return;
  trace_level_widgets[trace_depth] = create_level_entry(trace_depth, current_dag, nullptr);
  set_entry_instance(trace_depth - 1, inst);
}

// left is the level just left and trace_depth the one now shown; for example, with left 2 and
// trace_depth 1, entry 2 goes and entry 1 loses its highlight.
void path_panel_ascended(int left) {
  if (trace_panel == nullptr) return;
  destroy_level_entry(left);
  set_entry_instance(trace_depth, nullptr);
}

void path_panel_restart(int old_depth) {
  if (trace_panel == nullptr) return;
  set_dialog_text(trace_label_w, XmNlabelString, format("--- Hierarchy Path in %s ---", cell_name(current_dag)).c_str(),
                  trace_label_w);
  // Kept out of slot 0 until the loop has run, because the loop destroys whatever slot 0 holds and
  // would take it too.
  Widget top = create_level_entry(0, current_dag, nullptr);
  for (int level = 0; level <= old_depth; ++level) destroy_level_entry(level);
  trace_level_widgets[0] = top;
  keep_on_screen(trace_panel);  // the new title may have widened it
}

void trace_level_activate_cb(Widget, XtPointer client, XtPointer) {
  intptr_t level = reinterpret_cast<intptr_t>(client);
  if (level_up_action == nullptr) return;
  // Calls the go-up action once per level; for example, from depth 3 a click on Level 1 calls it
  // twice. A level not above the one shown does nothing.
  while (trace_depth > level) {
    int before = trace_depth;
    level_up_action();
    // Stops when a call leaves the depth unchanged; without this check the loop would never end.
    if (trace_depth >= before) break;  // it could not go up
  }
}

void trace_entry_expose_cb(Widget w, XtPointer, XtPointer) {
  XtPointer through = nullptr;
  // The highlight is read from the parent form's user data, which is NULL at the level shown.
  XtVaGetValues(XtParent(w), XmNuserData, &through, nullptr);
  if (through != nullptr && XtIsRealized(w))
    draw_instance(XtWindow(w), static_cast<Instance *>(through), STYLE_HIGHLIGHT, nullptr);
}

void show_trace_dialog(Widget w) {
  if (trace_panel == nullptr) {
    // The title names the root of the current design's hierarchy, not the cell that is shown.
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
    // Each level above the shown one shows the cell that owns its trace-stack instance, with that
    // instance highlighted.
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
