// The layout that the editor's hand-built dialogs share: a pop-up dialog
// shell, a paned window with 1-pixel sashes holding a title label, a content
// form and the row of push buttons "dialog_action_form". Each dialog is
// built on first use, kept, and popped up without a grab.
#pragma once

#include <X11/Intrinsic.h>

#include <initializer_list>

struct DialogLayout {
  Widget shell;  // `name`
  Widget pane;   // "<name>_pane"
  Widget title;  // the title label
  Widget form;   // "<name>_form", the content
};

// Builds the shell `name` under the window-manager shell of w, its pane,
// the managed title label `title_name` showing `title` (its middle left out
// when it is wider than the screen allows), and the content form
// (left unmanaged for the caller to fill). Closing the dialog through the
// window manager hides it, as its Cancel does: the dialog is kept for its
// next use and no pointer to it dangles.
DialogLayout create_dialog_layout(Widget w, const char *name, const char *title_name, const char *title);
// The same without the content form (form NULL), for a dialog whose pane
// holds other content.
DialogLayout create_dialog_pane(Widget w, const char *name, const char *title_name, const char *title);

// Shows the dialog of this layout whose shell is given, without a grab,
// within the screen.
// Closing it through the window manager unmanaged its pane (what "unmap"
// does to a dialog shell's child): the pane is managed again first, so
// that the dialog comes back whole.
void show_dialog(Widget shell);

// A push button of the action row; its name is its label.
struct DialogButton {
  const char *name;
  XtCallbackProc callback;  // "activateCallback"; NULL for none
  XtPointer client;
  bool show_as_default;
  bool sensitive;
};

// Builds the managed form "dialog_action_form" at the foot of the pane with
// the buttons side by side in equal parts, and keeps the row at one
// button's height. Manages the pane afterwards.
Widget create_dialog_action_form(Widget pane, std::initializer_list<DialogButton> buttons);
