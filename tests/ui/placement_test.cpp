// The placement, rename and resize modes driven as a designer drives them:
// a mode chosen from "Schematic Editor", the pointer pressed on an instance
// of a fixture schematic and moved across the canvas through XTest, the
// result checked in the saved cell file and on the screen.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/loader.h"
#include "db/navigation.h"
#include "db/records.h"
#include "db/store_cell.h"
#include "db/wire_edits.h"
#include "tests/db/db_test_util.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "tests/ui/two_instance_cell.h"
#include "tests/ui/sample_library.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/cell_dialog.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/modes.h"
#include "ui/modes/placement.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/rename_resize.h"
#include "ui/dialogs/turn_dialog.h"

#include <Xm/Xm.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- the fixture -------------------------------------------------------------------

// The sample library, copied, with a basic cell file that does not read.
const TempDir &library() {
  return sample_library_copy({{"cells/broken.dag", "Version_1.20\nt\nbroken\nnot a number\n"}});
}

// The schematic "fixture": A, an inv from (0.1, 0.1) to (0.2, 0.2) with its
// sign -1, a pin on each of its north and south sides and a wire from the
// south pin down to (0.15, 0.26); B, a nand2 from (0.6, 0.6) to (0.75, 0.7);
// a free wire along x = 0.45 from y = 0.3 to 0.9.
constexpr double A_X = 0.1, A_Y = 0.1, A_SIZE = 0.1;
void write_fixture() {
  Instance *a = nullptr;
  Treenode *top = two_instance_cell::make("fixture", &a);
  a->sign = -1;
  two_instance_cell::store(top);
}

// Reads the fixture as the dag dialog's "Schematic" does and shows it.
void load_fixture() { harness::show_schematic("fixture"); }

// The fixture as saved: "Circuit" > "Save", then read back.
struct Saved {
  Treenode *cell = nullptr;
  Saved() {
    harness::Capture out;
    circuit_save(find_menu_item("Circuit,Save"));
    cell = read_dag("fixture", READ_SCHEMATIC);
  }
  ~Saved() { free_dag(cell); }
  std::vector<Instance *> instances() const {
    std::vector<Instance *> all;
    for (Instance *i = cell->first_instance; i != nullptr; i = i->next) all.push_back(i);
    return all;
  }
  const GraphNode &nw(const Instance *i) const { return cell->graph->nodes[i->nw_node]; }
  const GraphNode &se(const Instance *i) const { return cell->graph->nodes[i->se_node]; }
  // The wire nodes of the cell, as points.
  int wire_nodes_at(double x, double y) const {
    int n = 0;
    for (int v = 0; v < cell->graph->n_nodes; v++) {
      const GraphNode &node = cell->graph->nodes[v];
      n += node.flags == GN_WIRE && std::fabs(node.x - x) < 1e-9 && std::fabs(node.y - y) < 1e-9;
    }
    return n;
  }
};

// ---- the canvas --------------------------------------------------------------------

Window canvas() { return XtWindow(draw_area_w); }
int px(double x) { return x_to_pixel(canvas(), x); }
int py(double y) { return y_to_pixel(canvas(), y); }
// Where the canvas puts a corner pressed at that pixel.
double wx(int p) { return pixel_to_x(draw_area_w, p); }
double wy(int p) { return pixel_to_y(draw_area_w, p); }

void pointer_outside() { harness::move_pointer(info_area_w, 5, 5); }
// Moves the pointer to the pixel in a few steps, as a hand does.
void move_to(int x, int y) {
  harness::move_pointer(draw_area_w, x - 3, y - 2);
  harness::move_pointer(draw_area_w, x, y);
}
void press_at(int x, int y, int button = 1) { harness::click(draw_area_w, x, y, button); }
// Moves there, as a hand does, and clicks button 1.
void click_at(double x, double y) {
  move_to(px(x), py(y));
  press_at(px(x), py(y));
}

void choose(const char *entry) {
  Widget item = find_menu_item((std::string("Schematic Editor,") + entry).c_str());
  ASSERT_NE(item, nullptr) << entry;
  XtCallCallbacks(item, XmNactivateCallback, nullptr);
  harness::settle();
}

