// View and zoom in the running editor: the canvas size, the scroll values,
// the canvas position and a corner of the schematic's frame on the screen
// after each zoom command, and the notifications.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/records.h"
#include "db/selector.h"
#include "edit/hierarchy_path.h"
#include "tests/ui/harness.h"
#include "ui/xm/callbacks.h"
#include "ui/program/current_design.h"
#include "ui/draw/graphics.h"
#include "ui/modes/placement.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/view.h"
#include "ui/xm/x_helpers.h"

#include <Xm/ScrolledW.h>
#include <Xm/Xm.h>

#include <functional>
#include <vector>

namespace {

using harness::resource;

std::vector<int> fired;
void record(int list, void *) { fired.push_back(list); }

const harness::Rgb kWhite{255, 255, 255};
const harness::Rgb kBlack{0, 0, 0};

Widget clip_window() { return resource<Widget>(work_area_w, XmNclipWindow); }
int h_value() { return resource<int>(resource<Widget>(work_area_w, XmNhorizontalScrollBar), XmNvalue); }
int v_value() { return resource<int>(resource<Widget>(work_area_w, XmNverticalScrollBar), XmNvalue); }
Position canvas_x() { return resource<Position>(draw_area_w, XmNx); }
Position canvas_y() { return resource<Position>(draw_area_w, XmNy); }

class View : public ::testing::Test {
 protected:
  // The empty schematic of start-up with its frame, in a visible area of
  // 800 x 600: the window shrinks by the difference, the message area keeping
  // its height, and the canvas is fitted to it.
  void SetUp() override {
    harness::start_editor();
    Dimension cw = 0, ch = 0;
    clip_window_size(work_area_w, &cw, &ch);
    XtVaSetValues(XtParent(msg_area_w), XmNskipAdjust, True, nullptr);
    XtVaSetValues(toplevel, XmNwidth, static_cast<Dimension>(harness::width(toplevel) - (cw - 800)), XmNheight,
                  static_cast<Dimension>(harness::height(toplevel) - (ch - 600)), nullptr);
    harness::settle();
    zoom_fit(current_dag);
    harness::settle();
    clip_window_size(work_area_w, &cw, &ch);
    ASSERT_EQ(cw, 800);
    ASSERT_EQ(ch, 600);
    ASSERT_EQ(harness::width(draw_area_w), 800);
    ASSERT_EQ(harness::height(draw_area_w), 600);
    for (int list = 0; list < VORNA_CB_LISTS; ++list) vorna_cb_AddCallback(list, record, nullptr);
    fired.clear();
  }

  // What the Zoom In mode does after its second press.
  static int zoom_in(int x1, int y1, int x2, int y2) {
    int done = zoom_to_rect(x1, y1, x2, y2);
    redraw_schematic(current_dag, REDRAW_CLEAR);
    harness::settle();
    return done;
  }

  static void expect_view(int width, int height, int h, int v) {
    harness::settle();
    EXPECT_EQ(harness::width(draw_area_w), width);
    EXPECT_EQ(harness::height(draw_area_w), height);
    EXPECT_EQ(h_value(), h);
    EXPECT_EQ(v_value(), v);
    EXPECT_EQ(canvas_x(), -h);
    EXPECT_EQ(canvas_y(), -v);
  }

