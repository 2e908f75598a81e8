// Small X and Motif helpers.
#include "ui/xm/x_helpers.h"

#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

namespace {

// The trap that record marks. Each constructor pushes itself here and each destructor pops back to
// outer_, so traps must end in the reverse order of their creation.
XErrorTrap *innermost_trap = nullptr;

}  // namespace

XErrorTrap::XErrorTrap(Display *dpy) : dpy_(dpy), outer_(innermost_trap) {
  XSync(dpy_, False);
  innermost_trap = this;
  // The previous handler is saved to be put back later. For a nested trap that previous handler is
  // record itself.
  old_handler_ = XSetErrorHandler(record);
}

XErrorTrap::~XErrorTrap() {
  // Syncing before the handler is restored lets the errors of this trap's requests reach record
  // rather than the earlier handler.
  XSync(dpy_, False);
  XSetErrorHandler(old_handler_);
  innermost_trap = outer_;
}

int XErrorTrap::record(Display *, XErrorEvent *) {
  // Only the innermost trap is marked; the traps outside it never see the error.
  if (innermost_trap != nullptr) innermost_trap->failed_ = true;
  return 0;
}

void clip_window_size(Widget scrolled_window, Dimension *width, Dimension *height) {
  Widget clip = nullptr;
  XtVaGetValues(scrolled_window, XmNclipWindow, &clip, nullptr);
  *width = 0;
  *height = 0;
  // When the scrolled window has no clip window, both sizes stay 0.
  if (clip != nullptr) XtVaGetValues(clip, XmNwidth, width, XmNheight, height, nullptr);
}

void set_string_resource(Widget w, const char *resource, const char *text) {
  XmString s = XmStringCreateLocalized(const_cast<char *>(text));
  XtVaSetValues(w, resource, s, nullptr);
  XmStringFree(s);
}

long xm_text_width(Widget w, const std::string &text) {
  XmRenderTable fonts = nullptr;
  XtVaGetValues(w, XmNrenderTable, &fonts, nullptr);
  // Returns 0 when there is no render table. An empty text also gives 0, because the loop never
  // runs.
  if (fonts == nullptr) return 0;
  // XmStringWidth counts in 16 bits: a long text is measured in pieces that
  // stay far below that (core fonts have no kerning across them).
  const size_t piece = 256;
  long width = 0;
  // For example, a 600-byte text is measured as pieces of 256, 256 and 88 bytes, and their widths
  // are summed.
  for (size_t start = 0; start < text.size(); start += piece) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.substr(start, piece).c_str()));
    width += XmStringWidth(fonts, s);
    XmStringFree(s);
  }
  return width;
}

std::string xmstring_text(XmString s) {
  std::string text;
  _XmStringContext context = nullptr;
  if (s == nullptr || !XmStringInitContext(&context, s)) return text;
  unsigned int length = 0;
  XtPointer value = nullptr;
  // Each triple's value is freed after use, whatever its type. Components other than text and
  // separators add nothing to the result.
  for (XmStringComponentType type; (type = XmStringGetNextTriple(context, &length, &value)) != XmSTRING_COMPONENT_END;) {
    if (type == XmSTRING_COMPONENT_TEXT || type == XmSTRING_COMPONENT_LOCALE_TEXT) {
      text.append(static_cast<const char *>(value), length);
    } else if (type == XmSTRING_COMPONENT_SEPARATOR) {
      text += '\n';
    }
    XtFree(static_cast<char *>(value));
  }
  XmStringFreeContext(context);
  return text;
}

void append_text_and_show(Widget text_w, const char *text) {
  XmTextInsert(text_w, XmTextGetLastPosition(text_w), const_cast<char *>(text));
  // The last position is read again, because the insertion has moved it to the new end.
  XmTextPosition end = XmTextGetLastPosition(text_w);
  XtVaSetValues(text_w, XmNcursorPosition, end, nullptr);
  XmTextShowPosition(text_w, end);
}

std::string first_selected_item(Widget list) {
  XmStringTable items = nullptr;
  int count = 0;
  XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
  // Only the first selected item is read. The table is the list's own and is not freed here.
  return count > 0 ? xmstring_text(items[0]) : std::string();
}
