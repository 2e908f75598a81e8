// Schematic rendering in the real X server: what a designer sees on the
// canvas (pixels of the real window) and in pixmaps drawn like the preview.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>
#include <string>

#include "ui/program/current_design.h"
#include "tests/support/graph_builder.h"
#include "ui/draw/graphics.h"
#include "tests/ui/harness.h"
#include "db/loader.h"
#include "db/records.h"
#include "ui/program/program.h"
#include "ui/draw/annotations.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/draw_rules.h"
#include "ui/draw/redraw.h"
#include "ui/modes/pointer_tracking.h"

namespace {

Display *dpy() { return XtDisplay(draw_area_w); }
Window canvas() { return XtWindow(draw_area_w); }

unsigned long pixel_at(Drawable d, int x, int y) {
  XImage *img = XGetImage(dpy(), d, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0xdeadbeef;
  unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return p;
}

// The world coordinate that maps to pixel p on a drawable of this size.
double world_of(unsigned size, int p) {
  double sp = reduced_size(size);
  double v = (p + 0.5 - 0.01 * sp) / sp;
  EXPECT_EQ(world_to_pixel(size, v), p);
  return v;
}

// A black pixmap of the canvas's depth, forgotten by the size cache when freed.
struct Pix {
  Pixmap pm;
  unsigned size;
  explicit Pix(unsigned s) : size(s) {
    pm = XCreatePixmap(dpy(), canvas(), s, s, DefaultDepthOfScreen(XtScreen(draw_area_w)));
    XSetFunction(dpy(), draw_gc, GXcopy);
    XSetForeground(dpy(), draw_gc, color_black.pixel);
    XFillRectangle(dpy(), pm, draw_gc, 0, 0, s, s);
  }
  ~Pix() { free_drawable_pixmap(dpy(), pm); }
  double w(int p) const { return world_of(size, p); }
  unsigned long at(int x, int y) const { return pixel_at(pm, x, y); }
};

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    harness::ensure_editor();
  }
};

TEST_F(RenderTest, StartUpDrawsTheEmptyFrameInWhite) {
  ASSERT_NE(current_dag, nullptr);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  harness::settle();
  int x0 = x_to_pixel(canvas(), 0.0), x1 = x_to_pixel(canvas(), 1.0);
  int y0 = y_to_pixel(canvas(), 0.0), y1 = y_to_pixel(canvas(), 1.0);
  int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  EXPECT_EQ(pixel_at(canvas(), xm, y0), color_white.pixel);  // north
  EXPECT_EQ(pixel_at(canvas(), xm, y1), color_white.pixel);  // south
  EXPECT_EQ(pixel_at(canvas(), x0, ym), color_white.pixel);  // west
  EXPECT_EQ(pixel_at(canvas(), x1, ym), color_white.pixel);  // east
  // Frame lines are 3 pixels wide; inside and outside stay black.
  EXPECT_EQ(pixel_at(canvas(), xm, y0 + 1), color_white.pixel);
  EXPECT_EQ(pixel_at(canvas(), xm, y0 + 3), color_black.pixel);
  EXPECT_EQ(pixel_at(canvas(), xm, ym), color_black.pixel);
}