  // The north-west corner of the frame shows white at the pixel that the
  // mapping gives for the canvas size, moved by the scroll values, on the
  // visible area; just inside it the canvas is black.
  static void expect_frame_corner_on_screen() {
    harness::settle();
    int x = world_to_pixel(harness::width(draw_area_w), 0) - h_value();
    int y = world_to_pixel(harness::height(draw_area_w), 0) - v_value();
    EXPECT_EQ(harness::pixel_rgb(clip_window(), x, y), kWhite) << x << "," << y;
    EXPECT_EQ(harness::pixel_rgb(clip_window(), x + 8, y + 8), kBlack) << x << "," << y;
  }
};

TEST_F(View, ZoomIntoARectangleAndOutAgain) {
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  expect_view(3200, 2400, 400, 200);
  EXPECT_EQ(zoom_depth, 4);
  EXPECT_EQ(zoom_stack[0], 0);
  EXPECT_EQ(zoom_stack[1], 0);
  EXPECT_EQ(zoom_stack[2], 600);
  EXPECT_EQ(zoom_stack[3], 800);
  EXPECT_TRUE(fired.empty());

  zoom_back(current_dag);
  expect_view(800, 600, 0, 0);
  EXPECT_EQ(zoom_depth, 0);
  EXPECT_EQ(fired, std::vector<int>{CB_ZOOMED});
  expect_frame_corner_on_screen();
}

// Each zoom level shows the frame's corner where the scale puts it, and
// Zoom Out puts the canvas back where the Zoom In had moved it.
TEST_F(View, TheFrameCornerFollowsEveryLevel) {
  expect_frame_corner_on_screen();
  ASSERT_EQ(zoom_in(4, 3, 204, 153), 1);  // both directions by 4
  expect_view(3200, 2400, 16, 12);
  expect_frame_corner_on_screen();

  // The scroll bars have come: the second level fills the smaller area.
  Dimension cw = 0, ch = 0;
  clip_window_size(work_area_w, &cw, &ch);
  ASSERT_LT(cw, 800);
  ASSERT_EQ(zoom_in(20, 14, 220, 164), 1);
  double sx = cw / 200.0, sy = ch / 150.0;
  expect_view(static_cast<int>(3200 * sx), static_cast<int>(2400 * sy), static_cast<int>(20 * sx),
              static_cast<int>(14 * sy));
  expect_frame_corner_on_screen();

  zoom_back(current_dag);
  expect_view(3200, 2400, 16, 12);
  expect_frame_corner_on_screen();
  zoom_back(current_dag);
  expect_view(800, 600, 0, 0);
  expect_frame_corner_on_screen();
  EXPECT_EQ(fired, (std::vector<int>{CB_ZOOMED, CB_ZOOMED}));
}

TEST_F(View, TheStackHoldsTwentyFourLevels) {
  for (int level = 0; level < 24; ++level) ASSERT_EQ(zoom_to_rect(0, 0, 800, 600), 1) << level;
  EXPECT_EQ(zoom_depth, 96);
  EXPECT_EQ(zoom_to_rect(0, 0, 400, 300), 0);
  EXPECT_EQ(zoom_depth, 96);
  EXPECT_EQ(harness::width(draw_area_w), 800);
  zoom_back(current_dag);
  EXPECT_EQ(zoom_depth, 92);
  EXPECT_EQ(zoom_to_rect(0, 0, 400, 300), 1);
  EXPECT_EQ(zoom_depth, 96);
  EXPECT_EQ(harness::width(draw_area_w), 1600);
}

TEST_F(View, ZoomOutWithNothingToUndoDoesNothing) {
  // A mark on the canvas that a redraw would clear.
  Display *dpy = XtDisplay(draw_area_w);
  GC gc = XCreateGC(dpy, XtWindow(draw_area_w), 0, nullptr);
  XSetForeground(dpy, gc, color_red.pixel);
  XFillRectangle(dpy, XtWindow(draw_area_w), gc, 100, 100, 20, 20);
  XFreeGC(dpy, gc);
  zoom_back(current_dag);
  harness::settle();
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 110, 110), harness::named_rgb("red"));
  EXPECT_TRUE(fired.empty());

  // Without a design nothing is popped either.
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  zoom_back(nullptr);
  EXPECT_EQ(zoom_depth, 4);
  EXPECT_EQ(harness::width(draw_area_w), 3200);
  EXPECT_TRUE(fired.empty());
}

TEST_F(View, FitInWindowEmptiesTheStack) {
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  zoom_fit(nullptr);
  EXPECT_EQ(zoom_depth, 8);
  EXPECT_TRUE(fired.empty());

  zoom_fit(current_dag);
  // The scroll bars went, and the canvas fills all the area they leave.
  expect_view(800, 600, 0, 0);
  EXPECT_EQ(zoom_depth, 0);
  EXPECT_EQ(fired, std::vector<int>{CB_VIEW_FITTED});
  expect_frame_corner_on_screen();
  zoom_back(current_dag);
  EXPECT_EQ(harness::width(draw_area_w), 800);
  EXPECT_EQ(fired, std::vector<int>{CB_VIEW_FITTED});
}

TEST_F(View, ScaleByTwoAndByHalfLeaveTheStack) {
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  const auto odd_size = [] {
    XtVaSetValues(draw_area_w, XmNwidth, static_cast<Dimension>(801), XmNheight, static_cast<Dimension>(601),
                  nullptr);
  };
  odd_size();
  zoom_by_factor(nullptr, 0.5);
  EXPECT_EQ(harness::width(draw_area_w), 400);
  EXPECT_EQ(harness::height(draw_area_w), 300);
  odd_size();
  zoom_by_factor(nullptr, 2.0);
  EXPECT_EQ(harness::width(draw_area_w), 1602);
  EXPECT_EQ(harness::height(draw_area_w), 1202);
  EXPECT_EQ(fired, (std::vector<int>{CB_ZOOMED, CB_ZOOMED}));
  EXPECT_EQ(zoom_depth, 4);

  // Zoom Out returns to the view the Zoom In saved.
  zoom_back(current_dag);
  expect_view(800, 600, 0, 0);
}