harness::Rgb rgb(const char *name) { return harness::named_rgb(name); }
const harness::Rgb black{0, 0, 0};
// The north edge of a box drawn from pixel (x1, y1), near its north-west
// corner, and a point inside it near its south-west corner, both away from
// its label and pins.
harness::Rgb north_edge(int x1, int y1) { return harness::pixel_rgb(draw_area_w, x1 + 3, y1); }
harness::Rgb inside(int x1, int y2) { return harness::pixel_rgb(draw_area_w, x1 + 4, y2 - 4); }

int canvas_handlers(EventMask mask) {
  int n = 0;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next)
    n += r->widget == draw_area_w && r->mask == mask;
  return n;
}

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DAGDIR", (library() / "dags").c_str(), 1);
    setenv("CELLDIR", (library() / "cells").c_str(), 1);
    if (toplevel == nullptr) harness::start_editor();
    write_fixture();
    pointer_outside();
    load_fixture();
  }
  void TearDown() override { leave_editing_mode(); }

  // Presses button 1 on A (Move, Copy, Resize, Rename, Rotate), from outside.
  static void press_on_a() {
    pointer_outside();
    move_to(px(A_X + 0.05), py(A_Y + 0.05));
    press_at(px(A_X + 0.05), py(A_Y + 0.05));
  }
};

// ---- Move, Copy -------------------------------------------------------------------

TEST_F(Placement, AMovedInstanceLandsWhereItIsDroppedAndItsWiresStay) {
  choose("Move Cell");
  press_on_a();
  const int tx = px(0.25), ty = py(0.5);
  move_to(tx, ty);
  // The copy follows as an outline in the allowed style; A is still drawn.
  const int y2 = py(wy(ty) + A_SIZE);
  EXPECT_EQ(north_edge(tx, ty), rgb("tomato"));
  EXPECT_EQ(inside(tx, y2), black);
  EXPECT_EQ(inside(px(A_X), py(A_Y + A_SIZE)), rgb("dark slate grey"));
  press_at(tx, ty);
  EXPECT_EQ(dag_modified, 1);
  // Dropped: drawn there in the normal style, gone from its old place.
  EXPECT_EQ(inside(tx, y2), rgb("dark slate grey"));
  EXPECT_EQ(inside(px(A_X), py(A_Y + A_SIZE)), black);

  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_STREQ(inst[0]->name, "nand2");
  const Instance *a = inst[1];
  EXPECT_STREQ(a->name, "inv");
  EXPECT_EQ(a->sign, -1);
  EXPECT_EQ(a->orientation, 0);
  EXPECT_NEAR(saved.nw(a).x, wx(tx), 1e-9);
  EXPECT_NEAR(saved.nw(a).y, wy(ty), 1e-9);
  EXPECT_NEAR(saved.se(a).x - saved.nw(a).x, A_SIZE, 1e-9);
  EXPECT_NEAR(saved.se(a).y - saved.nw(a).y, A_SIZE, 1e-9);
  // The wire that ended at the south pin ends in a wire node there now.
  EXPECT_EQ(saved.wire_nodes_at(A_X + 0.05, A_Y + A_SIZE), 1);
}

// The canvas shows a margin around the frame: a copy whose corner is there
// lies wholly outside the cell, which keeps nothing outside its frame (the
// next save would drop it). It is shown blocked and a press leaves it
// following; inside again, it is put down.
TEST_F(Placement, NothingIsPutDownOutsideTheFrame) {
  choose("Move Cell");
  press_on_a();
  const int right = px(1.005), below = py(1.005);
  for (auto [x, y] : {std::pair{right, py(0.3)}, std::pair{px(0.3), below}}) {
    move_to(x, y);
    EXPECT_EQ(north_edge(x, y), rgb("light grey"));  // blocked
    press_at(x, y);
    EXPECT_TRUE(copy_edit_active());
    EXPECT_EQ(dag_modified, 0);
  }
  click_at(0.25, 0.5);
  EXPECT_FALSE(copy_edit_active());
  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_NEAR(saved.nw(inst[1]).x, wx(px(0.25)), 1e-9);
}

TEST_F(Placement, MoveCellGoesOnAfterADrop) {
  choose("Move Cell");
  press_on_a();
  click_at(0.25, 0.5);
  // The next press on an instance starts a new drag: B this time.
  click_at(0.65, 0.65);
  click_at(0.6, 0.2);
  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_STREQ(inst[1]->name, "nand2");
  EXPECT_NEAR(saved.nw(inst[1]).x, wx(px(0.6)), 1e-9);
  EXPECT_NEAR(saved.nw(inst[1]).y, wy(py(0.2)), 1e-9);
}

