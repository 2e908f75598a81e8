// Which items a repaint of part of a drawable draws.
#include "ui/draw/repaint_area.h"

#include <algorithm>
#include <limits>

#include "db/records.h"
#include "ui/draw/draw_rules.h"

namespace {

// How far a font's texts reach above and below their baseline: the ink of
// its characters, or the whole height that an image text fills.
int reach_above(const XFontStruct *f) { return std::max<int>(f->ascent, f->max_bounds.ascent); }
int reach_below(const XFontStruct *f) { return std::max<int>(f->descent, f->max_bounds.descent); }

// How far the pin labels of an instance reach above its box and below it.
int pin_labels_above() { return 2 + reach_above(font_small); }
int pin_labels_below() { return font_small->ascent + 2 + reach_below(font_small); }

// A wire's width label and name have their baseline 4 pixels above its
// middle, and lie right of it.
const int WIDTH_LABEL_RISE = 4;

}  // namespace

RepaintArea::RepaintArea(Drawable d, const std::vector<XRectangle> &rects) : map_(pixel_mapping(d)) {
  for (const XRectangle &r : rects) {
    if (r.width == 0 || r.height == 0) continue;
    int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
    if (rects_.empty()) {
      left_ = r.x, top_ = r.y, right_ = right, bottom_ = bottom;
    } else {
      left_ = std::min<int>(left_, r.x), top_ = std::min<int>(top_, r.y);
      right_ = std::max(right_, right), bottom_ = std::max(bottom_, bottom);
    }
    rects_.push_back(r);
  }
  mapped_ = map_.sx > 0 && map_.sy > 0 && !rects_.empty();
  if (!mapped_) return;
  near_x_ = x_range(left_ - SHAPE_REACH, right_ + SHAPE_REACH);
  near_y_ = y_range(top_ - SHAPE_REACH, bottom_ + SHAPE_REACH);
  width_label_rows_ = y_range(top_ + WIDTH_LABEL_RISE - reach_below(font_times12),
                              bottom_ + WIDTH_LABEL_RISE + reach_above(font_times12));
  // Any way left of the area, as far as the labels' length.
  width_label_x_ = x_range(left_, right_);
  width_label_x_.lo = -std::numeric_limits<double>::infinity();
  pin_label_rows_ = y_range(top_ - pin_labels_below(), bottom_ + pin_labels_above());
  text_rows_ = y_range(top_ - reach_below(font_times14), bottom_ + reach_above(font_times14));
  any_rows_.lo = std::min({near_y_.lo, width_label_rows_.lo, pin_label_rows_.lo, text_rows_.lo});
  any_rows_.hi = std::max({near_y_.hi, width_label_rows_.hi, pin_label_rows_.hi, text_rows_.hi});
}

// A pixel p is trunc(v * S' + 0.01 * S'): p >= k needs v > (k - 1 - 0.01 *
// S') / S', p <= k needs v < (k + 1 - 0.01 * S') / S'. One pixel more on
// either side takes up any rounding.
RepaintArea::WorldRange RepaintArea::x_range(int left, int right) const {
  double off = 0.01 * map_.sx;
  return {(left - 2 - off) / map_.sx, (right + 2 - off) / map_.sx};
}

RepaintArea::WorldRange RepaintArea::y_range(int top, int bottom) const {
  double off = 0.01 * map_.sy;
  return {(top - 2 - off) / map_.sy, (bottom + 2 - off) / map_.sy};
}

RepaintArea::WorldRange RepaintArea::span(double a, double b) {
  if (a != a || b != b) return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  return a <= b ? WorldRange{a, b} : WorldRange{b, a};
}

void RepaintArea::select(const Graph *g) {
  rows_.clear();
  frame_.clear();
  wires_.clear();
  texts_.clear();
  if (g == nullptr || rects_.empty()) return;
  select_nodes(g);
  select_edges(g);
}

void RepaintArea::select_nodes(const Graph *g) {
  if (g->nodes == nullptr) return;
  // Locals, which the byte stores below cannot change behind the loop's back.
  const GraphNode *nodes = g->nodes;
  const int count = g->n_nodes;
  if (mapped_) rows_.resize(static_cast<size_t>(count));  // all 0
  uint8_t *rows = rows_.data();
  const WorldRange any = any_rows_, text = text_rows_;
  const WorldRange near_x = near_x_, near_y = near_y_, pin_labels = pin_label_rows_;
  for (int n = 0; n < count; ++n) {
    const GraphNode &v = nodes[n];
    if (mapped_) {
      // A coordinate that is no number is in no rows: the node may lie anywhere.
      const uint8_t r = static_cast<uint8_t>(v.y < any.lo ? ROW_ABOVE : v.y > any.hi ? ROW_BELOW : 0);
      rows[n] |= r;  // a pin before it may have marked it already
      if (r != 0) continue;  // beyond the rows of the texts too
      // A pin's dot, triangles and label lie at its own point, wherever
      // that is (a pin off the outline of its box too): noted on its
      // instance's corner.
      if ((v.flags & GN_PIN_KIND) && v.instance != nullptr && v.instance->nw_node >= 0 &&
          v.instance->nw_node < count) {
        if (near_y.met_by(v.y, v.y) && near_x.met_by(v.x, v.x))
          rows[v.instance->nw_node] |= PIN_NEAR;
        else if (pin_labels.met_by(v.y, v.y))
          rows[v.instance->nw_node] |= PIN_LABEL_IN_ROWS;
      }
      if (!text.met_by(v.y, v.y)) continue;
    }
    if ((v.flags & (GN_COMMENT | GN_EQUATION)) && text_reaches(v)) texts_.push_back(n);
  }
}