// A cell file read with the reader, drawn on the canvas as "-scem_load"
// draws it: what a designer sees of its frame, instance and wires.
TEST_F(RenderTest, CellFileOnTheCanvas) {
  setenv("DAGDIR", VORNA_TEST_DATA_DIR, 1);
  setenv("CELLDIR", VORNA_EXAMPLES_DIR "/cells", 1);
  Treenode *dag = read_dag("render_cell", READ_SCHEMATIC);
  ASSERT_NE(dag, nullptr);
  int zero_wires = 0;
  for (int e = 0; e < dag->graph->n_edges; ++e)
    zero_wires += (dag->graph->edges[e].flags & GE_WIRE) && std::string(dag->graph->edges[e].width) == "0";
  ASSERT_EQ(zero_wires, 1);
  set_current_design(dag, LOADED_SCHEMATIC, CB_NONE);
  redraw_schematic(dag, REDRAW_CLEAR);
  harness::settle();
  Window c = canvas();
  auto X = [&](double x) { return x_to_pixel(c, x); };
  auto Y = [&](double y) { return y_to_pixel(c, y); };
  // Frame: white, 3 pixels wide, on all four sides.
  EXPECT_EQ(pixel_at(c, X(0.3), Y(0.0)), color_white.pixel);
  EXPECT_EQ(pixel_at(c, X(0.3), Y(1.0)), color_white.pixel);
  EXPECT_EQ(pixel_at(c, X(0.0), Y(0.3)), color_white.pixel);
  EXPECT_EQ(pixel_at(c, X(1.0), Y(0.3)), color_white.pixel);
  // The inv instance in (0.4, 0.4)-(0.6, 0.6): tomato double outline, dark
  // slate grey fill.
  int x1 = X(0.4), y1 = Y(0.4), x2 = X(0.6), y2 = Y(0.6);
  EXPECT_EQ(pixel_at(c, x1, y1 + 5), color_tomato.pixel);
  EXPECT_EQ(pixel_at(c, x1 + 1, y1 + 5), color_tomato.pixel);
  EXPECT_EQ(pixel_at(c, x1 + 3, y1 + 3), color_dark_slate_grey.pixel);
  EXPECT_EQ(pixel_at(c, x2, y2 - 5), color_tomato.pixel);
  // Yellow wires from the input connector to the pin and from the pin out.
  EXPECT_EQ(pixel_at(c, X(0.2), Y(0.5)), color_yellow.pixel);
  EXPECT_EQ(pixel_at(c, X(0.8), Y(0.5)), color_yellow.pixel);
  // The pins of a basic cell's instance: green dots.
  EXPECT_EQ(pixel_at(c, x1 - 1, Y(0.5) + 1), color_green.pixel);
  // The bus of width 4 at y 0.2 with its slash; the wire of width 0 at
  // y 0.8 is not drawn at all.
  EXPECT_EQ(pixel_at(c, X(0.3), Y(0.2)), color_yellow.pixel);
  int mx = (X(0.2) + X(0.8)) / 2;
  EXPECT_EQ(pixel_at(c, mx - 2, Y(0.2) - 2), color_yellow.pixel);
  EXPECT_EQ(pixel_at(c, X(0.5), Y(0.8)), color_black.pixel);
  EXPECT_EQ(pixel_at(c, X(0.2), Y(0.8)), color_black.pixel);  // nor its dots
  // The input triangle just inside the west connector.
  EXPECT_EQ(pixel_at(c, X(0.0) + 6, Y(0.5) + 2), color_grey.pixel);
}

TEST_F(RenderTest, InstanceFillOutlineAndLabel) {
  Pix pix(200);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("ADD");
  Instance *inst = add_instance(top, cell, pix.w(40), pix.w(40), pix.w(160), pix.w(140), nullptr, 0);
  draw_instance(pix.pm, inst, STYLE_NORMAL, nullptr);
  EXPECT_EQ(pix.at(40, 90), color_tomato.pixel);  // outer outline
  EXPECT_EQ(pix.at(41, 90), color_tomato.pixel);  // inner outline
  EXPECT_EQ(pix.at(42, 90), color_dark_slate_grey.pixel);
  EXPECT_EQ(pix.at(45, 45), color_dark_slate_grey.pixel);
  EXPECT_EQ(pix.at(160, 140), color_tomato.pixel);
  EXPECT_EQ(pix.at(161, 141), color_black.pixel);
  // The label "ADD" in the largest font that fits, white, centred.
  int white = 0;
  for (int y = 60; y < 120; ++y)
    for (int x = 60; x < 140; ++x) white += pix.at(x, y) == color_white.pixel;
  EXPECT_GT(white, 20);

  // Highlight fills blue and draws no outline.
  draw_instance(pix.pm, inst, STYLE_HIGHLIGHT, nullptr);
  EXPECT_EQ(pix.at(45, 45), color_blue.pixel);
  EXPECT_EQ(pix.at(40, 90), color_tomato.pixel);

  // A drag outline drawn twice leaves nothing behind.
  Pix drag(200);
  draw_instance(drag.pm, inst, STYLE_DRAG_ALLOWED, nullptr);
  EXPECT_EQ(drag.at(40, 90), color_tomato.pixel);
  EXPECT_EQ(drag.at(45, 45), color_black.pixel);  // no fill
  draw_instance(drag.pm, inst, STYLE_DRAG_ALLOWED, nullptr);
  EXPECT_EQ(drag.at(40, 90), color_black.pixel);
}