TEST_F(Placement, ACopyIsDroppedBesideItsSource) {
  choose("Copy Cell");
  press_on_a();
  click_at(0.25, 0.5);
  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 3u);
  EXPECT_NEAR(saved.nw(inst[0]).x, A_X, 1e-9);  // the source stays, with its wire
  EXPECT_EQ(saved.wire_nodes_at(A_X + 0.05, A_Y + A_SIZE), 0);
  EXPECT_STREQ(inst[2]->name, "inv");
  EXPECT_EQ(inst[2]->sign, -1);
  EXPECT_NEAR(saved.nw(inst[2]).x, wx(px(0.25)), 1e-9);
}

// Over B, over the wire or touching the frame the outline is drawn blocked
// and no press puts it down, button 3 included; at a free place button 3
// puts everything back.
TEST_F(Placement, ABlockedPlaceTakesNoDropAndButtonThreeCancels) {
  choose("Move Cell");
  press_on_a();
  struct Blocked {
    const char *what;
    int x, y;
  } blocked[] = {{"on B", px(0.55), py(0.62)}, {"on the wire", px(0.4), py(0.5)}, {"over the frame", 3, py(0.5)}};
  for (const Blocked &b : blocked) {
    int tx = b.x, ty = b.y;
    move_to(tx, ty);
    EXPECT_EQ(north_edge(tx, ty), rgb("light grey")) << b.what;
    press_at(tx, ty, 1);
    press_at(tx, ty, 3);
    EXPECT_TRUE(copy_edit_active()) << b.what;
  }
  move_to(px(0.25), py(0.5));
  press_at(px(0.25), py(0.5), 3);
  EXPECT_FALSE(copy_edit_active());
  EXPECT_GE(current_dag->first_instance->number, 0);  // shown again

  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_NEAR(saved.nw(inst[0]).x, A_X, 1e-9);
  EXPECT_EQ(saved.wire_nodes_at(A_X + 0.05, A_Y + A_SIZE), 0);  // still A's wire
}

// Button 2, leaving the canvas, or another mode in the middle of a drag:
// no copy and no hidden source stay behind.
TEST_F(Placement, ADragLeftHalfwayLeavesNothingBehind) {
  struct Way {
    const char *what;
    void (*leave)();
  } ways[] = {
      {"button 2", [] { press_at(px(0.25), py(0.5), 2); }},
      {"another mode", [] { choose("Rename Cell"); }},
      {"another design", [] { load_fixture(); }},
      {"the pointer out", [] { pointer_outside(); }},
  };
  for (const char *mode : {"Move Cell", "Copy Cell", "Resize Cell"}) {
    for (const Way &w : ways) {
      SCOPED_TRACE(std::string(mode) + ", " + w.what);
      load_fixture();
      choose(mode);
      press_on_a();
      move_to(px(0.25), py(0.5));
      ASSERT_TRUE(copy_edit_active());
      w.leave();
      EXPECT_FALSE(copy_edit_active());
      EXPECT_EQ(current_dag->n_instances, 2);
      for (Instance *i = current_dag->first_instance; i != nullptr; i = i->next) EXPECT_GE(i->number, 0);
      // Nothing of the copy is left on the screen.
      EXPECT_EQ(inside(px(0.25), py(0.5 + A_SIZE)), black);
      EXPECT_EQ(dag_modified, 0);
      leave_editing_mode();
    }
  }
}

TEST_F(Placement, LeavingTheCanvasDropsTheCopyAndEnteringMakesANewOne) {
  choose("Move Cell");
  press_on_a();
  move_to(px(0.25), py(0.5));
  pointer_outside();
  EXPECT_EQ(current_dag->n_instances, 2);
  move_to(px(0.3), py(0.6));
  EXPECT_EQ(current_dag->n_instances, 3);
  press_at(px(0.3), py(0.6));
  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_NEAR(saved.nw(inst[1]).x, wx(px(0.3)), 1e-9);
}

// ---- Rotate -------------------------------------------------------------------------

