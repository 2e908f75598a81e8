// The "Circuit" commands, the dag dialog and the delete dialog.
#include "ui/dialogs/circuit.h"

#include "base/format.h"
#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/loader.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "lang/parse.h"
#include "ui/xm/busy_indicator.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialog_layout.h"
#include "ui/xm/dialogs.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/xm/x_helpers.h"
#include "ui/dialogs/name_refusal.h"
#include "edit/schematic_file.h"
#include "edit/typed_names.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/List.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

Widget dag_dialog_shell = nullptr;
Widget dag_delete_dialog_shell = nullptr;
Pixmap dag_preview_pixmap = 0;

namespace {

// ---- helpers ------------------------------------------------------------------

// DAGDIR for the dialogs' titles.
std::string dag_dir_text() {
  const char *dir = library_dir(LIB_DAG);
  return dir != nullptr ? dir : "(DAGDIR undefined)";
}

// Typed widths are checked against the parameters of the schematic being
// edited, which a kind-2 parse of its name leaves behind: parse it again
// wherever another name's parse may have replaced them.
void keep_design_params() {
  // An unnamed schematic has no parameters, as a plain name has none (the
  // empty text itself is no schematic name and would be reported).
  const char *name = current_dag != nullptr ? current_dag->name : "";
  parse_string(name[0] != '\0' ? name : "unnamed", PARSE_SCHEMATIC_PARAMS);
}

void show_error(Widget w, const std::string &text) { show_msg_dialog(w, XmDIALOG_ERROR, text.c_str()); }

// A design read with its whole hierarchy is not what the library holds:
// refuses to write it, with a message. True when refused.
bool refuse_hierarchy(Widget w) {
  if (!current_dag_is_hierarchy) return false;
  show_error(w, format("\"%s\" was read as a Hierarchy (expanded and solved)\n"
                       "and is not saved over the cell files of the library.\n"
                       "Read it as a Schematic to change and save it.\n",
                       current_dag->name));
  return true;
}

// Writes the current design into the library. A write that failed or went
// to the "/tmp" fallback is reported and leaves the modified mark set.
bool store_current_design(Widget w) {
  take_back_edits_under_way();
  RootFile where;
  if (save_schematic(current_dag, &current_dag_file, &where) == 1) {
    dag_modified = 0;
    return true;
  }
  if (where.in_library) {
    // The new file is in place, but its directory could not be synced.
    show_error(w, format("\"%s\" was written to %s,\n"
                         "but it may not survive a crash (see the messages).\n"
                         "It stays marked as changed.\n",
                         current_dag->name, current_dag_file.path.c_str()));
    return false;
  }
  if (where.changed_meanwhile) {
    show_error(w, format("\"%s\" was not saved: its file %s\n"
                         "changed while it was being saved and is left as it is now.\n"
                         "It stays marked as changed.\n",
                         current_dag->name, schematic_file_path(current_dag->name).c_str()));
    return false;
  }
  // The copy's name is told: under a name taken, it is not the cell's.
  const std::string copy = where.copy.empty() ? "No copy was made" : "A copy was written to " + where.copy;
  show_error(w, format("\"%s\" was not saved in %s:\n"
                       "its cell file there is unchanged (see the messages).\n"
                       "%s. It stays marked as changed.\n",
                       current_dag->name, dag_dir_text().c_str(), copy.c_str()));
  return false;
}

// Asks before a save of the current design under the name writes over a
// file the designer may not mean to lose: another cell's file, or its own
// file changed on disk since the editor read or wrote it. The answer
// (ANSWER_YES when there was nothing to ask).
int ask_before_replacing(Widget w, const char *name) {
  switch (save_question(current_dag_file, name)) {
    case SAVE_REPLACES_CHANGED:
      return show_yesno_dialog(w, format("The File %s\nchanged since it was read or saved. Replace it?\n",
                                         schematic_file_path(name).c_str())
                                      .c_str());
    case SAVE_REPLACES_OTHER_CELL:
      return show_yesno_dialog(w, format("The library holds a Cell \"%s\" already.\nReplace its file?\n", name).c_str());
    case SAVE_ASKS_NOTHING: break;
  }
  return ANSWER_YES;
}

// The base of a name: its text up to the first "[".
std::string base_of(const char *name) { return std::string(name, std::strcspn(name, "[")); }

// ---- preview ------------------------------------------------------------------

// Reads the selected cell, draws it into the preview pixmap and shows that;
// the cell is freed again. A cell that cannot be read leaves the preview
// black.
void draw_preview(Widget list, Widget preview) {
  std::string name = first_selected_item(list);
  if (name.empty() || !XtIsRealized(preview)) return;
  Treenode *dag = read_dag(name.c_str(), READ_SCHEMATIC);
  if (dag != nullptr) dissolve_crossings(dag);

  Display *dpy = XtDisplay(preview);
  Dimension width = 0, height = 0;
  XtVaGetValues(preview, XmNwidth, &width, XmNheight, &height, nullptr);
  if (dag_preview_pixmap != 0) free_drawable_pixmap(dpy, dag_preview_pixmap);
  dag_preview_pixmap = 0;
  if (width > 0 && height > 0) {
    dag_preview_pixmap = XCreatePixmap(dpy, XtWindow(preview), width, height,
                                       static_cast<unsigned>(DefaultDepthOfScreen(XtScreen(preview))));
    XSetForeground(dpy, draw_gc, color_black.pixel);
    XSetFunction(dpy, draw_gc, GXcopy);
    XFillRectangle(dpy, dag_preview_pixmap, draw_gc, 0, 0, width, height);
    if (dag != nullptr) draw_schematic(dag_preview_pixmap, dag);
    XCopyArea(dpy, dag_preview_pixmap, XtWindow(preview), draw_gc, 0, 0, width, height, 0, 0);
  }
  if (dag != nullptr) free_dag(dag);
}

// ---- the dialogs -------------------------------------------------------------

// The dag dialog's list.
Widget dag_list_w = nullptr;

// The scrolled list "dag_list" of the cells of DAGDIR, read now.
Widget create_dag_list(Widget form) {
  NameEntry *names = get_dag_list(1);
  Widget list = create_name_list(form, "dag_list", names, 20);
  free_name_list(names);
  return list;
}

// Beside a dag dialog's list in the room across the screen: its scroll bar
// and frame, and in the dag dialog the preview.
const long LIST_FRAME = 60;
const long PREVIEW_WIDTH = 500;

void build_dag_dialog(Widget w) {
  DialogLayout d = create_dialog_layout(w, "dag_dialog", "dag_dialog_label", ("Dags in " + dag_dir_text()).c_str());
  Widget list = create_dag_list(d.form);
  limit_list_width(list, dialog_text_room(w) - LIST_FRAME - PREVIEW_WIDTH);
  XtVaSetValues(XtParent(list), XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
                XmNbottomAttachment, XmATTACH_FORM, nullptr);
  Widget frame = XtVaCreateManagedWidget(
      "dag_frame", xmFrameWidgetClass, d.form, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
      XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
      XtParent(list), XmNshadowType, XmSHADOW_IN, nullptr);
  Widget preview = XtVaCreateManagedWidget("dag_preview", xmDrawingAreaWidgetClass, frame, XmNwidth, PREVIEW_WIDTH,
                                           XmNheight, 300, XmNbackground, color_black.pixel, nullptr);
  XtAddCallback(preview, XmNexposeCallback, dag_preview_expose_cb, list);
  for (const char *reason : {XmNbrowseSelectionCallback, XmNdefaultActionCallback, XmNsingleSelectionCallback}) {
    XtAddCallback(list, reason, dag_list_select_cb, preview);
  }
  XtManageChild(list);
  XtManageChild(d.form);
  create_dialog_action_form(d.pane, {{"Schematic", dag_dialog_load_cb, list, false, true},
                                     {"Hierarchy", dag_dialog_load_cb, list, true, true},
                                     {"Cancel", dialog_cancel_cb, d.shell, false, true},
                                     {"Help", nullptr, nullptr, false, false}});
  dag_dialog_shell = d.shell;
  dag_list_w = list;
}

void build_dag_delete_dialog(Widget w) {
  DialogLayout d =
      create_dialog_layout(w, "dag_dialog", "dag_dialog_label", ("--- Dags in " + dag_dir_text() + " ---").c_str());
  Widget list = create_dag_list(d.form);
  limit_list_width(list, dialog_text_room(w) - LIST_FRAME);
  XtVaSetValues(XtParent(list), XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM,
                XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
  XtManageChild(list);
  XtManageChild(d.form);
  // "Ok" deletes nothing: no cell file is ever removed from here.
  create_dialog_action_form(d.pane, {{"Ok", nullptr, nullptr, false, true},
                                     {"Cancel", dialog_cancel_cb, d.shell, true, true},
                                     {"Help", nullptr, nullptr, false, false}});
  dag_delete_dialog_shell = d.shell;
}

// The name to read as a hierarchy: the selected one, or for a cell with
// formal parameters the one the designer's values make. Empty when the
// designer gave none, or values that are not constant (after a message).
std::string hierarchy_name(Widget w, const std::string &selected) {
  if (parse_nidents == 0) return selected;
  // The prompt's nested loop may parse other names (the preview): keep
  // what this parse found.
  std::string base = parse_base_name2 != nullptr ? parse_base_name2 : "";
  // Blanks at the ends are no part of the values; blanks alone are none.
  std::string answer = without_outer_blanks(
      show_prompt_dialog(w, format("Enter Parameter Values for \"%s\"", selected.c_str()).c_str()));
  if (answer.empty()) return "";
  if (!parse_string(answer.c_str(), PARSE_FIXED_NAME)) {
    std::printf("! Error !   Parameters must be constant\n");
    return "";
  }
  if (parse_base_name2 != nullptr) return selected;
  return answer[0] == '[' ? base + answer : base + "[" + answer + "]";
}

// The dialog stays up while the designer edits on: a load from it asks
// about unsaved changes when it comes, not only when the dialog opened.
// Asked before the read, so that "Yes" saves first and a read of the same
// cell finds the saved file; a read that fails afterwards loses nothing.
// False (Cancel, or a save that failed) leaves design and dialog as they were.
bool ask_before_load(Widget w) {
  if (ask_save_changes(w)) return true;
  keep_design_params();
  return false;
}

// Reads name as a hierarchy inside a busy period; NULL when it failed.
Treenode *read_hierarchy(const std::string &name) {
  start_busy_indicator(draw_area_w);
  std::printf("Reading Circuit Description of \"%s\"\n", name.c_str());
  Treenode *dag = read_dag(name.c_str(), READ_HIERARCHY);
  if (dag != nullptr) {
    std::printf("Circuit \"%s\" loaded,     Total Data Size: %ld Bytes\n", name.c_str(),
                get_dag_statistics(dag, 0));
  }
  std::fflush(stdout);
  stop_busy_indicator(draw_area_w);
  return dag;
}

}  // namespace

// ---- commands -------------------------------------------------------------------

void circuit_new(Widget w) {
  if (!ask_save_changes(w)) return;
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_NONE);
  keep_design_params();
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_SCHEMATIC_MADE_CURRENT);
}

