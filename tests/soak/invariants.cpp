// What must always hold while the soak drives the editor.
// GoogleTest (through the graph checker) before the X headers, whose
// macros (None, Bool) clash with it.
#include "tests/db/graph_check.h"

#include "tests/soak/invariants.h"

#include <X11/IntrinsicP.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "db/records.h"
#include "db/selector.h"
#include "db/wire_edits.h"
#include "edit/hierarchy_path.h"
#include "edit/point_picks.h"
#include "tests/soak/run.h"
#include "tests/ui/harness.h"
#include "ui/program/current_design.h"
#include "ui/modes/descent.h"
#include "ui/xm/event_handlers.h"
#include "ui/modes/modes.h"
#include "ui/modes/placement.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/rename_resize.h"
#include "ui/dialogs/turn_dialog.h"
#include "ui/modes/view.h"
#include "ui/modes/wire_entry.h"

namespace soak {

namespace {

// No instance of the cell is hidden (its number complemented) but the source
// of the drag under way.
void check_hidden_sources(const Treenode *cell, const char *when) {
  if (cell == nullptr) return;
  for (const Instance *i = cell->first_instance; i != nullptr; i = i->next) {
    if (i->number < 0 && i != orig_instance)
      fail(std::string("instance ") + name_of(i) + " of " + cell->name + " is hidden " + when);
  }
}

// The placement, rename and resize modes: the instances they hold are the
// current design's and belong to the mode installed.
void check_placement_state() {
  for (auto [what, inst] : {std::pair<const char *, Instance *>{"orig_instance", orig_instance},
                            {"entering_instance", entering_instance},
                            {"turn_dialog_instance", turn_dialog_instance}}) {
    if (inst != nullptr && !is_instance_of(current_dag, inst))
      fail(std::string(what) + " is not an instance of the current design");
  }
  bool dragging = mode_is_one_of(positioning_input_cb, resizing_input_cb);
  if (orig_instance != nullptr) {
    if (!dragging) fail("orig_instance is set with no drag or resize under way (mode " + mode_name() + ")");
    if (cur_instance == nullptr || cur_instance == orig_instance || cur_instance->number < 0)
      fail("a drag of " + name_of(orig_instance) + " without its copy in cur_instance");
    // Only a copy's source stays in sight.
    bool hidden = orig_instance->number < 0;
    bool copying = mode_is(positioning_input_cb) && drag_of_step() == DRAG_COPY;
    if (hidden == copying)
      fail("the source " + name_of(orig_instance) + (hidden ? " is hidden in a copy" : " is shown in a move"));
  }
  check_hidden_sources(current_dag, "with no drag of it under way");
  if (entering_instance != nullptr) {
    bool following = mode_is(enter_cell_input_cb) && cur_instance == entering_instance;
    bool placing = mode_is(positioning_input_cb) && drag_of_step() == DRAG_PLACE &&
                   (orig_instance == nullptr ? cur_instance == entering_instance : orig_instance == entering_instance);
    if (!following && !placing)
      fail("entering_instance " + name_of(entering_instance) + " outside Enter Cell (mode " + mode_name() + ")");
  }
  bool rotating = mode_is(rotate_cell_input_cb) || (mode_is(positioning_input_cb) && drag_of_step() == DRAG_ROTATE);
  if (turn_dialog_instance != nullptr && !rotating)
    fail("turn_dialog_instance is set outside Rotate Cell (mode " + mode_name() + ")");
  if (shown(turn_dialog_shell) && (turn_dialog_instance == nullptr || !rotating))
    fail("the turn dialog is up with no instance of Rotate Cell to turn");
}

// Whether the pick lies on a frame edge of the design: the pointer beyond
// the frame's corner picks the corner itself, which a press refuses.
bool frame_pick_of(const Treenode *dag, const PickRecord &p) {
  const Graph *g = dag != nullptr ? dag->graph : nullptr;
  if (g == nullptr || p.type != PICK_FRAME || p.edge < 0 || p.edge >= g->n_edges) return false;
  const GraphEdge &e = g->edges[p.edge];
  if (e.flags == GE_FREE || !(e.flags & GE_FRAME)) return false;
  const GraphNode &a = g->nodes[e.from], &b = g->nodes[e.to];
  return (a.x == p.x && a.x == b.x) || (a.y == p.y && a.y == b.y);
}

// Enter Wire: the pick under the pointer only while the mode is installed,
// and of the design shown.
void check_wire_state() {
  if (wire_cur_pick == nullptr) return;
  if (!mode_is(enter_wire_input_cb)) fail("wire_cur_pick is set outside Enter Wire (mode " + mode_name() + ")");
  if (!pick_still_valid(current_dag, wire_cur_pick.get()) && !frame_pick_of(current_dag, *wire_cur_pick)) {
    const PickRecord &p = *wire_cur_pick;
    fail("wire_cur_pick no longer holds in the design: type " + std::to_string(p.type) + " at " + fixed(p.x) + "," +
         fixed(p.y) + ", edge " + std::to_string(p.edge) + ", node " + std::to_string(p.node) + ", side " +
         std::to_string(p.side));
  }
}

// Zoom In: a band only in the mode, from its anchor; the zoom stack and the
// canvas within their bounds.
void check_view_state() {
  if (band_w != 0 || band_h != 0) {
    if (!mode_is(zoom_window_input_cb))
      fail("a Zoom In band " + std::to_string(band_w) + "x" + std::to_string(band_h) + " outside Zoom In (mode " +
           mode_name() + ")");
    if (last_px < 0 || last_py < 0) fail("a Zoom In band without its anchor");
  }
  if (zoom_depth < 0 || zoom_depth > ZOOM_DEPTH_FULL || zoom_depth % ZOOM_LEVEL_ENTRIES != 0)
    fail("zoom_depth is " + std::to_string(zoom_depth));
  for (int side : {width_of(draw_area_w), height_of(draw_area_w)}) {
    if (side < CANVAS_SIDE_MIN || side > CANVAS_SIDE_MAX) fail("a canvas side of " + std::to_string(side));
  }
}

// The client data of each time the callback is on the widget's list.
std::vector<XtPointer> callbacks_of(Widget w, const char *list, XtCallbackProc proc) {
  XtCallbackList callbacks = nullptr;  // the toolkit's copy
  XtVaGetValues(w, list, &callbacks, nullptr);
  std::vector<XtPointer> clients;
  for (XtCallbackList c = callbacks; c != nullptr && c->callback != nullptr; c++)
    if (c->callback == proc) clients.push_back(c->closure);
  return clients;
}

// The path panel, if it was built: one entry per level 0 to trace_depth,
// each naming its level, showing its cell and holding the instance the path
// goes on through in its "userData". Only a schematic's name can change
// after its entry was made (Save as), and a schematic has no levels below.
void check_path_panel() {
  Widget panel = nullptr;
  for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
    if (std::strcmp(XtName(toplevel->core.popup_list[i]), "trace_dialog") == 0) panel = toplevel->core.popup_list[i];
  }
  Widget rc = panel != nullptr ? XtNameToWidget(panel, "*trace_dialog_rc") : nullptr;
  if (rc == nullptr) return;
  auto *cw = reinterpret_cast<CompositeWidget>(rc);
  std::vector<bool> seen(static_cast<size_t>(trace_depth) + 1, false);
  for (Cardinal i = 0; i < cw->composite.num_children; i++) {
    Widget form = cw->composite.children[i];
    if (form->core.being_destroyed || !XtIsManaged(form)) continue;
    Widget label = XtNameToWidget(form, "entry_label");
    std::string text = label != nullptr ? harness::string_resource(label, XmNlabelString) : "";
    int level = -1, used = 0;
    if (std::sscanf(text.c_str(), "Level %d:   %n", &level, &used) != 1 || used == 0 || level < 0 ||
        level > trace_depth || seen[static_cast<size_t>(level)])
      fail("the path panel has an entry \"" + text + "\" at depth " + std::to_string(trace_depth));
    seen[static_cast<size_t>(level)] = true;
    const Treenode *cell = level < trace_depth ? trace_stack[level]->owner : current_dag;
    Widget miniature = XtNameToWidget(form, "stack_entry_draw");
    if (miniature == nullptr ||
        callbacks_of(miniature, XmNexposeCallback, draw_schematic_cb) != std::vector<XtPointer>{XtPointer(cell)})
      fail("the path panel's entry \"" + text + "\" shows another cell than " + (cell ? cell->name : "none"));
    if (current_dag_is_hierarchy && text.substr(static_cast<size_t>(used)) != (cell != nullptr ? cell->name : ""))
      fail("the path panel's entry \"" + text + "\" names another cell than " + (cell ? cell->name : "none"));
    XtPointer through = nullptr;
    XtVaGetValues(form, XmNuserData, &through, nullptr);
    if (through != (level < trace_depth ? trace_stack[level] : nullptr))
      fail("the path panel's entry \"" + text + "\" highlights another instance than the path's");
  }
  for (size_t level = 0; level < seen.size(); level++) {
    if (!seen[level]) fail("the path panel has no entry of level " + std::to_string(level));
  }
}

// Hierarchy descent: the stack leads from level to level down to the
// current design, hier_path names the same instances, the symbol view goes
// up once while descended, the panel shows the path.
void check_hierarchy_path() {
  if (trace_depth < 0 || trace_depth > TRACE_DEPTH_MAX) fail("trace_depth is " + std::to_string(trace_depth));
  std::string path = ",0";
  for (int level = 0; level < trace_depth; level++) {
    Instance *inst = trace_stack[level];
    if (inst == nullptr) fail("no instance on the path at level " + std::to_string(level));
    const Treenode *below = level + 1 < trace_depth ? trace_stack[level + 1]->owner : current_dag;
    if (inst->descriptor != below || !is_instance_of(inst->owner, inst))
      fail("the path's instance " + name_of(inst) + " at level " + std::to_string(level) +
           " does not lead to the next level");
    path += "," + std::to_string(inst->number);
  }
  for (int level = trace_depth; level < TRACE_LEVELS; level++) {
    if (trace_stack[level] != nullptr) fail("an instance left on the path at level " + std::to_string(level));
  }
  std::string held = hier_path != nullptr && hier_path->text != nullptr ? hier_path->text : "";
  if (held != path) fail("hier_path is \"" + held + "\", the path \"" + path + "\"");
  int up = static_cast<int>(callbacks_of(info_area_w, XmNinputCallback, trace_up_cb).size());
  if (up != (trace_depth > 0 ? 1 : 0))
    fail("the symbol view goes up " + std::to_string(up) + " times a press at depth " + std::to_string(trace_depth));
  check_path_panel();
}

// A change of the current design leaves nothing of the old one in the mode
// state: run (drop_on_design_change) after the mode was left.
void check_design_change() {
  if (orig_instance != nullptr || entering_instance != nullptr || turn_dialog_instance != nullptr)
    fail("a placement outlives its design");
  check_hidden_sources(current_dag, "when the design changes");
}
// The same for the wire chain, run after Enter Wire's own dropper (so
// registered once that is).
void check_wire_chain_dropped() {
  if (wire_start_pick != nullptr || wire_cur_pick != nullptr) fail("a wire chain outlives its design");
}

// What the run got to in the modes.
long drags = 0, descents = 0, deepest = 0, zooms = 0, wire_segments = 0, cells_placed = 0;
void count_progress() {
  static const Instance *last_orig = nullptr;
  static int last_depth = 0, last_zoom = 0, last_wires = 0, last_instances = 0;
  static const Treenode *last_dag = nullptr;
  if (orig_instance != nullptr && orig_instance != last_orig) drags++;
  last_orig = orig_instance;
  if (trace_depth > last_depth) descents += trace_depth - last_depth;
  deepest = std::max<long>(deepest, trace_depth);
  last_depth = trace_depth;
  if (zoom_depth > last_zoom) zooms++;
  last_zoom = zoom_depth;
  int wires = 0, instances = 0;
  if (current_dag != nullptr && current_dag->graph != nullptr) {
    wires = count_wires(current_dag->graph);
    for (const Instance *i = current_dag->first_instance; i != nullptr; i = i->next) instances += i->number >= 0;
  }
  if (current_dag == last_dag && mode_is(enter_wire_input_cb) && wires > last_wires) wire_segments += wires - last_wires;
  if (current_dag == last_dag && instances > last_instances &&
      mode_is_one_of(enter_cell_input_cb, positioning_input_cb, copy_cell_input_cb))
    cells_placed += instances - last_instances;
  last_dag = current_dag;
  last_wires = wires;
  last_instances = instances;
}

}  // namespace

