// The one writer of the current design. This test runs with LeakSanitizer on
// in the sanitizer build: a design replaced without being freed fails it.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/loader.h"
#include "db/records.h"
#include "edit/hierarchy_path.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

#include <Xm/Xm.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<int> fired;
void record(int list, void *) { fired.push_back(list); }

class CurrentDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DAGDIR", VORNA_EXAMPLES_DIR "/dags", 1);
    setenv("CELLDIR", VORNA_EXAMPLES_DIR "/cells", 1);
    harness::Capture out;  // the loader's progress lines
    harness::start_editor({"-scem_load", "buf", "-scem_load", "demo_top"});
    for (int list = 0; list < VORNA_CB_LISTS; ++list) vorna_cb_AddCallback(list, record, nullptr);
    fired.clear();
  }

  // A zoomed canvas, descended two levels.
  static void zoom_and_descend() {
    XtVaSetValues(draw_area_w, XmNwidth, static_cast<Dimension>(2000), XmNheight, static_cast<Dimension>(1500),
                  nullptr);
    trace_depth = 2;
  }
  // Back at depth 0 and unzoomed: the canvas fits the visible part of the
  // scrolled window (whose scroll bars went when it shrank).
  static bool view_is_reset() {
    harness::settle();
    Dimension cw = 0, ch = 0;
    clip_window_size(work_area_w, &cw, &ch);
    return trace_depth == 0 && harness::width(draw_area_w) <= cw && harness::height(draw_area_w) <= ch &&
           harness::width(draw_area_w) > cw / 2;
  }
};

TEST_F(CurrentDesign, ALoadReplacesTheDesignAndResetsPathAndView) {
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "demo_top");
  zoom_and_descend();
  Treenode *and2 = nullptr;
  {
    harness::Capture out;  // the reader's progress lines
    and2 = read_dag("and2", READ_SCHEMATIC);
  }
  set_current_design(and2, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "and2");
  EXPECT_TRUE(view_is_reset());
  EXPECT_EQ(fired, std::vector<int>{CB_SCHEMATIC_MADE_CURRENT});
}

TEST_F(CurrentDesign, AFailedLoadLeavesNoDesignAndFiresTheListAsked) {
  set_current_design(nullptr, LOADED_HIERARCHY, CB_HIERARCHY_READ);
  EXPECT_EQ(current_dag, nullptr);
  EXPECT_EQ(fired, std::vector<int>{CB_HIERARCHY_READ});
  set_current_design(nullptr, LOADED_SCHEMATIC, CB_NONE);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(CurrentDesign, MovingInTheHierarchyFreesAndResetsNothing) {
  // A hierarchy of three levels: top holds two instances of mid, mid one of leaf.
  Treenode *top = create_schematic("top");
  Treenode *mid = create_schematic("mid");
  Treenode *leaf = create_schematic("leaf");
  add_instance(top, mid, 0.1, 0.1, 0.4, 0.4, nullptr, 0);
  add_instance(top, mid, 0.6, 0.6, 0.9, 0.9, nullptr, 0);
  add_instance(mid, leaf, 0.2, 0.2, 0.5, 0.5, nullptr, 0);
  set_current_design(top, LOADED_HIERARCHY, CB_HIERARCHY_READ);
  zoom_and_descend();
  set_current_design(mid, MOVED_IN_HIERARCHY, CB_DESCENDED);
  set_current_design(leaf, MOVED_IN_HIERARCHY, CB_DESCENDED);
  EXPECT_EQ(current_dag, leaf);
  EXPECT_EQ(trace_depth, 2);
  EXPECT_EQ(harness::width(draw_area_w), 2000);
  set_current_design(mid, MOVED_IN_HIERARCHY, CB_ASCENDED);
  EXPECT_EQ(current_dag, mid);
  EXPECT_STREQ(leaf->name, "leaf");
  EXPECT_EQ(fired, (std::vector<int>{CB_HIERARCHY_READ, CB_DESCENDED, CB_DESCENDED, CB_ASCENDED}));

  // A load while a cell below the top is current frees the whole hierarchy,
  // from its top.
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_NONE);
  EXPECT_STREQ(current_dag->name, "");
  EXPECT_TRUE(view_is_reset());
}

// What each stage of a change sees, recorded by functions registered after
// the editor's own: the design current then, whether the old one is still
// whole, and the path and view as the editor's functions of that stage left
// them.
struct Seen {
  std::string what;
  Treenode *current;
  bool mode;  // an editing mode installed
  int depth;
  int canvas_width;
};
std::vector<Seen> seen;
// The design shown before, while it must still be whole, and its name then.
Treenode *shown_before = nullptr;
std::string name_when_leaving;

