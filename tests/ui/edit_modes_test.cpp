// The delete commands and text entry as a designer uses them: the entry of
// the "Schematic Editor" menu chosen through its mnemonics, the item
// clicked on the canvas, the design saved through "Circuit" > "Save" and
// the cell file read back. And every kind of edit marking the design
// modified.
#include <gtest/gtest.h>

#include <Xm/Text.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "tests/db/db_test_util.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "tests/ui/sample_library.h"
#include "tests/ui/two_instance_cell.h"
#include "ui/dialogs/cell_dialog.h"
#include "ui/dialogs/turn_dialog.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/xm/event_handlers.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"

namespace {

const TempDir &library() { return sample_library_copy(); }

Window canvas() { return XtWindow(draw_area_w); }
int px(double x) { return x_to_pixel(canvas(), x); }
int py(double y) { return y_to_pixel(canvas(), y); }

// The designer's keys: the menu's mnemonic, then the entry's.
void choose(char menu, char entry) {
  harness::focus(toplevel);
  harness::press_key(static_cast<KeySym>(menu), {XK_Alt_L});
  harness::press_key(static_cast<KeySym>(entry));
}
void choose_editor_entry(char entry) { choose('s', entry); }

// Moves onto the pixel (as a designer's hand would, entering the canvas
// first) and clicks there.
void click_at(int x, int y, int button = 1) {
  harness::move_pointer(draw_area_w, x - 2, y - 2);
  harness::move_pointer(draw_area_w, x, y);
  harness::click(draw_area_w, x, y, button);
}
void pointer_outside() { harness::move_pointer(info_area_w, 5, 5); }

// A press that opens the text prompt, answered by `answer`.
void press_for_prompt(int x, int y, std::function<void(Widget prompt)> answer) {
  harness::move_pointer(draw_area_w, x - 2, y - 2);
  harness::press_and_answer(draw_area_w, x, y, "prompt_dialog", std::move(answer));
}
void type_answer(Widget prompt, const char *text) {
  harness::focus(prompt);
  harness::type_text(text);
  harness::click_button(prompt, "OK");
}

bool sensitive(const char *path) { return XtIsSensitive(find_menu_item(path)); }

// The cell file of the current design as saved, read back on its own.
struct Saved {
  Treenode *tn = nullptr;
  explicit Saved(const char *name) {
    static int reads = 0;
    std::string text = read_file(library() / ("dags/" + std::string(name) + ".dag"));
    std::string key = "saved_copy_" + std::to_string(++reads);
    harness::Capture out;
    tn = read_dag_buffer(text.data(), text.size(), name, key.c_str());
  }
  ~Saved() {
    if (tn != nullptr) free_dag(tn);
  }
  std::vector<std::string> instance_names() const {
    std::vector<std::string> names;
    for (Instance *i = tn->first_instance; i != nullptr; i = i->next) names.push_back(i->name);
    return names;
  }
  // The texts of the nodes of that kind, with their positions.
  std::vector<const GraphNode *> texts(uint32_t kind) const {
    std::vector<const GraphNode *> found;
    for (int n = 0; n < tn->graph->n_nodes; n++) {
      if (tn->graph->nodes[n].flags == kind) found.push_back(&tn->graph->nodes[n]);
    }
    return found;
  }
};

std::vector<std::string> instance_names(Treenode *tn) {
  std::vector<std::string> names;
  for (Instance *i = tn->first_instance; i != nullptr; i = i->next) names.push_back(i->name);
  return names;
}

// Whether a wire of g passes through the world point (x, y).
bool wire_through(const Graph *g, double x, double y) {
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE || !(w.flags & GE_WIRE)) continue;
    const GraphNode &a = g->nodes[w.from], &b = g->nodes[w.to];
    if (a.x - 1e-9 <= x && x <= b.x + 1e-9 && a.y - 1e-9 <= y && y <= b.y + 1e-9) return true;
  }
  return false;
}

int mode_handlers() {
  int n = 0;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) n += r->widget == draw_area_w;
  return n;
}

class EditModes : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("DAGDIR", (library() / "dags").c_str(), 1);
    setenv("CELLDIR", (library() / "cells").c_str(), 1);
    harness::ensure_editor();
    load("demo_top");
  }
  void TearDown() override { leave_editing_mode(); }

  // Reads a cell for editing, as "Circuit" > "Read" > "Schematic" does.
  static void load(const char *name) { harness::show_schematic(name); }
  static void save() {
    harness::Capture out;
    choose('c', 's');
    harness::settle();
  }
  // The middle of an instance's box in canvas pixels.
  static void centre(const Instance *inst, int *x, int *y) {
    const Graph *g = inst->owner->graph;
    *x = (px(g->nodes[inst->nw_node].x) + px(g->nodes[inst->se_node].x)) / 2;
    *y = (py(g->nodes[inst->nw_node].y) + py(g->nodes[inst->se_node].y)) / 2;
  }
};

