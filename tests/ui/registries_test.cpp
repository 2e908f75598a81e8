// The event-handler and menu-item registries, on real widgets.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "ui/program/program.h"
#include "ui/xm/event_handlers.h"
#include "tests/ui/harness.h"
#include "ui/xm/menu_items.h"

#include <Xm/CascadeBG.h>
#include <Xm/DrawingA.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts calls of on_enter; the tests reset it to zero just before moving the pointer, so the
// count says how many installed copies the toolkit ran for one Enter event.
int enter_calls = 0;
void on_enter(Widget, XtPointer, XEvent *, Boolean *) { enter_calls++; }
// h1 and h2 do nothing; records are told apart only by their addresses.
void h1(Widget, XtPointer, XEvent *, Boolean *) {}
void h2(Widget, XtPointer, XEvent *, Boolean *) {}

// Only the addresses of c1 and c2 matter, as two distinct client pointers; their values are never
// read.
int c1 = 1, c2 = 2;

// The registry's records for one widget, newest first.
std::vector<EventHandlerRecord> records_of(Widget w) {
  // Records are copied out of event_handler_list, so the result stays valid after later removals
  // change the list.
  std::vector<EventHandlerRecord> out;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
    if (r->widget == w) out.push_back(*r);
  }
  return out;
}

// A new unmanaged child of the canvas for each caller, so one case's registrations never share a
// widget with another case's.
Widget fresh_widget(const char *name) {
  harness::ensure_editor();
  return XtVaCreateWidget(name, xmDrawingAreaWidgetClass, draw_area_w, nullptr);
}