// Each toggle of the turn dialog gives its orientation: the box turned on
// the odd ones, the sign kept.
TEST_F(Placement, RotateCellTurnsToTheChosenOrientation) {
  for (int o = 0; o < 8; o++) {
    SCOPED_TRACE(turn_names[o]);
    write_fixture();
    load_fixture();
    choose("Rotate Cell");
    press_on_a();
    ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
    EXPECT_EQ(harness::resource<unsigned char>(turn_toggles[0], XmNset), XmSET);
    harness::click(turn_toggles[o], 4, harness::height(turn_toggles[o]) / 2);
    EXPECT_EQ(chosen_orientation, o);
    harness::click_button(turn_dialog_shell, "Ok");
    harness::settle();
    EXPECT_FALSE(harness::is_shown(turn_dialog_shell));
    pointer_outside();
    click_at(0.25, 0.5);
    Saved saved;
    auto inst = saved.instances();
    ASSERT_EQ(inst.size(), 2u);
    const Instance *a = inst[1];
    EXPECT_EQ(a->orientation, o);
    EXPECT_EQ(a->sign, -1);
    EXPECT_NEAR(saved.nw(a).x, wx(px(0.25)), 1e-9);
    EXPECT_NEAR(saved.nw(a).y, wy(py(0.5)), 1e-9);
    // A square box stays square; its pins go round it.
    EXPECT_NEAR(saved.se(a).x - saved.nw(a).x, A_SIZE, 1e-9);
    leave_editing_mode();
  }
}

// The dialog opened again for an instance shows that instance's
// orientation; Cancel turns nothing and the mode goes on.
TEST_F(Placement, TheTurnDialogShowsTheOrientationAndCancelKeepsTheMode) {
  current_dag->first_instance->orientation = 3;
  choose("Rotate Cell");
  press_on_a();
  ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
  for (int o = 0; o < 8; o++)
    EXPECT_EQ(harness::resource<unsigned char>(turn_toggles[o], XmNset), o == 3 ? XmSET : XmUNSET) << o;
  EXPECT_EQ(chosen_orientation, 3);
  harness::click_button(turn_dialog_shell, "Cancel");
  harness::settle();
  EXPECT_FALSE(harness::is_shown(turn_dialog_shell));
  move_to(px(0.25), py(0.5));
  EXPECT_FALSE(copy_edit_active());
  EXPECT_EQ(current_dag->n_instances, 2);
  EXPECT_EQ(installed_mode().input, rotate_cell_input_cb);
}

// Closed through the window manager the dialog is kept; after the mode is
// left, its Ok turns nothing.
TEST_F(Placement, TheTurnDialogOutlivesNoInstance) {
  choose("Rotate Cell");
  press_on_a();
  ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
  Widget shell = turn_dialog_shell;
  harness::close_from_window_manager(shell);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(shell));
  press_on_a();
  ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
  EXPECT_EQ(turn_dialog_shell, shell);
  EXPECT_TRUE(harness::is_shown(turn_toggles[0]));

  choose("Move Cell");  // Rotate Cell is left: the dialog goes down
  EXPECT_FALSE(harness::is_shown(shell));
  EXPECT_EQ(turn_dialog_instance, nullptr);
  turn_dialog_button_cb(nullptr, reinterpret_cast<XtPointer>(TURN_DIALOG_OK), nullptr);
  move_to(px(0.25), py(0.5));
  EXPECT_EQ(current_dag->n_instances, 2);
}

// ---- Enter Cell ---------------------------------------------------------------------

class EnterCell : public Placement {
 protected:
  static Widget list(const char *name) { return harness::find_widget_in(cell_dialog_shell, name); }
  // Enter Cell, its dialog moved to the bottom right of the screen: without
  // a window manager it would stay over the middle of the canvas.
  static void choose_enter_cell() {
    {
      harness::Capture out;  // the libraries' "Reading Basic-Lib" line
      choose("Enter Cell");
    }
    ASSERT_TRUE(harness::is_shown(cell_dialog_shell));
    harness::move_to_bottom_right(cell_dialog_shell);
  }
  static void choose_cell(const char *list_name, const char *cell) {
    ASSERT_TRUE(harness::click_list_item(list(list_name), cell)) << cell;
  }
  // The pointer into the canvas, to the pixel, and a press there.
  static void place_at(int x, int y) {
    pointer_outside();
    move_to(x, y);
    press_at(x, y);
  }
  static double canvas_w() { return harness::width(draw_area_w); }
  static double canvas_h() { return harness::height(draw_area_w); }
};

