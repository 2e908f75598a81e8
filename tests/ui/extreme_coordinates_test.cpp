// A cell file may hold any finite coordinate, however far from the frame:
// the editor draws such a cell, highlights its items as the pointer moves
// over them and takes the highlights off again without leaving the range of
// its integers, and the canvas then shows what "Views" > "Redraw" draws.
// One row per odd item: a wire end or an instance's east or west side at
// +-1e7 or +-1e300, in the fitted view and at the greatest zoom, and a pin
// off the outline of its instance. Under the sanitizer build any overflow
// ends the test. A wire to a far point is drawn along its true line, and
// at the greatest zoom what lies at the far sides of the canvas is drawn.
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
#include "ui/modes/wire_entry.h"
#include "ui/program/program.h"

#include <X11/Xlib.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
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

// Zoom In into a small band around the canvas pixel (x, y): the canvas
// grows to its greatest size with that pixel in the middle of the view.
void zoom_in_around(int x, int y) {
  choose("Views,Zoom In");
  pointer_outside();
  harness::move_pointer(draw_area_w, x - 4, y - 4);
  harness::click(draw_area_w, x - 4, y - 4);
  harness::move_pointer(draw_area_w, x + 4, y + 4);
  harness::click(draw_area_w, x + 4, y + 4);
  harness::click(draw_area_w, x + 4, y + 4, 2);
  ASSERT_EQ(std::max(harness::width(draw_area_w), harness::height(draw_area_w)), CANVAS_SIDE_MAX);
}

// The same around the middle of the cell.
void zoom_in_all_the_way() { zoom_in_around(px(MID_X), py(MID_Y)); }

// The scroll bars dragged so that the canvas pixel (x, y) comes to the
// middle of the view, or as near to it as they go.
void scroll_to_show(int x, int y) {
  const std::pair<const char *, int> bars[] = {{XmNhorizontalScrollBar, x}, {XmNverticalScrollBar, y}};
  for (auto [name, at] : bars) {
    Widget bar = harness::resource<Widget>(work_area_w, name);
    int least = 0, most = 0, slider = 0, step = 0, page = 0;
    XtVaGetValues(bar, XmNminimum, &least, XmNmaximum, &most, XmNsliderSize, &slider, XmNincrement, &step,
                  XmNpageIncrement, &page, nullptr);
    XmScrollBarSetValues(bar, std::clamp(at - slider / 2, least, most - slider), slider, step, page, True);
  }
  harness::settle();
}