void circuit_read(Widget w) {
  if (ask_save_changes(w)) show_dag_dialog(w);
}

bool circuit_save(Widget w) {
  if (current_dag == nullptr) {
    std::printf("Save: there is no design to save\n");
    return false;
  }
  if (refuse_hierarchy(w)) return false;
  if (current_dag->name[0] == '\0') return circuit_save_as(w);
  if (ask_before_replacing(w, current_dag->name) != ANSWER_YES) {
    keep_design_params();
    return false;
  }
  return store_current_design(w);
}

bool circuit_save_as(Widget w) {
  if (current_dag == nullptr) {
    std::printf("Save as: there is no design to save\n");
    return false;
  }
  if (refuse_hierarchy(w)) return false;
  std::string label = current_dag->name[0] == '\0' ? std::string("Enter Name for New Schematic")
                                                   : format("Enter New Name for %s", current_dag->name);
  std::string name;
  for (;;) {
    name = without_outer_blanks(show_prompt_dialog(w, label.c_str()));
    if (name.empty()) {  // Cancel, or blanks alone
      keep_design_params();
      return false;
    }
    if (!check_new_name(w, name.c_str())) continue;
    // "No" asks for another name.
    int answer = ask_before_replacing(w, name.c_str());
    if (answer == ANSWER_YES) break;
    if (answer == ANSWER_CANCEL) {
      keep_design_params();
      return false;
    }
  }
  std::snprintf(current_dag->name, sizeof current_dag->name, "%s", name.c_str());
  // A name with formal parameters makes a parameterised schematic, as for a
  // new cell; this parse also leaves the name's parameters for typed widths.
  keep_design_params();
  current_dag->type = parse_nidents > 0 ? TN_PARAMETERISED : TN_SCHEMATIC;
  bool saved = store_current_design(w);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  return saved;
}

