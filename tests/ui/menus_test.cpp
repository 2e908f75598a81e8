// The menu bar: every entry where the designer looks for it, its sensitivity
// after start-up and after each kind of design is made current, and each
// entry reaching its command.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/xm/dialogs.h"
#include "ui/xm/menu_items.h"
#include "ui/app/menus.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

#include <Xm/CascadeB.h>
#include <Xm/CascadeBG.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/SeparatoG.h>
#include <Xm/Xm.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Every registered path of a pulldown in child order, with its mnemonic
// (0 for a separator).
struct Entry {
  const char *path;
  // Zero marks a separator, which has no label or mnemonic to compare.
  char mnemonic;
};
// A separator is registered as sep_ plus its child index, so sep_5 is the sixth child of Circuit,
// right before Exit.
const std::vector<Entry> circuit_menu{{"Circuit,New", 'N'},   {"Circuit,Read", 'R'}, {"Circuit,Save", 'S'},
                                      {"Circuit,Save as", 'a'}, {"Circuit,Delete", 'D'}, {"Circuit,sep_5", 0},
                                      {"Circuit,Exit", 'E'}};
// The separators at children 7, 10 and 13 split the entries into cell, wire, comment and equation
// groups.
const std::vector<Entry> schematic_menu{
    {"Schematic Editor,Enter Cell", 'E'},     {"Schematic Editor,Move Cell", 'M'},
    {"Schematic Editor,Rotate Cell", 'R'},    {"Schematic Editor,Copy Cell", 'C'},
    {"Schematic Editor,Resize Cell", 's'},    {"Schematic Editor,Rename Cell", 'n'},
    {"Schematic Editor,Delete Cell", 'D'},    {"Schematic Editor,sep_7", 0},
    {"Schematic Editor,Enter Wire", 'W'},     {"Schematic Editor,Delete Wire", 'l'},
    {"Schematic Editor,sep_10", 0},           {"Schematic Editor,Enter Comment", 't'},
    {"Schematic Editor,Delete Comment", 'o'}, {"Schematic Editor,sep_13", 0},
    {"Schematic Editor,Enter Equation", 'q'}, {"Schematic Editor,Delete Equation", 'u'}};
const std::vector<Entry> views_menu{{"Views,Zoom In", 'Z'},      {"Views,Zoom Out", 'O'},   {"Views,sep_2", 0},
                                    {"Views,Fit in Window", 'F'}, {"Views,Scale by 2", 'S'}, {"Views,Scale by 1/2", 'b'},
                                    {"Views,sep_6", 0},          {"Views,Redraw", 'R'}};

// An unregistered path reads as insensitive, so a missing entry fails the expectations instead of
// passing a null widget to Xt.
bool sensitive(const char *path) {
  Widget w = find_menu_item(path);
  return w != nullptr && XtIsSensitive(w);
}

// The "Schematic Editor" entries that are sensitive now.
std::set<std::string> sensitive_editor_entries() {
  std::set<std::string> on;
  for (const Entry &e : schematic_menu) {
    // Separators are skipped by their zero mnemonic, and substr(17) strips "Schematic Editor," (16
    // characters and the comma), leaving just the entry's label.
    if (e.mnemonic != 0 && sensitive(e.path)) on.insert(std::string(e.path).substr(17));
  }
  return on;
}

// The entries expected whenever a schematic is current, even an empty one.
const std::set<std::string> ENTER_ENTRIES{"Enter Cell", "Enter Wire", "Enter Comment", "Enter Equation"};
const std::set<std::string> INSTANCE_ENTRIES{"Move Cell",   "Rotate Cell", "Copy Cell",
                                             "Resize Cell", "Rename Cell", "Delete Cell"};

// The first set is taken by value, so the constants passed in stay unchanged.
std::set<std::string> unite(std::set<std::string> a, const std::set<std::string> &b) {
  a.insert(b.begin(), b.end());
  return a;
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override { harness::ensure_editor(); }
};

