// Simple menus built from rows: the paths each child is registered under,
// the push-button index the pulldown's callback gets, and the groups of
// entries switched together.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"
#include "ui/program/program.h"
#include "ui/xm/menu_building.h"
#include "ui/xm/menu_items.h"
#include "ui/xm/x_helpers.h"

#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// Groups of this test's own, apart from the editor's.
enum { FIRST_GROUP = 101, SECOND_GROUP = 102 };

std::vector<int> pressed;
void record_press(Widget, XtPointer client, XtPointer) {
  pressed.push_back(client_to_int(client));
}

bool sensitive(const char *path) {
  Widget w = find_menu_item(path);
  return w != nullptr && XtIsSensitive(w);
}

TEST(MenuBuilding, RowsBecomeRegisteredChildrenAndGroupsSwitchTogether) {
  harness::ensure_editor();
  Widget bar = create_simple_menu_bar(draw_area_w, "test_bar", {{"Tools", 'T', 0}, {"Extras", 'x', 0}});
  const std::vector<MenuButton> rows{{"Alpha", 'A', FIRST_GROUP},  {nullptr, 0, 0},  {"Beta", 'B', SECOND_GROUP},
                                     {"Gamma", 'G', FIRST_GROUP},  {nullptr, 0, 0},  {"Delta", 'D', 0}};
  create_simple_pulldown(bar, "Extras", 1, record_press, rows);

  // The cascades under their titles, the children under "title,label" or
  // "title,sep_<child>".
  Widget cascade = find_menu_item("Extras");
  ASSERT_NE(cascade, nullptr);
  EXPECT_NE(find_menu_item("Tools"), nullptr);
  Widget pulldown = harness::resource<Widget>(cascade, XmNsubMenuId);
  ASSERT_NE(pulldown, nullptr);
  EXPECT_STREQ(XtName(pulldown), "Extras");
  WidgetList children = nullptr;
  Cardinal count = 0;
  XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
  const char *paths[] = {"Extras,Alpha", "Extras,sep_1", "Extras,Beta", "Extras,Gamma", "Extras,sep_4", "Extras,Delta"};
  ASSERT_EQ(count, std::size(paths));
  for (Cardinal i = 0; i < count; i++) EXPECT_EQ(find_menu_item(paths[i]), children[i]) << paths[i];
  EXPECT_TRUE(XmIsSeparatorGadget(children[4]));
  EXPECT_EQ(harness::resource<KeySym>(children[3], XmNmnemonic), static_cast<KeySym>('G'));

  // The callback gets the index among the push buttons.
  pressed.clear();
  for (Cardinal i : {0u, 2u, 3u, 5u}) XtCallCallbacks(children[i], XmNactivateCallback, nullptr);
  EXPECT_EQ(pressed, (std::vector<int>{0, 1, 2, 3}));

  // Outside "Circuit" and "Schematic Editor" everything starts insensitive;
  // a group switches its entries and no other.
  for (const char *path : paths) EXPECT_FALSE(sensitive(path)) << path;
  harness::Capture out;
  set_menu_group_sensitive(FIRST_GROUP, True);
  EXPECT_TRUE(sensitive("Extras,Alpha"));
  EXPECT_TRUE(sensitive("Extras,Gamma"));
  EXPECT_FALSE(sensitive("Extras,Beta"));
  EXPECT_FALSE(sensitive("Extras,Delta"));
  set_menu_group_sensitive(SECOND_GROUP, True);
  set_menu_group_sensitive(FIRST_GROUP, False);
  EXPECT_FALSE(sensitive("Extras,Alpha"));
  EXPECT_TRUE(sensitive("Extras,Beta"));
  std::fflush(stdout);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
