// The cell selection dialog on the sample library: its lists, what a
// selection hands to Enter Cell, a new parameterised cell named through the
// prompt, "Close", and a close through the window manager. Placing the
// chosen cells is in placement_test.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/library.h"
#include "db/records.h"
#include "tests/db/db_test_util.h"
#include "tests/ui/harness.h"
#include "tests/ui/sample_library.h"
#include "ui/dialogs/cell_dialog.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialogs.h"
#include "ui/xm/event_handlers.h"
#include "ui/modes/modes.h"
#include "ui/modes/placement.h"
#include "ui/program/program.h"

#include <Xm/Xm.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

class CellDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const TempDir &lib = sample_library_copy();
    if (toplevel == nullptr) {
      setenv("DAGDIR", (lib / "dags").c_str(), 1);
      setenv("CELLDIR", (lib / "cells").c_str(), 1);
      harness::start_editor();
    }
    harness::Capture out;  // the libraries' "Reading Basic-Lib" line
    show_cell_dialog(draw_area_w, {});  // shown by itself, no mode
    harness::settle();
  }

  static Widget list(const char *name) { return harness::find_widget_in(cell_dialog_shell, name); }

  static void choose(const char *list_name, const char *item) {
    ASSERT_TRUE(harness::click_list_item(list(list_name), item)) << item;
  }

  static void press(const char *button) {
    Widget b = harness::find_widget_in(cell_dialog_shell, button);
    harness::click(b, harness::width(b) / 2, harness::height(b) / 2);
  }
};

TEST_F(CellDialog, ShowsTheThreeListsOfTheLibraries) {
  ASSERT_NE(cell_dialog_shell, nullptr);
  EXPECT_STREQ(XtName(cell_dialog_shell), "cell_dialog");
  EXPECT_TRUE(harness::is_shown(cell_dialog_shell));
  struct Column {
    const char *label, *text, *list;
    Items items;
  };
  for (const Column &c : {Column{"basic_label", "Basic Cells", "basic_list", {"dff", "inv", "nand2"}},
                          Column{"macro_label", "Macro Cells", "macro_list", {"and2", "buf", "demo_top", "typed_top"}},
                          Column{"parcl_label", "Parameterized Cells", "parcl_list",
                                 {"--- New Cell ---", "dreg[n]", "reg[n]"}}}) {
    EXPECT_EQ(harness::string_resource(harness::find_widget_in(cell_dialog_shell, c.label), XmNlabelString), c.text);
    EXPECT_EQ(harness::list_items(list(c.list)), c.items) << c.list;
    EXPECT_EQ(harness::resource<int>(list(c.list), XmNvisibleItemCount), 10);
    EXPECT_TRUE(harness::is_shown(list(c.list)));
  }
  EXPECT_EQ(harness::string_resource(harness::find_widget_in(cell_dialog_shell, "cell_label"), XmNlabelString),
            "Cell Selection Menu");
  // The three columns side by side, left to right.
  int x[3], y = 0;
  harness::root_position(list("basic_list"), &x[0], &y);
  harness::root_position(list("macro_list"), &x[1], &y);
  harness::root_position(list("parcl_list"), &x[2], &y);
  EXPECT_LT(x[0], x[1]);
  EXPECT_LT(x[1], x[2]);
  EXPECT_TRUE(harness::is_shown(harness::find_widget_in(cell_dialog_shell, "Close")));
  EXPECT_NE(harness::resource<Dimension>(harness::find_widget_in(cell_dialog_shell, "Help"), XmNshowAsDefault), 0);
}

