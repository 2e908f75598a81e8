// The drawing rules of a schematic, each written once.
#include "ui/draw/draw_rules.h"

#include <X11/Intrinsic.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/navigation.h"
#include "db/records.h"
#include "ui/program/program.h"

int show_vias = 0;
int show_wire_names = 0;
int show_side_equations = 0;
int show_width_mismatch = 0;

namespace {

void set_thin_lines(Display *dpy) { XSetLineAttributes(dpy, draw_gc, 0, LineSolid, CapNotLast, JoinRound); }

XRectangle rect(int x, int y, int w, int h) {
  XRectangle r;
  r.x = static_cast<short>(x), r.y = static_cast<short>(y);
  r.width = static_cast<unsigned short>(w), r.height = static_cast<unsigned short>(h);
  return r;
}

void fill_rects(Display *dpy, Drawable d, const std::vector<XRectangle> &rects) {
  if (!rects.empty())
    XFillRectangles(dpy, d, draw_gc, const_cast<XRectangle *>(rects.data()), static_cast<int>(rects.size()));
}

// ---- direction triangles ----

// A triangle's pixels as one run per row, relative to the pin point, as the
// X server fills the polygon: row y holds the pixels x with left <= x <
// right, left and right being where the triangle's edges cross the line y
// (each edge taken with its upper end and without its lower one). As
// rectangles, the triangles of a whole schematic go in one request.
using Runs = std::vector<XRectangle>;

Runs rasterize_triangle(const int (&px)[3], const int (&py)[3]) {
  Runs runs;
  int top = std::min({py[0], py[1], py[2]}), bottom = std::max({py[0], py[1], py[2]});
  for (int row = top; row < bottom; ++row) {
    double left = 1e9, right = -1e9;
    for (int i = 0; i < 3; ++i) {
      int j = (i + 1) % 3;
      if ((py[i] <= row) == (py[j] <= row)) continue;  // the edge does not cross this row
      double x = px[i] + static_cast<double>(row - py[i]) * (px[j] - px[i]) / (py[j] - py[i]);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    int first = static_cast<int>(std::ceil(left)), end = static_cast<int>(std::ceil(right));
    if (end > first) runs.push_back(rect(first, row, end - first, 1));
  }
  return runs;
}

// The corners of the triangle on a side, base and apex measured inward.
Runs triangle_shape(int side, bool output) {
  int base = output ? 12 : 4, apex = output ? 4 : 12;
  switch (side) {
    case DIR_NORTH: return rasterize_triangle({-4, 4, 0}, {base, base, apex});
    case DIR_EAST: return rasterize_triangle({-base, -base, -apex}, {-4, 4, 0});
    case DIR_SOUTH: return rasterize_triangle({-4, 4, 0}, {-base, -base, -apex});
    default: return rasterize_triangle({base, base, apex}, {-4, 4, 0});
  }
}

const Runs &triangle_runs(int side, bool output) {
  static const Runs shapes[4][2] = {
      {triangle_shape(0, false), triangle_shape(0, true)},
      {triangle_shape(1, false), triangle_shape(1, true)},
      {triangle_shape(2, false), triangle_shape(2, true)},
      {triangle_shape(3, false), triangle_shape(3, true)},
  };
  return shapes[side][output ? 1 : 0];
}

// ---- wires ----

bool end_marked(const GraphNode &n) {
  return (n.flags & GN_END_SQUARE) ||
         ((n.flags & GN_WIRE) && (n.flags & GN_NET_CLASS_END_MARK) == GN_NET_CLASS_END_MARK);
}

// A junction dot at a wire's end: not at a pin, and not where four wires cross.
bool junction_dot_at(const GraphNode &n) {
  return n.instance == nullptr && !((n.flags & GN_WIRE) && n.links == (LINK_NORTH | LINK_EAST | LINK_SOUTH | LINK_WEST));
}

// A wire's width slash and label (and name) need an axis-parallel wire
// longer than 25 pixels.
bool long_enough_for_labels(int x1, int y1, int x2, int y2) {
  return (x1 == x2 && y2 - y1 > 25) || (y1 == y2 && x2 - x1 > 25);
}
bool width_is_one(const GraphEdge &edge) { return edge.width != nullptr && std::strcmp(edge.width, "1") == 0; }
bool shows_name(const GraphEdge &edge) {
  return show_wire_names && edge.name != nullptr && std::strcmp(edge.name, FREE_RECORD_NAME) != 0;
}

void draw_end_marker(Display *dpy, Drawable d, int x, int y, bool from_end) {
  if (!on_plane(x, y)) return;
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

// Where a wire's name starts: its baseline beside the width label.
void wire_name_origin(const GraphEdge &edge, int x1, int y1, int x2, int y2, int *x, int *y) {
  int tw = width_is_one(edge) ? 0 : text_width(font_times12, edge.width != nullptr ? edge.width : "");
  *x = (x1 + x2) / 2 + tw + 8;
  *y = (y1 + y2) / 2 - 4;
}

// A wire's name beside its width label, white on dark slate grey.
void draw_wire_name(Display *dpy, Drawable d, const GraphEdge &edge, int x1, int y1, int x2, int y2) {
  int x, y;
  wire_name_origin(edge, x1, y1, x2, y2, &x, &y);
  XSetFont(dpy, draw_gc, font_times12->fid);
  XSetForeground(dpy, draw_gc, color_white.pixel);
  XSetBackground(dpy, draw_gc, color_dark_slate_grey.pixel);
  draw_image_text(dpy, d, x, y, edge.name);
}

// Whether an extra of the batch shows the wire's name.
bool extra_shows_name(const Graph *g, const WireShapes::Extra &x) {
  const GraphEdge &edge = g->edges[x.edge];
  return (edge.flags & GE_WIRE) && long_enough_for_labels(x.x1, x.y1, x.x2, x.y2) && shows_name(edge);
}

}  // namespace

bool wire_shows_texts(const GraphEdge &edge, int x1, int y1, int x2, int y2) {
  return (edge.flags & GE_WIRE) && long_enough_for_labels(x1, y1, x2, y2) && (!width_is_one(edge) || shows_name(edge));
}

unsigned long xor_pixel(const XColor &c) { return c.pixel ^ color_black.pixel; }

// ---- the plane ----

bool on_plane(int x, int y) {
  return x >= -PLANE_LIMIT && x <= PLANE_LIMIT && y >= -PLANE_LIMIT && y <= PLANE_LIMIT;
}

namespace {

// The world coordinates whose pixels, on a reduced size S', lie on the
// plane: trunc(v * S' + 0.01 * S') within -PLANE_LIMIT..PLANE_LIMIT. Without
// a size every pixel is 0, on the plane.
struct WorldSpan {
  double lo, hi;
};
WorldSpan plane_span(double reduced) {
  if (!(reduced > 0)) return {-INFINITY, INFINITY};
  double off = 0.01 * reduced;
  return {(-PLANE_LIMIT - off) / reduced, (PLANE_LIMIT - off) / reduced};
}

struct WorldPoint {
  double x, y;
};

// A coordinate the clip can reckon with, where the mapping draws it: an
// infinite one as the largest number of its sign, one that is no number at
// pixel 0 (-0.01 * S' + 0.01 * S' is 0 exactly).
double finite_coordinate(double v) {
  if (v != v) return -0.01;
  return std::clamp(v, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

// p * q - r * s with a single rounding (Kahan's method): the constant of a
// line through two far points is a small difference of huge products, which
// rounded products would lose.
double difference_of_products(double p, double q, double r, double s) {
  const double w = r * s;
  const double e = std::fma(-r, s, w);  // what rounding took from w
  const double f = std::fma(p, q, -w);
  return f + e;
}

// The part within the spans su and sv of the segment from a to b, given in
// coordinates (u, v) along which it is no shorter than across: its end
// nearer a and its end nearer b; false when no part lies within them. Each
// point is worked out within the spans from the line's own form
// du * v = dv * u - c, c = au * bv - av * bu, never from a far end, so that
// it lies on the true line but for roundings of the spans' size. Where the
// line runs almost along an edge of sv, rounding may move its crossing far
// along that edge, but there the line lies within such a rounding of it.
bool clip_along(WorldPoint a, WorldPoint b, WorldSpan su, WorldSpan sv, WorldPoint *at_a, WorldPoint *at_b) {
  const double du = b.x - a.x, dv = b.y - a.y;
  const double c = difference_of_products(a.x, b.y, a.y, b.x);
  double lo = std::max(su.lo, std::min(a.x, b.x)), hi = std::min(su.hi, std::max(a.x, b.x));
  if (dv == 0) {
    if (a.y < sv.lo || a.y > sv.hi) return false;
  } else {  // the u where the line crosses the edges of sv
    const double u1 = (du * sv.lo + c) / dv, u2 = (du * sv.hi + c) / dv;
    lo = std::max(lo, std::min(u1, u2));
    hi = std::min(hi, std::max(u1, u2));
  }
  if (!(lo <= hi)) return false;
  // Kept within sv, where the line lies but for rounding; straight along u
  // (or a point) it keeps a's v exactly.
  auto on_line = [&](double u) {
    return WorldPoint{u, dv == 0 ? a.y : std::clamp((dv * u - c) / du, sv.lo, sv.hi)};
  };
  *at_a = on_line(a.x <= b.x ? lo : hi);
  *at_b = on_line(a.x <= b.x ? hi : lo);
  return true;
}

// Where the segment from the world point a to b enters the spans of the
// plane and where it leaves them, the point nearer a first; false when no
// part of it lies within them, and *at_a and *at_b are then left as they
// were. The ends and spans are scaled by one power of two, exactly but for
// the smallest numbers, so that no product of two coordinates overflows.
bool plane_crossings(WorldPoint a, WorldPoint b, WorldSpan sx, WorldSpan sy, WorldPoint *at_a, WorldPoint *at_b) {
  a = {finite_coordinate(a.x), finite_coordinate(a.y)}, b = {finite_coordinate(b.x), finite_coordinate(b.y)};
  int exponent = 0;
  std::frexp(std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)}), &exponent);
  const int shift = std::min(0, 500 - exponent);
  const double down = std::ldexp(1.0, shift), up = std::ldexp(1.0, -shift);
  auto scaled = [](WorldPoint p, double by) { return WorldPoint{p.x * by, p.y * by}; };
  auto scaled_span = [down](WorldSpan s) { return WorldSpan{s.lo * down, s.hi * down}; };
  auto swapped = [](WorldPoint p) { return WorldPoint{p.y, p.x}; };
  a = scaled(a, down), b = scaled(b, down);
  // Clipped along its longer direction, x or y.
  const bool along_x = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
  if (!along_x) a = swapped(a), b = swapped(b), std::swap(sx, sy);
  WorldPoint u_a, u_b;
  if (!clip_along(a, b, scaled_span(sx), scaled_span(sy), &u_a, &u_b)) return false;
  if (!along_x) u_a = swapped(u_a), u_b = swapped(u_b);
  *at_a = scaled(u_a, up), *at_b = scaled(u_b, up);
  return true;
}

// clip_to_plane, given the pixels of the ends on map: (px1, py1), (px2, py2).
bool clip_mapped(const PixelMapping &map, double x1, double y1, double x2, double y2, int px1, int py1, int px2,
                 int py2, XSegment *out) {
  const bool first_on = on_plane(px1, py1), second_on = on_plane(px2, py2);
  if (!first_on || !second_on) {
    WorldPoint at_first, at_second;
    if (!plane_crossings({x1, y1}, {x2, y2}, plane_span(map.sx), plane_span(map.sy), &at_first, &at_second))
      return false;  // wholly beyond the plane
    if (!first_on) px1 = map.x(at_first.x), py1 = map.y(at_first.y);
    if (!second_on) px2 = map.x(at_second.x), py2 = map.y(at_second.y);
  }
  out->x1 = static_cast<short>(px1), out->y1 = static_cast<short>(py1);
  out->x2 = static_cast<short>(px2), out->y2 = static_cast<short>(py2);
  return true;
}

}  // namespace

bool clip_to_plane(const PixelMapping &map, double x1, double y1, double x2, double y2, XSegment *out) {
  return clip_mapped(map, x1, y1, x2, y2, map.x(x1), map.y(y1), map.x(x2), map.y(y2), out);
}

XRectangle clamped_rect(int x, int y, int w, int h) {
  int x1 = std::clamp(x, -PLANE_LIMIT, PLANE_LIMIT), y1 = std::clamp(y, -PLANE_LIMIT, PLANE_LIMIT);
  int x2 = std::clamp(x + w, -PLANE_LIMIT, PLANE_LIMIT), y2 = std::clamp(y + h, -PLANE_LIMIT, PLANE_LIMIT);
  return rect(x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1));
}

