// Exposures in the middle of a gesture: a window of another client mapped
// over part of the canvas and taken away again, while a mode shows something
// over the schematic (the Zoom In band, a dragged copy, the resize band, the
// wire marker and preview, a highlight). Each gesture is made twice, on a
// fresh fixture, once with the exposure and once without; the canvases must
// be the same, pixel for pixel, right after the exposure and at the end.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/records.h"
#include "db/store_cell.h"
#include "db/wire_edits.h"
#include "tests/db/db_test_util.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/harness.h"
#include "tests/ui/two_instance_cell.h"
#include "tests/ui/sample_library.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/cell_dialog.h"
#include "ui/program/current_design.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/dialogs/turn_dialog.h"

#include <X11/Xutil.h>
#include <Xm/SelectioB.h>
#include <Xm/Xm.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- the fixture -------------------------------------------------------------------

// The schematic "exposed": A, an inv from (0.1, 0.1) to (0.2, 0.2) with a
// pin on its north and south sides and a wire from the south pin down to
// (0.15, 0.26); B, a nand2 from (0.6, 0.6) to (0.75, 0.7); a free wire along
// x = 0.45 from y = 0.3 to 0.9; a comment at (0.2, 0.8).
void write_fixture() {
  Instance *a = nullptr;
  Treenode *top = two_instance_cell::make("exposed", &a);
  add_node(top->graph, 0.2, 0.8, GN_COMMENT, "a note on the wiring");
  two_instance_cell::store(top);
}

// Reads the fixture as the dag dialog's "Schematic" does and shows it.
void load_fixture() { harness::show_schematic("exposed"); }

// ---- the canvas --------------------------------------------------------------------

Display *dpy() { return XtDisplay(draw_area_w); }
Window canvas() { return XtWindow(draw_area_w); }
int px(double x) { return x_to_pixel(canvas(), x); }
int py(double y) { return y_to_pixel(canvas(), y); }

void pointer_outside() { harness::move_pointer(info_area_w, 5, 5); }
// Moves the pointer to the world point in two steps, as a hand does.
void move_to(double x, double y) {
  harness::move_pointer(draw_area_w, px(x) - 3, py(y) - 2);
  harness::move_pointer(draw_area_w, px(x), py(y));
}
// Into the canvas from outside, then a click of button 1 there.
void press_from_outside(double x, double y) {
  pointer_outside();
  move_to(x, y);
  harness::click(draw_area_w, px(x), py(y));
}

void choose(const char *path) {
  Widget item = find_menu_item(path);
  ASSERT_NE(item, nullptr) << path;
  XtCallCallbacks(item, XmNactivateCallback, nullptr);
  harness::settle();
}

// Every pixel of the canvas.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
};
Image canvas_image() {
  harness::settle();
  Image im;
  im.width = harness::width(draw_area_w);
  im.height = harness::height(draw_area_w);
  XImage *x = XGetImage(dpy(), canvas(), 0, 0, im.width, im.height, AllPlanes, ZPixmap);
  if (x == nullptr) return im;
  for (int y = 0; y < im.height; y++)
    for (int i = 0; i < im.width; i++) im.pixels.push_back(XGetPixel(x, i, y));
  XDestroyImage(x);
  return im;
}

// Empty when both are the same, else how many pixels differ and where.
std::string difference(const Image &a, const Image &b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
    return "the canvases differ in size";
  long n = 0;
  std::ostringstream where;
  for (size_t k = 0; k < a.pixels.size(); k++) {
    if (a.pixels[k] == b.pixels[k]) continue;
    if (n++ < 8)
      where << " (" << k % a.width << "," << k / a.width << "): " << std::hex << a.pixels[k] << " against "
            << b.pixels[k] << std::dec << ";";
  }
  if (n == 0) return "";
  return std::to_string(n) + " pixels differ, as" + where.str();
}

// The exposure: a window of our own mapped over the canvas rectangle from
// (x1, y1) to (x2, y2) (world points) and taken away again, as another
// client's window would come and go there. Returns how many Expose events
// the canvas received.
int expose(double x1, double y1, double x2, double y2) {
  int exposures = 0;
  XtEventHandler count = [](Widget, XtPointer n, XEvent *e, Boolean *) {
    if (e->type == Expose) ++*static_cast<int *>(n);
  };
  XtAddEventHandler(draw_area_w, ExposureMask, False, count, &exposures);
  int rx, ry;
  Window child;
  XTranslateCoordinates(dpy(), canvas(), DefaultRootWindow(dpy()), px(x1), py(y1), &rx, &ry, &child);
  XSetWindowAttributes a;
  a.override_redirect = True;
  a.background_pixel = color_magenta.pixel;
  Window cover = XCreateWindow(dpy(), DefaultRootWindow(dpy()), rx, ry, px(x2) - px(x1), py(y2) - py(y1), 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy(), cover);
  XSync(dpy(), False);
  harness::settle();
  XDestroyWindow(dpy(), cover);
  XSync(dpy(), False);
  harness::settle();
  XtRemoveEventHandler(draw_area_w, ExposureMask, False, count, &exposures);
  return exposures;
}

