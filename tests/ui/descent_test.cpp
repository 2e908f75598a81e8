// Hierarchy descent and the path panel in the running editor: the descent
// mode driven by the pointer, going up through the symbol view and the
// panel's level buttons, the panel after a load, and the depth limit. This
// test runs with LeakSanitizer on in the sanitizer build.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/records.h"
#include "db/selector.h"
#include "edit/hierarchy_path.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/modes/descent.h"
#include "ui/dialogs/path_panel.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"

#include <Xm/Xm.h>

#include <string>
#include <vector>

namespace {

using harness::Rgb;

std::vector<int> fired;
void record(int list, void *) { fired.push_back(list); }

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

// The colour of the world point (wx, wy) of the schematic drawn in w.
Rgb colour_at(Widget w, double wx, double wy) {
  harness::settle();
  return harness::pixel_rgb(w, world_to_pixel(harness::width(w), wx), world_to_pixel(harness::height(w), wy));
}

// Points at the world point (wx, wy) of the canvas in the descent mode and
// presses `button` there. The pointer comes in from the symbol view, so
// that the canvas sees it enter, and moves once inside, which highlights
// the instance under it.
void press_at(double wx, double wy, int button = 1) {
  int px = world_to_pixel(harness::width(draw_area_w), wx);
  int py = world_to_pixel(harness::height(draw_area_w), wy);
  harness::move_pointer(info_area_w, 20, 20);
  harness::move_pointer(draw_area_w, px + 1, py);
  harness::move_pointer(draw_area_w, px, py);
  harness::click(draw_area_w, px, py, button);
}

// Shows the path panel beside the main window, which the set-up made
// narrow enough: nothing the tests point at or read is under it (there is
// no window manager to place it).
void show_panel() {
  show_trace_dialog(toplevel);
  Widget shell = harness::find_widget("trace_dialog");
  XtVaSetValues(shell, XmNx, 670, XmNy, 0, nullptr);
  harness::wait_until([shell] { return harness::is_shown(shell); });
}

std::vector<Widget> panel_entries() {
  harness::settle();
  return harness::find_widgets("stack_entry_form");
}

std::string entry_label(Widget entry) {
  return harness::string_resource(XtNameToWidget(entry, "entry_label"), XmNlabelString);
}

Widget miniature(Widget entry) { return XtNameToWidget(entry, "stack_entry_draw"); }

Instance *entry_instance(Widget entry) { return static_cast<Instance *>(harness::resource<XtPointer>(entry, XmNuserData)); }

bool symbol_view_goes_up() { return XtHasCallbacks(info_area_w, XmNinputCallback) == XtCallbackHasSome; }

// top holds A, an instance of the schematic mid, in its north-west and B,
// an instance of the basic cell leaf, in its north-east; mid holds C, an
// instance of the schematic low, in its south-east; low holds nothing.
// Instances show their dark grey fill, or blue while highlighted.
class Descent : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start_editor();
    XtVaSetValues(toplevel, XmNwidth, static_cast<Dimension>(660), XmNheight, static_cast<Dimension>(700), nullptr);
    harness::settle();
    top = create_schematic("top");
    Treenode *mid = create_schematic("mid");
    Treenode *low = create_schematic("low");
    Treenode *leaf = create_schematic("leaf");
    leaf->type = TN_BASIC;
    a = add_instance(top, mid, 0.1, 0.1, 0.4, 0.4, nullptr, 0);
    b = add_instance(top, leaf, 0.6, 0.1, 0.9, 0.4, nullptr, 0);
    c = add_instance(mid, low, 0.6, 0.6, 0.9, 0.9, nullptr, 0);
    set_current_design(top, LOADED_HIERARCHY, CB_HIERARCHY_READ);
    redraw_schematic(current_dag, REDRAW_CLEAR);
    for (int list = 0; list < VORNA_CB_LISTS; ++list) vorna_cb_AddCallback(list, record, nullptr);
    fired.clear();
    grey = harness::named_rgb("dark slate grey");
    blue = harness::named_rgb("blue");
    ASSERT_EQ(start_trace_down_mode(), 1);
  }

  // A's and C's boxes, at points clear of their labels.
  static Rgb a_on(Widget w) { return colour_at(w, 0.15, 0.15); }
  static Rgb c_on(Widget w) { return colour_at(w, 0.65, 0.65); }

  Treenode *top = nullptr;
  Instance *a = nullptr, *b = nullptr, *c = nullptr;
  Rgb grey, blue;
};

