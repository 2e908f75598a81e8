// World to pixel mapping, the drawable-size cache and the 16-bit plane X
// draws in, without a display: every drawable used here is entered in the
// cache first, so the mapping never asks a server.
#include <gtest/gtest.h>

#include "ui/draw/draw_rules.h"
#include "ui/draw/graphics.h"

#include <cmath>
#include <limits>
#include <sstream>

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

// X draws in 16-bit coordinates, on a plane within them. A line is clipped
// to the plane along its own line, worked out before the pixels saturate:
// an end on the plane keeps its pixel, an end beyond it moves to where the
// line enters or leaves the plane (within a pixel), also when both ends lie
// beyond it, and a line wholly beyond the plane is left out.
TEST(DrawingPlane, LinesAreClippedAlongTheirLineOrLeftOut) {
  PixelMapping m;
  m.sx = m.sy = reduced_size(777);  // 761: world 0.5 is pixel 388
  const int L = PLANE_LIMIT, mid = 388;
  // The world x and y of the plane's east and south edges, and of its west
  // and north ones.
  const double hi = (L - 0.01 * m.sx) / m.sx, lo = (-L - 0.01 * m.sx) / m.sx;
  const double inf = std::numeric_limits<double>::infinity();
  struct LineCase {
    double x1, y1, x2, y2;
    bool drawn;
    int px1, py1, px2, py2;
  };
  const LineCase cases[] = {
      {0.1, 0.2, 0.3, 0.2, true, m.x(0.1), m.y(0.2), m.x(0.3), m.y(0.2)},
      {0.5, 0.5, 1e300, 0.5, true, mid, mid, L, mid},
      {-1e300, 0.5, 0.5, 0.5, true, -L, mid, mid, mid},
      {-1e300, 0.5, 1e300, 0.5, true, -L, mid, L, mid},
      // Down to a point within 1e-300 of the vertical: straight down.
      {0.75, 0.5, 1.0, 1e300, true, m.x(0.75), mid, m.x(0.75), L},
      // Twice as far down as across, and three times as far across as
      // down with both ends saturating the pixels.
      {0.5, 0.5, 1e300, 2e300, true, mid, mid, mid + (L - mid) / 2, L},
      {0.5, 0.5, 3e7, 1e7, true, mid, mid, L, mid + (L - mid) / 3},
      // Both ends beyond the plane, one just beyond it and the other very
      // far: the part drawn is where the true line crosses the plane, each
      // way round, straight across and slanted (y = 0.5 + (45 - x) / 2).
      {45, 0.5, -1e300, 0.5, true, L, mid, -L, mid},
      {-1e300, 0.5, 45, 0.5, true, -L, mid, L, mid},
      {45, 0.5, -2e300, 1e300, true, L, m.y(0.5 + (45 - hi) / 2), m.x(45 - 2 * (hi - 0.5)), L},
      {45, 0.5, -2e17, 1e17, true, L, m.y(0.5 + (45 - hi) / 2), m.x(45 - 2 * (hi - 0.5)), L},
      {-2e300, 1e300, 45, 0.5, true, m.x(45 - 2 * (hi - 0.5)), L, L, m.y(0.5 + (45 - hi) / 2)},
      // Both ends far on the diagonal y = x, which crosses the plane from
      // corner to corner, however far the nearer end is.
      {-1e15, -1e15, 1e15, 1e15, true, -L, -L, L, L},
      {-1e18, -1e18, 1e18, 1e18, true, -L, -L, L, L},
      {-1e18, -1e18, 1e300, 1e300, true, -L, -L, L, L},
      // Both ends far on y = x / 3, through the origin, where the difference
      // of the ends is no double: the crossings still lie on the line.
      {-3e18, -1e18, 3000000000000999, 1000000000000333, true, -L, m.y(lo / 3), L, m.y(hi / 3)},
      // Both ends far, 16 (one unit in the last place) off the diagonal at
      // one end: the line y = x + 8 - 8e-17 * x, whose constant the ends'
      // rounded products would move by some 1,700 pixels.
      {1e17, 1e17, -1e17, -1e17 + 16, true, m.x(hi - 8), L, -L, m.y(lo + 8)},
      // Infinite ends: the line straight across, and the diagonal from
      // corner to corner.
      {-inf, 0.5, inf, 0.5, true, -L, mid, L, mid},
      {-inf, -inf, inf, inf, true, -L, -L, L, L},
      // An end that is no number lies at pixel 0, as the mapping draws it.
      {std::nan(""), 0.5, 1e300, 0.5, true, 0, mid, L, mid},
      // Wholly beyond one edge, and beyond two edges past a corner.
      {1e300, 0.3, 1e300, 0.7, false, 0, 0, 0, 0},
      {60, 0.1, 1e300, 0.2, false, 0, 0, 0, 0},
      {0.1, -1e300, 0.9, -1e7, false, 0, 0, 0, 0},
      {-1e300, 60, -60, 1e300, false, 0, 0, 0, 0},
  };
  for (const LineCase &c : cases) {
    std::ostringstream line;
    line.precision(16);  // every digit of the far ends
    line << "the line from " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    SCOPED_TRACE(line.str());
    XSegment s{};
    ASSERT_EQ(clip_to_plane(m, c.x1, c.y1, c.x2, c.y2, &s), c.drawn);
    if (!c.drawn) continue;
    EXPECT_NEAR(s.x1, c.px1, 1);
    EXPECT_NEAR(s.y1, c.py1, 1);
    EXPECT_NEAR(s.x2, c.px2, 1);
    EXPECT_NEAR(s.y2, c.py2, 1);
    EXPECT_TRUE(on_plane(s.x1, s.y1) && on_plane(s.x2, s.y2));
  }
  // Ends on the plane keep their pixels exactly.
  XSegment s{};
  ASSERT_TRUE(clip_to_plane(m, 0.75, 0.5, 1.0, 1e300, &s));
  EXPECT_EQ(s.x1, m.x(0.75));
  EXPECT_EQ(s.y1, mid);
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