// "Fit in Window", then "Scale by 2" until the canvas grows no more: the
// greatest canvas that the view allows.
void scale_to_greatest() {
  choose("Views,Fit in Window");
  for (int i = 0; i < 16; ++i) {
    Dimension w = harness::width(draw_area_w), h = harness::height(draw_area_w);
    choose("Views,Scale by 2");
    if (harness::width(draw_area_w) == w && harness::height(draw_area_w) == h) break;
  }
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

// The editor, running on a copy of the sample library.
void start_on_library_copy() {
  const TempDir &library = sample_library_copy();
  setenv("DAGDIR", (library / "dags").c_str(), 1);
  setenv("CELLDIR", (library / "cells").c_str(), 1);
  if (toplevel == nullptr) harness::start_editor();
}

class ExtremeCoordinates : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override { start_on_library_copy(); }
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

// ---- lines to far points --------------------------------------------------------

// A wire from a point to a far one is drawn along its own line, however far
// that end lies: within the canvas the wire colours only pixels within its
// half width and one pixel's diagonal of the true line (its ends are
// pixels), and it colours them wherever the true line crosses the view.
// Each row is a cell with the frame and one wire of width 1 between the
// two points, in one view.
enum LineView {
  FITTED,
  AROUND_START,  // the greatest zoom, the start in the middle of the view
  FAR_CORNER,    // the greatest zoom scrolled to the south-east corner
};

struct LineRow {
  const char *name;
  double x1, y1;  // the start
  double x2, y2;  // the end, far from the start
  LineView view;
  bool seen;  // whether the line crosses the view
};

void PrintTo(const LineRow &r, std::ostream *os) { *os << r.name; }

void write_line_cell(const LineRow &row) {
  Treenode *top = create_schematic(row.name);
  Graph *g = top->graph;
  int e = add_free_wire(g, row.x1, row.y1, row.x1, row.y1 + 0.05);
  GraphNode &far = g->nodes[g->edges[e].to];
  far.x = row.x2, far.y = row.y2;
  int written = 0;
  {
    harness::Capture out;
    written = write_dag(top, WRITE_SCHEMATIC);
  }
  free_dag(top);
  ASSERT_EQ(written, 0);
}

void show_view(const LineRow &row) {
  switch (row.view) {
    case FITTED: break;
    case AROUND_START: zoom_in_around(px(row.x1), py(row.y1)); break;
    case FAR_CORNER:
      scale_to_greatest();
      scroll_to_show(harness::width(draw_area_w), harness::height(draw_area_w));
      break;
  }
}

// The true line through a row's ends in canvas pixels, on the reduced sizes
// sx and sy: a * x + b * y = c with a^2 + b^2 = 1. From the world line's own
// form dy * x - dx * y = x1 * y2 - y1 * x2 through both ends, its constant
// a difference of products without their rounding (fma): measured from an
// end, a line whose ends are both far would cancel. The ends are scaled by a
// power of two below their largest coordinate, so that no product overflows.
struct PixelLine {
  double a, b, c;
};
PixelLine true_line(const LineRow &row, double sx, double sy) {
  int exponent = 0;
  std::frexp(std::max({std::fabs(row.x1), std::fabs(row.y1), std::fabs(row.x2), std::fabs(row.y2)}), &exponent);
  const double scale = std::ldexp(1.0, -exponent - 1);
  const double x1 = row.x1 * scale, y1 = row.y1 * scale;  // below 1/2
  const double dx = row.x2 * scale - x1, dy = row.y2 * scale - y1;
  const double w = y1 * row.x2;
  const double c = std::fma(x1, row.y2, -w) + std::fma(-y1, row.x2, w);
  // A world x is (pixel - 0.01 * sx) / sx.
  const double a = dy / sx, b = -dx / sy, norm = std::hypot(a, b);
  return {a / norm, b / norm, (c + a * (0.01 * sx) + b * (0.01 * sy)) / norm};
}

void expect_drawn_along_true_line(const LineRow &row) {
  Image im = canvas_image();
  ASSERT_FALSE(im.pixels.empty());
  // The ends in canvas pixels, the mapping without truncation or saturation
  // (ends up to about 1e305).
  const double sx = reduced_size(harness::width(draw_area_w)), sy = reduced_size(harness::height(draw_area_w));
  const double start_x = row.x1 * sx + 0.01 * sx, start_y = row.y1 * sy + 0.01 * sy;
  const double end_x = row.x2 * sx + 0.01 * sx, end_y = row.y2 * sy + 0.01 * sy;
  // Where a point lies along the line is measured from the nearer end (a):
  // from a far one, every point of the line would round to that end. How
  // far it lies across the line is measured on the true line itself.
  const bool start_nearer = std::max(std::fabs(start_x), std::fabs(start_y)) <=
                            std::max(std::fabs(end_x), std::fabs(end_y));
  const double ax = start_nearer ? start_x : end_x, ay = start_nearer ? start_y : end_y;
  const double bx = start_nearer ? end_x : start_x, by = start_nearer ? end_y : start_y;
  const double len = std::hypot(bx - ax, by - ay), ux = (bx - ax) / len, uy = (by - ay) / len;
  const PixelLine line = true_line(row, sx, sy);
  auto distance = [&](double x, double y) {
    double along = (x - ax) * ux + (y - ay) * uy;
    if (along < 0) return std::hypot(x - ax, y - ay);
    if (along > len) return std::hypot(x - bx, y - by);
    return std::fabs(line.a * x + line.b * y - line.c);
  };
  const double reach = 1 + std::sqrt(2.0) + 1e-6;
  // The junction dot at the start lies around it.
  auto at_start = [&](double x, double y, double r) {
    return std::fabs(x - start_x) <= r && std::fabs(y - start_y) <= r;
  };
  auto yellow = [&](int x, int y) {
    return im.pixels[static_cast<size_t>(y - im.y) * static_cast<size_t>(im.width) + static_cast<size_t>(x - im.x)] ==
           color_yellow.pixel;
  };

  long off_line = 0;
  std::ostringstream where;
  for (int y = im.y; y < im.y + im.height; ++y)
    for (int x = im.x; x < im.x + im.width; ++x)
      if (yellow(x, y) && !at_start(x, y, 5) && distance(x, y) > reach && off_line++ < 6)
        where << " (" << x << "," << y << ") " << distance(x, y) << " away;";
  EXPECT_EQ(off_line, 0) << "pixels of the wire off its line:" << where.str();

  // Along the true line, one pixel step at a time along its longer
  // direction, as far as it lies in the view (3 pixels inside its sides).
  const bool steep = std::fabs(line.a) >= std::fabs(line.b);
  const int first = steep ? im.y : im.x, end = first + (steep ? im.height : im.width);
  long steps = 0, missed = 0;
  std::ostringstream gaps;
  for (int k = first; k < end; ++k) {
    double along = steep ? (k - ay) / (by - ay) : (k - ax) / (bx - ax);
    if (!(along >= 0 && along <= 1)) continue;
    double across = steep ? (line.c - line.b * k) / line.a : (line.c - line.a * k) / line.b;
    double x = steep ? across : k, y = steep ? k : across;
    if (x < im.x + 3 || x > im.x + im.width - 4 || y < im.y + 3 || y > im.y + im.height - 4) continue;
    if (at_start(x, y, 6)) continue;
    ++steps;
    bool found = false;
    for (int d = static_cast<int>(across - reach) - 1; d <= static_cast<int>(across + reach) + 1 && !found; ++d) {
      int px = steep ? d : k, py = steep ? k : d;
      found = px >= im.x && px < im.x + im.width && py >= im.y && py < im.y + im.height && yellow(px, py) &&
              distance(px, py) <= reach;
    }
    if (!found && missed++ < 6) gaps << " (" << x << "," << y << ")";
  }
  EXPECT_EQ(missed, 0) << "the true line is not drawn at" << gaps.str();
  if (row.seen)
    EXPECT_GT(steps, 40) << "the line crosses too little of the view";
  else
    EXPECT_EQ(steps, 0) << "the line is said to miss the view";
}

class FarLines : public ::testing::TestWithParam<LineRow> {
 protected:
  void SetUp() override { start_on_library_copy(); }
};

TEST_P(FarLines, AreDrawnAlongTheirTrueLine) {
  const LineRow &row = GetParam();
  write_line_cell(row);
  pointer_outside();
  harness::show_schematic(row.name);
  show_view(row);
  expect_drawn_along_true_line(row);
  expect_as_redrawn("the first drawing");
}

const LineRow line_rows[] = {
    // From a pin's place straight down to within 1e-300 of the vertical.
    // Fitted, the line also passes with its pixels clamped to 16 bits: the
    // row guards against a far pixel cast into them, which wraps onto the
    // canvas.
    {"down_to_1e300", 0.75, 0.5, 1.0, 1e300, FITTED, true},
    {"down_to_1e300_zoomed", 0.75, 0.5, 1.0, 1e300, AROUND_START, true},
    {"down_to_1e300_far_corner", 0.99, 0.99, 1.1, 1e300, FAR_CORNER, true},
    // Slanted: twice as far in one direction as in the other.
    {"slant_to_1e300", 0.5, 0.5, 1e300, 2e300, FITTED, true},
    {"slant_to_1e300_far_corner", 0.99, 0.99, 2e300, 1e300, FAR_CORNER, true},
    {"slant_north_west_zoomed", 0.4, 0.6, -2e300, -1e300, AROUND_START, true},
    // Ends that saturate the pixels at different distances.
    {"slant_to_1e7_zoomed", 0.5, 0.5, 3e7, 1e7, AROUND_START, true},
    // Both ends far, the line across the canvas at y = 0.525.
    {"across_from_far_to_far", -1e300, 0.5, 3e300, 0.6, FITTED, true},
    // Both ends beyond the plane, one near it and one very far, each way
    // round: across the canvas at y = 0.9, and slanted down to the west.
    {"near_east_to_far_west", 100, 0.9, -1e300, 0.9, FITTED, true},
    {"far_west_to_near_east", -1e300, 0.9, 100, 0.9, FITTED, true},
    {"slant_near_east_to_far_south_west", 100, -49.55, -2e300, 1e300, FITTED, true},
    {"slant_far_south_west_to_near_east", -2e300, 1e300, 100, -49.55, FITTED, true},
    // Both ends far, the nearer one too: the diagonal y = x across the
    // canvas, at 1e18 to either side, from 1e18 to 1e300, and at 1e15 to
    // either side at the greatest zoom.
    {"diagonal_far_to_far_1e18", -1e18, -1e18, 1e18, 1e18, FITTED, true},
    {"diagonal_far_1e18_to_far_1e300", -1e18, -1e18, 1e300, 1e300, FITTED, true},
    {"diagonal_far_to_far_1e15_far_corner", -1e15, -1e15, 1e15, 1e15, FAR_CORNER, true},
    // y = x / 3 from the north-west corner of the frame, between far ends
    // whose difference is no double.
    {"slant_far_to_far_inexact_difference", -3e18, -1e18, 3000000000000999, 1000000000000333, FITTED, true},
    // Both ends far, one unit in the last place off the diagonal at one
    // end: y = x + 0.5 across the canvas, which the rounded products of
    // the ends would draw some 70 pixels off.
    {"diagonal_far_to_far_one_unit_off", 6e15, 6e15, -6e15, -6e15 + 1, FITTED, true},
    // Wholly beyond the east edge of the plane: nothing of it is drawn. It
    // guards, as down_to_1e300 does, against pixels wrapped onto the canvas.
    {"wholly_beyond_east", 1e300, 0.3, 1e300, 0.7, FITTED, false},
};

INSTANTIATE_TEST_SUITE_P(Cells, FarLines, ::testing::ValuesIn(line_rows),
                         [](const ::testing::TestParamInfo<LineRow> &p) { return p.param.name; });

// ---- the greatest zoom --------------------------------------------------------------

// and2 at the greatest zoom with its output connector in view: where the
// output wire meets the east frame line the connector shows its dot and
// its output triangle, a note typed beside it shows, and Enter Wire's
// marker shows where the pointer picks the connector.
TEST(GreatestZoom, TheEastFrameLineShowsWhatLiesOnIt) {
  start_on_library_copy();
  harness::show_schematic("and2");
  scale_to_greatest();
  const int x = px(1.0), y = py(0.5);  // the connector e
  scroll_to_show(harness::width(draw_area_w), y);
  Image im = canvas_image();
  ASSERT_TRUE(im.x <= x - 40 && x + 40 < im.x + im.width && im.y <= y - 40 && y + 40 < im.y + im.height)
      << "the connector at (" << x << "," << y << ") is out of view";
  auto at = [&](int px, int py) {
    return im.pixels[static_cast<size_t>(py - im.y) * static_cast<size_t>(im.width) + static_cast<size_t>(px - im.x)];
  };
  // The dot: the rows of its circle above and below the wire's line, left
  // of the frame line.
  EXPECT_EQ(at(x - 3, y - 2), color_yellow.pixel);
  EXPECT_EQ(at(x - 2, y + 2), color_yellow.pixel);
  // The output triangle, from 12 to 4 pixels inside the east side.
  EXPECT_EQ(at(x - 10, y + 2), color_grey.pixel);
  EXPECT_EQ(at(x - 10, y - 2), color_grey.pixel);

  // A note typed just east of the frame line, below the wire.
  const double nx = 1.0 + 8.0 / reduced_size(harness::width(draw_area_w));
  const double ny = 0.5 + 30.0 / reduced_size(harness::height(draw_area_w));
  choose("Schematic Editor,Enter Comment");
  pointer_outside();
  move_to(nx, ny);
  harness::press_and_answer(draw_area_w, px(nx), py(ny), "prompt_dialog", [](Widget dialog) {
    harness::move_to_bottom_right(XtParent(dialog));
    XmTextFieldSetString(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>("out"));
    harness::click_button(dialog, "OK");
  });
  harness::click(draw_area_w, px(nx), py(ny), 2);
  EXPECT_GT(harness::count_pixels_in(draw_area_w, px(nx), py(ny) - 14, 40, 16, harness::named_rgb("light grey")), 10)
      << "the note at (" << px(nx) << "," << py(ny) << ")";

  // Enter Wire: the pointer on the connector picks it and shows the marker,
  // a cross of XOR white 10 pixels each way.
  choose("Schematic Editor,Enter Wire");
  pointer_outside();
  move_to(1.0, 0.5);
  ASSERT_NE(wire_cur_pick, nullptr);
  const harness::Rgb white{255, 255, 255};
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, px(wire_cur_pick->x) + 7, py(wire_cur_pick->y) + 7), white);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, px(wire_cur_pick->x) + 7, py(wire_cur_pick->y) - 7), white);
  harness::click(draw_area_w, x, y, 2);
}

}  // namespace
