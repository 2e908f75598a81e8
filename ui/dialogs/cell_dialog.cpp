// The cell selection dialog.
#include "ui/dialogs/cell_dialog.h"

#include "db/library.h"
#include "lang/parse.h"
#include "ui/xm/dialog_layout.h"
#include "ui/xm/dialogs.h"
#include "ui/xm/x_helpers.h"
#include "ui/dialogs/name_refusal.h"
#include "edit/typed_names.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <string>

Widget cell_dialog_shell = nullptr;
int cell_kind = 0;
Widget cell_list_w = nullptr;

namespace {

CellDialogActions actions_of_mode;  // show_cell_dialog

// Keeps a column no wider than its share of the screen: a list whose names
// are wider than that is made as wide as the share and scrolls them
// sideways, and the column keeps that width. The row-column gives its
// children the width they ask for, so it is the column that is held.
void limit_column_width(Widget column, Widget list) {
  const long column_frame = 60;  // the list's scroll bar, frame and margins
  const long room = (dialog_text_room(column) - 3 * column_frame) / 3;
  XtWidgetGeometry list_wants{};
  XtQueryGeometry(list, nullptr, &list_wants);
  if (list_wants.width <= room) return;
  // Held once already: the column keeps its width.
  Boolean resizes = True;
  XtVaGetValues(column, XmNresizeWidth, &resizes, nullptr);
  if (resizes) {
    XtWidgetGeometry column_wants{};
    XtQueryGeometry(column, nullptr, &column_wants);
    long frame = std::max(0L, static_cast<long>(column_wants.width) - list_wants.width);
    XtVaSetValues(column, XmNresizeWidth, False, XmNwidth, static_cast<Dimension>(frame + room), nullptr);
  }
  XtVaSetValues(list, XmNwidth, static_cast<Dimension>(room), nullptr);
}

// One column: a row-column "<name>" with the label and the scrolled list
// of the names; the list calls cell_list_select_cb with the kind.
Widget create_cell_column(Widget form, const char *name, const char *label_name, const char *label,
                          const char *list_name, const NameEntry *names, int kind) {
  Widget column = XtVaCreateWidget(name, xmRowColumnWidgetClass, form, nullptr);
  Widget title = XtVaCreateManagedWidget(label_name, xmLabelWidgetClass, column, nullptr);
  set_string_resource(title, XmNlabelString, label);
  Widget list = create_name_list(column, list_name, names, 10);  // see limit_column_width
  for (const char *reason : {XmNsingleSelectionCallback, XmNdefaultActionCallback, XmNbrowseSelectionCallback}) {
    XtAddCallback(list, reason, cell_list_select_cb, int_to_client(kind));
  }
  XtManageChild(list);
  limit_column_width(column, list);
  XtManageChild(column);
  return column;
}

void build_cell_dialog(Widget w) {
  // Each list is read once, when the dialog is first built.
  if (cell_name_list == nullptr) read_basic_lib();
  if (dag_name_list == nullptr) read_dag_dir();
  if (parcell_list == nullptr) read_parcell_lib();

  DialogLayout d = create_dialog_layout(w, "cell_dialog", "cell_label", "Cell Selection Menu");
  Widget basics = create_cell_column(d.form, "cell_dialog_basics", "basic_label", "Basic Cells", "basic_list",
                                     cell_name_list, CELL_KIND_BASIC);
  XtVaSetValues(basics, XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                XmATTACH_FORM, nullptr);
  XtVaCreateManagedWidget("cell_sep", xmSeparatorWidgetClass, d.form, nullptr);
  Widget macros = create_cell_column(d.form, "cell_dialog_macros", "macro_label", "Macro Cells", "macro_list",
                                     dag_name_list, CELL_KIND_MACRO);
  XtVaSetValues(macros, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
                XmATTACH_WIDGET, XmNleftWidget, basics, nullptr);
  XtVaCreateManagedWidget("cell_sep", xmSeparatorWidgetClass, d.form, nullptr);
  Widget parcells = create_cell_column(d.form, "cell_dialog_parcls", "parcl_label", "Parameterized Cells",
                                       "parcl_list", parcell_list, CELL_KIND_PARCELL);
  XtVaSetValues(parcells, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, macros, nullptr);
  XtManageChild(d.form);
  create_dialog_action_form(d.pane, {{"Close", cell_dialog_button_cb, int_to_client(CELL_DIALOG_CLOSE), false, true},
                                     {"Help", cell_dialog_button_cb, int_to_client(CELL_DIALOG_HELP), true, true}});
  // Closing the window through the window manager is "Close": the dialog
  // is kept and Enter Cell ends with it.
  Atom wm_delete = XmInternAtom(XtDisplay(d.shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(d.shell, wm_delete, cell_dialog_button_cb, int_to_client(CELL_DIALOG_CLOSE));
  cell_dialog_shell = d.shell;
}

}  // namespace

std::string ask_new_parcell_name(Widget w) {
  std::string name = without_outer_blanks(show_prompt_dialog(w, "Enter New Name for Parameterized Cell"));
  if (name.empty()) return "";
  return refuse_typed_name(w, name, PARSE_SCHEMATIC_PARAMS) ? "" : name;
}

void show_cell_dialog(Widget w, const CellDialogActions &actions) {
  actions_of_mode = actions;
  if (cell_dialog_shell == nullptr) build_cell_dialog(w);
  show_dialog(cell_dialog_shell);
}

void cell_list_select_cb(Widget w, XtPointer client, XtPointer) {
  cell_kind = client_to_int(client);
  cell_list_w = w;
  if (cell_kind != CELL_KIND_PARCELL) return;
  std::string name = first_selected_item(w);
  if (name == NEW_CELL_ENTRY) name = ask_new_parcell_name(w);
  if (name.empty()) {
    cell_list_w = nullptr;
    return;
  }
  // The entry of that name becomes the selection, a new name added at the
  // end; the callbacks are not called again. Left on "--- New Cell ---",
  // the selection would name no cell to place.
  XmString item = XmStringCreateLocalized(const_cast<char *>(name.c_str()));
  if (!XmListItemExists(w, item)) {
    XmListAddItemUnselected(w, item, 0);
    limit_column_width(XtParent(XtParent(w)), w);
  }
  XmListSelectItem(w, item, False);
  XmStringFree(item);
}

void cell_dialog_button_cb(Widget, XtPointer client, XtPointer) {
  switch (client_to_int(client)) {
    case CELL_DIALOG_CLOSE:
      if (actions_of_mode.close != nullptr) actions_of_mode.close();
      XtPopdown(cell_dialog_shell);
      break;
    case CELL_DIALOG_OK:
      XtPopdown(cell_dialog_shell);
      if (actions_of_mode.place != nullptr) actions_of_mode.place();
      break;
    case CELL_DIALOG_APPLY:
      if (actions_of_mode.place != nullptr) actions_of_mode.place();
      break;
    default: break;  // "Help" and any other code
  }
}