// A basic cell at its file's size in pixels of the canvas, a macro cell at
// half of it, a new parameterised cell at 200 by 100 pixels halved.
TEST_F(EnterCell, PlacesTheChosenCellsAtTheirSizes) {
  choose_enter_cell();
  choose_cell("basic_list", "inv");  // 150 by 100 in its file
  place_at(px(0.25), py(0.3));
  choose_cell("macro_list", "and2");  // 150 by 150
  place_at(px(0.6), py(0.1));
  harness::answer_prompt("adder[n]");
  choose_cell("parcl_list", "--- New Cell ---");
  place_at(px(0.1), py(0.75));
  pointer_outside();
  EXPECT_EQ(dag_modified, 1);
  EXPECT_TRUE(XtIsSensitive(find_menu_item("Schematic Editor,Resize Cell")));

  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 5u);
  struct Want {
    const char *name;
    double x, y, w, h;
  } want[] = {{"inv", wx(px(0.25)), wy(py(0.3)), 150 / canvas_w(), 100 / canvas_h()},
              {"and2", wx(px(0.6)), wy(py(0.1)), 150 / 2 / canvas_w(), 150 / 2 / canvas_h()},
              {"adder[n]", wx(px(0.1)), wy(py(0.75)), 100 / canvas_w(), 50 / canvas_h()}};
  for (int k = 0; k < 3; k++) {
    const Instance *i = inst[2 + k];
    SCOPED_TRACE(want[k].name);
    EXPECT_STREQ(i->name, want[k].name);
    EXPECT_EQ(i->orientation, 0);
    EXPECT_NEAR(saved.nw(i).x, want[k].x, 1e-9);
    EXPECT_NEAR(saved.nw(i).y, want[k].y, 1e-9);
    EXPECT_NEAR(saved.se(i).x - saved.nw(i).x, want[k].w, 1e-9);
    EXPECT_NEAR(saved.se(i).y - saved.nw(i).y, want[k].h, 1e-9);
  }
}

TEST_F(EnterCell, TheInstanceFollowsThePointerAndLeavingDeletesIt) {
  choose_enter_cell();
  choose_cell("basic_list", "nand2");  // 150 by 150 in its file
  pointer_outside();
  move_to(px(0.25), py(0.3));
  EXPECT_EQ(current_dag->n_instances, 3);
  const int y2 = py(wy(py(0.3)) + 150 / canvas_h());
  EXPECT_EQ(north_edge(px(0.25), py(0.3)), rgb("tomato"));
  // Over B: blocked, a press places nothing.
  move_to(px(0.55), py(0.55));
  EXPECT_EQ(north_edge(px(0.55), py(0.55)), rgb("light grey"));
  press_at(px(0.55), py(0.55));
  EXPECT_EQ(current_dag->n_instances, 3);
  pointer_outside();
  EXPECT_EQ(current_dag->n_instances, 2);
  EXPECT_EQ(inside(px(0.25), y2), black);
  EXPECT_EQ(dag_modified, 0);
}

// An instance highlighted by another mode is never what Enter Cell deletes
// when the pointer crosses the canvas with nothing to place.
TEST_F(EnterCell, CrossingTheCanvasWithNothingChosenDeletesNothing) {
  choose("Move Cell");
  move_to(px(A_X + 0.05), py(A_Y + 0.05));
  move_to(px(A_X + 0.06), py(A_Y + 0.05));
  choose_enter_cell();
  cell_list_w = nullptr;  // nothing chosen, as on the dialog's first use
  move_to(px(0.3), py(0.3));
  pointer_outside();
  EXPECT_EQ(current_dag->n_instances, 2);
}

TEST_F(EnterCell, ACellThatCannotBeReadPlacesNothingAndSaysSo) {
  choose_enter_cell();
  choose_cell("basic_list", "broken");
  std::string printed;
  {
    harness::Capture out;
    pointer_outside();
    click_at(0.3, 0.3);
    printed = out.text();
  }
  EXPECT_EQ(current_dag->n_instances, 2);
  EXPECT_NE(printed.find("Enter Cell: Cell \"broken\" cannot be read; nothing is placed\n"), std::string::npos)
      << printed;
}

// Button 2 and the dialog's "Close" end the mode; the instance that followed
// the pointer goes with it.
TEST_F(EnterCell, LeavingTheModeTakesTheFollowingInstance) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "Close" : "button 2");
    choose_enter_cell();
    choose_cell("basic_list", "inv");
    pointer_outside();
    move_to(px(0.3), py(0.3));
    ASSERT_EQ(current_dag->n_instances, 3);
    if (close) {
      Widget b = harness::find_widget_in(cell_dialog_shell, "Close");
      harness::click(b, 4, 4);
      EXPECT_FALSE(harness::is_shown(cell_dialog_shell));
    } else {
      press_at(px(0.3), py(0.3), 2);
    }
    EXPECT_EQ(current_dag->n_instances, 2);
    EXPECT_FALSE(mode_installed());
    EXPECT_EQ(canvas_handlers(EnterWindowMask) + canvas_handlers(PointerMotionMask), 0);
    move_to(px(0.35), py(0.35));
    EXPECT_EQ(current_dag->n_instances, 2);
  }
  EXPECT_EQ(dag_modified, 0);
}