TEST_F(RenderTest, TinyBoxes) {
  Pix pix(100);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("c");
  // 3 x 3: no fill, both outlines, no label.
  Instance *three = add_instance(top, cell, pix.w(10), pix.w(10), pix.w(13), pix.w(13), nullptr, 0);
  // 2 x 2: a full fill and a single outline.
  Instance *two = add_instance(top, cell, pix.w(50), pix.w(50), pix.w(52), pix.w(52), nullptr, 0);
  // 0 wide: nothing at all.
  Instance *flat = add_instance(top, cell, pix.w(80), pix.w(80), pix.w(80), pix.w(90), nullptr, 0);
  draw_instance(pix.pm, three, STYLE_NORMAL, nullptr);
  draw_instance(pix.pm, two, STYLE_NORMAL, nullptr);
  draw_instance(pix.pm, flat, STYLE_NORMAL, nullptr);
  EXPECT_EQ(pix.at(11, 11), color_tomato.pixel);
  EXPECT_EQ(pix.at(12, 12), color_tomato.pixel);
  EXPECT_EQ(pix.at(51, 51), color_dark_slate_grey.pixel);
  EXPECT_EQ(pix.at(50, 50), color_tomato.pixel);
  EXPECT_EQ(pix.at(52, 52), color_tomato.pixel);
  EXPECT_EQ(pix.at(80, 85), color_black.pixel);
}

TEST_F(RenderTest, PinsDotsTrianglesAndLabels) {
  Pix pix(200);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("sub");
  const Pin pins[] = {{DIR_NORTH, 0.5, GN_PIN_IN, "in"},
                      {DIR_EAST, 0.5, GN_PIN_OUT, "out"},
                      {DIR_SOUTH, 0.5, 8, "a[3]:b"},
                      {DIR_WEST, 0.5, 16 | GN_PIN_IN, "w"}};
  int pn[4];
  Instance *inst = add_instance(top, cell, pix.w(50), pix.w(50), pix.w(150), pix.w(150), pins, 4, pn);
  draw_instance(pix.pm, inst, STYLE_NORMAL, nullptr);
  Graph *g = top->graph;
  auto px = [&](int n) { return x_to_pixel(pix.pm, g->nodes[n].x); };
  auto py = [&](int n) { return y_to_pixel(pix.pm, g->nodes[n].y); };
  // North: green dot on the side, input triangle pointing inward below it.
  EXPECT_EQ(pix.at(px(pn[0]), 47), color_green.pixel);
  EXPECT_EQ(pix.at(px(pn[0]), 56), color_grey.pixel);
  // East: output triangle, base 12 pixels inside.
  EXPECT_EQ(pix.at(150 - 6, py(pn[1])), color_grey.pixel);
  EXPECT_EQ(pix.at(150 + 1, py(pn[1])), color_green.pixel);
  // South: a kind-8 pin has a blue dot, no triangle, and its label "b:a".
  EXPECT_EQ(pix.at(px(pn[2]), 152), color_blue.pixel);
  EXPECT_EQ(pix.at(px(pn[2]), 150 - 8), color_dark_slate_grey.pixel);
  int white = 0;
  for (int y = 150; y < 170; ++y)
    for (int x = px(pn[2]) + 2; x < px(pn[2]) + 40; ++x) white += pix.at(x, y) == color_white.pixel;
  EXPECT_GT(white, 5);
  // West: kinds 16 and 1 together: green, with the input triangle.
  EXPECT_EQ(pix.at(49, py(pn[3])), color_green.pixel);
  EXPECT_EQ(pix.at(50 + 6, py(pn[3]) + 2), color_grey.pixel);
  // No label for the plain pins of an instance that is not a basic cell.
  int north_white = 0;
  for (int y = 35; y < 49; ++y)
    for (int x = px(pn[0]) + 2; x < px(pn[0]) + 30; ++x) north_white += pix.at(x, y) == color_white.pixel;
  EXPECT_EQ(north_white, 0);
}

TEST_F(RenderTest, WireToAnInputConnectorGetsItsTriangleAndNoDotAtThePin) {
  Pix pix(200);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("sub");
  Graph *g = top->graph;
  int bn = add_connector(top, DIR_WEST, pix.w(100), GN_BORDER_IN, "in");
  const Pin pin = {DIR_WEST, 0.5, GN_PIN_IN, "a"};
  int pn;
  add_instance(top, cell, pix.w(100), pix.w(60), pix.w(160), pix.w(140), &pin, 1, &pn);
  ASSERT_EQ(y_to_pixel(pix.pm, g->nodes[pn].y), 100);
  add_wire(g, bn, pn);
  draw_schematic(pix.pm, top);
  int xb = x_to_pixel(pix.pm, 0.0);
  EXPECT_EQ(pix.at(xb + 6, 102), color_grey.pixel);      // the input triangle
  EXPECT_EQ(pix.at(xb + 20, 100), color_yellow.pixel);   // the wire
  EXPECT_EQ(pix.at(100, 97), color_green.pixel);         // the pin's dot, not a junction
  EXPECT_EQ(pix.at(100 - 6, 102), color_black.pixel);    // no triangle outside the box
}

