// A cell file may hold any finite coordinate, however far from the frame:
// the editor draws such a cell, highlights its items as the pointer moves
// over them and takes the highlights off again without leaving the range of
// its integers, and the canvas then shows what "Views" > "Redraw" draws.
// One row per odd item: a wire end or an instance's east or west side at
// +-1e7 or +-1e300, in the fitted view and at the greatest zoom, and a pin
// off the outline of its instance. Under the sanitizer build any overflow
// ends the test.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/canvas_gestures.h"
#include "tests/ui/harness.h"
#include "tests/ui/sample_library.h"
#include "ui/modes/modes.h"
#include "ui/modes/view.h"
#include "ui/program/program.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

namespace {

using namespace canvas_gestures;

enum Odd { WIRE_END, INSTANCE_SIDE, PIN_OFF_OUTLINE };

struct Row {
  const char *name;
  Odd odd;
  // Where the odd wire end or instance side lies (east when positive, west
  // when negative), or the odd pin.
  double value;
  bool greatest_zoom;
};

// The cell: O, an inv from (0.400, 0.400) to (0.406, 0.406) with pins on
// its west, north and east sides; A, an inv from (0.400, 0.410) to (0.406,
// 0.416) with pins west and east; W, a wire of width 4 along y = 0.408 from
// x = 0.396 to 0.410; V, a wire along x = 0.409 from y = 0.386 to 0.430 (or
// at the x of the odd pin, which lies on it); a comment and an equation
// whose texts lie across W. All of it fits into the part of the canvas
// shown at the greatest zoom around its middle.
const double MID_X = 0.403, MID_Y = 0.408;
const double O_X = 0.403, O_Y = 0.403, A_X = 0.403, A_Y = 0.413;
const double W_X = 0.398, W_Y = 0.408, V_Y = 0.398;
double v_x(const Row &row) { return row.odd == PIN_OFF_OUTLINE ? row.value : 0.409; }
const double TEXT_X = 0.401, TEXT_Y = 0.4082;
using Point = std::pair<double, double>;

// The cell of a row, written into the library as a file holds it.
void write_cell(const Row &row) {
  Treenode *top = create_schematic(row.name);
  Graph *g = top->graph;
  const Pin o_pins[] = {
      {DIR_WEST, 0.5, GN_PIN_IN, "a"}, {DIR_NORTH, 0.5, GN_PIN_IN, "n"}, {DIR_EAST, 0.5, GN_PIN_OUT, "y"}};
  int o_pin_nodes[3];
  Instance *o = add_instance(top, nullptr, 0.400, 0.400, 0.406, 0.406, o_pins, 3, o_pin_nodes);
  // The pins of a basic cell carry labels; the odd pin carries none, so
  // that only its dot and triangle lie beside it.
  copy_record_name(o->name, row.odd == PIN_OFF_OUTLINE ? "buf" : "inv");
  const Pin a_pins[] = {{DIR_WEST, 0.5, GN_PIN_IN, "a"}, {DIR_EAST, 0.5, GN_PIN_OUT, "y"}};
  Instance *a = add_instance(top, nullptr, 0.400, 0.410, 0.406, 0.416, a_pins, 2);
  copy_record_name(a->name, "inv");
  int w = add_free_wire(g, 0.396, W_Y, 0.410, W_Y, "4");
  add_free_wire(g, v_x(row), 0.386, v_x(row), 0.430);
  add_node(g, TEXT_X, TEXT_Y, GN_COMMENT, "a note across the wire");
  add_node(g, TEXT_X + 0.003, TEXT_Y - 0.0001, GN_EQUATION, "a = b");
  switch (row.odd) {
    case WIRE_END:
      g->nodes[row.value > 0 ? g->edges[w].to : g->edges[w].from].x = row.value;
      break;
    case INSTANCE_SIDE: {
      // The corners and the pin of that side, as an editor of the file
      // would change them.
      double side = row.value > 0 ? 0.406 : 0.400;
      for (int n = 0; n < g->n_nodes; n++)
        if (g->nodes[n].instance == o && g->nodes[n].x == side) g->nodes[n].x = row.value;
      break;
    }
    case PIN_OFF_OUTLINE:
      g->nodes[o_pin_nodes[1]].x = row.value;  // the north pin east of the box, on V
      break;
  }
  int written = 0;
  {
    harness::Capture out;
    written = write_dag(top, WRITE_SCHEMATIC);
  }
  free_dag(top);
  ASSERT_EQ(written, 0);
}

// Where the pointer goes over the odd item beyond the rest of the cell.
double far_x(const Row &row) { return row.value < 0 ? 0.395 : 0.411; }

// Zoom In into a small band around the middle of the cell: the canvas
// grows to its greatest size with the band in the middle of the view.
void zoom_in_all_the_way() {
  choose("Views,Zoom In");
  int x = px(MID_X), y = py(MID_Y);
  pointer_outside();
  harness::move_pointer(draw_area_w, x - 4, y - 4);
  harness::click(draw_area_w, x - 4, y - 4);
  harness::move_pointer(draw_area_w, x + 4, y + 4);
  harness::click(draw_area_w, x + 4, y + 4);
  harness::click(draw_area_w, x + 4, y + 4, 2);
  ASSERT_EQ(std::max(harness::width(draw_area_w), harness::height(draw_area_w)), CANVAS_SIDE_MAX);
}

// The pointer off every item and the canvas compared with what a redraw
// draws.
void expect_as_redrawn(const char *after) {
  pointer_outside();
  Image shown = canvas_image();
  ASSERT_FALSE(shown.pixels.empty());
  choose("Views,Redraw");
  EXPECT_EQ(difference(shown, canvas_image()), "") << "after " << after;
}

void PrintTo(const Row &r, std::ostream *os) { *os << r.name; }

class ExtremeCoordinates : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    const TempDir &library = sample_library_copy();
    setenv("DAGDIR", (library / "dags").c_str(), 1);
    setenv("CELLDIR", (library / "cells").c_str(), 1);
    if (toplevel == nullptr) harness::start_editor();
  }
  void TearDown() override { leave_editing_mode(); }
};

