// Rename Cell and Resize Cell.
#include "ui/modes/rename_resize.h"

#include "db/collision.h"
#include "db/instance_edits.h"
#include "db/records.h"
#include "lang/parse.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialogs.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/modes/placement.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/view.h"
#include "ui/dialogs/name_refusal.h"
#include "edit/typed_names.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

int resize_last_px = 0, resize_last_py = 0;

namespace {

// Whether the band to (resize_last_px, resize_last_py) is on the screen.
bool band_shown = false;

// The box from the copy's north-west corner to the pixel (px, py), the
// corner's side kept (never mirrored): false when it is under a pixel wide
// or high, or touches another instance, a wire or the frame.
bool resize_box(Widget w, int px, int py, double *x0, double *y0, double *width, double *height) {
  if (std::abs(px - last_px) < 1 || std::abs(py - last_py) < 1) return false;
  const GraphNode &nw = cur_instance->owner->graph->nodes[cur_instance->nw_node];
  double x = pixel_to_x(w, px), y = pixel_to_y(w, py);
  *x0 = std::min(x, nw.x);
  *y0 = std::min(y, nw.y);
  *width = std::abs(x - nw.x);
  *height = std::abs(y - nw.y);
  return *width > 0 && *height > 0 && is_area_free(current_dag, cur_instance, *x0, *y0, *x0 + *width, *y0 + *height);
}

// The band from the anchor to (px, py) in XOR red; drawing it again
// erases it.
void draw_band(Widget w, int px, int py) {
  Display *dpy = XtDisplay(w);
  XSetForeground(dpy, draw_gc, xor_pixel(color_red));
  XSetFunction(dpy, draw_gc, GXxor);
  XSetLineAttributes(dpy, draw_gc, 0, LineSolid, CapNotLast, JoinRound);
  XRectangle r = clamped_rect(std::min(last_px, px), std::min(last_py, py), std::abs(px - last_px),
                              std::abs(py - last_py));
  XDrawRectangle(dpy, XtWindow(w), draw_gc, r.x, r.y, r.width, r.height);
}

// The band shown drawn again after an exposure; a full redraw takes it.
void draw_shown_band() {
  if (band_shown && copy_edit_active() && draw_area_w != nullptr)
    draw_band(draw_area_w, resize_last_px, resize_last_py);
}
void forget_band() { band_shown = false; }

// The resize step begins on a copy of cur_instance; false when there is
// nothing to resize.
bool begin_resize() {
  if (!begin_copy_edit(true)) return false;
  CanvasOverlay band;
  band.draw = draw_shown_band;
  band.forget = forget_band;
  add_overlay(band);
  const GraphNode &nw = cur_instance->owner->graph->nodes[cur_instance->nw_node];
  last_px = resize_last_px = x_to_pixel(XtWindow(draw_area_w), nw.x);
  last_py = resize_last_py = y_to_pixel(XtWindow(draw_area_w), nw.y);
  band_shown = false;
  return true;
}

}  // namespace

void start_rename_cell_mode() { install_instance_mode(rename_cell_input_cb); }
void start_resize_cell_mode() { install_instance_mode(resize_cell_input_cb); }

void rename_cell_input_cb(Widget, XtPointer, XtPointer call) {
  if (!is_button_press(mode_event(call), Button1) || !is_instance_of(current_dag, cur_instance)) return;
  Instance *inst = cur_instance;
  take_highlight_off();
  // Blanks alone are no name; an instance's name is an instance name with
  // parameter expressions.
  std::string name = without_outer_blanks(show_prompt_dialog(draw_area_w, "Enter new Cell Name"));
  // The prompt waited in an event loop: the instance must still be there.
  if (name.empty() || !is_instance_of(current_dag, inst) ||
      refuse_typed_name(draw_area_w, name, PARSE_INSTANCE_NAME))
    return;
  // The label with the new name, in the font that fits it, and the pins'
  // labels, which the instance of a basic cell shows and one of a cell
  // without a file does not: the picture is drawn again where the old
  // drawing lay and where the new one lies.
  Window win = XtWindow(draw_area_w);
  std::vector<XRectangle> area = instance_name_area(win, inst);
  EditScope edit;
  if (copy_record_name(inst->name, name.c_str()) != 0) return;
  edit.commit();
  std::vector<XRectangle> now = instance_name_area(win, inst);
  area.insert(area.end(), now.begin(), now.end());
  repaint_canvas(draw_area_w, current_dag, area);
}

void resize_cell_input_cb(Widget, XtPointer, XtPointer call) {
  if (!is_button_press(mode_event(call), Button1) || !is_instance_of(current_dag, cur_instance)) return;
  take_highlight_off();
  if (!begin_resize()) return;
  install_mode_step(Mode{.input = resizing_input_cb,
                         .enter = resizing_enter_eh,
                         .leave = resizing_leave_eh,
                         .motion = resizing_motion_eh,
                         .on_leave = abandon_instance_edit});
}

void resizing_enter_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  if (!begin_resize()) return;
  copy_step_entered(w, resizing_input_cb, resizing_motion_eh, nullptr);
}

void resizing_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) { copy_step_left(w); }

void resizing_motion_eh(Widget w, XtPointer, XEvent *event, Boolean *) {
  if (!copy_edit_active() || event->type != MotionNotify) return;
  int px = event->xmotion.x, py = event->xmotion.y;
  double x0, y0, width, height;
  // A box that a press would not take leaves the last band as it is.
  if ((px == resize_last_px && py == resize_last_py) || !resize_box(w, px, py, &x0, &y0, &width, &height)) return;
  if (band_shown) draw_band(w, resize_last_px, resize_last_py);
  resize_last_px = px;
  resize_last_py = py;
  draw_band(w, px, py);
  band_shown = true;
}

void resizing_input_cb(Widget w, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (!copy_edit_active() || event == nullptr || event->type != ButtonPress) return;
  if (event->xbutton.button == Button1) {
    double x0, y0, width, height;
    // Refused: the step goes on.
    if (!resize_box(w, event->xbutton.x, event->xbutton.y, &x0, &y0, &width, &height) ||
        resize_instance(cur_instance, x0, y0, width, height) != 0)
      return;
    commit_copy_edit();
  } else if (event->xbutton.button == Button3) {
    leave_copy_edit();
    cur_instance = nullptr;
  } else {
    return;
  }
  resume_instance_tracking(resize_cell_input_cb);
  redraw_schematic(current_dag, REDRAW_CLEAR);
}