// ---- texts ----

int text_width(XFontStruct *font, const std::string &text) {
  return XTextWidth(font, text.data(), static_cast<int>(text.size()));
}

XRectangle text_extent(XFontStruct *font, int x, int y, const std::string &text) {
  int direction = 0, ascent = 0, descent = 0;
  XCharStruct ink{};
  XTextExtents(font, text.data(), static_cast<int>(text.size()), &direction, &ascent, &descent, &ink);
  return clamped_rect(x + ink.lbearing, y - ink.ascent, ink.rbearing - ink.lbearing, ink.ascent + ink.descent);
}

void draw_text(Display *dpy, Drawable d, int x, int y, const std::string &text) {
  if (!on_plane(x, y)) return;
  XDrawString(dpy, d, draw_gc, x, y, text.data(), static_cast<int>(text.size()));
}

void draw_image_text(Display *dpy, Drawable d, int x, int y, const std::string &text) {
  if (!on_plane(x, y)) return;
  XDrawImageString(dpy, d, draw_gc, x, y, text.data(), static_cast<int>(text.size()));
}

bool valid_node(const Graph *g, int n) { return g != nullptr && n >= 0 && n < g->n_nodes; }
bool valid_edge(const Graph *g, int e) { return g != nullptr && e >= 0 && e < g->n_edges; }

