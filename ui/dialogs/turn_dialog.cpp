// The turn dialog of Rotate Cell.
#include "ui/dialogs/turn_dialog.h"

#include "ui/xm/dialog_layout.h"
#include "ui/xm/x_helpers.h"

#include <Xm/Form.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleBG.h>
#include <Xm/Xm.h>

#include <cstdint>

// Checked by show_turn_dialog, so the widgets are built on the first call only; the button_cb
// passed to any later call is not attached to anything.
Widget turn_dialog_shell = nullptr;
// Null until the dialog is built, so set_turn_dialog_orientation can run before that and then only
// changes chosen_orientation.
Widget turn_toggles[8] = {};
const char *const turn_names[8] = {"No Turn",         "Right Turn",           "Half Turn",     "Left Turn",
                                   "Horizontal Flip", "Left Horizontal Flip", "Vertical Flip", "Left Vertical Flip"};
int chosen_orientation = 0;

namespace {


void build_turn_dialog(Widget w, XtCallbackProc button_cb) {
  DialogLayout d = create_dialog_pane(w, "turn_dialog", "turn_dialog_label", "Cell Orientation");
  // Two columns: the four turns, then the four flips.
  Widget rc = XtVaCreateWidget("turn_rc", xmRowColumnWidgetClass, d.pane, XmNnumColumns, 2, XmNpacking,
                               XmPACK_COLUMN, XmNorientation, XmVERTICAL, XmNradioAlwaysOne, True,
                               XmNradioBehavior, True, nullptr);
  // The toggle index is the orientation, and each name in turn_names serves as its widget name.
  // Both arm and disarm store i, so chosen_orientation follows the toggle being pressed without
  // waiting for its value change.
  for (int i = 0; i < 8; i++) {
    turn_toggles[i] = XtVaCreateManagedWidget(turn_names[i], xmToggleButtonGadgetClass, rc, nullptr);
    XtAddCallback(turn_toggles[i], XmNarmCallback, turn_toggle_arm_cb, int_to_client(i));
    XtAddCallback(turn_toggles[i], XmNdisarmCallback, turn_toggle_arm_cb, int_to_client(i));
  }
  XtManageChild(rc);
  // With a fraction base of 3, button b spans positions 2b to 2b+1: "Ok" fills 0..1 and "Cancel"
  // fills 2..3, with the middle third left empty.
  Widget form = XtVaCreateWidget("turn_form", xmFormWidgetClass, d.pane, XmNfractionBase, 3, nullptr);
  Widget cancel = nullptr;
  for (int b = 0; b < 2; b++) {
    Widget button = XtVaCreateManagedWidget(
        b == 0 ? "Ok" : "Cancel", xmPushButtonGadgetClass, form, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 2 * b,
        XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, 2 * b + 1, XmNshowAsDefault, 0,
        XmNdefaultButtonShadowThickness, 1, nullptr);
    XtAddCallback(button, XmNactivateCallback, button_cb, int_to_client(b == 0 ? TURN_DIALOG_OK : TURN_DIALOG_CANCEL));
    // After the loop this holds the last button made, "Cancel", whose height then fixes the height
    // of the button row.
    cancel = button;
  }
  XtManageChild(form);
  // The button row keeps its height in the pane.
  Dimension h = 0;
  XtVaGetValues(cancel, XmNheight, &h, nullptr);
  XtVaSetValues(form, XmNpaneMinimum, h, XmNpaneMaximum, h, nullptr);
  XtManageChild(d.pane);
  // The shell is stored only once every child exists, so a non-null shell means a complete dialog.
  turn_dialog_shell = d.shell;
}

}  // namespace

void show_turn_dialog(Widget w, XtCallbackProc button_cb) {
  if (turn_dialog_shell == nullptr) build_turn_dialog(w, button_cb);
  show_dialog(turn_dialog_shell);
}

// Every toggle is set or cleared explicitly. An orientation outside 0..7 clears all eight toggles
// but is still stored as chosen.
void set_turn_dialog_orientation(int orientation) {
  for (int i = 0; i < 8; i++) {
    if (turn_toggles[i] != nullptr) XtVaSetValues(turn_toggles[i], XmNset, i == orientation, nullptr);
  }
  chosen_orientation = orientation;
}

void turn_toggle_arm_cb(Widget, XtPointer client, XtPointer) {
  chosen_orientation = client_to_int(client);
}
