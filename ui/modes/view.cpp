// View and zoom.
#include "ui/modes/view.h"

#include "db/loader.h"
#include "db/selector.h"
#include "edit/hierarchy_path.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/xm/x_helpers.h"

#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cmath>

double zoom_stack[ZOOM_STACK_SIZE];
int zoom_depth = 0;
int last_px = -1, last_py = -1;
int band_w = 0, band_h = 0;

namespace {

int clamp_side(double side) {
  if (!(side >= CANVAS_SIDE_MIN)) return CANVAS_SIDE_MIN;  // NaN too
  if (side >= CANVAS_SIDE_MAX) return CANVAS_SIDE_MAX;
  return static_cast<int>(side);
}

// A scroll value that the scroll bar of a canvas side over a visible length
// accepts: from 0 to what is left beyond the visible part.
int clamp_scroll(double value, int side, int visible) {
  int most = std::max(0, side - visible);
  if (!(value > 0)) return 0;
  return value >= most ? most : static_cast<int>(value);
}

// The new side and scroll value of one direction: the stretch from lo to hi
// of a side of `side` pixels comes to fill `visible` pixels from its start;
// where the side would pass the limit, the factor stops there and the
// stretch is centred.
void zoom_direction(int side, int visible, int lo, int hi, int *new_side, int *value) {
  double factor = static_cast<double>(visible) / (hi - lo);
  double scaled = std::trunc(side * factor);
  if (scaled <= CANVAS_SIDE_MAX) {
    *new_side = clamp_side(scaled);
    *value = clamp_scroll(std::trunc(lo * factor), *new_side, visible);
    return;
  }
  *new_side = CANVAS_SIDE_MAX;
  factor = static_cast<double>(CANVAS_SIDE_MAX) / side;
  *value = clamp_scroll(std::trunc((lo + hi) / 2.0 * factor - visible / 2.0), *new_side, visible);
}

// The new canvas size and scroll values that make the canvas rectangle
// from (x1, y1) to (x2, y2) fill the visible area; false for a rectangle of
// no width or height.
struct ZoomResult {
  int width, height;
  int h_value, v_value;
};
bool zoom_rect_geometry(int width, int height, int clip_width, int clip_height, int x1, int y1, int x2,
                        int y2, ZoomResult *out) {
  if (x2 <= x1 || y2 <= y1) return false;
  zoom_direction(width, clip_width, x1, x2, &out->width, &out->h_value);
  zoom_direction(height, clip_height, y1, y2, &out->height, &out->v_value);
  return true;
}

Dimension canvas_dimension(const char *resource) {
  Dimension d = 0;
  XtVaGetValues(draw_area_w, resource, &d, nullptr);
  return d;
}

Widget scroll_bar(const char *resource) {
  Widget bar = nullptr;
  XtVaGetValues(work_area_w, resource, &bar, nullptr);
  return bar;
}

int scroll_value(Widget bar) {
  int value = 0;
  if (bar != nullptr) XtVaGetValues(bar, XmNvalue, &value, nullptr);
  return value;
}

// Sets a scroll bar's value the way a user's drag does, so that the
// scrolled window moves the canvas with it and keeps its own record of the
// position in step (a canvas moved behind its back jumps back at the next
// layout).
// The value is kept within what the bar accepts now: a saved view may be
// restored into a window that has changed size since.
void set_scroll_value(Widget bar, int value) {
  if (bar == nullptr) return;
  int old = 0, slider = 0, increment = 0, page = 0, minimum = 0, maximum = 0;
  XmScrollBarGetValues(bar, &old, &slider, &increment, &page);
  XtVaGetValues(bar, XmNminimum, &minimum, XmNmaximum, &maximum, nullptr);
  value = std::max(minimum, std::min(value, maximum - slider));
  XmScrollBarSetValues(bar, value, slider, increment, page, True);
}

void set_canvas_size(int width, int height) {
  XtVaSetValues(draw_area_w, XmNwidth, static_cast<Dimension>(clamp_side(width)), XmNheight,
                static_cast<Dimension>(clamp_side(height)), nullptr);
}

// Shows the canvas from (h_value, v_value) on: the scroll values and the
// canvas position in the visible area.
void scroll_to(int h_value, int v_value) {
  set_scroll_value(scroll_bar(XmNverticalScrollBar), v_value);
  set_scroll_value(scroll_bar(XmNhorizontalScrollBar), h_value);
}

// Keeps the drawing's size cache in step with the canvas.
void record_canvas_size() {
  if (XtIsRealized(draw_area_w))
    set_window_size(XtWindow(draw_area_w), canvas_dimension(XmNwidth), canvas_dimension(XmNheight));
}

// The canvas as large as the visible area. A canvas that fits needs no
// scroll bars, and the visible area grows by theirs when they go: the
// canvas follows it.
void fit_canvas() {
  Dimension width = 0, height = 0;
  for (int round = 0; round < 3; ++round) {
    clip_window_size(work_area_w, &width, &height);
    if (round > 0 && width == canvas_dimension(XmNwidth) && height == canvas_dimension(XmNheight)) break;
    set_canvas_size(width, height);
  }
}

}  // namespace

namespace {

void reset_view_after_load(DesignChange change) {
  reset_view(change == LOADED_HIERARCHY ? READ_HIERARCHY : READ_SCHEMATIC);
}

}  // namespace