// X draws and places windows in 16-bit coordinates: the canvas stays on
// the plane that everything is drawn on and never shrinks to nothing.
TEST_F(View, CanvasSidesStayWithinWhatXCanDraw) {
  for (int i = 0; i < 10; ++i) zoom_by_factor(nullptr, 2.0);
  EXPECT_EQ(harness::width(draw_area_w), CANVAS_SIDE_MAX);
  EXPECT_EQ(harness::height(draw_area_w), CANVAS_SIDE_MAX * 3 / 4);  // in proportion
  expect_frame_corner_on_screen();
  for (int i = 0; i < 20; ++i) zoom_by_factor(nullptr, 0.5);
  EXPECT_EQ(harness::height(draw_area_w), CANVAS_SIDE_MIN);
  EXPECT_EQ(harness::width(draw_area_w), 21);
  EXPECT_EQ(fired.size(), 30u);

  // A tiny rectangle: the scale stops at the limit and the rectangle's
  // centre comes to the centre of the visible area.
  zoom_fit(current_dag);
  ASSERT_EQ(zoom_in(396, 296, 400, 300), 1);
  EXPECT_EQ(harness::width(draw_area_w), CANVAS_SIDE_MAX);
  EXPECT_EQ(harness::height(draw_area_w), CANVAS_SIDE_MAX);
  EXPECT_NEAR(398.0 * CANVAS_SIDE_MAX / 800 - h_value(), 400, 1);
  EXPECT_NEAR(298.0 * CANVAS_SIDE_MAX / 600 - v_value(), 300, 1);
  EXPECT_EQ(canvas_x(), -h_value());
  EXPECT_EQ(canvas_y(), -v_value());
}

TEST_F(View, ARectangleWithoutWidthOrHeightIsIgnored) {
  EXPECT_EQ(zoom_to_rect(10, 10, 10, 40), 0);
  EXPECT_EQ(zoom_to_rect(10, 10, 40, 10), 0);
  EXPECT_EQ(zoom_to_rect(40, 10, 10, 40), 0);
  EXPECT_EQ(zoom_depth, 0);
  expect_view(800, 600, 0, 0);
}

// The Zoom In mode, chosen from the menu by its keys and driven by the
// pointer: a press sets the anchor, the band follows the pointer, and the
// second press zooms into the band.
TEST_F(View, ZoomInByTwoPresses) {
  harness::focus(toplevel);
  harness::press_key(XK_v, {XK_Alt_L});
  harness::press_key(XK_z);
  harness::click(draw_area_w, 4, 3);
  EXPECT_EQ(harness::width(draw_area_w), 800);
  EXPECT_EQ(last_px, 4);
  EXPECT_EQ(last_py, 3);

  // The band is drawn from the anchor to the pointer, and the band drawn
  // before is gone.
  harness::move_pointer(draw_area_w, 354, 253);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 320, 3), kWhite);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 354, 180), kWhite);
  harness::move_pointer(draw_area_w, 204, 153);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 320, 3), kBlack);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 354, 180), kBlack);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 100, 3), kWhite);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 204, 100), kWhite);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 100, 153), kWhite);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 4, 100), kWhite);
  EXPECT_TRUE(fired.empty());

  // Both directions by 4.
  harness::click(draw_area_w, 204, 153);
  expect_view(3200, 2400, 16, 12);
  expect_frame_corner_on_screen();
  EXPECT_EQ(fired, std::vector<int>{CB_ZOOMED});
  EXPECT_EQ(last_px, -1);
  EXPECT_EQ(band_w, 0);

  // The mode stays: two more presses zoom again, into the smaller visible
  // area the scroll bars leave.
  Dimension cw = 0, ch = 0;
  clip_window_size(work_area_w, &cw, &ch);
  harness::click(draw_area_w, 20, 14);
  harness::move_pointer(draw_area_w, 220, 164);
  harness::click(draw_area_w, 220, 164);
  double sx = cw / 200.0, sy = ch / 150.0;
  expect_view(static_cast<int>(3200 * sx), static_cast<int>(2400 * sy), static_cast<int>(20 * sx),
              static_cast<int>(14 * sy));
  expect_frame_corner_on_screen();
  EXPECT_EQ(zoom_depth, 8);
  zoom_back(current_dag);
  expect_view(3200, 2400, 16, 12);
  zoom_back(current_dag);
  expect_view(800, 600, 0, 0);
  expect_frame_corner_on_screen();
}

// A band drawn up or to the left zooms into the same rectangle.
TEST_F(View, ABandDrawnBackwardsIsTheSameRectangle) {
  start_zoom_window_mode();
  harness::click(draw_area_w, 300, 200);
  harness::move_pointer(draw_area_w, 100, 50);
  harness::click(draw_area_w, 100, 50);
  expect_view(3200, 2400, 400, 200);
}

