// The symbol view in "info_area" (200 x 149 pixels in the test screen): the
// box, its outline, the name, the output arrow and the frame's connectors,
// checked pixel by pixel.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "ui/program/current_design.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/draw/symbol_view.h"

#include <string>

namespace {

using harness::count_pixels_in;
using harness::named_rgb;
using harness::pixel_rgb;

const harness::Rgb kWhite{255, 255, 255};
const harness::Rgb kBlack{0, 0, 0};

class SymbolView : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::start_editor();
    ASSERT_EQ(harness::width(info_area_w), 200);
    ASSERT_EQ(harness::height(info_area_w), 149);
  }
  // Makes dag current and redraws, as a load does.
  static void show(Treenode *dag) {
    set_current_design(dag, LOADED_SCHEMATIC, CB_NONE);
    redraw_schematic(current_dag, REDRAW_CLEAR);
    harness::settle();
  }
};

// The empty unnamed schematic of start-up. With W 200 and H 149: box
// (15, 7, 120, 134), output line (150, 74) to (185, 74), arrowhead (189, 69),
// (198, 74), (189, 79).
TEST_F(SymbolView, ShowsTheBoxTheNameAndTheArrow) {
  harness::settle();
  const harness::Rgb red = named_rgb("red"), grey = named_rgb("dark slate grey");
  // The box and its double outline.
  EXPECT_EQ(pixel_rgb(info_area_w, 14, 70), kBlack);
  for (int x : {15, 16, 134, 135}) EXPECT_EQ(pixel_rgb(info_area_w, x, 70), red) << x;
  for (int y : {7, 8, 140, 141}) EXPECT_EQ(pixel_rgb(info_area_w, 70, y), red) << y;
  EXPECT_EQ(pixel_rgb(info_area_w, 136, 70), kBlack);
  EXPECT_EQ(pixel_rgb(info_area_w, 70, 142), kBlack);
  EXPECT_EQ(pixel_rgb(info_area_w, 17, 9), grey);
  EXPECT_EQ(pixel_rgb(info_area_w, 133, 139), grey);
  // "No Name", white and inside the box.
  EXPECT_GT(count_pixels_in(info_area_w, 17, 9, 117, 131, kWhite), 20);
  EXPECT_EQ(count_pixels_in(info_area_w, 0, 0, 15, 149, kWhite), 0);
  // The output line, three pixels wide, ends exactly at its two points.
  for (int y : {73, 74, 75}) {
    EXPECT_EQ(pixel_rgb(info_area_w, 150, y), kWhite) << y;
    EXPECT_EQ(pixel_rgb(info_area_w, 184, y), kWhite) << y;
  }
  EXPECT_EQ(pixel_rgb(info_area_w, 149, 74), kBlack);
  EXPECT_EQ(pixel_rgb(info_area_w, 186, 74), kBlack);
  EXPECT_EQ(pixel_rgb(info_area_w, 160, 77), kBlack);
  // The sign above the line.
  EXPECT_GT(count_pixels_in(info_area_w, 150, 50, 36, 22, kWhite), 5);
  // The arrowhead.
  EXPECT_EQ(pixel_rgb(info_area_w, 190, 74), kWhite);
  EXPECT_EQ(pixel_rgb(info_area_w, 190, 70), kWhite);
  EXPECT_EQ(pixel_rgb(info_area_w, 196, 74), kWhite);
  EXPECT_EQ(pixel_rgb(info_area_w, 188, 74), kBlack);
  EXPECT_EQ(pixel_rgb(info_area_w, 195, 69), kBlack);
}

