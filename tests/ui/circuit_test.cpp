// The "Circuit" commands on a fixture library, driven as a designer drives
// them: the dag dialog with its list, preview and load buttons, the
// parameter prompt, "Save as" with its name checks, the question before
// changes are lost, and the busy indicator around a hierarchy read.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"
#include "db/store_cell.h"
#include "tests/db/db_test_util.h"
#include "tests/support/failing_sync.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "tests/ui/sample_library.h"
#include "ui/app/startup.h"
#include "ui/xm/busy_indicator.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialogs.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sample library, copied so that saves do not touch it, with a
// parameterised adder[n] and a cell file that does not read.
// Removed when the test process ends.
const TempDir &library() {
  return sample_library_copy({{"dags/broken.dag", "Version_1.20\nt\nbroken\nnot a number\n"}});
}

std::vector<int> fired;
void record(int list, void *) { fired.push_back(list); }

// Types a comment into the current design as a designer does: "Schematic
// Editor" > "Enter Comment" by its keys, then a press on the canvas where
// no dialog covers it, and the text in the prompt.
void enter_comment(const char *text) {
  harness::focus(toplevel);
  harness::press_key(XK_s, {XK_Alt_L});
  harness::press_key(XK_t);
  Window canvas = XtWindow(draw_area_w);
  int cx = 0, cy = 0, dx = 0, dy = 0;
  harness::root_position(draw_area_w, &cx, &cy);
  bool dialog_up = dag_dialog_shell != nullptr && harness::is_shown(dag_dialog_shell);
  if (dialog_up) harness::root_position(dag_dialog_shell, &dx, &dy);
  auto covered = [&](int x, int y) {
    return dialog_up && cx + x >= dx && cx + x < dx + harness::width(dag_dialog_shell) && cy + y >= dy &&
           cy + y < dy + harness::height(dag_dialog_shell);
  };
  int x = x_to_pixel(canvas, 0.9), y = y_to_pixel(canvas, 0.9);
  ASSERT_FALSE(covered(x, y)) << "the dag dialog covers the canvas at " << x << "," << y;
  harness::move_pointer(draw_area_w, x - 2, y - 2);
  std::string typed = text;
  bool asked = false;
  harness::press_and_answer(draw_area_w, x, y, "prompt_dialog", [typed, &asked](Widget prompt) {
    asked = true;
    harness::focus(prompt);
    harness::type_text(typed);
    harness::click_button(prompt, "OK");
  });
  harness::wait_until([&asked] { return asked; });
  ASSERT_TRUE(asked) << "no comment prompt";
  harness::settle();
}

// The comments of the current design.
std::vector<std::string> comments() {
  std::vector<std::string> texts;
  const Graph *g = current_dag->graph;
  for (int n = 0; n < g->n_nodes; n++) {
    if (g->nodes[n].flags == GN_COMMENT) texts.emplace_back(g->nodes[n].name);
  }
  return texts;
}

class Circuit : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DAGDIR", (library() / "dags").c_str(), 1);
    setenv("CELLDIR", (library() / "cells").c_str(), 1);
    if (toplevel == nullptr) {
      harness::start_editor();
      for (int list = 0; list < VORNA_CB_LISTS; ++list) vorna_cb_AddCallback(list, record, nullptr);
      // adder[n], stored as the editor stores a cell.
      int stored = 0;
      {
        harness::Capture out;
        Treenode *adder = create_schematic("adder[n]");
        stored = store_dag(adder);
        free_dag(adder);
      }
      ASSERT_EQ(stored, 1);
    }
    fired.clear();
    // Nothing to ask about from a test run before in the same process.
    dag_modified = 0;
  }

  static Widget menu(const char *path) { return find_menu_item(path); }

  // The dag dialog's list, the dialog shown through "Circuit" > "Read".
  static Widget open_dag_dialog() {
    circuit_read(menu("Circuit,Read"));
    EXPECT_TRUE(harness::wait_until([] { return harness::is_shown(dag_dialog_shell); }));
    return harness::find_widget_in(dag_dialog_shell, "dag_list");
  }

  static void select_item(Widget list, const char *name) {
    ASSERT_TRUE(harness::click_list_item(list, name)) << name;
  }

  static void press(const char *button) {
    Widget b = harness::find_widget_in(dag_dialog_shell, button);
    harness::click(b, harness::width(b) / 2, harness::height(b) / 2);
  }

  // Reads a cell as a schematic through the dialog.
  static void read_schematic(const char *name) {
    harness::Capture out;
    select_item(open_dag_dialog(), name);
    press("Schematic");
    harness::settle();
  }
};

// Records what the message dialog shows when it comes, answers OK, then
// runs `then` (which may wait for the next dialog).
void collect_message(std::vector<std::string> *into, std::function<void()> then = {}) {
  harness::when_shown("msg_dialog", [into, then](Widget dialog) {
    into->push_back(harness::string_resource(dialog, XmNmessageString));
    harness::click_button(dialog, "OK");
    if (then) then();
  });
}

// Answers the save-changes questions as they come, one button each (in
// "yesno_dialog": "OK" is Yes, "Cancel" No, "Help" Cancel), and records
// what they ask.
void answer_questions(std::vector<std::string> *asked, std::vector<std::string> buttons) {
  if (buttons.empty()) return;
  harness::when_shown("yesno_dialog", [asked, buttons](Widget dialog) {
    asked->push_back(harness::string_resource(dialog, XmNmessageString));
    harness::click_button(dialog, buttons.front().c_str());
    answer_questions(asked, std::vector<std::string>(buttons.begin() + 1, buttons.end()));
  });
}

// Cancels the prompt when it comes.
void cancel_prompt() {
  harness::when_shown("prompt_dialog", [](Widget d) { harness::click_button(d, "Cancel"); });
}


TEST_F(Circuit, TheDagDialogListsTheLibraryInOrderAndPreviewsTheSelection) {
  Widget list = open_dag_dialog();
  EXPECT_EQ(harness::list_items(list),
            (std::vector<std::string>{"adder[n]", "and2", "broken", "buf", "demo_top", "dreg[n]", "reg[n]", "typed_top"}));
  EXPECT_EQ(harness::string_resource(harness::find_widget_in(dag_dialog_shell, "dag_dialog_label"), XmNlabelString),
            "Dags in " + (library() / "dags"));

  Widget preview = harness::find_widget_in(dag_dialog_shell, "dag_preview");
  // 500 wide; as high as the list beside it.
  ASSERT_EQ(harness::width(preview), 500);
  harness::Rgb white = harness::named_rgb("white"), black{0, 0, 0};
  int frame_top = world_to_pixel(harness::height(preview), 0.0), middle_x = world_to_pixel(500, 0.5);
  EXPECT_EQ(harness::count_pixels_not(preview, black), 0);  // nothing selected yet

  select_item(list, "buf");
  EXPECT_EQ(harness::pixel_rgb(preview, middle_x, frame_top), white);
  EXPECT_EQ(harness::pixel_rgb(preview, middle_x, frame_top + 3), black);
  // The preview is drawn again when it is exposed.
  XClearArea(XtDisplay(preview), XtWindow(preview), 0, 0, 0, 0, True);
  harness::settle();
  EXPECT_EQ(harness::pixel_rgb(preview, middle_x, frame_top), white);

  // A cell that does not read leaves the preview black and the design as it was.
  Treenode *before = current_dag;
  {
    harness::Capture out;
    select_item(list, "broken");
  }
  EXPECT_EQ(harness::count_pixels_not(preview, black), 0);
  EXPECT_EQ(current_dag, before);
}