void init_view() { on_design_change(DESIGN_VIEW_RESET, reset_view_after_load); }

void reset_view(int) {
  selector_free(hier_path);
  hier_path = selector_add(nullptr, 0);
  trace_depth = 0;
  zoom_depth = 0;
  fit_canvas();
}

int zoom_to_rect(int x1, int y1, int x2, int y2) {
  if (zoom_depth >= ZOOM_DEPTH_FULL) return 0;
  int width = canvas_dimension(XmNwidth), height = canvas_dimension(XmNheight);
  Dimension clip_width = 0, clip_height = 0;
  clip_window_size(work_area_w, &clip_width, &clip_height);
  ZoomResult z;
  if (!zoom_rect_geometry(width, height, clip_width, clip_height, x1, y1, x2, y2, &z)) return 0;
  zoom_stack[zoom_depth++] = scroll_value(scroll_bar(XmNverticalScrollBar));
  zoom_stack[zoom_depth++] = scroll_value(scroll_bar(XmNhorizontalScrollBar));
  zoom_stack[zoom_depth++] = height;
  zoom_stack[zoom_depth++] = width;
  set_canvas_size(z.width, z.height);
  scroll_to(z.h_value, z.v_value);
  record_canvas_size();
  return 1;
}

void zoom_back(Treenode *dag) {
  if (dag == nullptr || zoom_depth < ZOOM_LEVEL_ENTRIES) return;
  int width = static_cast<int>(zoom_stack[--zoom_depth]);
  int height = static_cast<int>(zoom_stack[--zoom_depth]);
  int h_value = static_cast<int>(zoom_stack[--zoom_depth]);
  int v_value = static_cast<int>(zoom_stack[--zoom_depth]);
  set_canvas_size(width, height);
  scroll_to(h_value, v_value);
  record_canvas_size();
  redraw_schematic(dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_ZOOMED);
}

void zoom_fit(Treenode *dag) {
  if (dag == nullptr) return;
  fit_canvas();
  zoom_depth = 0;
  redraw_schematic(dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_VIEW_FITTED);
}

void zoom_by_factor(void *, double factor) {
  if (!(factor > 0)) return;
  double width = std::max<int>(canvas_dimension(XmNwidth), 1);
  double height = std::max<int>(canvas_dimension(XmNheight), 1);
  double f = factor;
  const double most = CANVAS_SIDE_MAX, least = CANVAS_SIDE_MIN;
  if (f > 1) f = std::min({f, most / width, most / height});
  if (f < 1) f = std::max({f, least / width, least / height});
  set_canvas_size(clamp_side(std::trunc(width * f)), clamp_side(std::trunc(height * f)));
  record_canvas_size();
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_ZOOMED);
}

namespace {

// The band as an overlay: drawn again after an exposure; gone after a
// full redraw, from where the next motion draws it anew.
void draw_band_again() {
  if (draw_area_w != nullptr) draw_rubber_band(draw_area_w);
}
void forget_band() { band_w = band_h = 0; }

// Leaving the mode takes the band off the canvas, where it would stay
// behind, and the anchor along.
void leave_zoom_window_mode() {
  if (draw_area_w != nullptr) draw_rubber_band(draw_area_w);
  last_px = last_py = -1;
  band_w = band_h = 0;
}

}  // namespace

void start_zoom_window_mode() {
  install_mode(Mode{.input = zoom_window_input_cb,
                    .enter = zoom_window_enter_eh,
                    .leave = zoom_window_leave_eh,
                    .motion = rubber_band_motion_eh,  // the pointer may be in the canvas already
                    .cursor = cursor_dotbox,
                    .on_leave = leave_zoom_window_mode});
  last_px = last_py = -1;
  band_w = band_h = 0;
  CanvasOverlay band;
  band.draw = draw_band_again;
  band.forget = forget_band;
  add_overlay(band);
}

void zoom_window_input_cb(Widget w, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (event == nullptr || event->type != ButtonPress) return;
  if (zoom_depth >= ZOOM_DEPTH_FULL) return;
  if (last_px < 0 || last_py < 0) {
    last_px = event->xbutton.x;
    last_py = event->xbutton.y;
    return;
  }
  // A band without width or height has no scale to zoom by: the press is
  // ignored, and the band goes on from the same anchor.
  if (band_w == 0 || band_h == 0) return;
  int left = std::min(last_px, last_px + band_w), right = std::max(last_px, last_px + band_w);
  int top = std::min(last_py, last_py + band_h), bottom = std::max(last_py, last_py + band_h);
  draw_rubber_band(w);
  zoom_to_rect(left, top, right, bottom);
  last_px = last_py = -1;
  band_w = band_h = 0;
  redraw_schematic(current_dag, REDRAW_CLEAR);
  vorna_cb_CallCallbacks(CB_ZOOMED);
}

void zoom_window_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) {
  add_event_handler(w, PointerMotionMask, False, rubber_band_motion_eh, client);
}

void zoom_window_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  // The band is shown only while the pointer draws it: a redraw while the
  // pointer is away (a command of the menus) would leave its record out of
  // step with the screen. The anchor stays; the next motion draws the band
  // again.
  draw_rubber_band(w);
  band_w = band_h = 0;
}