// A full redraw batches its requests; it must show exactly what drawing
// item by item in the documented order shows.
TEST_F(RenderTest, FullRedrawEqualsItemByItemDrawing) {
  const unsigned size = 300;
  Pix batched(size), single(size);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("sub");
  Graph *g = top->graph;
  const Pin pins[] = {{DIR_NORTH, 0.5, GN_PIN_IN, "n"},   {DIR_EAST, 0.3, GN_PIN_OUT, "e[2]:x"},
                      {DIR_EAST, 0.7, 8, "s"},             {DIR_SOUTH, 0.5, GN_PIN_OUT, "o"},
                      {DIR_WEST, 0.5, 16 | GN_PIN_IN, "w"}};
  int a[5], b[5];
  add_instance(top, cell, 0.15, 0.15, 0.4, 0.45, pins, 5, a);
  Instance *second = add_instance(top, cell, 0.6, 0.5, 0.85, 0.8, pins, 5, b);
  second->orientation = 3;
  // Wires with bends, a bus with its label, a crossing and an end marker.
  int w1 = add_wire_node(g, 0.5, g->nodes[a[1]].y);
  int w2 = add_wire_node(g, 0.5, g->nodes[b[4]].y);
  add_wire(g, a[1], w1, "8");
  add_wire(g, w1, w2, "8");
  add_wire(g, w2, b[4], "8");
  int c1 = add_wire_node(g, 0.45, 0.9), c2 = add_wire_node(g, 0.55, 0.9);
  add_wire(g, c1, c2);
  g->nodes[c2].flags |= GN_END_SQUARE;
  int z1 = add_wire_node(g, 0.1, 0.95), z2 = add_wire_node(g, 0.9, 0.95);
  add_wire(g, z1, z2, "0");
  add_node(g, 0.1, 0.08, GN_COMMENT, "a comment");

  draw_schematic(batched.pm, top);

  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_FRAME) draw_ge(single.pm, g, e, STYLE_NORMAL, nullptr);
  for (Instance *i = top->first_instance; i != nullptr; i = i->next) draw_instance(single.pm, i, STYLE_NORMAL, nullptr);
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_WIRE) draw_ge(single.pm, g, e, STYLE_NORMAL, nullptr);
  for (int n = 0; n < g->n_nodes; ++n)
    if (g->nodes[n].flags & (GN_COMMENT | GN_EQUATION)) draw_text_node(single.pm, g, n, STYLE_NORMAL);

  XImage *x = XGetImage(dpy(), batched.pm, 0, 0, size, size, AllPlanes, ZPixmap);
  XImage *y = XGetImage(dpy(), single.pm, 0, 0, size, size, AllPlanes, ZPixmap);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  int differ = 0, drawn = 0;
  for (int py = 0; py < static_cast<int>(size); ++py)
    for (int px = 0; px < static_cast<int>(size); ++px) {
      unsigned long p = XGetPixel(x, px, py);
      differ += p != XGetPixel(y, px, py);
      drawn += p != color_black.pixel;
    }
  XDestroyImage(x);
  XDestroyImage(y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(drawn, 2000);
}

// Every pixel of a pixmap, read at once.
std::vector<unsigned long> pixels_of(const Pix &p) {
  XImage *img = XGetImage(dpy(), p.pm, 0, 0, p.size, p.size, AllPlanes, ZPixmap);
  std::vector<unsigned long> out;
  for (unsigned y = 0; y < p.size; ++y)
    for (unsigned x = 0; x < p.size; ++x) out.push_back(XGetPixel(img, static_cast<int>(x), static_cast<int>(y)));
  XDestroyImage(img);
  return out;
}