TEST_F(Circuit, ASchematicReadBecomesCurrentAndTheMenusFollowIt) {
  std::string printed;
  {
    harness::Capture out;
    select_item(open_dag_dialog(), "demo_top");
    press("Schematic");
    printed = out.text();
  }
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "demo_top");
  EXPECT_EQ(printed, "Reading Schematic \"demo_top\"\n");
  EXPECT_EQ(fired, std::vector<int>{CB_SCHEMATIC_MADE_CURRENT});
  harness::settle();
  EXPECT_FALSE(harness::is_shown(dag_dialog_shell));
  EXPECT_TRUE(XtIsSensitive(menu("Schematic Editor")));
  EXPECT_TRUE(XtIsSensitive(menu("Schematic Editor,Move Cell")));
  EXPECT_TRUE(XtIsSensitive(menu("Schematic Editor,Delete Wire")));
  EXPECT_FALSE(XtIsSensitive(menu("Schematic Editor,Delete Comment")));
}

// The question comes before the read, so a read that fails afterwards
// loses nothing: "No" keeps the edited design, "Yes" keeps it saved.
TEST_F(Circuit, AReadThatFailsKeepsTheDesignAndTheDialog) {
  read_schematic("buf");
  const std::string buf_file = read_file(library() / "dags/buf.dag");
  Treenode *before = current_dag;
  struct Case {
    const char *button;
    const char *answer;  // to the question before the load: "Cancel" No, "OK" Yes
    std::string printed;
    int mark_after;
  };
  const std::string refused =
      "error in read_dag_file: integer expected in line 4\n"
      "read_dag_file failed: broken\n"
      "Read Dag: Cannot read Dag File broken\n";
  const std::vector<Case> cases{
      {"Schematic", "Cancel", "Reading Schematic \"broken\"\n" + refused, 1},
      {"Hierarchy", "Cancel", "Reading Circuit Description of \"broken\"\nReading Dag-File: broken\n" + refused, 1},
      {"Schematic", "OK", "Reading Schematic \"broken\"\n" + refused, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.answer);
    mark_dag_modified();
    fired.clear();
    std::vector<std::string> questions;
    // "No" when the dialog opens: not saved, go on.
    answer_questions(&questions, {"Cancel", c.answer});
    std::string printed;
    {
      harness::Capture out;
      select_item(open_dag_dialog(), "broken");
      press(c.button);
      harness::settle();
      printed = out.text();
    }
    // The preview reads the cell too, whenever it is exposed: the load's
    // own lines follow its first.
    size_t load = printed.find(c.printed.substr(0, c.printed.find('\n')));
    ASSERT_NE(load, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(load), c.printed);
    // Asked when the dialog opened and again before the read.
    EXPECT_EQ(questions, std::vector<std::string>(2, "Save Changes to buf\n"));
    EXPECT_EQ(current_dag, before);
    EXPECT_STREQ(current_dag->name, "buf");
    EXPECT_EQ(dag_modified, c.mark_after);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(harness::is_shown(dag_dialog_shell));
    EXPECT_EQ(busy_on, 0);
  }
  write_file(library() / "dags/buf.dag", buf_file);
}

// The dag dialog stays up while the designer edits in the main window: a
// load from it asks about the edit when it would replace it.
TEST_F(Circuit, ALoadFromTheOpenDialogAsksAboutUnsavedEdits) {
  const std::string demo_top = read_file(library() / "dags/demo_top.dag");
  struct Case {
    const char *button;  // of the dag dialog
    const char *answer;  // of the question: "OK" Yes, "Cancel" No, "Help" Cancel
    bool loaded;
    bool saved;
  };
  const std::vector<Case> cases{
      {"Schematic", "Help", false, false}, {"Schematic", "Cancel", true, false}, {"Schematic", "OK", true, true},
      {"Hierarchy", "Help", false, false}, {"Hierarchy", "Cancel", true, false}, {"Hierarchy", "OK", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.answer);
    write_file(library() / "dags/demo_top.dag", demo_top);
    dag_modified = 0;
    read_schematic("demo_top");
    Treenode *design = current_dag;
    Widget list = open_dag_dialog();  // unmodified: nothing asked
    enter_comment("unsaved note");
    ASSERT_EQ(comments(), std::vector<std::string>{"unsaved note"});
    ASSERT_EQ(dag_modified, 1);
    fired.clear();

    std::vector<std::string> questions;
    answer_questions(&questions, {c.answer});
    std::string printed;
    {
      harness::Capture out;
      select_item(list, "buf");
      press(c.button);
      harness::settle();
      printed = out.text();
    }
    EXPECT_EQ(questions, std::vector<std::string>{"Save Changes to demo_top\n"});
    EXPECT_EQ(read_file(library() / "dags/demo_top.dag").find("unsaved note") != std::string::npos, c.saved);
    ASSERT_NE(current_dag, nullptr);
    if (c.loaded) {
      EXPECT_STREQ(current_dag->name, "buf");
      EXPECT_EQ(dag_modified, 0);
      EXPECT_FALSE(harness::is_shown(dag_dialog_shell));
    } else {
      // Cancel: the design with its edit, and the dialog with its selection.
      EXPECT_EQ(current_dag, design);
      EXPECT_EQ(comments(), std::vector<std::string>{"unsaved note"});
      EXPECT_EQ(dag_modified, 1);
      EXPECT_TRUE(fired.empty());
      EXPECT_TRUE(harness::is_shown(dag_dialog_shell));
      EXPECT_EQ(harness::selected_list_items(list), std::vector<std::string>{"buf"});
      EXPECT_EQ(printed.find("Reading"), std::string::npos) << printed;
    }
  }
  write_file(library() / "dags/demo_top.dag", demo_top);
}

// "Yes" saves before the read: the cell read again is the one just saved.
TEST_F(Circuit, ReadingTheEditedCellAgainAfterYesShowsTheEdit) {
  const std::string demo_top = read_file(library() / "dags/demo_top.dag");
  read_schematic("demo_top");
  Widget list = open_dag_dialog();
  enter_comment("kept note");
  std::vector<std::string> questions;
  answer_questions(&questions, {"OK"});
  {
    harness::Capture out;
    select_item(list, "demo_top");
    press("Schematic");
    harness::settle();
  }
  EXPECT_EQ(questions, std::vector<std::string>{"Save Changes to demo_top\n"});
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "demo_top");
  EXPECT_EQ(comments(), std::vector<std::string>{"kept note"});
  EXPECT_EQ(dag_modified, 0);
  write_file(library() / "dags/demo_top.dag", demo_top);
}

// "Yes" for an unnamed design runs "Save as"; cancelled there, nothing is
// saved and nothing is read.
TEST_F(Circuit, ASaveThatFailsBeforeALoadStopsTheLoad) {
  circuit_new(menu("Circuit,New"));
  Treenode *design = current_dag;
  Widget list = open_dag_dialog();
  enter_comment("draft");
  std::vector<std::string> questions;
  std::string label;
  harness::when_shown("yesno_dialog", [&questions, &label](Widget d) {
    questions.push_back(harness::string_resource(d, XmNmessageString));
    harness::click_button(d, "OK");
    harness::when_shown("prompt_dialog", [&label](Widget prompt) {
      label = harness::string_resource(prompt, XmNselectionLabelString);
      harness::click_button(prompt, "Cancel");
    });
  });
  std::string printed;
  {
    harness::Capture out;
    select_item(list, "buf");
    press("Schematic");
    harness::settle();
    printed = out.text();
  }
  EXPECT_EQ(questions, std::vector<std::string>{"Save Changes ?"});
  EXPECT_EQ(label, "Enter Name for New Schematic");
  EXPECT_EQ(current_dag, design);
  EXPECT_EQ(comments(), std::vector<std::string>{"draft"});
  EXPECT_EQ(dag_modified, 1);
  EXPECT_TRUE(harness::is_shown(dag_dialog_shell));
  EXPECT_EQ(printed.find("Reading"), std::string::npos) << printed;
}