void TextBatch::add(int x, int y, std::string text) {
  if (!on_plane(x, y)) return;
  texts_.push_back({y, x, std::move(text)});
}

void TextBatch::draw(Display *dpy, Drawable d, XFontStruct *font) const {
  XSetFont(dpy, draw_gc, font->fid);
  // By baseline, each row left to right, every text placed by its offset
  // from where the one before ended: the server draws a row like one string
  // per text. The order is sorted on one integer per text.
  std::vector<uint64_t> order;
  order.reserve(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) {
    const Placed &p = texts_[i];
    uint64_t y = static_cast<uint16_t>(p.y + 32768), x = static_cast<uint16_t>(p.x + 32768);
    order.push_back(y << 48 | x << 32 | i);
  }
  std::sort(order.begin(), order.end());
  std::vector<XTextItem> items;
  for (size_t first = 0; first < order.size();) {
    const Placed &start = texts_[order[first] & 0xffffffffu];
    int pen = start.x;
    items.clear();
    size_t i = first;
    for (; i < order.size() && order[i] >> 48 == order[first] >> 48; ++i) {
      const Placed &p = texts_[order[i] & 0xffffffffu];
      int n = static_cast<int>(p.text.size());
      items.push_back({const_cast<char *>(p.text.data()), n, p.x - pen, None});
      pen = p.x + XTextWidth(font, p.text.data(), n);
    }
    XDrawText(dpy, d, draw_gc, start.x, start.y, items.data(), static_cast<int>(items.size()));
    first = i;
  }
}