// "Close" of the cell dialog ends only Enter Cell: another mode stays.
TEST_F(EnterCell, CloseLeavesAnotherModeAlone) {
  choose_enter_cell();
  choose("Move Cell");
  harness::click(harness::find_widget_in(cell_dialog_shell, "Close"), 4, 4);
  EXPECT_TRUE(mode_installed());
  EXPECT_EQ(installed_mode().input, move_cell_input_cb);
}

// The dialog's OK and Apply (which no button passes) place the selected
// cell at once by a drag from outside the frame.
TEST_F(EnterCell, TheDialogsApplyDragsTheSelectedCellIn) {
  choose_enter_cell();
  choose_cell("basic_list", "inv");
  cell_dialog_button_cb(nullptr, reinterpret_cast<XtPointer>(CELL_DIALOG_APPLY), nullptr);
  EXPECT_EQ(current_dag->n_instances, 3);  // waiting outside the frame
  place_at(px(0.25), py(0.3));
  EXPECT_EQ(current_dag->n_instances, 3);
  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 3u);
  EXPECT_NEAR(saved.nw(inst[2]).x, wx(px(0.25)), 1e-9);
}

// A hand that comes into the canvas in one quick move and presses at once
// sends no motion between: what follows the pointer is put down where the
// pointer is, never where it waited before it was shown (outside the
// frame, where the file would lose it).
TEST_F(EnterCell, APressRightAfterComingInPutsDownWhereThePointerIs) {
  enum Way { ENTER_CELL, APPLY, MOVE };
  for (Way way : {ENTER_CELL, APPLY, MOVE}) {
    SCOPED_TRACE(way == ENTER_CELL ? "Enter Cell" : way == APPLY ? "the dialog's Apply" : "Move Cell");
    write_fixture();  // the last case saved over it
    load_fixture();
    if (way == MOVE) {
      choose("Move Cell");
      press_on_a();
    } else {
      choose_enter_cell();
      choose_cell("basic_list", "inv");
      if (way == APPLY) cell_dialog_button_cb(nullptr, reinterpret_cast<XtPointer>(CELL_DIALOG_APPLY), nullptr);
    }
    pointer_outside();
    harness::move_pointer(draw_area_w, px(0.6), py(0.3));  // in one move
    harness::press_button(1);
    harness::release_button(1);
    pointer_outside();
    Saved saved;
    auto inst = saved.instances();
    leave_editing_mode();
    // The file holds the instance there (one out of the frame is lost).
    EXPECT_EQ(inst.size(), way == MOVE ? 2u : 3u);
    int at_pointer = 0;
    for (const Instance *i : inst)
      if (std::abs(saved.nw(i).x - wx(px(0.6))) < 1e-9 && std::abs(saved.nw(i).y - wy(py(0.3))) < 1e-9) at_pointer++;
    EXPECT_EQ(at_pointer, 1);
  }
}

// Saved by the keys of "Circuit" > "Save" in the middle of a drag, the
// pointer still over the canvas: the menu takes the pointer, so the copy
// goes as when the pointer leaves, and the file holds the design without
// it, the source where it was and shown. When the menu lets the pointer go
// again, the drag goes on.
TEST_F(Placement, ASaveByTheKeysInTheMiddleOfADragSavesNoCopy) {
  for (const char *mode : {"Move Cell", "Copy Cell", "Resize Cell"}) {
    SCOPED_TRACE(mode);
    load_fixture();
    choose(mode);
    press_on_a();
    move_to(px(0.25), py(0.5));
    ASSERT_TRUE(copy_edit_active());
    mark_dag_modified();  // to see the save
    {
      harness::Capture out;
      harness::focus(toplevel);
      harness::press_key(XK_c, {XK_Alt_L});
      harness::press_key(XK_s);
    }
    EXPECT_EQ(dag_modified, 0);  // saved
    EXPECT_TRUE(copy_edit_active());
    Treenode *cell = read_dag("fixture", READ_SCHEMATIC);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->n_instances, 2);
    const GraphNode &nw = cell->graph->nodes[cell->first_instance->nw_node];
    EXPECT_NEAR(nw.x, A_X, 1e-9);
    EXPECT_NEAR(nw.y, A_Y, 1e-9);
    free_dag(cell);
    leave_editing_mode();
  }
}