// The batched shapes are the pixels of the plain X primitives of the drawing
// rules: a dot of XFillArc's filled circle, a direction triangle of
// XFillPolygon's triangle for every side and direction, a row of texts of
// one XDrawString each (near, far apart, overlapping), under GXcopy and
// under GXxor.
TEST_F(RenderTest, BatchedShapesAreThePixelsOfThePlainPrimitives) {
  struct Shape {
    std::string what;
    std::function<void(Drawable)> plain, batched;
  };
  auto fill = [](Drawable d, std::vector<XRectangle> r) {
    XFillRectangles(dpy(), d, draw_gc, r.data(), static_cast<int>(r.size()));
  };
  std::vector<Shape> shapes;
  shapes.push_back({"dot", [](Drawable d) { XFillArc(dpy(), d, draw_gc, 60 - 4, 60 - 4, 7, 7, 0, 360 * 64); },
                    [fill](Drawable d) {
                      std::vector<XRectangle> r;
                      add_dot(&r, 60, 60);
                      fill(d, r);
                    }});
  for (int side = 0; side < 4; ++side)
    for (bool output : {false, true}) {
      int base = output ? 12 : 4, apex = output ? 4 : 12;
      const int corners[4][6] = {{-4, base, 4, base, 0, apex},
                                 {-base, -4, -base, 4, -apex, 0},
                                 {-4, -base, 4, -base, 0, -apex},
                                 {base, -4, base, 4, apex, 0}};
      std::array<int, 6> c;
      std::copy(corners[side], corners[side] + 6, c.begin());
      shapes.push_back({"triangle on side " + std::to_string(side) + (output ? ", output" : ", input"),
                        [c](Drawable d) {
                          XPoint p[4];
                          for (int i = 0; i < 3; ++i)
                            p[i].x = static_cast<short>(60 + c[2 * i]), p[i].y = static_cast<short>(60 + c[2 * i + 1]);
                          p[3] = p[0];
                          XFillPolygon(dpy(), d, draw_gc, p, 4, Convex, CoordModeOrigin);
                        },
                        [fill, side, output](Drawable d) {
                          std::vector<XRectangle> r;
                          add_direction_triangle(&r, 60, 60, side, output);
                          fill(d, r);
                        }});
    }
  const std::vector<std::pair<int, std::string>> row = {{2, "b:a"}, {20, "clk"}, {23, "over"}, {170, "far"}};
  shapes.push_back({"texts on one baseline",
                    [&row](Drawable d) {
                      XSetFont(dpy(), draw_gc, font_small->fid);
                      for (auto &[x, t] : row) XDrawString(dpy(), d, draw_gc, x, 60, t.data(), static_cast<int>(t.size()));
                    },
                    [&row](Drawable d) {
                      TextBatch batch;
                      for (auto it = row.rbegin(); it != row.rend(); ++it) batch.add(it->first, 60, it->second);
                      batch.draw(dpy(), d, font_small);
                    }});
  for (int function : {GXcopy, GXxor}) {
    for (const Shape &s : shapes) {
      SCOPED_TRACE(s.what + (function == GXxor ? " under GXxor" : ""));
      Pix plain(200), batched(200);
      XSetForeground(dpy(), draw_gc, color_white.pixel);
      XSetFunction(dpy(), draw_gc, function);
      s.plain(plain.pm);
      s.batched(batched.pm);
      std::vector<unsigned long> a = pixels_of(plain), b = pixels_of(batched);
      EXPECT_EQ(a, b);
      EXPECT_GT(std::count(a.begin(), a.end(), color_white.pixel), 20);
    }
  }
  XSetFunction(dpy(), draw_gc, GXcopy);
}

struct WireCase {
  const char *width;
  int length;
  bool slash;
};

TEST_F(RenderTest, WireWidthLabelsAndZeroWidthWires) {
  const WireCase cases[] = {
      {"4", 26, true}, {"4", 25, false}, {"1", 60, false}, {"0", 60, false},
  };
  for (const WireCase &c : cases) {
    SCOPED_TRACE(std::string("width ") + c.width + " length " + std::to_string(c.length));
    Pix pix(120);
    Treenode *top = create_schematic("top");
    Graph *g = top->graph;
    int y = 60, xa = 20, xb = 20 + c.length;
    int a = add_wire_node(g, pix.w(xa), pix.w(y));
    int b = add_wire_node(g, pix.w(xb), pix.w(y));
    int e = add_wire(g, a, b, c.width);
    draw_ge(pix.pm, g, e, STYLE_NORMAL, nullptr);
    bool zero = std::string(c.width) == "0";
    EXPECT_EQ(pix.at((xa + xb) / 2, y), zero ? color_black.pixel : color_yellow.pixel);
    EXPECT_EQ(pix.at((xa + xb) / 2, y - 1), zero ? color_black.pixel : color_yellow.pixel);
    int mx = (xa + xb) / 2, my = y;
    EXPECT_EQ(pix.at(mx - 2, my - 2) == color_yellow.pixel, c.slash);
    // Junction dots at both free wire ends.
    EXPECT_EQ(pix.at(xa, y - 3), zero ? color_black.pixel : color_yellow.pixel);
  }
}

TEST_F(RenderTest, NoJunctionDotAtACrossing) {
  Pix pix(100);
  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  int a = add_wire_node(g, pix.w(20), pix.w(50));
  int b = add_wire_node(g, pix.w(60), pix.w(50));
  int e = add_wire(g, a, b);
  g->nodes[b].links = 15;  // a crossing of four wires
  draw_ge(pix.pm, g, e, STYLE_NORMAL, nullptr);
  EXPECT_EQ(pix.at(20, 47), color_yellow.pixel);
  EXPECT_EQ(pix.at(60, 47), color_black.pixel);
}

