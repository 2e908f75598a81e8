/*
 * Tests the collision queries that decide whether a wire segment or an instance box may be placed
 * in a schematic. Segments are checked against wires, instance boxes and the frame lines; boxes
 * against other boxes, wires and the frame; an area against everything but one instance being
 * resized. An instance is hidden by complementing its number, which box-against-box checks skip
 * and segment checks do not. Each test builds its own cell, either through Scene or by hand, and
 * destroys it before returning.
 */
#include <gtest/gtest.h>

#include "db/collision.h"
#include "tests/db/graph_check.h"
#include "db/records.h"
#include "tests/support/graph_builder.h"

namespace {

// A schematic with one instance box (0.4, 0.4)-(0.6, 0.6), a horizontal wire
// (0.1, 0.2)-(0.3, 0.2) and a vertical wire (0.8, 0.1)-(0.8, 0.3).
struct Scene {
  // A default member initializer runs before the constructor body, so the cell exists when the box
  // and wires are added to it.
  Treenode *tn = create_schematic("scene");
  Instance *box;
  int hwire, vwire;
  Scene() {
    box = add_box(tn, nullptr, 0.4, 0.4, 0.6, 0.6);
    hwire = add_free_wire(tn->graph, 0.1, 0.2, 0.3, 0.2);
    vwire = add_free_wire(tn->graph, 0.8, 0.1, 0.8, 0.3);
  }
  // Destroying the cell in the destructor also frees it when an ASSERT leaves the test early.
  ~Scene() { destroy_test_cell(tn); }
};

}  // namespace

// An endpoint that only touches a wire, a box side or a box corner leaves the segment free, while
// collinear overlap or running along a box side blocks it. The frame lines count up to 5e-9 beyond
// the edge, so 1 + 4e-9 blocks and 1 + 6e-9 does not.
TEST(WireSegment, Table) {
  Scene s;
  ASSERT_TRUE(cell_intact(s.tn));
  struct Case {
    const char *what;
    double x1, y1, x2, y2;
    int free;
  };
  const Case cases[] = {
      {"zero length", 0.1, 0.1, 0.1, 0.1, 0},
      {"open space, points reversed", 0.3, 0.7, 0.1, 0.7, 1},
      {"crosses the vertical wire", 0.7, 0.2, 0.9, 0.2, 1},
      {"collinear overlap with the horizontal wire", 0.2, 0.2, 0.35, 0.2, 0},
      {"covers the horizontal wire", 0.05, 0.2, 0.35, 0.2, 0},
      {"continues the horizontal wire from its end", 0.3, 0.2, 0.35, 0.2, 1},
      {"continues the vertical wire from its end", 0.8, 0.3, 0.8, 0.35, 1},
      {"collinear overlap with the vertical wire", 0.8, 0.25, 0.8, 0.35, 0},
      {"parallel next to the wire", 0.1, 0.21, 0.3, 0.21, 1},
      {"along the box's north side", 0.45, 0.4, 0.5, 0.4, 0},
      {"into the box from its west side", 0.4, 0.3, 0.4, 0.45, 0},
      {"ends on the box side", 0.5, 0.3, 0.5, 0.4, 1},
      {"touches the box corner only", 0.6, 0.6, 0.7, 0.6, 1},
      {"crosses the box", 0.3, 0.5, 0.7, 0.5, 0},
      {"on the east frame line", 1, 0.2, 1, 0.4, 0},
      {"east frame line within 5e-9", 1 + 4e-9, 0.2, 1 + 4e-9, 0.4, 0},
      {"east frame line beyond 5e-9", 1 + 6e-9, 0.2, 1 + 6e-9, 0.4, 1},
      {"north frame line", 0.2, 0, 0.3, 0, 0},
      {"frame line beyond the corners still counts", 1.5, 1, 2.5, 1, 0},
  };
  // The expected value is an int, 1 for free and 0 for blocked, as is_wire_segment_free returns
  // it.
  for (const Case &k : cases) {
    EXPECT_EQ(is_wire_segment_free(s.tn, k.x1, k.y1, k.x2, k.y2), k.free) << k.what;
  }
}

TEST(WireSegment, FindersReportWhatTheyHit) {
  Scene s;
  EXPECT_EQ(find_segment_instance_overlap(s.tn, 0.3, 0.5, 0.7, 0.5), s.box);
  EXPECT_EQ(find_segment_instance_overlap(s.tn, 0.5, 0.3, 0.5, 0.4), nullptr);
  EXPECT_EQ(find_segment_wire_overlap(s.tn, 0.2, 0.2, 0.35, 0.2), s.hwire);
  EXPECT_EQ(find_segment_wire_overlap(s.tn, 0.8, 0.0, 0.8, 0.15), s.vwire);
  EXPECT_EQ(find_segment_wire_overlap(s.tn, 0.7, 0.2, 0.9, 0.2), -1);
  // Hidden instances still block a wire: the segment test skips nothing.
  s.box->number = ~s.box->number;
  // The box is now hidden by its complemented number, yet the crossing segment still reports it.
  EXPECT_EQ(find_segment_instance_overlap(s.tn, 0.3, 0.5, 0.7, 0.5), s.box);
}