void TextBatch::add_extents(XFontStruct *font, std::vector<XRectangle> *out) const {
  for (const Placed &p : texts_) out->push_back(text_extent(font, p.x, p.y, p.text));
}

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
  std::string label(inst->name, strnlen(inst->name, sizeof inst->name));
  return label + orientation_mark(inst->orientation);
}

std::string pin_label(const char *pin_name) {
  std::string_view name = pin_name != nullptr ? pin_name : "";
  size_t colon = name.find(':');
  std::string_view front = name.substr(0, colon);
  std::string_view rest = colon == std::string_view::npos ? std::string_view() : name.substr(colon + 1);
  front = front.substr(0, front.find('['));
  if (rest.empty()) return std::string(front);
  std::string label;
  label.reserve(rest.size() + 1 + front.size());
  return label.append(rest).append(1, ':').append(front);
}

// ---- dots and triangles ----

void add_dot(std::vector<XRectangle> *out, int x, int y) {
  if (!on_plane(x, y)) return;
  // The pixels of the circle row by row, without overlap, so that the dot
  // is the same under GXxor too.
  out->push_back(rect(x - 2, y - 3, 4, 1));
  out->push_back(rect(x - 3, y - 2, 6, 4));
  out->push_back(rect(x - 2, y + 2, 4, 1));
}

