// The shared layout of the hand-built dialogs.
#include "ui/xm/dialog_layout.h"

#include "ui/xm/dialogs.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/PanedW.h>
#include <Xm/PushBG.h>

#include <string>

DialogLayout create_dialog_pane(Widget w, const char *name, const char *title_name, const char *title) {
  DialogLayout d{};
  // The shell hangs under the window-manager shell above w. XmUNMAP makes a close from the window
  // manager hide the dialog rather than destroy it, so the widgets kept for reuse stay valid.
  d.shell = XtVaCreatePopupShell(name, xmDialogShellWidgetClass, get_shell_parent(w), XmNdeleteResponse,
                                 XmUNMAP, nullptr);
  // Child names derive from name: "find" gives "find_pane" and later "find_form". The 1-pixel
  // sashes leave almost no handle between the panes. The pane stays unmanaged until
  // create_dialog_action_form manages it.
  d.pane = XtVaCreateWidget((std::string(name) + "_pane").c_str(), xmPanedWindowWidgetClass, d.shell,
                            XmNsashWidth, 1, XmNsashHeight, 1, nullptr);
  d.title = XtVaCreateManagedWidget(title_name, xmLabelWidgetClass, d.pane, nullptr);
  // The label serves as its own font widget, so the title is shortened by the width of that
  // label's font.
  set_dialog_text(d.title, XmNlabelString, title, d.title);
  return d;
}

DialogLayout create_dialog_layout(Widget w, const char *name, const char *title_name, const char *title) {
  DialogLayout d = create_dialog_pane(w, name, title_name, title);
  // Created unmanaged: show_dialog manages only the shell's direct children, so the caller must
  // manage the form.
  d.form = XtVaCreateWidget((std::string(name) + "_form").c_str(), xmFormWidgetClass, d.pane, nullptr);
  return d;
}

void show_dialog(Widget shell) {
  WidgetList children = nullptr;
  Cardinal count = 0;
  // Only the shell's direct children are read here, that is, the pane.
  XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  for (Cardinal i = 0; i < count; i++)
    if (!XtIsManaged(children[i])) XtManageChild(children[i]);
  // XtGrabNone leaves the editor's other windows taking input while the dialog is up.
  XtPopup(shell, XtGrabNone);
  keep_on_screen(shell);
}

Widget create_dialog_action_form(Widget pane, std::initializer_list<DialogButton> buttons) {
  // fractionBase equals the button count, so each button spans one position. With three buttons,
  // the second runs from position 1 to 2, a third of the width.
  Widget form = XtVaCreateWidget("dialog_action_form", xmFormWidgetClass, pane, XmNfractionBase,
                                 static_cast<int>(buttons.size()), nullptr);
  int position = 0;
  Dimension row_height = 0;
  for (const DialogButton &b : buttons) {
    Widget button = XtVaCreateManagedWidget(
        b.name, xmPushButtonGadgetClass, form, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, position,
        XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, position + 1, XmNshowAsDefault,
        b.show_as_default ? 1 : 0, XmNdefaultButtonShadowThickness, 1, XmNsensitive,
        b.sensitive ? True : False, nullptr);
    if (b.callback != nullptr) XtAddCallback(button, XmNactivateCallback, b.callback, b.client);
    Dimension h = 0;
    XtVaGetValues(button, XmNheight, &h, nullptr);
    // row_height ends as the tallest button's height as created, before the form is managed.
    if (h > row_height) row_height = h;
    position++;
  }
  // Equal minimum and maximum fix the pane height of the button row, so when the dialog is resized
  // the extra height goes to the other panes.
  XtVaSetValues(form, XmNpaneMinimum, row_height, XmNpaneMaximum, row_height, nullptr);
  XtManageChild(form);
  // The pane is managed last, once all its children exist.
  XtManageChild(pane);
  return form;
}
