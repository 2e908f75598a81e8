// World to pixel mapping, the drawable-size cache and the 16-bit plane X
// draws in, without a display: every drawable used here is entered in the
// cache first, so the mapping never asks a server.
#include <gtest/gtest.h>

#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"

#include <cmath>
#include <limits>

namespace {

struct MapCase {
  unsigned size;
  double v;
  int pixel;
};

TEST(WorldToPixel, Table) {
  const MapCase cases[] = {
      {777, 0.0, 7},    {777, 0.25, 197}, {777, 0.5, 388}, {777, 1.0, 768},
      {640, 0.0, 6},    {640, 1.0, 633},
      // Outside the frame the mapping goes on linearly; negative results
      // truncate toward zero.
      {777, -0.005, 3}, {777, -0.01, 0},  {777, -0.02, -7}, {777, -0.5, -372},
      {777, 2.0, 1529}, {0, 0.5, 0},      {1, 1.0, 0},
      // Sizes that are multiples of 50: plain doubles give 0.98 * S.
      {1000, 1.0, 989}, {50, 1.0, 49},
  };
  for (const MapCase &c : cases) {
    EXPECT_EQ(world_to_pixel(c.size, c.v), c.pixel) << "size " << c.size << " v " << c.v;
  }
  EXPECT_EQ(reduced_size(777), 761);
  EXPECT_EQ(reduced_size(640), 627);
  EXPECT_EQ(reduced_size(1000), 980);
}

// Any coordinate saturates at PIXEL_LIMIT, far enough inside the range of
// int that the drawing's sums of pixels cannot leave it.
TEST(WorldToPixel, HugeValuesSaturateAtThePixelLimit) {
  const double inf = std::numeric_limits<double>::infinity();
  for (unsigned size : {16u, 777u, 32767u}) {
    EXPECT_EQ(world_to_pixel(size, 1e7), size == 16u ? 150000000 : PIXEL_LIMIT) << size;
    EXPECT_EQ(world_to_pixel(size, 1e300), PIXEL_LIMIT) << size;
    EXPECT_EQ(world_to_pixel(size, std::numeric_limits<double>::max()), PIXEL_LIMIT) << size;
    EXPECT_EQ(world_to_pixel(size, inf), PIXEL_LIMIT) << size;
    EXPECT_EQ(world_to_pixel(size, -1e300), -PIXEL_LIMIT) << size;
    EXPECT_EQ(world_to_pixel(size, -inf), -PIXEL_LIMIT) << size;
    EXPECT_EQ(world_to_pixel(size, std::nan("")), 0) << size;
  }
}

// X draws in 16-bit coordinates: a line with one end beyond the plane is
// clamped to its edge, where an axis-parallel line keeps its part within;
// a line wholly beyond one edge lies off every drawable and is left out
// (clamped, it would show along that edge).
TEST(DrawingPlane, LinesAreClampedOrLeftOut) {
  const int far = PIXEL_LIMIT;
  struct LineCase {
    int x1, y1, x2, y2;
    bool drawn;
    XSegment clamped;
  };
  const LineCase cases[] = {
      {10, 20, 30, 20, true, {10, 20, 30, 20}},
      {10, 20, far, 20, true, {10, 20, 32767, 20}},
      {-far, 20, 10, 20, true, {-32768, 20, 10, 20}},
      {-far, 20, far, 20, true, {-32768, 20, 32767, 20}},
      {40000, 20, far, 20, false, {}},
      {far, 10, far, 500, false, {}},
      {-far, 10, -40000, 500, false, {}},
      {10, far, 500, far, false, {}},
      {10, -far, 10, -far, false, {}},
  };
  for (const LineCase &c : cases) {
    WireShapes s;
    add_edge_line(&s, c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(s.lines.size(), c.drawn ? 1u : 0u) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    if (!c.drawn) continue;
    EXPECT_EQ(s.lines[0].x1, c.clamped.x1);
    EXPECT_EQ(s.lines[0].y1, c.clamped.y1);
    EXPECT_EQ(s.lines[0].x2, c.clamped.x2);
    EXPECT_EQ(s.lines[0].y2, c.clamped.y2);
  }
}

TEST(WorldToPixel, DrawablesUseTheirCachedWidthAndHeight) {
  const Drawable d = 0x7000001;
  set_window_size(d, 777, 640);
  EXPECT_EQ(x_to_pixel(d, 0.25), 197);
  EXPECT_EQ(y_to_pixel(d, 1.0), 633);
  EXPECT_EQ(dx_to_pixels(d, 0.5), 380);  // trunc(0.5 * 761), no margin
  EXPECT_EQ(dy_to_pixels(d, -0.5), -313);
  remove_window_size(d);
}

// A pointer position maps back onto the pixel it was drawn at, for every
// pixel of a canvas and a little beyond, at sizes from tiny to the largest.
TEST(PixelToWorld, IsTheInverseOfTheDrawingMap) {
  for (unsigned size : {16u, 50u, 640u, 777u, 1000u, 4099u, 32767u}) {
    PixelMapping m;
    m.sx = m.sy = reduced_size(size);
    for (int p = -20; p < static_cast<int>(size) + 20; p++) {
      ASSERT_EQ(m.x(m.world_x(p)), p) << "size " << size;
      ASSERT_EQ(m.y(m.world_y(p)), p) << "size " << size;
    }
  }
  // Drawn lines near the east and south sides are found again.
  PixelMapping m;
  m.sx = reduced_size(777);
  EXPECT_NEAR(m.world_x(m.x(1.0)), 1.0, 1.0 / 761);
  EXPECT_NEAR(m.world_x(m.x(0.0)), 0.0, 1.0 / 761);
  EXPECT_EQ(PixelMapping{}.world_x(10), 0.0);  // no geometry
}

TEST(WindowSizeCache, SetGetOverwriteRemove) {
  const Drawable a = 0x7100001, b = 0x7100002;
  unsigned w = 11, h = 12;
  EXPECT_EQ(get_window_size(a, &w, &h), 0);
  EXPECT_EQ(w, 11u);  // untouched on a miss
  EXPECT_EQ(h, 12u);
  set_window_size(a, 100, 200);
  set_window_size(b, 300, 400);
  EXPECT_EQ(window_size_list->window, b);  // newest first
  ASSERT_EQ(get_window_size(a, &w, &h), 1);
  EXPECT_EQ(w, 100u);
  EXPECT_EQ(h, 200u);
  // Overwriting keeps one record per drawable.
  set_window_size(a, 101, 201);
  int records = 0;
  for (WindowSize *r = window_size_list; r != nullptr; r = r->next) records += r->window == a;
  EXPECT_EQ(records, 1);
  ASSERT_EQ(get_window_size(a, &w, &h), 1);
  EXPECT_EQ(w, 101u);
  // A removed drawable is forgotten, also by the lookup of the last hit.
  remove_window_size(a);
  EXPECT_EQ(get_window_size(a, &w, &h), 0);
  ASSERT_EQ(get_window_size(b, &w, &h), 1);
  EXPECT_EQ(h, 400u);
  remove_window_size(b);
  EXPECT_EQ(get_window_size(b, &w, &h), 0);
  remove_window_size(b);  // a second removal is harmless
}

TEST(WindowSizeCache, ManyDrawablesKeepTheirOwnSizes) {
  for (unsigned i = 0; i < 50; ++i) set_window_size(0x7200000 + i, i, 2 * i);
  unsigned w, h;
  for (unsigned i = 0; i < 50; ++i) {
    ASSERT_EQ(get_window_size(0x7200000 + i, &w, &h), 1);
    EXPECT_EQ(w, i);
    EXPECT_EQ(h, 2 * i);
  }
  for (unsigned i = 0; i < 50; ++i) remove_window_size(0x7200000 + i);
  EXPECT_EQ(window_size_list, nullptr);
}

TEST(WindowSizeCache, TheDrawableUsedLastComesFirst) {
  const Drawable canvas = 0x7300000;
  set_window_size(canvas, 900, 700);
  // Many previews drawn into pixmaps, never freed.
  for (unsigned i = 1; i <= 100; ++i) set_window_size(canvas + i, 200, 150);
  unsigned w, h;
  ASSERT_EQ(get_window_size(canvas, &w, &h), 1);
  EXPECT_EQ(window_size_list->window, canvas);
  ASSERT_EQ(get_window_size(canvas + 7, &w, &h), 1);
  EXPECT_EQ(window_size_list->window, canvas + 7);
  EXPECT_EQ(window_size_list->next->window, canvas);
  ASSERT_EQ(get_window_size(canvas, &w, &h), 1);
  EXPECT_EQ(w, 900u);
  int records = 0;
  for (WindowSize *r = window_size_list; r != nullptr; r = r->next) ++records;
  EXPECT_EQ(records, 101);
  for (unsigned i = 0; i <= 100; ++i) remove_window_size(canvas + i);
  EXPECT_EQ(window_size_list, nullptr);
}

}  // namespace
