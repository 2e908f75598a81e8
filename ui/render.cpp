// Schematic rendering.
#include "ui/render.h"

#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/program.h"
#include "base/out_of_memory.h"
#include "ui/graphics.h"
#include "db/hierarchy.h"
#include "ui/pending.h"
#include "db/navigation.h"
#include "ui/pixel_readback.h"
#include "ui/symbol_view.h"
#include "db/records.h"

// Display switches read at every redraw; the toggles at the end flip them between 0 and 1.
int show_vias = 0;
int show_wire_names = 0;
int show_side_equations = 0;
int show_width_mismatch = 0;

namespace {

// Every bit set: the pixel STYLE_UNHIGHLIGHT falls back to when a wire has no mark recording the
// colour that was under it.
const unsigned long ALL_ONES_PIXEL = 0xffffffffUL;

// X coordinates are 16-bit: a point of a deeply zoomed canvas beyond that
// range would wrap around and draw a line across the canvas. Clamped, an
// axis-parallel line keeps its visible part exactly.
short clamp_coord(int v) { return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Whether a small shape around v can be drawn without wrapping.
bool in_coord_range(int v) { return v > -32000 && v < 32000; }

// Every drawing here goes through the canvas's display and the shared draw_gc, whatever the
// drawable.
Display *canvas_display() { return XtDisplay(draw_area_w); }

// XOR colour c: on the black canvas the shape shows in c, and a second
// identical drawing erases it.
unsigned long xor_pixel(const XColor &c) { return c.pixel ^ color_black.pixel; }

// Foreground and raster function of the shared draw_gc; every later drawing inherits them, so each
// routine sets its own before it draws.
void set_color(Display *dpy, unsigned long pixel, int function) {
  XSetForeground(dpy, draw_gc, pixel);
  XSetFunction(dpy, draw_gc, function);
}

// Width 0 gives the server's one-pixel lines, and CapNotLast leaves the last pixel of such a line
// undrawn.
void set_thin_lines(Display *dpy) { XSetLineAttributes(dpy, draw_gc, 0, LineSolid, CapNotLast, JoinRound); }

// A colour named by a caller, allocated on the spot; false when unknown.
bool named_pixel(Display *dpy, const char *name, unsigned long *pixel) {
  // Only the screen colour is used: the nearest the default colormap could give, whose pixel the
  // caller draws with.
  XColor screen, exact;
  if (!XAllocNamedColor(dpy, DefaultColormapOfScreen(XtScreen(draw_area_w)), name, &screen, &exact))
    return false;
  *pixel = screen.pixel;
  return true;
}

void draw_text(Display *dpy, Drawable d, int x, int y, const std::string &text) {
  // An anchor out of range drops the text rather than clamping it, since a clamped anchor would
  // move the whole string to the canvas edge.
  if (!in_coord_range(x) || !in_coord_range(y)) return;
  XDrawString(dpy, d, draw_gc, x, y, text.data(), static_cast<int>(text.size()));
}

// Like draw_text, but the text's box is first filled with the GC background, which each caller
// sets.
void draw_image_text(Display *dpy, Drawable d, int x, int y, const std::string &text) {
  if (!in_coord_range(x) || !in_coord_range(y)) return;
  XDrawImageString(dpy, d, draw_gc, x, y, text.data(), static_cast<int>(text.size()));
}

// Measured in the given font, which need not be the one set in the GC.
int text_width(XFontStruct *font, const std::string &text) {
  return XTextWidth(font, text.data(), static_cast<int>(text.size()));
}

// printf into a string of whatever length the text needs.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Two passes: vsnprintf with a null buffer returns the length, then a second call writes it. ap2
// is copied first because a va_list cannot be reused once consumed. E.g. " Vias: %05d " with 42
// gives n 13, " Vias: 00042 ".
std::string format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  // A negative n (a format error) or an empty result gives the empty string.
  if (n > 0) {
    // One byte more for the terminating null that vsnprintf always writes; the resize after it
    // drops that byte again.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

// A rectangle with its corners clamped to the coordinate range: what lies
// outside it no window can show anyway.
XRectangle clamped_rect(int x, int y, int w, int h) {
  // The far corner is clamped on its own, so the size shrinks with the clip: x -40000 with w 50000
  // gives x -32768, x2 10000 and width 42768.
  int x2 = std::clamp(x + w, -32768, 32767), y2 = std::clamp(y + h, -32768, 32767);
  XRectangle r;
  r.x = clamp_coord(x), r.y = clamp_coord(y);
  // A negative or inverted size gives 0 instead of wrapping to a huge unsigned value.
  r.width = static_cast<unsigned short>(std::max(0, x2 - r.x));
  r.height = static_cast<unsigned short>(std::max(0, y2 - r.y));
  return r;
}

void fill_rect(Display *dpy, Drawable d, int x, int y, int w, int h) {
  XRectangle r = clamped_rect(x, y, w, h);
  XFillRectangles(dpy, d, draw_gc, &r, 1);
}

// An X outline spans width + 1 pixels, so w = x2 - x1 puts both edges on x1 and x2.
void outline_rect(Display *dpy, Drawable d, int x, int y, int w, int h) {
  XRectangle r = clamped_rect(x, y, w, h);
  XDrawRectangles(dpy, d, draw_gc, &r, 1);
}

// Bounds checks for any node or edge index read from a graph; a null graph makes every index
// invalid.
bool valid_node(const Graph *g, int n) { return g != nullptr && n >= 0 && n < g->n_nodes; }
bool valid_edge(const Graph *g, int e) { return g != nullptr && e >= 0 && e < g->n_edges; }

void fill_dot(Display *dpy, Drawable d, int x, int y) {
  if (!in_coord_range(x) || !in_coord_range(y)) return;
  // A dot out of range is skipped rather than clamped, since a clamped dot would appear on the
  // canvas edge.
  XFillArc(dpy, d, draw_gc, x - 4, y - 4, 7, 7, 0, 360 * 64);
}

// The pixels of an instance's box; false when it cannot be drawn.
bool instance_box(Drawable d, const Instance *inst, int *x1, int *y1, int *x2, int *y2) {
  // An instance without an owner graph, or with a corner index out of range, is not drawn; the box
  // is its nw and se nodes mapped to pixels.
  if (inst == nullptr || inst->owner == nullptr || inst->owner->graph == nullptr) return false;
  const Graph *g = inst->owner->graph;
  if (!valid_node(g, inst->nw_node) || !valid_node(g, inst->se_node)) return false;
  const GraphNode &nw = g->nodes[inst->nw_node];
  const GraphNode &se = g->nodes[inst->se_node];
  *x1 = x_to_pixel(d, nw.x);
  *y1 = y_to_pixel(d, nw.y);
  *x2 = x_to_pixel(d, se.x);
  *y2 = y_to_pixel(d, se.y);
  return true;
}

// Never null: a missing or invalid wire reads as the empty name, so callers can concatenate it.
const char *wire_name(const Graph *g, int e) {
  if (!valid_edge(g, e) || g->edges[e].name == nullptr) return "";
  return g->edges[e].name;
}

// Pixel of a wire when it is not highlighted: what un-highlighting restores
// when the pixel under it cannot be read back.
unsigned long normal_edge_pixel(const GraphEdge &edge) {
  return (edge.flags & GE_FRAME) ? color_white.pixel : color_yellow.pixel;
}

bool end_marked(const GraphNode &n) {
  // Marked when GN_END_SQUARE is set, or when a wire node has all three of these flag bits; one or
  // two of them alone do not count.
  const uint32_t all_classes = 0x8000 | 0x10000 | 0x20000;
  return (n.flags & GN_END_SQUARE) || ((n.flags & GN_WIRE) && (n.flags & all_classes) == all_classes);
}

// Whether a wire carries its width label and slash: an axis-parallel wire
// longer than 25 pixels whose width is not "1".
bool long_enough_for_labels(int x1, int y1, int x2, int y2) {
  // Only an exactly horizontal or vertical wire counts, and its second end must lie more than 25
  // pixels right of or below its first: (10,0)-(40,0) qualifies with 30.
  return (x1 == x2 && y2 - y1 > 25) || (y1 == y2 && x2 - x1 > 25);
}
// A null width counts as not "1", so a long enough wire with no width text still gets its slash.
bool width_is_one(const GraphEdge &edge) { return edge.width != nullptr && std::strcmp(edge.width, "1") == 0; }

// A grey 11 x 11 square, then a white 10 x 10 outline for a from end or a filled white square for
// a to end, then a black 3 x 3 centre, always with GXcopy; callers restore their own colour and
// function afterwards.
void draw_end_marker(Display *dpy, Drawable d, int x, int y, bool from_end) {
  XSetFunction(dpy, draw_gc, GXcopy);
  XSetForeground(dpy, draw_gc, color_grey.pixel);
  XFillRectangle(dpy, d, draw_gc, x - 5, y - 5, 11, 11);
  XSetForeground(dpy, draw_gc, color_white.pixel);
  if (from_end)
    XDrawRectangle(dpy, d, draw_gc, x - 5, y - 5, 10, 10);
  else
    XFillRectangle(dpy, d, draw_gc, x - 5, y - 5, 10, 10);
  XSetForeground(dpy, draw_gc, color_black.pixel);
  XFillRectangle(dpy, d, draw_gc, x - 1, y - 1, 3, 3);
}

// The width label of a wire (its slash is drawn by the caller) and, while
// the switch is on, its name.
void draw_wire_texts(Display *dpy, Drawable d, const GraphEdge &edge, int x1, int y1, int x2, int y2,
                     unsigned long pixel) {
  // Short or slanted wires get neither the width label nor the name.
  if (!long_enough_for_labels(x1, y1, x2, y2)) return;
  const char *width = edge.width != nullptr ? edge.width : "";
  bool width_one = width_is_one(edge);
  // Label anchored 3 pixels right of and 4 above the wire's midpoint.
  int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  if (!width_one) {
    XSetForeground(dpy, draw_gc, pixel);
    XSetFont(dpy, draw_gc, font_times12->fid);
    draw_text(dpy, d, mx + 3, my - 4, width);
  }
  if (show_wire_names && edge.name != nullptr && std::strcmp(edge.name, FREE_RECORD_NAME) != 0) {
    // With no width label the name starts 8 pixels right of the midpoint; with one, it starts past
    // the label's width plus 8.
    int tw = width_one ? 0 : text_width(font_times12, width);
    XSetFont(dpy, draw_gc, font_times12->fid);
    XSetForeground(dpy, draw_gc, color_white.pixel);
    XSetBackground(dpy, draw_gc, color_dark_slate_grey.pixel);
    draw_image_text(dpy, d, mx + tw + 8, my - 4, edge.name);
    // Foreground back to the wire's colour, which the caller goes on drawing with.
    XSetForeground(dpy, draw_gc, pixel);
  }
}

void draw_direction_triangle(Display *dpy, Drawable d, int x, int y, int side, bool output) {
  if (!in_coord_range(x) || !in_coord_range(y)) return;
  // Offsets inside the side: the base and the apex of the triangle.
  int base = output ? 12 : 4, apex = output ? 4 : 12;
  XPoint p[4];
  auto pt = [](int px, int py) {
    XPoint q;
    q.x = static_cast<short>(px);
    q.y = static_cast<short>(py);
    return q;
  };
  // A side other than the four draws nothing.
  switch (side) {
    case DIR_NORTH:
      p[0] = pt(x - 4, y + base), p[1] = pt(x + 4, y + base), p[2] = pt(x, y + apex);
      break;
    case DIR_EAST:
      p[0] = pt(x - base, y - 4), p[1] = pt(x - base, y + 4), p[2] = pt(x - apex, y);
      break;
    case DIR_SOUTH:
      p[0] = pt(x - 4, y - base), p[1] = pt(x + 4, y - base), p[2] = pt(x, y - apex);
      break;
    case DIR_WEST:
      p[0] = pt(x + base, y - 4), p[1] = pt(x + base, y + 4), p[2] = pt(x + apex, y);
      break;
    default:
      return;
  }
  p[3] = p[0];
  // Always grey, under whatever GC function is set.
  XSetForeground(dpy, draw_gc, color_grey.pixel);
  XFillPolygon(dpy, d, draw_gc, p, 4, Convex, CoordModeOrigin);
}


// The label and pins of instances, gathered so that a full redraw sends
// them in a few requests per colour and font instead of several per pin.
struct PlacedText {
  // Baseline-left anchor of a text, in pixels.
  int x, y;
  std::string text;
};
// A direction triangle kept for later, with the arguments draw_direction_triangle takes.
struct Triangle {
  int x, y, side;
  bool output;
};
struct InstanceShapes {
  // Instance labels bucketed by font rung, so a batch sets each font once.
  std::vector<PlacedText> labels[FONT_LADDER_SIZE];
  // The rung chosen for the last instance collected; draw_instance sets its font even when the
  // label did not fit.
  int last_rung = FONT_LADDER_SIZE - 1;
  // Pin dots split by colour, so each colour is one batch of rectangles.
  std::vector<XRectangle> green_dots, blue_dots;
  std::vector<Triangle> triangles;
  std::vector<PlacedText> pin_labels;
};

// A junction or pin dot, the filled circle in the 7 x 7 box 4 pixels left of
// and above (x, y), as the two rectangles that make up exactly the pixels
// of that circle: a batch of rectangles costs the server a fraction of a
// batch of arcs.
void add_dot(std::vector<XRectangle> *out, int x, int y) {
  // A dot out of range is dropped. At (100, 50) the rectangles cover x 98..101, y 47..52 and x
  // 97..102, y 48..51: a cross whose arms round off the square.
  if (!in_coord_range(x) || !in_coord_range(y)) return;
  XRectangle r;
  r.x = static_cast<short>(x - 2), r.y = static_cast<short>(y - 3), r.width = 4, r.height = 6;
  out->push_back(r);
  r.x = static_cast<short>(x - 3), r.y = static_cast<short>(y - 2), r.width = 6, r.height = 4;
  out->push_back(r);
}

void fill_dots(Display *dpy, Drawable d, const std::vector<XRectangle> &dots) {
  // const_cast only because Xlib takes a non-const pointer; an empty batch sends nothing.
  if (!dots.empty())
    XFillRectangles(dpy, d, draw_gc, const_cast<XRectangle *>(dots.data()), static_cast<int>(dots.size()));
}

// Adds the label of inst (box x1, y1, x2, y2) and, with pins, its pins;
// true when the pin ring was walked.
bool collect_label_and_pins(Drawable d, Instance *inst, int x1, int y1, int x2, int y2, bool pins,
                            InstanceShapes *out) {
  int w = x2 - x1, h = y2 - y1;
  // The largest font of the ladder that fits the box; when none does, the
  // last rung with the width measured in the one before it.
  std::string text = instance_label(inst);
  // The last rung is the default; the loop tries every other rung in ladder order and takes the
  // first where the text and the font height both fit with more than 4 pixels to spare.
  int rung = FONT_LADDER_SIZE - 1, tw = 0;
  for (int i = 0; i < FONT_LADDER_SIZE - 1; ++i) {
    tw = text_width(font_ladder[i], text);
    int height = font_ladder[i]->ascent + font_ladder[i]->descent;
    if (tw < w - 4 && height < h - 4) {
      rung = i;
      break;
    }
  }
  XFontStruct *font = font_ladder[rung];
  int height = font->ascent + font->descent;
  out->last_rung = rung;
  // When no rung fits, tw still holds the width measured in the rung before the last, and the
  // label is kept only if that width and the last rung's height fit; otherwise the instance gets
  // no label.
  if (tw < w - 4 && height < h - 4)
    out->labels[rung].push_back({(x1 + x2 - tw) / 2, (y1 + y2 - height) / 2 + font->ascent, std::move(text)});
  if (!pins) return false;

  int first = get_first_pin(inst);
  // An instance without pins walks nothing and reports false, so draw_instance skips its vias.
  if (first < 0) return false;
  Graph *g = inst->owner->graph;
  bool basic = get_instance_type(inst) == TN_BASIC;
  // A broken ring that never comes back to the first pin ends after every
  // node was visited once.
  int pin = first;
  for (int guard = 0; pin >= 0 && guard < g->n_nodes; ++guard) {
    const GraphNode &n = g->nodes[pin];
    int px = x_to_pixel(d, n.x), py = y_to_pixel(d, n.y);
    uint32_t kind = n.flags & GN_PIN_KIND;
    // A pin with kind bit 8 or 16 is special; a special pin with neither bit 1 nor bit 2 gets a
    // blue dot, and every other pin a green one.
    bool special = (kind & (8 | 16)) != 0;
    int side = get_pin_side(g, pin);
    int x = 0, y = 0;
    // The dot sits on the box edge of the pin's side, at the pin's coordinate along that edge; a
    // pin with no known side gets no dot, triangle or label.
    switch (side) {
      case DIR_NORTH: x = px, y = y1; break;
      case DIR_EAST: x = x2, y = py; break;
      case DIR_SOUTH: x = px, y = y2; break;
      case DIR_WEST: x = x1, y = py; break;
      default: side = -1; break;
    }
    if (side >= 0) {
      add_dot(special && !(kind & (1 | 2)) ? &out->blue_dots : &out->green_dots, x, y);
      bool output = (n.flags & (GN_PIN_OUT | GN_BORDER_OUT)) != 0;
      // Pin direction bits and border direction bits each add a triangle, pointing out when either
      // out flag is set.
      if (n.flags & (GN_PIN_IN | GN_PIN_OUT)) out->triangles.push_back({x, y, side, output});
      if (n.flags & (GN_BORDER_IN | GN_BORDER_OUT)) out->triangles.push_back({x, y, side, output});
      // Pin names are shown only on basic cells and on special pins.
      if (basic || special) {
        std::string pl = pin_label(n.name);
        // Labels sit 2 pixels outside the box edge; on the west side the text is measured, so that
        // it ends 2 pixels left of the box.
        switch (side) {
          case DIR_NORTH: out->pin_labels.push_back({px + 2, y1 - 2, std::move(pl)}); break;
          case DIR_EAST: out->pin_labels.push_back({x2 + 2, py - 2, std::move(pl)}); break;
          case DIR_SOUTH: out->pin_labels.push_back({px + 2, y2 + font_small->ascent + 2, std::move(pl)}); break;
          default: {
            int tl = text_width(font_small, pl);
            out->pin_labels.push_back({x1 - tl - 2, py - 2, std::move(pl)});
          }
        }
      }
    }
    // The ring is followed by next-pin links until it comes back to first or a link is negative.
    pin = get_gn_next_pin(g, pin);
    if (pin == first) break;
  }
  return true;
}

// Draws what collect_label_and_pins gathered, under the GC function already
// set: labels in label_pixel, then the pins' dots, triangles and labels.
void draw_label_and_pins(Display *dpy, Drawable d, const InstanceShapes &s, unsigned long label_pixel) {
  // Labels are drawn rung by rung, so the font changes at most once per rung in use.
  XSetForeground(dpy, draw_gc, label_pixel);
  for (int r = 0; r < FONT_LADDER_SIZE; ++r) {
    if (s.labels[r].empty()) continue;
    XSetFont(dpy, draw_gc, font_ladder[r]->fid);
    for (const PlacedText &t : s.labels[r]) draw_text(dpy, d, t.x, t.y, t.text);
  }
  // With no dot collected, the triangles and pin labels are skipped as well.
  if (s.green_dots.empty() && s.blue_dots.empty()) return;
  XSetFont(dpy, draw_gc, font_small->fid);
  if (!s.green_dots.empty()) {
    XSetForeground(dpy, draw_gc, color_green.pixel);
    fill_dots(dpy, d, s.green_dots);
  }
  if (!s.blue_dots.empty()) {
    XSetForeground(dpy, draw_gc, color_blue.pixel);
    fill_dots(dpy, d, s.blue_dots);
  }
  for (const Triangle &t : s.triangles) draw_direction_triangle(dpy, d, t.x, t.y, t.side, t.output);
  // Pin labels are white whatever label_pixel is.
  XSetForeground(dpy, draw_gc, color_white.pixel);
  for (const PlacedText &t : s.pin_labels) draw_text(dpy, d, t.x, t.y, t.text);
}

// Every instance of dag in style 4, as draw_instance draws them one by one,
// but each kind of shape of all instances in one go.
void draw_instances_normal(Drawable d, Treenode *dag) {
  // Three batches, fills, then outlines, then labels and pins, so no fill covers another
  // instance's outline or label.
  Display *dpy = canvas_display();
  std::vector<XRectangle> fills, outlines;
  InstanceShapes shapes;
  auto rect = clamped_rect;
  for (Instance *inst = dag->first_instance; inst != nullptr; inst = inst->next) {
    int x1, y1, x2, y2;
    if (!instance_box(d, inst, &x1, &y1, &x2, &y2)) continue;
    int w = x2 - x1, h = y2 - y1;
    // Empty or inverted boxes are skipped.
    if (w < 1 || h < 1) continue;
    // A box larger than 2 x 2 gets its fill inset and a double outline: for w 10 the fill covers
    // x1+2..x1+8, between the rings at x1, x1+10 and x1+1, x1+9.
    bool big = w > 2 && h > 2;
    fills.push_back(big ? rect(x1 + 2, y1 + 2, w - 3, h - 3) : rect(x1, y1, w, h));
    // Where the vias ask to hide the outline, only the fill is drawn.
    if (!(inst->vias != nullptr && inst->vias->hide_outline)) {
      outlines.push_back(rect(x1, y1, w, h));
      if (big) outlines.push_back(rect(x1 + 1, y1 + 1, w - 2, h - 2));
    }
    collect_label_and_pins(d, inst, x1, y1, x2, y2, true, &shapes);
  }
  if (!fills.empty()) {
    set_color(dpy, color_dark_slate_grey.pixel, GXcopy);
    XFillRectangles(dpy, d, draw_gc, fills.data(), static_cast<int>(fills.size()));
  }
  // Tomato, thin lines and GXcopy are set even with no outline, and draw_label_and_pins inherits
  // the GXcopy.
  set_color(dpy, color_tomato.pixel, GXcopy);
  set_thin_lines(dpy);
  if (!outlines.empty()) XDrawRectangles(dpy, d, draw_gc, outlines.data(), static_cast<int>(outlines.size()));
  draw_label_and_pins(dpy, d, shapes, color_white.pixel);
}

// Every wire of g in style 4, as draw_ge draws them one by one, but with the
// lines (and width slashes) in one batch and each junction dot once: a full
// redraw then costs few requests and no GC change per wire.
void draw_wires_normal(Drawable d, Graph *g) {
  Display *dpy = canvas_display();
  // Pixel positions are cached per node, so each node is mapped at most once however many wires
  // meet there; dotted gives each node at most one junction dot.
  const int n_nodes = g->n_nodes;
  std::vector<int> px(static_cast<size_t>(n_nodes)), py(static_cast<size_t>(n_nodes));
  std::vector<char> mapped(static_cast<size_t>(n_nodes), 0), dotted(static_cast<size_t>(n_nodes), 0);
  auto map = [&](int n) {
    if (!mapped[static_cast<size_t>(n)]) {
      px[static_cast<size_t>(n)] = x_to_pixel(d, g->nodes[n].x);
      py[static_cast<size_t>(n)] = y_to_pixel(d, g->nodes[n].y);
      mapped[static_cast<size_t>(n)] = 1;
    }
  };
  std::vector<XSegment> lines;
  std::vector<XRectangle> dots;
  std::vector<int> extras;  // wires with more to draw than a line and dots
  auto seg = [&](int xa, int ya, int xb, int yb) {
    XSegment s;
    // Every end is clamped, so a far-off end keeps the line's visible part instead of wrapping.
    s.x1 = clamp_coord(xa), s.y1 = clamp_coord(ya);
    s.x2 = clamp_coord(xb), s.y2 = clamp_coord(yb);
    lines.push_back(s);
  };
  for (int e = 0; e < g->n_edges; ++e) {
    const GraphEdge &edge = g->edges[e];
    if (!(edge.flags & GE_WIRE)) continue;
    // Wires of width "0", hidden marked wires and wires with an end out of range are not drawn.
    if (edge.width != nullptr && std::strcmp(edge.width, "0") == 0) continue;
    if (edge.mark != nullptr && edge.mark->hidden) continue;
    if (!valid_node(g, edge.from) || !valid_node(g, edge.to)) continue;
    map(edge.from);
    map(edge.to);
    int x1 = px[static_cast<size_t>(edge.from)], y1 = py[static_cast<size_t>(edge.from)];
    int x2 = px[static_cast<size_t>(edge.to)], y2 = py[static_cast<size_t>(edge.to)];
    seg(x1, y1, x2, y2);
    bool extra = false;
    for (int n : {edge.from, edge.to}) {
      const GraphNode &node = g->nodes[n];
      // A node free of any instance gets a dot unless it is a wire node whose links equal 15; pins
      // get their dots from the instance pass.
      if (node.instance == nullptr && !((node.flags & GN_WIRE) && node.links == 15) && !dotted[static_cast<size_t>(n)]) {
        dotted[static_cast<size_t>(n)] = 1;
        add_dot(&dots, px[static_cast<size_t>(n)], py[static_cast<size_t>(n)]);
      }
      // Free border nodes and end-marked nodes need drawing per wire, which waits for the second
      // pass.
      if (((node.flags & (GN_BORDER_IN | GN_BORDER_OUT)) && node.instance == nullptr) || end_marked(node)) extra = true;
    }
    bool long_enough = long_enough_for_labels(x1, y1, x2, y2);
    if (long_enough && !width_is_one(edge)) {
      int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
      // The width slash, a 6 x 6 diagonal through the midpoint, goes into the same batch as the
      // lines.
      seg(mx - 3, my - 3, mx + 3, my + 3);
      extra = true;
    }
    if (long_enough && show_wire_names) extra = true;
    if (extra) extras.push_back(e);
  }
  // One GC setup for all the lines: yellow, 2 pixels wide.
  set_color(dpy, color_yellow.pixel, GXcopy);
  XSetLineAttributes(dpy, draw_gc, 2, LineSolid, CapNotLast, JoinRound);
  if (!lines.empty()) XDrawSegments(dpy, d, draw_gc, lines.data(), static_cast<int>(lines.size()));
  fill_dots(dpy, d, dots);
  XSetFont(dpy, draw_gc, font_times12->fid);
  // Second pass over the deferred wires, after all lines and dots, so triangles, labels and end
  // markers lie on top of them.
  for (int e : extras) {
    const GraphEdge &edge = g->edges[e];
    int x1 = px[static_cast<size_t>(edge.from)], y1 = py[static_cast<size_t>(edge.from)];
    int x2 = px[static_cast<size_t>(edge.to)], y2 = py[static_cast<size_t>(edge.to)];
    for (int n : {edge.from, edge.to}) {
      const GraphNode &node = g->nodes[n];
      if ((node.flags & (GN_BORDER_IN | GN_BORDER_OUT)) && node.instance == nullptr)
        draw_pin_direction(d, g, n, px[static_cast<size_t>(n)], py[static_cast<size_t>(n)], get_bn_side(g, n));
    }
    draw_wire_texts(dpy, d, edge, x1, y1, x2, y2, color_yellow.pixel);
    if (end_marked(g->nodes[edge.from]) || end_marked(g->nodes[edge.to])) {
      set_thin_lines(dpy);
      if (end_marked(g->nodes[edge.from])) draw_end_marker(dpy, d, x1, y1, true);
      if (end_marked(g->nodes[edge.to])) draw_end_marker(dpy, d, x2, y2, false);
      // draw_end_marker leaves black, thin lines and GXcopy, so yellow and the 2-pixel width come
      // back for the next wire.
      set_color(dpy, color_yellow.pixel, GXcopy);
      XSetLineAttributes(dpy, draw_gc, 2, LineSolid, CapNotLast, JoinRound);
    }
  }
  // Thin lines are left set for whatever draws next.
  set_thin_lines(dpy);
}

}  // namespace

// A suffix to the instance name for orientations 1 to 7; 0 and any other value add nothing.
const char *orientation_mark(int orientation) {
  switch (orientation) {
    case 1: return " (90->)";
    case 2: return " (180)";
    case 3: return " (<-90)";
    case 4: return " (^\\v)";
    case 5: return " (<-90^\\v)";
    case 6: return " (<\\>)";
    case 7: return " (<-90<\\>)";
    default: return "";
  }
}

std::string instance_label(const Instance *inst) {
  // name is a fixed array that need not be null-terminated; strnlen stops at its size.
  std::string label(inst->name, strnlen(inst->name, sizeof inst->name));
  return label + orientation_mark(inst->orientation);
}

// Cuts the part before the first colon at any bracket and puts the part after the colon in front:
// "a[3]:x" gives "x:a", "b[0]" gives "b", "c:" gives "c", and a null name gives "".
std::string pin_label(const char *pin_name) {
  std::string name = pin_name != nullptr ? pin_name : "";
  std::string front = name, rest;
  size_t colon = name.find(':');
  if (colon != std::string::npos) {
    front = name.substr(0, colon);
    rest = name.substr(colon + 1);
  }
  size_t bracket = front.find('[');
  if (bracket != std::string::npos) front.resize(bracket);
  return rest.empty() ? front : rest + ":" + front;
}

// Returns 1 whatever happens; an invalid node draws nothing.
int draw_pin_direction(Drawable d, Graph *g, int node, int x, int y, int side) {
  if (!valid_node(g, node)) return 1;
  Display *dpy = canvas_display();
  uint32_t f = g->nodes[node].flags;
  bool pin_dir = (f & (GN_PIN_IN | GN_PIN_OUT)) != 0;
  bool border_dir = (f & (GN_BORDER_IN | GN_BORDER_OUT)) != 0;
  bool output = (f & (GN_PIN_OUT | GN_BORDER_OUT)) != 0;
  if (pin_dir) draw_direction_triangle(dpy, d, x, y, side, output);
  if (border_dir) draw_direction_triangle(dpy, d, x, y, side, output);
  return 1;
}

void draw_ge(Drawable d, Graph *g, int e, int style, const char *color_name) {
  if (!valid_edge(g, e)) return;
  GraphEdge &edge = g->edges[e];
  bool wire = (edge.flags & GE_WIRE) != 0;
  // A wire of width "0" is drawn in no style at all.
  if (wire && edge.width != nullptr && std::strcmp(edge.width, "0") == 0) return;
  // A hidden wire stays hidden in the plain styles, but is drawn when a colour is named or when it
  // is highlighted or unhighlighted.
  if (edge.mark != nullptr && edge.mark->hidden && color_name == nullptr && style != STYLE_HIGHLIGHT &&
      style != STYLE_UNHIGHLIGHT)
    return;
  if (!valid_node(g, edge.from) || !valid_node(g, edge.to)) return;
  Display *dpy = canvas_display();
  const GraphNode &from = g->nodes[edge.from];
  const GraphNode &to = g->nodes[edge.to];
  int x1 = x_to_pixel(d, from.x), y1 = y_to_pixel(d, from.y);
  int x2 = x_to_pixel(d, to.x), y2 = y_to_pixel(d, to.y);

  bool frame = (edge.flags & GE_FRAME) != 0;
  // The normal colour, replaced by a named colour when that resolves, then by the style; frames
  // are 3 pixels wide, other edges 2.
  unsigned long pixel = normal_edge_pixel(edge);
  unsigned line_width = frame ? 3 : 2;
  if (color_name != nullptr) named_pixel(dpy, color_name, &pixel);
  switch (style) {
    case STYLE_UNHIGHLIGHT:
      // Restores the pixel the last highlight recorded, or all ones without a mark.
      pixel = edge.mark != nullptr ? edge.mark->pixel : ALL_ONES_PIXEL;
      break;
    case STYLE_HIGHLIGHT: {
      // The pixel under the midpoint is recorded before cyan covers it, so unhighlighting can put
      // it back; when readback fails the normal colour is recorded.
      unsigned long under = pixel;  // the normal colour when it cannot be read
      get_window_pixel(d, (x1 + x2) / 2, (y1 + y2) / 2, &under);
      // The mark is allocated at the first highlight and stays on the edge; later highlights
      // overwrite its pixel.
      if (edge.mark == nullptr) edge.mark = static_cast<EdgeMark *>(std::calloc(1, sizeof(EdgeMark)));
      if (edge.mark == nullptr) out_of_memory("draw_ge");
      edge.mark->pixel = static_cast<uint32_t>(under);
      pixel = color_cyan.pixel;
      break;
    }
    case STYLE_ERASE:
      pixel = color_black.pixel;
      break;
    case STYLE_DRAG_BLOCKED:
      pixel = color_grey.pixel;
      break;
    default:
      break;
  }
  set_color(dpy, pixel, GXcopy);
  XSetLineAttributes(dpy, draw_gc, line_width, LineSolid, CapNotLast, JoinRound);
  XDrawLine(dpy, d, draw_gc, clamp_coord(x1), clamp_coord(y1), clamp_coord(x2), clamp_coord(y2));

  if (wire) {
    const GraphNode *ends[2] = {&from, &to};
    const int ex[2] = {x1, x2}, ey[2] = {y1, y2};
    for (int i = 0; i < 2; ++i) {
      const GraphNode &n = *ends[i];
      // The same dot rule as draw_wires_normal, but per edge here, so a junction shared by several
      // edges is filled once for each.
      if (n.instance == nullptr && !((n.flags & GN_WIRE) && n.links == 15)) fill_dot(dpy, d, ex[i], ey[i]);
    }
    const int end_nodes[2] = {edge.from, edge.to};
    for (int i = 0; i < 2; ++i) {
      const GraphNode &n = *ends[i];
      if ((n.flags & (GN_BORDER_IN | GN_BORDER_OUT)) && n.instance == nullptr)
        draw_pin_direction(d, g, end_nodes[i], ex[i], ey[i], get_bn_side(g, end_nodes[i]));
    }
    if (long_enough_for_labels(x1, y1, x2, y2) && !width_is_one(edge)) {
      int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
      // The slash takes the style's pixel again, since a direction triangle leaves the foreground
      // grey.
      XSetForeground(dpy, draw_gc, pixel);
      XDrawLine(dpy, d, draw_gc, mx - 3, my - 3, mx + 3, my + 3);
    }
    draw_wire_texts(dpy, d, edge, x1, y1, x2, y2, pixel);
  }
  // End markers use GXcopy whatever the style, and are drawn for non-wire edges too.
  set_thin_lines(dpy);
  if (end_marked(from)) draw_end_marker(dpy, d, x1, y1, true);
  if (end_marked(to)) draw_end_marker(dpy, d, x2, y2, false);
}

void draw_text_node(Drawable d, Graph *g, int node, int style) {
  if (!valid_node(g, node)) return;
  Display *dpy = canvas_display();
  const GraphNode &n = g->nodes[node];
  // Text nodes use times14; a style other than erase, highlight or normal keeps the GC's colour
  // and function.
  XSetFont(dpy, draw_gc, font_times14->fid);
  switch (style) {
    case STYLE_ERASE:
      set_color(dpy, color_black.pixel, GXcopy);
      break;
    case STYLE_HIGHLIGHT:
      set_color(dpy, color_cyan.pixel, GXcopy);
      break;
    case STYLE_NORMAL:
      set_color(dpy, (n.flags & GN_COMMENT) ? color_light_grey.pixel : color_red.pixel, GXcopy);
      break;
    default:
      break;
  }
  // The node's point is the text's baseline-left; a nameless node draws nothing.
  if (n.name != nullptr) draw_text(dpy, d, x_to_pixel(d, n.x), y_to_pixel(d, n.y), n.name);
}

void draw_instance(Drawable d, Instance *inst, int style, const char *color_name) {
  int x1, y1, x2, y2;
  if (!instance_box(d, inst, &x1, &y1, &x2, &y2)) return;
  int w = x2 - x1, h = y2 - y1;
  if (w < 1 || h < 1) return;
  Display *dpy = canvas_display();

  // Colours and functions by style.
  unsigned long fill = color_dark_slate_grey.pixel, outline = color_tomato.pixel;
  // Normal style copies the fill, the double outline, the label and the pins; erase and
  // drag-allowed draw no fill and XOR the outline and label, so a second drawing removes them.
  unsigned long label = color_white.pixel;
  int fill_fn = GXcopy, outline_fn = GXcopy, label_fn = GXcopy;
  bool has_fill = false, has_outline = true, has_pins = true;
  switch (style) {
    case STYLE_DRAG_ALLOWED:
    case STYLE_ERASE:
      outline = xor_pixel(color_tomato), outline_fn = GXxor;
      label = xor_pixel(color_white), label_fn = GXxor;
      break;
    // Highlight and unhighlight paint only the fill, blue or back to dark slate grey; the outline
    // and pins are skipped, but the label is still drawn.
    case STYLE_HIGHLIGHT:
      has_fill = true, fill = color_blue.pixel;
      has_outline = false, has_pins = false;
      break;
    case STYLE_DRAG_BLOCKED:
    case STYLE_BLOCKED_7:
      outline = xor_pixel(color_light_grey), outline_fn = GXxor;
      label = xor_pixel(color_grey), label_fn = GXxor;
      break;
    case STYLE_UNHIGHLIGHT:
      has_fill = true;
      has_outline = false, has_pins = false;
      break;
    default:  // 4, normal
      has_fill = true;
      break;
  }
  // A named colour replaces only the outline and forces copy mode for fill and outline; the label
  // keeps its style's function.
  if (color_name != nullptr) {
    named_pixel(dpy, color_name, &outline);
    fill_fn = outline_fn = GXcopy;
  }

  if (has_fill) {
    set_color(dpy, fill, fill_fn);
    if (w > 2 && h > 2)
      fill_rect(dpy, d, x1 + 2, y1 + 2, w - 3, h - 3);
    else
      fill_rect(dpy, d, x1, y1, w, h);
  }
  set_color(dpy, outline, outline_fn);
  set_thin_lines(dpy);
  // A named colour shows the outline even where the vias hide it.
  bool outline_hidden = color_name == nullptr && inst->vias != nullptr && inst->vias->hide_outline;
  if (has_outline && !outline_hidden) {
    outline_rect(dpy, d, x1, y1, w, h);
    if (w > 2 && h > 2)
      outline_rect(dpy, d, x1 + 1, y1 + 1, w - 2, h - 2);
  }

  // Annotations go between outline and label; draw_side_width_mismatch checks its own switch,
  // while the side equations are checked here.
  draw_side_width_mismatch(d, inst, x1, y1, x2, y2);
  if (show_side_equations) draw_side_equations(d, inst, x1, y1, x2, y2);

  InstanceShapes shapes;
  bool walked = collect_label_and_pins(d, inst, x1, y1, x2, y2, has_pins, &shapes);
  // The label's font stays set when the label does not fit.
  XSetFont(dpy, draw_gc, font_ladder[shapes.last_rung]->fid);
  set_color(dpy, label, label_fn);
  draw_label_and_pins(dpy, d, shapes, label);
  // Vias only when the pin ring was walked, so never for highlight, unhighlight or an instance
  // without pins.
  if (!walked) return;
  if (show_vias) draw_instance_vias(d, inst);
}

void draw_schematic(Drawable d, Treenode *dag) {
  if (dag == nullptr || dag->graph == nullptr) return;
  Graph *g = dag->graph;
  // Layers in order: frames, instances, wires, text nodes, then the via total, so wires lie over
  // instance fills.
  for (int e = 0; e < g->n_edges; ++e)
    if (g->edges[e].flags & GE_FRAME) draw_ge(d, g, e, STYLE_NORMAL, nullptr);
  // The annotations go between an instance's outline and its label: with
  // any of them on, instances are drawn one by one.
  if (show_vias || show_side_equations || show_width_mismatch) {
    for (Instance *i = dag->first_instance; i != nullptr; i = i->next) draw_instance(d, i, STYLE_NORMAL, nullptr);
  } else {
    draw_instances_normal(d, dag);
  }
  draw_wires_normal(d, g);
  for (int n = 0; n < g->n_nodes; ++n)
    if (g->nodes[n].flags & (GN_COMMENT | GN_EQUATION)) draw_text_node(d, g, n, STYLE_NORMAL);
  if (show_vias) draw_total_vias(d, dag);
}

void redraw_schematic(Treenode *dag, int mode) {
  // REDRAW_CLEAR and REDRAW_CLEAR_3 clear the canvas first; any other mode draws over what is
  // there. The symbol view follows, given the address of a local pointer as its client data.
  if (dag == nullptr) return;
  Window canvas = XtWindow(draw_area_w);
  if (mode == REDRAW_CLEAR_3 || mode == REDRAW_CLEAR) XClearWindow(XtDisplay(draw_area_w), canvas);
  draw_schematic(canvas, dag);
  Treenode *shown = dag;
  draw_symbol_view_cb(info_area_w, &shown, nullptr);
}

void draw_area_resize_cb(Widget w, XtPointer client, XtPointer) {
  // client is the address of a design pointer, read at each call, so the current design is drawn;
  // the size is recorded before drawing so the pixel mapping uses it, and nothing happens before
  // the canvas is realized.
  Dimension width = 0, height = 0;
  XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
  if (!XtIsRealized(w)) return;
  set_window_size(XtWindow(w), width, height);
  draw_schematic(XtWindow(w), *static_cast<Treenode **>(client));
}

void draw_area_expose_cb(Widget w, XtPointer client, XtPointer call) {
  // Only the last of a series of exposures (count 0) draws; a call without an event draws at once.
  auto *cbs = static_cast<XmDrawingAreaCallbackStruct *>(call);
  if (cbs != nullptr && cbs->event != nullptr && cbs->event->type == Expose && cbs->event->xexpose.count != 0)
    return;
  // Drop the exposures of the canvas already queued: one drawing covers
  // them all. Other events stay queued for the main loop.
  Display *dpy = XtDisplay(w);
  Window win = XtWindow(w);
  XEvent ev;
  while (XCheckTypedWindowEvent(dpy, win, Expose, &ev)) {
  }
  draw_schematic(win, *static_cast<Treenode **>(client));
}

void draw_schematic_cb(Widget w, XtPointer client, XtPointer) {
  Window win = XtWindow(w);
  if (win == 0) return;
  unsigned width, height;
  // Unlike the resize and expose callbacks, client here is the design itself; when get_window_size
  // knows nothing of the window, forget_window_size_cb is tied to the widget's destruction with
  // the window as its data.
  if (!get_window_size(win, &width, &height))
    XtAddCallback(w, XmNdestroyCallback, forget_window_size_cb, reinterpret_cast<XtPointer>(win));
  draw_schematic(win, static_cast<Treenode *>(client));
}

void draw_instance_vias(Drawable d, Instance *inst) {
  if (inst == nullptr || inst->descriptor == nullptr) return;
  // A missing vias record or a negative count shows nothing.
  int count = inst->vias != nullptr ? inst->vias->via_count : -1;
  if (count < 0) return;
  int x1, y1, x2, y2;
  if (!instance_box(d, inst, &x1, &y1, &x2, &y2)) return;
  Display *dpy = canvas_display();
  // "(D)" is added when the instance's sign over the trace path is -1; a count of 42 gives " Vias:
  // 00042 ".
  std::string text = get_inst_path_sign(inst) == -1 ? format(" Vias: %05d (D) ", count) : format(" Vias: %05d ", count);
  XSetFont(dpy, draw_gc, font_times12->fid);
  set_color(dpy, color_white.pixel, GXcopy);
  XSetBackground(dpy, draw_gc, color_darkgreen.pixel);
  // Drawn only when the text fits the box width less 6, 14 pixels in from the top-left corner.
  if (text_width(font_times12, text) <= (x2 - x1) - 6)
    draw_image_text(dpy, d, x1 + 14, y1 + font_times12->ascent + 14, text);
}

int draw_total_vias(Drawable d, Treenode *dag) {
  // Basic cells, and a null design, show no total.
  if (dag == nullptr || dag->type == TN_BASIC) return 0;
  Display *dpy = canvas_display();
  long total = dag->vias != nullptr ? dag->vias->via_count : -1;
  // Each missing vias record adds -1, and a negative total shows "No Information"; a design count
  // of 3 with instances of 10 and 5 gives " Total Number Vias: 000018 ".
  for (Instance *i = dag->first_instance; i != nullptr; i = i->next) total += i->vias != nullptr ? i->vias->via_count : -1;
  std::string text;
  if (total < 0)
    text = " Total Number Vias: No Information ";
  else if (get_path_sign() == -1)
    text = format(" Total Number Vias: %06ld (D) ", total);
  else
    text = format(" Total Number Vias: %06ld ", total);
  XSetFont(dpy, draw_gc, font_times12->fid);
  set_color(dpy, color_white.pixel, GXcopy);
  XSetBackground(dpy, draw_gc, color_darkgreen.pixel);
  // Fixed at pixel (30, 30), as image text over dark green.
  draw_image_text(dpy, d, 30, 30, text);
  return 1;
}

void draw_side_width_mismatch(Drawable d, Instance *inst, int x1, int y1, int x2, int y2) {
  if (!show_width_mismatch || inst == nullptr || inst->descriptor == nullptr) return;
  int orient = inst->orientation;
  // The orientation picks one of side_rotation_table's eight rows; any other value draws nothing.
  if (orient < 0 || orient > 7) return;
  Display *dpy = canvas_display();
  XFontStruct *f = font_times14;
  XSetFont(dpy, draw_gc, f->fid);
  XSetForeground(dpy, draw_gc, color_magenta.pixel);
  for (int s = 0; s < 4; ++s) {
    // s is the instance's side and c the descriptor's border side it maps to under the
    // orientation; only unequal widths are written, as "pin <> border", e.g. "4 <> 8".
    int c = side_rotation_table[orient][s];
    int pin_width = get_pin_side_width(inst, s);
    int border_width = get_bn_side_width(inst->descriptor, c);
    if (pin_width == border_width) continue;
    std::string text = std::to_string(pin_width) + " <> " + std::to_string(border_width);
    int tw = text_width(f, text);
    // Vertical centre for the east and west texts; the north and south texts sit 3 pixels inside
    // the box edge.
    int side_y = (y1 + y2 + f->ascent - f->descent) / 2;
    switch (s) {
      case DIR_NORTH: draw_text(dpy, d, (x1 + x2 - tw) / 2, y1 + f->ascent + 3, text); break;
      case DIR_EAST: draw_text(dpy, d, x2 - tw / 2 - 3, side_y, text); break;
      case DIR_SOUTH: draw_text(dpy, d, (x1 + x2 - tw) / 2, y2 - f->descent - 3, text); break;
      default: draw_text(dpy, d, x1 + 3, side_y, text); break;
    }
  }
}

int draw_side_equations(Drawable d, Instance *inst, int x1, int y1, int x2, int y2) {
  // Nothing for a basic cell or without a descriptor or owner graph; 1 otherwise.
  if (inst == nullptr || inst->descriptor == nullptr || inst->descriptor->type == TN_BASIC) return 0;
  if (inst->owner == nullptr || inst->owner->graph == nullptr) return 0;
  int orient = inst->orientation;
  Graph *g = inst->owner->graph;
  Treenode *cell = inst->descriptor;
  Display *dpy = canvas_display();
  XFontStruct *f = font_times14;
  XSetFont(dpy, draw_gc, f->fid);
  set_color(dpy, color_white.pixel, GXcopy);
  XSetBackground(dpy, draw_gc, color_darkgreen.pixel);
  // For each descriptor side c, left joins with "+" the names of the wires on the instance's
  // signal pins that rotate onto c, and right those of the cell's signal border wires on c.
  for (int c = 0; c < 4; ++c) {
    std::string left, right;
    int first = get_first_pin(inst);
    int pin = first;
    for (int guard = 0; pin >= 0 && guard < g->n_nodes; ++guard) {
      int side = get_pin_side(g, pin);
      if ((g->nodes[pin].flags & GN_PIN_SIGNAL) && side >= 0 && orient >= 0 && orient <= 7 &&
          side_rotation_table[orient][side] == c) {
        int wire = get_pin_wire(g, pin);
        if (wire >= 0) left += (left.empty() ? "" : "+") + std::string(wire_name(g, wire));
      }
      pin = get_gn_next_pin(g, pin);
      if (pin == first) break;
    }
    Graph *cg = cell->graph;
    int bfirst = cg != nullptr ? get_first_bn(cell) : -1;
    int bn = bfirst;
    for (int guard = 0; bn >= 0 && guard < cg->n_nodes; ++guard) {
      if ((cg->nodes[bn].flags & GN_BORDER_SIGNAL) && get_bn_side(cg, bn) == c) {
        int wire = get_bn_wire(cg, bn);
        if (wire >= 0) right += (right.empty() ? "" : "+") + std::string(wire_name(cg, wire));
      }
      bn = get_next_bn(cg, bn);
      if (bn == bfirst) break;
    }
    // An empty side reads "0", and "0 = 0" is skipped; wires a and b against border wire x give
    // "a+b = x".
    std::string text = (left.empty() ? "0" : left) + " = " + (right.empty() ? "0" : right);
    if (text == "0 = 0") continue;
    int tw = text_width(f, text);
    int side_y = (y1 + y2 + f->ascent - f->descent) / 2;
    switch (c) {
      // The equations sit outside the box, 3 pixels off each side.
      case DIR_NORTH: draw_image_text(dpy, d, (x1 + x2 - tw) / 2, y1 - f->descent - 3, text); break;
      case DIR_EAST: draw_image_text(dpy, d, x2 + 3, side_y, text); break;
      case DIR_SOUTH: draw_image_text(dpy, d, (x1 + x2 - tw) / 2, y2 + f->ascent + 3, text); break;
      default: draw_image_text(dpy, d, x1 - tw - 3, side_y, text); break;
    }
  }
  return 1;
}

// The product of the signs on the trace stack, over at most its first 100 entries, with null
// entries skipped: signs -1, 1, -1 give 1.
int get_path_sign() {
  int sign = 1;
  for (int i = 0; i < trace_depth && i < 100; ++i)
    if (trace_stack[i] != nullptr) sign *= trace_stack[i]->sign;
  return sign;
}

// 0 for a null instance; otherwise its own sign times the path's.
int get_inst_path_sign(Instance *inst) { return inst != nullptr ? inst->sign * get_path_sign() : 0; }

void toggle_show_wire_names(Treenode *dag) {
  // 1 - x flips the switch between 0 and 1; redraw_schematic itself returns on a null design.
  show_wire_names = 1 - show_wire_names;
  redraw_schematic(dag, REDRAW_CLEAR);
}

void toggle_show_side_equations(Treenode *dag) {
  // On a null design the switch still flips, but nothing is redrawn.
  show_side_equations = 1 - show_side_equations;
  if (dag != nullptr) redraw_schematic(dag, REDRAW_CLEAR);
}
