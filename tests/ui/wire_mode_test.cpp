// "Schematic Editor" > "Enter Wire" as a designer uses it: the editor reads
// a schematic of two inverters from a fixture library, the designer chooses
// the mode from the menu with its mnemonics and clicks the wires in with the
// pointer, then saves through the "Circuit" menu. The tests check the cell
// file that the library then holds and the design read back from it.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "edit/wire_route.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "tests/ui/sample_library.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_items.h"
#include "ui/program/program.h"
#include "ui/modes/wire_entry.h"

#include <Xm/List.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Where the two inverters of "pair" stand: boxes 0.15 by 0.1, the input A
// in the middle of the west side, the output Y in the middle of the east.
const double INV0_X = 0.2, INV1_X = 0.6, INV_Y = 0.4, INV_W = 0.15, INV_H = 0.1;
const double PIN_Y = INV_Y + INV_H / 2;

// The copy of the sample library, with "pair": two inverters side by side
// and nothing wired, written as the editor writes a cell.
const TempDir &library() {
  const TempDir &dir = sample_library_copy();
  static const bool written = [&dir] {
    EnvVar dags("DAGDIR", dir / "dags");
    Treenode *inv = create_schematic("inv");
    inv->type = TN_BASIC;
    add_connector(inv, DIR_WEST, 0.5, GN_BORDER_IN, "A");
    add_connector(inv, DIR_EAST, 0.5, GN_BORDER_OUT, "Y");
    Treenode *pair = create_schematic("pair");
    for (double x : {INV0_X, INV1_X}) add_cell_instance(pair, inv, x, INV_Y, INV_W, INV_H);
    int status = write_dag(pair, 0);
    destroy_test_cell(pair);
    free_treenode(inv);
    return status == 0;
  }();
  EXPECT_TRUE(written);
  return dir;
}

// The canvas pixel of a world position.
int px(double x) { return x_to_pixel(XtWindow(draw_area_w), x); }
int py(double y) { return y_to_pixel(XtWindow(draw_area_w), y); }

// The pointer moved onto a world position of the canvas, as a designer
// moves it there.
void point_at(double x, double y) { harness::move_pointer(draw_area_w, px(x), py(y)); }

// The designer's keys: the menu's mnemonic, then the entry's.
void choose_from_menu(char menu, char entry) {
  harness::focus(toplevel);
  harness::press_key(static_cast<KeySym>(menu), {XK_Alt_L});
  harness::press_key(static_cast<KeySym>(entry));
}
void choose_enter_wire() { choose_from_menu('s', 'w'); }

// Answers the width prompt with `text` when it comes, as a designer does:
// the button pressed on the canvas (which brought the prompt up) is
// released first, then the text typed and OK clicked. Counts the prompts.
struct WidthPrompts {
  std::shared_ptr<int> shown = std::make_shared<int>(0);
  void answer(const std::string &text) {
    std::shared_ptr<int> count = shown;
    harness::when_shown("prompt_dialog", [count, text](Widget) {
      ++*count;
      harness::release_button(1);
      harness::answer_prompt(text);
    });
  }
};

// Starts the editor on `cell` of the fixture library.
void start_on(const char *cell) {
  setenv("DAGDIR", (library() / "dags").c_str(), 1);
  setenv("CELLDIR", (library() / "cells").c_str(), 1);
  harness::Capture out;
  harness::start_editor({"-scem_load", cell});
}

// The cell as the library holds it, read as the editor reads a schematic.
struct StoredCell {
  Treenode *tn = nullptr;
  explicit StoredCell(const char *name) {
    harness::Capture out;
    tn = read_dag(name, READ_SCHEMATIC);
  }
  ~StoredCell() {
    if (tn != nullptr) free_dag(tn);
  }
  StoredCell(const StoredCell &) = delete;
  StoredCell &operator=(const StoredCell &) = delete;
};

// Wire edges in use, as (from, to) positions.
struct Seg {
  double x1, y1, x2, y2;
  std::string width;
  // The file keeps ten decimals.
  bool operator==(const Seg &o) const {
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    return near(x1, o.x1) && near(y1, o.y1) && near(x2, o.x2) && near(y2, o.y2) && width == o.width;
  }
};
std::ostream &operator<<(std::ostream &os, const Seg &s) {
  return os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ") " << s.width;
}

