// Wire entry.
#include "ui/modes/wire_entry.h"

#include <algorithm>
#include <string>
#include <utility>

#include "db/records.h"
#include "db/wire_edits.h"
#include "edit/new_wire_width.h"
#include "edit/wire_route.h"
#include "ui/program/current_design.h"
#include "ui/program/menu_groups.h"
#include "ui/xm/dialogs.h"
#include "ui/draw/draw_rules.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_building.h"
#include "ui/modes/modes.h"
#include "ui/modes/pick_marker.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"

PickPtr wire_start_pick;
PickPtr wire_cur_pick;
int wire_bend_mode = BEND_1;

namespace {

void draw_preview_segments(Drawable d, const WorldSegment *segments, int count) {
  if (count == 0) return;
  Display *dpy = canvas_display();
  set_xor_white_lines(dpy);
  PixelMapping map = pixel_mapping(d);
  for (int i = 0; i < count; i++) {
    const WorldSegment &s = segments[i];
    XSegment line;
    if (clip_to_plane(map, s.x1, s.y1, s.x2, s.y2, &line))
      XDrawLine(dpy, d, draw_gc, line.x1, line.y1, line.x2, line.y2);
  }
}

// What the mode shows over the schematic: the marker at a pick and the
// segments of the preview. Kept as drawn, so that a second XOR drawing
// erases exactly them, whatever the picks and the design are by then.
struct Overlay {
  bool marker = false;
  PickRecord marked;  // only its point counts
  int n_segments = 0;
  WorldSegment segments[4];
};
Overlay shown;

void show_overlay(Drawable d) {
  if (wire_cur_pick != nullptr) {
    shown.marker = true;
    shown.marked.x = wire_cur_pick->x;
    shown.marked.y = wire_cur_pick->y;
    draw_pick_marker(d, &shown.marked);
  }
  shown.n_segments = wire_preview_segments(current_dag, wire_cur_pick.get(), wire_start_pick.get(), shown.segments);
  draw_preview_segments(d, shown.segments, shown.n_segments);
}

// Marker and preview as shown, drawn once more.
void draw_shown(Drawable d) {
  if (shown.marker) draw_pick_marker(d, &shown.marked);
  draw_preview_segments(d, shown.segments, shown.n_segments);
}

void erase_overlay(Drawable d) {
  draw_shown(d);
  shown = Overlay{};
}

// After an exposure marker and preview are drawn there again; a full
// redraw takes them, and the next motion shows them anew.
void draw_shown_again() {
  if (draw_area_w != nullptr && XtIsRealized(draw_area_w)) draw_shown(XtWindow(draw_area_w));
}
void forget_shown() {
  shown = Overlay{};
  wire_cur_pick.reset();
}

// Whether two picks are the same thing at the same point: the marker and
// the preview would not change.
bool same_pick(const PickRecord *a, const PickRecord *b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->type == b->type && a->x == b->x && a->y == b->y && a->side == b->side && a->edge == b->edge &&
         a->node == b->node && a->instance == b->instance && a->width == b->width;
}

// A start that no longer holds in the design (its wire or cell deleted
// while the mode was left, the cell saved with its crossings renumbered)
// ends the chain; it is never used. Whether it did.
bool drop_stale_start() {
  if (wire_start_pick == nullptr || pick_still_valid(current_dag, wire_start_pick.get())) return false;
  wire_start_pick.reset();
  return true;
}

// Another design is shown: nothing of the chain or of the overlay is of use.
void drop_wire_chain() {
  shown = Overlay{};
  wire_start_pick.reset();
  wire_cur_pick.reset();
}

// The mode is left (button 2, another mode, another design): marker and
// preview go from the canvas; the chain's start stays for the next time.
void leave_wire_mode() {
  if (draw_area_w != nullptr && XtIsRealized(draw_area_w))
    erase_overlay(XtWindow(draw_area_w));
  else
    shown = Overlay{};
  wire_cur_pick.reset();
}

// Button 1 (or 2, were it to arrive): starts the chain at the pick under
// the pointer, or enters the segment from the chain's start to it and goes
// on from the segment's end.
void add_wire_point(Widget w) {
  // Nothing picked (no motion since the last segment, or a pin or wire of
  // another width under the pointer): there is no end to go to.
  if (wire_cur_pick == nullptr) return;
  erase_overlay(XtWindow(w));
  if (drop_stale_start() || !pick_still_valid(current_dag, wire_cur_pick.get())) {
    wire_cur_pick.reset();
    return;
  }
  if (wire_start_pick == nullptr) {
    wire_start_pick = std::move(wire_cur_pick);
    return;
  }
  // The picks leave the globals while the width prompt's nested loop runs.
  PickPtr end = std::move(wire_cur_pick);
  PickPtr start = std::move(wire_start_pick);
  insert_wire(w, current_dag, end.get(), start.get());
  // The end of the new segment, usually the new wire's end, so that the
  // next segment inherits its width.
  wire_start_pick = pick_point(current_dag, end->x, end->y, end.get());
  if (current_dag != nullptr && count_wires(current_dag->graph) > 0)
    set_menu_group_sensitive(EDITOR_NEEDS_WIRES, True);
}

}  // namespace

