// The editor on an X server that knows only its built-in fonts ("fixed" and
// the cursor font): every named font falls back to "fixed" and labels are
// drawn in it. Starts its own Xvfb for that.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ui/program/program.h"
#include "tests/support/graph_builder.h"
#include "ui/draw/graphics.h"
#include "tests/ui/harness.h"
#include "db/records.h"
#include "ui/draw/draw_items.h"

namespace {

pid_t xvfb_pid = 0;

// Starts Xvfb with the built-in fonts only; returns its display name.
std::string start_bare_xvfb() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  xvfb_pid = fork();
  if (xvfb_pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-fp",
           "built-ins", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

class FallbackFontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string display = start_bare_xvfb();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.c_str(), 1);
    harness::start_editor();
  }
  static void TearDownTestSuite() {
    if (xvfb_pid > 0) {
      kill(xvfb_pid, SIGTERM);
      waitpid(xvfb_pid, nullptr, 0);
    }
  }
};

TEST_F(FallbackFontTest, EveryNamedFontIsFixed) {
  ASSERT_NE(font_fixed, nullptr);
  EXPECT_EQ(font_symbol, font_fixed);
  EXPECT_EQ(font_times18, font_fixed);
  EXPECT_EQ(font_times14, font_fixed);
  EXPECT_EQ(font_times12, font_fixed);
  EXPECT_EQ(font_times10, font_fixed);
  EXPECT_EQ(font_small, font_fixed);
  for (XFontStruct *f : font_ladder) EXPECT_EQ(f, font_fixed);
}

TEST_F(FallbackFontTest, InstanceLabelIsDrawnInFixed) {
  Display *dpy = XtDisplay(draw_area_w);
  const unsigned size = 200;
  Pixmap pm = XCreatePixmap(dpy, XtWindow(draw_area_w), size, size, DefaultDepthOfScreen(XtScreen(draw_area_w)));
  XSetFunction(dpy, draw_gc, GXcopy);
  XSetForeground(dpy, draw_gc, color_black.pixel);
  XFillRectangle(dpy, pm, draw_gc, 0, 0, size, size);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("ADD");
  Instance *inst = add_instance(top, cell, 0.2, 0.2, 0.8, 0.8, nullptr, 0);
  draw_instance(pm, inst, STYLE_NORMAL, nullptr);
  XImage *img = XGetImage(dpy, pm, 0, 0, size, size, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  int left = size, right = -1, top_y = size, bottom = -1;
  for (int y = 50; y < 150; ++y)
    for (int x = 50; x < 150; ++x)
      if (XGetPixel(img, x, y) == color_white.pixel) {
        left = std::min(left, x), right = std::max(right, x);
        top_y = std::min(top_y, y), bottom = std::max(bottom, y);
      }
  XDestroyImage(img);
  free_drawable_pixmap(dpy, pm);
  ASSERT_GE(right, left) << "no label drawn";
  // The ink of "ADD" fits the fixed font's cells: 3 characters wide, one
  // line high.
  int cell_w = XTextWidth(font_fixed, "ADD", 3);
  EXPECT_LE(right - left + 1, cell_w);
  EXPECT_GT(right - left + 1, cell_w / 2);
  EXPECT_LE(bottom - top_y + 1, font_fixed->ascent + font_fixed->descent);
}

}  // namespace