// The dag dialog left open has the keyboard while the pointer, over the
// canvas, drags a copy or brings a new cell: its "Schematic", pressed by
// the keys, asks about the changes, and "Yes" saves with the pointer still
// over the canvas (the question keeps its Leave from the canvas). The file
// holds what was put down only: no copy, no cell still following the
// pointer, the source where it was.
TEST_F(EnterCell, ASaveBeforeALoadByTheKeysInTheMiddleOfADragSavesNoCopy) {
  for (const char *mode : {"Move Cell", "Copy Cell", "Resize Cell", "Enter Cell"}) {
    SCOPED_TRACE(mode);
    write_fixture();  // the last case saved over it
    load_fixture();
    pointer_outside();
    circuit_read(find_menu_item("Circuit,Read"));
    ASSERT_TRUE(harness::is_shown(dag_dialog_shell));
    harness::move_to_bottom_right(dag_dialog_shell);
    ASSERT_TRUE(harness::click_list_item(harness::find_widget_in(dag_dialog_shell, "dag_list"), "fixture"));
    if (std::string(mode) == "Enter Cell") {
      choose_enter_cell();
      choose_cell("basic_list", "inv");
      pointer_outside();
      move_to(px(0.3), py(0.3));
      ASSERT_EQ(current_dag->n_instances, 3);  // following the pointer
    } else {
      choose(mode);
      press_on_a();
      move_to(px(0.25), py(0.5));
      ASSERT_TRUE(copy_edit_active());
    }
    mark_dag_modified();
    // Tab to "Schematic", as the designer does.
    Widget schematic = harness::find_widget_in(dag_dialog_shell, "Schematic");
    harness::focus(dag_dialog_shell);
    for (int k = 0; k < 4 && XmGetFocusWidget(dag_dialog_shell) != schematic; k++) harness::press_key(XK_Tab);
    ASSERT_EQ(XmGetFocusWidget(dag_dialog_shell), schematic);
    harness::answer_dialog("yesno_dialog", "OK");
    {
      harness::Capture out;
      harness::press_key(XK_space);
    }
    EXPECT_EQ(dag_modified, 0);
    Treenode *cell = read_dag("fixture", READ_SCHEMATIC);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->n_instances, 2);
    int a_in_place = 0;
    for (const Instance *i = cell->first_instance; i != nullptr; i = i->next) {
      const GraphNode &nw = cell->graph->nodes[i->nw_node];
      a_in_place += std::strcmp(i->name, "inv") == 0 && std::fabs(nw.x - A_X) < 1e-9 && std::fabs(nw.y - A_Y) < 1e-9;
    }
    EXPECT_EQ(a_in_place, 1);
    free_dag(cell);
    EXPECT_EQ(current_dag->n_instances, 2);  // read back from the file
    leave_editing_mode();
  }
}

// ---- Rename ---------------------------------------------------------------------------