// The node in use at (x, y) within the file's precision, or -1.
int node_at(const Graph *g, double x, double y) {
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && std::fabs(g->nodes[n].x - x) < 1e-9 && std::fabs(g->nodes[n].y - y) < 1e-9)
      return n;
  return -1;
}

// The wire edges in use, sorted, each with its width.
std::vector<Seg> wires_of(const Treenode *tn) {
  std::vector<Seg> v;
  const Graph *g = tn->graph;
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE || !(w.flags & GE_WIRE)) continue;
    const GraphNode &a = g->nodes[w.from], &b = g->nodes[w.to];
    v.push_back({a.x, a.y, b.x, b.y, w.width});
  }
  std::sort(v.begin(), v.end(), [](const Seg &a, const Seg &b) {
    return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
  });
  return v;
}

// A click of that button at the pixel of a world position, moved by
// (dx, dy) pixels: where a designer's hand puts it, near the point.
void click_near(double x, double y, int dx = 0, int dy = 0, int button = 1) {
  harness::click(draw_area_w, px(x) + dx, py(y) + dy, button);
}
// The world position a click at the pixel of x (y) lands on.
double wx(double x) { return pixel_to_x(draw_area_w, px(x)); }
double wy(double y) { return pixel_to_y(draw_area_w, py(y)); }

TEST(EnterWire, WiresClickedBetweenTwoCellsAndToTheFrameAreSaved) {
  start_on("pair");
  ASSERT_NE(current_dag, nullptr);
  Widget delete_wire_entry = find_menu_item("Schematic Editor,Delete Wire");
  ASSERT_FALSE(XtIsSensitive(delete_wire_entry));  // nothing to delete yet
  choose_enter_wire();
  WidthPrompts prompts;
  // Output of the first inverter to the input of the second, each clicked a
  // few pixels off its pin: a straight wire from pin to pin, as wide as
  // the pins, without a prompt. Button 3 ends the chain.
  click_near(INV0_X + INV_W, PIN_Y, 3, -2);
  click_near(INV1_X, PIN_Y, -3, 2);
  click_near(INV1_X, PIN_Y, 0, 30, 3);
  EXPECT_TRUE(XtIsSensitive(delete_wire_entry));
  // The input of the first inverter to the west side of the frame: a new
  // connector there.
  click_near(INV0_X, PIN_Y, 2, 2);
  click_near(0.0, PIN_Y, 1, 4);
  click_near(0.1, 0.1, 0, 0, 3);
  // The output of the second inverter to the east side, pointed at where
  // the frame line is drawn.
  click_near(INV1_X + INV_W, PIN_Y);
  click_near(1.0, PIN_Y, 0, -3);
  click_near(0.9, 0.1, 0, 0, 3);
  // Two free points: the width is asked for; an L, leaving the start
  // vertically; the chain goes on from its end with the same width.
  prompts.answer("4");
  click_near(0.45, 0.15);
  click_near(0.85, 0.3);
  click_near(0.85, 0.1, 2, 0);
  click_near(0.85, 0.1, 0, 0, 3);
  // From a free point onto the middle of the L's horizontal leg, which is
  // split there.
  click_near(0.65, 0.2);
  click_near(0.65, 0.3, 0, 3);
  click_near(0.65, 0.3, 0, 0, 3);
  EXPECT_EQ(*prompts.shown, 1);
  EXPECT_EQ(dag_modified, 1);

  {
    harness::Capture out;
    choose_from_menu('c', 's');
  }
  // The cell file, read as the editor reads a schematic.
  StoredCell c("pair");
  ASSERT_NE(c.tn, nullptr);
  EXPECT_TRUE(cell_intact(c.tn));
  const Graph *g = c.tn->graph;
  // Free points are where the clicks landed; everything else exactly on
  // what was picked: the pins, the frame, the chain's start, the L's leg.
  const double sx = wx(0.45), sy = wy(0.15), ex = wx(0.85), ey = wy(0.3), tx = wx(0.65);
  const std::vector<Seg> expected{
      {0, PIN_Y, INV0_X, PIN_Y, "1"},               // frame to the first inverter's input
      {INV0_X + INV_W, PIN_Y, INV1_X, PIN_Y, "1"},  // output to input
      {sx, sy, sx, ey, "4"},                        // the L: from its start down
      {sx, ey, tx, ey, "4"},                        // and east, split where the last wire meets it
      {tx, wy(0.2), tx, ey, "4"},                   // the wire that split it
      {tx, ey, ex, ey, "4"},
      {INV1_X + INV_W, PIN_Y, 1, PIN_Y, "1"},       // output to the frame
      {ex, wy(0.1), ex, ey, "4"},                   // the chain's third segment
  };
  EXPECT_EQ(wires_of(c.tn), expected);
  // The split: one wire node joining the two halves and the new wire.
  int joint = node_at(g, tx, ey);
  ASSERT_GE(joint, 0);
  EXPECT_EQ(g->nodes[joint].flags, GN_WIRE);
  EXPECT_EQ(g->nodes[joint].links, LINK_NORTH | LINK_EAST | LINK_WEST);
  // The wires end on the pins themselves.
  for (double x : {INV0_X, INV0_X + INV_W, INV1_X}) {
    int pin = node_at(g, x, PIN_Y);
    ASSERT_GE(pin, 0);
    EXPECT_NE(g->nodes[pin].flags & GN_PIN_KIND, 0u);
  }
  // The connectors made on the west and east sides, named by their bus
  // ranges on saving.
  std::vector<std::pair<double, std::string>> connectors;
  for (int b = 0; b < g->n_bordernodes; b++) {
    if (g->bordernodes[b] < 0) continue;
    const GraphNode &conn = g->nodes[g->bordernodes[b]];
    EXPECT_EQ(conn.y, PIN_Y);
    EXPECT_EQ(conn.flags, GN_BORDER_WIRE_END);
    connectors.emplace_back(conn.x, conn.name);
  }
  std::sort(connectors.begin(), connectors.end());
  EXPECT_EQ(connectors, (std::vector<std::pair<double, std::string>>{{0, "w[0,0+1-1]"}, {1, "e[0,0+1-1]"}}));
}