TEST_F(CellDialog, AChoiceHandsItsListAndKindToEnterCell) {
  choose("basic_list", "inv");
  EXPECT_EQ(cell_kind, CELL_KIND_BASIC);
  EXPECT_EQ(cell_list_w, list("basic_list"));
  choose("macro_list", "buf");
  EXPECT_EQ(cell_kind, CELL_KIND_MACRO);
  EXPECT_EQ(cell_list_w, list("macro_list"));
  choose("parcl_list", "reg[n]");
  EXPECT_EQ(cell_kind, CELL_KIND_PARCELL);
  EXPECT_EQ(cell_list_w, list("parcl_list"));
  EXPECT_EQ(harness::selected_list_items(list("parcl_list")), Items{"reg[n]"});
}

TEST_F(CellDialog, ANewParameterisedCellIsNamedThroughThePrompt) {
  const std::string too_long(NAME_LEN, 'a');  // one more than a cell name holds
  const Items all{"--- New Cell ---", "dreg[n]", "reg[n]", "adder[n]"};
  auto holds = [](const char *name, const char *c) {
    return std::string("New Name \"") + name + "\" holds the Character '" + c + "', which a Name cannot hold\n";
  };
  struct Case {
    std::string answer;
    Items items;          // of "parcl_list" afterwards
    Items selected;       // in it
    bool to_place;        // a list is left for Enter Cell
    std::string message;  // shown; "" for none
  } cases[] = {
      {"adder[n]", all, {"adder[n]"}, true, ""},
      // Already there: nothing added, the entry of that name chosen.
      {"reg[n]", all, {"reg[n]"}, true, ""},
      // Blanks at either end go: the same name.
      {"  reg[n]", all, {"reg[n]"}, true, ""},
      {"adder[n] \t", all, {"adder[n]"}, true, ""},
      // No name, or blanks alone: nothing to place.
      {"", all, {"--- New Cell ---"}, false, ""},
      {"   ", all, {"--- New Cell ---"}, false, ""},
      // Longer than a cell name: refused, never cut.
      {too_long, all, {"--- New Cell ---"}, false, "New Name \"" + too_long + "\" is too long (at most 79 Characters)\n"},
      // A character that no schematic name holds: refused, nothing added.
      {"inv!", all, {"--- New Cell ---"}, false, holds("inv!", "!")},
      {"\001inv", all, {"--- New Cell ---"}, false, holds("\\001inv", "\\001")},
      {"add[n+1]", all, {"--- New Cell ---"}, false, holds("add[n+1]", "+")},
  };
  for (const Case &c : cases) {
    std::string shown;
    harness::when_shown("prompt_dialog", [&](Widget) {
      if (!c.message.empty()) {
        harness::when_shown("msg_dialog", [&](Widget d) {
          shown = harness::string_resource(d, XmNmessageString);
          harness::click_button(d, "OK");
        });
      }
      harness::answer_prompt(c.answer);
    });
    choose("parcl_list", "--- New Cell ---");
    harness::settle();
    EXPECT_EQ(harness::list_items(list("parcl_list")), c.items) << c.answer;
    EXPECT_EQ(harness::selected_list_items(list("parcl_list")), c.selected) << c.answer;
    EXPECT_EQ(cell_kind, CELL_KIND_PARCELL);
    EXPECT_EQ(cell_list_w, c.to_place ? list("parcl_list") : nullptr) << c.answer;
    EXPECT_EQ(shown, c.message) << c.answer;
  }
  // The list file of the library is not written.
  EXPECT_EQ(read_file(std::string(getenv("DAGDIR")) + "/parcells.lst"), "reg[n]\ndreg[n]\n");
}

int canvas_handlers() {
  int n = 0;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) n += r->widget == draw_area_w;
  return n;
}

TEST_F(CellDialog, CloseEndsEnterCellAndReopensAsItWas) {
  choose("macro_list", "buf");
  start_enter_cell_mode();
  ASSERT_TRUE(mode_installed());
  press("Close");
  EXPECT_FALSE(harness::is_shown(cell_dialog_shell));
  EXPECT_FALSE(mode_installed());
  EXPECT_EQ(XtHasCallbacks(draw_area_w, XmNinputCallback), XtCallbackHasNone);
  EXPECT_EQ(canvas_handlers(), 0);

  Widget shell = cell_dialog_shell;
  show_cell_dialog(draw_area_w, {});
  harness::settle();
  EXPECT_EQ(cell_dialog_shell, shell);
  EXPECT_TRUE(harness::is_shown(shell));
  EXPECT_EQ(harness::selected_list_items(list("macro_list")), Items{"buf"});
  EXPECT_EQ(cell_list_w, list("macro_list"));
}

