// Pointer tracking: the three trackers and the rubber band.
#include "ui/modes/pointer_tracking.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "db/records.h"
#include "ui/program/current_design.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/draw_rules.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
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
  if (is_wire_of(current_dag, highlighted.edge)) {
    // The colour that un-highlighting restores was read when the wire was
    // highlighted; under it now is the highlight itself.
    EdgeMark *mark = g->edges[highlighted.edge].mark;
    uint32_t before = mark != nullptr ? mark->pixel : 0;
    draw_ge(win, g, highlighted.edge, STYLE_HIGHLIGHT, nullptr);
    if (mark != nullptr) mark->pixel = before;
  }
  if (is_text_node_of(current_dag, highlighted.text)) draw_text_node(win, g, highlighted.text, STYLE_HIGHLIGHT);
}

void highlight_shown() {
  CanvasOverlay o;
  o.draw = draw_highlights;
  o.forget = forget_highlight;
  add_overlay(o);
}

// Keep `highlighted` as the canvas shows it: style 2 highlights the item,
// any other style drawn on it ends its highlight.
void instance_drawn(Instance *inst, int style) {
  if (style == STYLE_HIGHLIGHT) {
    highlighted.instance = inst;
    highlight_shown();
  } else if (inst == highlighted.instance) {
    highlighted.instance = nullptr;
  }
}
void edge_drawn(int e, int style) {
  if (style == STYLE_HIGHLIGHT) {
    highlighted.edge = e;
    highlight_shown();
  } else if (e == highlighted.edge) {
    highlighted.edge = -1;
  }
}
void text_drawn(int n, int style) {
  if (style == STYLE_HIGHLIGHT) {
    highlighted.text = n;
    highlight_shown();
  } else if (n == highlighted.text) {
    highlighted.text = -1;
  }
}

Graph *graph_of(const TrackView &v) { return v.dag != nullptr ? v.dag->graph : nullptr; }

void add_motion(Widget w, XtEventHandler proc, XtPointer client) {
  add_event_handler(w, PointerMotionMask, False, proc, client);
}

void remove_motion(Widget w) { remove_event_handler(w, PointerMotionMask, nullptr, nullptr); }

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
  v.draw_instance = [win](Instance *inst, int style) {
    draw_instance(win, inst, style, nullptr);
    instance_drawn(inst, style);
  };
  v.draw_edge = [win, g](int e, int style) {
    draw_ge(win, g, e, style, nullptr);
    edge_drawn(e, style);
  };
  v.draw_text = [win, g](int n, int style) {
    draw_text_node(win, g, n, style);
    text_drawn(n, style);
  };
  return v;
}

void forget_highlight() { highlighted = Highlighted{}; }

// ---- text ----------------------------------------------------------------

void follow_text(const TrackView &v, int px, int py, int kind) {
  if (v.dag == nullptr) return;
  if (cur_text_node >= 0 && !is_text_node_of(v.dag, cur_text_node)) cur_text_node = -1;
  int n = find_text_node_in(v.hit, graph_of(v), px, py, kind);
  if (n == cur_text_node) return;
  if (cur_text_node >= 0 && v.draw_text) v.draw_text(cur_text_node, STYLE_NORMAL);
  cur_text_node = n;
  if (n >= 0 && v.draw_text) v.draw_text(n, STYLE_HIGHLIGHT);
}

void text_tracker_entered(const TrackView &v) {
  if (!is_text_node_of(v.dag, cur_text_node)) {
    cur_text_node = -1;
    return;
  }
  if (v.draw_text) v.draw_text(cur_text_node, STYLE_HIGHLIGHT);
}

void text_tracker_left(const TrackView &v) {
  if (!is_text_node_of(v.dag, cur_text_node)) {
    cur_text_node = -1;
    return;
  }
  if (v.draw_text) v.draw_text(cur_text_node, STYLE_NORMAL);
}

