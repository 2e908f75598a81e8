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
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

#include <Xm/Xm.h>

#include <cstdlib>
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

TEST_F(CurrentDesign, TheSameDesignMadeCurrentAgainIsKept) {
  Treenode *top = current_dag;
  set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
  EXPECT_EQ(current_dag, top);
  EXPECT_STREQ(current_dag->name, "demo_top");  // not freed: the sanitizer build would stop here
}

}  // namespace