// A load that stops before it reads anything asks nothing: no selection,
// or no parameter values.
TEST_F(Circuit, ALoadThatReadsNothingAsksNothing) {
  read_schematic("buf");
  Widget list = open_dag_dialog();
  mark_dag_modified();
  auto press_asking_nothing = [](const char *button) {
    harness::expect_no_dialog("yesno_dialog", 500);
    harness::Capture out;
    press(button);
    harness::run_for(500);
  };
  XmListDeselectAllItems(list);
  for (const char *button : {"Schematic", "Hierarchy"}) press_asking_nothing(button);

  select_item(list, "reg[n]");
  bool prompted = false;
  harness::when_shown("prompt_dialog", [&prompted](Widget d) {
    prompted = true;
    harness::click_button(d, "Cancel");
  });
  press_asking_nothing("Hierarchy");
  EXPECT_TRUE(prompted);
  EXPECT_STREQ(current_dag->name, "buf");
  EXPECT_EQ(dag_modified, 1);
  EXPECT_TRUE(harness::is_shown(dag_dialog_shell));
}

// The parameter prompt of a hierarchy read, answered in each way.
TEST_F(Circuit, TheParameterPromptMakesTheNameToRead) {
  const std::string reg4 =
      "Reading Circuit Description of \"reg[4]\"\n"
      "Reading Dag-File: reg[4]\nReading Dag-File: dff\n"
      "Total Number of Dag-Files: <n>\nLast Modification Date:  <date>\nCtnTypes: <matrix>\n"
      "Circuit \"reg[4]\" loaded,     Total Data Size: <n> Bytes\n";
  struct Case {
    const char *answer;
    std::string printed;  // masked (harness::masked_load_report)
    bool loaded;
  };
  const std::vector<Case> cases{
      {"4", reg4, true},
      {"[4]", reg4, true},
      // Blanks at the ends of the values are no part of them.
      {" 4\t ", reg4, true},
      {"  [4] ", reg4, true},
      {"", "", false},
      {"   ", "", false},
      {"[n]", "! Error !   Parameters must be constant\n", false},
      // A name of its own: the selection is read as it is, and the loader
      // finds that its parameters have no values.
      {"n", "Reading Circuit Description of \"reg[n]\"\n! Error !   Parameters must be constant.\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    dag_modified = 0;
    set_current_design(create_schematic("before"), LOADED_SCHEMATIC, CB_NONE);
    select_item(open_dag_dialog(), "reg[n]");
    std::string label;
    harness::when_shown("prompt_dialog", [&label, &c](Widget dialog) {
      label = harness::string_resource(dialog, XmNselectionLabelString);
      harness::answer_prompt(c.answer);
    });
    std::string text;
    {
      harness::Capture out;
      press("Hierarchy");
      harness::settle();
      text = out.text();
    }
    EXPECT_EQ(label, "Enter Parameter Values for \"reg[n]\"");
    EXPECT_EQ(harness::masked_load_report(text), c.printed);
    ASSERT_NE(current_dag, nullptr);
    EXPECT_STREQ(current_dag->name, c.loaded ? "reg[4]" : "before");
    EXPECT_EQ(harness::is_shown(dag_dialog_shell), !c.loaded);
  }
}

TEST_F(Circuit, AHierarchyReadBecomesCurrentAndTheEditorMenuGoesInsensitive) {
  std::string printed;
  {
    harness::Capture out;
    select_item(open_dag_dialog(), "demo_top");
    press("Hierarchy");
    harness::settle();
    printed = out.text();
  }
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "demo_top");
  EXPECT_TRUE(current_dag_is_hierarchy);
  EXPECT_EQ(fired, std::vector<int>{CB_HIERARCHY_READ});
  EXPECT_NE(printed.find("Circuit \"demo_top\" loaded,     Total Data Size: "), std::string::npos) << printed;
  EXPECT_FALSE(harness::is_shown(dag_dialog_shell));
  EXPECT_FALSE(XtIsSensitive(menu("Schematic Editor")));
  EXPECT_TRUE(XtIsSensitive(menu("Circuit,Save")));

  // A schematic read afterwards makes the menu sensitive again.
  read_schematic("demo_top");
  EXPECT_FALSE(current_dag_is_hierarchy);
  EXPECT_TRUE(XtIsSensitive(menu("Schematic Editor")));
  EXPECT_TRUE(XtIsSensitive(menu("Schematic Editor,Rotate Cell")));
}

TEST_F(Circuit, SaveAsChecksTheNewName) {
  struct Case {
    std::string name;
    std::string message;  // "" when accepted
  };
  const std::vector<Case> cases{
      {"inv", "New Name \"inv\" is Name of Basic Cell\n"},
      {"a[", "New Name \"a[\" is syntactical incorrect\n"},
      {"adder[n,m]", "New Name \"adder[n,m]\" has illegal Number of Parameters (c.f. adder[n])\n"},
      {"adder[k]", "New Name \"adder[k]\" is Redefiniton of adder[n]\n"},
      {std::string(80, 'x'), "New Name \"" + std::string(80, 'x') + "\" is too long (at most 79 Characters)\n"},
      {"adder[8]", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
    mark_dag_modified();
    std::vector<std::string> messages;
    harness::answer_prompt(c.name);
    // Asked again after the message: Cancel ends "Save as".
    if (!c.message.empty()) collect_message(&messages, cancel_prompt);
    bool saved = false;
    {
      harness::Capture out;
      saved = circuit_save_as(menu("Circuit,Save as"));
    }
    EXPECT_EQ(saved, c.message.empty());
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(file_exists(library() / ("dags/" + c.name + ".dag")), c.message.empty());
    EXPECT_EQ(dag_modified, c.message.empty() ? 0 : 1);
  }
  EXPECT_STREQ(current_dag->name, "adder[8]");
  EXPECT_EQ(current_dag->type, TN_PARAMETERISED - 1);  // no formal parameters: a plain schematic
}

// The names of the files in the library's dags directory.
std::set<std::string> dag_files() {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(library() / "dags")) names.insert(entry.path().filename());
  return names;
}

// A name holding a character that no schematic name holds is refused with a
// message that shows the name and the character visibly (a parse would have
// skipped the character, and the file would have been named with it), and
// nothing is written.
TEST_F(Circuit, SaveAsRefusesCharactersThatNoNameHolds) {
  const std::string long_with_escape = std::string(79, 'x') + "\033y";
  struct Case {
    std::string name;
    std::string message;
  };
  const std::vector<Case> cases{
      {"inv!", "New Name \"inv!\" holds the Character '!', which a Name cannot hold\n"},
      {"\001inv", "New Name \"\\001inv\" holds the Character '\\001', which a Name cannot hold\n"},
      {"a b", "New Name \"a b\" holds the Character ' ', which a Name cannot hold\n"},
      {"x.y", "New Name \"x.y\" holds the Character '.', which a Name cannot hold\n"},
      {"adder[n+1]", "New Name \"adder[n+1]\" holds the Character '+', which a Name cannot hold\n"},
      {"\xc3\xa4", "New Name \"\\303\\244\" holds the Character '\\303', which a Name cannot hold\n"},
      // Too long as well: the character is told, and no escape reaches the dialog.
      {long_with_escape, "New Name \"" + std::string(79, 'x') +
                             "\\033y\" holds the Character '\\033', which a Name cannot hold\n"},
  };
  const std::set<std::string> files_before = dag_files();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
    mark_dag_modified();
    std::vector<std::string> messages;
    harness::answer_prompt(c.name);
    collect_message(&messages, cancel_prompt);  // asked again: cancelled
    bool saved = true;
    {
      harness::Capture out;
      saved = circuit_save_as(menu("Circuit,Save as"));
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(harness::shows_text(messages[0], c.message)) << messages[0];
    EXPECT_STREQ(current_dag->name, "");
    EXPECT_EQ(dag_modified, 1);
    EXPECT_EQ(dag_files(), files_before);
  }
}

