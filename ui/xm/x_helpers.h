// Small X and Motif helpers that any part of the editor may use; they know
// nothing of designs or of the editor's windows.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <string>

// Traps the X protocol errors of the requests made while it lives: a request
// on a drawable that may be gone, or on a point the server cannot show,
// fails quietly instead of ending the program through Xlib's default
// handler. Traps nest; the innermost one records the errors.
class XErrorTrap {
 public:
  // Syncs first, so that errors of earlier requests are not taken for ours.
  explicit XErrorTrap(Display *dpy);
  // Syncs, so that every error of ours is in, and puts back the handler
  // that was set before.
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap &) = delete;
  XErrorTrap &operator=(const XErrorTrap &) = delete;

  // Whether a request failed since the trap was set or last cleared. The
  // error of a request that has a reply is in once the call returns; for
  // the others, sync first.
  bool failed() const { return failed_; }
  void clear() { failed_ = false; }

 private:
  static int record(Display *dpy, XErrorEvent *error);
  Display *dpy_;
  XErrorHandler old_handler_;
  XErrorTrap *outer_;
  bool failed_ = false;
};

// A small number carried as a callback's client data, and back.
inline XtPointer int_to_client(int i) { return reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)); }
inline int client_to_int(XtPointer client) { return static_cast<int>(reinterpret_cast<intptr_t>(client)); }

// The size of the visible part of a scrolled window with automatic
// scrolling: the size of its clip window.
void clip_window_size(Widget scrolled_window, Dimension *width, Dimension *height);

// The text of a compound string, its separators as line breaks ("" for
// NULL).
std::string xmstring_text(XmString s);

// The text of a list's first selected item; "" when none is selected.
std::string first_selected_item(Widget list);

// Sets a compound-string resource (XmNlabelString, XmNmessageString, ...)
// from a text.
void set_string_resource(Widget w, const char *resource, const char *text);

// The width in pixels of a one-line text in the fonts of w (a label, a
// gadget: its render table), however long the text.
long xm_text_width(Widget w, const std::string &text);

// Appends text at the end of a scrolled text (no line break added), puts
// its insertion cursor there and scrolls it into view.
void append_text_and_show(Widget text_w, const char *text);