// ---- the gestures -----------------------------------------------------------------

struct Area {
  double x1, y1, x2, y2;
};

struct Gesture {
  const char *name;
  std::function<void()> begin;  // up to what the mode shows over the schematic
  Area cover;                   // exposed there, away from the pointer
  std::function<void()> end;    // the rest of it
};

// Enter Cell, its dialog moved to the bottom right of the screen, away from
// the canvas, and the basic cell inv chosen.
void enter_cell_with_inv() {
  {
    harness::Capture out;  // the libraries' "Reading Basic-Lib" line
    choose("Schematic Editor,Enter Cell");
  }
  ASSERT_TRUE(harness::is_shown(cell_dialog_shell));
  harness::move_to_bottom_right(cell_dialog_shell);
  ASSERT_TRUE(harness::click_list_item(harness::find_widget_in(cell_dialog_shell, "basic_list"), "inv"));
}

// Rotate Cell on A, turned right in the turn dialog, the turned copy
// brought into the canvas.
void rotate_a() {
  choose("Schematic Editor,Rotate Cell");
  press_from_outside(0.15, 0.15);
  ASSERT_TRUE(harness::wait_until([] { return harness::is_shown(turn_dialog_shell); }));
  harness::click(turn_toggles[1], 4, harness::height(turn_toggles[1]) / 2);
  harness::click_button(turn_dialog_shell, "Ok");
  harness::settle();
  pointer_outside();
  move_to(0.3, 0.45);
}

// The copy of A dragged to (0.3, 0.45), a free place; exposed over its
// south-east part and the wire beside it.
const Area COPY_COVER{0.33, 0.5, 0.5, 0.62};
void copy_dragged_on() { move_to(0.25, 0.5); }

const Gesture gestures[] = {
    {"ZoomInBand",
     [] {
       choose("Views,Zoom In");
       press_from_outside(0.3, 0.3);
       move_to(0.8, 0.85);  // the band crosses the wire and B
     },
     {0.25, 0.25, 0.5, 0.5}, [] { move_to(0.7, 0.75); }},
    {"MoveDrag",
     [] {
       choose("Schematic Editor,Move Cell");
       press_from_outside(0.15, 0.15);
       move_to(0.3, 0.45);
     },
     COPY_COVER, copy_dragged_on},
    {"CopyDrag",
     [] {
       choose("Schematic Editor,Copy Cell");
       press_from_outside(0.15, 0.15);
       move_to(0.3, 0.45);
     },
     COPY_COVER, copy_dragged_on},
    {"RotateDrag", rotate_a, COPY_COVER, copy_dragged_on},
    {"EnterCellDrag",
     [] {
       enter_cell_with_inv();
       pointer_outside();
       move_to(0.3, 0.45);
     },
     COPY_COVER, copy_dragged_on},
    {"ResizeBand",
     [] {
       choose("Schematic Editor,Resize Cell");
       press_from_outside(0.675, 0.65);  // B
       move_to(0.85, 0.85);
     },
     {0.55, 0.55, 0.7, 0.75}, [] { move_to(0.8, 0.8); }},
    {"WireMarker",
     [] {
       choose("Schematic Editor,Enter Wire");
       pointer_outside();
       move_to(0.3, 0.5);
     },
     {0.305, 0.48, 0.32, 0.52}, [] { move_to(0.32, 0.52); }},
    {"WirePreview",
     [] {
       choose("Schematic Editor,Enter Wire");
       press_from_outside(0.3, 0.5);  // the chain starts there
       move_to(0.38, 0.8);
     },
     {0.25, 0.45, 0.42, 0.6}, [] { move_to(0.36, 0.75); }},
    {"HighlightedInstance",
     [] {
       choose("Schematic Editor,Delete Cell");
       pointer_outside();
       move_to(0.12, 0.15);  // on A's west part
     },
     {0.16, 0.08, 0.24, 0.22}, [] { move_to(0.62, 0.65); }},
    {"HighlightedWire",
     [] {
       choose("Schematic Editor,Delete Wire");
       pointer_outside();
       move_to(0.44, 0.45);  // by the free wire
     },
     {0.43, 0.55, 0.48, 0.8}, [] { move_to(0.16, 0.3); }},
    {"HighlightedComment",
     [] {
       choose("Schematic Editor,Delete Comment");
       pointer_outside();
       move_to(0.19, 0.82);
     },
     {0.26, 0.76, 0.4, 0.83}, pointer_outside},
    // Left with button 2 the highlight stays; a redraw takes it away.
    {"HighlightTakenByARedraw",
     [] {
       choose("Schematic Editor,Delete Cell");
       pointer_outside();
       move_to(0.12, 0.15);
       harness::click(draw_area_w, px(0.12), py(0.15), 2);
       choose("Views,Redraw");
     },
     {0.16, 0.08, 0.24, 0.22}, [] { move_to(0.62, 0.65); }},
};