void circuit_delete(Widget w) { show_dag_delete_dialog(w); }

void circuit_exit(Widget w) {
  if (ask_save_changes(w)) vorna_exit();
}

int ask_save_changes(Widget w) {
  if (current_dag == nullptr || !dag_modified) return 1;
  std::string question =
      current_dag->name[0] == '\0' ? std::string("Save Changes ?") : format("Save Changes to %s\n", current_dag->name);
  switch (show_yesno_dialog(w, question.c_str())) {
    case ANSWER_YES: return circuit_save(w) ? 1 : 0;
    case ANSWER_NO: return 1;
    default: return 0;
  }
}

void show_dag_dialog(Widget w) {
  if (dag_dialog_shell == nullptr) build_dag_dialog(w);
  show_dialog(dag_dialog_shell);
  // The keys choose from the list first.
  XmProcessTraversal(dag_list_w, XmTRAVERSE_CURRENT);
}

void show_dag_delete_dialog(Widget w) {
  if (dag_delete_dialog_shell == nullptr) build_dag_delete_dialog(w);
  show_dialog(dag_delete_dialog_shell);
}

void dialog_cancel_cb(Widget, XtPointer client, XtPointer) { XtPopdown(static_cast<Widget>(client)); }

void dag_dialog_load_cb(Widget w, XtPointer client, XtPointer) {
  auto list = static_cast<Widget>(client);
  spawn_busy_indicator(draw_area_w);
  bool hierarchy = std::strcmp(XtName(w), "Schematic") != 0;
  std::string selected = first_selected_item(list);
  if (selected.empty()) return;
  parse_string(selected.c_str(), PARSE_SCHEMATIC_PARAMS);

  Treenode *dag = nullptr;
  SchematicFile file;
  if (!hierarchy) {
    if (!ask_before_load(w)) return;
    std::printf("Reading Schematic \"%s\"\n", selected.c_str());
    dag = read_schematic_to_edit(selected.c_str(), &file);
    if (dag != nullptr) dissolve_crossings(dag);
  } else {
    std::string name = hierarchy_name(w, selected);
    if (name.empty()) {
      keep_design_params();
      return;
    }
    if (!ask_before_load(w)) return;
    dag = read_hierarchy(name);
  }
  if (dag == nullptr) {
    // The design shown stays, with its parameters; the dialog stays up.
    keep_design_params();
    return;
  }
  set_current_design(dag, hierarchy ? LOADED_HIERARCHY : LOADED_SCHEMATIC,
                     hierarchy ? CB_HIERARCHY_READ : CB_SCHEMATIC_MADE_CURRENT, file);
  if (!hierarchy) keep_design_params();
  redraw_schematic(current_dag, REDRAW_CLEAR);
  if (dag_dialog_shell != nullptr) XtPopdown(dag_dialog_shell);
}

