// Full redraw of a generated schematic (1,000 instances with 4 labelled pins
// each, 10,000 wires) next to its floor: exactly the same pixels drawn from
// primitives prepared before the timing, with the fewest requests (one per
// colour and kind of shape, one text request per font and baseline), on the
// same X server in the same run. The floor's pixels are compared with the
// redraw's first: its ratio is printed only when they are the same.
// Needs DISPLAY.
#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/navigation.h"
#include "db/records.h"
#include "tests/support/graph_builder.h"
#include "ui/app/startup.h"
#include "ui/draw/graphics.h"
#include "ui/program/program.h"
#include "ui/draw/draw_items.h"
#include "ui/draw/redraw.h"

namespace {

const int COLS = 40, ROWS = 25;  // 1,000 instances, 10 wires each
const int ROUNDS = 15;

Treenode *make_schematic(int *n_wires) {
  Treenode *top = create_schematic("bench_top");
  Treenode *cell = create_schematic("nand2");
  Graph *g = top->graph;
  const Pin pins[4] = {{3, 0.25, GN_PIN_IN, "a[0]"},
                       {3, 0.75, GN_PIN_IN, "b"},
                       {1, 0.25, GN_PIN_OUT, "y:q"},
                       {1, 0.75, GN_PIN_OUT | 8, "z"}};
  int wires = 0;
  const double cw = 1.0 / COLS, ch = 1.0 / ROWS;
  for (int r = 0; r < ROWS; ++r) {
    for (int c = 0; c < COLS; ++c) {
      double cx = c * cw, cy = r * ch;
      int pn[4];
      add_instance(top, cell, cx + 0.3 * cw, cy + 0.2 * ch, cx + 0.7 * cw, cy + 0.8 * ch, pins, 4, pn);
      for (int side = 0; side < 2; ++side) {
        double x = cx + (side == 0 ? 0.1 : 0.9) * cw;
        int n0 = add_wire_node(g, x, cy + 0.05 * ch);
        int n1 = add_wire_node(g, x, g->nodes[pn[2 * side]].y);
        int n2 = add_wire_node(g, x, g->nodes[pn[2 * side + 1]].y);
        int n3 = add_wire_node(g, x, cy + 0.95 * ch);
        const char *bus = (r + c) % 5 == 0 ? "4" : "1";
        add_wire(g, n1, pn[2 * side], bus);
        add_wire(g, n2, pn[2 * side + 1]);
        add_wire(g, n0, n1);
        add_wire(g, n1, n2, bus);
        add_wire(g, n2, n3);
        wires += 5;
      }
    }
  }
  *n_wires = wires;
  return top;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The same picture drawn one item at a time through the item routines, in
// the order of a full redraw: what batching saves.
void draw_item_by_item(Drawable d, Treenode *dag) {
  Graph *g = dag->graph;
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_FRAME) draw_ge(d, g, e, STYLE_NORMAL, nullptr);
  for (Instance *i = dag->first_instance; i != nullptr; i = i->next) draw_instance(d, i, STYLE_NORMAL, nullptr);
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_WIRE) draw_ge(d, g, e, STYLE_NORMAL, nullptr);
}

// ---- the floor ----------------------------------------------------------------

struct Text {
  int x;
  std::string s;
};
// Texts of one colour by font and baseline.
using TextRows = std::map<std::pair<XFontStruct *, int>, std::vector<Text>>;

// Every primitive of the picture, grouped as the server takes them fewest.
struct Floor {
  std::vector<XSegment> frame, wires;
  std::vector<XRectangle> fills, outlines, green_dots, blue_dots, triangles, wire_dots;
  TextRows labels, pin_labels, width_labels;
};

XSegment segment(int x1, int y1, int x2, int y2) {
  XSegment s;
  s.x1 = static_cast<short>(x1), s.y1 = static_cast<short>(y1), s.x2 = static_cast<short>(x2),
  s.y2 = static_cast<short>(y2);
  return s;
}

XRectangle rect(int x, int y, int w, int h) {
  XRectangle r;
  r.x = static_cast<short>(x), r.y = static_cast<short>(y), r.width = static_cast<unsigned short>(w),
  r.height = static_cast<unsigned short>(h);
  return r;
}

// The filled 7 x 7 circle of a dot at (x, y): three rows of rectangles.
void add_dot(std::vector<XRectangle> *out, int x, int y) {
  out->push_back(rect(x - 2, y - 3, 4, 1));
  out->push_back(rect(x - 3, y - 2, 6, 4));
  out->push_back(rect(x - 2, y + 2, 4, 1));
}