// As these cases show, edges are numbered 0 north (y = 0), 1 west (x = 0), 2 south (y = 1) and 3
// east (x = 1). A distance of exactly 5e-9 still matches, and a segment must be parallel to the
// edge.
TEST(FrameLine, Table) {
  Treenode *tn = create_schematic("frame");
  struct Case {
    double x1, y1, x2, y2;
    int edge;
  };
  const Case cases[] = {
      {1, 0.2, 1, 0.8, 3},
      {1 + 4e-9, 0.2, 1 + 4e-9, 0.8, 3},
      {1 + 5e-9, 0.2, 1 + 5e-9, 0.8, 3},
      {1 + 6e-9, 0.2, 1 + 6e-9, 0.8, -1},
      {1 - 6e-9, 0.2, 1 - 6e-9, 0.8, -1},
      {-4e-9, 0.2, -4e-9, 0.8, 1},
      {0.3, -5e-9, 0.6, -5e-9, 0},
      {0.3, 1, 0.6, 1, 2},
      {0.3, 1 + 6e-9, 0.6, 1 + 6e-9, -1},
      {0.5, 0.2, 0.5, 0.8, -1},   // vertical, inside
      {0, 0, 1, 1, -1},           // not axis-parallel
      {0.2, 0.5, 0.8, 0.5, -1},   // horizontal, inside
  };
  for (const Case &k : cases)
    EXPECT_EQ(find_segment_frame_line(tn, k.x1, k.y1, k.x2, k.y2), k.edge)
        << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
  // The lines follow the frame edges, wherever the frame was moved.
  for (int n : {1, 2}) tn->graph->nodes[n].x = 3;
  // Nodes 1 and 2 now sit at x = 3, so the east line follows them there.
  EXPECT_EQ(find_segment_frame_line(tn, 3, 0.1, 3, 0.2), 3);
  // The old east line at x = 1 no longer matches, and a null cell matches nothing.
  EXPECT_EQ(find_segment_frame_line(tn, 1, 0.1, 1, 0.2), -1);
  EXPECT_EQ(find_segment_frame_line(nullptr, 1, 0.1, 1, 0.2), -1);
  destroy_test_cell(tn);
}

// Boxes may not even touch: a shared corner point is a collision.
TEST(InstanceBox, AgainstOtherBoxes) {
  struct Case {
    const char *what;
    double x0, y0, x1, y1;
    bool hidden;
    bool collides;
  };
  const Case cases[] = {
      {"apart", 0.7, 0.7, 0.8, 0.8, false, false},
      {"shares a corner point", 0.6, 0.6, 0.7, 0.7, false, true},
      {"touches a side", 0.6, 0.45, 0.7, 0.5, false, true},
      {"overlaps", 0.5, 0.5, 0.7, 0.7, false, true},
      {"contains it", 0.3, 0.3, 0.7, 0.7, false, true},
      {"overlaps but hidden", 0.5, 0.5, 0.7, 0.7, true, false},
      {"just apart", 0.6 + 1e-12, 0.6, 0.7, 0.7, false, false},
  };
  // A fresh schematic for each case keeps boxes from earlier cases out of the result.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Treenode *tn = create_schematic("top");
    Instance *a = add_box(tn, nullptr, 0.4, 0.4, 0.6, 0.6);
    Instance *b = add_box(tn, nullptr, k.x0, k.y0, k.x1, k.y1);
    if (k.hidden) b->number = ~b->number;
    EXPECT_EQ(find_box_instance_overlap(a), k.collides ? b : nullptr);
    // is_instance_place_free gives 0 exactly when another box was found, since these cells have no
    // wires.
    EXPECT_EQ(is_instance_place_free(a), k.collides ? 0 : 1);
    destroy_test_cell(tn);
  }
}

TEST(InstanceBox, NeverFindsItself) {
  Treenode *tn = create_schematic("top");
  Instance *a = add_box(tn, nullptr, 0.4, 0.4, 0.6, 0.6);
  EXPECT_EQ(find_box_instance_overlap(a), nullptr);
  // A dragged copy over its hidden source: neither is found.
  Instance *copy = add_box(tn, nullptr, 0.4, 0.4, 0.6, 0.6);
  a->number = ~a->number;
  // The copy covers its source exactly, but the source is hidden, so neither box blocks the other.
  EXPECT_EQ(find_box_instance_overlap(copy), nullptr);
  EXPECT_EQ(is_instance_place_free(copy), 1);
  destroy_test_cell(tn);
}