void add_direction_triangle(std::vector<XRectangle> *out, int x, int y, int side, bool output) {
  if (!on_plane(x, y) || side < DIR_NORTH || side > DIR_WEST) return;
  for (XRectangle r : triangle_runs(side, output)) {
    r.x = static_cast<short>(r.x + x), r.y = static_cast<short>(r.y + y);
    out->push_back(r);
  }
}

void add_node_direction(std::vector<XRectangle> *out, const GraphNode &n, int x, int y, int side) {
  bool output = (n.flags & (GN_PIN_OUT | GN_BORDER_OUT)) != 0;
  if (n.flags & (GN_PIN_IN | GN_PIN_OUT)) add_direction_triangle(out, x, y, side, output);
  if (n.flags & (GN_BORDER_IN | GN_BORDER_OUT)) add_direction_triangle(out, x, y, side, output);
}

// ---- instances ----

bool instance_box(const PixelMapping &map, const Instance *inst, int *x1, int *y1, int *x2, int *y2) {
  if (inst == nullptr || inst->owner == nullptr || inst->owner->graph == nullptr) return false;
  const Graph *g = inst->owner->graph;
  if (!valid_node(g, inst->nw_node) || !valid_node(g, inst->se_node)) return false;
  const GraphNode &nw = g->nodes[inst->nw_node];
  const GraphNode &se = g->nodes[inst->se_node];
  *x1 = map.x(nw.x);
  *y1 = map.y(nw.y);
  *x2 = map.x(se.x);
  *y2 = map.y(se.y);
  return true;
}

void InstanceShapes::clear() {
  fills.clear();
  outlines.clear();
  for (TextBatch &b : labels) b.clear();
  last_rung = FONT_LADDER_SIZE - 1;
  green_dots.clear();
  blue_dots.clear();
  triangles.clear();
  pin_labels.clear();
}

void add_instance_fill(InstanceShapes *out, int x1, int y1, int x2, int y2) {
  int w = x2 - x1, h = y2 - y1;
  out->fills.push_back(w > 2 && h > 2 ? clamped_rect(x1 + 2, y1 + 2, w - 3, h - 3) : clamped_rect(x1, y1, w, h));
}

void add_instance_outline(InstanceShapes *out, int x1, int y1, int x2, int y2) {
  int w = x2 - x1, h = y2 - y1;
  out->outlines.push_back(clamped_rect(x1, y1, w, h));
  if (w > 2 && h > 2) out->outlines.push_back(clamped_rect(x1 + 1, y1 + 1, w - 2, h - 2));
}

