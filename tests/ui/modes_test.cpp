// The editing-mode framework in the real editor: what a mode leaves on the
// canvas after installing, switching and leaving (button 2, a new design),
// the wheel, the cursor, and the trackers' highlights as the designer sees
// them under the pointer.
#include <gtest/gtest.h>

#include <Xm/Xm.h>

#include <map>
#include <string>
#include <vector>

#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "ui/xm/busy_indicator.h"
#include "ui/program/current_design.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/view.h"

namespace {

// The registered handlers of the canvas by mask.
std::map<EventMask, int> canvas_handlers() {
  std::map<EventMask, int> count;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
    if (r->widget == draw_area_w) count[r->mask]++;
  }
  return count;
}
int handlers(EventMask mask) { return canvas_handlers()[mask]; }

// What the test modes' input callback saw, as "type:button" words.
std::vector<std::string> inputs;
void record_input_cb(Widget, XtPointer, XtPointer call) {
  const XEvent *e = mode_event(call);
  inputs.push_back(std::to_string(e->type) + ":" + std::to_string(e->xbutton.button));
}
int left_count = 0;
void count_leave() { left_count++; }

// A mode with the instance trackers, and one that follows the pointer at
// once (as wire entry and Zoom In do), both recording their input.
Mode tracking_mode(Cursor cursor = cursor_pirate, bool kept_in_hierarchy = false) {
  return Mode{.input = record_input_cb,
              .enter = track_instance_enter_eh,
              .leave = track_instance_leave_eh,
              .cursor = cursor,
              .on_leave = count_leave,
              .kept_in_hierarchy = kept_in_hierarchy};
}
Mode following_mode() {
  return Mode{.input = record_input_cb,
              .enter = track_wire_enter_eh,
              .leave = track_wire_leave_eh,
              .motion = rubber_band_motion_eh,
              .cursor = cursor_crosshair,
              .on_leave = count_leave};
}

// A schematic with one instance and one wire, current and drawn.
Instance *shown_inst = nullptr;
int shown_wire = -1;
void show_small_design() {
  Treenode *top = create_schematic("top");
  shown_inst = add_box(top, nullptr, 0.1, 0.1, 0.3, 0.3);
  shown_wire = add_free_wire(top->graph, 0.5, 0.2, 0.9, 0.2);
  add_node(top->graph, 0.5, 0.6, GN_COMMENT, "a comment");
  set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  harness::settle();
}
int px(double x) { return x_to_pixel(XtWindow(draw_area_w), x); }
int py(double y) { return y_to_pixel(XtWindow(draw_area_w), y); }

// The pointer out of the canvas: over the symbol view.
void pointer_outside() { harness::move_pointer(info_area_w, 5, 5); }

class Modes : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensure_editor();
    pointer_outside();
    show_small_design();
    inputs.clear();
    left_count = 0;
  }
  void TearDown() override { leave_editing_mode(); }
};

TEST_F(Modes, SwitchingModesManyTimesLeavesOnlyTheLastModesHandlers) {
  for (int round = 0; round < 5; round++) {
    install_mode(following_mode());  // its Motion handler at once
    install_mode(tracking_mode());   // chosen before the pointer entered
  }
  EXPECT_EQ(left_count, 9);
  EXPECT_EQ(handlers(EnterWindowMask), 1);
  EXPECT_EQ(handlers(LeaveWindowMask), 1);
  EXPECT_EQ(handlers(PointerMotionMask), 0);  // no stale rubber band
  harness::move_pointer(draw_area_w, 10, 10);
  harness::move_pointer(draw_area_w, 12, 10);
  EXPECT_EQ(handlers(PointerMotionMask), 1);
  pointer_outside();
  EXPECT_EQ(handlers(PointerMotionMask), 0);

  install_mode(following_mode());
  harness::move_pointer(draw_area_w, 10, 10);  // Enter adds what is there: one stays
  EXPECT_EQ(canvas_handlers(), (std::map<EventMask, int>{{EnterWindowMask, 1}, {LeaveWindowMask, 1}, {PointerMotionMask, 2}}));
  // The wire tracker's and the band's Motion handlers, each once.
  install_mode(following_mode());
  EXPECT_EQ(handlers(PointerMotionMask), 1);
}