TEST(InstanceBox, AgainstWiresAndFrame) {
  struct Case {
    const char *what;
    double x0, y0, x1, y1;  // the box
    int wire, frame;        // expected finds: 1 the wire, 0 none; frame edge or -1
    int inside;             // is_instance_inside_frame
  };
  // One vertical wire at x = 0.5 from y 0.1 to 0.3.
  const Case cases[] = {
      {"clear", 0.3, 0.4, 0.7, 0.6, 0, -1, 1},
      {"wire ends on its north side", 0.3, 0.3, 0.7, 0.6, 1, -1, 1},
      {"crossed by the wire", 0.3, 0.2, 0.7, 0.25, 1, -1, 1},
      {"touches the west frame", 0, 0.4, 0.2, 0.6, 0, 1, 0},
      {"touches the north frame", 0.6, 0, 0.7, 0.1, 0, 0, 0},
      {"touches the east frame", 0.8, 0.4, 1, 0.6, 0, 3, 0},
      {"sticks out through the south frame", 0.3, 0.9, 0.4, 1.2, 0, 2, 0},
      // Free by the collision tests, yet no part of the cell.
      {"wholly east of the frame", 1.004, 0.1, 1.2, 0.4, 0, -1, 0},
      {"wholly north of the frame", 0.3, -0.3, 0.4, -0.1, 0, -1, 0},
  };
  // Each case gets a fresh cell holding only the wire from (0.5, 0.1) to (0.5, 0.3) and the box
  // under test.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Treenode *tn = create_schematic("top");
    int wire = add_free_wire(tn->graph, 0.5, 0.1, 0.5, 0.3);
    Instance *a = add_box(tn, nullptr, k.x0, k.y0, k.x1, k.y1);
    EXPECT_EQ(find_box_wire_overlap(a), k.wire ? wire : -1);
    EXPECT_EQ(find_box_frame_overlap(a), k.frame);
    EXPECT_EQ(is_instance_place_free(a), (k.wire || k.frame >= 0) ? 0 : 1);
    // The box's own instance is excluded from the area check, so the area is blocked only by the
    // wire or the frame, the same as the place check.
    EXPECT_EQ(is_area_free(tn, a, k.x0, k.y0, k.x1, k.y1), (k.wire || k.frame >= 0) ? 0 : 1);
    // Being inside the frame is tested apart from collisions: a box touching an edge is not
    // inside, and neither is a box wholly outside, though nothing blocks it.
    EXPECT_EQ(is_instance_inside_frame(a), k.inside);
    destroy_test_cell(tn);
  }
}

TEST(Area, ExcludesTheResizedInstanceOnly) {
  Treenode *tn = create_schematic("top");
  Instance *a = add_box(tn, nullptr, 0.2, 0.2, 0.4, 0.4);
  Instance *b = add_box(tn, nullptr, 0.6, 0.6, 0.8, 0.8);
  // Growing a over its own old box is fine; reaching b is not.
  EXPECT_EQ(is_area_free(tn, a, 0.2, 0.2, 0.5, 0.5), 1);
  // With no instance excluded, a's own old box blocks the area.
  EXPECT_EQ(is_area_free(tn, nullptr, 0.2, 0.2, 0.5, 0.5), 0);
  EXPECT_EQ(is_area_free(tn, a, 0.2, 0.2, 0.6, 0.6), 0);  // corner touches b
  b->number = ~b->number;
  EXPECT_EQ(is_area_free(tn, a, 0.2, 0.2, 0.6, 0.6), 1);
  EXPECT_EQ(is_area_free(tn, a, 0.2, 0.2, 1.0, 0.5), 0);  // reaches the frame
  destroy_test_cell(tn);
}

TEST(Collision, InstanceWithBrokenCornersIsSkipped) {
  Treenode *tn = create_schematic("top");
  Instance *a = add_box(tn, nullptr, 0.2, 0.2, 0.4, 0.4);
  Instance *b = add_box(tn, nullptr, 0.3, 0.3, 0.5, 0.5);
  // This corner node index lies beyond the graph, so b is left out of a's box check and its own
  // wire check returns -1. A segment check still finds a.
  b->nw_node = 100000;  // from a bad file
  EXPECT_EQ(find_box_instance_overlap(a), nullptr);
  EXPECT_EQ(find_box_wire_overlap(b), -1);
  EXPECT_EQ(find_segment_instance_overlap(tn, 0.3, 0.35, 0.45, 0.35), a);
  b->nw_node = a->nw_node;  // keep the cleanup sound
  destroy_test_cell(tn);
}
