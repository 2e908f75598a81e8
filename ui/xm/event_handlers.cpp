// Event-handler registry.
#include "ui/xm/event_handlers.h"

#include "base/out_of_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Head of the registry. add_event_handler pushes each new record in front, so a walk from here
// meets the newest record of a widget and mask first.
EventHandlerRecord *event_handler_list = nullptr;

namespace {

// Turns a pointer into an unsigned long, so that printf's %lx can print it in the duplicate
// warning.
unsigned long hex(const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void add_event_handler(Widget w, EventMask mask, Boolean nonmaskable, XtEventHandler proc,
                       XtPointer client) {
  // A record equal in all five values means Xt already has this handler; it is reported and left
  // alone, so Xt never gets it twice.
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
    if (r->widget == w && r->mask == mask && r->nonmaskable == nonmaskable && r->proc == proc &&
        r->client == client) {
      std::printf("EventHandler (%lx, %lu, %d, %lx, %lx) already installed\n", hex(r->widget),
                  r->mask, static_cast<int>(static_cast<signed char>(r->nonmaskable)),
                  hex(reinterpret_cast<void *>(r->proc)), hex(r->client));
      return;
    }
  }
  auto *r = static_cast<EventHandlerRecord *>(std::calloc(1, sizeof(EventHandlerRecord)));
  if (r == nullptr) out_of_memory("add_event_handler");
  *r = EventHandlerRecord{w, mask, nonmaskable, proc, client, event_handler_list};
  event_handler_list = r;
  XtAddEventHandler(w, mask, nonmaskable, proc, client);
}

void remove_event_handler(Widget w, EventMask mask, XtEventHandler proc, XtPointer client) {
  EventHandlerRecord **link = &event_handler_list;
  // link always holds the address of the pointer that leads to r, so unlinking r needs no special
  // case for the head.
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; link = &r->next, r = r->next) {
    if (r->widget != w || r->mask != mask) continue;
    // A NULL proc or client matches any, but only the first match, the newest, is removed, even
    // when several match.
    if (proc != nullptr && r->proc != proc) continue;
    if (client != nullptr && r->client != client) continue;
    // Xt gets the record's own values, including nonmaskable and the real proc when a NULL one
    // matched, so the removal matches what add_event_handler installed.
    XtRemoveEventHandler(r->widget, r->mask, r->nonmaskable, r->proc, r->client);
    *link = r->next;
    std::free(r);
    return;
  }
}

int remove_event_handlers(Widget w, EventMask mask) {
  int removed = 0;
  EventHandlerRecord **link = &event_handler_list;
  // link is not moved on after a removal, because *link then already holds the record that
  // followed.
  while (*link != nullptr) {
    EventHandlerRecord *r = *link;
    if (r->widget != w || r->mask != mask) {
      link = &r->next;
      continue;
    }
    XtRemoveEventHandler(r->widget, r->mask, r->nonmaskable, r->proc, r->client);
    *link = r->next;
    std::free(r);
    removed++;
  }
  return removed;
}
