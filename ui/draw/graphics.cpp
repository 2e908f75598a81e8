// Graphics resources and canvas coordinates.
#include "ui/draw/graphics.h"

#include <X11/StringDefs.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/out_of_memory.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

GC draw_gc = nullptr;

XFontStruct *font_fixed = nullptr;
XFontStruct *font_symbol = nullptr;
XFontStruct *font_times18 = nullptr;
XFontStruct *font_times14 = nullptr;
XFontStruct *font_times12 = nullptr;
XFontStruct *font_times10 = nullptr;
XFontStruct *font_small = nullptr;
XFontStruct *font_ladder[FONT_LADDER_SIZE] = {};

Cursor cursor_watch = 0;
Cursor cursor_pirate = 0;
Cursor cursor_crosshair = 0;
Cursor cursor_hand2 = 0;
Cursor cursor_arrow = 0;
Cursor cursor_dotbox = 0;
Cursor cursor_star = 0;
Cursor cursor_box_spiral = 0;
Cursor cursor_glyph59 = 0;
Cursor cursor_sb_down = 0;
Cursor cursor_sb_up = 0;
Cursor cursor_question = 0;

XColor color_white;
XColor color_black;
XColor color_blue;
XColor color_red;
XColor color_green;
XColor color_yellow;
XColor color_spring_green;
XColor color_cornflower_blue;
XColor color_sky_blue;
XColor color_steelblue;
XColor color_cyan;
XColor color_light_blue;
XColor color_medium_violet_red;
XColor color_grey;
XColor color_light_grey;
XColor color_slate_grey;
XColor color_dark_slate_grey;
XColor color_dark_slate_blue;
XColor color_dim_grey;
XColor color_tomato;
XColor color_magenta;
XColor color_darkgreen;

WindowSize *window_size_list = nullptr;

// The record found or made last: the canvas while the canvas is drawn.
static WindowSize *last_size = nullptr;

namespace {

const char *const FIXED_FONT_NAME = "fixed";

struct FontSpec {
  XFontStruct **font;
  const char *name;
};

const FontSpec other_fonts[] = {
    {&font_symbol, "-*-symbol-*-*-*--18-*-*-*-*-*-*-*"},
    {&font_times18, "-adobe-times-bold-r-normal--18-180-75-75-p-99-iso8859-1"},
    {&font_times14, "-adobe-times-bold-r-normal--14-140-75-75-p-77-iso8859-1"},
    {&font_times12, "-adobe-times-bold-r-normal--12-120-75-75-p-67-iso8859-1"},
    {&font_times10, "-adobe-times-bold-r-normal--10-100-75-75-p-57-iso8859-1"},
    {&font_small, "-misc-fixed-medium-r-normal--8-80-75-75-c-50-iso8859-1"},
};

struct CursorSpec {
  Cursor *cursor;
  unsigned shape;
};

const CursorSpec cursors[] = {
    {&cursor_watch, XC_watch},
    {&cursor_pirate, XC_pirate},
    {&cursor_crosshair, XC_crosshair},
    {&cursor_hand2, XC_hand2},
    {&cursor_arrow, XC_arrow},
    {&cursor_dotbox, XC_dotbox},
    {&cursor_star, XC_star},
    {&cursor_box_spiral, XC_box_spiral},
    {&cursor_glyph59, 59},  // the unnamed glyph after XC_hand1
    {&cursor_sb_down, XC_sb_down_arrow},
    {&cursor_sb_up, XC_sb_up_arrow},
    {&cursor_question, XC_question_arrow},
};

struct ColorSpec {
  XColor *color;
  const char *name;
};

const ColorSpec colors[] = {
    {&color_white, "white"},
    {&color_black, "black"},
    {&color_blue, "blue"},
    {&color_red, "red"},
    {&color_green, "green"},
    {&color_yellow, "yellow"},
    {&color_spring_green, "spring green"},
    {&color_cornflower_blue, "cornflower blue"},
    {&color_sky_blue, "sky blue"},
    {&color_steelblue, "steelblue"},
    {&color_cyan, "cyan"},
    {&color_light_blue, "light blue"},
    {&color_medium_violet_red, "medium violet red"},
    {&color_grey, "grey"},
    {&color_light_grey, "light grey"},
    {&color_slate_grey, "slate grey"},
    {&color_dark_slate_grey, "dark slate grey"},
    {&color_dark_slate_blue, "dark slate blue"},
    {&color_dim_grey, "dim grey"},
    {&color_tomato, "tomato"},
    {&color_magenta, "magenta"},
    {&color_darkgreen, "darkgreen"},
};

// Measures a drawable not in the cache; false when the server has no
// geometry for it (a drawable that is gone must not end the program).
bool measure_drawable(Drawable d, unsigned *width, unsigned *height) {
  // Before the canvas widget exists there is no display to ask, so every drawable counts as having
  // no geometry and the coordinate functions give 0.
  if (draw_area_w == nullptr) return false;
  Display *dpy = XtDisplay(draw_area_w);
  Window root;
  int x, y;
  unsigned border, depth;
  // A drawable that no longer exists makes the server report an error rather than fail the call
  // alone, so both the returned status and the trap must show success.
  XErrorTrap trap(dpy);
  Status ok = XGetGeometry(dpy, d, &root, &x, &y, width, height, &border, &depth);
  return ok != 0 && !trap.failed();
}

// The cache is tried first; a drawable measured here is cached, so the next call for it finds it
// as last_size without another round trip to the server.
bool drawable_size(Drawable d, bool horizontal, unsigned *size) {
  unsigned w, h;
  if (!get_window_size(d, &w, &h)) {
    if (!measure_drawable(d, &w, &h)) return false;
    set_window_size(d, w, h);
  }
  *size = horizontal ? w : h;
  return true;
}

Dimension widget_dimension(Widget w, const char *resource) {
  Dimension size = 0;
  XtVaGetValues(w, resource, &size, nullptr);
  return size;
}

// A pixel count over the widget's current side, with no margin: 50 pixels of a 200-wide widget
// give 0.25. A side of 0 gives 0.0 instead of dividing by zero.
double pixel_fraction(Widget w, const char *resource, int p) {
  Dimension size = widget_dimension(w, resource);
  if (size == 0) return 0.0;
  return static_cast<double>(p) / static_cast<double>(size);
}

}  // namespace

