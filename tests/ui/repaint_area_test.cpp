// Drawing the picture again in part of the canvas (a highlight taken off,
// an exposure) draws only the items that reach into that part, and draws
// there exactly what a full redraw draws: every item whose shapes or texts
// (pin labels, width labels, names, comments) reach in, none that does not,
// and nothing is looked up for the items passed over.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/library.h"
#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/canvas_gestures.h"
#include "tests/ui/harness.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/redraw.h"
#include "ui/modes/pointer_tracking.h"
#include "ui/modes/modes.h"
#include "ui/program/current_design.h"
#include "ui/program/program.h"

#include <X11/Xlib.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using canvas_gestures::canvas;
using canvas_gestures::canvas_image;
using canvas_gestures::difference;
using canvas_gestures::px;
using canvas_gestures::py;

class RepaintPart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { harness::ensure_editor(); }
  void TearDown() override {
    show_wire_names = 0;
    set_current_design(nullptr, LOADED_SCHEMATIC, CB_NONE);
  }
};

// A schematic whose items draw far beyond their points: an instance with
// long labels on pins of every side, turned so that its label carries a
// mark; wires with long width texts, a name and an end marker; connectors
// with their triangles; a long comment and a long equation.
Treenode *far_reaching_schematic() {
  Treenode *top = create_schematic("far");
  Graph *g = top->graph;
  const Pin pins[] = {
      {DIR_NORTH, 0.5, GN_PIN_IN | GN_PIN_FURTHER, "a_long_label_above_the_box"},
      {DIR_EAST, 0.5, GN_PIN_OUT | GN_PIN_FURTHER, "a_long_label_right_of_the_box"},
      {DIR_SOUTH, 0.5, GN_PIN_IN | GN_PIN_FURTHER, "a_long_label_below_the_box"},
      {DIR_WEST, 0.5, GN_PIN_IN | GN_PIN_FURTHER, "a_long_label_left_of_the_box"},
  };
  int pin_nodes[4];
  Instance *a = add_instance(top, nullptr, 0.4, 0.3, 0.5, 0.4, pins, 4, pin_nodes);
  copy_record_name(a->name, "A");
  a->orientation = 5;
  add_wire_from(g, pin_nodes[1], DIR_EAST, 0.2, "@a_rather_long_wire_type[12,34]");
  Instance *b = add_box(top, nullptr, 0.1, 0.6, 0.2, 0.7);
  copy_record_name(b->name, "B");
  int h = add_free_wire(g, 0.1, 0.85, 0.5, 0.85, "@another_wire_type_with_a_long_name");
  set_ge_name(g, h, "the_name_of_a_wire");
  add_free_wire(g, 0.75, 0.5, 0.75, 0.9, "@a_vertical_width_text_reaching_right");
  int c = add_connector(top, DIR_WEST, 0.2, GN_BORDER_IN, "in");
  add_wire_from(g, c, DIR_EAST, 0.1, "4");
  int d = add_connector(top, DIR_EAST, 0.2, GN_BORDER_OUT, "out");
  int e = add_wire_from(g, d, DIR_WEST, 0.1, "1");
  g->nodes[g->edges[e].from].flags |= GN_END_SQUARE;
  add_node(g, 0.05, 0.95, GN_COMMENT, "a comment long enough to run over several parts of the canvas");
  add_node(g, 0.55, 0.15, GN_EQUATION, "@a_rather_long_wire_type[12,34] = @another_wire_type_with_a_long_name");
  return top;
}

// The parts of a canvas of this size that the test draws again one by one:
// small tiles, and single columns and rows, so that an item drawn too
// narrowly on any side misses a part that its shapes or texts reach.
std::vector<std::vector<XRectangle>> parts_of(int width, int height) {
  auto rect = [](int x, int y, int w, int h) {
    return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                      static_cast<unsigned short>(h)};
  };
  std::vector<XRectangle> tiles, columns, rows;
  const int tile = 12;
  for (int y = 0; y < height; y += tile)
    for (int x = 0; x < width; x += tile) tiles.push_back(rect(x, y, tile, tile));
  for (int x = 0; x < width; x++) columns.push_back(rect(x, 0, 1, height));
  for (int y = 0; y < height; y++) rows.push_back(rect(0, y, width, 1));
  return {tiles, columns, rows};
}

