// Event-handler registry: every event handler the editing modes put on the
// canvas, so that a mode can be left by widget and mask alone and no handler
// is ever installed twice.
#pragma once

#include <X11/Intrinsic.h>

struct EventHandlerRecord {
  Widget widget;
  EventMask mask;
  Boolean nonmaskable;
  XtEventHandler proc;
  XtPointer client;
  EventHandlerRecord *next;
};

// Newest first.
extern EventHandlerRecord *event_handler_list;

void add_event_handler(Widget w, EventMask mask, Boolean nonmaskable, XtEventHandler proc,
                       XtPointer client);
// Removes the newest record of that widget and mask; a NULL proc or client
// matches any.
void remove_event_handler(Widget w, EventMask mask, XtEventHandler proc, XtPointer client);
// Removes every record of that widget and mask; returns how many went.
int remove_event_handlers(Widget w, EventMask mask);