TEST_F(EditModes, DeleteCellDeletesTheInstanceClickedAndTheSavedFileLacksIt) {
  std::vector<std::string> before = instance_names(current_dag);
  ASSERT_GE(before.size(), 2u);
  Instance *victim = current_dag->first_instance->next;
  std::string gone = victim->name;
  int x, y;
  centre(victim, &x, &y);
  choose_editor_entry('d');
  click_at(x, y);
  EXPECT_EQ(dag_modified, 1);
  EXPECT_EQ(cur_instance, nullptr);
  save();
  EXPECT_EQ(dag_modified, 0);
  Saved saved("demo_top");
  ASSERT_NE(saved.tn, nullptr);
  before.erase(std::find(before.begin(), before.end(), gone));
  EXPECT_EQ(saved.instance_names(), before);
}

TEST_F(EditModes, DeleteCellOnTheLastInstanceDisarmsTheModeAndTheMenu) {
  while (current_dag->first_instance->next != nullptr) {
    Instance *i = current_dag->first_instance;
    int x, y;
    centre(i, &x, &y);
    choose_editor_entry('d');
    click_at(x, y);
    ASSERT_NE(current_dag->first_instance, i);
  }
  Instance *last = current_dag->first_instance;
  int x, y;
  centre(last, &x, &y);
  choose_editor_entry('d');
  unsigned long pirate = harness::cursor_serial();
  click_at(x, y);
  EXPECT_EQ(current_dag->first_instance, nullptr);
  for (const char *entry : {"Delete Cell", "Rotate Cell", "Move Cell", "Copy Cell", "Resize Cell", "Rename Cell"}) {
    EXPECT_FALSE(sensitive(("Schematic Editor," + std::string(entry)).c_str())) << entry;
  }
  EXPECT_TRUE(sensitive("Schematic Editor,Enter Cell"));
  EXPECT_EQ(mode_handlers(), 0);
  EXPECT_NE(harness::cursor_serial(), pirate);  // the arrow
  EXPECT_TRUE(mode_installed());
  click_at(x, y);  // nothing left to do
  EXPECT_EQ(current_dag->first_instance, nullptr);
}

// How much of an instance's box shows blue, the highlight's fill.
double blue_share(const Instance *inst) {
  const Graph *g = inst->owner->graph;
  int x1 = px(g->nodes[inst->nw_node].x), y1 = py(g->nodes[inst->nw_node].y);
  int x2 = px(g->nodes[inst->se_node].x), y2 = py(g->nodes[inst->se_node].y);
  long blue = harness::count_pixels_in(draw_area_w, x1, y1, x2 - x1, y2 - y1, harness::named_rgb("blue"));
  return static_cast<double>(blue) / ((x2 - x1) * (y2 - y1));
}

TEST_F(EditModes, OtherButtonsAndTheWheelDeleteNothingInDeleteCell) {
  Instance *first = current_dag->first_instance;
  int x, y;
  centre(first, &x, &y);
  choose_editor_entry('d');
  for (int button : {4, 5}) click_at(x, y, button);
  EXPECT_EQ(cur_instance, first);  // still highlighted
  EXPECT_GT(blue_share(first), 0.5);
  click_at(x, y, 3);
  EXPECT_EQ(cur_instance, nullptr);  // dropped and drawn normally
  EXPECT_EQ(blue_share(first), 0.0);
  EXPECT_EQ(current_dag->first_instance, first);
  EXPECT_EQ(dag_modified, 0);  // nothing changed
}

