// Pointer tracking: the three trackers and the rubber band.
#include "ui/modes/pointer_tracking.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "db/records.h"
#include "ui/program/current_design.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/draw_rules.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/view.h"
#include "ui/xm/x_helpers.h"

namespace {

// The items the trackers show highlighted on the canvas now (style 2), one
// of each kind at most; none is -1 or NULL.
struct Highlighted {
  Instance *instance = nullptr;
  int edge = -1;
  int text = -1;
};
Highlighted highlighted;

// The highlights again, as an exposure needs them.
void draw_highlights() {
  if (draw_area_w == nullptr || !XtIsRealized(draw_area_w) || current_dag == nullptr) return;
  Window win = XtWindow(draw_area_w);
  Graph *g = current_dag->graph;
  if (is_instance_of(current_dag, highlighted.instance))
    draw_instance(win, highlighted.instance, STYLE_HIGHLIGHT, nullptr);
  if (is_wire_of(current_dag, highlighted.edge)) draw_ge(win, g, highlighted.edge, STYLE_HIGHLIGHT, nullptr);
  if (is_text_node_of(current_dag, highlighted.text)) draw_text_node(win, g, highlighted.text, STYLE_HIGHLIGHT);
}

void forget_highlight() { highlighted = Highlighted{}; }

void highlight_shown() {
  CanvasOverlay o;
  o.draw = draw_highlights;
  o.forget = forget_highlight;
  add_overlay(o);
}

// An item of one kind highlighted on the canvas, or its highlight taken
// off. Taking it off draws the picture again over the item's area, so that
// the item shows as a redraw shows it, under what lies over it and over
// what lies under it (the wires at an instance's pins, a comment across a
// wire), whatever was drawn there before. `shown` is the kind's member of
// `highlighted`, kept as the canvas shows it.
template <class Item>
void draw_on_canvas(Widget w, Item &shown, Item none, Item item, bool on, const std::function<void()> &highlight,
                    const std::function<std::vector<XRectangle>()> &area) {
  if (on) {
    highlight();
    shown = item;
    highlight_shown();
    return;
  }
  if (item == shown) shown = none;
  repaint_canvas(w, current_dag, area());
}

Graph *graph_of(const TrackView &v) { return v.dag != nullptr ? v.dag->graph : nullptr; }

void add_motion(Widget w, XtEventHandler proc, XtPointer client) {
  add_event_handler(w, PointerMotionMask, False, proc, client);
}

void remove_motion(Widget w) { remove_event_handler(w, PointerMotionMask, nullptr, nullptr); }

// ---- the tracker -----------------------------------------------------------------

// One tracker does the work of all three. What sets a kind apart is in
// its Tracker: the item it follows (an index, or an instance) and the mode
// state that keeps it, how it finds and draws one, and the few points where
// the kinds behave differently.
template <class Item>
struct Tracker {
  Item *tracked;  // the mode state keeping the item: cur_text_node, cur_instance or cur_edge
  Item none;      // no item: -1 or NULL
  // The item nearest the pixel, none for none; client is the handlers'
  // client data.
  Item (*find)(const TrackView &v, int px, int py, XtPointer client);
  bool (*is_of)(const Treenode *dag, Item item);  // still one of the design's
  std::function<void(Item item, bool on)> TrackView::*draw;
  // A motion that finds no item (no wire at all) does nothing, the item
  // tracked kept and no procedure called (wires); else the item goes.
  bool kept_off_items;
  // Entering the canvas highlights the item tracked again at once (texts,
  // wires); else pointer_entered makes the next motion do it (instances).
  bool highlight_at_enter;
  bool forgotten_at_leave;  // leaving the canvas forgets the item (wires); else kept
  // Calls the mode's procedure in the client data, if any; NULL when the
  // kind has none (texts).
  void (*report)(XtPointer client, XEvent *event);
  // The procedure is called on every motion over an item (wires); else
  // after each change of the item (instances).
  bool report_every_motion;
  XtEventHandler motion_eh;  // the Motion handler its Enter handler adds
};

// The item highlighted (on) or its highlight taken off.
template <class Item>
void draw_item(const Tracker<Item> &t, const TrackView &v, Item item, bool on) {
  const std::function<void(Item, bool)> &draw = v.*t.draw;
  if (draw) draw(item, on);
}

// A motion to the pixel (px, py).
template <class Item>
void follow(const Tracker<Item> &t, const TrackView &v, int px, int py, XtPointer client, XEvent *event) {
  if (v.dag == nullptr) return;
  Item found = t.find(v, px, py, client);
  if (found == t.none && t.kept_off_items) return;
  Item &tracked = *t.tracked;
  if (tracked != t.none && !t.is_of(v.dag, tracked)) tracked = t.none;
  bool changed = found != tracked || (!t.highlight_at_enter && pointer_entered);
  if (changed) {
    if (tracked != t.none) draw_item(t, v, tracked, false);
    tracked = found;
    if (found != t.none) draw_item(t, v, found, true);
  }
  if (t.report != nullptr && (changed || t.report_every_motion)) t.report(client, event);
  if (!t.highlight_at_enter) pointer_entered = 0;
}

// The pointer came back: the item tracked highlighted again.
template <class Item>
void highlight_again(const Tracker<Item> &t, const TrackView &v) {
  Item &tracked = *t.tracked;
  if (!t.is_of(v.dag, tracked)) {
    tracked = t.none;
    return;
  }
  draw_item(t, v, tracked, true);
}

// The pointer left: the item tracked drawn without its highlight, and kept
// or forgotten.
template <class Item>
void tracker_left(const Tracker<Item> &t, const TrackView &v) {
  Item &tracked = *t.tracked;
  bool there = t.is_of(v.dag, tracked);
  if (there) draw_item(t, v, tracked, false);
  if (!there || t.forgotten_at_leave) tracked = t.none;
}

// The three handlers of a tracker.
template <class Item>
void motion_eh(const Tracker<Item> &t, Widget w, XtPointer client, XEvent *event) {
  follow(t, canvas_track_view(w), event->xmotion.x, event->xmotion.y, client, event);
}

template <class Item>
void enter_eh(const Tracker<Item> &t, Widget w, XtPointer client) {
  if (t.highlight_at_enter)
    highlight_again(t, canvas_track_view(w));
  else
    pointer_entered = 1;
  add_motion(w, t.motion_eh, client);
}

template <class Item>
void leave_eh(const Tracker<Item> &t, Widget w) {
  tracker_left(t, canvas_track_view(w));
  remove_motion(w);
}

// ---- the three kinds ---------------------------------------------------------------

// Client data: the node kind.
int find_text(const TrackView &v, int px, int py, XtPointer kind) {
  return find_text_node_in(v.hit, graph_of(v), px, py, client_to_int(kind));
}

const Tracker<int> text_tracker{.tracked = &cur_text_node,
                                .none = -1,
                                .find = find_text,
                                .is_of = is_text_node_of,
                                .draw = &TrackView::draw_text,
                                .kept_off_items = false,
                                .highlight_at_enter = true,
                                .forgotten_at_leave = false,
                                .report = nullptr,
                                .report_every_motion = false,
                                .motion_eh = track_text_motion_eh};

// Client data: an InstanceTrackProc or NULL.
Instance *find_instance(const TrackView &v, int px, int py, XtPointer) {
  return find_instance_in(v.hit, v.dag, px, py);
}
bool is_instance(const Treenode *dag, Instance *inst) { return is_instance_of(dag, inst); }
void report_instance(XtPointer proc, XEvent *event) {
  if (proc != nullptr) reinterpret_cast<InstanceTrackProc>(proc)(cur_instance, event);
}

const Tracker<Instance *> instance_tracker{.tracked = &cur_instance,
                                           .none = nullptr,
                                           .find = find_instance,
                                           .is_of = is_instance,
                                           .draw = &TrackView::draw_instance,
                                           .kept_off_items = false,
                                           .highlight_at_enter = false,
                                           .forgotten_at_leave = false,
                                           .report = report_instance,
                                           .report_every_motion = false,
                                           .motion_eh = track_instance_motion_eh};

// Client data: a WireTrackProc or NULL.
int find_wire(const TrackView &v, int px, int py, XtPointer) {
  return find_ge_in(v.hit, graph_of(v), px, py, FIND_WIRES);
}
void report_wire(XtPointer proc, XEvent *event) {
  if (proc != nullptr) reinterpret_cast<WireTrackProc>(proc)(&cur_edge, event);
}

const Tracker<int> wire_tracker{.tracked = &cur_edge,
                                .none = -1,
                                .find = find_wire,
                                .is_of = is_wire_of,
                                .draw = &TrackView::draw_edge,
                                .kept_off_items = true,
                                .highlight_at_enter = true,
                                .forgotten_at_leave = true,
                                .report = report_wire,
                                .report_every_motion = true,
                                .motion_eh = track_wire_motion_eh};

}  // namespace