TEST_F(RenderTest, FarEndOfAZoomedWireDoesNotWrapAround) {
  // Beyond the 16-bit range of X coordinates a pixel must not wrap to the
  // other side of the canvas.
  Pix pix(100);
  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  int a = add_wire_node(g, pix.w(50), pix.w(50));
  int b = add_wire_node(g, 400.0, pix.w(50));  // about pixel 39200
  int e = add_wire(g, a, b);
  draw_ge(pix.pm, g, e, STYLE_NORMAL, nullptr);
  EXPECT_EQ(pix.at(80, 50), color_yellow.pixel);
  EXPECT_EQ(pix.at(20, 50), color_black.pixel);
  Pix batched(100);
  draw_schematic(batched.pm, top);
  EXPECT_EQ(batched.at(80, 50), color_yellow.pixel);
  EXPECT_EQ(batched.at(20, 50), color_black.pixel);

  // A box reaching that far is filled up to the edge of what can be seen.
  Pix boxes(100), one(100);
  Treenode *cell = create_schematic("c");
  Instance *inst = add_instance(top, cell, boxes.w(30), boxes.w(60), 400.0, boxes.w(90), nullptr, 0);
  draw_instance(one.pm, inst, STYLE_NORMAL, nullptr);
  draw_schematic(boxes.pm, top);
  for (const Pix *p : {&one, &boxes}) {
    EXPECT_EQ(p->at(30, 75), color_tomato.pixel);
    EXPECT_EQ(p->at(70, 75), color_dark_slate_grey.pixel);
    EXPECT_EQ(p->at(99, 75), color_dark_slate_grey.pixel);
    EXPECT_EQ(p->at(20, 75), color_black.pixel);
  }
}

TEST_F(RenderTest, ViaCountsWhileTheirSwitchIsOn) {
  Pix pix(300);
  Treenode *top = create_schematic("top");
  Treenode *cell = create_schematic("c");
  // Via counts are drawn after the pins, so only for an instance with pins.
  const Pin pin = {DIR_EAST, 0.5, GN_PIN_OUT, "y"};
  Instance *inst = add_instance(top, cell, pix.w(50), pix.w(50), pix.w(250), pix.w(250), &pin, 1);
  ViaInfo vias{12, 0};
  inst->vias = &vias;
  auto dark_green = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pix.at(x, y) == color_darkgreen.pixel;
    return n;
  };
  draw_schematic(pix.pm, top);
  EXPECT_EQ(dark_green(30, 15, 120, 35), 0);
  show_vias = 1;
  draw_schematic(pix.pm, top);
  show_vias = 0;
  EXPECT_GT(dark_green(64, 64, 140, 84), 20);  // " Vias: 00012 " in the box
  EXPECT_GT(dark_green(30, 15, 120, 35), 20);  // the total in the corner
  EXPECT_EQ(draw_total_vias(pix.pm, nullptr), 0);
  inst->vias = nullptr;
}

TEST_F(RenderTest, SideEquationsAndWidthMismatchWhileTheirSwitchesAreOn) {
  Pix pix(300);
  Treenode *cell = create_schematic("sub");
  int bn = add_connector(cell, DIR_WEST, 0.5, GN_BORDER_IN, "a");
  int inner = add_wire_node(cell->graph, 0.3, 0.5);
  set_ge_name(cell->graph, add_wire(cell->graph, bn, inner, "1"), "a");
  Treenode *top = create_schematic("top");
  const Pin pin = {DIR_WEST, 0.5, GN_PIN_IN, "a"};
  int pn;
  add_instance(top, cell, pix.w(150), pix.w(100), pix.w(250), pix.w(200), &pin, 1, &pn);
  int outer = add_wire_node(top->graph, pix.w(20), pix.w(150));
  set_ge_name(top->graph, add_wire(top->graph, outer, pn, "4"), "x");
  auto count = [&](unsigned long colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pix.at(x, y) == colour;
    return n;
  };
  show_side_equations = 1;
  show_width_mismatch = 1;
  draw_schematic(pix.pm, top);
  show_side_equations = 0;
  show_width_mismatch = 0;
  // "x = a" left of the box on dark green, "4 <> 1" inside it in magenta.
  EXPECT_GT(count(color_darkgreen.pixel, 100, 135, 148, 160), 20);
  EXPECT_GT(count(color_magenta.pixel, 152, 135, 200, 160), 5);
}

