// The delete modes.
#include "ui/modes/delete_modes.h"

#include <cstdint>

#include "db/instance_edits.h"
#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "ui/program/current_design.h"
#include "ui/program/menu_groups.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_building.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/xm/x_helpers.h"

// ---- Delete Cell --------------------------------------------------------------

void start_delete_cell_mode() {
  install_mode(Mode{.input = delete_cell_input_cb,
                    .enter = track_instance_enter_eh,
                    .leave = track_instance_leave_eh,
                    .cursor = cursor_pirate});
}

// Any event drops the highlight (the instance shown normally again); a
// button-1 press deletes the instance, and the redraw after it takes the
// highlight with it.
void delete_cell_input_cb(Widget, XtPointer, XtPointer call) {
  if (cur_instance == nullptr) return;
  Instance *inst = cur_instance;
  cur_instance = nullptr;
  if (!is_instance_of(current_dag, inst)) return;  // not one of the design's: never touched
  if (!is_button_press(mode_event(call), Button1)) {
    take_highlight_off();
    return;
  }
  Treenode *owner = inst->owner;
  EditScope edit;
  delete_instance(owner, inst);
  edit.commit();
  redraw_schematic(owner, REDRAW_CLEAR);
  if (owner->first_instance == nullptr) {
    set_menu_group_sensitive(EDITOR_NEEDS_INSTANCES, False);
    disarm_mode();
  }
}

// ---- Delete Wire ----------------------------------------------------------------

void start_delete_wire_mode() {
  install_mode(Mode{.input = delete_wire_input_cb,
                    .enter = track_wire_enter_eh,
                    .leave = track_wire_leave_eh,
                    .cursor = cursor_pirate});
}

// Any event drops the highlight; a button-1 press deletes the wire, and the
// redraw after it takes the highlight with it.
void delete_wire_input_cb(Widget, XtPointer, XtPointer call) {
  if (cur_edge < 0) return;
  int e = cur_edge;
  cur_edge = -1;
  if (!is_wire_of(current_dag, e)) return;
  Graph *g = current_dag->graph;
  if (!is_button_press(mode_event(call), Button1)) {
    take_highlight_off();
    return;
  }
  EditScope edit;
  delete_wire(current_dag, e);
  edit.commit();
  // Cleared first: the wires at its ends may have become one, with its
  // width mark at the middle of the whole.
  redraw_schematic(current_dag, REDRAW_CLEAR);
  if (count_wires(g) == 0) {
    set_menu_group_sensitive(EDITOR_NEEDS_WIRES, False);
    disarm_mode();
  }
}

// ---- Delete Comment, Delete Equation ------------------------------------------------

void start_delete_text_mode(int flag) {
  append_text_and_show(msg_area_w,
                       flag == GN_COMMENT ? "Select Comment for Deletion" : "Select Equation for Deletion");
  install_mode(Mode{.input = delete_text_input_cb,
                    .input_client = int_to_client(flag),
                    .enter = track_text_enter_eh,
                    .leave = track_text_leave_eh,
                    .client = int_to_client(flag),
                    .cursor = cursor_pirate});
}

// Any event drops the highlight; a button-1 press deletes the text. Then
// the mode disarms when no text of its kind is left.
void delete_text_input_cb(Widget w, XtPointer client, XtPointer call) {
  if (cur_text_node < 0) return;
  int n = cur_text_node;
  cur_text_node = -1;
  if (!is_text_node_of(current_dag, n)) return;
  Graph *g = current_dag->graph;
  take_highlight_off();
  if (is_button_press(mode_event(call), Button1)) {
    draw_text_node(XtWindow(w), g, n, STYLE_ERASE);
    EditScope edit;
    delete_gn(g, n);
    edit.commit();
    redraw_schematic(current_dag, REDRAW_OVER);  // what the erased text covered
  }
  int flag = client_to_int(client);
  bool none_left = flag == GN_COMMENT ? count_comments(g) == 0 : count_equations(g) == 0;
  if (none_left) {
    set_menu_group_sensitive(flag == GN_COMMENT ? EDITOR_NEEDS_COMMENTS : EDITOR_NEEDS_EQUATIONS, False);
    disarm_mode();
  }
}