TEST_F(Descent, DownIntoAnInstanceAndBackThroughTheSymbolView) {
  show_panel();
  ASSERT_EQ(panel_entries().size(), 1u);
  EXPECT_EQ(harness::string_resource(harness::find_widget("trace_label"), XmNlabelString), "Hierarchy Path in top");

  press_at(0.25, 0.25);
  EXPECT_EQ(current_dag, a->descriptor);
  EXPECT_EQ(trace_depth, 1);
  EXPECT_EQ(trace_stack[0], a);
  EXPECT_STREQ(hier_path->text, ",0,0");
  EXPECT_EQ(fired, std::vector<int>{CB_DESCENDED});
  // The canvas shows mid: C where top has nothing, nothing where top has A.
  EXPECT_EQ(c_on(draw_area_w), grey);
  EXPECT_EQ(a_on(draw_area_w), kBlack);
  // The panel: top with A highlighted, then mid as shown.
  std::vector<Widget> entries = panel_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entry_label(entries[0]), "Level 0:   top");
  EXPECT_EQ(entry_label(entries[1]), "Level 1:   mid");
  EXPECT_EQ(entry_instance(entries[0]), a);
  EXPECT_EQ(entry_instance(entries[1]), nullptr);
  EXPECT_EQ(a_on(miniature(entries[0])), blue);
  EXPECT_EQ(c_on(miniature(entries[1])), grey);
  EXPECT_TRUE(symbol_view_goes_up());

  harness::click(info_area_w, 50, 50, 3);  // any button
  EXPECT_EQ(current_dag, top);
  EXPECT_EQ(trace_depth, 0);
  EXPECT_STREQ(hier_path->text, ",0");
  EXPECT_EQ(fired, (std::vector<int>{CB_DESCENDED, CB_ASCENDED}));
  EXPECT_EQ(a_on(draw_area_w), grey);
  EXPECT_EQ(c_on(draw_area_w), kBlack);
  entries = panel_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entry_instance(entries[0]), nullptr);
  EXPECT_EQ(a_on(miniature(entries[0])), grey);
  EXPECT_FALSE(symbol_view_goes_up());

  // At the top a press in the symbol view does nothing.
  harness::click(info_area_w, 50, 50, 1);
  EXPECT_EQ(current_dag, top);
  EXPECT_EQ(fired.size(), 2u);
}

// The panel shown while descended lists every level; a level's button goes
// up to it, one level at a time.
TEST_F(Descent, ALevelOfThePanelGoesUpToIt) {
  press_at(0.25, 0.25);
  press_at(0.75, 0.75);
  ASSERT_EQ(trace_depth, 2);
  EXPECT_STREQ(hier_path->text, ",0,0,0");
  EXPECT_STREQ(current_dag->name, "low");

  show_panel();
  EXPECT_EQ(harness::string_resource(harness::find_widget("trace_label"), XmNlabelString), "Hierarchy Path in top");
  std::vector<Widget> entries = panel_entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entry_label(entries[2]), "Level 2:   low");
  EXPECT_EQ(entry_instance(entries[0]), a);
  EXPECT_EQ(entry_instance(entries[1]), c);
  EXPECT_EQ(c_on(miniature(entries[1])), blue);

  fired.clear();
  Widget level0 = XtNameToWidget(entries[0], "entry_label");
  harness::click(level0, 5, 5);
  EXPECT_EQ(current_dag, top);
  EXPECT_EQ(trace_depth, 0);
  EXPECT_STREQ(hier_path->text, ",0");
  EXPECT_EQ(fired, (std::vector<int>{CB_ASCENDED, CB_ASCENDED}));
  EXPECT_EQ(panel_entries().size(), 1u);
  EXPECT_FALSE(symbol_view_goes_up());
}

