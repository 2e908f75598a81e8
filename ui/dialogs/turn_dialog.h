// The turn dialog "turn_dialog" of Rotate Cell: eight toggles, one per
// orientation of an instance (four turns and four flips), and the buttons
// "Ok" and "Cancel".
#pragma once

#include <X11/Intrinsic.h>

// The dialog's shell; NULL until first use. Built once and kept: closing
// it through the window manager only hides it.
extern Widget turn_dialog_shell;
// The toggles, index = orientation, and their names (also their labels).
extern Widget turn_toggles[8];
extern const char *const turn_names[8];
// The orientation chosen in the dialog; 0 at start.
extern int chosen_orientation;

// Codes passed to the buttons' callback.
enum { TURN_DIALOG_OK = 31, TURN_DIALOG_CANCEL = 32 };

// Builds the dialog on first use (under the window-manager shell of w,
// "Ok" and "Cancel" calling button_cb with their codes as client data) and
// pops it up without a grab; does not wait.
void show_turn_dialog(Widget w, XtCallbackProc button_cb);
// Sets the toggle of that orientation, clears the other seven, and makes
// it the chosen orientation.
void set_turn_dialog_orientation(int orientation);
// "armCallback" and "disarmCallback" of toggle i (client data): i becomes
// the chosen orientation.
void turn_toggle_arm_cb(Widget w, XtPointer client, XtPointer call);