void init_graphics() {
  Display *dpy = XtDisplay(draw_area_w);
  Screen *screen = XtScreen(draw_area_w);
  // Made on the root window, so it can draw into any drawable of that screen with the root's
  // depth.
  draw_gc = XCreateGC(dpy, RootWindowOfScreen(screen), 0, nullptr);

  font_fixed = XLoadQueryFont(dpy, FIXED_FONT_NAME);
  if (font_fixed == nullptr) {
    std::printf("Fatal Error: Unable to open Fixed Font <%s>\n", FIXED_FONT_NAME);
    std::fflush(stdout);
    // Every other font falls back to font_fixed, so without it the font pointers could be null.
    vorna_exit(1);  // nothing can be drawn without it: a failure, not a normal end
  }
  for (const FontSpec &f : other_fonts) {
    *f.font = XLoadQueryFont(dpy, f.name);
    // After this loop no font pointer is null, though several may point to the same font_fixed.
    if (*f.font == nullptr) *f.font = font_fixed;
  }
  // Largest first; after fallbacks some rungs may repeat font_fixed, so a text may be tried in the
  // same font more than once.
  font_ladder[0] = font_times18;
  font_ladder[1] = font_times14;
  font_ladder[2] = font_times12;
  font_ladder[3] = font_times10;
  font_ladder[4] = font_small;
  font_ladder[5] = font_fixed;

  for (const CursorSpec &c : cursors) *c.cursor = XCreateFontCursor(dpy, c.shape);

  Colormap cmap = DefaultColormapOfScreen(screen);
  for (const ColorSpec &c : colors) {
    XColor exact;
    // Only c.color is kept: it receives the colour the colour map actually gave; the exact value
    // is dropped.
    XAllocNamedColor(dpy, cmap, c.name, c.color, &exact);
  }

}

// On a hit returns 1 and leaves last_size on the record; on a miss returns 0, leaves the outputs
// and last_size as they were.
int get_window_size(Drawable window, unsigned *width, unsigned *height) {
  WindowSize *r = nullptr;
  if (last_size != nullptr && last_size->window == window) {
    r = last_size;
  } else {
    WindowSize **link = &window_size_list;
    // link points at the pointer that holds the current record, so unlinking it below needs no
    // separate previous node.
    for (; *link != nullptr && (*link)->window != window; link = &(*link)->next) {
    }
    r = *link;
    if (r == nullptr) return 0;
    // Move it to the front: the drawables in use stay at the head of the
    // list, whatever number of others were drawn into before.
    *link = r->next;
    r->next = window_size_list;
    window_size_list = r;
    last_size = r;
  }
  *width = r->width;
  *height = r->height;
  return 1;
}

void set_window_size(Drawable window, unsigned width, unsigned height) {
  unsigned w, h;
  // The hit left last_size on this drawable's record, on either lookup path, so it is updated in
  // place.
  if (get_window_size(window, &w, &h)) {  // leaves last_size on its record
    last_size->width = width;
    last_size->height = height;
    return;
  }
  // calloc zeroes the record; the new one goes to the head of the list and becomes last_size, as a
  // found one would.
  auto *r = static_cast<WindowSize *>(std::calloc(1, sizeof(WindowSize)));
  if (r == nullptr) out_of_memory("set_window_size");
  // X resource ids have their top three bits zero, so they fit in 32 bits.
  r->window = static_cast<uint32_t>(window);
  r->width = width;
  r->height = height;
  r->next = window_size_list;
  window_size_list = r;
  last_size = r;
}