TEST_F(Modes, ButtonTwoLeavesTheModeWithItsHandlersStateAndCursor) {
  install_mode(tracking_mode());
  harness::move_pointer(draw_area_w, px(0.2), py(0.2));
  harness::move_pointer(draw_area_w, px(0.2) + 1, py(0.2));
  EXPECT_EQ(cur_instance, shown_inst);
  unsigned long pirate = harness::cursor_serial();
  harness::click(draw_area_w, px(0.2), py(0.2), 2);
  EXPECT_TRUE(inputs.empty());  // the mode never saw button 2
  EXPECT_EQ(left_count, 1);
  EXPECT_EQ(handlers(EnterWindowMask) + handlers(LeaveWindowMask) + handlers(PointerMotionMask), 0);
  EXPECT_EQ(XtHasCallbacks(draw_area_w, XmNinputCallback), XtCallbackHasNone);
  EXPECT_EQ(cur_instance, nullptr);
  EXPECT_FALSE(mode_installed());
  EXPECT_NE(harness::cursor_serial(), pirate);
  harness::click(draw_area_w, px(0.2), py(0.2), 1);
  EXPECT_TRUE(inputs.empty());
}

TEST_F(Modes, TheWheelDoesNothingInAMode) {
  install_mode(tracking_mode());
  for (int button : {4, 5, 6, 7}) harness::click(draw_area_w, 30, 30, button);
  EXPECT_TRUE(inputs.empty());
  harness::click(draw_area_w, 30, 30, 3);
  harness::click(draw_area_w, 30, 30, 1);
  const std::string press = std::to_string(ButtonPress) + ":", release = std::to_string(ButtonRelease) + ":";
  EXPECT_EQ(inputs, (std::vector<std::string>{press + "3", release + "3", press + "1", release + "1"}));
  EXPECT_TRUE(mode_installed());
}

TEST_F(Modes, AnotherDesignLeavesTheModeAndForgetsItsState) {
  install_mode(tracking_mode());
  harness::move_pointer(draw_area_w, px(0.2), py(0.2));
  harness::move_pointer(draw_area_w, px(0.2) + 1, py(0.2));
  ASSERT_EQ(cur_instance, shown_inst);
  show_small_design();  // frees the design the highlight was in
  EXPECT_EQ(left_count, 1);
  EXPECT_EQ(cur_instance, nullptr);
  EXPECT_FALSE(mode_installed());
  EXPECT_EQ(handlers(EnterWindowMask) + handlers(LeaveWindowMask) + handlers(PointerMotionMask), 0);
  harness::click(draw_area_w, px(0.2), py(0.2), 1);
  EXPECT_TRUE(inputs.empty());
}

TEST_F(Modes, AMoveInTheHierarchyKeepsOnlyAModeMadeToWalkIt) {
  Treenode *top = current_dag;
  const Mode walking = tracking_mode(cursor_pirate, true);
  for (const Mode &m : {tracking_mode(), walking}) {
    install_mode(m);
    cur_instance = shown_inst;
    cur_edge = shown_wire;
    left_count = 0;
    set_current_design(top, MOVED_IN_HIERARCHY, CB_NONE);
    EXPECT_EQ(cur_instance, nullptr);
    EXPECT_EQ(cur_edge, -1);
    EXPECT_EQ(mode_installed(), m.kept_in_hierarchy);
    EXPECT_EQ(left_count, m.kept_in_hierarchy ? 0 : 1);
  }
}

TEST_F(Modes, TheCursorIsTheModesUnlessBusyAndStaysForAModeWithoutOne) {
  harness::move_pointer(draw_area_w, 30, 30);
  unsigned long plain = harness::cursor_serial();
  install_mode(tracking_mode());
  unsigned long pirate = harness::cursor_serial();
  EXPECT_NE(pirate, plain);
  install_mode(tracking_mode(0));  // no cursor of its own
  EXPECT_EQ(harness::cursor_serial(), pirate);
  install_mode(following_mode());
  unsigned long cross = harness::cursor_serial();
  EXPECT_NE(cross, pirate);
  busy_on = 1;
  install_mode(tracking_mode());
  busy_on = 0;
  EXPECT_EQ(harness::cursor_serial(), cross);
  disarm_mode();
  EXPECT_NE(harness::cursor_serial(), cross);
  EXPECT_EQ(handlers(EnterWindowMask) + handlers(LeaveWindowMask) + handlers(PointerMotionMask), 0);
  EXPECT_TRUE(mode_installed());  // a disarmed mode keeps its input callback
}