void PrintTo(const Gesture &g, std::ostream *os) { *os << g.name; }

// The editor on a copy of the sample library, with the fixture written.
void start_with_fixture() {
  const TempDir &library = sample_library_copy();
  setenv("DAGDIR", (library / "dags").c_str(), 1);
  setenv("CELLDIR", (library / "cells").c_str(), 1);
  if (toplevel == nullptr) harness::start_editor();
  write_fixture();
}

class Exposure : public ::testing::TestWithParam<Gesture> {
 protected:
  void SetUp() override { start_with_fixture(); }
  void TearDown() override { leave_editing_mode(); }

  // The canvas right after the exposure (or where it would have come) and
  // at the end of the gesture; `exposures` the canvas's Expose events.
  struct Run {
    Image middle, end;
    int exposures = 0;
  };
  static Run run(const Gesture &g, bool exposed) {
    Run r;
    leave_editing_mode();
    pointer_outside();
    load_fixture();
    g.begin();
    if (exposed) r.exposures = expose(g.cover.x1, g.cover.y1, g.cover.x2, g.cover.y2);
    r.middle = canvas_image();
    g.end();
    r.end = canvas_image();
    return r;
  }
};

TEST_P(Exposure, LeavesTheCanvasAsWithoutIt) {
  const Gesture &g = GetParam();
  Run plain = run(g, false);
  Run exposed = run(g, true);
  ASSERT_FALSE(plain.middle.pixels.empty());
  ASSERT_GT(exposed.exposures, 0);
  EXPECT_EQ(difference(plain.middle, exposed.middle), "") << "right after the exposure";
  EXPECT_EQ(difference(plain.end, exposed.end), "") << "at the end of the gesture";
}

INSTANTIATE_TEST_SUITE_P(Overlays, Exposure, ::testing::ValuesIn(gestures),
                         [](const ::testing::TestParamInfo<Gesture> &p) { return p.param.name; });

// The commonest exposure: a dialog that a press brings up over the canvas.
// Rename Cell draws the highlighted instance normally before it asks; when
// the prompt goes, the part it covered shows the instance normally too, not
// highlighted again.
TEST(DialogExposure, TheRenamePromptLeavesTheInstanceDrawnNormally) {
  start_with_fixture();
  load_fixture();
  choose("Schematic Editor,Rename Cell");
  pointer_outside();
  move_to(0.72, 0.68);  // on B, towards its south-east corner
  const int bx = px(0.6) + 4, by = py(0.6) + 4;  // inside B, by its north-west corner
  ASSERT_EQ(harness::pixel_rgb(draw_area_w, bx, by), harness::named_rgb("blue"));
  bool covered = false;
  harness::press_and_answer(draw_area_w, px(0.72), py(0.68), "prompt_dialog", [&](Widget dialog) {
    // The prompt moved over B's north-west part, away from the pointer.
    Widget shell = XtParent(dialog);
    int rx, ry;
    Window child;
    XTranslateCoordinates(dpy(), canvas(), DefaultRootWindow(dpy()), px(0.65), py(0.64), &rx, &ry, &child);
    XtVaSetValues(shell, XmNx, static_cast<Position>(rx - harness::width(shell)), XmNy,
                  static_cast<Position>(ry - harness::height(shell)), nullptr);
    harness::settle();
    int sx, sy;
    harness::root_position(shell, &sx, &sy);
    int cx, cy;
    XTranslateCoordinates(dpy(), canvas(), DefaultRootWindow(dpy()), bx, by, &cx, &cy, &child);
    covered = sx <= cx && cx < sx + harness::width(shell) && sy <= cy && cy < sy + harness::height(shell);
    // Answered by the keys: the pointer stays on B, so no Leave draws B.
    harness::focus(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT));
    harness::press_key(XK_Return);
  });
  harness::settle();
  EXPECT_TRUE(covered);
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, bx, by), harness::named_rgb("dark slate grey"));
  leave_editing_mode();
}

}  // namespace
