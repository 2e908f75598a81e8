// Editing modes of the canvas.
#include "ui/modes.h"

#include "ui/event_handlers.h"
#include "ui/program.h"

#include <Xm/Xm.h>

void leave_editing_mode() {
  // With no canvas widget yet, no mode can be installed, so there is nothing to remove.
  if (draw_area_w == nullptr) return;
  remove_event_handler(draw_area_w, EnterWindowMask, nullptr, nullptr);
  remove_event_handler(draw_area_w, LeaveWindowMask, nullptr, nullptr);
  remove_event_handler(draw_area_w, PointerMotionMask, nullptr, nullptr);
  // Every callback on the list goes, not only the ones the current mode installed.
  XtRemoveAllCallbacks(draw_area_w, XmNinputCallback);
  // An unrealized widget has no window; the flush sends the cursor change at once rather than with
  // the next request.
  if (XtIsRealized(draw_area_w)) {
    XUndefineCursor(XtDisplay(draw_area_w), XtWindow(draw_area_w));
    XFlush(XtDisplay(draw_area_w));
  }
}

void draw_area_button_eh(Widget, XtPointer, XEvent *event, Boolean *) {
  // Only a button-2 press acts; the handler leaves the continue flag alone, so later handlers and
  // callbacks still get the event.
  if (event->type == ButtonPress && event->xbutton.button == Button2) leave_editing_mode();
}
