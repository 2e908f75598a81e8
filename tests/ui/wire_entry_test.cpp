// Wire entry in the real X server: the XOR marker of a pick and the preview
// of the routes, drawn on a schematic like the canvas shows it; inserting a
// wire with the width prompt answered as a designer would.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/current_schematic.h"
#include "tests/ui/harness.h"
#include "lang/parse.h"
#include "ui/program/current_design.h"
#include "ui/draw/graphics.h"
#include "ui/modes/pick_marker.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/wire_entry.h"

namespace {

Display *dpy() { return canvas_display(); }

// A pixmap of the canvas's depth showing a schematic as the canvas does,
// forgotten by the size cache when freed.
struct Canvas {
  Pixmap pm;
  unsigned size;
  explicit Canvas(Treenode *tn, unsigned s = 400) : size(s) {
    pm = XCreatePixmap(dpy(), XtWindow(draw_area_w), s, s, DefaultDepthOfScreen(XtScreen(draw_area_w)));
    XSetFunction(dpy(), draw_gc, GXcopy);
    XSetForeground(dpy(), draw_gc, color_black.pixel);
    XFillRectangle(dpy(), pm, draw_gc, 0, 0, s, s);
    draw_schematic(pm, tn);
  }
  ~Canvas() { free_drawable_pixmap(dpy(), pm); }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  unsigned long at(int x, int y) const {
    XImage *img = XGetImage(dpy(), pm, x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
  }
  // Every pixel, to compare two states of the whole picture.
  std::vector<unsigned long> pixels() const {
    XImage *img = XGetImage(dpy(), pm, 0, 0, size, size, AllPlanes, ZPixmap);
    std::vector<unsigned long> v;
    v.reserve(size * size);
    for (unsigned y = 0; y < size; y++)
      for (unsigned x = 0; x < size; x++) v.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return v;
  }
};

class WireEntryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { harness::ensure_editor(); }
};

TEST_F(WireEntryTest, MarkerShapeAndItsErasure) {
  CurrentSchematic s;
  Canvas c(s.tn);
  PickPtr p = pick_point(s.tn, 0.5, 0.5, nullptr);
  ASSERT_EQ(p->type, PICK_FREE);
  std::vector<unsigned long> before = c.pixels();
  draw_pick_marker(c.pm, p.get());
  int px = x_to_pixel(c.pm, 0.5), py = y_to_pixel(c.pm, 0.5);
  unsigned long white = color_white.pixel, black = color_black.pixel;
  EXPECT_EQ(c.at(px + 2, py - 1), white);   // the square
  EXPECT_EQ(c.at(px + 5, py + 5), white);   // a diagonal
  EXPECT_EQ(c.at(px - 10, py + 10), white); // the first point of the other
  EXPECT_EQ(c.at(px + 10, py + 10), black); // the last point is not drawn
  EXPECT_EQ(c.at(px + 2, py + 2), black);   // square and diagonal cancel
  EXPECT_EQ(c.at(px, py), white);           // square and both diagonals
  EXPECT_EQ(c.at(px + 3, py), black);
  draw_pick_marker(c.pm, p.get());
  EXPECT_TRUE(c.pixels() == before);
  draw_pick_marker(c.pm, nullptr);
  EXPECT_TRUE(c.pixels() == before);
}

TEST_F(WireEntryTest, MarkerOnTheFrameLeavesTheFrameAsItWas) {
  CurrentSchematic s;
  add_free_wire(s.g(), 0.2, 0.3, 0.8, 0.3, "4");
  Canvas c(s.tn);
  std::vector<unsigned long> before = c.pixels();
  for (double y : {0.004, 0.3}) {
    PickPtr p = pick_point(s.tn, 0.5, y, nullptr);
    draw_pick_marker(c.pm, p.get());
    EXPECT_FALSE(c.pixels() == before);
    draw_pick_marker(c.pm, p.get());
    EXPECT_TRUE(c.pixels() == before);
  }
}

TEST_F(WireEntryTest, PreviewShowsTheFreeRoutesAndErasesWithASecondDrawing) {
  CurrentSchematic s;
  PickPtr S = pick_point(s.tn, 0.2, 0.2, nullptr);
  PickPtr E = pick_point(s.tn, 0.6, 0.7, S.get());
  auto px = [](const Canvas &c, double x) { return x_to_pixel(c.pm, x); };
  auto py = [](const Canvas &c, double y) { return y_to_pixel(c.pm, y); };
  unsigned long white = color_white.pixel, black = color_black.pixel;
  {
    Canvas c(s.tn);
    std::vector<unsigned long> before = c.pixels();
    draw_wire_preview(c.pm, s.tn, E.get(), S.get());
    // Bend 1 runs along y 0.7 and x 0.2, bend 2 along x 0.6 and y 0.2.
    EXPECT_EQ(c.at(px(c, 0.4), py(c, 0.7)), white);
    EXPECT_EQ(c.at(px(c, 0.2), py(c, 0.45)), white);
    EXPECT_EQ(c.at(px(c, 0.6), py(c, 0.45)), white);
    EXPECT_EQ(c.at(px(c, 0.4), py(c, 0.2)), white);
    draw_wire_preview(c.pm, s.tn, E.get(), S.get());
    EXPECT_TRUE(c.pixels() == before);
    draw_wire_preview(c.pm, s.tn, E.get(), nullptr);
    draw_wire_preview(c.pm, s.tn, nullptr, S.get());
    EXPECT_TRUE(c.pixels() == before);
  }
  // A box across bend 1: only bend 2 is shown.
  add_box(s.tn, s.cell("inv", true), 0.3, 0.65, 0.35, 0.75, GE_OUTLINE_BASIC);
  Canvas c(s.tn);
  std::vector<unsigned long> before = c.pixels();
  draw_wire_preview(c.pm, s.tn, E.get(), S.get());
  EXPECT_EQ(c.at(px(c, 0.2), py(c, 0.45)), black);
  EXPECT_EQ(c.at(px(c, 0.6), py(c, 0.45)), white);
  draw_wire_preview(c.pm, s.tn, E.get(), S.get());
  EXPECT_TRUE(c.pixels() == before);
}

TEST_F(WireEntryTest, StraightPreviewAlone) {
  CurrentSchematic s;
  PickPtr S = pick_point(s.tn, 0.2, 0.3, nullptr);
  PickPtr E = pick_point(s.tn, 0.7, 0.305, S.get());  // snaps onto y 0.3
  Canvas c(s.tn);
  std::vector<unsigned long> before = c.pixels();
  draw_wire_preview(c.pm, s.tn, E.get(), S.get());
  EXPECT_EQ(c.at(x_to_pixel(c.pm, 0.45), y_to_pixel(c.pm, 0.3)), color_white.pixel);
  EXPECT_EQ(c.at(x_to_pixel(c.pm, 0.7), y_to_pixel(c.pm, 0.3)), color_white.pixel);
  EXPECT_EQ(c.at(x_to_pixel(c.pm, 0.2), y_to_pixel(c.pm, 0.3)), color_black.pixel);  // not the last point
  draw_wire_preview(c.pm, s.tn, E.get(), S.get());
  EXPECT_TRUE(c.pixels() == before);
}

// Answers the width prompts with these texts in turn, each once the prompt
// shows; a prompt beyond them fails the test (and is cancelled). Keeps each
// prompt's label. The state outlives the object, as the polls may; the
// object's end ends the waits for prompts.
struct PromptAnswers {
  struct State {
    std::vector<std::string> answers;
    std::vector<std::string> labels;
  };
  std::shared_ptr<State> state;

