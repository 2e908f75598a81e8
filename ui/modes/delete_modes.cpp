// The delete modes.
#include "ui/modes/delete_modes.h"

#include <cstdint>
#include <functional>

#include "db/instance_edits.h"
#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "ui/program/current_design.h"
#include "ui/program/menu_groups.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_building.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/xm/x_helpers.h"

namespace {

// The one way of every delete mode, for the item highlighted: any event but
// a button-1 press takes the highlight off; a press deletes the item
// (`remove`, one edit) and the canvas is redrawn cleared, which takes the
// highlight with it (and a width mark of two wires that became one). When
// the schematic has no item of the kind left (`none_left`), the mode's
// menu group goes insensitive and the mode disarms.
void delete_on_press(XtPointer call, const std::function<void()> &remove, const std::function<bool()> &none_left,
                     MenuGroup group) {
  if (!is_button_press(mode_event(call), Button1)) {
    take_highlight_off();
    return;
  }
  EditScope edit;
  remove();
  edit.commit();
  redraw_schematic(current_dag, REDRAW_CLEAR);
  if (none_left()) {
    set_menu_group_sensitive(group, False);
    disarm_mode();
  }
}

}  // namespace

// ---- Delete Cell --------------------------------------------------------------

void start_delete_cell_mode() {
  install_mode(Mode{.input = delete_cell_input_cb,
                    .enter = track_instance_enter_eh,
                    .leave = track_instance_leave_eh,
                    .cursor = cursor_pirate});
}

void delete_cell_input_cb(Widget, XtPointer, XtPointer call) {
  if (cur_instance == nullptr) return;
  Instance *inst = cur_instance;
  cur_instance = nullptr;
  if (!is_instance_of(current_dag, inst)) return;  // not one of the design's: never touched
  Treenode *owner = inst->owner;
  delete_on_press(
      call, [&] { delete_instance(owner, inst); }, [&] { return owner->first_instance == nullptr; },
      EDITOR_NEEDS_INSTANCES);
}

// ---- Delete Wire ----------------------------------------------------------------

void start_delete_wire_mode() {
  install_mode(Mode{.input = delete_wire_input_cb,
                    .enter = track_wire_enter_eh,
                    .leave = track_wire_leave_eh,
                    .cursor = cursor_pirate});
}

void delete_wire_input_cb(Widget, XtPointer, XtPointer call) {
  if (cur_edge < 0) return;
  int e = cur_edge;
  cur_edge = -1;
  if (!is_wire_of(current_dag, e)) return;
  Graph *g = current_dag->graph;
  delete_on_press(
      call, [&] { delete_wire(current_dag, e); }, [&] { return count_wires(g) == 0; }, EDITOR_NEEDS_WIRES);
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

void delete_text_input_cb(Widget, XtPointer client, XtPointer call) {
  if (cur_text_node < 0) return;
  int n = cur_text_node;
  cur_text_node = -1;
  if (!is_text_node_of(current_dag, n)) return;
  Graph *g = current_dag->graph;
  bool comment = client_to_int(client) == GN_COMMENT;
  delete_on_press(
      call, [&] { delete_gn(g, n); },
      [&] { return comment ? count_comments(g) == 0 : count_equations(g) == 0; },
      comment ? EDITOR_NEEDS_COMMENTS : EDITOR_NEEDS_EQUATIONS);
}