// Connectors on each side, coloured by kind, labelled with the width of
// their wire where they have one.
TEST_F(SymbolView, ConnectorsAreDotsOnTheOutline) {
  Treenode *cell = create_schematic("cell");
  Graph *g = cell->graph;
  int east = add_connector(cell, DIR_EAST, 0.25, GN_BORDER_IN);   // at (135, 40)
  int north = add_connector(cell, DIR_NORTH, 0.5, GN_BORDER_OUT);  // at (75, 7)
  add_connector(cell, DIR_SOUTH, 0.25, 0x2000);                    // kind 8, at (45, 141)
  int west = add_connector(cell, DIR_WEST, 0.75, GN_BORDER_WIRE_END);  // at (15, 107)
  add_wire_from(g, east, DIR_WEST, 0.2, "8");
  add_wire_from(g, north, DIR_SOUTH, 0.2, "16");
  add_wire_from(g, west, DIR_EAST, 0.2, "2");
  show(cell);

  // The 5 x 5 dot from (bx - 3, by - 3) has its middle at (bx - 1, by - 1).
  EXPECT_EQ(pixel_rgb(info_area_w, 134, 39), named_rgb("green"));
  EXPECT_EQ(pixel_rgb(info_area_w, 74, 6), named_rgb("green"));
  EXPECT_EQ(pixel_rgb(info_area_w, 44, 140), named_rgb("blue"));
  EXPECT_EQ(pixel_rgb(info_area_w, 14, 106), named_rgb("yellow"));

  // Labels: east and north beside the dot, above; west to its left; the
  // south connector has no wire and no label.
  const int ascent = font_small->ascent;
  EXPECT_GT(count_pixels_in(info_area_w, 137, 38 - ascent, 10, ascent + 1, kWhite), 0);
  EXPECT_GT(count_pixels_in(info_area_w, 77, 5 - ascent, 14, ascent + 1, kWhite), 0);
  EXPECT_GT(count_pixels_in(info_area_w, 0, 105 - ascent, 13, ascent + 1, kWhite), 0);
  EXPECT_EQ(count_pixels_in(info_area_w, 47, 143, 20, 6, kWhite), 0);
}

// A file may put the frame's east side, and a connector on it, as far out
// as 1e300: the connector lies far right of the view, and no dot of it
// wraps around the 16-bit plane into the view.
TEST_F(SymbolView, AConnectorFarOutDrawsNothingInTheView) {
  Treenode *cell = create_schematic("cell");
  Graph *g = cell->graph;
  int east = add_connector(cell, DIR_EAST, 0.25, GN_BORDER_IN);
  add_connector(cell, DIR_WEST, 0.25, GN_BORDER_IN);  // at (15, 40)
  for (int n : {1, 2, east}) g->nodes[n].x = 1e300;
  show(cell);
  const harness::Rgb green = named_rgb("green");
  EXPECT_EQ(pixel_rgb(info_area_w, 14, 39), green);  // the west one
  EXPECT_EQ(count_pixels_in(info_area_w, 0, 0, 200, 149, green), count_pixels_in(info_area_w, 10, 35, 9, 9, green));
}

TEST_F(SymbolView, ANameTooWideForEveryFontOverflowsTheBox) {
  show(create_schematic(std::string(70, 'W').c_str()));
  EXPECT_GT(count_pixels_in(info_area_w, 0, 0, 14, 149, kWhite), 0);
  EXPECT_GT(count_pixels_in(info_area_w, 136, 60, 13, 30, kWhite), 0);
}

// Nothing is drawn, and nothing cleared, without a design.
TEST_F(SymbolView, WithoutADesignTheViewStaysAsItIs) {
  harness::settle();
  Display *dpy = XtDisplay(info_area_w);
  GC gc = XCreateGC(dpy, XtWindow(info_area_w), 0, nullptr);
  XSetForeground(dpy, gc, color_blue.pixel);
  XFillRectangle(dpy, XtWindow(info_area_w), gc, 0, 0, 200, 149);
  XFreeGC(dpy, gc);
  Treenode *none = nullptr;
  draw_symbol_view_cb(info_area_w, &none, nullptr);
  EXPECT_EQ(count_pixels_in(info_area_w, 0, 0, 200, 149, named_rgb("blue")), 200 * 149);
}

}  // namespace