namespace {

// Where the label of a pin at (px, py) on a side of the box (x1, y1)-(x2,
// y2) has the start of its baseline: above the north side and below the
// south side, right of the pin; right of the east side; left of the west
// side, by the label's width.
void pin_label_origin(int side, int px, int py, int x1, int y1, int x2, int y2, const std::string &label, int *x,
                      int *y) {
  switch (side) {
    case DIR_NORTH: *x = px + 2, *y = y1 - 2; break;
    case DIR_EAST: *x = x2 + 2, *y = py - 2; break;
    case DIR_SOUTH: *x = px + 2, *y = y2 + font_small->ascent + 2; break;
    default: *x = x1 - text_width(font_small, label) - 2, *y = py - 2; break;
  }
}

// The pins of inst, as add_label_and_pins adds them.
bool add_pins(const PixelMapping &map, Instance *inst, int x1, int y1, int x2, int y2, InstanceShapes *out) {
  int first = get_first_pin(inst);
  if (first < 0) return false;
  Graph *g = inst->owner->graph;
  bool basic = get_instance_type(inst) == LIB_CELL;
  // A broken ring that never comes back to the first pin ends after every
  // node was visited once.
  int pin = first;
  for (int guard = 0; pin >= 0 && guard < g->n_nodes; ++guard) {
    const GraphNode &n = g->nodes[pin];
    int px = map.x(n.x), py = map.y(n.y);
    uint32_t kind = n.flags & GN_PIN_KIND;
    bool further = (kind & GN_PIN_FURTHER) != 0;
    int side = get_pin_side(g, pin);
    int x = 0, y = 0;
    switch (side) {
      case DIR_NORTH: x = px, y = y1; break;
      case DIR_EAST: x = x2, y = py; break;
      case DIR_SOUTH: x = px, y = y2; break;
      case DIR_WEST: x = x1, y = py; break;
      default: side = -1; break;
    }
    if (side >= 0) {
      add_dot(further && !(kind & (GN_PIN_IN | GN_PIN_OUT)) ? &out->blue_dots : &out->green_dots, x, y);
      add_node_direction(&out->triangles, n, x, y, side);
      if (basic || further) {
        std::string pl = pin_label(n.name);
        int lx, ly;
        pin_label_origin(side, px, py, x1, y1, x2, y2, pl, &lx, &ly);
        out->pin_labels.add(lx, ly, std::move(pl));
      }
    }
    pin = get_gn_next_pin(g, pin);
    if (pin == first) break;
  }
  return true;
}

}  // namespace

bool add_label_and_pins(const PixelMapping &map, Instance *inst, int x1, int y1, int x2, int y2, bool pins,
                        InstanceShapes *out) {
  int w = x2 - x1, h = y2 - y1;
  // The largest font of the ladder that fits the box; when none does, the
  // last rung with the width measured in the one before it.
  std::string text = instance_label(inst);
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
  if (tw < w - 4 && height < h - 4)
    out->labels[rung].add((x1 + x2 - tw) / 2, (y1 + y2 - height) / 2 + font->ascent, std::move(text));
  return pins && add_pins(map, inst, x1, y1, x2, y2, out);
}

void add_pin_label_extents(const PixelMapping &map, const Instance *inst, int x1, int y1, int x2, int y2,
                           std::vector<XRectangle> *out) {
  int first = get_first_pin(inst);
  if (first < 0) return;
  const Graph *g = inst->owner->graph;
  int pin = first;
  for (int guard = 0; pin >= 0 && guard < g->n_nodes; ++guard) {
    const GraphNode &n = g->nodes[pin];
    int side = get_pin_side(g, pin);
    if (side >= DIR_NORTH && side <= DIR_WEST) {
      std::string label = pin_label(n.name);
      int x, y;
      pin_label_origin(side, map.x(n.x), map.y(n.y), x1, y1, x2, y2, label, &x, &y);
      if (on_plane(x, y)) out->push_back(text_extent(font_small, x, y, label));
    }
    pin = get_gn_next_pin(g, pin);
    if (pin == first) break;
  }
}

