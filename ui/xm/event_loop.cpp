// The editor's event loops and its recovery from toolkit errors.
#include "ui/xm/event_loop.h"

#include "ui/xm/application.h"

#include <Xm/Protocols.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Thrown only by x_error_handler, caught only at the recovery points.
struct ToolkitError {};

// The recovery points active now; an error outside all of them ends the
// program.
int active_recovery_points = 0;

struct RecoveryPoint {
  RecoveryPoint() { ++active_recovery_points; }
  ~RecoveryPoint() { --active_recovery_points; }
  RecoveryPoint(const RecoveryPoint &) = delete;
  RecoveryPoint &operator=(const RecoveryPoint &) = delete;
};

// Xt keeps one dispatcher per event type, 128 of them.
const int EVENT_TYPES = 128;
XtEventDispatchProc next_dispatcher[EVENT_TYPES];

// Every X event goes through here from inside XtDispatchEvent: whatever
// the callbacks of the event do, XtDispatchEvent itself completes.
Boolean recovering_dispatcher(XEvent *event) {
  XtEventDispatchProc next = next_dispatcher[event->type & (EVENT_TYPES - 1)];
  RecoveryPoint point;
  try {
    return next(event);
  } catch (const ToolkitError &) {
    return True;  // the event was handled, as far as it got
  }
}

// What a modal wait watches besides the answer.
struct ModalWait {
  int *answer;
  int closed_answer;
  Widget shell;
  Widget dialog;
  bool shell_gone = false;
  bool dialog_gone = false;
};

void answer_closed(ModalWait *wait) {
  if (*wait->answer == 0) *wait->answer = wait->closed_answer;
}

void wm_delete_cb(Widget, XtPointer client, XtPointer) { answer_closed(static_cast<ModalWait *>(client)); }

// The shell went down while the dialog waited (a dialog unmanages itself
// on Escape): nobody could answer it any more.
void shell_popped_down_cb(Widget, XtPointer client, XtPointer) { answer_closed(static_cast<ModalWait *>(client)); }

void shell_destroyed_cb(Widget, XtPointer client, XtPointer) {
  auto *wait = static_cast<ModalWait *>(client);
  wait->shell_gone = true;
  answer_closed(wait);
}

void dialog_destroyed_cb(Widget, XtPointer client, XtPointer) {
  auto *wait = static_cast<ModalWait *>(client);
  wait->dialog_gone = true;
  answer_closed(wait);
}

Widget nearest_wm_shell(Widget w) {
  while (w != nullptr && !XtIsWMShell(w)) w = XtParent(w);
  return w;
}

}  // namespace

void process_event_step(XtInputMask mask) {
  RecoveryPoint point;
  try {
    XtAppProcessEvent(app_context, mask);
  } catch (const ToolkitError &) {
    // A timer or input callback was abandoned; the loop goes on.
  }
}

int wait_for_answer(Widget dialog, int *answer, int closed_answer, XtInputMask mask) {
  ModalWait wait{answer, closed_answer, nearest_wm_shell(dialog), dialog};
  Atom wm_delete = XmInternAtom(XtDisplay(dialog), const_cast<char *>("WM_DELETE_WINDOW"), False);
  if (wait.shell != nullptr) {
    XmAddWMProtocolCallback(wait.shell, wm_delete, wm_delete_cb, &wait);
    XtAddCallback(wait.shell, XmNdestroyCallback, shell_destroyed_cb, &wait);
    XtAddCallback(wait.shell, XmNpopdownCallback, shell_popped_down_cb, &wait);
  }
  if (dialog != wait.shell) XtAddCallback(dialog, XmNdestroyCallback, dialog_destroyed_cb, &wait);

  while (*answer == 0) process_event_step(mask);

  // Nothing of this wait may stay behind on widgets that live on.
  if (wait.shell != nullptr && !wait.shell_gone) {
    XmRemoveWMProtocolCallback(wait.shell, wm_delete, wm_delete_cb, &wait);
    XtRemoveCallback(wait.shell, XmNdestroyCallback, shell_destroyed_cb, &wait);
    XtRemoveCallback(wait.shell, XmNpopdownCallback, shell_popped_down_cb, &wait);
  }
  if (dialog != wait.shell && !wait.dialog_gone)
    XtRemoveCallback(dialog, XmNdestroyCallback, dialog_destroyed_cb, &wait);
  return *answer;
}

void install_toolkit_error_recovery(XtAppContext app, Display *dpy) {
  XtAppSetErrorHandler(app, x_error_handler);
  for (int type = 0; type < EVENT_TYPES; ++type) {
    XtEventDispatchProc previous = XtSetEventDispatcher(dpy, type, recovering_dispatcher);
    if (previous != recovering_dispatcher) next_dispatcher[type] = previous;
  }
}

void x_error_handler(String message) {
  std::fputs("\nXError !", stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "vorna: toolkit error: %s\n", message != nullptr ? message : "");
  if (active_recovery_points > 0) throw ToolkitError{};
  std::exit(1);
}