TEST_F(Modes, AStepKeepsTheModeStateAndReplacesTheCallbacks) {
  install_mode(tracking_mode());
  cur_instance = shown_inst;
  install_mode_step(Mode{.input = record_input_cb, .enter = track_wire_enter_eh, .leave = track_wire_leave_eh});
  EXPECT_EQ(cur_instance, shown_inst);
  EXPECT_EQ(left_count, 0);
  EXPECT_EQ(installed_mode().enter, track_wire_enter_eh);
  EXPECT_EQ(installed_mode().on_leave, nullptr);  // the step's own
  EXPECT_EQ(handlers(EnterWindowMask), 1);
  set_mode_input(nullptr, nullptr);
  harness::click(draw_area_w, 30, 30, 1);
  EXPECT_TRUE(inputs.empty());
  set_mode_input(record_input_cb, nullptr);
  harness::click(draw_area_w, 30, 30, 1);
  EXPECT_EQ(inputs.size(), 2u);
}

// The highlight colours under the pointer: an instance filled blue, a wire
// and a comment in cyan; back to normal when the pointer leaves.
TEST_F(Modes, TheTrackersHighlightWhatIsUnderThePointer) {
  const harness::Rgb blue = harness::named_rgb("blue"), cyan = harness::named_rgb("cyan");
  install_mode(tracking_mode());
  harness::move_pointer(draw_area_w, px(0.2), py(0.2));
  harness::move_pointer(draw_area_w, px(0.2) + 1, py(0.2));
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, px(0.15), py(0.15)), blue);
  pointer_outside();
  EXPECT_NE(harness::pixel_rgb(draw_area_w, px(0.15), py(0.15)), blue);

  install_mode(following_mode());
  last_px = last_py = -1;  // no rubber band
  harness::move_pointer(draw_area_w, px(0.7), py(0.25));
  harness::move_pointer(draw_area_w, px(0.7), py(0.25) + 1);
  EXPECT_EQ(cur_edge, shown_wire);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, px(0.7), py(0.2)), cyan);
  pointer_outside();
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, px(0.7), py(0.2)), harness::named_rgb("yellow"));
  EXPECT_EQ(cur_edge, -1);

  install_mode(Mode{.input = record_input_cb,
                    .enter = track_text_enter_eh,
                    .leave = track_text_leave_eh,
                    .client = reinterpret_cast<XtPointer>(static_cast<intptr_t>(GN_COMMENT))});
  harness::move_pointer(draw_area_w, px(0.55), py(0.6));
  harness::move_pointer(draw_area_w, px(0.55) + 1, py(0.6));
  ASSERT_GE(cur_text_node, 0);
  EXPECT_GT(harness::count_pixels_in(draw_area_w, px(0.5), py(0.6) - 20, 60, 25, cyan), 10);
  pointer_outside();
  EXPECT_EQ(harness::count_pixels_in(draw_area_w, px(0.5), py(0.6) - 20, 60, 25, cyan), 0);
  harness::move_pointer(draw_area_w, 3, 3);  // highlighted again at the Enter
  EXPECT_GT(harness::count_pixels_in(draw_area_w, px(0.5), py(0.6) - 20, 60, 25, cyan), 10);
}

// A drawn line near the east and the south side is found under the pointer.
TEST_F(Modes, PointingAtTheEastAndSouthFrameLinesFindsThem) {
  Window win = XtWindow(draw_area_w);
  int east = px(1.0), south = py(1.0);
  EXPECT_EQ(x_to_pixel(win, pixel_to_x(draw_area_w, east)), east);
  EXPECT_EQ(y_to_pixel(win, pixel_to_y(draw_area_w, south)), south);
  EXPECT_NEAR(pixel_to_x(draw_area_w, east), 1.0, 0.002);
  EXPECT_NEAR(pixel_to_y(draw_area_w, south), 1.0, 0.002);
  Graph *g = current_dag->graph;
  EXPECT_EQ(find_ge_at(draw_area_w, g, east, py(0.5), FIND_ALL_EDGES), 3);   // edge 3: east
  EXPECT_EQ(find_ge_at(draw_area_w, g, px(0.5), south, FIND_ALL_EDGES), 2);  // edge 2: south
}

}  // namespace