void remove_window_size(Drawable window) {
  for (WindowSize **p = &window_size_list; *p != nullptr; p = &(*p)->next) {
    if ((*p)->window == window) {
      WindowSize *gone = *p;
      *p = gone->next;
      // Without this the fast path of get_window_size could read a freed record.
      if (last_size == gone) last_size = nullptr;
      std::free(gone);
      return;
    }
  }
}

void free_drawable_pixmap(Display *display, Pixmap pixmap) {
  // The server may reuse a freed id for a new drawable, which must not find the old size.
  remove_window_size(pixmap);
  XFreePixmap(display, pixmap);
}

void forget_window_size_cb(Widget, XtPointer client, XtPointer) {
  // client carries the window id itself, cast to a pointer, as draw_schematic_cb registers it.
  remove_window_size(static_cast<Drawable>(reinterpret_cast<uintptr_t>(client)));
}

int to_pixel(double v) {
  // Only NaN compares unequal to itself.
  if (!(v == v)) return 0;  // NaN
  if (v >= PIXEL_LIMIT) return PIXEL_LIMIT;
  if (v <= -PIXEL_LIMIT) return -PIXEL_LIMIT;
  // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<int>(v);
}

int reduced_size(unsigned size) {
  const unsigned x_side_max = 65535;
  double s = std::min(size, x_side_max);
  // The side shrinks by 2 percent: a side of 500 gives 490, of 1000 gives 980; 0 gives 0.
  return static_cast<int>(s - 0.02 * s);
}

// The one rule of world to pixel, on a reduced size S'.
static int scale_to_pixel(double reduced, double v) { return to_pixel(v * reduced + 0.01 * reduced); }

int world_to_pixel(unsigned size, double v) { return scale_to_pixel(reduced_size(size), v); }

int x_to_pixel(Drawable d, double x) {
  unsigned size;
  if (!drawable_size(d, true, &size)) return 0;
  return world_to_pixel(size, x);
}

int y_to_pixel(Drawable d, double y) {
  unsigned size;
  if (!drawable_size(d, false, &size)) return 0;
  return world_to_pixel(size, y);
}

// When either side cannot be found, sx and sy both stay 0 and every pixel of the mapping is 0.
PixelMapping pixel_mapping(Drawable d) {
  PixelMapping m;
  unsigned width, height;
  if (drawable_size(d, true, &width) && drawable_size(d, false, &height)) {
    m.sx = reduced_size(width);
    m.sy = reduced_size(height);
  }
  return m;
}

int PixelMapping::x(double v) const { return scale_to_pixel(sx, v); }
int PixelMapping::y(double v) const { return scale_to_pixel(sy, v); }

// v * S' + 0.01 * S' lands in the middle of the values that truncate to p
// (p + 0.5, or p - 0.5 left of the canvas, where truncation goes toward
// zero), so rounding cannot carry it out of p.
static double pixel_to_world(double reduced, int p) {
  // S' is 0 for a drawable without geometry or a side of 0.
  if (reduced <= 0) return 0.0;
  // With S' = 490 and p = 4: 4.5 / 490 - 0.01 maps forward to 4.5 - 4.9 + 4.9 = 4.5, which
  // truncates back to 4; p = -3 maps to -3.5, which truncates to -3.
  return (p < 0 ? p - 0.5 : p + 0.5) / reduced - 0.01;
}

double PixelMapping::world_x(int p) const { return pixel_to_world(sx, p); }
double PixelMapping::world_y(int p) const { return pixel_to_world(sy, p); }

int dx_to_pixels(Drawable d, double dx) {
  unsigned size;
  if (!drawable_size(d, true, &size)) return 0;
  // A length gets no 0.01 offset: dx = 0.5 on a 500-pixel side gives trunc(245) = 245.
  return to_pixel(dx * reduced_size(size));
}

int dy_to_pixels(Drawable d, double dy) {
  unsigned size;
  if (!drawable_size(d, false, &size)) return 0;
  return to_pixel(dy * reduced_size(size));
}

// Reads the widget's current size, not the cache, so it follows a resize even before the cache is
// updated.
double pixel_to_x(Widget w, int px) { return pixel_to_world(reduced_size(widget_dimension(w, XtNwidth)), px); }
double pixel_to_y(Widget w, int py) { return pixel_to_world(reduced_size(widget_dimension(w, XtNheight)), py); }
// Without the 2 percent reduction or the offset, this is not the inverse of x_to_pixel.
double pixel_to_x_2(Widget w, int px) { return pixel_fraction(w, XtNwidth, px); }
double pixel_to_y_2(Widget w, int py) { return pixel_fraction(w, XtNheight, py); }
