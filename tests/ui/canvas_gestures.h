// What the tests of the canvas's picture share: the schematic "exposed" they
// edit, the pointer moved to world points as a hand moves it, menu entries
// chosen, and every pixel of the canvas taken and compared.
// Include after GoogleTest, whose macros clash with X's.
#pragma once

#include <gtest/gtest.h>

#include "db/records.h"
#include "tests/db/db_test_util.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "tests/ui/sample_library.h"
#include "tests/ui/two_instance_cell.h"
#include "ui/dialogs/cell_dialog.h"
#include "ui/dialogs/turn_dialog.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"
#include "ui/xm/menu_items.h"

#include <X11/Xutil.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace canvas_gestures {

// ---- the fixture -------------------------------------------------------------------

// The schematic "exposed": A, an inv from (0.1, 0.1) to (0.2, 0.2) with a
// pin on its north and south sides and a wire from the south pin down to
// (0.15, 0.26); B, a nand2 from (0.6, 0.6) to (0.75, 0.7); a free wire along
// x = 0.45 from y = 0.3 to 0.9; a comment at (0.2, 0.8).
inline void write_fixture() {
  Instance *a = nullptr;
  Treenode *top = two_instance_cell::make("exposed", &a);
  add_node(top->graph, 0.2, 0.8, GN_COMMENT, "a note on the wiring");
  two_instance_cell::store(top);
}

// Reads the fixture as the dag dialog's "Schematic" does and shows it.
inline void load_fixture() { harness::show_schematic("exposed"); }

// The editor on a copy of the sample library, with the fixture written.
inline void start_with_fixture() {
  const TempDir &library = sample_library_copy();
  setenv("DAGDIR", (library / "dags").c_str(), 1);
  setenv("CELLDIR", (library / "cells").c_str(), 1);
  if (toplevel == nullptr) harness::start_editor();
  write_fixture();
}

// ---- the canvas --------------------------------------------------------------------

inline Display *dpy() { return XtDisplay(draw_area_w); }
inline Window canvas() { return XtWindow(draw_area_w); }
inline int px(double x) { return x_to_pixel(canvas(), x); }
inline int py(double y) { return y_to_pixel(canvas(), y); }

inline void pointer_outside() { harness::move_pointer(info_area_w, 5, 5); }
// Moves the pointer to the world point in two steps, as a hand does.
inline void move_to(double x, double y) {
  harness::move_pointer(draw_area_w, px(x) - 3, py(y) - 2);
  harness::move_pointer(draw_area_w, px(x), py(y));
}
// Into the canvas from outside, then a click of button 1 there.
inline void press_from_outside(double x, double y) {
  pointer_outside();
  move_to(x, y);
  harness::click(draw_area_w, px(x), py(y));
}

inline void choose(const char *path) {
  Widget item = find_menu_item(path);
  ASSERT_NE(item, nullptr) << path;
  XtCallCallbacks(item, XmNactivateCallback, nullptr);
  harness::settle();
}

// Every pixel of the canvas that is in view (all of it, unless zoomed in).
struct Image {
  int x = 0, y = 0;  // the top-left pixel in view
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
};
inline Image canvas_image() {
  harness::settle();
  Image im;
  // The canvas lies at (cx, cy) of the clip window, which shows the part in view.
  Position cx = 0, cy = 0;
  XtVaGetValues(draw_area_w, XmNx, &cx, XmNy, &cy, nullptr);
  Widget clip = XtParent(draw_area_w);
  im.x = std::max(0, -cx);
  im.y = std::max(0, -cy);
  im.width = std::min<int>(harness::width(draw_area_w), harness::width(clip) - cx) - im.x;
  im.height = std::min<int>(harness::height(draw_area_w), harness::height(clip) - cy) - im.y;
  if (im.width <= 0 || im.height <= 0) return im;
  XImage *x = XGetImage(dpy(), canvas(), im.x, im.y, im.width, im.height, AllPlanes, ZPixmap);
  if (x == nullptr) return im;
  for (int y = 0; y < im.height; y++)
    for (int i = 0; i < im.width; i++) im.pixels.push_back(XGetPixel(x, i, y));
  XDestroyImage(x);
  return im;
}

// Empty when both are the same, else how many pixels differ and where (in
// canvas pixels).
inline std::string difference(const Image &a, const Image &b) {
  if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
    return "the canvases differ in size";
  long n = 0;
  std::ostringstream where;
  for (size_t k = 0; k < a.pixels.size(); k++) {
    if (a.pixels[k] == b.pixels[k]) continue;
    if (n++ < 8)
      where << " (" << a.x + static_cast<int>(k % a.width) << "," << a.y + static_cast<int>(k / a.width)
            << "): " << std::hex << a.pixels[k] << " against " << b.pixels[k] << std::dec << ";";
  }
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, as" + where.str();
}

// ---- gestures on the fixture -------------------------------------------------------

// Enter Cell, its dialog moved to the bottom right of the screen, away from
// the canvas, and the basic cell inv chosen.
inline void enter_cell_with_inv() {
  {
    harness::Capture out;  // the libraries' "Reading Basic-Lib" line
    choose("Schematic Editor,Enter Cell");
  }
  ASSERT_TRUE(harness::is_shown(cell_dialog_shell));
  harness::move_to_bottom_right(cell_dialog_shell);
  ASSERT_TRUE(harness::click_list_item(harness::find_widget_in(cell_dialog_shell, "basic_list"), "inv"));
}

// Rotate Cell on A, turned right in the turn dialog, the turned copy
// brought into the canvas at (0.3, 0.45).
inline void rotate_a() {
  choose("Schematic Editor,Rotate Cell");
  press_from_outside(0.15, 0.15);
  ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
  harness::click(turn_toggles[1], 4, harness::height(turn_toggles[1]) / 2);
  harness::click_button(turn_dialog_shell, "Ok");
  harness::settle();
  pointer_outside();
  move_to(0.3, 0.45);
}

}  // namespace canvas_gestures