bool is_text_node_of(const Treenode *dag, int node) {
  if (dag == nullptr || dag->graph == nullptr || node < 0 || node >= dag->graph->n_nodes) return false;
  uint32_t flags = dag->graph->nodes[node].flags;
  return flags != GN_FREE && (flags & (GN_COMMENT | GN_EQUATION)) != 0;
}

bool is_wire_of(const Treenode *dag, int edge) {
  if (dag == nullptr || dag->graph == nullptr || edge < 0 || edge >= dag->graph->n_edges) return false;
  uint32_t flags = dag->graph->edges[edge].flags;
  return flags != GE_FREE && (flags & GE_WIRE) != 0;
}

bool is_instance_of(const Treenode *dag, const Instance *inst) {
  if (dag == nullptr || inst == nullptr) return false;
  for (const Instance *i = dag->first_instance; i != nullptr; i = i->next) {
    if (i == inst) return true;
  }
  return false;
}

TrackView canvas_track_view(Widget w) {
  TrackView v;
  v.dag = current_dag;
  v.hit = canvas_hit_view(w);
  if (!XtIsRealized(w)) return v;  // nothing to draw on
  Window win = XtWindow(w);
  Graph *g = current_dag != nullptr ? current_dag->graph : nullptr;
  v.draw_instance = [w, win](Instance *inst, bool on) {
    draw_on_canvas<Instance *>(
        w, highlighted.instance, nullptr, inst, on, [&] { draw_instance(win, inst, STYLE_HIGHLIGHT, nullptr); },
        [&] { return instance_area(win, inst); });
  };
  v.draw_edge = [w, win, g](int e, bool on) {
    draw_on_canvas(
        w, highlighted.edge, -1, e, on, [&] { draw_ge(win, g, e, STYLE_HIGHLIGHT, nullptr); },
        [&] { return edge_area(win, g, e); });
  };
  v.draw_text = [w, win, g](int n, bool on) {
    draw_on_canvas(
        w, highlighted.text, -1, n, on, [&] { draw_text_node(win, g, n, STYLE_HIGHLIGHT); },
        [&] { return text_node_area(win, g, n); });
  };
  return v;
}