// Nothing to descend into: a basic cell, a cell without instances; and only
// button 1 descends, though any button takes the highlight away.
TEST_F(Descent, OnlyButtonOneDescendsAndOnlyIntoASchematic) {
  press_at(0.75, 0.25);  // B, a basic cell
  EXPECT_EQ(current_dag, top);
  EXPECT_TRUE(fired.empty());

  int px = world_to_pixel(harness::width(draw_area_w), 0.25);
  harness::move_pointer(draw_area_w, px, px);
  EXPECT_EQ(a_on(draw_area_w), blue);
  harness::click(draw_area_w, px, px, 3);
  EXPECT_EQ(current_dag, top);
  EXPECT_EQ(a_on(draw_area_w), grey);
  EXPECT_TRUE(fired.empty());

  press_at(0.25, 0.25);
  press_at(0.75, 0.75);
  EXPECT_STREQ(current_dag->name, "low");
  press_at(0.5, 0.5);  // low has no instance
  EXPECT_EQ(trace_depth, 2);
  EXPECT_EQ(fired, (std::vector<int>{CB_DESCENDED, CB_DESCENDED}));
}

// A load while descended: the old design is gone, and nothing points into
// it; the path, the panel and the symbol view start at the top of the new
// one.
TEST_F(Descent, ALoadWhileDescendedResetsThePathAndThePanel) {
  show_panel();
  press_at(0.25, 0.25);
  press_at(0.75, 0.75);
  ASSERT_EQ(panel_entries().size(), 3u);

  Treenode *fresh = create_schematic("fresh");
  Treenode *inner = create_schematic("inner");
  Treenode *innermost = create_schematic("innermost");
  add_instance(fresh, inner, 0.1, 0.1, 0.4, 0.4, nullptr, 0);
  add_instance(inner, innermost, 0.6, 0.6, 0.9, 0.9, nullptr, 0);
  set_current_design(fresh, LOADED_HIERARCHY, CB_HIERARCHY_READ);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  EXPECT_EQ(trace_depth, 0);
  EXPECT_STREQ(hier_path->text, ",0");
  EXPECT_FALSE(symbol_view_goes_up());
  EXPECT_FALSE(mode_installed());
  std::vector<Widget> entries = panel_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(harness::string_resource(harness::find_widget("trace_label"), XmNlabelString),
            "--- Hierarchy Path in fresh ---");
  EXPECT_EQ(entry_label(entries[0]), "Level 0:   fresh");
  EXPECT_EQ(entry_instance(entries[0]), nullptr);
  EXPECT_EQ(colour_at(miniature(entries[0]), 0, 0), kWhite);  // the frame's corner
  EXPECT_EQ(a_on(miniature(entries[0])), grey);

  // Down two levels of the new design: one press in the symbol view goes up
  // one.
  ASSERT_EQ(start_trace_down_mode(), 1);
  press_at(0.25, 0.25);
  press_at(0.75, 0.75);
  ASSERT_EQ(trace_depth, 2);
  harness::click(info_area_w, 50, 50);
  EXPECT_EQ(trace_depth, 1);
  EXPECT_STREQ(current_dag->name, "inner");
  EXPECT_EQ(panel_entries().size(), 2u);
}