// Refused: an empty answer, an overlong name, blanks alone, a name holding
// a character that no instance name holds (which a parse of the saved name
// would skip). Blanks at either end of a name go.
TEST_F(Placement, RenameGivesTheInstanceANameWithinTheModelsBound) {
  const std::string too_long(NAME_LEN, 'n');
  auto holds = [](const char *name, const char *c) {
    return std::string("New Name \"") + name + "\" holds the Character '" + c + "', which a Name cannot hold\n";
  };
  struct Case {
    std::string answer;
    const char *name;  // of A afterwards
    bool modified;
    std::string message;  // shown; "" for none
  } cases[] = {
      {"", "inv", false, ""},
      {too_long, "inv", false, "New Name \"" + too_long + "\" is too long (at most 79 Characters)\n"},
      {"   ", "inv", false, ""},
      {"inv!", "inv", false, holds("inv!", "!")},
      {"\001nand2", "inv", false, holds("\\001nand2", "\\001")},
      {"nand 2", "inv", false, holds("nand 2", " ")},
      {"a[n=1]", "inv", false, holds("a[n=1]", "=")},
      // An instance name with parameter expressions.
      {"reg[n+1,MAX(w,2)]", "reg[n+1,MAX(w,2)]", true, ""},
      {"  nand2 \t", "nand2", true, ""},
  };
  choose("Rename Cell");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    std::string shown;
    harness::when_shown("prompt_dialog", [&](Widget) {
      // The prompt came up on the press; the hand lets go of the button.
      harness::release_button(1);
      if (!c.message.empty()) {
        harness::when_shown("msg_dialog", [&](Widget d) {
          shown = harness::string_resource(d, XmNmessageString);
          harness::click_button(d, "OK");
        });
      }
      harness::answer_prompt(c.answer);
    });
    pointer_outside();
    move_to(px(A_X + 0.05), py(A_Y + 0.05));
    harness::press_button(1);
    harness::settle();
    EXPECT_STREQ(current_dag->first_instance->name, c.name);
    EXPECT_EQ(dag_modified, c.modified ? 1 : 0);
    EXPECT_TRUE(harness::shows_text(shown, c.message)) << shown;
  }
  Saved saved;
  EXPECT_STREQ(saved.instances()[0]->name, "nand2");
  EXPECT_EQ(saved.instances()[0]->sign, -1);
}

// ---- Resize ---------------------------------------------------------------------------

// The box goes from A's north-west corner to the press, on either side of
// it; the pins are mapped with it.
TEST_F(Placement, ResizeStretchesTheBoxToThePress) {
  struct Case {
    double x, y;  // the press
  } cases[] = {{0.3, 0.18}, {0.05, 0.15}, {0.05, 0.05}};  // clear of the wire at the south pin
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    write_fixture();
    load_fixture();
    choose("Resize Cell");
    press_on_a();
    ASSERT_TRUE(copy_edit_active());
    const int tx = px(c.x), ty = py(c.y);
    move_to(tx, ty);
    // The band, in XOR red, from the corner to the pointer.
    EXPECT_EQ(harness::pixel_rgb(draw_area_w, tx, (py(A_Y) + ty) / 2), rgb("red"));
    press_at(tx, ty);
    EXPECT_FALSE(copy_edit_active());
    Saved saved;
    auto inst = saved.instances();
    ASSERT_EQ(inst.size(), 2u);
    const Instance *a = inst[1];
    const double x0 = std::min(wx(tx), A_X), w = std::fabs(wx(tx) - A_X);
    const double y0 = std::min(wy(ty), A_Y), h = std::fabs(wy(ty) - A_Y);
    EXPECT_NEAR(saved.nw(a).x, x0, 1e-9);
    EXPECT_NEAR(saved.nw(a).y, y0, 1e-9);
    EXPECT_NEAR(saved.se(a).x, x0 + w, 1e-9);
    EXPECT_NEAR(saved.se(a).y, y0 + h, 1e-9);
    EXPECT_EQ(a->sign, -1);
    // The north pin at the middle of the north side.
    const Graph *g = saved.cell->graph;
    int pin = get_gn_neighbour(g, a->nw_node, DIR_EAST);
    EXPECT_NEAR(g->nodes[pin].x, x0 + w / 2, 1e-9);
    EXPECT_NEAR(g->nodes[pin].y, y0, 1e-9);
    leave_editing_mode();
  }
}

// A press in line with the corner, or where the box would touch B, the
// wire or the frame, resizes nothing and the step goes on; button 3
// cancels.
TEST_F(Placement, ResizeRefusesEmptyAndBlockedBoxes) {
  choose("Resize Cell");
  press_on_a();
  const int ax = px(A_X), ay = py(A_Y);
  struct Refused {
    const char *what;
    int x, y;
  } refused[] = {{"in line across", ax, py(0.3)},
                 {"in line down", px(0.3), ay},
                 {"over the wire", px(0.5), py(0.35)},
                 {"over B", px(0.7), py(0.65)}};
  for (const Refused &r : refused) {
    move_to(r.x, r.y);
    press_at(r.x, r.y);
    EXPECT_TRUE(copy_edit_active()) << r.what;
  }
  press_at(px(0.3), py(0.15), 3);
  EXPECT_FALSE(copy_edit_active());
  EXPECT_EQ(dag_modified, 0);
  Saved saved;
  auto inst = saved.instances();
  ASSERT_EQ(inst.size(), 2u);
  EXPECT_NEAR(saved.se(inst[0]).x, A_X + A_SIZE, 1e-9);
}

}  // namespace