TEST_F(Menus, EveryEntryIsRegisteredInChildOrderWithItsLabelAndMnemonic) {
  struct Menu {
    const char *title;
    char mnemonic;
    const std::vector<Entry> *entries;
  };
  // Each menu is given with the mnemonic of its cascade in the menu bar.
  for (const Menu &m : {Menu{"Circuit", 'C', &circuit_menu}, Menu{"Schematic Editor", 'S', &schematic_menu},
                        Menu{"Views", 'V', &views_menu}}) {
    Widget cascade = find_menu_item(m.title);
    ASSERT_NE(cascade, nullptr) << m.title;
    EXPECT_EQ(harness::resource<KeySym>(cascade, XmNmnemonic), static_cast<KeySym>(m.mnemonic));
    Widget pulldown = harness::resource<Widget>(cascade, XmNsubMenuId);
    ASSERT_NE(pulldown, nullptr);
    EXPECT_STREQ(XtName(pulldown), m.title);
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pulldown, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // Checking the count first stops the loop before it indexes past the expected entries when a
    // child is missing or extra.
    ASSERT_EQ(count, m.entries->size()) << m.title;
    for (Cardinal i = 0; i < count; i++) {
      const Entry &e = (*m.entries)[i];
      EXPECT_EQ(find_menu_item(e.path), children[i]) << e.path;
      if (e.mnemonic == 0) {
        EXPECT_TRUE(XmIsSeparatorGadget(children[i])) << e.path;
        continue;
      }
      // The label is checked by rebuilding the path from the title and the shown label, so the
      // registered path and what the designer sees must agree.
      EXPECT_EQ(m.title + std::string(",") + harness::string_resource(children[i], XmNlabelString), e.path);
      EXPECT_EQ(harness::resource<KeySym>(children[i], XmNmnemonic), static_cast<KeySym>(e.mnemonic)) << e.path;
    }
  }
  // No menu is posted after start-up.
  EXPECT_FALSE(harness::is_shown(XtParent(harness::resource<Widget>(find_menu_item("Circuit"), XmNsubMenuId))));
}

TEST_F(Menus, AfterStartUpCircuitAndViewsAreSensitiveAndOnlyTheEnterEntries) {
  for (const auto *menu : {&circuit_menu, &views_menu}) {
    for (const Entry &e : *menu) {
      if (e.mnemonic != 0) {
        EXPECT_TRUE(sensitive(e.path)) << e.path;
      }
    }
  }
  EXPECT_TRUE(sensitive("Circuit"));
  EXPECT_TRUE(sensitive("Views"));
  EXPECT_TRUE(sensitive("Schematic Editor"));
  // Only the four Enter entries: nothing to move or delete is counted as present at start-up.
  EXPECT_EQ(sensitive_editor_entries(), ENTER_ENTRIES);
}

