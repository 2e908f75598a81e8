// Graphics resources and canvas coordinates: the one GC, the fonts, the
// cursors and the colour palette of the editor, and the mapping between the
// world coordinates of a schematic (0 to 1 across its frame) and the pixels of
// a drawable, with the small cache of drawable sizes that mapping reads.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include <climits>
#include <cstdint>

// The one graphics context of the program. Every drawing routine sets what it
// needs before it draws and restores nothing.
extern GC draw_gc;

// Fonts; each missing one but "fixed" is replaced by font_fixed.
extern XFontStruct *font_fixed;
extern XFontStruct *font_symbol;
extern XFontStruct *font_times18;
extern XFontStruct *font_times14;
extern XFontStruct *font_times12;
extern XFontStruct *font_times10;
extern XFontStruct *font_small;
// The fonts tried in turn when a text must fit into a box, largest first;
// the last rung is font_fixed.
enum { FONT_LADDER_SIZE = 6 };
extern XFontStruct *font_ladder[FONT_LADDER_SIZE];

extern Cursor cursor_watch;
extern Cursor cursor_pirate;
extern Cursor cursor_crosshair;
extern Cursor cursor_hand2;
extern Cursor cursor_arrow;
extern Cursor cursor_dotbox;
extern Cursor cursor_star;
extern Cursor cursor_box_spiral;
extern Cursor cursor_glyph59;
extern Cursor cursor_sb_down;
extern Cursor cursor_sb_up;
extern Cursor cursor_question;

// The palette, allocated by name in the default colour map; only the pixel
// values are drawn with. One that cannot be allocated keeps pixel 0.
extern XColor color_white;
extern XColor color_black;
extern XColor color_blue;
extern XColor color_red;
extern XColor color_green;
extern XColor color_yellow;
extern XColor color_spring_green;
extern XColor color_cornflower_blue;
extern XColor color_sky_blue;
extern XColor color_steelblue;
extern XColor color_cyan;
extern XColor color_light_blue;
extern XColor color_medium_violet_red;
extern XColor color_grey;
extern XColor color_light_grey;
extern XColor color_slate_grey;
extern XColor color_dark_slate_grey;
extern XColor color_dark_slate_blue;
extern XColor color_dim_grey;
extern XColor color_tomato;
extern XColor color_magenta;
extern XColor color_darkgreen;

// One cached drawable size; a list, the one used last first.
struct WindowSize {
  uint32_t window;
  uint32_t width;
  uint32_t height;
  WindowSize *next;
};
extern WindowSize *window_size_list;

// Makes the GC, fonts, cursors and colours on the canvas's display. Ends the
// program (status 1) when the font "fixed" cannot be opened.
void init_graphics();

// The drawable-size cache. A lookup of the drawable found last costs O(1),
// so drawing into the canvas never walks the list; a record found by walking
// moves to the front.
int get_window_size(Drawable window, unsigned *width, unsigned *height);
void set_window_size(Drawable window, unsigned width, unsigned height);
// Forgets a drawable; call it when a pixmap is freed or a window destroyed,
// so that the list holds only drawables that exist.
void remove_window_size(Drawable window);
// XFreePixmap together with remove_window_size.
void free_drawable_pixmap(Display *display, Pixmap pixmap);
// A toolkit destroy callback whose client data is a window id: forgets it.
void forget_window_size_cb(Widget w, XtPointer client, XtPointer call);

// The pixels the mapping makes lie within -PIXEL_LIMIT..PIXEL_LIMIT: a
// coordinate of any size (a file holds every finite number) gives a pixel
// that the drawing may add sizes, reaches and a few other pixels to without
// leaving the range of int. Far beyond the 16-bit plane that X draws in, so
// the pixels of every drawable the editor makes are exact.
const int PIXEL_LIMIT = 1 << 28;
static_assert(4LL * PIXEL_LIMIT <= INT_MAX, "sums of a few pixels stay within int");
// A pixel computed from world coordinates: v truncated toward zero and
// saturated at PIXEL_LIMIT; 0 for a value that is no number.
int to_pixel(double v);

// World coordinate to pixel: trunc(v * S' + 0.01 * S') with
// S' = trunc(S - 0.02 * S), S the drawable's width (x) or height (y),
// saturated at PIXEL_LIMIT (a coordinate that is no number gives 0).
// A drawable not in the cache is measured once with XGetGeometry; when the
// server reports no geometry nothing is cached and the result is 0.
int x_to_pixel(Drawable d, double x);
int y_to_pixel(Drawable d, double y);
// The mapping of one drawable, for drawing many points: the same pixels as
// x_to_pixel and y_to_pixel (0 for a drawable without geometry), with the
// drawable's size looked up once.
struct PixelMapping {
  double sx = 0, sy = 0;  // S' of the width and of the height
  int x(double v) const;
  int y(double v) const;
  // The inverse: the world coordinate at the middle of pixel p, so that
  // x(world_x(p)) == p for every pixel; 0 for a drawable without geometry.
  double world_x(int p) const;
  double world_y(int p) const;
};
PixelMapping pixel_mapping(Drawable d);
// A world length to a pixel length: trunc(dv * S'), saturated as above.
int dx_to_pixels(Drawable d, double dx);
int dy_to_pixels(Drawable d, double dy);
// The same rule on a given size, for callers that know it.
int world_to_pixel(unsigned size, double v);
// S' of a drawable side S: trunc(S - 0.02 * S). X's sides are 16-bit; a
// larger size, which no drawable has, is taken as the largest X side.
int reduced_size(unsigned size);

// Pixel to world, for pointer positions: the true inverse of the drawing
// map on the widget's current width (height), margin included, taken at the
// middle of the pixel. A point drawn at pixel p maps back onto p, so that a
// pin, wire or frame line pointed at is found also near the east and south
// sides. 0 for a widget of size 0.
double pixel_to_x(Widget w, int px);
double pixel_to_y(Widget w, int py);
// A pixel length to a world length: px over the widget's current width
// (height), no margin. What a new instance's size in Enter Cell is
// converted with; never a position. 0 for a widget of size 0.
double pixel_to_x_2(Widget w, int px);
double pixel_to_y_2(Widget w, int py);
