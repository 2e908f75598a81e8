// The menu bar and the sensitivity of its menus.
#include "ui/app/menus.h"

#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/modes/delete_modes.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/placement.h"
#include "ui/draw/redraw.h"
#include "ui/modes/rename_resize.h"
#include "ui/modes/text_entry.h"
#include "ui/modes/view.h"
#include "ui/modes/wire_entry.h"
#include "ui/xm/x_helpers.h"

#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include <string>
#include <vector>

int circuit_menu_pending = 1;
int views_menu_pending = 1;

namespace {

// One child of a pulldown: a push button with its mnemonic, or a separator
// (label NULL).
struct MenuEntry {
  const char *label;
  char mnemonic;
};

const MenuEntry SEPARATOR{nullptr, 0};

const std::vector<MenuEntry> circuit_entries{
    {"New", 'N'}, {"Read", 'R'}, {"Save", 'S'}, {"Save as", 'a'}, {"Delete", 'D'}, SEPARATOR, {"Exit", 'E'}};

const std::vector<MenuEntry> schematic_entries{
    {"Enter Cell", 'E'},    {"Move Cell", 'M'},      {"Rotate Cell", 'R'},    {"Copy Cell", 'C'},
    {"Resize Cell", 's'},   {"Rename Cell", 'n'},    {"Delete Cell", 'D'},    SEPARATOR,
    {"Enter Wire", 'W'},    {"Delete Wire", 'l'},    SEPARATOR,               {"Enter Comment", 't'},
    {"Delete Comment", 'o'}, SEPARATOR,              {"Enter Equation", 'q'}, {"Delete Equation", 'u'}};

const std::vector<MenuEntry> views_entries{{"Zoom In", 'Z'},      {"Zoom Out", 'O'},    SEPARATOR,
                                           {"Fit in Window", 'F'}, {"Scale by 2", 'S'}, {"Scale by 1/2", 'b'},
                                           SEPARATOR,              {"Redraw", 'R'}};

// The simple pulldown `title` posted from cascade button `cascade` of the
// bar, every child registered under "title,label" or "title,sep_<child>".
void create_pulldown(Widget bar, const char *title, int cascade, XtCallbackProc callback,
                     const std::vector<MenuEntry> &entries) {
  std::vector<XmString> labels;
  std::vector<XmButtonType> types;
  std::vector<KeySym> mnemonics;
  for (const MenuEntry &e : entries) {
    labels.push_back(e.label != nullptr ? XmStringCreateLocalized(const_cast<char *>(e.label)) : nullptr);
    types.push_back(e.label != nullptr ? XmPUSHBUTTON : XmSEPARATOR);
    mnemonics.push_back(static_cast<KeySym>(e.mnemonic));
  }
  Arg args[6];
  Cardinal n = 0;
  XtSetArg(args[n], XmNpostFromButton, cascade), n++;
  XtSetArg(args[n], XmNsimpleCallback, callback), n++;
  XtSetArg(args[n], XmNbuttonCount, static_cast<int>(entries.size())), n++;
  XtSetArg(args[n], XmNbuttons, labels.data()), n++;
  XtSetArg(args[n], XmNbuttonType, types.data()), n++;
  XtSetArg(args[n], XmNbuttonMnemonics, mnemonics.data()), n++;
  Widget pulldown = XmCreateSimplePulldownMenu(bar, const_cast<char *>(title), args, n);
  for (XmString s : labels) {
    if (s != nullptr) XmStringFree(s);
  }

  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  for (Cardinal i = 0; i < count && i < entries.size(); i++) {
    std::string path = std::string(title) + "," +
                       (entries[i].label != nullptr ? entries[i].label : "sep_" + std::to_string(i));
    add_menu_item(children[i], path.c_str());
  }
  // The pulldown stays unmanaged: its cascade button manages it when it
  // posts it (managing it here only draws the toolkit's warning that it is
  // not attached, for the first pulldown of a simple menu bar).
}


}  // namespace