// Blanks at either end of the answer go, as for every name typed: no file
// name ends in a blank. Blanks alone are no name, as Cancel.
TEST_F(Circuit, SaveAsTakesTheNameWithoutBlanksAtItsEnds) {
  std::set<std::string> files = dag_files();
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  mark_dag_modified();
  // Blanks alone: nothing asked, nothing written.
  harness::answer_prompt(" \t ");
  bool saved = true;
  {
    harness::Capture out;
    saved = circuit_save_as(menu("Circuit,Save as"));
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(dag_files(), files);
  // "buf " is the library's buf: the question names it, and Cancel keeps
  // its file; no "buf .dag" is written.
  std::string buf_before = read_file(library() / "dags/buf.dag");
  std::string question;
  harness::answer_prompt("buf ");
  harness::when_shown("yesno_dialog", [&question](Widget d) {
    question = harness::string_resource(d, XmNmessageString);
    harness::click_button(d, "Help");  // labelled "Cancel"
  });
  {
    harness::Capture out;
    saved = circuit_save_as(menu("Circuit,Save as"));
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(question, "The library holds a Cell \"buf\" already.\nReplace its file?\n");
  EXPECT_EQ(read_file(library() / "dags/buf.dag"), buf_before);
  EXPECT_EQ(dag_files(), files);
  // A new name with blanks and a tab around it.
  harness::answer_prompt("  newcell[n] \t");
  {
    harness::Capture out;
    saved = circuit_save_as(menu("Circuit,Save as"));
  }
  EXPECT_TRUE(saved);
  EXPECT_STREQ(current_dag->name, "newcell[n]");
  EXPECT_EQ(current_dag->type, TN_PARAMETERISED);
  files.insert("newcell[n].dag");
  EXPECT_EQ(dag_files(), files);
  fs::remove(library() / "dags/newcell[n].dag");
}

// Whether the designer can see the whole of w; a failure names where it is.
void expect_on_screen(Widget w) {
  std::string where;
  EXPECT_TRUE(harness::on_screen(w, &where)) << where;
}

// A refused name of any length is reported in a message that lies on the
// screen, its middle left out, and that OK answers.
TEST_F(Circuit, SaveAsRefusesAnOverlongNameInAMessageOnTheScreen) {
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  const std::string name(8000, 'n');
  std::string shown;
  bool asked_again = false;
  harness::answer_prompt(name);
  harness::when_shown("msg_dialog", [&](Widget dialog) {
    shown = harness::string_resource(dialog, XmNmessageString);
    std::string where;
    bool seen = harness::on_screen(XtParent(dialog), &where) &&
                harness::on_screen(harness::find_widget_in(dialog, "OK"), &where);
    if (seen) {
      harness::click_button(dialog, "OK");
    } else {
      ADD_FAILURE() << "off the screen: " << where;
      harness::close_from_window_manager(XtParent(dialog));
    }
    harness::when_shown("prompt_dialog", [&asked_again](Widget d) {
      asked_again = true;
      harness::click_button(d, "Cancel");
    });
  });
  {
    harness::Capture out;
    EXPECT_FALSE(circuit_save_as(menu("Circuit,Save as")));
  }
  EXPECT_TRUE(asked_again);
  const std::string head = "New Name \"nnnn", tail = "nnnn\" is too long (at most 79 Characters)\n";
  ASSERT_GT(shown.size(), head.size() + tail.size());
  EXPECT_LT(shown.size(), 300u);
  EXPECT_EQ(shown.substr(0, head.size()), head);
  EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
  EXPECT_NE(shown.find("n...n"), std::string::npos);
}

// With a DAGDIR of 200 characters and a cell of a 240-character name, the
// dag dialog and the delete dialog lie on the screen: their titles show the
// directory with its middle left out, the list holds the whole name, and
// "Cancel" closes them.
TEST_F(Circuit, TheDagDialogsFitTheScreenWithALongDirectoryAndName) {
  fs::path dir = library() / "long";
  dir /= std::string(200 - dir.string().size() - 1, 'd');
  ASSERT_EQ(dir.string().size(), 200u);
  fs::create_directories(dir);
  const std::string cell(240, 'q');
  write_file(dir / (cell + ".dag"), "");
  setenv("DAGDIR", dir.c_str(), 1);

  struct Case {
    const char *command;
    Widget *shell;
    std::string title_head, title_tail;
    std::vector<const char *> buttons;
  };
  const std::string dir_head = dir.string().substr(0, 10), dir_tail = "dddd";
  const std::vector<Case> cases{
      {"Circuit,Read", &dag_dialog_shell, "Dags in " + dir_head, dir_tail, {"Schematic", "Hierarchy", "Cancel", "Help"}},
      {"Circuit,Delete", &dag_delete_dialog_shell, "--- Dags in " + dir_head, dir_tail + " ---", {"Ok", "Cancel", "Help"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    {
      harness::Capture out;
      XtCallCallbacks(menu(c.command), XmNactivateCallback, nullptr);
      ASSERT_TRUE(harness::wait_until([&c] { return harness::is_shown(*c.shell); }));
      harness::settle();
    }
    Widget shell = *c.shell;
    std::string title = harness::string_resource(harness::find_widget_in(shell, "dag_dialog_label"), XmNlabelString);
    EXPECT_EQ(title.substr(0, c.title_head.size()), c.title_head);
    ASSERT_GE(title.size(), c.title_tail.size());
    EXPECT_EQ(title.substr(title.size() - c.title_tail.size()), c.title_tail);
    EXPECT_NE(title.find("d...d"), std::string::npos) << title;
    Widget list = harness::find_widget_in(shell, "dag_list");
    EXPECT_EQ(harness::list_items(list), std::vector<std::string>{cell});
    expect_on_screen(shell);
    for (const char *button : c.buttons) expect_on_screen(harness::find_widget_in(shell, button));
    // The name scrolls sideways in the list, beside the whole preview.
    expect_on_screen(list);
    Widget scroll_bar = harness::resource<Widget>(XtParent(list), XmNhorizontalScrollBar);
    ASSERT_NE(scroll_bar, nullptr);
    EXPECT_TRUE(harness::is_shown(scroll_bar));
    if (Widget preview = harness::find_widget_in(shell, "dag_preview")) {
      expect_on_screen(preview);
      EXPECT_GE(harness::width(preview), 500);
    }
    Widget cancel = harness::find_widget_in(shell, "Cancel");
    harness::click(cancel, harness::width(cancel) / 2, harness::height(cancel) / 2);
    EXPECT_TRUE(harness::wait_until([shell] { return !harness::is_shown(shell); }, 2000));
    XtPopdown(shell);
  }
}

// The dag dialog comes back where it was left, but never partly off the
// screen: moved there (as a window manager's drag would) and hidden as its
// "Cancel" hides it, it is moved within the screen when "Read" shows it
// again.
TEST_F(Circuit, TheDagDialogLeftPartlyOffTheScreenComesBackWithinIt) {
  Screen *screen = XtScreen(toplevel);
  const struct {
    const char *what;
    int x, y;
  } places[] = {{"over the top left corner", -80, -60},
                {"over the bottom right corner", WidthOfScreen(screen) - 80, HeightOfScreen(screen) - 60}};
  for (const auto &p : places) {
    SCOPED_TRACE(p.what);
    open_dag_dialog();
    XtVaSetValues(dag_dialog_shell, XmNx, p.x, XmNy, p.y, nullptr);
    harness::settle();
    ASSERT_FALSE(harness::on_screen(dag_dialog_shell));
    XtPopdown(dag_dialog_shell);  // its "Cancel" may lie off the screen
    harness::settle();
    open_dag_dialog();
    std::string where;
    EXPECT_TRUE(harness::on_screen(dag_dialog_shell, &where)) << where;
    press("Cancel");
  }
}

TEST_F(Circuit, SaveAsAsksBeforeReplacingAnotherCellsFile) {
  read_schematic("buf");
  std::string and2_before = read_file(library() / "dags/and2.dag");
  struct Case {
    const char *button;  // of the question; its labels are "Yes", "No", "Cancel"
    bool replaced;
  };
  for (const Case &c : {Case{"Help", false}, Case{"Cancel", false}, Case{"OK", true}}) {
    SCOPED_TRACE(c.button);
    std::string question;
    harness::answer_prompt("and2");
    harness::when_shown("yesno_dialog", [&question, &c](Widget d) {
      question = harness::string_resource(d, XmNmessageString);
      harness::click_button(d, c.button);
      // "No" asks for another name: cancelled here.
      if (std::string(c.button) == "Cancel") cancel_prompt();
    });
    bool saved = false;
    {
      harness::Capture out;
      saved = circuit_save_as(menu("Circuit,Save as"));
    }
    EXPECT_EQ(saved, c.replaced);
    EXPECT_EQ(question, "The library holds a Cell \"and2\" already.\nReplace its file?\n");
    EXPECT_EQ(read_file(library() / "dags/and2.dag") != and2_before, c.replaced);
  }
  // Restore the library's and2 for the other tests.
  write_file(library() / "dags/and2.dag", and2_before);
}

TEST_F(Circuit, ReadAsksBeforeChangesAreLost) {
  struct Case {
    const char *button;
    bool dialog_shown;
    int mark_after;
  };
  for (const Case &c : {Case{"Help", false, 1}, Case{"Cancel", true, 1}, Case{"OK", true, 0}}) {
    SCOPED_TRACE(c.button);
    dag_modified = 0;
    read_schematic("buf");
    XtPopdown(dag_dialog_shell);
    Treenode *design = current_dag;
    mark_dag_modified();
    std::string question;
    harness::when_shown("yesno_dialog", [&question, &c](Widget d) {
      question = harness::string_resource(d, XmNmessageString);
      harness::click_button(d, c.button);
    });
    {
      harness::Capture out;
      circuit_read(menu("Circuit,Read"));
      harness::settle();
    }
    EXPECT_EQ(question, "Save Changes to buf\n");
    EXPECT_EQ(harness::is_shown(dag_dialog_shell), c.dialog_shown);
    EXPECT_EQ(current_dag, design);
    EXPECT_EQ(dag_modified, c.mark_after);
  }
  // An unnamed design: "Yes" saves it through "Save as".
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  mark_dag_modified();
  std::string question;
  harness::when_shown("yesno_dialog", [&question](Widget d) {
    question = harness::string_resource(d, XmNmessageString);
    harness::click_button(d, "OK");
    harness::answer_prompt("fresh");
  });
  {
    harness::Capture out;
    circuit_new(menu("Circuit,New"));
  }
  EXPECT_EQ(question, "Save Changes ?");
  EXPECT_TRUE(file_exists(library() / "dags/fresh.dag"));
  EXPECT_STREQ(current_dag->name, "");
  EXPECT_EQ(dag_modified, 0);
}

// The name a cell file's name line gives (its third line).
std::string name_line(const std::string &path) {
  std::string text = read_file(path);
  size_t first = text.find('\n'), second = text.find('\n', first + 1), third = text.find('\n', second + 1);
  return second == std::string::npos ? "" : text.substr(second + 1, third - second - 1);
}

// A copy of a cell's file, made to start a variant, still names that cell
// in its name line: read, edited and saved in any of the ways a save
// comes, the design goes back into the copy, under the copy's name, and
// the cell it was copied from is left alone.
TEST_F(Circuit, ACopyOfACellsFileIsSavedIntoTheCopy) {
  const std::string buf = read_file(library() / "dags/buf.dag");
  const std::string alias = library() / "dags/alias.dag";
  struct Case {
    const char *path;
    bool asked;  // the save-changes question, answered Yes
  };
  for (const Case &c : {Case{"Circuit,Save", false}, Case{"Circuit,Read", true}, Case{"Circuit,New", true},
                        Case{"a load from the open dag dialog", true}}) {
    SCOPED_TRACE(c.path);
    write_file(alias, buf);
    std::string printed;
    {
      harness::Capture out;
      select_item(open_dag_dialog(), "alias");
      press("Schematic");
      harness::settle();
      printed = out.text();
    }
    EXPECT_NE(printed.find("Read Dag: Dag File alias names the Cell \"buf\": the Schematic is named alias after its "
                           "File\n"),
              std::string::npos)
        << printed;
    ASSERT_NE(current_dag, nullptr);
    EXPECT_STREQ(current_dag->name, "alias");
    bool from_dialog = std::string(c.path).rfind("Circuit", 0) != 0;
    Widget list = from_dialog ? open_dag_dialog() : nullptr;
    enter_comment("variant note");
    ASSERT_EQ(dag_modified, 1);

    std::vector<std::string> questions;
    if (c.asked)
      answer_questions(&questions, {"OK"});
    else
      harness::expect_no_dialog("yesno_dialog", 300);
    {
      harness::Capture out;
      if (from_dialog) {
        select_item(list, "and2");
        press("Schematic");
      } else {
        XtCallCallbacks(menu(c.path), XmNactivateCallback, nullptr);
      }
      harness::settle();
    }
    harness::finish_waits();
    EXPECT_EQ(questions, c.asked ? std::vector<std::string>{"Save Changes to alias\n"} : std::vector<std::string>{});
    EXPECT_EQ(dag_modified, 0);
    EXPECT_NE(read_file(alias).find("variant note"), std::string::npos);
    EXPECT_EQ(name_line(alias), "alias");
    EXPECT_EQ(read_file(library() / "dags/buf.dag"), buf);
    if (harness::is_shown(dag_dialog_shell)) XtPopdown(dag_dialog_shell);
  }
  fs::remove(alias);
}

// Another program changed the cell's file after the editor read it: a save
// asks before it writes over that change, and only then. A change of the
// same size whose time was put back (as a clock that ticks coarsely leaves
// a rewrite within one tick) is asked about all the same. A link put in
// the file's place ("ln -sf and2.dag buf.dag") is a change too: the Yes
// replaces the link by buf's file, and the file it led to, and2's, stays.
TEST_F(Circuit, ASaveAsksBeforeItReplacesAChangeMadeOnDisk) {
  const std::string buf_path = library() / "dags/buf.dag";
  const std::string and2_path = library() / "dags/and2.dag";
  const std::string buf = read_file(buf_path);
  // Another program's version of the file: a cell file all the same.
  const std::string theirs = read_file(and2_path);
  const std::string same_size = one_byte_changed(buf);
  const std::string question = "The File " + buf_path + "\nchanged since it was read or saved. Replace it?\n";
  enum Change { REWRITTEN, SAME_SIZE_TIME_PUT_BACK, LINK_TO_AND2 };
  const char *const change_text[] = {"", "same size, time put back, ", "a link to and2.dag, "};
  struct Case {
    Change change;
    const char *answer;  // "OK" Yes, "Cancel" No, "Help" Cancel
    bool replaced;
  };
  for (const Case &c : {Case{REWRITTEN, "Help", false}, Case{REWRITTEN, "Cancel", false}, Case{REWRITTEN, "OK", true},
                        Case{SAME_SIZE_TIME_PUT_BACK, "Cancel", false}, Case{SAME_SIZE_TIME_PUT_BACK, "OK", true},
                        Case{LINK_TO_AND2, "Cancel", false}, Case{LINK_TO_AND2, "OK", true}}) {
    SCOPED_TRACE(std::string(change_text[c.change]) + c.answer);
    fs::remove(buf_path);  // a link a row before kept
    write_file(buf_path, buf);
    fs::permissions(buf_path, fs::perms::owner_read | fs::perms::owner_write);  // a private design
    dag_modified = 0;  // the edit a row before kept, unsaved
    read_schematic("buf");
    enter_comment("mine");
    const std::string &on_disk = c.change == SAME_SIZE_TIME_PUT_BACK ? same_size : theirs;
    if (c.change == SAME_SIZE_TIME_PUT_BACK)
      rewrite_keeping_time(buf_path, same_size);
    else if (c.change == LINK_TO_AND2)
      fs::remove(buf_path), fs::create_symlink("and2.dag", buf_path);
    else
      write_file(buf_path, theirs);
    std::vector<std::string> asked;
    answer_questions(&asked, {c.answer});
    bool saved = false;
    {
      harness::Capture out;
      saved = circuit_save(menu("Circuit,Save"));
    }
    EXPECT_EQ(asked, std::vector<std::string>{question});
    EXPECT_EQ(saved, c.replaced);
    EXPECT_EQ(read_file(buf_path) == on_disk, !c.replaced);
    EXPECT_EQ(read_file(buf_path).find("mine") != std::string::npos, c.replaced);
    EXPECT_EQ(dag_modified, c.replaced ? 0 : 1);
    EXPECT_TRUE(read_file(and2_path) == theirs) << "and2.dag was written";
    EXPECT_EQ(fs::is_symlink(buf_path), c.change == LINK_TO_AND2 && !c.replaced);
    if (c.replaced) {
      EXPECT_EQ(fs::status(buf_path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
  }

  // The editor's own saves, one after the other, ask nothing; nor does one
  // whose file is gone.
  for (const char *step : {"edited", "saved again", "file removed"}) {
    SCOPED_TRACE(step);
    if (std::string(step) == "edited") enter_comment("more");
    if (std::string(step) == "file removed") fs::remove(buf_path);
    harness::expect_no_dialog("yesno_dialog", 300);
    {
      harness::Capture out;
      EXPECT_TRUE(circuit_save(menu("Circuit,Save")));
    }
    harness::finish_waits();
    EXPECT_NE(read_file(buf_path).find("more"), std::string::npos);
  }

  // Through the save-changes question of a read: "No" to replacing keeps
  // the other program's file and the edit, and stops the read.
  write_file(buf_path, theirs);
  enter_comment("unsaved");
  std::vector<std::string> asked;
  answer_questions(&asked, {"OK", "Cancel"});
  {
    harness::Capture out;
    circuit_read(menu("Circuit,Read"));
    harness::settle();
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Save Changes to buf\n", question}));
  EXPECT_EQ(read_file(buf_path), theirs);
  EXPECT_EQ(dag_modified, 1);
  EXPECT_FALSE(harness::is_shown(dag_dialog_shell));
  write_file(buf_path, buf);
}

TEST_F(Circuit, ADesignReadAsAHierarchyIsNotSavedOverTheLibrary) {
  Treenode *buf = nullptr;
  {
    harness::Capture out;
    buf = read_dag_file("buf", "buf", LIB_DAG);
  }
  // The key would hand this cell, freed with the design, to the next read.
  clear_treenode_table();
  ASSERT_NE(buf, nullptr);
  set_current_design(buf, LOADED_HIERARCHY, CB_HIERARCHY_READ);
  std::string before = read_file(library() / "dags/buf.dag");
  const std::string refusal =
      "\"buf\" was read as a Hierarchy (expanded and solved)\n"
      "and is not saved over the cell files of the library.\n"
      "Read it as a Schematic to change and save it.\n";
  for (const char *path : {"Circuit,Save", "Circuit,Save as"}) {
    std::vector<std::string> messages;
    collect_message(&messages);
    XtCallCallbacks(menu(path), XmNactivateCallback, nullptr);
    harness::wait_until([&messages] { return !messages.empty(); });
    EXPECT_EQ(messages, std::vector<std::string>{refusal}) << path;
  }
  EXPECT_EQ(read_file(library() / "dags/buf.dag"), before);
}

// A save that misses the library says so and leaves the mark. The copy
// made outside the library is named, the unique name too when the cell's
// own was taken in /tmp (that file is someone else's); a write that fails
// in the library leaves no copy, and the message says none was made.
TEST_F(Circuit, ASaveThatMissesTheLibraryIsReportedAndTheMarkStays) {
  struct Case {
    const char *what;
    bool library_missing;
    bool copy_name_taken;
  };
  const Case cases[] = {
      {"the library directory is missing", true, false},
      {"it is missing and /tmp holds the cell's name", true, true},
      {"the new file cannot be synced", false, false},
  };
  const std::string name = "unsaved_probe_" + std::to_string(getpid());
  const std::string taken = "/tmp/" + name + ".dag";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_current_design(create_schematic(name.c_str()), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
    mark_dag_modified();
    if (c.copy_name_taken) write_file(taken, "another user's file");
    const std::string dir = c.library_missing ? library() / "no_such_dir" : library() / "dags";
    std::vector<std::string> messages;
    std::string printed;
    {
      EnvVar dagdir("DAGDIR", dir);
      collect_message(&messages);
      file_sync_error = c.library_missing ? 0 : EIO;
      harness::Capture out;
      EXPECT_FALSE(circuit_save(menu("Circuit,Save")));
      printed = out.text();
      file_sync_error = 0;
    }
    const std::string copy = c.library_missing ? fallback_path(printed) : "";
    if (c.library_missing) {
      EXPECT_EQ(copy.rfind("/tmp/" + name + ".", 0), 0u) << printed;
      EXPECT_EQ(copy == taken, !c.copy_name_taken) << copy;
      EXPECT_TRUE(fs::is_regular_file(copy)) << copy;
    } else {
      EXPECT_EQ(printed, "cannot write file " + dir + "/" + name + ".dag\n");
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "\"" + name + "\" was not saved in " + dir +
                               ":\nits cell file there is unchanged (see the messages).\n" +
                               (copy.empty() ? "No copy was made" : "A copy was written to " + copy) +
                               ". It stays marked as changed.\n");
    EXPECT_EQ(dag_modified, 1);
    EXPECT_FALSE(fs::exists(library() / ("dags/" + name + ".dag")));
    if (c.copy_name_taken) {
      EXPECT_EQ(read_file(taken), "another user's file");
    }
    for (const auto &entry : fs::directory_iterator("/tmp"))
      if (entry.path().filename().string().rfind(name, 0) == 0) fs::remove(entry.path());
  }
}

// A save whose new file is in place but whose directory could not be
// synced may not survive a crash: it says where the file is, the mark
// stays, and the next save, once the directory syncs, asks nothing.
TEST_F(Circuit, ASaveWhoseDirectoryCannotBeSyncedSaysSoAndTheMarkStays) {
  harness::show_schematic("buf");
  mark_dag_modified();
  const std::string path = library() / "dags/buf.dag";
  std::vector<std::string> messages;
  collect_message(&messages);
  directory_sync_error = EIO;
  std::string printed;
  {
    harness::Capture out;
    EXPECT_FALSE(circuit_save(menu("Circuit,Save")));
    printed = out.text();
  }
  directory_sync_error = 0;
  EXPECT_EQ(printed, "cannot sync the directory of file " + path + "\n");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "\"buf\" was written to " + path +
                             ",\nbut it may not survive a crash (see the messages).\n"
                             "It stays marked as changed.\n");
  EXPECT_EQ(dag_modified, 1);
  harness::expect_no_dialog("yesno_dialog");
  {
    harness::Capture out;
    EXPECT_TRUE(circuit_save(menu("Circuit,Save")));
  }
  EXPECT_EQ(dag_modified, 0);
}

// Another program changes the cell's file while a save waits for its new
// file to reach the disk: the save replaces nothing and says so, the mark
// stays, and the next save asks before it replaces that change.
TEST_F(Circuit, AChangeMadeWhileASaveWritesIsKeptAndTheNextSaveAsks) {
  const std::string path = library() / "dags/buf.dag";
  read_schematic("buf");
  enter_comment("mine");
  const std::string theirs = read_file(path) + "a line of the other program\n";
  while_a_file_syncs = [&] { write_file(path, theirs); };
  std::vector<std::string> messages;
  collect_message(&messages);
  std::string printed;
  {
    harness::Capture out;
    EXPECT_FALSE(circuit_save(menu("Circuit,Save")));
    printed = out.text();
  }
  EXPECT_EQ(while_a_file_syncs, nullptr) << "the save synced no file";
  while_a_file_syncs = nullptr;
  EXPECT_EQ(printed, path + " changed while it was being saved and is not replaced\n");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "\"buf\" was not saved: its file " + path +
                             "\nchanged while it was being saved and is left as it is now.\n"
                             "It stays marked as changed.\n");
  EXPECT_EQ(read_file(path), theirs);
  EXPECT_EQ(dag_modified, 1);
  std::vector<std::string> asked;
  answer_questions(&asked, {"OK"});
  {
    harness::Capture out;
    EXPECT_TRUE(circuit_save(menu("Circuit,Save")));
  }
  const std::string question = "The File " + path + "\nchanged since it was read or saved. Replace it?\n";
  EXPECT_EQ(asked, std::vector<std::string>{question});
  EXPECT_NE(read_file(path).find("mine"), std::string::npos);
  EXPECT_EQ(dag_modified, 0);
}

// Every change of the loaded design leaves the editing mode first.
TEST_F(Circuit, NewAndReadLeaveTheEditingMode) {
  auto install_mode = [] {
    XtAddCallback(draw_area_w, XmNinputCallback, [](Widget, XtPointer, XtPointer) {}, nullptr);
    for (EventMask mask : {EnterWindowMask, LeaveWindowMask, PointerMotionMask}) {
      add_event_handler(draw_area_w, mask, False, [](Widget, XtPointer, XEvent *, Boolean *) {}, nullptr);
    }
  };
  auto mode_left = [] {
    for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
      if (r->widget == draw_area_w) return false;
    }
    return XtHasCallbacks(draw_area_w, XmNinputCallback) == XtCallbackHasNone;
  };
  install_mode();
  circuit_new(menu("Circuit,New"));
  EXPECT_TRUE(mode_left());
  install_mode();
  read_schematic("and2");
  EXPECT_TRUE(mode_left());
}

TEST_F(Circuit, TheDagDialogClosedByTheWindowManagerIsKept) {
  open_dag_dialog();
  Widget shell = dag_dialog_shell;
  harness::close_from_window_manager(shell);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(shell));
  EXPECT_EQ(dag_dialog_shell, shell);
  Widget list = open_dag_dialog();
  EXPECT_TRUE(harness::is_shown(shell));
  EXPECT_TRUE(harness::is_shown(list));
  EXPECT_TRUE(harness::is_shown(harness::find_widget_in(shell, "dag_dialog_pane")));
}

// ---- the window manager closing the main window --------------------------------

// While a dialog waits for its answer, closing the main window does
// nothing: the command that asks is not done (Enter Wire's width prompt
// waits with the wire half made), and "Yes" to the question would save it
// so and end. Once the dialog is answered, the close asks as always.
TEST_F(Circuit, ClosingTheMainWindowWhileAPromptWaitsLeavesThePromptToBeAnswered) {
  read_schematic("buf");
  XtPopdown(dag_dialog_shell);
  const std::string saved = read_file(library() / "dags/buf.dag");
  mark_dag_modified();
  harness::focus(toplevel);
  harness::press_key(XK_s, {XK_Alt_L});
  harness::press_key(XK_t);  // "Enter Comment"
  Window canvas = XtWindow(draw_area_w);
  const int x = x_to_pixel(canvas, 0.9), y = y_to_pixel(canvas, 0.9);
  harness::move_pointer(draw_area_w, x - 2, y - 2);
  bool answered = false, asked = false;
  harness::press_and_answer(draw_area_w, x, y, "prompt_dialog", [&answered, &asked](Widget prompt) {
    // A question would be answered "Cancel", which keeps the editor.
    harness::when_shown("yesno_dialog", [&asked](Widget d) {
      asked = true;
      harness::click_button(d, "Help");
    });
    harness::close_from_window_manager(toplevel);
    harness::run_for(600);
    harness::cancel_waits("yesno_dialog");
    EXPECT_FALSE(asked) << "asked while the prompt waited";
    EXPECT_TRUE(harness::is_shown(prompt));
    harness::focus(prompt);
    harness::type_text("typed after the close");
    harness::click_button(prompt, "OK");
    answered = true;
  });
  harness::wait_until([&answered] { return answered; });
  ASSERT_TRUE(answered) << "no comment prompt";
  harness::settle();
  const std::vector<std::string> texts = comments();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "typed after the close"), 1);
  // Answered: the close asks; "Cancel" keeps the editor and the edit.
  std::string question;
  harness::when_shown("yesno_dialog", [&question](Widget d) {
    question = harness::string_resource(d, XmNmessageString);
    harness::click_button(d, "Help");
  });
  harness::close_from_window_manager(toplevel);
  harness::wait_until([&question] { return !question.empty(); });
  EXPECT_EQ(question, "Save Changes to buf\n");
  EXPECT_EQ(dag_modified, 1);
  EXPECT_EQ(read_file(library() / "dags/buf.dag"), saved);
  leave_editing_mode();
}

// The close ends the editor, so each case runs it in a child of the test
// (a death test), on a library of the test's own: the child's end takes
// nothing of the test with it. The busy indicator is a stand-in process
// that waits to be killed.
class CircuitDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(VORNA_EXAMPLES_DIR "/dags", lib_ / "dags");
    fs::copy(VORNA_EXAMPLES_DIR "/cells", lib_ / "cells");
    setenv("DAGDIR", (lib_ / "dags").c_str(), 1);
    setenv("CELLDIR", (lib_ / "cells").c_str(), 1);
  }
  void TearDown() override { end_stand_in(); }

  void start_stand_in() {
    indicator_ = fork();
    ASSERT_GE(indicator_, 0);
    if (indicator_ == 0) {
      pause();
      _exit(3);
    }
  }
  // Whether the stand-in was ended by SIGKILL within a second; it is gone
  // afterwards either way.
  bool stand_in_killed() {
    int status = 0;
    for (int i = 0; i < 100; i++) {
      if (waitpid(indicator_, &status, WNOHANG) == indicator_) {
        indicator_ = 0;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      }
      usleep(10 * 1000);
    }
    end_stand_in();
    return false;
  }
  void end_stand_in() {
    if (indicator_ <= 0) return;
    kill(indicator_, SIGTERM);
    waitpid(indicator_, nullptr, 0);
    indicator_ = 0;
  }

  TempDir lib_;
  pid_t indicator_ = 0;
};