// Every part of the canvas drawn again on its own gives back the picture of
// the full redraw: nothing that reaches into a part from beside it is left
// out. With the wire names shown and without.
TEST_F(RepaintPart, EveryPartDrawnAgainIsWhatTheFullRedrawDrawsThere) {
  // The libraries know the instance's cell.
  UpdateHashTbl("A", LIB_DAG, HASH_INSERT);
  UpdateHashTbl("inv", LIB_CELL, HASH_INSERT);
  for (int names : {0, 1}) {
    SCOPED_TRACE(names ? "wire names shown" : "no wire names");
    show_wire_names = names;
    Treenode *top = far_reaching_schematic();
    set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
    redraw_schematic(top, REDRAW_CLEAR);
    canvas_gestures::Image full = canvas_image();
    ASSERT_FALSE(full.pixels.empty());
    const char *kinds[] = {"tiles", "columns", "rows"};
    int k = 0;
    for (const std::vector<XRectangle> &parts : parts_of(full.width, full.height)) {
      SCOPED_TRACE(kinds[k++]);
      for (const XRectangle &part : parts) repaint_canvas(draw_area_w, top, {part});
      EXPECT_EQ(difference(canvas_image(), full), "");
    }
  }
}

// A coordinate that is no number (no file holds one, but an edit of a far
// coordinate may make one) maps to pixel 0, and the repaint finds the item
// everywhere its drawing may lie, whichever end of it holds that
// coordinate: drawn again part by part, the canvas is the full redraw.
TEST_F(RepaintPart, AnItemWithACoordinateThatIsNoNumberIsDrawnAgainWhereverItLies) {
  Treenode *top = create_schematic("nan");
  Graph *g = top->graph;
  int a = add_free_wire(g, 0.3, 0.4, 0.6, 0.4, "4");
  g->nodes[g->edges[a].to].x = std::nan("");  // drawn from x = 0.3 to pixel 0
  int b = add_free_wire(g, 0.3, 0.6, 0.6, 0.6, "4");
  g->nodes[g->edges[b].from].x = std::nan("");  // from pixel 0 to x = 0.6
  Instance *box = add_box(top, nullptr, 0.2, 0.7, 0.3, 0.8);
  g->nodes[box->nw_node].x = std::nan("");  // from pixel 0 to x = 0.3
  set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
  redraw_schematic(top, REDRAW_CLEAR);
  canvas_gestures::Image full = canvas_image();
  ASSERT_FALSE(full.pixels.empty());
  const std::vector<XRectangle> tiles = parts_of(full.width, full.height)[0];
  for (const XRectangle &part : tiles) repaint_canvas(draw_area_w, top, {part});
  EXPECT_EQ(difference(canvas_image(), full), "");
}

// The highlight moved from one instance to another draws again only what
// lies there: an instance of a cell that no library holds, far from both,
// is neither drawn nor looked up (a full redraw prints its line each time).
TEST_F(RepaintPart, AHighlightMovedLooksUpNothingOfTheItemsFarFromIt) {
  // The libraries know inv as a basic cell, and no cell ghost.
  UpdateHashTbl("inv", LIB_CELL, HASH_INSERT);
  UpdateHashTbl("buf", LIB_DAG, HASH_INSERT);
  Treenode *top = create_schematic("lookups");
  const Pin out_pin[] = {{DIR_EAST, 0.5, GN_PIN_OUT, "y"}}, in_pin[] = {{DIR_WEST, 0.5, GN_PIN_IN, "a"}};
  Instance *a = add_instance(top, nullptr, 0.1, 0.1, 0.2, 0.2, out_pin, 1);
  copy_record_name(a->name, "inv");
  Instance *b = add_instance(top, nullptr, 0.1, 0.4, 0.2, 0.5, out_pin, 1);
  copy_record_name(b->name, "inv");
  Instance *ghost = add_instance(top, nullptr, 0.7, 0.8, 0.8, 0.9, in_pin, 1);
  copy_record_name(ghost->name, "ghost");
  set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
  std::string printed;
  {
    harness::Capture out;
    redraw_schematic(top, REDRAW_CLEAR);
    harness::settle();
    printed = out.text();
  }
  EXPECT_EQ(printed, "Get Instance Type: No Matching Dag File found for ghost\n");
  canvas_gestures::Image before = canvas_image();
  TrackView view = canvas_track_view(draw_area_w);
  {
    harness::Capture out;
    follow_instance(view, px(0.15), py(0.15), nullptr, nullptr);
    follow_instance(view, px(0.15), py(0.45), nullptr, nullptr);
    take_highlight_off();
    harness::settle();
    printed = out.text();
  }
  EXPECT_EQ(printed, "");
  EXPECT_EQ(difference(canvas_image(), before), "");
  cur_instance = nullptr;
}

}  // namespace