void draw_instance_bodies(Display *dpy, Drawable d, const InstanceShapes &s, unsigned long fill_pixel,
                          int fill_function, unsigned long outline_pixel, int outline_function) {
  if (!s.fills.empty()) {
    XSetForeground(dpy, draw_gc, fill_pixel);
    XSetFunction(dpy, draw_gc, fill_function);
    fill_rects(dpy, d, s.fills);
  }
  XSetForeground(dpy, draw_gc, outline_pixel);
  XSetFunction(dpy, draw_gc, outline_function);
  set_thin_lines(dpy);
  if (!s.outlines.empty())
    XDrawRectangles(dpy, d, draw_gc, const_cast<XRectangle *>(s.outlines.data()), static_cast<int>(s.outlines.size()));
}

void draw_labels_and_pins(Display *dpy, Drawable d, const InstanceShapes &s, unsigned long label_pixel) {
  XSetForeground(dpy, draw_gc, label_pixel);
  for (int r = 0; r < FONT_LADDER_SIZE; ++r)
    if (!s.labels[r].empty()) s.labels[r].draw(dpy, d, font_ladder[r]);
  if (s.green_dots.empty() && s.blue_dots.empty()) return;
  XSetFont(dpy, draw_gc, font_small->fid);
  if (!s.green_dots.empty()) {
    XSetForeground(dpy, draw_gc, color_green.pixel);
    fill_rects(dpy, d, s.green_dots);
  }
  if (!s.blue_dots.empty()) {
    XSetForeground(dpy, draw_gc, color_blue.pixel);
    fill_rects(dpy, d, s.blue_dots);
  }
  if (!s.triangles.empty()) {
    XSetForeground(dpy, draw_gc, color_grey.pixel);
    fill_rects(dpy, d, s.triangles);
  }
  XSetForeground(dpy, draw_gc, color_white.pixel);
  if (!s.pin_labels.empty()) s.pin_labels.draw(dpy, d, font_small);
}

// ---- wires ----

void WireShapes::clear() {
  lines.clear();
  dots.clear();
  triangles.clear();
  width_labels.clear();
  extras.clear();
}

bool edge_drawn(const Graph *g, int e) {
  const GraphEdge &edge = g->edges[e];
  if ((edge.flags & GE_WIRE) && edge.width != nullptr && std::strcmp(edge.width, "0") == 0) return false;
  return valid_node(g, edge.from) && valid_node(g, edge.to);
}

void add_edge_line(WireShapes *out, const PixelMapping &map, const GraphNode &from, const GraphNode &to, int x1,
                   int y1, int x2, int y2) {
  XSegment s;
  if (clip_mapped(map, from.x, from.y, to.x, to.y, x1, y1, x2, y2, &s)) out->lines.push_back(s);
}

void add_wire_decorations(const Graph *g, int e, int x1, int y1, int x2, int y2,
                          WireShapes *out, std::vector<char> *dotted) {
  const GraphEdge &edge = g->edges[e];
  const GraphNode &from = g->nodes[edge.from], &to = g->nodes[edge.to];
  bool extra = end_marked(from) || end_marked(to);
  if (edge.flags & GE_WIRE) {
    const int ends[2] = {edge.from, edge.to}, ex[2] = {x1, x2}, ey[2] = {y1, y2};
    for (int i = 0; i < 2; ++i) {
      const GraphNode &n = g->nodes[ends[i]];
      if (!junction_dot_at(n)) continue;
      if (dotted != nullptr) {
        if ((*dotted)[static_cast<size_t>(ends[i])]) continue;
        (*dotted)[static_cast<size_t>(ends[i])] = 1;
      }
      add_dot(&out->dots, ex[i], ey[i]);
    }
    for (int i = 0; i < 2; ++i) {
      const GraphNode &n = g->nodes[ends[i]];
      if ((n.flags & (GN_BORDER_IN | GN_BORDER_OUT)) && n.instance == nullptr)
        add_node_direction(&out->triangles, n, ex[i], ey[i], get_bn_side(g, ends[i]));
    }
    if (long_enough_for_labels(x1, y1, x2, y2)) {
      int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
      if (!width_is_one(edge) && on_plane(mx, my)) {
        XSegment slash;
        slash.x1 = static_cast<short>(mx - 3), slash.y1 = static_cast<short>(my - 3);
        slash.x2 = static_cast<short>(mx + 3), slash.y2 = static_cast<short>(my + 3);
        out->lines.push_back(slash);
        out->width_labels.add(mx + 3, my - 4, edge.width != nullptr ? edge.width : "");
      }
      extra = extra || shows_name(edge);
    }
  }
  if (extra) out->extras.push_back({e, x1, y1, x2, y2});
}