// The server's own pixels of the 8 direction triangles (4 sides, input and
// output), as runs relative to the pin point: read back once from a scratch
// pixmap filled with XFillPolygon, so the floor is exact whatever the
// server's rasteriser does.
std::vector<XRectangle> triangle_runs[4][2];

void measure_triangles(Display *dpy, Drawable like) {
  const int S = 40, C = 20;
  Pixmap pm = XCreatePixmap(dpy, like, S, S, DefaultDepth(dpy, DefaultScreen(dpy)));
  GC gc = XCreateGC(dpy, pm, 0, nullptr);
  for (int side = 0; side < 4; ++side) {
    for (int output = 0; output < 2; ++output) {
      int base = output ? 12 : 4, apex = output ? 4 : 12;
      int dx[3], dy[3];
      switch (side) {
        case DIR_NORTH: dx[0] = -4, dy[0] = base, dx[1] = 4, dy[1] = base, dx[2] = 0, dy[2] = apex; break;
        case DIR_EAST: dx[0] = -base, dy[0] = -4, dx[1] = -base, dy[1] = 4, dx[2] = -apex, dy[2] = 0; break;
        case DIR_SOUTH: dx[0] = -4, dy[0] = -base, dx[1] = 4, dy[1] = -base, dx[2] = 0, dy[2] = -apex; break;
        default: dx[0] = base, dy[0] = -4, dx[1] = base, dy[1] = 4, dx[2] = apex, dy[2] = 0; break;
      }
      XPoint p[4];
      for (int i = 0; i < 3; ++i) p[i].x = static_cast<short>(C + dx[i]), p[i].y = static_cast<short>(C + dy[i]);
      p[3] = p[0];
      XSetForeground(dpy, gc, 0);
      XFillRectangle(dpy, pm, gc, 0, 0, S, S);
      XSetForeground(dpy, gc, 1);
      XFillPolygon(dpy, pm, gc, p, 4, Convex, CoordModeOrigin);
      XImage *img = XGetImage(dpy, pm, 0, 0, S, S, AllPlanes, ZPixmap);
      for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S;) {
          if (XGetPixel(img, x, y) == 0) {
            ++x;
            continue;
          }
          int x0 = x;
          while (x < S && XGetPixel(img, x, y) != 0) ++x;
          triangle_runs[side][output].push_back(rect(x0 - C, y - C, x - x0, 1));
        }
      }
      XDestroyImage(img);
    }
  }
  XFreeGC(dpy, gc);
  XFreePixmap(dpy, pm);
}

void add_triangle(std::vector<XRectangle> *out, int x, int y, int side, bool output) {
  for (XRectangle r : triangle_runs[side][output ? 1 : 0]) {
    r.x = static_cast<short>(r.x + x), r.y = static_cast<short>(r.y + y);
    out->push_back(r);
  }
}