TEST_F(EditModes, DeleteWireDeletesTheWireClickedAndTheSavedFileLacksIt) {
  Graph *g = current_dag->graph;
  int wires = count_wires(g);
  // A vertical wire, clicked in its middle.
  int e = -1;
  for (int i = 0; i < g->n_edges && e < 0; i++) {
    const GraphEdge &w = g->edges[i];
    if (w.flags != GE_FREE && (w.flags & GE_WIRE) && g->nodes[w.from].x == g->nodes[w.to].x &&
        py(g->nodes[w.to].y) - py(g->nodes[w.from].y) > 10)
      e = i;
  }
  ASSERT_GE(e, 0);
  double x = g->nodes[g->edges[e].from].x, y = (g->nodes[g->edges[e].from].y + g->nodes[g->edges[e].to].y) / 2;
  choose_editor_entry('l');
  harness::move_pointer(draw_area_w, px(x) + 1, py(y));
  harness::move_pointer(draw_area_w, px(x), py(y));
  EXPECT_EQ(cur_edge, e);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, px(x), py(y)), harness::named_rgb("cyan"));
  harness::click(draw_area_w, px(x), py(y));
  EXPECT_LT(count_wires(g), wires);
  EXPECT_FALSE(wire_through(g, x, y));
  EXPECT_EQ(dag_modified, 1);
  save();
  Saved saved("demo_top");
  ASSERT_NE(saved.tn, nullptr);
  EXPECT_FALSE(wire_through(saved.tn->graph, x, y));
  EXPECT_EQ(saved.instance_names(), instance_names(current_dag));
}