bool RepaintArea::pin_marked(const Instance *inst, unsigned mark) const {
  return !mapped_ || (node_marks(inst->nw_node) & mark) != 0;
}

void RepaintArea::select_edges(const Graph *g) {
  if (g->edges == nullptr) return;
  const GraphEdge *edges = g->edges;
  const GraphNode *nodes = g->nodes;
  const int n_edges = g->n_edges, n_nodes = g->n_nodes;
  for (int e = 0; e < n_edges; ++e) {
    const GraphEdge &edge = edges[e];
    if (!(edge.flags & (GE_FRAME | GE_WIRE))) continue;
    if (edge.from < 0 || edge.from >= n_nodes || edge.to < 0 || edge.to >= n_nodes) continue;
    if ((row(edge.from) & row(edge.to)) != 0) continue;
    if (mapped_) {
      const GraphNode &a = nodes[edge.from], &b = nodes[edge.to];
      const WorldRange x = span(a.x, b.x), y = span(a.y, b.y);
      bool near = near_y_.met_by(y.lo, y.hi) && near_x_.met_by(x.lo, x.hi);
      bool labels_beside =
          (edge.flags & GE_WIRE) && width_label_rows_.met_by(y.lo, y.hi) && width_label_x_.met_by(x.lo, x.hi);
      if (!near && !labels_beside) continue;
    }
    if (!edge_reaches(g, e)) continue;
    if (edge.flags & GE_FRAME) frame_.push_back(e);
    if (edge.flags & GE_WIRE) wires_.push_back(e);
  }
}

bool RepaintArea::meets(int x1, int y1, int x2, int y2) const {
  if (x2 < left_ || x1 > right_ || y2 < top_ || y1 > bottom_) return false;
  for (const XRectangle &r : rects_)
    if (x1 < r.x + r.width && r.x <= x2 && y1 < r.y + r.height && r.y <= y2) return true;
  return false;
}

bool RepaintArea::meets_any(const std::vector<XRectangle> &covered) const {
  for (const XRectangle &c : covered)
    if (c.width > 0 && c.height > 0 && meets(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1)) return true;
  return false;
}

bool RepaintArea::in_rows(int y1, int y2) const { return y2 >= top_ && y1 <= bottom_; }

bool RepaintArea::reaches_instance(Instance *inst) const {
  if (rects_.empty() || inst == nullptr || inst->owner == nullptr) return false;
  // The annotations write around the box.
  if (show_vias || show_side_equations || show_width_mismatch) return true;
  const Graph *g = inst->owner->graph;
  if (!valid_node(g, inst->nw_node) || !valid_node(g, inst->se_node)) return false;
  // A pin's dot or triangles may reach the area: drawn clipped to it, the
  // instance gives there what the full redraw gives.
  if (pin_marked(inst, PIN_NEAR)) return true;
  // Without a pin label that may reach the area, only the box itself may.
  const bool labels = pin_marked(inst, PIN_LABEL_IN_ROWS);
  if (!labels) {
    if ((row(inst->nw_node) & row(inst->se_node)) != 0) return false;
    const GraphNode &nw = g->nodes[inst->nw_node], &se = g->nodes[inst->se_node];
    const WorldRange x = span(nw.x, se.x), y = span(nw.y, se.y);
    if (!(near_y_.met_by(y.lo, y.hi) && near_x_.met_by(x.lo, x.hi))) return false;
  }

  int x1, y1, x2, y2;
  if (!instance_box(map_, inst, &x1, &y1, &x2, &y2) || x2 - x1 < 1 || y2 - y1 < 1) return false;
  // The box with its label, and the dots and triangles of the pins on its
  // outline.
  if (meets(x1 - SHAPE_REACH, y1 - SHAPE_REACH, x2 + SHAPE_REACH, y2 + SHAPE_REACH)) return true;
  // Farther out only the pin labels reach: above the north side, below the
  // south side, and sideways as far as they are long.
  if (!labels) return false;
  static std::vector<XRectangle> covered;
  covered.clear();
  add_pin_label_extents(map_, inst, x1, y1, x2, y2, &covered);
  return meets_any(covered);
}

bool RepaintArea::edge_reaches(const Graph *g, int e) const {
  const GraphEdge &edge = g->edges[e];
  const GraphNode &from = g->nodes[edge.from], &to = g->nodes[edge.to];
  int x1 = map_.x(from.x), y1 = map_.y(from.y), x2 = map_.x(to.x), y2 = map_.y(to.y);
  // The line with its dots, triangles, slash and end markers.
  if (meets(std::min(x1, x2) - SHAPE_REACH, std::min(y1, y2) - SHAPE_REACH, std::max(x1, x2) + SHAPE_REACH,
            std::max(y1, y2) + SHAPE_REACH))
    return true;
  // Farther out only its width label and name reach, right of its middle.
  int baseline = (y1 + y2) / 2 - WIDTH_LABEL_RISE;
  if (!wire_shows_texts(edge, x1, y1, x2, y2) || right_ < (x1 + x2) / 2 ||
      !in_rows(baseline - reach_above(font_times12), baseline + reach_below(font_times12)))
    return false;
  static WireShapes shapes;
  shapes.clear();
  add_wire_decorations(g, e, x1, y1, x2, y2, &shapes);
  static std::vector<XRectangle> covered;
  covered.clear();
  add_covered(g, shapes, 2, &covered);
  return meets_any(covered);
}

bool RepaintArea::text_reaches(const GraphNode &v) const {
  if (v.name == nullptr) return false;
  int y = map_.y(v.y);
  if (!in_rows(y - reach_above(font_times14), y + reach_below(font_times14))) return false;
  return meets_any({text_extent(font_times14, map_.x(v.x), y, v.name)});
}
