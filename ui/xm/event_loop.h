// The editor's event loops and its recovery from toolkit errors: the one
// event step that the main loop and every modal wait take, the wait of a
// modal dialog for its answer, and the toolkit error handler.
//
// A toolkit error (XtAppError, XtAppErrorMsg: a failed conversion, a bad
// widget call) abandons the callback that raised it: the error handler
// throws a private exception, which the recovery points catch. Each X event
// is dispatched through a recovery point inside XtDispatchEvent, so that Xt
// still finishes its own bookkeeping of that dispatch (its nesting level and
// the deferred second phase of widget destruction); timers and inputs are
// caught by the event step. A modal wait therefore survives an error in any
// callback it dispatches and still returns its answer.
#pragma once

#include <X11/Intrinsic.h>

// Handles one X event, timer or input of `mask` (XtIMAll, or XtIMXEvent |
// XtIMTimer and the like), waiting for one when none is pending. A toolkit
// error inside it abandons the callback that raised it; the step then
// returns as after any other event.
void process_event_step(XtInputMask mask = XtIMAll);

// Runs event steps until *answer is not 0 and returns it: the nested loop
// in which a modal dialog waits for the user, its callbacks storing the
// answer in *answer (set it to 0 before). When the window manager closes
// the dialog's shell (WM_DELETE_WINDOW), the shell is popped down, or the
// dialog is destroyed, while it waits, *answer becomes closed_answer, the
// dialog's Cancel: a dialog nobody can answer any more never locks the
// editor. `dialog` is
// the dialog or its shell; it stays up, the caller pops it down.
int wait_for_answer(Widget dialog, int *answer, int closed_answer, XtInputMask mask = XtIMAll);

// Installs x_error_handler and the recovery points on the display's events.
// Start-up calls it once the main window stands; before it a toolkit error
// gets the toolkit's default handling.
void install_toolkit_error_recovery(XtAppContext app, Display *dpy);

// The toolkit error handler: writes "\nXError !" on standard output and the
// toolkit's message on standard error. Inside an event step the callback
// that raised the error is abandoned and the loop goes on; outside every
// step (start-up, a test's own code) the program ends with status 1. It
// never returns, as the toolkit requires.
[[noreturn]] void x_error_handler(String message);