void take_highlight_off() {
  Highlighted was = highlighted;
  forget_highlight();
  if (draw_area_w == nullptr || !XtIsRealized(draw_area_w) || current_dag == nullptr) return;
  Window win = XtWindow(draw_area_w);
  Graph *g = current_dag->graph;
  std::vector<XRectangle> area;
  auto add = [&area](const std::vector<XRectangle> &more) { area.insert(area.end(), more.begin(), more.end()); };
  if (is_instance_of(current_dag, was.instance)) add(instance_area(win, was.instance));
  if (is_wire_of(current_dag, was.edge)) add(edge_area(win, g, was.edge));
  if (is_text_node_of(current_dag, was.text)) add(text_node_area(win, g, was.text));
  repaint_canvas(draw_area_w, current_dag, area);
}

void follow_text(const TrackView &v, int px, int py, int kind) {
  follow(text_tracker, v, px, py, int_to_client(kind), nullptr);
}
void text_tracker_entered(const TrackView &v) { highlight_again(text_tracker, v); }
void text_tracker_left(const TrackView &v) { tracker_left(text_tracker, v); }

void follow_instance(const TrackView &v, int px, int py, InstanceTrackProc proc, XEvent *event) {
  follow(instance_tracker, v, px, py, reinterpret_cast<XtPointer>(proc), event);
}
void instance_tracker_entered() { pointer_entered = 1; }
void instance_tracker_left(const TrackView &v) { tracker_left(instance_tracker, v); }

void follow_wire(const TrackView &v, int px, int py, WireTrackProc proc, XEvent *event) {
  follow(wire_tracker, v, px, py, reinterpret_cast<XtPointer>(proc), event);
}
void wire_tracker_entered(const TrackView &v) { highlight_again(wire_tracker, v); }
void wire_tracker_left(const TrackView &v) { tracker_left(wire_tracker, v); }

void track_text_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  motion_eh(text_tracker, w, client, event);
}
void track_text_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) { enter_eh(text_tracker, w, client); }
void track_text_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) { leave_eh(text_tracker, w); }

void track_instance_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  motion_eh(instance_tracker, w, client, event);
}
void track_instance_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) {
  enter_eh(instance_tracker, w, client);
}
void track_instance_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) { leave_eh(instance_tracker, w); }

void track_wire_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  motion_eh(wire_tracker, w, client, event);
}
void track_wire_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) { enter_eh(wire_tracker, w, client); }
void track_wire_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) { leave_eh(wire_tracker, w); }

// ---- rubber band ---------------------------------------------------------------

void draw_rubber_band(Widget w) {
  if (band_w == 0 || band_h == 0 || last_px < 0 || last_py < 0 || !XtIsRealized(w)) return;
  Display *dpy = XtDisplay(w);
  XSetForeground(dpy, draw_gc, xor_pixel(color_white));
  XSetFunction(dpy, draw_gc, GXxor);
  // Thin, whatever was drawn last: the band drawn again (to erase it, or
  // after an exposure) must cover the same pixels.
  XSetLineAttributes(dpy, draw_gc, 0, LineSolid, CapNotLast, JoinRound);
  int x = band_w < 0 ? last_px + band_w : last_px;
  int y = band_h < 0 ? last_py + band_h : last_py;
  XRectangle r = clamped_rect(x, y, std::abs(band_w), std::abs(band_h));
  XDrawRectangle(dpy, XtWindow(w), draw_gc, r.x, r.y, r.width, r.height);
}

void rubber_band_motion_eh(Widget w, XtPointer, XEvent *event, Boolean *) {
  if (last_px < 0 || last_py < 0) return;
  draw_rubber_band(w);
  band_w = event->xmotion.x - last_px;
  band_h = event->xmotion.y - last_py;
  draw_rubber_band(w);
}
