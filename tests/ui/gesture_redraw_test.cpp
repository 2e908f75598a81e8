// The canvas shows the design as it is: once a gesture has ended and the
// pointer is off every item (no band, drag, preview or highlight under way),
// the canvas is the same, pixel for pixel, as what "Views" > "Redraw" then
// draws. One row per gesture: each mode with a highlight left in every way
// (the pointer out of the canvas, button 2, another mode, a load), a wire
// entered, split and ended on the frame, a drag put down and given up, a
// resize, a rename, a delete, a text entered, a zoom.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "tests/ui/canvas_gestures.h"
#include "tests/ui/harness.h"
#include "ui/modes/modes.h"
#include "ui/modes/view.h"
#include "ui/program/current_design.h"
#include "ui/program/program.h"

#include <X11/Xlib.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace canvas_gestures;

// ---- the gestures' steps -------------------------------------------------------------

void button2_at(double x, double y) { harness::click(draw_area_w, px(x), py(y), 2); }

// A press of button 1 at (x, y) that brings up the prompt, answered with
// text. The prompt is moved away from the canvas first: the exposure it
// leaves behind when it goes would draw the picture again where it lay.
void press_and_type(double x, double y, const std::string &text) {
  harness::press_and_answer(draw_area_w, px(x), py(y), "prompt_dialog", [text](Widget dialog) {
    harness::move_to_bottom_right(XtParent(dialog));
    XmTextFieldSetString(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>(text.c_str()));
    harness::click_button(dialog, "OK");
  });
}

// The pointer in from outside onto (x, y), where the mode highlights what
// is nearest.
void point_from_outside(double x, double y) {
  pointer_outside();
  move_to(x, y);
}

// A mode chosen and the pointer brought onto (x, y) of the fixture.
std::function<void()> highlight(const char *mode, double x, double y) {
  return [mode, x, y] {
    choose(mode);
    point_from_outside(x, y);
  };
}

// A then B: two steps of a gesture, one after the other.
std::function<void()> then(std::function<void()> a, std::function<void()> b) {
  return [a, b] {
    a();
    b();
  };
}

// In Enter Wire: a click of button 1 at each point, the pointer moved there
// first (a click without a chain starts one); `width` answers the prompt of
// the last point, which asks for it.
void wire_through(std::initializer_list<std::pair<double, double>> points, const char *width = nullptr) {
  size_t k = 0;
  for (auto [x, y] : points) {
    move_to(x, y);
    if (++k == points.size() && width != nullptr)
      press_and_type(x, y, width);
    else
      harness::click(draw_area_w, px(x), py(y));
  }
}

// Enter Comment (or Enter Equation): a text at (x, y), the mode left.
std::function<void()> enter_text_at(double x, double y, const char *text,
                                    const char *mode = "Schematic Editor,Enter Comment") {
  return [x, y, text, mode] {
    choose(mode);
    point_from_outside(x, y);
    press_and_type(x, y, text);
    button2_at(x, y);
  };
}

int wires() { return count_wires(current_dag->graph); }

// Rename Cell on the first instance of the schematic shown, pressed at its
// middle and answered with name.
void rename_first_instance(const char *name) {
  const Instance *inst = current_dag->first_instance;
  ASSERT_NE(inst, nullptr);
  const GraphNode &nw = current_dag->graph->nodes[inst->nw_node], &se = current_dag->graph->nodes[inst->se_node];
  double x = (nw.x + se.x) / 2, y = (nw.y + se.y) / 2;
  choose("Schematic Editor,Rename Cell");
  point_from_outside(x, y);
  press_and_type(x, y, name);
  ASSERT_STREQ(current_dag->first_instance->name, name);
}

// A on the fixture: (0.1, 0.1) to (0.2, 0.2); B: (0.6, 0.6) to (0.75, 0.7);
// the free wire along x = 0.45; the comment at (0.2, 0.8).
const double A_X = 0.12, A_Y = 0.15, B_X = 0.675, B_Y = 0.65;

// A mode chosen and instance A pressed from outside and dragged to
// (0.3, 0.45).
std::function<void()> drag_a(const char *mode) {
  return [mode] {
    choose(mode);
    press_from_outside(A_X, A_Y);
    move_to(0.3, 0.45);
  };
}

// A click of the button where drag_a went: 1 puts down, 3 gives up, 2
// leaves the mode.
std::function<void()> click_there(int button) {
  return [button] { harness::click(draw_area_w, px(0.3), py(0.45), button); };
}

// ---- the rows -------------------------------------------------------------------------

