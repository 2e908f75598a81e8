// The menu bar and the sensitivity of its menus.
#include "ui/app/menus.h"

#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/program/menu_groups.h"
#include "ui/modes/delete_modes.h"
#include "ui/xm/menu_building.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/placement.h"
#include "ui/draw/redraw.h"
#include "ui/modes/rename_resize.h"
#include "ui/modes/text_entry.h"
#include "ui/modes/view.h"
#include "ui/modes/wire_entry.h"
#include "ui/xm/x_helpers.h"

#include <initializer_list>
#include <vector>

int circuit_menu_pending = 1;
int views_menu_pending = 1;

namespace {

// One child of a pulldown: a push button with its label, its mnemonic, what
// choosing it runs (given the pressed button) and when it can be chosen; or
// a separator (no label).
struct MenuCommand {
  const char *label;
  char mnemonic;
  void (*run)(Widget pressed);
  MenuGroup group;
};

const MenuCommand SEPARATOR{nullptr, 0, nullptr, MENU_NO_GROUP};

// The "Circuit" commands get the pressed button; the others act on the
// current design.
const std::vector<MenuCommand> circuit_commands{
    {"New", 'N', circuit_new, CIRCUIT_ALWAYS},
    {"Read", 'R', circuit_read, CIRCUIT_ALWAYS},
    {"Save", 'S', [](Widget w) { circuit_save(w); }, CIRCUIT_ALWAYS},
    {"Save as", 'a', [](Widget w) { circuit_save_as(w); }, CIRCUIT_ALWAYS},
    {"Delete", 'D', circuit_delete, CIRCUIT_ALWAYS},
    SEPARATOR,
    {"Exit", 'E', circuit_exit, CIRCUIT_ALWAYS},
};

const std::vector<MenuCommand> editor_commands{
    {"Enter Cell", 'E', [](Widget) { start_enter_cell_mode(); }, EDITOR_ALWAYS},
    {"Move Cell", 'M', [](Widget) { start_move_cell_mode(); }, EDITOR_NEEDS_INSTANCES},
    {"Rotate Cell", 'R', [](Widget) { start_rotate_cell_mode(); }, EDITOR_NEEDS_INSTANCES},
    {"Copy Cell", 'C', [](Widget) { start_copy_cell_mode(); }, EDITOR_NEEDS_INSTANCES},
    {"Resize Cell", 's', [](Widget) { start_resize_cell_mode(); }, EDITOR_NEEDS_INSTANCES},
    {"Rename Cell", 'n', [](Widget) { start_rename_cell_mode(); }, EDITOR_NEEDS_INSTANCES},
    {"Delete Cell", 'D', [](Widget) { start_delete_cell_mode(); }, EDITOR_NEEDS_INSTANCES},
    SEPARATOR,
    {"Enter Wire", 'W', [](Widget) { start_enter_wire_mode(); }, EDITOR_ALWAYS},
    {"Delete Wire", 'l', [](Widget) { start_delete_wire_mode(); }, EDITOR_NEEDS_WIRES},
    SEPARATOR,
    {"Enter Comment", 't', [](Widget) { start_enter_text_mode(GN_COMMENT); }, EDITOR_ALWAYS},
    {"Delete Comment", 'o', [](Widget) { start_delete_text_mode(GN_COMMENT); }, EDITOR_NEEDS_COMMENTS},
    SEPARATOR,
    {"Enter Equation", 'q', [](Widget) { start_enter_text_mode(GN_EQUATION); }, EDITOR_ALWAYS},
    {"Delete Equation", 'u', [](Widget) { start_delete_text_mode(GN_EQUATION); }, EDITOR_NEEDS_EQUATIONS},
};

const std::vector<MenuCommand> views_commands{
    {"Zoom In", 'Z', [](Widget) { start_zoom_window_mode(); }, VIEWS_ALWAYS},
    {"Zoom Out", 'O', [](Widget) { zoom_back(current_dag); }, VIEWS_ALWAYS},
    SEPARATOR,
    {"Fit in Window", 'F', [](Widget) { zoom_fit(current_dag); }, VIEWS_ALWAYS},
    {"Scale by 2", 'S', [](Widget) { zoom_by_factor(current_dag, 2.0); }, VIEWS_ALWAYS},
    {"Scale by 1/2", 'b', [](Widget) { zoom_by_factor(current_dag, 0.5); }, VIEWS_ALWAYS},
    SEPARATOR,
    {"Redraw", 'R', [](Widget) { redraw_schematic(current_dag, REDRAW_CLEAR); }, VIEWS_ALWAYS},
};

// A pulldown of the menu bar: its title (also its path and the pulldown's
// name), the cascade button's mnemonic, its callback and its entries.
struct Menu {
  const char *title;
  char mnemonic;
  XtCallbackProc callback;
  const std::vector<MenuCommand> &commands;
};

const Menu circuit_menu{"Circuit", 'C', circuit_menu_cb, circuit_commands};
const Menu editor_menu{"Schematic Editor", 'S', schematic_menu_cb, editor_commands};
const Menu views_menu{"Views", 'V', views_menu_cb, views_commands};

// The menu bar, left to right.
const Menu *const menu_bar[] = {&circuit_menu, &editor_menu, &views_menu};

std::vector<MenuButton> buttons_of(const std::vector<MenuCommand> &commands) {
  std::vector<MenuButton> buttons;
  for (const MenuCommand &c : commands) buttons.push_back(MenuButton{c.label, c.mnemonic, c.group});
  return buttons;
}

// Runs the entry of menu whose push button the pulldown's callback names by
// its index; nothing for an index that names none.
void run_pressed(const Menu &menu, Widget pressed, XtPointer client) {
  int button = client_to_int(client);
  for (const MenuCommand &c : menu.commands) {
    if (c.label == nullptr) continue;
    if (button-- == 0) {
      c.run(pressed);
      return;
    }
  }
}

}  // namespace