// Reads a cell of the library as a schematic through "Circuit" > "Read".
void read_schematic(const char *name) {
  choose_from_menu('c', 'r');
  ASSERT_TRUE(harness::wait_until([] { return dag_dialog_shell != nullptr && harness::is_shown(dag_dialog_shell); }));
  Widget list = harness::find_widget_in(dag_dialog_shell, "dag_list");
  XmString item = XmStringCreateLocalized(const_cast<char *>(name));
  XmListSelectItem(list, item, True);
  XmStringFree(item);
  Widget load = harness::find_widget_in(dag_dialog_shell, "Schematic");
  harness::Capture out;
  harness::click(load, harness::width(load) / 2, harness::height(load) / 2);
}

TEST(EnterWire, ACrossingStaysUnconnectedAfterSaveAndReload) {
  start_on("pair");
  choose_enter_wire();
  WidthPrompts prompts;
  // Two wires of the same width, the second entered across the first.
  prompts.answer("");
  click_near(0.5, 0.1);
  click_near(0.5, 0.9);
  click_near(0.5, 0.9, 0, 0, 3);
  prompts.answer("");
  click_near(0.3, 0.7);
  click_near(0.8, 0.7);
  click_near(0.8, 0.7, 0, 0, 3);
  ASSERT_EQ(*prompts.shown, 2);
  const std::vector<Seg> entered{{wx(0.3), wy(0.7), wx(0.8), wy(0.7), "1"},
                                 {wx(0.5), wy(0.1), wx(0.5), wy(0.9), "1"}};
  ASSERT_EQ(wires_of(current_dag), entered);
  {
    harness::Capture out;
    choose_from_menu('c', 's');
  }
  // The file holds the crossing as a wire node with four links, which is
  // how a crossing of two wires that do not connect is stored.
  {
    StoredCell c("pair");
    ASSERT_NE(c.tn, nullptr);
    int crossing = node_at(c.tn->graph, wx(0.5), wy(0.7));
    ASSERT_GE(crossing, 0);
    EXPECT_EQ(c.tn->graph->nodes[crossing].links, LINK_NORTH | LINK_EAST | LINK_SOUTH | LINK_WEST);
    EXPECT_EQ(wires_of(c.tn).size(), 4u);
  }
  // In the editor after the save, and read again, the two wires are whole
  // and share no node.
  EXPECT_EQ(wires_of(current_dag), entered);
  read_schematic("pair");
  ASSERT_NE(current_dag, nullptr);
  EXPECT_EQ(wires_of(current_dag), entered);
  EXPECT_LT(node_at(current_dag->graph, wx(0.5), wy(0.7)), 0);
  EXPECT_TRUE(cell_intact(current_dag));
}