void draw_wire_shapes(Display *dpy, Drawable d, const Graph *g, const WireShapes &s, unsigned long pixel,
                      unsigned line_width) {
  XSetForeground(dpy, draw_gc, pixel);
  XSetFunction(dpy, draw_gc, GXcopy);
  XSetLineAttributes(dpy, draw_gc, line_width, LineSolid, CapNotLast, JoinRound);
  if (!s.lines.empty())
    XDrawSegments(dpy, d, draw_gc, const_cast<XSegment *>(s.lines.data()), static_cast<int>(s.lines.size()));
  fill_rects(dpy, d, s.dots);
  if (!s.triangles.empty()) {
    XSetForeground(dpy, draw_gc, color_grey.pixel);
    fill_rects(dpy, d, s.triangles);
    XSetForeground(dpy, draw_gc, pixel);
  }
  if (!s.width_labels.empty()) s.width_labels.draw(dpy, d, font_times12);
  for (const WireShapes::Extra &x : s.extras) {
    if (extra_shows_name(g, x)) {
      draw_wire_name(dpy, d, g->edges[x.edge], x.x1, x.y1, x.x2, x.y2);
      XSetForeground(dpy, draw_gc, pixel);
    }
  }
  set_thin_lines(dpy);
  for (const WireShapes::Extra &x : s.extras) {
    const GraphEdge &edge = g->edges[x.edge];
    if (end_marked(g->nodes[edge.from])) draw_end_marker(dpy, d, x.x1, x.y1, true);
    if (end_marked(g->nodes[edge.to])) draw_end_marker(dpy, d, x.x2, x.y2, false);
  }
}

void add_covered(const Graph *g, const WireShapes &s, unsigned line_width, std::vector<XRectangle> *out) {
  const int reach = static_cast<int>(line_width + 1) / 2;
  for (const XSegment &l : s.lines) {
    int left = std::min(l.x1, l.x2), top = std::min(l.y1, l.y2);
    out->push_back(clamped_rect(left - reach, top - reach, std::abs(l.x2 - l.x1) + 2 * reach + 1,
                                std::abs(l.y2 - l.y1) + 2 * reach + 1));
  }
  out->insert(out->end(), s.dots.begin(), s.dots.end());
  out->insert(out->end(), s.triangles.begin(), s.triangles.end());
  s.width_labels.add_extents(font_times12, out);
  for (const WireShapes::Extra &x : s.extras) {
    const GraphEdge &edge = g->edges[x.edge];
    if (extra_shows_name(g, x)) {
      // An image text fills the font's whole height behind its characters,
      // whose ink may reach beyond that.
      int nx, ny;
      wire_name_origin(edge, x.x1, x.y1, x.x2, x.y2, &nx, &ny);
      out->push_back(clamped_rect(nx, ny - font_times12->ascent, text_width(font_times12, edge.name),
                                  font_times12->ascent + font_times12->descent));
      out->push_back(text_extent(font_times12, nx, ny, edge.name));
    }
    for (int i = 0; i < 2; ++i) {
      if (!end_marked(g->nodes[i == 0 ? edge.from : edge.to])) continue;
      int mx = i == 0 ? x.x1 : x.x2, my = i == 0 ? x.y1 : x.y2;
      out->push_back(clamped_rect(mx - 5, my - 5, 11, 11));
    }
  }
}
