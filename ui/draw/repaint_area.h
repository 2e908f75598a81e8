// The part of a drawable that a repaint draws again (a highlight taken off,
// an exposure), and which items of the design their normal drawing brings
// into it. Drawing only those, in the order of a full redraw and clipped to
// the part, gives there the pixels of a full redraw: an item whose shapes
// all lie outside draws nothing there.
//
// select reads every node and every edge record once. A node's rows (above,
// in or below the rows where any item may reach the part) and a box test in
// world coordinates against the part, widened by how far shapes reach,
// decide for nearly every item; only an item near the part, or in line with
// it and beside it (its texts, pin labels, width labels and names, reach
// sideways), is mapped to pixels and its shapes measured. Nothing is looked
// up in the libraries and nothing goes to the X server. An instance's pins
// (the nodes that name it as their instance) may lie anywhere, on its
// outline or off it, as a file may place them: a pin's dot, triangles and
// label are drawn at its own point, and an instance with a pin near the
// part, or in line with it, is found by that pin.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "db/records.h"
#include "ui/draw/graphics.h"

class RepaintArea {
 public:
  // The rectangles of drawable d.
  RepaintArea(Drawable d, const std::vector<XRectangle> &rects);

  // Finds the items of g whose drawing in the normal style may draw a
  // pixel in the area: false only for those that certainly draw none there.
  void select(const Graph *g);
  // What select found, each in index order: the frame edges, the wires, the
  // comments and equations.
  const std::vector<int> &frame_edges() const { return frame_; }
  const std::vector<int> &wires() const { return wires_; }
  const std::vector<int> &text_nodes() const { return texts_; }
  // The same for an instance of the graph selected last.
  bool reaches_instance(Instance *inst) const;

 private:
  // World coordinates that may map into a range of pixels: a little wider
  // than the range, whatever the rounding.
  struct WorldRange {
    double lo = 0, hi = -1;
    // Whether [a, b] meets it; a coordinate that is no number may.
    bool met_by(double a, double b) const { return !(b < lo) && !(a > hi); }
  };
  // The span of two coordinates, whichever comes first; all of the line
  // when one is no number, so that the tests above find it everywhere.
  static WorldRange span(double a, double b);
  WorldRange x_range(int left, int right) const;
  WorldRange y_range(int top, int bottom) const;

  // The rows of a node: above or below those where any item may reach the
  // area, or 0 for in them (or not noted). Two nodes with a bit in common
  // lie on one side of the area.
  enum : uint8_t { ROW_ABOVE = 1, ROW_BELOW = 2, ROW_SIDES = 3 };
  unsigned row(int n) const { return node_marks(n) & ROW_SIDES; }
  // Noted on an instance's north-west corner besides its rows: a pin of
  // the instance lies near the area (its dot or triangles may reach it),
  // or in the rows from which its label may.
  enum : uint8_t { PIN_NEAR = 4, PIN_LABEL_IN_ROWS = 8 };
  unsigned node_marks(int n) const {
    return static_cast<size_t>(n) < rows_.size() ? rows_[static_cast<size_t>(n)] : 0;
  }
  // The two passes of select.
  void select_nodes(const Graph *g);
  void select_edges(const Graph *g);
  // Whether a pin of inst lies near the area, or in the rows its label may
  // reach the area from (PIN_NEAR, PIN_LABEL_IN_ROWS).
  bool pin_marked(const Instance *inst, unsigned mark) const;
  // Whether an edge or a text, near or in line with the area, reaches it:
  // mapped to pixels, its shapes measured where needed.
  bool edge_reaches(const Graph *g, int e) const;
  bool text_reaches(const GraphNode &v) const;

  // Whether the box from (x1, y1) to (x2, y2), both included, meets a
  // rectangle of the area.
  bool meets(int x1, int y1, int x2, int y2) const;
  bool meets_any(const std::vector<XRectangle> &covered) const;
  // Whether the rows from y1 to y2 meet the area's rows.
  bool in_rows(int y1, int y2) const;

  PixelMapping map_;
  std::vector<XRectangle> rects_;
  // The bounds of the rectangles, both ends included; empty when left > right.
  int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
  bool mapped_ = false;  // the drawable has a size: world tests can be made
  // In world coordinates: the bounds widened by how far shapes reach (near),
  // the rows of the middles of wires whose labels may reach the area and
  // where they may lie (not right of it), the rows of the pins whose labels
  // may, the rows of the texts' baselines that may, and all of these rows
  // together.
  WorldRange near_x_, near_y_, width_label_rows_, width_label_x_, pin_label_rows_, text_rows_, any_rows_;
  std::vector<uint8_t> rows_;  // by node: its rows and marks
  std::vector<int> frame_, wires_, texts_;
};