void seen_at(const char *what) {
  seen.push_back(Seen{what, current_dag, mode_installed(), trace_depth, harness::width(draw_area_w)});
}
void leaving(DesignChange) {
  if (shown_before != nullptr) name_when_leaving = shown_before->name;
  seen_at("leaving");
}
void path_reset(DesignChange) { seen_at("path"); }
void view_reset(DesignChange) { seen_at("view"); }
void list_fired(int, void *) { seen_at("list"); }

// The mode is left while the design shown before is still whole and
// current; then the old design goes, the new one is current, the path
// starts anew and only then the view is reset; the list fires last. A move
// in the hierarchy only leaves the mode.
TEST_F(CurrentDesign, TheStagesOfAChangeRunInTheirOrder) {
  on_design_change(DESIGN_VIEW_RESET, view_reset);
  on_design_change(DESIGN_PATH_RESET, path_reset);
  on_design_change(DESIGN_LEAVING, leaving);
  on_design_change(DESIGN_LEAVING, leaving);  // once, however often passed
  vorna_cb_AddCallback(CB_HIERARCHY_READ, list_fired, nullptr);

  Treenode *top = create_schematic("top");
  Treenode *mid = create_schematic("mid");
  add_instance(top, mid, 0.1, 0.1, 0.4, 0.4, nullptr, 0);
  shown_before = current_dag;  // demo_top
  zoom_and_descend();
  install_mode(Mode{});
  seen.clear();
  set_current_design(top, LOADED_HIERARCHY, CB_HIERARCHY_READ);
  shown_before = nullptr;  // freed now
  Dimension cw = 0, ch = 0;
  clip_window_size(work_area_w, &cw, &ch);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].what, "leaving");
  EXPECT_NE(seen[0].current, top);
  EXPECT_FALSE(seen[0].mode);  // the editor's own come first
  EXPECT_EQ(name_when_leaving, "demo_top");  // not freed yet
  EXPECT_EQ(seen[0].depth, 2);
  EXPECT_EQ(seen[0].canvas_width, 2000);
  EXPECT_EQ(seen[1].what, "path");
  EXPECT_EQ(seen[1].current, top);
  EXPECT_EQ(seen[1].depth, 0);
  EXPECT_EQ(seen[1].canvas_width, 2000);  // the view not yet
  EXPECT_EQ(seen[2].what, "view");
  EXPECT_EQ(seen[2].current, top);
  EXPECT_LE(seen[2].canvas_width, cw);
  EXPECT_EQ(seen[3].what, "list");

  seen.clear();
  set_current_design(mid, MOVED_IN_HIERARCHY, CB_NONE);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].what, "leaving");
  EXPECT_EQ(seen[0].current, top);
  set_current_design(top, MOVED_IN_HIERARCHY, CB_NONE);
}

TEST_F(CurrentDesign, TheSameDesignMadeCurrentAgainIsKept) {
  Treenode *top = current_dag;
  set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
  EXPECT_EQ(current_dag, top);
  EXPECT_STREQ(current_dag->name, "demo_top");  // not freed: the sanitizer build would stop here
}

int taken_back = 0;
void take_back() { taken_back++; }

// An edit marks the design only when it commits; one left without a commit
// (its scope ends, or the mode holding it resets it) is taken back once
// and leaves the mark as it was.
TEST(EditScope, MarksOnlyWhatCommitsAndTakesBackWhatDoesNot) {
  struct Case {
    const char *what;
    bool held, commit;
    int mark_before, mark_after, taken_back;
  };
  const Case cases[] = {
      {"local, committed", false, true, 0, 1, 0},
      {"local, left", false, false, 0, 0, 1},
      {"local, left on a modified design", false, false, 1, 1, 1},
      {"held, committed", true, true, 0, 1, 0},
      {"held, reset", true, false, 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dag_modified = c.mark_before;
    taken_back = 0;
    if (c.held) {
      std::optional<EditScope> held;
      held.emplace(take_back);
      if (c.commit) held->commit();
      EXPECT_EQ(dag_modified, c.mark_after);
      held.reset();
      held.reset();  // once
    } else {
      EditScope edit(take_back);
      if (c.commit) edit.commit();
      EXPECT_EQ(taken_back, 0);
    }
    EXPECT_EQ(dag_modified, c.mark_after);
    EXPECT_EQ(taken_back, c.taken_back);
  }
  dag_modified = 0;
  {
    EditScope edit;  // an edit done in one step has nothing to take back
  }
  EXPECT_EQ(dag_modified, 0);
}

}  // namespace