// Names as long as a cell name can be keep the panel on the screen: its
// title shows them with their middle left out, before and after a load.
TEST_F(Descent, ThePanelWithLongNamesStaysOnTheScreen) {
  const std::string first(79, 'W'), second(79, 'M');
  set_current_design(create_schematic(first.c_str()), LOADED_HIERARCHY, CB_HIERARCHY_READ);
  show_trace_dialog(toplevel);
  Widget shell = harness::find_widget("trace_dialog");
  ASSERT_TRUE(harness::wait_until([shell] { return harness::is_shown(shell); }));
  Widget title = harness::find_widget("trace_label");
  struct Case {
    const char *load;  // NULL: as first shown
    std::string head, tail;
  };
  for (const Case &step : {Case{nullptr, "Hierarchy Path in WWW", "WWW"},
                        Case{second.c_str(), "--- Hierarchy Path in MMM", "MMM ---"}}) {
    if (step.load != nullptr) set_current_design(create_schematic(step.load), LOADED_HIERARCHY, CB_HIERARCHY_READ);
    harness::settle();
    std::string shown = harness::string_resource(title, XmNlabelString);
    EXPECT_EQ(shown.substr(0, step.head.size()), step.head);
    ASSERT_GE(shown.size(), step.tail.size());
    EXPECT_EQ(shown.substr(shown.size() - step.tail.size()), step.tail);
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    std::string where;
    EXPECT_TRUE(harness::on_screen(shell, &where)) << where;
  }
}

// Closed through the window manager, the panel hides and comes back as it
// was.
TEST_F(Descent, ThePanelClosedByTheWindowManagerComesBack) {
  show_panel();
  Widget shell = harness::find_widget("trace_dialog");
  ASSERT_TRUE(harness::wait_until([&] { return harness::is_shown(shell); }));
  harness::close_from_window_manager(shell);
  EXPECT_TRUE(harness::wait_until([&] { return !harness::is_shown(shell); }));
  press_at(0.25, 0.25);
  show_panel();
  EXPECT_EQ(harness::find_widget("trace_dialog"), shell);
  EXPECT_TRUE(harness::is_shown(shell));
  EXPECT_TRUE(harness::is_shown(harness::find_widget("trace_dialog_pane")));
  EXPECT_EQ(panel_entries().size(), 2u);
}

// The panel has an entry for each of the levels 0 to 99: a press at level
// 99 takes the highlight away and goes no deeper.
TEST_F(Descent, NinetyNineLevelsDeepAtMost) {
  Treenode *cell = create_schematic("c0");
  Treenode *chain_top = cell;
  for (int level = 1; level <= TRACE_DEPTH_MAX + 1; ++level) {
    Treenode *next = create_schematic(("c" + std::to_string(level)).c_str());
    add_instance(cell, next, 0.2, 0.2, 0.8, 0.8, nullptr, 0);
    cell = next;
  }
  set_current_design(chain_top, LOADED_HIERARCHY, CB_NONE);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  ASSERT_EQ(start_trace_down_mode(), 1);
  int px = world_to_pixel(harness::width(draw_area_w), 0.3);
  harness::move_pointer(info_area_w, 20, 20);
  harness::move_pointer(draw_area_w, px + 1, px);
  for (int level = 0; level < TRACE_DEPTH_MAX; ++level) {
    harness::move_pointer(draw_area_w, px + level % 2, px);
    harness::click(draw_area_w, px + level % 2, px);
  }
  ASSERT_EQ(trace_depth, TRACE_DEPTH_MAX);
  EXPECT_STREQ(current_dag->name, "c99");
  EXPECT_EQ(hier_path->length, 2 * (TRACE_DEPTH_MAX + 1));

  harness::move_pointer(draw_area_w, px + 1, px);
  EXPECT_EQ(colour_at(draw_area_w, 0.3, 0.3), blue);
  harness::click(draw_area_w, px + 1, px);
  EXPECT_EQ(trace_depth, TRACE_DEPTH_MAX);
  EXPECT_STREQ(current_dag->name, "c99");
  EXPECT_EQ(colour_at(draw_area_w, 0.3, 0.3), grey);

  show_panel();
  std::vector<Widget> entries = panel_entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(TRACE_LEVELS));
  EXPECT_EQ(entry_label(entries[TRACE_DEPTH_MAX]), "Level 99:   c99");
  harness::click(XtNameToWidget(entries[0], "entry_label"), 5, 5);
  EXPECT_EQ(current_dag, chain_top);
  EXPECT_EQ(panel_entries().size(), 1u);
}

}  // namespace