Widget create_menu_bar(Widget parent, const char *name) {
  const char *titles[] = {"Circuit", "Schematic Editor", "Views"};
  const char mnemonics[] = {'C', 'S', 'V'};
  XmString labels[3];
  KeySym keys[3];
  XmButtonType types[3];
  for (int i = 0; i < 3; i++) {
    labels[i] = XmStringCreateLocalized(const_cast<char *>(titles[i]));
    keys[i] = static_cast<KeySym>(mnemonics[i]);
    types[i] = XmCASCADEBUTTON;
  }
  Arg args[4];
  Cardinal n = 0;
  XtSetArg(args[n], XmNbuttonCount, 3), n++;
  XtSetArg(args[n], XmNbuttons, labels), n++;
  XtSetArg(args[n], XmNbuttonType, types), n++;
  XtSetArg(args[n], XmNbuttonMnemonics, keys), n++;
  Widget bar = XmCreateSimpleMenuBar(parent, const_cast<char *>(name), args, n);
  for (XmString s : labels) XmStringFree(s);

  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(bar, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  for (Cardinal i = 0; i < count && i < 3; i++) add_menu_item(children[i], titles[i]);

  create_pulldown(bar, "Circuit", 0, circuit_menu_cb, circuit_entries);
  create_pulldown(bar, "Schematic Editor", 1, schematic_menu_cb, schematic_entries);
  create_pulldown(bar, "Views", 2, views_menu_cb, views_entries);
  XtManageChild(bar);
  return bar;
}

void circuit_menu_cb(Widget w, XtPointer client, XtPointer) {
  switch (client_to_int(client)) {
    case 0: circuit_new(w); break;
    case 1: circuit_read(w); break;
    case 2: circuit_save(w); break;
    case 3: circuit_save_as(w); break;
    case 4: circuit_delete(w); break;
    case 5: circuit_exit(w); break;
    default: break;
  }
}

void schematic_menu_cb(Widget, XtPointer client, XtPointer) {
  switch (client_to_int(client)) {
    case 0: start_enter_cell_mode(); break;
    case 1: start_move_cell_mode(); break;
    case 2: start_rotate_cell_mode(); break;
    case 3: start_copy_cell_mode(); break;
    case 4: start_resize_cell_mode(); break;
    case 5: start_rename_cell_mode(); break;
    case 6: start_delete_cell_mode(); break;
    case 7: start_enter_wire_mode(); break;
    case 8: start_delete_wire_mode(); break;
    case 9: start_enter_text_mode(GN_COMMENT); break;
    case 10: start_delete_text_mode(GN_COMMENT); break;
    case 11: start_enter_text_mode(GN_EQUATION); break;
    case 12: start_delete_text_mode(GN_EQUATION); break;
    default: break;
  }
}

void views_menu_cb(Widget, XtPointer client, XtPointer) {
  switch (client_to_int(client)) {
    case 0: start_zoom_window_mode(); break;
    case 1: zoom_back(current_dag); break;
    case 2: zoom_fit(current_dag); break;
    case 3: zoom_by_factor(current_dag, 2.0); break;
    case 4: zoom_by_factor(current_dag, 0.5); break;
    case 5: redraw_schematic(current_dag, REDRAW_CLEAR); break;
    default: break;
  }
}

void set_menu_mode_cb(int mode, void *) {
  enable_circuit_menu(mode);
  set_schematic_menu(mode);
  enable_views_menu(mode);
}

void enable_circuit_menu(int) {
  if (!circuit_menu_pending) return;
  for (const char *path : {"Circuit", "Circuit,New", "Circuit,Read", "Circuit,Save", "Circuit,Save as",
                           "Circuit,Delete", "Circuit,Exit"}) {
    set_menu_sensitive(path, True);
  }
  circuit_menu_pending = 0;
}

void enable_views_menu(int) {
  if (!views_menu_pending) return;
  for (const char *path : {"Views", "Views,Zoom Out", "Views,Zoom In", "Views,Fit in Window", "Views,Scale by 2",
                           "Views,Scale by 1/2", "Views,Redraw"}) {
    set_menu_sensitive(path, True);
  }
  views_menu_pending = 0;
}

void set_schematic_menu(int mode) {
  // Its commands edit the current design: there must be one, read as a
  // schematic.
  if (mode != CB_SCHEMATIC_MADE_CURRENT || current_dag == nullptr || current_dag->graph == nullptr) {
    set_menu_sensitive("Schematic Editor", False);
    return;
  }
  set_menu_sensitive("Schematic Editor", True);
  for (const char *path : {"Schematic Editor,Enter Cell", "Schematic Editor,Enter Wire",
                           "Schematic Editor,Enter Equation", "Schematic Editor,Enter Comment"}) {
    set_menu_sensitive(path, True);
  }
  Boolean has_instances = current_dag->first_instance != nullptr ? True : False;
  for (const char *path : {"Schematic Editor,Move Cell", "Schematic Editor,Rotate Cell", "Schematic Editor,Copy Cell",
                           "Schematic Editor,Resize Cell", "Schematic Editor,Rename Cell",
                           "Schematic Editor,Delete Cell"}) {
    set_menu_sensitive(path, has_instances);
  }
  const Graph *g = current_dag->graph;
  set_menu_sensitive("Schematic Editor,Delete Wire", count_wires(g) != 0 ? True : False);
  set_menu_sensitive("Schematic Editor,Delete Equation", count_equations(g) != 0 ? True : False);
  set_menu_sensitive("Schematic Editor,Delete Comment", count_comments(g) != 0 ? True : False);
}

namespace {

// A menu that serves hierarchies: sensitive with its entries after a
// hierarchy was made current, only the title made insensitive otherwise.
void set_hierarchy_menu(int mode, const char *title, std::initializer_list<const char *> entries) {
  if (mode != CB_HIERARCHY_READ) {
    set_menu_sensitive(title, False);
    return;
  }
  set_menu_sensitive(title, True);
  for (const char *path : entries) set_menu_sensitive(path, True);
}

}  // namespace

void set_analysis_menu(int mode) { set_hierarchy_menu(mode, "Analysis", {"Analysis,Logic Simulation"}); }

void set_navigation_menu(int mode) {
  set_hierarchy_menu(mode, "Navigation",
                     {"Navigation,Show Hierarchy", "Navigation,Show Equations", "Navigation,Check Hierarchy",
                      "Navigation,Count Basic Cells", "Navigation,Trace Down", "Navigation,Trace Up",
                      "Navigation,Trace View"});
}

void set_synthesis_menu(int mode) { set_hierarchy_menu(mode, "Synthesis", {}); }
void set_converter_menu(int mode) { set_hierarchy_menu(mode, "Converter", {}); }
void set_options_menu(int mode) { set_hierarchy_menu(mode, "Options", {}); }