struct Row {
  const char *name;
  const char *cell;  // read first: "exposed" (the fixture) or a cell of the sample library
  std::function<void()> gesture;  // ends with no drag, band or preview under way
};

const Row rows[] = {
    // Highlights, left in every way.
    {"DeleteCellHighlightLeftByThePointer", "exposed", highlight("Schematic Editor,Delete Cell", A_X, A_Y)},
    {"DeleteCellHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Delete Cell", A_X, A_Y), [] { button2_at(A_X, A_Y); })},
    {"DeleteCellHighlightLeftForMoveCell", "exposed",
     then(highlight("Schematic Editor,Delete Cell", A_X, A_Y),
          [] {
            button2_at(A_X, A_Y);
            choose("Schematic Editor,Move Cell");
            move_to(0.3, 0.35);  // an empty spot
          })},
    {"DeleteCellHighlightLeftForAnotherMode", "exposed",
     then(highlight("Schematic Editor,Delete Cell", A_X, A_Y), [] { choose("Schematic Editor,Enter Comment"); })},
    {"DeleteCellHighlightLeftForALoad", "exposed",
     then(highlight("Schematic Editor,Delete Cell", A_X, A_Y), load_fixture)},
    {"MoveCellHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Move Cell", B_X, B_Y), [] { button2_at(B_X, B_Y); })},
    {"CopyCellHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Copy Cell", A_X, A_Y), [] { button2_at(A_X, A_Y); })},
    {"RotateCellHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Rotate Cell", A_X, A_Y), [] { button2_at(A_X, A_Y); })},
    {"ResizeCellHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Resize Cell", B_X, B_Y), [] { button2_at(B_X, B_Y); })},
    {"RenameCellHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Rename Cell", A_X, A_Y), [] { button2_at(A_X, A_Y); })},
    {"DeleteWireHighlightLeftByThePointer", "exposed", highlight("Schematic Editor,Delete Wire", 0.44, 0.45)},
    {"DeleteWireHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Delete Wire", 0.44, 0.45), [] { button2_at(0.44, 0.45); })},
    {"DeleteWireHighlightLeftForAnotherMode", "exposed",
     then(highlight("Schematic Editor,Delete Wire", 0.44, 0.45), [] { choose("Schematic Editor,Delete Cell"); })},
    {"DeleteCommentHighlightLeftByThePointer", "exposed", highlight("Schematic Editor,Delete Comment", 0.19, 0.82)},
    {"DeleteCommentHighlightLeftByButton2", "exposed",
     then(highlight("Schematic Editor,Delete Comment", 0.19, 0.82), [] { button2_at(0.19, 0.82); })},
    {"DeleteEquationHighlightLeftByButton2", "exposed",
     then(enter_text_at(0.6, 0.3, "a = b", "Schematic Editor,Enter Equation"),
          then(highlight("Schematic Editor,Delete Equation", 0.61, 0.29), [] { button2_at(0.61, 0.29); }))},
    {"DeleteCommentHighlightLeftForALoad", "exposed",
     then(highlight("Schematic Editor,Delete Comment", 0.19, 0.82), load_fixture)},
    // What lies over a highlighted item stays over it.
    {"InstanceHighlightUnderAComment", "exposed",
     then(enter_text_at(0.11, 0.16, "over A"), highlight("Schematic Editor,Move Cell", A_X, A_Y))},
    {"WireHighlightUnderAComment", "exposed",
     then(enter_text_at(0.43, 0.6, "across the wire"), highlight("Schematic Editor,Delete Wire", 0.44, 0.45))},
    {"HighlightMovedByAZoom", "exposed",
     then(highlight("Schematic Editor,Delete Cell", A_X, A_Y), [] { choose("Views,Scale by 2"); })},

    // A press of button 3 on a highlighted item drops the highlight.
    {"DeleteCellButton3", "exposed",
     then(highlight("Schematic Editor,Delete Cell", A_X, A_Y),
          [] { harness::click(draw_area_w, px(A_X), py(A_Y), 3); })},
    {"DeleteWireButton3", "exposed",
     then(highlight("Schematic Editor,Delete Wire", 0.44, 0.45),
          [] { harness::click(draw_area_w, px(0.44), py(0.45), 3); })},
    {"DeleteCommentButton3", "exposed",
     then(highlight("Schematic Editor,Delete Comment", 0.19, 0.82),
          [] { harness::click(draw_area_w, px(0.19), py(0.82), 3); })},

    // Deletes.
    {"DeleteCell", "exposed",
     [] {
       choose("Schematic Editor,Delete Cell");
       press_from_outside(B_X, B_Y);
     }},
    {"DeleteWire", "exposed",
     [] {
       choose("Schematic Editor,Delete Wire");
       press_from_outside(0.45, 0.6);
     }},
    {"DeleteComment", "exposed",
     [] {
       choose("Schematic Editor,Delete Comment");
       press_from_outside(0.19, 0.82);
       ASSERT_EQ(count_comments(current_dag->graph), 0);
     }},
    {"DeleteEquation", "exposed",
     then(enter_text_at(0.6, 0.3, "a = b", "Schematic Editor,Enter Equation"),
          [] {
            choose("Schematic Editor,Delete Equation");
            press_from_outside(0.61, 0.29);
            ASSERT_EQ(count_equations(current_dag->graph), 0);
          })},
    // The middle one of three wires of width 2 in a row: the two others
    // stay, each with its width mark.
    {"DeleteWireInAChain", "buf",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.2, 0.8);
       wire_through({{0.2, 0.8}, {0.4, 0.8}}, "2");
       wire_through({{0.6, 0.8}, {0.8, 0.8}});  // on from there, with the same width
       harness::click(draw_area_w, px(0.8), py(0.8), 3);
       ASSERT_EQ(wires(), 3 + 3);
       choose("Schematic Editor,Delete Wire");
       press_from_outside(0.5, 0.8);
       ASSERT_EQ(wires(), 3 + 2);
     }},
    // The branch of a T: the two others become one wire, with one width
    // mark at its middle.
    {"DeleteWireAtAJunction", "buf",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.2, 0.8);
       wire_through({{0.2, 0.8}, {0.6, 0.8}}, "2");
       harness::click(draw_area_w, px(0.6), py(0.8), 3);
       wire_through({{0.4, 0.95}, {0.4, 0.8}});
       harness::click(draw_area_w, px(0.4), py(0.8), 3);
       ASSERT_EQ(wires(), 3 + 3);  // the first split in two
       choose("Schematic Editor,Delete Wire");
       press_from_outside(0.4, 0.9);
       ASSERT_EQ(wires(), 3 + 1);  // its pieces one wire again
     }},

    // Texts entered.
    {"EnterComment", "exposed",
     [] {
       choose("Schematic Editor,Enter Comment");
       point_from_outside(0.6, 0.3);
       press_and_type(0.6, 0.3, "another note");
       ASSERT_EQ(count_comments(current_dag->graph), 2);
     }},
    {"EnterEquation", "exposed",
     [] {
       choose("Schematic Editor,Enter Equation");
       point_from_outside(0.6, 0.3);
       press_and_type(0.6, 0.3, "a = b");
     }},

    // Wires entered, the mode left by button 2 with the pointer still in
    // the canvas (leaving the canvas would redraw it).
    {"EnterWireL", "exposed",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.25, 0.4);
       wire_through({{0.25, 0.4}, {0.35, 0.5}}, "2");
       harness::click(draw_area_w, px(0.35), py(0.5), 3);
       button2_at(0.35, 0.5);
     }},
    {"EnterWireSplittingAWire", "buf",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.2, 0.8);
       wire_through({{0.2, 0.8}, {0.6, 0.8}}, "2");
       harness::click(draw_area_w, px(0.6), py(0.8), 3);
       wire_through({{0.4, 0.95}, {0.4, 0.8}});
       ASSERT_EQ(wires(), 3 + 3);  // the first split in two
       button2_at(0.4, 0.8);
     }},
    {"EnterWireToTheFrame", "exposed",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.3, 0.9);
       wire_through({{0.3, 0.9}, {0.3, 1.0}}, "3");
       button2_at(0.3, 0.95);
     }},
    {"EnterWireChainLeftForAnotherMode", "exposed",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.25, 0.4);
       wire_through({{0.25, 0.4}});
       move_to(0.35, 0.5);  // the preview shown
       choose("Schematic Editor,Delete Cell");
     }},
    {"EnterWireChainLeftForALoad", "exposed",
     [] {
       choose("Schematic Editor,Enter Wire");
       point_from_outside(0.25, 0.4);
       wire_through({{0.25, 0.4}});
       move_to(0.35, 0.5);
       load_fixture();
     }},

    // Drags put down, given up, left.
    {"MovePutDown", "exposed", then(drag_a("Schematic Editor,Move Cell"), click_there(1))},
    {"MoveGivenUp", "exposed", then(drag_a("Schematic Editor,Move Cell"), click_there(3))},
    {"MoveLeftByButton2", "exposed", then(drag_a("Schematic Editor,Move Cell"), click_there(2))},
    {"CopyPutDown", "exposed", then(drag_a("Schematic Editor,Copy Cell"), click_there(1))},
    {"CopyGivenUp", "exposed", then(drag_a("Schematic Editor,Copy Cell"), click_there(3))},
    {"RotatePutDown", "exposed",
     [] {
       rotate_a();
       harness::click(draw_area_w, px(0.3), py(0.45));
     }},
    {"RotateGivenUpInItsDialog", "exposed",
     [] {
       choose("Schematic Editor,Rotate Cell");
       press_from_outside(A_X, A_Y);
       ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
       harness::move_to_bottom_right(turn_dialog_shell);
       harness::click_button(turn_dialog_shell, "Cancel");
     }},
    {"EnterCellLeftByButton2", "exposed",
     [] {
       enter_cell_with_inv();
       point_from_outside(0.3, 0.45);
       button2_at(0.3, 0.45);
     }},
    {"EnterCellPutDown", "exposed",
     [] {
       enter_cell_with_inv();
       point_from_outside(0.3, 0.45);
       harness::click(draw_area_w, px(0.3), py(0.45));
     }},

    // Resize, rename.
    {"ResizeDone", "exposed",
     [] {
       choose("Schematic Editor,Resize Cell");
       press_from_outside(B_X, B_Y);
       move_to(0.85, 0.85);
       harness::click(draw_area_w, px(0.85), py(0.85));
     }},
    {"ResizeGivenUp", "exposed",
     [] {
       choose("Schematic Editor,Resize Cell");
       press_from_outside(B_X, B_Y);
       move_to(0.85, 0.85);
       harness::click(draw_area_w, px(0.85), py(0.85), 3);
     }},
    {"Rename", "exposed",
     [] {
       choose("Schematic Editor,Rename Cell");
       point_from_outside(B_X, B_Y);
       press_and_type(B_X, B_Y, "and2");
       ASSERT_STREQ(current_dag->first_instance->next->name, "and2");
     }},
    {"RenameAWiredInstance", "exposed",
     [] {
       choose("Schematic Editor,Rename Cell");
       point_from_outside(A_X, A_Y);
       press_and_type(A_X, A_Y, "nand2");
       ASSERT_STREQ(current_dag->first_instance->name, "nand2");
     }},
    // The pins of a basic cell's instance carry labels, those of a cell
    // without a file none: renamed one way they go, the other way they come.
    {"RenameToACellWithoutAFile", "buf", [] { rename_first_instance("x"); }},
    {"RenameToABasicCell", "buf",
     [] {
       rename_first_instance("x");
       choose("Views,Redraw");
       rename_first_instance("inv");
     }},

    // Zooms.
    {"ZoomIn", "exposed",
     [] {
       choose("Views,Zoom In");
       press_from_outside(0.3, 0.3);
       move_to(0.7, 0.75);
       harness::click(draw_area_w, px(0.7), py(0.75));
       ASSERT_EQ(zoom_depth, 4);
     }},
    {"ZoomInLeftByButton2", "exposed",
     [] {
       choose("Views,Zoom In");
       press_from_outside(0.3, 0.3);
       move_to(0.7, 0.75);
       button2_at(0.7, 0.75);
     }},
    {"ZoomOut", "exposed",
     [] {
       choose("Views,Zoom In");
       press_from_outside(0.3, 0.3);
       move_to(0.7, 0.75);
       harness::click(draw_area_w, px(0.7), py(0.75));
       choose("Views,Zoom Out");
     }},
    {"ScaledByHalf", "exposed", [] { choose("Views,Scale by 1/2"); }},
    {"ScaledByTwo", "exposed", [] { choose("Views,Scale by 2"); }},
};

void PrintTo(const Row &r, std::ostream *os) { *os << r.name; }

class AfterTheGesture : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override { start_with_fixture(); }
  void TearDown() override { leave_editing_mode(); }
};

TEST_P(AfterTheGesture, TheCanvasIsWhatARedrawDraws) {
  const Row &row = GetParam();
  pointer_outside();
  harness::show_schematic(row.cell);
  row.gesture();
  pointer_outside();  // off every item
  Image shown = canvas_image();
  ASSERT_FALSE(shown.pixels.empty());
  choose("Views,Redraw");
  EXPECT_EQ(difference(shown, canvas_image()), "");
}

INSTANTIATE_TEST_SUITE_P(Gestures, AfterTheGesture, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row> &p) { return p.param.name; });

}  // namespace