// How many handlers of the mask the canvas has in the registry.
int canvas_handlers(EventMask mask) {
  int count = 0;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next)
    count += r->widget == draw_area_w && r->mask == mask;
  return count;
}

// The canvas's pixels that are not black.
std::set<std::pair<int, int>> lit_pixels() {
  std::set<std::pair<int, int>> lit;
  Display *dpy = XtDisplay(draw_area_w);
  unsigned w = harness::width(draw_area_w), h = harness::height(draw_area_w);
  XImage *img = XGetImage(dpy, XtWindow(draw_area_w), 0, 0, w, h, AllPlanes, ZPixmap);
  for (unsigned y = 0; y < h; y++)
    for (unsigned x = 0; x < w; x++)
      if (XGetPixel(img, x, y) != color_black.pixel) lit.emplace(x, y);
  XDestroyImage(img);
  return lit;
}

TEST(EnterWire, ButtonTwoLeavesTheModeAndChoosingItAgainGoesOnWithTheChain) {
  start_on("pair");
  const std::set<std::pair<int, int>> clean = lit_pixels();
  choose_enter_wire();
  click_near(INV0_X + INV_W, PIN_Y);
  ASSERT_NE(wire_start_pick, nullptr);
  const int start_node = wire_start_pick->node;
  point_at(INV1_X, PIN_Y);
  ASSERT_NE(wire_cur_pick, nullptr);
  const harness::Rgb black{0, 0, 0};
  const int mid_x = px((INV0_X + INV_W + INV1_X) / 2);
  EXPECT_NE(harness::pixel_rgb(draw_area_w, mid_x, py(PIN_Y)), black);  // the preview

  click_near(INV1_X, PIN_Y, 0, 0, 2);
  EXPECT_EQ(XtHasCallbacks(draw_area_w, XmNinputCallback), XtCallbackHasNone);
  for (EventMask mask : {EnterWindowMask, LeaveWindowMask, PointerMotionMask}) EXPECT_EQ(canvas_handlers(mask), 0);
  // Nothing entered; marker and preview gone from the canvas; the chain kept.
  EXPECT_TRUE(wires_of(current_dag).empty());
  EXPECT_TRUE(lit_pixels() == clean);
  ASSERT_NE(wire_start_pick, nullptr);
  EXPECT_EQ(wire_start_pick->node, start_node);

  choose_enter_wire();
  click_near(INV1_X, PIN_Y, 2, 0);
  EXPECT_EQ(wires_of(current_dag), (std::vector<Seg>{{INV0_X + INV_W, PIN_Y, INV1_X, PIN_Y, "1"}}));
}

TEST(EnterWire, APressWithNothingPickedDoesNothing) {
  start_on("pair");
  choose_enter_wire();
  WidthPrompts prompts;
  prompts.answer("4");
  click_near(0.45, 0.2);
  click_near(0.45, 0.3);
  ASSERT_EQ(wires_of(current_dag).size(), 1u);
  // Again at once, the pointer not moved: nothing under it is picked yet.
  ASSERT_EQ(wire_cur_pick, nullptr);
  const PickRecord *start = wire_start_pick.get();
  harness::press_button(1);
  harness::release_button(1);
  EXPECT_EQ(wires_of(current_dag).size(), 1u);
  EXPECT_EQ(wire_start_pick.get(), start);
  // On a pin of another width than the chain's "4": nothing may be picked.
  point_at(INV0_X, PIN_Y);
  ASSERT_EQ(wire_cur_pick, nullptr);
  click_near(INV0_X, PIN_Y);
  EXPECT_EQ(wires_of(current_dag).size(), 1u);
  EXPECT_EQ(wire_start_pick.get(), start);
  EXPECT_EQ(*prompts.shown, 1);
}