TEST_F(EditModes, DeletingTheLastWireDisarmsDeleteWire) {
  Treenode *top = create_schematic("one_wire");
  add_free_wire(top->graph, 0.2, 0.5, 0.8, 0.5);
  set_current_design(top, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  ASSERT_TRUE(sensitive("Schematic Editor,Delete Wire"));
  choose_editor_entry('l');
  click_at(px(0.5), py(0.5));
  EXPECT_EQ(count_wires(top->graph), 0);
  EXPECT_FALSE(sensitive("Schematic Editor,Delete Wire"));
  EXPECT_EQ(mode_handlers(), 0);
}

// The two kinds of text: the mnemonics that enter and delete one, the
// entry that deletes it, its prompt and the hint of its delete mode.
struct TextKind {
  char enter, del;
  uint32_t kind;
  const char *delete_entry, *prompt, *hint;
};
const TextKind kComment = {'t', 'o', GN_COMMENT, "Schematic Editor,Delete Comment", "Enter Comment Text",
                           "Select Comment for Deletion"};
const TextKind kEquation = {'q', 'u', GN_EQUATION, "Schematic Editor,Delete Equation", "Enter New Equation",
                            "Select Equation for Deletion"};

int count_kind(const Graph *g, uint32_t kind) {
  int n = 0;
  for (int i = 0; i < g->n_nodes; i++) n += g->nodes[i].flags == kind;
  return n;
}

// A comment and an equation typed at a click, saved, then deleted again.
TEST_F(EditModes, CommentsAndEquationsAreTypedSavedAndDeleted) {
  ASSERT_FALSE(sensitive(kComment.delete_entry));
  ASSERT_FALSE(sensitive(kEquation.delete_entry));
  struct Text {
    const TextKind &kind;
    const char *typed, *text;  // leading blanks are not kept: the file could not keep them
    double x, y;
    int dx;  // from (x, y) to a pixel of the drawn text
  };
  const Text texts[] = {{kComment, "  clock gating: see notes", "clock gating: see notes", 0.62, 0.88, 10},
                        {kEquation, "n=4", "n=4", 0.12, 0.93, 5}};
  for (const Text &t : texts) {
    choose_editor_entry(t.kind.enter);
    press_for_prompt(px(t.x), py(t.y), [&t](Widget d) { type_answer(d, t.typed); });
  }
  EXPECT_TRUE(sensitive(kComment.delete_entry));
  EXPECT_TRUE(sensitive(kEquation.delete_entry));
  EXPECT_EQ(dag_modified, 1);
  save();
  {
    Saved saved("demo_top");
    ASSERT_NE(saved.tn, nullptr);
    for (const Text &t : texts) {
      std::vector<const GraphNode *> found = saved.texts(t.kind.kind);
      ASSERT_EQ(found.size(), 1u) << t.text;
      EXPECT_STREQ(found[0]->name, t.text);
      // Where the press was: drawn there again.
      EXPECT_EQ(px(found[0]->x), px(t.x)) << t.text;
      EXPECT_EQ(py(found[0]->y), py(t.y)) << t.text;
    }
  }

  // Deleted in turn: the mode chosen twice leaves its hint twice in the
  // message area; the text clicked goes, and with the last of its kind the
  // mode disarms and its entry turns insensitive, the other kind's not.
  for (const Text &t : texts) {
    SCOPED_TRACE(t.text);
    XmTextSetString(msg_area_w, const_cast<char *>(""));
    choose_editor_entry(t.kind.del);
    choose_editor_entry(t.kind.del);
    char *hints = XmTextGetString(msg_area_w);
    EXPECT_EQ(std::string(hints), std::string(t.kind.hint) + t.kind.hint);
    XtFree(hints);
    click_at(px(t.x) + t.dx, py(t.y) - 4);
    EXPECT_EQ(count_kind(current_dag->graph, t.kind.kind), 0);
    EXPECT_FALSE(sensitive(t.kind.delete_entry));
    EXPECT_EQ(mode_handlers(), 0);
    if (&t.kind == &kComment) {
      EXPECT_TRUE(sensitive(kEquation.delete_entry));
    }
  }
  EXPECT_EQ(count_comments(current_dag->graph), 0);
  EXPECT_EQ(count_equations(current_dag->graph), 0);
  save();
  Saved saved("demo_top");
  ASSERT_NE(saved.tn, nullptr);
  EXPECT_TRUE(saved.texts(GN_COMMENT).empty());
  EXPECT_TRUE(saved.texts(GN_EQUATION).empty());
}

// Each answer is a prompt of its own that adds nothing: OK on the empty
// field, blanks alone, a text typed and then cancelled.
TEST_F(EditModes, AnEmptyOrCancelledTextAddsNothing) {
  auto in_use = [] {
    int n = 0;
    for (int i = 0; i < current_dag->graph->n_nodes; i++) n += current_dag->graph->nodes[i].flags != GN_FREE;
    return n;
  };
  const std::function<void(Widget)> answers[] = {
      [](Widget d) { harness::click_button(d, "OK"); },
      [](Widget d) { type_answer(d, "   "); },
      [](Widget d) {
        harness::focus(d);
        harness::type_text("typed, then cancelled");
        harness::click_button(d, "Cancel");
      },
  };
  for (const TextKind *k : {&kComment, &kEquation}) {
    SCOPED_TRACE(k->prompt);
    int nodes_in_use = in_use();
    choose_editor_entry(k->enter);
    std::vector<std::string> prompts;
    for (const auto &answer : answers) {
      press_for_prompt(px(0.5), py(0.95), [&prompts, &answer](Widget d) {
        prompts.push_back(harness::string_resource(d, XmNselectionLabelString));
        answer(d);
      });
    }
    EXPECT_EQ(prompts, std::vector<std::string>(std::size(answers), k->prompt));
    EXPECT_EQ(in_use(), nodes_in_use);
    EXPECT_FALSE(sensitive(k->delete_entry));
  }
  EXPECT_EQ(dag_modified, 0);
}

// ---- the modified mark ------------------------------------------------------------

// Every edit marks the design modified, so that it is not lost without a
// question (Exit, Read, New): each kind of edit, made as the designer makes
// it on a design just read, unmarked. The design: the two-instance cell (A,
// an inv at (0.1, 0.1)-(0.2, 0.2) with a wire from its south pin; B, a
// nand2; a free wire along x = 0.45 from y = 0.3 to 0.9) with a comment and
// an equation.
TEST_F(EditModes, EveryEditMarksTheDesignModified) {
  {
    Instance *a = nullptr;
    Treenode *top = two_instance_cell::make("marked", &a);
    add_node(top->graph, 0.62, 0.88, GN_COMMENT, "clock gating: see notes");
    add_node(top->graph, 0.12, 0.93, GN_EQUATION, "n=4");
    two_instance_cell::store(top);
  }
  auto a_inst = [] {
    for (Instance *i = current_dag->first_instance; i != nullptr; i = i->next)
      if (std::string(i->name) != "nand2") return i;
    return static_cast<Instance *>(nullptr);
  };
  auto a_nw = [&a_inst] { return current_dag->graph->nodes[a_inst()->nw_node]; };
  auto a_se = [&a_inst] { return current_dag->graph->nodes[a_inst()->se_node]; };
  auto press_on_a = [] {
    pointer_outside();
    click_at(px(0.15), py(0.15));
  };
  auto drop_at = [](double x, double y) { click_at(px(x), py(y)); };
  auto comments = [] { return count_comments(current_dag->graph); };
  auto equations = [] { return count_equations(current_dag->graph); };

  struct Edit {
    const char *what;
    std::function<void()> make;
    std::function<bool()> made;
  };
  const Edit edits[] = {
      {"enter a cell",
       [] {
         {
           harness::Capture out;  // the libraries' "Reading Basic-Lib" line
           choose_editor_entry('e');
         }
         ASSERT_TRUE(harness::is_shown(cell_dialog_shell));
         harness::move_to_bottom_right(cell_dialog_shell);
         ASSERT_TRUE(harness::click_list_item(harness::find_widget_in(cell_dialog_shell, "basic_list"), "inv"));
         pointer_outside();
         click_at(px(0.15), py(0.45));
         Widget close = harness::find_widget_in(cell_dialog_shell, "Close");
         harness::click(close, 4, 4);
       },
       [] { return current_dag->n_instances == 3; }},
      {"move a cell",
       [&] {
         choose_editor_entry('m');
         press_on_a();
         drop_at(0.25, 0.5);
       },
       [&] { return a_nw().y > 0.4; }},
      {"copy a cell",
       [&] {
         choose_editor_entry('c');
         press_on_a();
         drop_at(0.25, 0.5);
       },
       [] { return current_dag->n_instances == 3; }},
      {"rotate a cell",
       [&] {
         choose_editor_entry('r');
         press_on_a();
         ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
         harness::click(turn_toggles[1], 4, harness::height(turn_toggles[1]) / 2);
         harness::click_button(turn_dialog_shell, "Ok");
         pointer_outside();
         drop_at(0.25, 0.5);
       },
       [&] { return a_inst()->orientation == 1; }},
      {"resize a cell",
       [&] {
         choose_editor_entry('s');
         press_on_a();
         drop_at(0.3, 0.18);
       },
       [&] { return a_se().x > 0.25; }},
      {"rename a cell",
       [] {
         choose_editor_entry('n');
         pointer_outside();
         press_for_prompt(px(0.15), py(0.15), [](Widget d) { type_answer(d, "buf"); });
       },
       [&] { return std::string(a_inst()->name) == "buf"; }},
      {"delete a cell",
       [&] {
         choose_editor_entry('d');
         press_on_a();
       },
       [] { return current_dag->n_instances == 1; }},
      {"enter a wire",
       [] {
         choose_editor_entry('w');
         click_at(px(0.3), py(0.8));
         press_for_prompt(px(0.3), py(0.95), [](Widget d) { type_answer(d, "1"); });
       },
       [] { return count_wires(current_dag->graph) == 3; }},
      {"delete a wire",
       [] {
         choose_editor_entry('l');
         harness::move_pointer(draw_area_w, px(0.45) + 1, py(0.6));
         harness::click(draw_area_w, px(0.45), py(0.6));
       },
       [] { return count_wires(current_dag->graph) == 1; }},
      {"enter a comment",
       [] {
         choose_editor_entry('t');
         press_for_prompt(px(0.3), py(0.95), [](Widget d) { type_answer(d, "typed"); });
       },
       [&] { return comments() == 2; }},
      {"delete a comment",
       [] {
         choose_editor_entry('o');
         click_at(px(0.62) + 10, py(0.88) - 4);
       },
       [&] { return comments() == 0; }},
      {"enter an equation",
       [] {
         choose_editor_entry('q');
         press_for_prompt(px(0.3), py(0.95), [](Widget d) { type_answer(d, "m=2"); });
       },
       [&] { return equations() == 2; }},
      {"delete an equation",
       [] {
         choose_editor_entry('u');
         click_at(px(0.12) + 5, py(0.93) - 4);
       },
       [&] { return equations() == 0; }},
  };
  for (const Edit &e : edits) {
    SCOPED_TRACE(e.what);
    load("marked");
    ASSERT_EQ(dag_modified, 0);
    e.make();
    EXPECT_TRUE(e.made());
    EXPECT_EQ(dag_modified, 1);
    leave_editing_mode();
  }
}

// Modes chosen one after another through the menu, with the pointer in and
// out of the canvas between them: never more than one handler of a kind.
TEST_F(EditModes, ChoosingModesOneAfterAnotherPilesUpNoHandler) {
  const char entries[] = {'d', 'l', 't', 'd', 'l', 'w', 'd', 'q', 'l', 'd'};
  for (char entry : entries) {
    choose_editor_entry(entry);
    harness::move_pointer(draw_area_w, 200, 200);
    harness::move_pointer(draw_area_w, 210, 205);
    std::map<EventMask, int> count;
    for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
      if (r->widget == draw_area_w) count[r->mask]++;
    }
    EXPECT_LE(count[EnterWindowMask], 1) << entry;
    EXPECT_LE(count[LeaveWindowMask], 1) << entry;
    EXPECT_LE(count[PointerMotionMask], 1) << entry;
    if (entry != 't' && entry != 'q' && entry != 'w') {
      EXPECT_EQ(count[PointerMotionMask], 1) << entry;
    }
    if (entry % 2 == 0) pointer_outside();
  }
  harness::click(draw_area_w, 210, 205, 2);
  EXPECT_EQ(mode_handlers(), 0);
  EXPECT_EQ(cur_instance, nullptr);
  EXPECT_EQ(cur_edge, -1);
}

}  // namespace