TEST_F(RenderTest, CommentsAndEquations) {
  Pix pix(200);
  Treenode *top = create_schematic("top");
  Graph *g = top->graph;
  int c = add_node(g, pix.w(20), pix.w(50), GN_COMMENT, "HHHH comment");
  int q = add_node(g, pix.w(20), pix.w(120), GN_EQUATION, "HHHH = 1");
  draw_schematic(pix.pm, top);
  auto count = [&](int y0, unsigned long colour) {
    int n = 0;
    for (int y = y0 - 12; y <= y0; ++y)
      for (int x = 20; x < 120; ++x) n += pix.at(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(50, color_light_grey.pixel), 10);
  EXPECT_GT(count(120, color_red.pixel), 10);
  draw_text_node(pix.pm, g, c, STYLE_HIGHLIGHT);
  EXPECT_EQ(count(50, color_light_grey.pixel), 0);
  EXPECT_GT(count(50, color_cyan.pixel), 10);
  draw_text_node(pix.pm, g, q, STYLE_ERASE);
  EXPECT_EQ(count(120, color_red.pixel), 0);
}

TEST_F(RenderTest, PixmapMeasuredOnceThenCached) {
  Pixmap pm = XCreatePixmap(dpy(), canvas(), 100, 50, DefaultDepthOfScreen(XtScreen(draw_area_w)));
  unsigned w = 0, h = 0;
  EXPECT_EQ(get_window_size(pm, &w, &h), 0);
  EXPECT_EQ(x_to_pixel(pm, 1.0), 98);
  EXPECT_EQ(y_to_pixel(pm, 1.0), 49);
  ASSERT_EQ(get_window_size(pm, &w, &h), 1);
  EXPECT_EQ(w, 100u);
  EXPECT_EQ(h, 50u);
  free_drawable_pixmap(dpy(), pm);
  EXPECT_EQ(get_window_size(pm, &w, &h), 0);
  // A drawable the server does not know: no size, no cache record, no exit.
  EXPECT_EQ(x_to_pixel(pm, 1.0), 0);
  EXPECT_EQ(get_window_size(pm, &w, &h), 0);
}

// A wire across the middle of the current canvas, drawn normally.
struct CanvasWire {
  Treenode *dag;
  int edge;
  int mx, my;
};

CanvasWire draw_canvas_wire(double y) {
  Treenode *top = create_schematic("wires");
  Graph *g = top->graph;
  int a = add_wire_node(g, 0.2, y);
  int b = add_wire_node(g, 0.8, y);
  int e = add_wire(g, a, b);
  set_current_design(top, LOADED_SCHEMATIC, CB_NONE);
  redraw_schematic(top, REDRAW_CLEAR);
  harness::settle();
  int mx = (x_to_pixel(canvas(), 0.2) + x_to_pixel(canvas(), 0.8)) / 2;
  return {top, e, mx, y_to_pixel(canvas(), y)};
}

TEST_F(RenderTest, RedrawModesClearOrAdd) {
  CanvasWire w = draw_canvas_wire(0.5);
  auto mark = [&] {
    XSetFunction(dpy(), draw_gc, GXcopy);
    XSetForeground(dpy(), draw_gc, color_magenta.pixel);
    XFillRectangle(dpy(), canvas(), draw_gc, 20, 20, 5, 5);
  };
  mark();
  redraw_schematic(w.dag, REDRAW_OVER);  // adds to what the canvas shows
  EXPECT_EQ(pixel_at(canvas(), 22, 22), color_magenta.pixel);
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
  redraw_schematic(w.dag, REDRAW_CLEAR);  // clears first
  EXPECT_EQ(pixel_at(canvas(), 22, 22), color_black.pixel);
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
  mark();
  redraw_schematic(w.dag, REDRAW_CLEAR_3);
  EXPECT_EQ(pixel_at(canvas(), 22, 22), color_black.pixel);
  redraw_schematic(nullptr, REDRAW_CLEAR);  // nothing at all
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
}

TEST_F(RenderTest, HighlightAndRestoreAWire) {
  CanvasWire w = draw_canvas_wire(0.5);
  Graph *g = w.dag->graph;
  // Whatever colour the wire showed before: taking the highlight off draws
  // it as a redraw does.
  draw_ge(canvas(), g, w.edge, STYLE_NORMAL, "magenta");
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_magenta.pixel);
  TrackView view = canvas_track_view(draw_area_w);
  view.draw_edge(w.edge, true);
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_cyan.pixel);
  view.draw_edge(w.edge, false);
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
}