// The geometry of the drawing rules for this schematic (style 4, no
// annotations; its instances are all of one basic cell).
void build_floor(Drawable d, Treenode *dag, Floor *f) {
  Graph *g = dag->graph;
  auto X = [&](int n) { return x_to_pixel(d, g->nodes[n].x); };
  auto Y = [&](int n) { return y_to_pixel(d, g->nodes[n].y); };
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_FRAME)
      f->frame.push_back(segment(X(g->edges[e].from), Y(g->edges[e].from), X(g->edges[e].to), Y(g->edges[e].to)));

  for (Instance *inst = dag->first_instance; inst != nullptr; inst = inst->next) {
    int x1 = X(inst->nw_node), y1 = Y(inst->nw_node), x2 = X(inst->se_node), y2 = Y(inst->se_node);
    int w = x2 - x1, h = y2 - y1;
    f->fills.push_back(rect(x1 + 2, y1 + 2, w - 3, h - 3));
    f->outlines.push_back(rect(x1, y1, w, h));
    f->outlines.push_back(rect(x1 + 1, y1 + 1, w - 2, h - 2));
    std::string label = inst->name;
    for (int rung = 0; rung < FONT_LADDER_SIZE - 1; ++rung) {
      XFontStruct *font = font_ladder[rung];
      int tw = XTextWidth(font, label.data(), static_cast<int>(label.size()));
      int height = font->ascent + font->descent;
      if (tw < w - 4 && height < h - 4) {
        f->labels[{font, (y1 + y2 - height) / 2 + font->ascent}].push_back({(x1 + x2 - tw) / 2, label});
        break;
      }
    }
    int first = get_first_pin(inst), pin = first;
    do {
      const GraphNode &n = g->nodes[pin];
      int side = get_pin_side(g, pin);
      int x = side == DIR_EAST ? x2 : side == DIR_WEST ? x1 : X(pin);
      int y = side == DIR_NORTH ? y1 : side == DIR_SOUTH ? y2 : Y(pin);
      uint32_t kind = n.flags & GN_PIN_KIND;
      add_dot((kind & 24) && !(kind & 3) ? &f->blue_dots : &f->green_dots, x, y);
      if (kind & 3) add_triangle(&f->triangles, x, y, side, (kind & GN_PIN_OUT) != 0);
      std::string name = n.name, front = name.substr(0, name.find(':')), rest;
      if (name.find(':') != std::string::npos) rest = name.substr(name.find(':') + 1);
      front = front.substr(0, front.find('['));
      std::string text = rest.empty() ? front : rest + ":" + front;
      int tl = XTextWidth(font_small, text.data(), static_cast<int>(text.size()));
      if (side == DIR_EAST)
        f->pin_labels[{font_small, y - 2}].push_back({x2 + 2, text});
      else if (side == DIR_WEST)
        f->pin_labels[{font_small, y - 2}].push_back({x1 - tl - 2, text});
      pin = get_gn_next_pin(g, pin);
    } while (pin != first);
  }

  std::vector<char> dotted(static_cast<size_t>(g->n_nodes), 0);
  for (int e = 0; e < g->n_edges; ++e) {
    const GraphEdge &edge = g->edges[e];
    if (!(edge.flags & GE_WIRE)) continue;
    int x1 = X(edge.from), y1 = Y(edge.from), x2 = X(edge.to), y2 = Y(edge.to);
    f->wires.push_back(segment(x1, y1, x2, y2));
    for (int n : {edge.from, edge.to}) {
      if (g->nodes[n].instance != nullptr || dotted[static_cast<size_t>(n)]) continue;
      dotted[static_cast<size_t>(n)] = 1;
      add_dot(&f->wire_dots, X(n), Y(n));
    }
    bool long_enough = (x1 == x2 && y2 - y1 > 25) || (y1 == y2 && x2 - x1 > 25);
    if (long_enough && std::strcmp(edge.width, "1") != 0) {
      int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
      f->wires.push_back(segment(mx - 3, my - 3, mx + 3, my + 3));
      f->width_labels[{font_times12, my - 4}].push_back({mx + 3, edge.width});
    }
  }
}

// One text request per font and baseline: the texts of a row, left to
// right, each placed by its offset from the end of the one before.
void draw_rows(Display *dpy, Drawable d, GC gc, TextRows &rows) {
  std::vector<XTextItem> items;
  for (auto &[key, texts] : rows) {
    XFontStruct *font = key.first;
    std::sort(texts.begin(), texts.end(), [](const Text &a, const Text &b) { return a.x < b.x; });
    XSetFont(dpy, gc, font->fid);
    items.clear();
    int pen = texts.front().x;
    for (Text &t : texts) {
      int n = static_cast<int>(t.s.size());
      items.push_back({t.s.data(), n, t.x - pen, None});
      pen = t.x + XTextWidth(font, t.s.data(), n);
    }
    XDrawText(dpy, d, gc, texts.front().x, key.second, items.data(), static_cast<int>(items.size()));
  }
}

template <typename T>
int count(const std::vector<T> &v) {
  return static_cast<int>(v.size());
}

void draw_floor(Display *dpy, Drawable d, GC gc, Floor &f) {
  XSetForeground(dpy, gc, color_white.pixel);
  XSetLineAttributes(dpy, gc, 3, LineSolid, CapNotLast, JoinRound);
  XDrawSegments(dpy, d, gc, f.frame.data(), count(f.frame));
  XSetForeground(dpy, gc, color_dark_slate_grey.pixel);
  XFillRectangles(dpy, d, gc, f.fills.data(), count(f.fills));
  XSetForeground(dpy, gc, color_tomato.pixel);
  XSetLineAttributes(dpy, gc, 0, LineSolid, CapNotLast, JoinRound);
  XDrawRectangles(dpy, d, gc, f.outlines.data(), count(f.outlines));
  XSetForeground(dpy, gc, color_white.pixel);
  draw_rows(dpy, d, gc, f.labels);
  XSetForeground(dpy, gc, color_green.pixel);
  XFillRectangles(dpy, d, gc, f.green_dots.data(), count(f.green_dots));
  XSetForeground(dpy, gc, color_blue.pixel);
  XFillRectangles(dpy, d, gc, f.blue_dots.data(), count(f.blue_dots));
  XSetForeground(dpy, gc, color_grey.pixel);
  XFillRectangles(dpy, d, gc, f.triangles.data(), count(f.triangles));
  XSetForeground(dpy, gc, color_white.pixel);
  draw_rows(dpy, d, gc, f.pin_labels);
  XSetForeground(dpy, gc, color_yellow.pixel);
  XSetLineAttributes(dpy, gc, 2, LineSolid, CapNotLast, JoinRound);
  XDrawSegments(dpy, d, gc, f.wires.data(), count(f.wires));
  XFillRectangles(dpy, d, gc, f.wire_dots.data(), count(f.wire_dots));
  draw_rows(dpy, d, gc, f.width_labels);
}

