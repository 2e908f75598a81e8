// Pointer tracking: while a mode waits for the designer to choose an item,
// the item a press would act on is shown highlighted and follows the
// pointer. Three trackers, for comments and equations, instances and
// wires, each an Enter, a Leave and a Motion handler of the canvas: a mode
// installs the Enter and Leave handlers (ui/modes/modes.h), the Enter
// handler adds the Motion handler and the Leave handler removes it again. The
// tracked item is the mode state cur_text_node, cur_instance or cur_edge.
// The three are one tracker, given for each kind what it finds, draws and
// keeps and where the kinds differ.
// Also the rubber band of Zoom In.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>

#include "ui/modes/hit_finding.h"
#include "ui/modes/modes.h"

struct Graph;
struct Instance;
struct Treenode;

// A mode's procedure called by the instance tracker after each change of
// cur_instance, and by the wire tracker on every motion.
using InstanceTrackProc = void (*)(Instance *inst, XEvent *event);
using WireTrackProc = void (*)(int *edge, XEvent *event);

// Event handlers. Client data: the node kind (GN_COMMENT or GN_EQUATION)
// for the text tracker, an InstanceTrackProc or WireTrackProc (or NULL) for
// the others.
void track_text_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_text_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_text_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_instance_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_instance_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_instance_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_wire_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_wire_enter_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
void track_wire_leave_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);

// Zoom In's rubber band (anchor last_px, last_py and extent band_w, band_h
// of ui/modes/view.h): erases the band drawn last, takes the extent to the
// pointer and draws it. Nothing without an anchor.
void rubber_band_motion_eh(Widget w, XtPointer client, XEvent *event, Boolean *cont);
// Draws the band from the anchor over the extent in XOR white, normalised;
// nothing when an extent is 0. Drawing it again erases it.
void draw_rubber_band(Widget w);

// What the trackers decide and draw, apart from the X handlers: the design
// tracked, the finders' view of the canvas and how an item is highlighted
// (on) or its highlight taken off.
struct TrackView {
  Treenode *dag = nullptr;
  HitView hit;
  std::function<void(Instance *inst, bool on)> draw_instance;
  std::function<void(int edge, bool on)> draw_edge;
  std::function<void(int node, bool on)> draw_text;
};
// The canvas widget's view of current_dag, drawing into its window. It
// keeps what it shows highlighted, which an exposure draws again (an
// overlay, ui/draw/overlays.h). It takes a highlight off by drawing the
// picture again over the item (repaint_canvas of ui/draw/redraw.h), so that
// the canvas shows what a redraw shows.
TrackView canvas_track_view(Widget w);
// Takes every highlight of the trackers off the canvas in the same way: a
// mode's callback before it acts on the highlighted item, and leaving a
// mode (ui/modes/modes.h).
void take_highlight_off();

// The trackers' steps: what the handlers do besides adding and removing the
// Motion handler. A remembered item that no longer is one of the design's
// (deleted, or of another design) is dropped, never drawn.
void follow_text(const TrackView &v, int px, int py, int kind);
void text_tracker_entered(const TrackView &v);  // cur_text_node highlighted again
void text_tracker_left(const TrackView &v);     // drawn normally, kept
void follow_instance(const TrackView &v, int px, int py, InstanceTrackProc proc, XEvent *event);
void instance_tracker_entered();                // highlight again at the next motion
void instance_tracker_left(const TrackView &v); // un-highlighted, kept
void follow_wire(const TrackView &v, int px, int py, WireTrackProc proc, XEvent *event);
void wire_tracker_entered(const TrackView &v);  // cur_edge highlighted again
void wire_tracker_left(const TrackView &v);     // un-highlighted and forgotten

// Whether each remembered item still is one of dag's: a comment or
// equation node in use, a wire edge in use, one of its instances.
bool is_text_node_of(const Treenode *dag, int node);
bool is_wire_of(const Treenode *dag, int edge);
bool is_instance_of(const Treenode *dag, const Instance *inst);