TEST_F(RenderTest, ExposureIsRedrawnWithoutAnyInput) {
  CanvasWire w = draw_canvas_wire(0.5);
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
  // Three exposures of the whole canvas: the server clears it each time.
  for (int i = 0; i < 3; ++i) XClearArea(dpy(), canvas(), 0, 0, 0, 0, True);
  XSync(dpy(), False);
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_black.pixel);
  // One dispatched event draws the canvas and takes the other exposures
  // with it; nothing else needs to arrive.
  XEvent ev;
  XPeekIfEvent(
      dpy(), &ev, [](Display *, XEvent *e, XPointer) -> Bool { return e->type == Expose; }, nullptr);
  while (XtAppPending(app_context) & XtIMXEvent) {
    XtAppProcessEvent(app_context, XtIMXEvent);
    if (pixel_at(canvas(), w.mx, w.my) == color_yellow.pixel) break;
  }
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
  XSync(dpy(), False);
  EXPECT_FALSE(XCheckTypedWindowEvent(dpy(), canvas(), Expose, &ev));
}

TEST_F(RenderTest, ExposureDrainingLeavesOtherEventsQueued) {
  CanvasWire w = draw_canvas_wire(0.5);
  XClearArea(dpy(), canvas(), 0, 0, 0, 0, True);
  XEvent press{};
  press.xbutton.type = ButtonPress;
  press.xbutton.window = canvas();
  press.xbutton.button = Button1;
  press.xbutton.same_screen = True;
  XSendEvent(dpy(), canvas(), False, ButtonPressMask, &press);
  XClearArea(dpy(), canvas(), 0, 0, 0, 0, True);
  XSync(dpy(), False);
  XEvent ev;
  ASSERT_TRUE(XCheckTypedWindowEvent(dpy(), canvas(), Expose, &ev));
  XtDispatchEvent(&ev);
  // Drawn once; the exposure behind the press went with it; the press waits
  // for the main loop.
  EXPECT_EQ(pixel_at(canvas(), w.mx, w.my), color_yellow.pixel);
  EXPECT_FALSE(XCheckTypedWindowEvent(dpy(), canvas(), Expose, &ev));
  EXPECT_TRUE(XCheckTypedWindowEvent(dpy(), canvas(), ButtonPress, &ev));
}

TEST_F(RenderTest, ResizeRecordsTheSizeAndDraws) {
  CanvasWire w = draw_canvas_wire(0.5);
  Dimension vw = harness::width(draw_area_w), vh = harness::height(draw_area_w);
  XtVaSetValues(draw_area_w, XtNwidth, static_cast<Dimension>(vw - 100), nullptr);
  harness::settle();
  unsigned cw = 0, ch = 0;
  ASSERT_EQ(get_window_size(canvas(), &cw, &ch), 1);
  EXPECT_EQ(cw, vw - 100u);
  EXPECT_EQ(ch, static_cast<unsigned>(vh));
  // The frame's east side at its new place.
  int east = world_to_pixel(vw - 100u, 1.0);
  EXPECT_EQ(pixel_at(canvas(), east, y_to_pixel(canvas(), 0.3)), color_white.pixel);
  XtVaSetValues(draw_area_w, XtNwidth, vw, nullptr);
  harness::settle();
  (void)w;
}

TEST_F(RenderTest, PixelToWorldReadsTheWidgetAndInvertsTheDrawingMap) {
  Dimension vw = harness::width(draw_area_w), vh = harness::height(draw_area_w);
  XtVaSetValues(draw_area_w, XtNwidth, static_cast<Dimension>(777), XtNheight, static_cast<Dimension>(640), nullptr);
  harness::settle();
  // Positions: the middle of the pixel, margin undone (S' = 761 and 627).
  EXPECT_DOUBLE_EQ(pixel_to_x(draw_area_w, 388), 388.5 / 761.0 - 0.01);
  EXPECT_DOUBLE_EQ(pixel_to_y(draw_area_w, 633), 633.5 / 627.0 - 0.01);
  EXPECT_EQ(x_to_pixel(canvas(), pixel_to_x(draw_area_w, 388)), 388);
  EXPECT_EQ(y_to_pixel(canvas(), pixel_to_y(draw_area_w, 633)), 633);
  EXPECT_NEAR(pixel_to_x(draw_area_w, x_to_pixel(canvas(), 1.0)), 1.0, 1.0 / 761);  // the east side
  // Lengths (a new instance's size): pixels over the size, no margin.
  EXPECT_DOUBLE_EQ(pixel_to_x_2(draw_area_w, -7), -7.0 / 777.0);
  EXPECT_DOUBLE_EQ(pixel_to_y_2(draw_area_w, 6), 6.0 / 640.0);
  EXPECT_EQ(x_to_pixel(canvas(), 0.5), 388);  // the resize recorded 777
  XtVaSetValues(draw_area_w, XtNwidth, vw, XtNheight, vh, nullptr);
  harness::settle();
}

}  // namespace
