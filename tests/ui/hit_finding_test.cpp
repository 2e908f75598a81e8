// Hit finding and pointer tracking on small schematics, without a display:
// the items are placed on chosen canvas pixels of a fixed mapping, and the
// trackers draw into a recording instead of a window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/instance_edits.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "tests/support/graph_builder.h"
#include "tests/ui/current_schematic.h"
#include "ui/draw/draw_items.h"
#include "ui/modes/hit_finding.h"
#include "ui/modes/modes.h"
#include "ui/modes/pointer_tracking.h"

namespace {

// ---- distances ------------------------------------------------------------------

struct DistanceCase {
  const char *what;
  int x1, y1, x2, y2;  // the item's pixels, x1 <= x2 and y1 <= y2
  int px, py;
  double distance;
};

TEST(BoxDistance, Table) {
  const DistanceCase cases[] = {
      // A vertical wire from (50, 100) to (50, 200).
      {"below its south end", 50, 100, 50, 200, 50, 250, 50},
      {"above its north end", 50, 100, 50, 200, 50, 40, 60},
      {"beside it", 50, 100, 50, 200, 80, 150, 30},
      {"left of it", 50, 100, 50, 200, 20, 150, 30},
      {"on it", 50, 100, 50, 200, 50, 150, 0},
      {"on its end", 50, 100, 50, 200, 50, 200, 0},
      {"off its north-east end", 50, 100, 50, 200, 53, 96, 5},
      // A horizontal wire counts as hit only on its own pixel row.
      {"one row under a horizontal wire", 10, 70, 90, 70, 40, 71, 1},
      {"on a horizontal wire", 10, 70, 90, 70, 40, 70, 0},
      // An instance box from (10, 10) to (40, 30).
      {"off its south-east corner", 10, 10, 40, 30, 43, 34, 5},
      {"off its north-west corner", 10, 10, 40, 30, 7, 6, 5},
      {"off its south-west corner", 10, 10, 40, 30, 9, 31, 1.4142135623730951},
      {"inside it", 10, 10, 40, 30, 25, 20, 0},
      {"on its west side", 10, 10, 40, 30, 10, 12, 0},
      // Far off the canvas the squares do not overflow.
      {"far away", 0, 0, 0, 0, 40000, 30000, 50000},
  };
  for (const DistanceCase &c : cases) {
    EXPECT_DOUBLE_EQ(box_distance(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.distance) << c.what;
  }
}

// ---- the finders ------------------------------------------------------------------

// A text font whose every character is 8 pixels wide and 14 high.
XFontStruct test_font() {
  XFontStruct f{};
  f.min_char_or_byte2 = 0;
  f.max_char_or_byte2 = 255;
  f.min_bounds.width = f.max_bounds.width = 8;
  f.ascent = 10;
  f.descent = 4;
  return f;
}

// A canvas of 1000 x 800 pixels; items are put on chosen pixels.
class Finders : public ::testing::Test {
 protected:
  Finders() : font(test_font()) {
    view.map.sx = reduced_size(1000);
    view.map.sy = reduced_size(800);
    view.width = 1000;
    view.height = 800;
    view.font = &font;
  }
  double wx(int px) const { return view.map.world_x(px); }
  double wy(int py) const { return view.map.world_y(py); }
  int wire(int x1, int y1, int x2, int y2) { return add_free_wire(s.g(), wx(x1), wy(y1), wx(x2), wy(y2)); }
  Instance *box(int x1, int y1, int x2, int y2) {
    return add_box(s.tn, s.cell("cell"), wx(x1), wy(y1), wx(x2), wy(y2));
  }
  int text(int x, int y, uint32_t kind, const char *name) { return add_node(s.g(), wx(x), wy(y), kind, name); }

  CurrentSchematic s;
  XFontStruct font;
  HitView view;
};

TEST_F(Finders, TheNearestWireWinsHoweverFar) {
  int v = wire(50, 100, 50, 200);
  int h = wire(100, 300, 300, 300);
  EXPECT_EQ(find_ge_in(view, s.g(), 50, 250, FIND_WIRES), v);    // 50 from v, 70 from h
  EXPECT_EQ(find_ge_in(view, s.g(), 70, 290, FIND_WIRES), h);    // 31 from h, 92 from v
  EXPECT_EQ(find_ge_in(view, s.g(), 900, 700, FIND_WIRES), h);   // far from both
  EXPECT_EQ(find_ge_in(view, s.g(), 200, 300, FIND_WIRES), h);   // on it
}

TEST_F(Finders, AWireUnderThePointerIsTakenAtOnceAndTiesKeepTheLowerIndex) {
  int a = wire(100, 100, 100, 200);
  int b = wire(120, 100, 120, 200);
  EXPECT_EQ(find_ge_in(view, s.g(), 110, 150, FIND_WIRES), a);  // 10 from each
  int c = wire(90, 150, 130, 150);                               // crosses both
  EXPECT_EQ(find_ge_in(view, s.g(), 110, 150, FIND_WIRES), c);   // on c
  EXPECT_EQ(find_ge_in(view, s.g(), 120, 150, FIND_WIRES), b);   // on b, the lower index
}

TEST_F(Finders, FreeRecordsAndOtherKindsOfEdgeAreSkippedByMode) {
  int w = wire(100, 100, 300, 100);
  int gone = wire(100, 400, 300, 400);
  delete_wire(s.tn, gone);
  // Pointer on the frame's north line: wires only unless every edge counts.
  int north = s.g()->nodes[0].edge[DIR_EAST];
  EXPECT_EQ(find_ge_in(view, s.g(), 500, view.map.y(0.0), FIND_WIRES), w);
  EXPECT_EQ(find_ge_in(view, s.g(), 500, view.map.y(0.0), FIND_ALL_EDGES), north);
  EXPECT_EQ(find_ge_in(view, s.g(), 200, 400, FIND_WIRES), w);
  // Mode 3: only wires of net class 0x40000 or 0x80000.
  EXPECT_EQ(find_ge_in(view, s.g(), 200, 100, FIND_NET_CLASS_WIRES), -1);
  s.g()->edges[w].flags |= 0x80000;
  EXPECT_EQ(find_ge_in(view, s.g(), 200, 100, FIND_NET_CLASS_WIRES), w);
}

TEST_F(Finders, NoWireFindsNothing) {
  EXPECT_EQ(find_ge_in(view, s.g(), 10, 10, FIND_WIRES), -1);
  EXPECT_EQ(find_ge_in(view, nullptr, 10, 10, FIND_WIRES), -1);
}

TEST_F(Finders, InstancesByBoxOverlappingOnesInListOrder) {
  Instance *a = box(10, 10, 40, 30);
  Instance *b = box(100, 10, 140, 30);
  EXPECT_EQ(find_instance_in(view, s.tn, 43, 34), a);    // 5 from a
  EXPECT_EQ(find_instance_in(view, s.tn, 95, 20), b);    // 5 from b, 55 from a
  EXPECT_EQ(find_instance_in(view, s.tn, 600, 600), b);  // the nearest corner
  Instance *c = box(20, 15, 120, 25);                    // overlaps both
  EXPECT_EQ(find_instance_in(view, s.tn, 30, 20), a);
  EXPECT_EQ(find_instance_in(view, s.tn, 110, 20), b);
  EXPECT_EQ(find_instance_in(view, s.tn, 70, 20), c);
  CurrentSchematic empty("empty");
  EXPECT_EQ(find_instance_in(view, empty.tn, 30, 20), nullptr);
}

TEST_F(Finders, TextsByTheMiddleOfTheirBaseline) {
  // "abcd" is 32 pixels wide and 14 high: measured from (x + 16, y + 7).
  int comment = text(100, 100, GN_COMMENT, "abcd");
  int equation = text(100, 200, GN_EQUATION, "n=2");
  EXPECT_EQ(find_text_node_in(view, s.g(), 116, 107, GN_COMMENT), comment);
  EXPECT_EQ(find_text_node_in(view, s.g(), 116, 207, GN_COMMENT), comment);  // the only comment
  EXPECT_EQ(find_text_node_in(view, s.g(), 116, 107, GN_EQUATION), equation);
  EXPECT_EQ(find_text_node_in(view, s.g(), 116, 107, GN_WIRE), -1);  // no text kind
  // The bound is the canvas's width plus height: nothing farther counts.
  EXPECT_EQ(find_text_node_in(view, s.g(), 116 + 1800, 107, GN_COMMENT), -1);
  EXPECT_EQ(find_text_node_in(view, s.g(), 116 + 1799, 107, GN_COMMENT), comment);
  // Equal distances: the node found first.
  int twin = text(132, 100, GN_COMMENT, "abcd");  // measured from (148, 107)
  EXPECT_EQ(find_text_node_in(view, s.g(), 132, 107, GN_COMMENT), comment);
  EXPECT_EQ(find_text_node_in(view, s.g(), 133, 107, GN_COMMENT), twin);
  delete_gn(s.g(), comment);
  EXPECT_EQ(find_text_node_in(view, s.g(), 116, 107, GN_COMMENT), twin);
}

// ---- the trackers --------------------------------------------------------------------

// What a tracker drew, as "item:on" (highlighted) and "item:off" (its
// highlight taken off) words, and what it called.
class Trackers : public Finders {
 protected:
  Trackers() {
    reset_mode_state();
    track.dag = s.tn;
    track.hit = view;
    track.draw_instance = [this](Instance *i, bool on) { drawn.push_back(name_of(i) + ":" + onoff(on)); };
    track.draw_edge = [this](int e, bool on) { drawn.push_back("e" + std::to_string(e) + ":" + onoff(on)); };
    track.draw_text = [this](int n, bool on) { drawn.push_back("n" + std::to_string(n) + ":" + onoff(on)); };
  }
  ~Trackers() override { reset_mode_state(); }
  std::string name_of(Instance *i) const { return i == a ? "A" : i == b ? "B" : "?"; }
  static std::string onoff(bool on) { return on ? "on" : "off"; }
  std::vector<std::string> take() { return std::exchange(drawn, {}); }

  TrackView track;
  std::vector<std::string> drawn;
  Instance *a = nullptr, *b = nullptr;
};

using Words = std::vector<std::string>;
const std::string HL = "on", UNHL = "off";

int instance_calls = 0;
void count_instance_call(Instance *, XEvent *) { instance_calls++; }
int wire_calls = 0;
void count_wire_call(int *edge, XEvent *) { wire_calls += *edge >= 0; }

TEST_F(Trackers, InstanceHighlightFollowsThePointerAndComesBackAtTheFirstMotionAfterEnter) {
  a = box(10, 10, 40, 30);
  b = box(100, 10, 140, 30);
  instance_calls = 0;
  follow_instance(track, 20, 20, count_instance_call, nullptr);
  EXPECT_EQ(take(), (Words{"A:" + HL}));
  follow_instance(track, 25, 20, count_instance_call, nullptr);  // still A: nothing
  EXPECT_EQ(take(), Words{});
  follow_instance(track, 120, 20, count_instance_call, nullptr);
  EXPECT_EQ(take(), (Words{"A:" + UNHL, "B:" + HL}));
  EXPECT_EQ(instance_calls, 2);
  instance_tracker_left(track);
  EXPECT_EQ(take(), (Words{"B:" + UNHL}));
  EXPECT_EQ(cur_instance, b);  // kept
  instance_tracker_entered();
  EXPECT_EQ(take(), Words{});  // not at the Enter
  follow_instance(track, 120, 20, count_instance_call, nullptr);
  EXPECT_EQ(take(), (Words{"B:" + UNHL, "B:" + HL}));
  EXPECT_EQ(instance_calls, 3);
  EXPECT_EQ(pointer_entered, 0);
}

TEST_F(Trackers, AnInstanceDeletedUnderTheHighlightIsNeverDrawn) {
  a = box(10, 10, 40, 30);
  b = box(100, 10, 140, 30);
  follow_instance(track, 20, 20, nullptr, nullptr);
  take();
  delete_instance(s.tn, a);  // a dangles now
  instance_tracker_left(track);
  EXPECT_EQ(take(), Words{});
  EXPECT_EQ(cur_instance, nullptr);
  cur_instance = a;
  follow_instance(track, 120, 20, nullptr, nullptr);
  EXPECT_EQ(take(), (Words{"B:" + HL}));
}

TEST_F(Trackers, TextHighlightIsKeptOverLeaveAndShownAgainAtEnter) {
  int c = text(100, 100, GN_COMMENT, "abcd");
  int d = text(100, 300, GN_COMMENT, "efgh");
  follow_text(track, 116, 107, GN_COMMENT);
  EXPECT_EQ(take(), (Words{"n" + std::to_string(c) + ":" + HL}));
  follow_text(track, 116, 300, GN_COMMENT);
  EXPECT_EQ(take(), (Words{"n" + std::to_string(c) + ":" + UNHL, "n" + std::to_string(d) + ":" + HL}));
  text_tracker_left(track);
  EXPECT_EQ(take(), (Words{"n" + std::to_string(d) + ":" + UNHL}));
  EXPECT_EQ(cur_text_node, d);
  text_tracker_entered(track);
  EXPECT_EQ(take(), (Words{"n" + std::to_string(d) + ":" + HL}));
  delete_gn(s.g(), d);
  text_tracker_left(track);  // a deleted node is not drawn, and forgotten
  EXPECT_EQ(take(), Words{});
  EXPECT_EQ(cur_text_node, -1);
}

TEST_F(Trackers, WireHighlightIsForgottenAtLeaveAndTheProcedureCalledOnEveryMotion) {
  int v = wire(50, 100, 50, 200);
  int h = wire(100, 300, 300, 300);
  wire_calls = 0;
  follow_wire(track, 50, 150, count_wire_call, nullptr);
  follow_wire(track, 52, 150, count_wire_call, nullptr);
  EXPECT_EQ(take(), (Words{"e" + std::to_string(v) + ":" + HL}));
  EXPECT_EQ(wire_calls, 2);
  follow_wire(track, 200, 310, count_wire_call, nullptr);
  EXPECT_EQ(take(), (Words{"e" + std::to_string(v) + ":" + UNHL, "e" + std::to_string(h) + ":" + HL}));
  wire_tracker_left(track);
  EXPECT_EQ(take(), (Words{"e" + std::to_string(h) + ":" + UNHL}));
  EXPECT_EQ(cur_edge, -1);
  wire_tracker_entered(track);  // nothing to show again
  EXPECT_EQ(take(), Words{});
  follow_wire(track, 200, 310, count_wire_call, nullptr);  // back at the first motion
  EXPECT_EQ(take(), (Words{"e" + std::to_string(h) + ":" + HL}));
}

TEST_F(Trackers, WithoutWiresAMotionDrawsAndCallsNothing) {
  box(10, 10, 40, 30);
  wire_calls = 0;
  cur_edge = 0;  // the frame's north line, never a wire
  follow_wire(track, 20, 20, count_wire_call, nullptr);
  EXPECT_EQ(take(), Words{});
  EXPECT_EQ(wire_calls, 0);
}

TEST_F(Trackers, WithoutADesignNothingHappens) {
  track.dag = nullptr;
  follow_wire(track, 1, 1, count_wire_call, nullptr);
  follow_instance(track, 1, 1, count_instance_call, nullptr);
  follow_text(track, 1, 1, GN_COMMENT);
  text_tracker_entered(track);
  wire_tracker_left(track);
  EXPECT_EQ(take(), Words{});
}

}  // namespace