// Turns a pointer into the unsigned long that %lx prints, to build the registry's message the same
// way.
unsigned long hex(const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

TEST(EventHandlerRegistry, ASecondEqualHandlerIsReportedAndNotInstalled) {
  harness::ensure_editor();
  Widget canvas = draw_area_w;
  // The pointer starts outside the canvas so that moving it in later produces exactly one Enter
  // event.
  harness::move_pointer(info_area_w, 5, 5);
  std::string out;
  {
    harness::Capture capture;
    add_event_handler(canvas, EnterWindowMask, False, on_enter, &c1);
    add_event_handler(canvas, EnterWindowMask, False, on_enter, &c1);
    out = capture.text();
  }
  char expected[200];
  // The message gives widget, mask, the nonmaskable flag (False prints as 0), procedure and
  // client, in that order.
  std::snprintf(expected, sizeof expected, "EventHandler (%lx, %lu, %d, %lx, %lx) already installed\n",
                hex(canvas), static_cast<unsigned long>(EnterWindowMask), 0,
                hex(reinterpret_cast<void *>(on_enter)), hex(&c1));
  EXPECT_EQ(out, expected);
  EXPECT_EQ(records_of(canvas).size(), 1u);

  enter_calls = 0;
  harness::move_pointer(canvas, 50, 50);
  EXPECT_EQ(enter_calls, 1);  // one handler ran, not two

  // A different client is another handler.
  add_event_handler(canvas, EnterWindowMask, False, on_enter, &c2);
  EXPECT_EQ(records_of(canvas).size(), 2u);
  // Null procedure and client are wildcards; each call removes one record, so two calls are needed
  // for the two records of this mask.
  remove_event_handler(canvas, EnterWindowMask, nullptr, nullptr);
  remove_event_handler(canvas, EnterWindowMask, nullptr, nullptr);
  EXPECT_TRUE(records_of(canvas).empty());
  // Leaving the canvas first makes the next move a fresh Enter, which would reach any handler
  // still installed in the toolkit.
  harness::move_pointer(info_area_w, 5, 5);
  enter_calls = 0;
  harness::move_pointer(canvas, 60, 60);
  EXPECT_EQ(enter_calls, 0);  // removed from the toolkit too
}

struct RemoveCase {
  const char *name;
  EventMask mask;
  XtEventHandler proc;
  XtPointer client;
  // Example: "client given" removes regs[1], the only EnterWindowMask record with &c2; "procedure
  // does not match" removes nothing, since regs[0] pairs h1 with &c1.
  int removed;  // index into the registrations below, -1 for none
};

TEST(EventHandlerRegistry, RemoveMatchesWidgetAndMaskWithWildcards) {
  // Registered oldest first; the registry keeps them newest first.
  struct Reg {
    EventMask mask;
    XtEventHandler proc;
    XtPointer client;
  };
  const Reg regs[] = {{EnterWindowMask, h1, &c1},
                      {EnterWindowMask, h2, &c2},
                      {LeaveWindowMask, h1, &c1},
                      {PointerMotionMask, h2, &c1}};
  const RemoveCase cases[] = {
      {"wildcards take the newest of the mask", EnterWindowMask, nullptr, nullptr, 1},
      {"procedure given", EnterWindowMask, h1, nullptr, 0},
      {"client given", EnterWindowMask, nullptr, &c2, 1},
      {"both given", LeaveWindowMask, h1, &c1, 2},
      {"procedure does not match", EnterWindowMask, h1, &c2, -1},
      {"mask not registered", ButtonPressMask, nullptr, nullptr, -1},
      {"mask must be equal, not overlap", EnterWindowMask | LeaveWindowMask, nullptr, nullptr, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Widget w = fresh_widget("registry_probe");
    Widget other = fresh_widget("registry_other");
    for (const auto &r : regs) add_event_handler(w, r.mask, False, r.proc, r.client);
    // The other widget has a record with the same mask as two of w's, so its surviving record
    // shows removal also matches the widget.
    add_event_handler(other, EnterWindowMask, False, h2, &c2);
    remove_event_handler(w, c.mask, c.proc, c.client);

    std::vector<int> left;
    for (const auto &rec : records_of(w)) {
      for (int i = 0; i < 4; i++) {
        if (rec.mask == regs[i].mask && rec.proc == regs[i].proc && rec.client == regs[i].client) {
          // records_of is newest first; inserting each match at the front restores registration
          // order, so left can be compared with ascending indices.
          left.insert(left.begin(), i);
        }
      }
    }
    std::vector<int> expected;
    for (int i = 0; i < 4; i++) {
      if (i != c.removed) expected.push_back(i);
    }
    EXPECT_EQ(left, expected);
    EXPECT_EQ(records_of(other).size(), 1u);
    // Removing each widget's records through its newest record's mask empties both, in the toolkit
    // as well.
    for (Widget x : {w, other}) {
      while (!records_of(x).empty()) remove_event_handler(x, records_of(x).front().mask, nullptr, nullptr);
    }
  }
}

TEST(EventHandlerRegistry, NonmaskableFlagDistinguishesRecords) {
  Widget w = fresh_widget("nonmaskable_probe");
  harness::Capture capture;
  // Same widget, mask 0 and procedure, differing only in the nonmaskable flag: no "already
  // installed" message, so the flag is part of a record's identity.
  add_event_handler(w, 0, True, h1, nullptr);
  add_event_handler(w, 0, False, h1, nullptr);
  EXPECT_EQ(capture.text(), "");
  ASSERT_EQ(records_of(w).size(), 2u);
  // Index 0 is the newest record, the one added with False.
  EXPECT_EQ(records_of(w)[0].nonmaskable, False);
  remove_event_handler(w, 0, nullptr, nullptr);
  remove_event_handler(w, 0, nullptr, nullptr);
  EXPECT_TRUE(records_of(w).empty());
}

// The bar and pulldown are created once for the suite and shared, so buttons from every test pile
// up in the same pulldown.
class MenuItemRegistry : public ::testing::Test {
 protected:
  static Widget bar;
  static Widget pulldown;
  static void SetUpTestSuite() {
    harness::ensure_editor();
    bar = XmCreateMenuBar(draw_area_w, const_cast<char *>("test_menu"), nullptr, 0);
    pulldown = XmCreatePulldownMenu(bar, const_cast<char *>("test_pulldown"), nullptr, 0);
  }
  static Widget button(const char *label) {
    return XtVaCreateManagedWidget(label, xmPushButtonGadgetClass, pulldown, nullptr);
  }
};
Widget MenuItemRegistry::bar = nullptr;
Widget MenuItemRegistry::pulldown = nullptr;

TEST_F(MenuItemRegistry, OnlyCircuitAndSchematicEditorKeepTheirSensitivity) {
  struct Case {
    const char *path;
    bool sensitive;
  };
  // The comparison is case-sensitive: "circuit,Exit" is made insensitive while "Circuit,Exit"
  // keeps its state.
  const Case cases[] = {
      {"Views", false},
      {"Views,Zoom In", false},
      {"Views,Scale by 1/2", false},
      {"Circuit", true},
      {"Circuit,Exit", true},
      {"Circuit,sep_5", true},
      {"Schematic Editor", true},
      {"Schematic Editor,Move Cell", true},
      {"Circuits are not Circuit", true},  // the first 7 characters decide
      {"Schematic", false},
      {"circuit,Exit", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    Widget w = button("item");
    add_menu_item(w, c.path);
    EXPECT_EQ(find_menu_item(c.path), w);
    // Registering an item under any other path makes its widget insensitive.
    EXPECT_EQ(XtIsSensitive(w), c.sensitive ? True : False);
  }
}

TEST_F(MenuItemRegistry, InsensitiveItemsKeepStartingInsensitive) {
  Widget w = button("Exit");
  XtSetSensitive(w, False);
  // A kept sensitivity never turns an insensitive widget sensitive.
  add_menu_item(w, "Circuit,Quit");
  EXPECT_FALSE(XtIsSensitive(w));
}

TEST_F(MenuItemRegistry, FindIsExactAndTakesTheNewest) {
  Widget older = button("Delete Wire");
  Widget newer = button("Delete Wire");
  add_menu_item(older, "Schematic Editor,Delete Wire");
  add_menu_item(newer, "Schematic Editor,Delete Wire");
  // The lookup matches the whole path exactly: no prefix, no extra space and no case folding.
  EXPECT_EQ(find_menu_item("Schematic Editor,Delete Wire"), newer);
  EXPECT_EQ(find_menu_item("Schematic Editor,Delete"), nullptr);
  EXPECT_EQ(find_menu_item("Schematic Editor, Delete Wire"), nullptr);
  EXPECT_EQ(find_menu_item("schematic editor,delete wire"), nullptr);
}

TEST_F(MenuItemRegistry, SetSensitiveGoesThroughThePath) {
  Widget w = button("Fit in Window");
  add_menu_item(w, "Views,Fit in Window");
  harness::Capture capture;
  set_menu_sensitive("Views,Fit in Window", True);
  EXPECT_TRUE(XtIsSensitive(w));
  set_menu_sensitive("Views,Fit in Window", False);
  EXPECT_FALSE(XtIsSensitive(w));
  EXPECT_EQ(capture.text(), "");
}

TEST_F(MenuItemRegistry, AnUnknownPathIsReportedAndChangesNothing) {
  Widget w = button("Redraw");
  add_menu_item(w, "Views,Redraw");
  harness::Capture capture;
  // One path differs from a registered one by a single trailing character; each unknown path
  // prints its own message.
  set_menu_sensitive("Views,Redraw!", True);
  set_menu_sensitive("Never,Registered", False);
  EXPECT_EQ(capture.text(),
            "No item Views,Redraw! in MenuHierarchy\nNo item Never,Registered in MenuHierarchy\n");
  // Unchanged from the insensitive state add_menu_item gave this "Views" item.
  EXPECT_FALSE(XtIsSensitive(w));
}

}  // namespace