TEST_F(CircuitDeathTest, ClosingTheMainWindowIsExitAndAsksAboutUnsavedEditsFirst) {
  const std::string demo_top = read_file(lib_ / "dags/demo_top.dag");
  struct Case {
    const char *name;
    bool edited;
    const char *answer;  // of the question: "OK" Yes, "Cancel" No, "Help" Cancel
    int status;          // 7: still running with the edit after the question
    bool saved;
    bool exited;         // through vorna_exit: the busy indicator is killed
  };
  const std::vector<Case> cases{
      {"unmodified", false, nullptr, 0, false, true},
      {"No", true, "Cancel", 0, false, true},
      {"Yes", true, "OK", 0, true, true},
      {"Cancel", true, "Help", 7, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(lib_ / "dags/demo_top.dag", demo_top);
    start_stand_in();
    EXPECT_EXIT(
        {
          harness::start_editor({"-scem_load", "demo_top"});
          busy_pid = indicator_;
          if (c.edited) enter_comment("unsaved note");
          harness::when_shown("yesno_dialog", [&c](Widget question) {
            std::fprintf(stderr, "asked: %s", harness::string_resource(question, XmNmessageString).c_str());
            if (c.answer == nullptr) {  // nothing to ask about
              harness::click_button(question, "Help");
              std::_Exit(9);
            }
            harness::click_button(question, c.answer);
            // Cancel: the editor goes on, with the edit.
            harness::after(300, [] {
              bool kept = comments() == std::vector<std::string>{"unsaved note"} && dag_modified == 1;
              std::_Exit(kept ? 7 : 8);
            });
          });
          harness::close_from_window_manager(toplevel);
          harness::after(10000, [] { std::_Exit(10); });
          vorna_main_loop();
          std::_Exit(11);
        },
        ::testing::ExitedWithCode(c.status), c.edited ? "asked: Save Changes to demo_top\n" : "");
    EXPECT_EQ(read_file(lib_ / "dags/demo_top.dag").find("unsaved note") != std::string::npos, c.saved);
    EXPECT_EQ(stand_in_killed(), c.exited);
  }
}

// The same for a copy read from the command line and saved by the "Yes" to
// the question that the window manager's close asks.
TEST_F(CircuitDeathTest, ACopyReadFromTheCommandLineIsSavedIntoTheCopyAtTheClose) {
  const std::string buf = read_file(lib_ / "dags/buf.dag");
  write_file(lib_ / "dags/alias.dag", buf);
  EXPECT_EXIT(
      {
        harness::start_editor({"-scem_load", "alias"});
        enter_comment("variant note");
        harness::when_shown("yesno_dialog", [](Widget question) {
          std::fprintf(stderr, "asked: %s", harness::string_resource(question, XmNmessageString).c_str());
          harness::click_button(question, "OK");
        });
        harness::close_from_window_manager(toplevel);
        harness::after(10000, [] { std::_Exit(10); });
        vorna_main_loop();
        std::_Exit(11);
      },
      ::testing::ExitedWithCode(0), "asked: Save Changes to alias\n");
  EXPECT_NE(read_file(lib_ / "dags/alias.dag").find("variant note"), std::string::npos);
  EXPECT_EQ(name_line(lib_ / "dags/alias.dag"), "alias");
  EXPECT_EQ(read_file(lib_ / "dags/buf.dag"), buf);
}

// ---- the busy indicator ------------------------------------------------------

class BusyIndicator : public Circuit {
 protected:
  void SetUp() override {
    Circuit::SetUp();
    // An indicator that an earlier test started logs elsewhere.
    end_busy_indicator();
    log_ = std::make_unique<TempDir>();
    setenv("VORNA_BUSY_LOG", (*log_ / "busy.log").c_str(), 1);
  }
  void TearDown() override {
    end_busy_indicator();
    unsetenv("VORNA_BUSY_LOG");
  }
  std::string log() const { return read_file(*log_ / "busy.log"); }
  // Waits until the log holds `lines`.
  bool log_is(const std::string &lines) const {
    return harness::wait_until([&] { return log() == lines; }, 3000);
  }
  std::string start_line() const {
    return "start " + std::to_string(XtWindow(toplevel)) + "\n";
  }
  std::unique_ptr<TempDir> log_;
};

TEST_F(BusyIndicator, AHierarchyReadIsFramedByTheSignalsAndASchematicReadIsNot) {
  read_schematic("buf");
  ASSERT_NE(busy_pid, 0);
  EXPECT_TRUE(log_is(start_line())) << log();
  pid_t first = busy_pid;
  {
    harness::Capture out;
    select_item(open_dag_dialog(), "demo_top");
    press("Hierarchy");
    harness::settle();
  }
  EXPECT_TRUE(log_is(start_line() + "busy\nidle\n")) << log();
  EXPECT_EQ(busy_pid, first);  // one indicator serves every read
  EXPECT_EQ(busy_on, 0);
}

// The question before a hierarchy read comes after the parameter prompt and
// before the read's first line and its busy period.
TEST_F(BusyIndicator, TheQuestionBeforeAHierarchyReadComesBeforeTheBusyPeriod) {
  read_schematic("buf");
  Widget list = open_dag_dialog();
  mark_dag_modified();
  select_item(list, "reg[n]");
  std::vector<std::string> steps;
  std::string log_at_question, printed;
  int busy_at_question = -1;
  {
    harness::Capture out;
    harness::when_shown("prompt_dialog", [&](Widget) {
      steps.push_back("prompt");
      harness::when_shown("yesno_dialog", [&](Widget question) {
        steps.push_back(harness::string_resource(question, XmNmessageString));
        log_at_question = log();
        busy_at_question = busy_on;
        printed = out.text();
        harness::click_button(question, "Cancel");  // "No"
      });
      harness::answer_prompt("4");
    });
    press("Hierarchy");
    harness::settle();
    std::string all = out.text();
    EXPECT_EQ(all.substr(printed.size()).rfind("Reading Circuit Description of \"reg[4]\"\n", 0), 0u) << all;
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"prompt", "Save Changes to buf\n"}));
  EXPECT_EQ(busy_at_question, 0);
  EXPECT_EQ(log_at_question.find("busy"), std::string::npos) << log_at_question;
  EXPECT_EQ(printed.find("Reading Circuit"), std::string::npos) << printed;
  EXPECT_TRUE(log_is(start_line() + "busy\nidle\n")) << log();
  EXPECT_STREQ(current_dag->name, "reg[4]");
}

