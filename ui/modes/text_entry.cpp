// Entering comments and equations.
#include "ui/modes/text_entry.h"

#include <cstdint>
#include <string>

#include "db/navigation.h"
#include "db/records.h"
#include "ui/program/current_design.h"
#include "ui/program/menu_groups.h"
#include "ui/xm/dialogs.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_building.h"
#include "ui/modes/modes.h"
#include "ui/xm/x_helpers.h"
#include "edit/typed_names.h"

// The flag travels to enter_text_input_cb as the mode's client data, packed by int_to_client and
// read back by client_to_int.
void start_enter_text_mode(int flag) {
  install_mode(Mode{.input = enter_text_input_cb, .input_client = int_to_client(flag), .cursor = cursor_crosshair});
}

// Returns -1 when there is no design or no graph, which the caller checks before committing the
// edit.
int add_text_node(Treenode *dag, int kind, const char *text, double x, double y) {
  if (dag == nullptr || dag->graph == nullptr) return -1;
  Graph *g = dag->graph;
  int n = create_gn(g);
  set_gn_name(g, n, text);
  GraphNode &node = g->nodes[n];
  // The kind replaces the whole flag word, so the new node carries no other flag bits.
  node.flags = static_cast<uint32_t>(kind);
  node.x = x;
  node.y = y;
  return n;
}

void enter_text_input_cb(Widget w, XtPointer client, XtPointer call) {
  int flag = client_to_int(client);
  const XEvent *event = mode_event(call);
  if (is_button_press(event, Button1)) {
    int px = event->xbutton.x, py = event->xbutton.y;
    // Kept as the cell file will keep it; blanks alone are no text.
    std::string text = without_leading_blanks(
        show_prompt_dialog(w, flag == GN_COMMENT ? "Enter Comment Text" : "Enter New Equation"));
    if (text.empty()) return;
    // The edit is committed only after a node was made; the early return leaves the scope
    // uncommitted.
    EditScope edit;
    // Read after the prompt: its nested loop may have changed what is current.
    int n = add_text_node(current_dag, flag, text.c_str(), pixel_to_x(w, px), pixel_to_y(w, py));
    if (n < 0) return;
    edit.commit();
    draw_text_node(XtWindow(w), current_dag->graph, n, STYLE_NORMAL);
  }
  // Runs after any event, not only a press, so the menu groups can catch up with the current
  // design.
  if (current_dag == nullptr || current_dag->graph == nullptr) return;
  // Groups are only switched on here, never off.
  if (count_comments(current_dag->graph) > 0) set_menu_group_sensitive(EDITOR_NEEDS_COMMENTS, True);
  if (count_equations(current_dag->graph) > 0) set_menu_group_sensitive(EDITOR_NEEDS_EQUATIONS, True);
}
