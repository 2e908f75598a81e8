// Reading one pixel back from a drawable.
#include "ui/draw/pixel_readback.h"

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>

#include "ui/draw/graphics.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

namespace {

// Whether a window's point at (x, y) is covered by a top-level window stacked
// above the one holding it. Costs a few round trips; used only to highlight.
bool point_covered(Display *dpy, Window w, int x, int y) {
  Window root = DefaultRootWindow(dpy), child;
  int rx, ry;
  if (!XTranslateCoordinates(dpy, w, root, x, y, &rx, &ry, &child)) return true;
  // The top-level window holding w.
  Window top = w;
  for (;;) {
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, top, &r, &parent, &kids, &n)) return true;
    if (kids != nullptr) XFree(kids);
    if (parent == r || parent == 0) break;
    top = parent;
  }
  Window r, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, root, &r, &parent, &kids, &n)) return true;
  bool above = false, covered = false;
  for (unsigned i = 0; i < n && !covered; ++i) {  // bottom to top
    if (kids[i] == top) {
      above = true;
      continue;
    }
    if (!above) continue;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable || a.c_class == InputOnly)
      continue;
    if (rx >= a.x && ry >= a.y && rx < a.x + a.width + 2 * a.border_width &&
        ry < a.y + a.height + 2 * a.border_width)
      covered = true;
  }
  if (kids != nullptr) XFree(kids);
  return covered;
}

// Whether (x, y) of window w shows on the screen: inside w and inside each
// of its ancestors (a zoomed canvas is larger than the clip window of its
// scrolled window), and under no other top-level window.
bool point_visible_in_window(Display *dpy, Window w, int x, int y) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return false;
  if (x < 0 || y < 0 || x >= a.width || y >= a.height) return false;
  // Walk up, testing the point against every ancestor's inside.
  Window cur = w;
  int cx = x, cy = y;
  for (;;) {
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, cur, &r, &parent, &kids, &n)) return false;
    if (kids != nullptr) XFree(kids);
    XWindowAttributes ca;
    if (!XGetWindowAttributes(dpy, cur, &ca)) return false;
    if (cx < 0 || cy < 0 || cx >= ca.width || cy >= ca.height) return false;
    if (parent == 0 || cur == r) break;
    cx += ca.x + ca.border_width;
    cy += ca.y + ca.border_width;
    cur = parent;
  }
  return !point_covered(dpy, w, x, y);
}

}  // namespace

bool get_window_pixel(Drawable d, int x, int y, unsigned long *pixel) {
  Display *dpy = XtDisplay(draw_area_w);
  unsigned w, h;
  if (get_window_size(d, &w, &h) && (x < 0 || y < 0 || static_cast<unsigned>(x) >= w ||
                                     static_cast<unsigned>(y) >= h))
    return false;
  // A window can only be read where it shows on the screen, a pixmap
  // anywhere inside it. Every request runs under a trap: windows of other
  // clients looked at may vanish meanwhile, and a point the server cannot
  // show is an error.
  XErrorTrap trap(dpy);
  XWindowAttributes a;
  bool is_window = XGetWindowAttributes(dpy, d, &a) != 0 && !trap.failed();
  trap.clear();  // a pixmap is no window: that error was expected
  bool readable = !is_window || point_visible_in_window(dpy, d, x, y);
  XImage *img = nullptr;
  if (readable && !trap.failed()) img = XGetImage(dpy, d, x, y, 1, 1, AllPlanes, XYPixmap);
  bool ok = img != nullptr && readable && !trap.failed();
  if (ok) *pixel = XGetPixel(img, 0, 0);
  if (img != nullptr) XDestroyImage(img);
  return ok;
}