// The first signal comes right after the start; it must not end the
// indicator before its handlers are in place.
TEST_F(BusyIndicator, SignalsSentAtOnceAreNotLost) {
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    write_file(*log_ / "busy.log", "");
    spawn_busy_indicator(draw_area_w);
    pid_t pid = busy_pid;
    ASSERT_NE(pid, 0);
    start_busy_indicator(draw_area_w);
    stop_busy_indicator(draw_area_w);
    ASSERT_TRUE(log_is(start_line() + "busy\nidle\n")) << log();
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);  // still running
    end_busy_indicator();
    EXPECT_EQ(busy_pid, 0);
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);  // reaped
  }
}

TEST_F(BusyIndicator, AnIndicatorThatEndedIsReapedAndReplaced) {
  spawn_busy_indicator(draw_area_w);
  pid_t first = busy_pid;
  ASSERT_TRUE(log_is(start_line()));
  kill(first, SIGTERM);
  ASSERT_TRUE(log_is(start_line() + "end\n"));
  harness::wait_until([first] { return kill(first, 0) != 0 || (spawn_busy_indicator(draw_area_w), busy_pid != first); });
  EXPECT_NE(busy_pid, first);
  EXPECT_NE(busy_pid, 0);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), -1);  // no zombie left behind
}

TEST_F(BusyIndicator, AProgramThatCannotStartIsNeverSignalled) {
  const char *path = busy_indicator_path;
  busy_indicator_path = "/nonexistent/vorna_busy";
  spawn_busy_indicator(draw_area_w);
  pid_t child = busy_pid;
  busy_indicator_path = path;
  ASSERT_GT(child, 0);
  // Its child ends at once, with status 0.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(info.si_code, CLD_EXITED);
  EXPECT_EQ(info.si_status, 0);
  // Then it is forgotten: no busy period opens, nothing is sent or killed.
  start_busy_indicator(draw_area_w);
  EXPECT_EQ(busy_pid, 0);
  EXPECT_EQ(busy_on, 0);
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);  // reaped
  stop_busy_indicator(draw_area_w);
  end_busy_indicator();
  EXPECT_EQ(log(), "");
}

}  // namespace