// A schematic made current sets the entries by what it holds; a hierarchy,
// or no design at all, makes the whole menu insensitive.
TEST_F(Menus, TheEditorMenuFollowsTheDesignMadeCurrent) {
  struct Case {
    const char *what;
    // Each case builds its own fresh design when it runs.
    std::function<Treenode *()> make;
    std::set<std::string> expected;
  };
  auto instances_and_wires = [] {
    Treenode *top = create_schematic("top");
    Treenode *leaf = create_schematic("leaf");
    // One instance of leaf and one free wire, which are expected to enable the cell entries and
    // Delete Wire but neither delete for comments or equations.
    add_box(top, leaf, 0.2, 0.2, 0.4, 0.4);
    add_free_wire(top->graph, 0.5, 0.1, 0.5, 0.9);
    return top;
  };
  auto comments_only = [] {
    Treenode *top = create_schematic("top");
    add_node(top->graph, 0.5, 0.5, GN_COMMENT, "a comment");
    return top;
  };
  auto equations_only = [] {
    Treenode *top = create_schematic("top");
    add_node(top->graph, 0.5, 0.5, GN_EQUATION, "a=b");
    return top;
  };
  std::vector<Case> cases{
      {"empty", [] { return create_schematic("top"); }, ENTER_ENTRIES},
      {"instances and wires", instances_and_wires, unite(unite(ENTER_ENTRIES, INSTANCE_ENTRIES), {"Delete Wire"})},
      {"comments only", comments_only, unite(ENTER_ENTRIES, {"Delete Comment"})},
      {"equations only", equations_only, unite(ENTER_ENTRIES, {"Delete Equation"})},
  };
  for (const Case &c : cases) {
    // Each schematic replaces the previous one, so a stale entry from an earlier case would show
    // as a mismatch.
    set_current_design(c.make(), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
    EXPECT_TRUE(sensitive("Schematic Editor")) << c.what;
    EXPECT_EQ(sensitive_editor_entries(), c.expected) << c.what;
  }

  // The same contents loaded as a hierarchy must turn the whole editor menu off.
  set_current_design(instances_and_wires(), LOADED_HIERARCHY, CB_HIERARCHY_READ);
  EXPECT_FALSE(sensitive("Schematic Editor"));
  EXPECT_TRUE(sensitive("Circuit,Save"));  // it says why it does not save
  // A schematic with an empty name still switches the menu back on; the name plays no part.
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  EXPECT_TRUE(sensitive("Schematic Editor"));
  // No current design at all is treated like a hierarchy.
  set_current_design(nullptr, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  EXPECT_FALSE(sensitive("Schematic Editor"));
}

// The designer's keys: the menu's mnemonic, then the entry's.
void choose_from_menu(char menu, char entry) {
  // Focus goes to the top-level shell first so the key presses reach the menu bar.
  harness::focus(toplevel);
  // Alt with the menu's mnemonic posts the pulldown, then the plain key picks the entry; the
  // lower-case letters are expected to match the upper-case mnemonics.
  harness::press_key(static_cast<KeySym>(menu), {XK_Alt_L});
  harness::press_key(static_cast<KeySym>(entry));
}

TEST_F(Menus, EachCircuitEntryReachesItsCommand) {
  // Read, by its mnemonics.
  choose_from_menu('c', 'r');
  ASSERT_NE(dag_dialog_shell, nullptr);
  // The dialog appears through the event loop, so the test polls for it rather than checking at
  // once.
  EXPECT_TRUE(harness::wait_until([] { return harness::is_shown(dag_dialog_shell); }));
  // Popped down so later steps and tests start with no dialog showing.
  XtPopdown(dag_dialog_shell);

  // Delete, after the separator-free part of the menu.
  choose_from_menu('c', 'd');
  ASSERT_NE(dag_delete_dialog_shell, nullptr);
  EXPECT_TRUE(harness::wait_until([] { return harness::is_shown(dag_delete_dialog_shell); }));
  XtPopdown(dag_delete_dialog_shell);

  // New.
  Treenode *before = current_dag;
  // A named design is made current first, so the new one from New is told apart by both its
  // pointer and its empty name.
  set_current_design(create_schematic("named"), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  choose_from_menu('c', 'n');
  ASSERT_NE(current_dag, nullptr);
  EXPECT_NE(current_dag, before);
  EXPECT_STREQ(current_dag->name, "");

  // Save as, and Save of the unnamed design, ask for a name.
  for (char entry : {'a', 's'}) {
    std::string label;
    // The handler records the prompt's label and cancels, so nothing is written and the loop can
    // go on to the next entry.
    harness::when_shown("prompt_dialog", [&label](Widget dialog) {
      label = harness::string_resource(dialog, XmNselectionLabelString);
      harness::click_button(dialog, "Cancel");
    });
    choose_from_menu('c', entry);
    // The label stays empty until the prompt has been shown, which marks the end of the wait.
    harness::wait_until([&label] { return !label.empty(); });
    EXPECT_EQ(label, "Enter Name for New Schematic") << entry;
  }
}

TEST(MenusDeath, ExitEndsTheProgramWithStatus0) {
  // The block runs in a child process; if Exit did not end it, the explicit exit with status 3
  // makes the check fail rather than pass by accident.
  EXPECT_EXIT(
      {
        harness::start_editor();
        choose_from_menu('c', 'e');
        harness::run_for(2000);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Menus, TheViewsEntriesZoom) {
  harness::settle();
  Dimension w = harness::width(draw_area_w), h = harness::height(draw_area_w);
  choose_from_menu('v', 's');  // Scale by 2
  harness::settle();
  // Scale by 2 doubles the canvas in both directions.
  EXPECT_EQ(harness::width(draw_area_w), 2 * w);
  EXPECT_EQ(harness::height(draw_area_w), 2 * h);
  choose_from_menu('v', 'b');  // Scale by 1/2
  harness::settle();
  EXPECT_EQ(harness::width(draw_area_w), w);
  // Scaled up again, then Fit in Window must bring back the size the canvas had before any
  // scaling.
  choose_from_menu('v', 's');
  choose_from_menu('v', 'f');  // Fit in Window
  harness::settle();
  EXPECT_EQ(harness::width(draw_area_w), w);
  EXPECT_EQ(harness::height(draw_area_w), h);
}

TEST_F(Menus, RedrawDrawsTheCanvasAgain) {
  harness::settle();
  Dimension w = harness::width(draw_area_w), h = harness::height(draw_area_w);
  // The frame of the empty schematic is white on black.
  Display *dpy = XtDisplay(draw_area_w);
  // A black background cleared without an expose leaves the canvas all black, and the assertion
  // proves no old drawing remains before Redraw.
  XSetWindowBackground(dpy, XtWindow(draw_area_w), BlackPixelOfScreen(XtScreen(draw_area_w)));
  XClearArea(dpy, XtWindow(draw_area_w), 0, 0, w, h, False);
  harness::settle();
  ASSERT_EQ(harness::count_pixels_not(draw_area_w, harness::Rgb{0, 0, 0}), 0);
  choose_from_menu('v', 'r');
  // Only a real redraw can put the white frame back, so any non-black pixel shows Redraw drew.
  EXPECT_GT(harness::count_pixels_not(draw_area_w, harness::Rgb{0, 0, 0}), 0);
}

// The menus of hierarchies are not in the menu bar: each call reports the
// paths it would set, and the menus that exist keep their state.
TEST_F(Menus, TheMenusThatAreNotBuiltOnlyReportTheirPaths) {
  struct Case {
    // Each setter takes the callback reason that a design change passes it.
    void (*set)(int);
    int mode;
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases{
      {set_analysis_menu, CB_SCHEMATIC_MADE_CURRENT, {"Analysis"}},
      {set_analysis_menu, CB_HIERARCHY_READ, {"Analysis", "Analysis,Logic Simulation"}},
      {set_navigation_menu, CB_SCHEMATIC_MADE_CURRENT, {"Navigation"}},
      {set_navigation_menu, CB_HIERARCHY_READ,
       {"Navigation", "Navigation,Show Hierarchy", "Navigation,Show Equations", "Navigation,Check Hierarchy",
        "Navigation,Count Basic Cells", "Navigation,Trace Down", "Navigation,Trace Up", "Navigation,Trace View"}},
      {set_synthesis_menu, CB_HIERARCHY_READ, {"Synthesis"}},
      {set_converter_menu, CB_SCHEMATIC_MADE_CURRENT, {"Converter"}},
      {set_options_menu, CB_HIERARCHY_READ, {"Options"}},
  };
  // Taken before the calls, so any change the setters make to the existing editor entries is
  // caught.
  const std::set<std::string> editor_entries = sensitive_editor_entries();
  for (const Case &c : cases) {
    std::string expected;
    // One line for each path the setter tries, in the order it tries them.
    for (const std::string &p : c.paths) expected += "No item " + p + " in MenuHierarchy\n";
    harness::Capture out;
    c.set(c.mode);
    // Flushed so that all buffered output has reached the capture before it is read.
    std::fflush(stdout);
    EXPECT_EQ(out.text(), expected);
  }
  EXPECT_TRUE(sensitive("Circuit"));
  EXPECT_TRUE(sensitive("Views"));
  EXPECT_TRUE(sensitive("Schematic Editor"));
  EXPECT_EQ(sensitive_editor_entries(), editor_entries);
}

}  // namespace