// Names far wider than a third of the screen in each of the three lists
// keep the dialog on the screen: each list holds its names whole and
// scrolls them sideways, also a long name added through the prompt, and
// "Close" answers.
TEST(CellDialogLongNames, TheDialogStaysOnTheScreen) {
  TempDir lib;
  std::filesystem::copy(VORNA_EXAMPLES_DIR "/dags", lib / "dags");
  std::filesystem::copy(VORNA_EXAMPLES_DIR "/cells", lib / "cells");
  const std::string basic(200, 'b'), macro(200, 'm'), parcell(std::string(76, 'p') + "[n]"),
      added(std::string(76, 'W') + "[n]");
  write_file(lib / ("cells/" + basic + ".dag"), read_file(lib / "cells/inv.dag"));
  write_file(lib / ("dags/" + macro + ".dag"), read_file(lib / "dags/buf.dag"));
  write_file(lib / "dags/parcells.lst", parcell + "\nreg[n]\n");
  setenv("DAGDIR", (lib / "dags").c_str(), 1);
  setenv("CELLDIR", (lib / "cells").c_str(), 1);
  harness::start_editor();
  {
    harness::Capture out;
    show_cell_dialog(draw_area_w, {});
    harness::settle();
  }
  Widget shell = cell_dialog_shell;
  auto on_screen = [shell](const char *name) {
    Widget w = name != nullptr ? harness::find_widget_in(shell, name) : shell;
    std::string where;
    EXPECT_TRUE(harness::on_screen(w, &where)) << where;
  };
  auto check = [&] {
    for (const char *name : {static_cast<const char *>(nullptr), "Close", "Help", "basic_list", "macro_list",
                             "parcl_list"})
      on_screen(name);
  };
  check();
  EXPECT_EQ(harness::list_items(harness::find_widget_in(shell, "basic_list")),
            (Items{basic, "dff", "inv", "nand2"}));
  EXPECT_EQ(harness::list_items(harness::find_widget_in(shell, "macro_list")),
            (Items{"and2", "buf", "demo_top", macro, "typed_top"}));
  Widget parcells = harness::find_widget_in(shell, "parcl_list");
  EXPECT_EQ(harness::list_items(parcells), (Items{"--- New Cell ---", "reg[n]", parcell}));
  harness::answer_prompt(added);
  ASSERT_TRUE(harness::click_list_item(parcells, "--- New Cell ---"));
  harness::settle();
  EXPECT_EQ(harness::list_items(parcells).back(), added);
  check();
  Widget close = harness::find_widget_in(shell, "Close");
  harness::click(close, harness::width(close) / 2, harness::height(close) / 2);
  EXPECT_FALSE(harness::is_shown(shell));
}

TEST_F(CellDialog, ClosedByTheWindowManagerItIsKeptAndTheModeEnds) {
  start_enter_cell_mode();
  Widget shell = cell_dialog_shell;
  harness::close_from_window_manager(shell);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(shell));
  EXPECT_FALSE(mode_installed());
  show_cell_dialog(draw_area_w, {});
  harness::settle();
  EXPECT_EQ(cell_dialog_shell, shell);
  EXPECT_TRUE(harness::is_shown(shell));
  EXPECT_TRUE(harness::is_shown(harness::find_widget_in(shell, "cell_dialog_pane")));
  EXPECT_TRUE(harness::is_shown(list("basic_list")));
  choose("basic_list", "dff");
  EXPECT_EQ(cell_list_w, list("basic_list"));
}

}  // namespace