// Extend it with the state a new mode keeps.
void check_invariants() {
  std::map<EventMask, int> handlers;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
    if (r->widget == draw_area_w) handlers[r->mask]++;
  }
  if (handlers[EnterWindowMask] > 1 || handlers[LeaveWindowMask] > 1 || handlers[PointerMotionMask] > 2)
    fail("canvas handlers pile up: " + std::to_string(handlers[EnterWindowMask]) + " Enter, " +
         std::to_string(handlers[LeaveWindowMask]) + " Leave, " + std::to_string(handlers[PointerMotionMask]) +
         " Motion");
  if (cur_instance != nullptr && !is_instance_of(current_dag, cur_instance))
    fail("cur_instance is not an instance of the current design");
  if (cur_edge >= 0 && !is_wire_of(current_dag, cur_edge)) fail("cur_edge is not a wire of the current design");
  if (cur_text_node >= 0 && !is_text_node_of(current_dag, cur_text_node))
    fail("cur_text_node is not a text of the current design");
  check_placement_state();
  check_wire_state();
  check_view_state();
  check_hierarchy_path();
  drop_on_design_change(check_design_change);
  if (mode_is(enter_wire_input_cb)) drop_on_design_change(check_wire_chain_dropped);
  count_progress();
  if (current_dag != nullptr && !current_dag_is_hierarchy && steps % 25 == 0) {
    std::string faults = check_cell(current_dag);
    if (!faults.empty()) fail("the design is broken:\n" + faults);
  }
}

std::string mode_progress() {
  char text[256];
  std::snprintf(text, sizeof text,
                "%ld drags begun, %ld cells placed, %ld wire segments entered, %ld zooms into a band, %ld descents "
                "(deepest level %ld)",
                drags, cells_placed, wire_segments, zooms, descents, deepest);
  return text;
}

}  // namespace soak