// How many pixels of the window differ between two drawings of it.
template <typename A, typename B>
long differing_pixels(Display *dpy, Window win, unsigned w, unsigned h, A first, B second) {
  auto image_of = [&](auto draw) {
    XClearWindow(dpy, win);
    draw();
    return XGetImage(dpy, win, 0, 0, w, h, AllPlanes, ZPixmap);
  };
  XImage *a = image_of(first), *b = image_of(second);
  long differ = 0;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      differ += XGetPixel(a, static_cast<int>(x), static_cast<int>(y)) !=
                XGetPixel(b, static_cast<int>(x), static_cast<int>(y));
  XDestroyImage(a);
  XDestroyImage(b);
  return differ;
}

}  // namespace

int main(int argc, char **argv) {
  // The real editor's start-up, without its main loop: the canvas is the
  // editor's own "draw_area" at its unzoomed size.
  vorna_startup(argc, argv);
  Display *dpy = XtDisplay(draw_area_w);
  Window win = XtWindow(draw_area_w);
  Dimension W = 0, H = 0;
  XtVaGetValues(draw_area_w, XmNwidth, &W, XmNheight, &H, nullptr);
  set_window_size(win, W, H);
  XSync(dpy, False);

  // The sample library, so that the instances are known basic cells (and
  // their pins labelled) rather than a message per instance and redraw.
  setenv("DAGDIR", VORNA_EXAMPLES_DIR "/dags", 1);
  setenv("CELLDIR", VORNA_EXAMPLES_DIR "/cells", 1);
  free_dag(read_dag("demo_top", READ_SCHEMATIC));

  int n_wires = 0;
  Treenode *top = make_schematic(&n_wires);
  int n_instances = top->n_instances;

  measure_triangles(dpy, win);
  Floor floor;
  build_floor(win, top, &floor);
  GC bare = XCreateGC(dpy, win, 0, nullptr);
  long differ = differing_pixels(dpy, win, W, H, [&] { draw_schematic(win, top); },
                                 [&] { draw_floor(dpy, win, bare, floor); });

  // One timed drawing on a cleared window; the syncs keep the server's work
  // inside the timing.
  auto timed = [&](auto draw) {
    XClearWindow(dpy, win);
    XSync(dpy, False);
    auto t0 = std::chrono::steady_clock::now();
    draw();
    XSync(dpy, False);
    return seconds_since(t0);
  };
  std::vector<double> redraw, items, floor_times;
  for (int i = 0; i < ROUNDS; ++i) {
    redraw.push_back(timed([&] { draw_schematic(win, top); }));
    items.push_back(timed([&] { draw_item_by_item(win, top); }));
    floor_times.push_back(timed([&] { draw_floor(dpy, win, bare, floor); }));
  }
  double r = median(redraw), it = median(items), fl = median(floor_times);
  std::printf("schematic: %d instances, %d wires; canvas %ux%u; median of %d rounds\n", n_instances, n_wires,
              static_cast<unsigned>(W), static_cast<unsigned>(H), ROUNDS);
  std::printf("full redraw (draw_schematic):          %8.3f ms\n", r * 1e3);
  std::printf("item by item (draw_instance, draw_ge): %8.3f ms\n", it * 1e3);
  std::printf("floor (same pixels, fewest requests):  %8.3f ms\n", fl * 1e3);
  XFreeGC(dpy, bare);
  if (differ != 0) {
    std::printf("the floor differs from the redraw in %ld pixels: no ratio\n", differ);
    return 1;
  }
  std::printf("ratio redraw / floor: %.2f\n", r / fl);
  std::printf("ratio item by item / floor: %.2f\n", it / fl);
  return 0;
}