void track_text_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  follow_text(canvas_track_view(w), event->xmotion.x, event->xmotion.y, client_to_int(client));
}

void track_text_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) {
  text_tracker_entered(canvas_track_view(w));
  add_motion(w, track_text_motion_eh, client);
}

void track_text_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  text_tracker_left(canvas_track_view(w));
  remove_motion(w);
}

// ---- instances -------------------------------------------------------------

void follow_instance(const TrackView &v, int px, int py, InstanceTrackProc proc, XEvent *event) {
  if (v.dag == nullptr) return;
  if (cur_instance != nullptr && !is_instance_of(v.dag, cur_instance)) cur_instance = nullptr;
  Instance *i = find_instance_in(v.hit, v.dag, px, py);
  if (i != cur_instance || pointer_entered) {
    if (cur_instance != nullptr && v.draw_instance) v.draw_instance(cur_instance, STYLE_UNHIGHLIGHT);
    cur_instance = i;
    if (i != nullptr && v.draw_instance) v.draw_instance(i, STYLE_HIGHLIGHT);
    if (proc != nullptr) proc(cur_instance, event);
  }
  pointer_entered = 0;
}

void instance_tracker_entered() { pointer_entered = 1; }

void instance_tracker_left(const TrackView &v) {
  if (cur_instance == nullptr) return;
  if (!is_instance_of(v.dag, cur_instance)) {
    cur_instance = nullptr;
    return;
  }
  if (v.draw_instance) v.draw_instance(cur_instance, STYLE_UNHIGHLIGHT);
}

void track_instance_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  follow_instance(canvas_track_view(w), event->xmotion.x, event->xmotion.y,
                  reinterpret_cast<InstanceTrackProc>(client), event);
}

void track_instance_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) {
  instance_tracker_entered();
  add_motion(w, track_instance_motion_eh, client);
}

void track_instance_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  instance_tracker_left(canvas_track_view(w));
  remove_motion(w);
}

// ---- wires -------------------------------------------------------------------

void follow_wire(const TrackView &v, int px, int py, WireTrackProc proc, XEvent *event) {
  if (v.dag == nullptr) return;
  int e = find_ge_in(v.hit, graph_of(v), px, py, FIND_WIRES);
  if (e < 0) return;  // no wire at all
  if (cur_edge >= 0 && !is_wire_of(v.dag, cur_edge)) cur_edge = -1;
  if (e != cur_edge) {
    if (cur_edge >= 0 && v.draw_edge) v.draw_edge(cur_edge, STYLE_UNHIGHLIGHT);
    cur_edge = e;
    if (v.draw_edge) v.draw_edge(e, STYLE_HIGHLIGHT);
  }
  if (proc != nullptr) proc(&cur_edge, event);
}

void wire_tracker_entered(const TrackView &v) {
  if (cur_edge < 0) return;
  if (!is_wire_of(v.dag, cur_edge)) {
    cur_edge = -1;
    return;
  }
  if (v.draw_edge) v.draw_edge(cur_edge, STYLE_HIGHLIGHT);
}

void wire_tracker_left(const TrackView &v) {
  if (cur_edge >= 0 && is_wire_of(v.dag, cur_edge) && v.draw_edge) v.draw_edge(cur_edge, STYLE_UNHIGHLIGHT);
  cur_edge = -1;
}

void track_wire_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *) {
  follow_wire(canvas_track_view(w), event->xmotion.x, event->xmotion.y, reinterpret_cast<WireTrackProc>(client),
              event);
}

void track_wire_enter_eh(Widget w, XtPointer client, XEvent *, Boolean *) {
  wire_tracker_entered(canvas_track_view(w));
  add_motion(w, track_wire_motion_eh, client);
}

void track_wire_leave_eh(Widget w, XtPointer, XEvent *, Boolean *) {
  wire_tracker_left(canvas_track_view(w));
  remove_motion(w);
}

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