Widget create_menu_bar(Widget parent, const char *name) {
  std::vector<MenuButton> titles;
  for (const Menu *m : menu_bar) titles.push_back(MenuButton{m->title, m->mnemonic, MENU_NO_GROUP});
  Widget bar = create_simple_menu_bar(parent, name, titles);
  int cascade = 0;
  for (const Menu *m : menu_bar) create_simple_pulldown(bar, m->title, cascade++, m->callback, buttons_of(m->commands));
  XtManageChild(bar);
  return bar;
}

void circuit_menu_cb(Widget w, XtPointer client, XtPointer) { run_pressed(circuit_menu, w, client); }
void schematic_menu_cb(Widget w, XtPointer client, XtPointer) { run_pressed(editor_menu, w, client); }
void views_menu_cb(Widget w, XtPointer client, XtPointer) { run_pressed(views_menu, w, client); }

void set_menu_mode_cb(int mode, void *) {
  enable_circuit_menu(mode);
  set_schematic_menu(mode);
  enable_views_menu(mode);
}

void enable_circuit_menu(int) {
  if (!circuit_menu_pending) return;
  set_menu_sensitive(circuit_menu.title, True);
  set_menu_group_sensitive(CIRCUIT_ALWAYS, True);
  circuit_menu_pending = 0;
}

void enable_views_menu(int) {
  if (!views_menu_pending) return;
  set_menu_sensitive(views_menu.title, True);
  set_menu_group_sensitive(VIEWS_ALWAYS, True);
  views_menu_pending = 0;
}

void set_schematic_menu(int mode) {
  // Its commands edit the current design: there must be one, read as a
  // schematic.
  if (mode != CB_SCHEMATIC_MADE_CURRENT || current_dag == nullptr || current_dag->graph == nullptr) {
    set_menu_sensitive(editor_menu.title, False);
    return;
  }
  set_menu_sensitive(editor_menu.title, True);
  set_menu_group_sensitive(EDITOR_ALWAYS, True);
  set_menu_group_sensitive(EDITOR_NEEDS_INSTANCES, current_dag->first_instance != nullptr ? True : False);
  const Graph *g = current_dag->graph;
  set_menu_group_sensitive(EDITOR_NEEDS_WIRES, count_wires(g) != 0 ? True : False);
  set_menu_group_sensitive(EDITOR_NEEDS_EQUATIONS, count_equations(g) != 0 ? True : False);
  set_menu_group_sensitive(EDITOR_NEEDS_COMMENTS, count_comments(g) != 0 ? True : False);
}

namespace {

// A menu that serves hierarchies: sensitive with its entries after a
// hierarchy was made current, only the title made insensitive otherwise.
void set_hierarchy_menu(int mode, const char *title, std::initializer_list<const char *> labels) {
  if (mode != CB_HIERARCHY_READ) {
    set_menu_sensitive(title, False);
    return;
  }
  set_menu_sensitive(title, True);
  for (const char *label : labels) set_menu_sensitive(menu_path(title, label).c_str(), True);
}

}  // namespace

void set_analysis_menu(int mode) { set_hierarchy_menu(mode, "Analysis", {"Logic Simulation"}); }

void set_navigation_menu(int mode) {
  set_hierarchy_menu(mode, "Navigation",
                     {"Show Hierarchy", "Show Equations", "Check Hierarchy", "Count Basic Cells", "Trace Down",
                      "Trace Up", "Trace View"});
}

void set_synthesis_menu(int mode) { set_hierarchy_menu(mode, "Synthesis", {}); }
void set_converter_menu(int mode) { set_hierarchy_menu(mode, "Converter", {}); }
void set_options_menu(int mode) { set_hierarchy_menu(mode, "Options", {}); }