TEST_P(ExtremeCoordinates, HighlightsLeaveWhatARedrawDraws) {
  const Row &row = GetParam();
  write_cell(row);
  pointer_outside();
  harness::show_schematic(row.name);
  if (row.greatest_zoom) zoom_in_all_the_way();
  expect_as_redrawn("the first drawing");

  // Instances: onto the odd one and off it, onto the other, beyond the
  // rest; the mode left by button 2 on the odd one.
  choose("Schematic Editor,Delete Cell");
  pointer_outside();
  const Point over_instances[] = {{O_X, O_Y}, {A_X, A_Y}, {O_X, O_Y}, {far_x(row), O_Y}, {A_X, A_Y}, {O_X, O_Y}};
  for (auto [x, y] : over_instances) move_to(x, y);
  harness::click(draw_area_w, px(O_X), py(O_Y), 2);
  expect_as_redrawn("Delete Cell's highlights");

  // Wires: the same, the pointer then leaving the canvas.
  choose("Schematic Editor,Delete Wire");
  pointer_outside();
  const Point over_wires[] = {{W_X, W_Y}, {v_x(row), V_Y}, {W_X, W_Y}, {far_x(row), W_Y}, {v_x(row), V_Y}, {W_X, W_Y}};
  for (auto [x, y] : over_wires) move_to(x, y);
  expect_as_redrawn("Delete Wire's highlights");

  // The texts across W: highlighted and taken off, by the pointer leaving
  // and by button 2.
  for (const char *mode : {"Schematic Editor,Delete Comment", "Schematic Editor,Delete Equation"}) {
    choose(mode);
    pointer_outside();
    move_to(TEXT_X, TEXT_Y);
    expect_as_redrawn(mode);
    pointer_outside();
    move_to(TEXT_X, TEXT_Y);
    harness::click(draw_area_w, px(TEXT_X), py(TEXT_Y), 2);
    expect_as_redrawn(mode);
  }
}

const Row rows[] = {
    {"wire_end_east_1e7", WIRE_END, 1e7, false},
    {"wire_end_west_1e7", WIRE_END, -1e7, false},
    {"wire_end_east_1e300", WIRE_END, 1e300, false},
    {"wire_end_west_1e300", WIRE_END, -1e300, false},
    {"instance_east_1e7", INSTANCE_SIDE, 1e7, false},
    {"instance_west_1e7", INSTANCE_SIDE, -1e7, false},
    {"instance_east_1e300", INSTANCE_SIDE, 1e300, false},
    {"instance_west_1e300", INSTANCE_SIDE, -1e300, false},
    {"wire_end_east_1e7_zoomed", WIRE_END, 1e7, true},
    {"wire_end_west_1e7_zoomed", WIRE_END, -1e7, true},
    {"wire_end_east_1e300_zoomed", WIRE_END, 1e300, true},
    {"wire_end_west_1e300_zoomed", WIRE_END, -1e300, true},
    {"instance_east_1e7_zoomed", INSTANCE_SIDE, 1e7, true},
    {"instance_west_1e7_zoomed", INSTANCE_SIDE, -1e7, true},
    {"instance_east_1e300_zoomed", INSTANCE_SIDE, 1e300, true},
    {"instance_west_1e300_zoomed", INSTANCE_SIDE, -1e300, true},
    // The north pin 25 pixels east of the box in the fitted view, and 96
    // at the greatest zoom.
    {"pin_off_outline", PIN_OFF_OUTLINE, 0.431, false},
    {"pin_off_outline_zoomed", PIN_OFF_OUTLINE, 0.409, true},
};

INSTANTIATE_TEST_SUITE_P(Cells, ExtremeCoordinates, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row> &p) { return p.param.name; });

}  // namespace
