// Exposures in the middle of a gesture: a window of another client mapped
// over part of the canvas and taken away again, while a mode shows something
// over the schematic (the Zoom In band, a dragged copy, the resize band, the
// wire marker and preview, a highlight). Each gesture is made twice, on a
// fresh fixture, once with the exposure and once without; the canvases must
// be the same, pixel for pixel, right after the exposure and at the end.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/canvas_gestures.h"
#include "tests/ui/harness.h"
#include "ui/draw/graphics.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"

#include <X11/Xlib.h>
#include <Xm/SelectioB.h>
#include <Xm/Xm.h>

#include <functional>
#include <ostream>

namespace {

using namespace canvas_gestures;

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