  explicit PromptAnswers(std::vector<std::string> answers) : state(std::make_shared<State>()) {
    state->answers = std::move(answers);
    next(state);
  }
  ~PromptAnswers() { harness::cancel_waits("prompt_dialog"); }
  PromptAnswers(const PromptAnswers &) = delete;
  PromptAnswers &operator=(const PromptAnswers &) = delete;
  static void next(std::shared_ptr<State> st) {
    if (st->answers.empty()) {
      harness::expect_no_dialog("prompt_dialog", 10000);
      return;
    }
    harness::when_shown(
        "prompt_dialog",
        [st](Widget dialog) {
          XmString label = nullptr;
          XtVaGetValues(dialog, XmNselectionLabelString, &label, nullptr);
          char *text = nullptr;
          XmStringGetLtoR(label, XmFONTLIST_DEFAULT_TAG, &text);
          st->labels.push_back(text != nullptr ? text : "");
          XtFree(text);
          XmStringFree(label);
          std::string answer = st->answers.front();
          st->answers.erase(st->answers.begin());
          XmTextFieldSetString(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>(answer.c_str()));
          harness::click_button(dialog, "OK");
          // Once this prompt is down: the next one comes only after its
          // loop returns, which is after this.
          next(st);
        },
        10000);
  }
};

int only_new_wire(const Graph *g, int before_edges) {
  int found = -1;
  for (int e = before_edges; e < g->n_edges; e++)
    if (g->edges[e].flags & GE_WIRE && g->edges[e].flags != GE_FREE) found = e;
  return found;
}

struct AskCase {
  const char *design;  // the schematic's name
  std::vector<std::string> answers;
  const char *width;
  const char *output;
};

TEST_F(WireEntryTest, WidthAskedUntilAccepted) {
  const AskCase cases[] = {
      {"top", {""}, "1", ""},
      {"top", {"4"}, "4", ""},
      {"top", {"0", "3"}, "3", "! Error !   The Width must be greater than 0.\n"},
      {"top", {"2-5", "@bus"}, "@bus", "! Error !   The Width must be greater than 0.\n"},
      {"top", {"99999999999999999999999", "2"}, "2",
       "Eval Code: Number 99999999999999999999999 out of range\n"
       "! Error !   The Width cannot be evaluated to an integer.\n"},
      {"top", {"n", "2"}, "2", "! Error !   You must specify an integer value or a constant wiretype.\n"},
      {"", {"n+1", ""}, "1", "! Error !   You must specify an integer value or a constant wiretype.\n"},
      {"reg[n]", {"n+1"}, "n+1", ""},
      {"reg[n]", {"m", "2*n"}, "2*n", "! Error !   You only may use the parameters of the schematic.\n"},
  };
  for (const AskCase &c : cases) {
    SCOPED_TRACE(c.design);
    CurrentSchematic s(c.design);
    // Whatever schematic name was parsed last, the design's own counts.
    parse_string("add[m,k]", PARSE_SCHEMATIC_PARAMS);
    PickPtr S = pick_point(s.tn, 0.2, 0.2, nullptr);
    PickPtr E = pick_point(s.tn, 0.2, 0.6, S.get());
    PromptAnswers prompts(c.answers);
    std::string printed;
    {
      harness::Capture out;
      insert_wire(draw_area_w, s.tn, E.get(), S.get());
      printed = out.text();
    }
    int w = only_new_wire(s.g(), 4);
    ASSERT_GE(w, 0);
    EXPECT_STREQ(s.g()->edges[w].width, c.width);
    EXPECT_EQ(printed, c.output);
    EXPECT_EQ(prompts.state->labels.size(), c.answers.size());
    for (const std::string &l : prompts.state->labels) EXPECT_EQ(l, "Please enter Wire Width");
    EXPECT_TRUE(cell_intact(s.tn));
  }
}

TEST_F(WireEntryTest, WidthFromThePinWithoutPrompt) {
  CurrentSchematic s;
  Instance *gate = add_box(s.tn, s.cell("inv", true), 0.4, 0.4, 0.5, 0.5, GE_OUTLINE_BASIC);
  add_pin(gate, DIR_EAST, 0.45, GN_PIN_OUT, "y[0,7]");
  PickPtr S = pick_point(s.tn, 0.5, 0.45, nullptr);
  ASSERT_EQ(S->width, "8");
  PickPtr E = pick_point(s.tn, 0.8, 0.45, S.get());
  PromptAnswers prompts({});
  dag_modified = 0;
  insert_wire(draw_area_w, s.tn, E.get(), S.get());
  int first = only_new_wire(s.g(), 4);
  ASSERT_GE(first, 0);
  EXPECT_STREQ(s.g()->edges[first].width, "8");
  EXPECT_NE(dag_modified, 0);
  // The chain goes on from the new wire's end and inherits its width: an L,
  // both of whose edges get it.
  PickPtr next = pick_point(s.tn, E->x, E->y, E.get());
  ASSERT_EQ(next->type, PICK_WIRE);
  PickPtr far = pick_point(s.tn, 0.6, 0.8, next.get());
  insert_wire(draw_area_w, s.tn, far.get(), next.get());
  int wires = 0;
  for (int e = 0; e < s.g()->n_edges; e++) {
    if (s.g()->edges[e].flags == GE_FREE || !(s.g()->edges[e].flags & GE_WIRE)) continue;
    EXPECT_STREQ(s.g()->edges[e].width, "8");
    wires++;
  }
  EXPECT_EQ(wires, 3);
  EXPECT_EQ(prompts.state->labels.size(), 0u);
  EXPECT_TRUE(cell_intact(s.tn));
}

}  // namespace