// A second press while the band has no width or no height zooms nowhere:
// it is ignored, and the band goes on from the same anchor.
TEST_F(View, ABandWithoutWidthOrHeightIsIgnoredAndTheAnchorKept) {
  start_zoom_window_mode();
  harness::click(draw_area_w, 100, 50);
  harness::move_pointer(draw_area_w, 100, 200);  // no width
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 100, 120), kBlack);
  harness::click(draw_area_w, 100, 200);
  harness::move_pointer(draw_area_w, 300, 50);  // no height
  harness::click(draw_area_w, 300, 50);
  EXPECT_EQ(zoom_depth, 0);
  expect_view(800, 600, 0, 0);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(last_px, 100);
  EXPECT_EQ(last_py, 50);

  harness::move_pointer(draw_area_w, 300, 200);
  harness::click(draw_area_w, 300, 200);
  expect_view(3200, 2400, 400, 200);
}

// Another mode leaves its last pointer position in the anchor: Zoom In
// starts without one, so its first press only anchors.
TEST_F(View, ZoomInStartsWithoutAnAnchor) {
  last_px = 5;
  last_py = 5;
  band_w = band_h = 30;
  start_zoom_window_mode();
  harness::click(draw_area_w, 100, 50);
  EXPECT_EQ(zoom_depth, 0);
  EXPECT_EQ(last_px, 100);
}

// The band is on the canvas only while the pointer draws it. When the
// pointer leaves, the band goes and the anchor stays, so that a redraw
// meanwhile (a command of the menus) leaves nothing for the next motion to
// draw as a ghost; when the mode is left, band and anchor go.
TEST_F(View, NoBandStaysBehindWhenThePointerOrTheModeLeaves) {
  // Black where the band was, the schematic's frame being far from there.
  auto no_band_left = [] { return harness::count_pixels_in(draw_area_w, 90, 40, 220, 170, kWhite) == 0; };
  start_zoom_window_mode();
  harness::click(draw_area_w, 100, 50);
  harness::move_pointer(draw_area_w, 300, 200);
  ASSERT_EQ(harness::pixel_rgb(draw_area_w, 300, 120), kWhite);
  harness::move_pointer(msg_area_w, 10, 10);
  EXPECT_TRUE(no_band_left());
  EXPECT_EQ(last_px, 100);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  harness::move_pointer(draw_area_w, 251, 151);  // enters; the next motion draws
  harness::move_pointer(draw_area_w, 250, 150);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 300, 120), kBlack);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, 250, 120), kWhite);
  harness::click(draw_area_w, 250, 150);
  EXPECT_EQ(zoom_depth, 4);
  zoom_back(current_dag);
  harness::settle();

  struct Leave {
    const char *how;
    std::function<void()> leave;
  };
  for (const Leave &l : {Leave{"button 2", [] { harness::click(draw_area_w, 300, 200, 2); }},
                         Leave{"another mode", [] { start_move_cell_mode(); }}}) {
    SCOPED_TRACE(l.how);
    start_zoom_window_mode();
    harness::click(draw_area_w, 100, 50);
    harness::move_pointer(draw_area_w, 300, 200);
    ASSERT_FALSE(no_band_left());
    l.leave();
    harness::settle();
    EXPECT_TRUE(no_band_left());
    EXPECT_EQ(last_px, -1);
    EXPECT_EQ(band_w, 0);
    EXPECT_EQ(band_h, 0);
  }
}

// With 24 levels stored a press neither anchors nor zooms; Zoom Out makes
// room again.
TEST_F(View, ZoomInPressesWithTheStackFullAreIgnored) {
  for (int level = 0; level < 24; ++level) ASSERT_EQ(zoom_to_rect(0, 0, 800, 600), 1);
  start_zoom_window_mode();
  harness::click(draw_area_w, 100, 50);
  EXPECT_EQ(last_px, -1);
  zoom_back(current_dag);
  harness::click(draw_area_w, 100, 50);
  harness::move_pointer(draw_area_w, 300, 200);
  harness::click(draw_area_w, 300, 200);
  EXPECT_EQ(zoom_depth, 96);
}

TEST_F(View, ALoadResetsViewAndPath) {
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  ASSERT_EQ(zoom_in(100, 50, 300, 200), 1);
  hier_path = selector_add(hier_path, 3);
  trace_depth = 1;
  set_current_design(create_schematic("fresh"), LOADED_SCHEMATIC, CB_NONE);
  expect_view(800, 600, 0, 0);
  EXPECT_EQ(zoom_depth, 0);
  EXPECT_EQ(trace_depth, 0);
  ASSERT_NE(hier_path, nullptr);
  EXPECT_STREQ(hier_path->text, ",0");
  EXPECT_TRUE(fired.empty());
}

}  // namespace