void draw_wire_preview(Drawable d, const Treenode *design, const PickRecord *p, const PickRecord *q) {
  WorldSegment segments[4];
  draw_preview_segments(d, segments, wire_preview_segments(design, p, q, segments));
}

void start_enter_wire_mode() {
  drop_on_design_change(drop_wire_chain);
  CanvasOverlay marker_and_preview;
  marker_and_preview.draw = draw_shown_again;
  marker_and_preview.forget = forget_shown;
  add_overlay(marker_and_preview);
  install_mode(Mode{.input = enter_wire_input_cb,
                    .enter = enter_wire_enter_eh,
                    .leave = enter_wire_leave_eh,
                    .motion = enter_wire_motion_eh,
                    .cursor = cursor_arrow,
                    .on_leave = leave_wire_mode});
  drop_stale_start();
}

void enter_wire_input_cb(Widget w, XtPointer, XtPointer call) {
  const XEvent *event = mode_event(call);
  if (event == nullptr || event->type != ButtonPress) return;
  unsigned button = event->xbutton.button;
  if (button > Button3) return;  // the wheel
  wire_bend_mode = static_cast<int>(button);
  if (button != Button3) {
    add_wire_point(w);
    return;
  }
  erase_overlay(XtWindow(w));
  wire_start_pick.reset();
  wire_cur_pick.reset();
}

void enter_wire_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) {
  add_event_handler(w, PointerMotionMask, False, enter_wire_motion_eh, client);
}

void enter_wire_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  remove_event_handler(w, PointerMotionMask, enter_wire_motion_eh, nullptr);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  // The clearing took marker and preview; the next motion after the pointer
  // comes back shows them anew instead of "erasing" what is no longer there.
  shown = Overlay{};
  wire_cur_pick.reset();
}

void enter_wire_motion_eh(Widget w, XtPointer, XEvent *event, Boolean *) {
  if (event->type != MotionNotify) return;
  // Inside the frame: the canvas's margin maps to just outside it, and a
  // pointer dragged off the canvas with a button held still reports here.
  double x = std::clamp(pixel_to_x(w, event->xmotion.x), 0.0, 1.0);
  double y = std::clamp(pixel_to_y(w, event->xmotion.y), 0.0, 1.0);
  follow_wire_pointer(XtWindow(w), x, y);
}

void follow_wire_pointer(Drawable d, double x, double y) {
  bool chain_ended = drop_stale_start();
  PickPtr p = pick_point(current_dag, x, y, wire_start_pick.get());
  if (!chain_ended && same_pick(p.get(), wire_cur_pick.get())) return;
  erase_overlay(d);
  wire_cur_pick = std::move(p);
  show_overlay(d);
}

void ask_wire_width(Widget w, Treenode *design, int edge, const PickRecord *E, const PickRecord *S) {
  if (design == nullptr || design->graph == nullptr) return;
  std::string width = width_from_picks(E, S);
  if (width.empty()) {
    do {
      width = w != nullptr ? show_prompt_dialog(w, "Please enter Wire Width") : "";
      if (width.empty()) width = "1";
    } while (!width_accepted(design, width));
  }
  set_ge_width(design->graph, edge, width.c_str());
}

void insert_wire(Widget w, Treenode *design, const PickRecord *E, const PickRecord *S) {
  if (design == nullptr || design->graph == nullptr || E == nullptr || S == nullptr) return;
  WireRoute route = choose_wire_route(design, E->x, E->y, S->x, S->y, &wire_bend_mode);
  if (route == ROUTE_BLOCKED) return;
  int edges[2];
  EditScope edit;
  int count = build_wire_route(design, E, S, route, edges);
  if (count == 0 && route != ROUTE_NONE) return;  // refused: nothing changed
  if (count > 0) {
    ask_wire_width(w, design, edges[0], E, S);
    if (count == 2) set_ge_width(design->graph, edges[1], design->graph->edges[edges[0]].width);
    edit.commit();
  }
  // Cleared first: a wire split by the new one shows its width mark at the
  // middles of its pieces only.
  if (w != nullptr) redraw_schematic(design, REDRAW_CLEAR);
}