TEST(EnterWire, TheWheelDoesNothing) {
  start_on("pair");
  choose_enter_wire();
  click_near(INV0_X + INV_W, PIN_Y);
  point_at(INV1_X, PIN_Y);
  const PickRecord *start = wire_start_pick.get(), *cur = wire_cur_pick.get();
  ASSERT_NE(cur, nullptr);
  wire_bend_mode = BEND_1;
  for (int button : {4, 5}) click_near(INV1_X, PIN_Y, 0, 0, button);
  EXPECT_TRUE(wires_of(current_dag).empty());
  EXPECT_EQ(wire_start_pick.get(), start);
  EXPECT_EQ(wire_cur_pick.get(), cur);
  EXPECT_EQ(wire_bend_mode, BEND_1);
  click_near(INV1_X, PIN_Y);
  EXPECT_EQ(wires_of(current_dag).size(), 1u);
}

TEST(EnterWire, AnotherDesignDropsTheChainAlsoWhenTheModeWasLeft) {
  start_on("pair");
  choose_enter_wire();
  click_near(INV0_X + INV_W, PIN_Y);
  point_at(INV1_X, PIN_Y);
  ASSERT_NE(wire_cur_pick, nullptr);
  choose_from_menu('c', 'n');  // New
  EXPECT_EQ(wire_start_pick, nullptr);
  EXPECT_EQ(wire_cur_pick, nullptr);

  read_schematic("pair");
  choose_enter_wire();
  click_near(INV0_X + INV_W, PIN_Y);
  click_near(INV0_X + INV_W, 0.8, 0, 0, 2);
  ASSERT_NE(wire_start_pick, nullptr);
  read_schematic("pair");
  EXPECT_EQ(wire_start_pick, nullptr);
}

TEST(EnterWire, AStartWhoseWireWasDeletedIsNeverUsed) {
  start_on("pair");
  choose_enter_wire();
  WidthPrompts prompts;
  prompts.answer("2");
  click_near(0.45, 0.2);
  click_near(0.45, 0.3);
  ASSERT_EQ(wire_start_pick->type, PICK_WIRE);
  // The mode left, the wire deleted as Delete Wire deletes it.
  click_near(0.45, 0.3, 0, 0, 2);
  for (int e = 0; e < current_dag->graph->n_edges; e++)
    if (current_dag->graph->edges[e].flags == GE_WIRE) delete_wire(current_dag, e);
  ASSERT_TRUE(wires_of(current_dag).empty());
  // Chosen again, the mode starts a new chain at the next press.
  choose_enter_wire();
  EXPECT_EQ(wire_start_pick, nullptr);
  prompts.answer("3");
  click_near(0.7, 0.2);
  click_near(0.7, 0.3);
  EXPECT_EQ(wires_of(current_dag), (std::vector<Seg>{{wx(0.7), wy(0.2), wx(0.7), wy(0.3), "3"}}));
  EXPECT_TRUE(cell_intact(current_dag));
}

TEST(EnterWire, AfterThePointerLeftAndCameBackOnlyTheMarkerUnderItIsShown) {
  start_on("pair");
  Widget outside = msg_area_w;
  harness::move_pointer(outside, 5, 5);
  std::string printed;
  std::set<std::pair<int, int>> clean, shown;
  {
    harness::Capture out;
    choose_enter_wire();
    point_at(0.5, 0.2);
    harness::move_pointer(outside, 5, 5);
    clean = lit_pixels();
    // The Enter handler adds the Motion handler: the marker comes with the
    // first motion inside.
    point_at(0.7, 0.6);
    harness::move_pointer(draw_area_w, px(0.7) + 1, py(0.6));
    shown = lit_pixels();
    harness::move_pointer(outside, 5, 5);
    point_at(0.7, 0.6);
    printed = out.text();
  }
  // What changed is the marker under the pointer, nothing at the first
  // place.
  ASSERT_FALSE(shown.empty());
  int x0 = px(0.7) + 1, y0 = py(0.6);
  int changed = 0;
  for (const auto &p : shown) {
    if (clean.count(p) != 0) continue;
    changed++;
    EXPECT_LE(std::abs(p.first - x0), 10) << p.first << "," << p.second;
    EXPECT_LE(std::abs(p.second - y0), 10) << p.first << "," << p.second;
  }
  EXPECT_GT(changed, 0);
  for (const auto &p : clean) EXPECT_TRUE(shown.count(p) != 0 || (std::abs(p.first - x0) <= 10 && std::abs(p.second - y0) <= 10));
  // The Enter handler's Motion handler is refused once: the mode installed
  // it already; after a Leave it is added again.
  size_t first = printed.find("already installed");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(printed.find("already installed", first + 1), std::string::npos) << printed;
}

}  // namespace