void dag_preview_expose_cb(Widget w, XtPointer client, XtPointer) { draw_preview(static_cast<Widget>(client), w); }

void dag_list_select_cb(Widget w, XtPointer client, XtPointer) { draw_preview(w, static_cast<Widget>(client)); }

// ---- name checks ---------------------------------------------------------------

int check_new_name(Widget w, const char *name) {
  if (refuse_typed_name(w, name, PARSE_SCHEMATIC_PARAMS)) return 0;
  // The basic cells' names, read once like the cell dialog does.
  if (cell_name_list == nullptr) read_basic_lib();
  if (find_in_name_list(name, 1) != nullptr) {
    show_error(w, format("New Name \"%s\" is Name of Basic Cell\n", name));
    return 0;
  }
  if (!parse_string(name, PARSE_SCHEMATIC_PARAMS)) {
    show_error(w, format("New Name \"%s\" is syntactical incorrect\n", name));
    return 0;
  }
  if (!legal_cell_name(name)) {
    show_error(w, format("New Name \"%s\" cannot be the Name of a Cell File\n", name));
    return 0;
  }
  NameEntry *list = get_dag_list(1);
  int ok = list == nullptr ? 1 : check_name_parameters(w, list, name);
  free_name_list(list);
  return ok;
}

int check_name_parameters(Widget w, const NameEntry *list, const char *name) {
  // The new name's parameter codes, which parsing the entries leaves alone;
  // copied, since the message dialog's loop may parse.
  std::vector<std::string> codes;
  for (int i = 0; i < param_nindex; i++) codes.emplace_back(param_index_exprs[i] != nullptr ? param_index_exprs[i] : "");
  std::string base = base_of(name);
  for (const NameEntry *e = list; e != nullptr; e = e->next) {
    if (base_of(e->name) != base) continue;
    parse_string(e->name, PARSE_SCHEMATIC_NAME);
    if (static_cast<int>(codes.size()) != parse_nindex) {
      show_error(w, format("New Name \"%s\" has illegal Number of Parameters (c.f. %s)\n", name, e->name));
      return 0;
    }
    bool all_match = !codes.empty();
    for (size_t i = 0; i < codes.size() && all_match; i++) {
      const char *theirs = parse_index[i] != nullptr ? parse_index[i] : "";
      all_match = !codes[i].empty() && codes[i][0] == theirs[0] && (codes[i][0] != '#' || codes[i] == theirs);
    }
    if (all_match) {
      show_error(w, format("New Name \"%s\" is Redefiniton of %s\n", name, e->name));
      return 0;
    }
  }
  return 1;
}
