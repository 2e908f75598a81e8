// Wire entry in the real X server: the XOR marker of a pick and the preview
// of the routes, drawn on a schematic like the canvas shows it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/current_schematic.h"
#include "tests/ui/harness.h"
#include "ui/graphics.h"
#include "ui/point_picking.h"
#include "ui/program.h"
#include "ui/redraw.h"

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
  PickPtr p = pick_point(0.5, 0.5, nullptr);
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
    PickPtr p = pick_point(0.5, y, nullptr);
    draw_pick_marker(c.pm, p.get());
    EXPECT_FALSE(c.pixels() == before);
    draw_pick_marker(c.pm, p.get());
    EXPECT_TRUE(c.pixels() == before);
  }
}

}  // namespace
