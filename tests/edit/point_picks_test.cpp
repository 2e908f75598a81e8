// Point picking on small schematics, without a display: which thing each
// picker finds, where it moves the point, and the width texts it carries.
#include <gtest/gtest.h>

#include <string>

#include "db/records.h"
#include "db/wire_edits.h"
#include "edit/point_picks.h"
#include "tests/edit/test_schematic.h"
#include "tests/support/graph_builder.h"

namespace {

// Names the index of an edge or node that a case expects.
enum Ref { NONE, PIN_A, PIN_Y, PIN_D, PIN_N, H_FROM, H_TO, H_WIRE, V_WIRE, FRAME_N, FRAME_W, FRAME_S, FRAME_E };

// A basic cell's instance with three pins, a parameterised cell's instance
// with one, a horizontal wire of width 4 and a vertical one of width 8.
class PickTest : public ::testing::Test {
 protected:
  PickTest() {
    Treenode *nand = s.cell("nand2", true);
    gate = add_box(s.tn, nand, 0.2, 0.2, 0.3, 0.3, GE_OUTLINE_BASIC);
    pin_a = add_pin(gate, DIR_WEST, 0.25, GN_PIN_IN, "a[0,7]");
    pin_y = add_pin(gate, DIR_EAST, 0.25, GN_PIN_OUT, "y");
    pin_d = add_pin(gate, DIR_NORTH, 0.25, GN_PIN_IN, "d[0]");
    reg = add_box(s.tn, s.cell("reg[n]"), 0.5, 0.5, 0.7, 0.7, GE_OUTLINE_PARAM);
    pin_n = add_pin(reg, DIR_WEST, 0.6, GN_PIN_IN, "n[0,3]");
    h = add_free_wire(s.g(), 0.1, 0.8, 0.4, 0.8, "4");
    v = add_free_wire(s.g(), 0.8, 0.1, 0.8, 0.4, "8");
  }

  int ref(Ref r) const {
    switch (r) {
      case PIN_A: return pin_a;
      case PIN_Y: return pin_y;
      case PIN_D: return pin_d;
      case PIN_N: return pin_n;
      case H_FROM: return s.g()->edges[h].from;
      case H_TO: return s.g()->edges[h].to;
      case H_WIRE: return h;
      case V_WIRE: return v;
      case FRAME_N: return 0;
      case FRAME_W: return 1;
      case FRAME_S: return 2;
      case FRAME_E: return 3;
      default: return -1;
    }
  }

  // A pick of this type and width at (x, y), as wire entry holds its start.
  static PickRecord prev(uint8_t type, const char *width, double x = 0.45, double y = 0.45) {
    PickRecord p;
    p.type = type;
    p.width = width;
    p.x = x;
    p.y = y;
    return p;
  }

  TestSchematic s;
  Instance *gate, *reg;
  int pin_a, pin_y, pin_d, pin_n, h, v;
};

struct PickCase {
  const char *what;
  double x, y;
  uint8_t type, side;
  double px, py;
  Ref node, edge;
  const char *width;
  bool on_reg;  // the pick's instance: reg's; else gate's for a pin, none otherwise
};

TEST_F(PickTest, EachPickerInItsOrder) {
  const PickCase cases[] = {
      {"pin within 0.009 in x and y", 0.209, 0.241, PICK_PIN, 0, 0.2, 0.25, PIN_A, NONE, "8", false},
      {"pin named without range", 0.305, 0.25, PICK_PIN, 0, 0.3, 0.25, PIN_Y, NONE, "1", false},
      {"pin whose range has no bits", 0.25, 0.195, PICK_PIN, 0, 0.25, 0.2, PIN_D, NONE, "", false},
      {"0.003 from a pin along an outline", 0.5, 0.603, PICK_PIN, 0, 0.5, 0.6, PIN_N, NONE, "4", true},
      {"outline west", 0.505, 0.65, PICK_OUTLINE, DIR_WEST, 0.5, 0.65, NONE, NONE, "", true},
      {"outline north", 0.6, 0.495, PICK_OUTLINE, DIR_NORTH, 0.6, 0.5, NONE, NONE, "", true},
      {"outline east", 0.705, 0.55, PICK_OUTLINE, DIR_EAST, 0.7, 0.55, NONE, NONE, "", true},
      {"outline south", 0.55, 0.7, PICK_OUTLINE, DIR_SOUTH, 0.55, 0.7, NONE, NONE, "", true},
      {"wire from end", 0.105, 0.805, PICK_WIRE, PICK_WIRE_FROM, 0.1, 0.8, H_FROM, NONE, "4", false},
      {"wire to end", 0.395, 0.8, PICK_WIRE, PICK_WIRE_TO, 0.4, 0.8, H_TO, NONE, "4", false},
      {"inside a horizontal wire", 0.25, 0.805, PICK_WIRE, PICK_INSIDE_HORIZONTAL, 0.25, 0.8, NONE, H_WIRE, "4", false},
      {"inside, 0.012 from its end", 0.112, 0.8, PICK_WIRE, PICK_INSIDE_HORIZONTAL, 0.112, 0.8, NONE, H_WIRE, "4", false},
      {"inside a vertical wire", 0.795, 0.25, PICK_WIRE, PICK_INSIDE_VERTICAL, 0.8, 0.25, NONE, V_WIRE, "8", false},
      {"frame north", 0.5, 0.004, PICK_FRAME, DIR_NORTH, 0.5, 0.0, NONE, FRAME_N, "", false},
      {"frame east", 0.996, 0.5, PICK_FRAME, DIR_EAST, 1.0, 0.5, NONE, FRAME_E, "", false},
      {"frame south", 0.5, 0.995, PICK_FRAME, DIR_SOUTH, 0.5, 1.0, NONE, FRAME_S, "", false},
      {"frame west", 0.004, 0.5, PICK_FRAME, DIR_WEST, 0.0, 0.5, NONE, FRAME_W, "", false},
      {"frame corner: first edge", 0.003, 0.004, PICK_FRAME, DIR_NORTH, 0.003, 0.0, NONE, FRAME_N, "", false},
      {"outline corner keeps its margin", 0.502, 0.504, PICK_FREE, PICK_NO_SIDE, 0.502, 0.504, NONE, NONE, "", false},
      {"free point", 0.45, 0.35, PICK_FREE, PICK_NO_SIDE, 0.45, 0.35, NONE, NONE, "", false},
  };
  for (const PickCase &c : cases) {
    SCOPED_TRACE(c.what);
    PickPtr p = pick_point(s.tn, c.x, c.y, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, c.type);
    EXPECT_EQ(p->side, c.side);
    EXPECT_EQ(p->x, c.px);
    EXPECT_EQ(p->y, c.py);
    EXPECT_EQ(p->node, ref(c.node));
    EXPECT_EQ(p->edge, c.type == PICK_OUTLINE ? p->edge : ref(c.edge));
    EXPECT_EQ(p->width, c.width);
    Instance *inst = c.on_reg ? reg : c.type == PICK_PIN ? gate : nullptr;
    EXPECT_EQ(p->instance, inst);
    EXPECT_TRUE(pick_still_valid(s.tn, p.get()));
  }
}

TEST_F(PickTest, OutlinePickNamesTheEdgeItLiesOn) {
  PickPtr p = pick_inst_outline(s.tn, 0.505, 0.65);
  ASSERT_NE(p, nullptr);
  const GraphEdge &e = s.g()->edges[p->edge];
  EXPECT_EQ(e.flags, GE_OUTLINE_PARAM);
  EXPECT_EQ(s.g()->nodes[e.from].x, 0.5);
  EXPECT_LT(s.g()->nodes[e.from].y, 0.65);
  EXPECT_GT(s.g()->nodes[e.to].y, 0.65);
  // A basic cell's outline is never picked.
  EXPECT_EQ(pick_inst_outline(s.tn, 0.205, 0.22), nullptr);
}

TEST_F(PickTest, ExcludedWireIsPassedOver) {
  EXPECT_EQ(pick_wire(s.tn, 0.25, 0.805, h), nullptr);
  PickPtr p = pick_wire(s.tn, 0.25, 0.805, v);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->edge, h);
}

TEST_F(PickTest, FrameConnectorsAreNoPins) {
  int c = add_connector(s.tn, DIR_NORTH, 0.4, GN_BORDER_IN, "a[0,7]");
  EXPECT_EQ(pick_pin_node(s.tn, 0.4, 0.004), nullptr);
  PickPtr p = pick_point(s.tn, 0.4, 0.004, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, PICK_FRAME);
  EXPECT_EQ(s.g()->nodes[c].flags, GN_BORDER_IN);
}

TEST_F(PickTest, SnapsToThePreviousPickEachAxisOnItsOwn) {
  PickRecord start = prev(PICK_FREE, "", 0.45, 0.45);
  PickPtr p = pick_point(s.tn, 0.455, 0.35, &start);
  EXPECT_EQ(p->x, 0.45);
  EXPECT_EQ(p->y, 0.35);
  p = pick_point(s.tn, 0.46, 0.35, &start);
  EXPECT_EQ(p->x, 0.46);
  p = pick_point(s.tn, 0.35, 0.455, &start);
  EXPECT_EQ(p->x, 0.35);
  EXPECT_EQ(p->y, 0.45);
  // Snapped before any picker runs: in line with a pin, the pin is picked.
  PickRecord beside_pin = prev(PICK_FREE, "", 0.1, 0.255);
  EXPECT_EQ(pick_pin_node(s.tn, 0.209, 0.264), nullptr);
  p = pick_point(s.tn, 0.209, 0.264, &beside_pin);
  EXPECT_EQ(p->type, PICK_PIN);
  EXPECT_EQ(p->y, 0.25);
}

struct WidthCase {
  uint8_t prev_type;
  const char *prev_width;
  double x, y;
  uint8_t expect;  // 0: refused
};

TEST_F(PickTest, WireFromPinOrWireKeepsItsWidth) {
  const WidthCase cases[] = {
      {PICK_WIRE, "4", 0.795, 0.25, 0},           // wire "8"
      {PICK_WIRE, "4", 0.25, 0.805, PICK_WIRE},   // wire "4"
      {PICK_WIRE, "4", 0.205, 0.25, 0},           // pin "8"
      {PICK_WIRE, "4", 0.25, 0.195, PICK_PIN},    // pin without width
      {PICK_WIRE, "4", 0.505, 0.65, PICK_OUTLINE},
      {PICK_WIRE, "4", 0.5, 0.004, PICK_FRAME},
      {PICK_WIRE, "4", 0.35, 0.65, PICK_FREE},
      {PICK_PIN, "8", 0.795, 0.25, PICK_WIRE},
      {PICK_PIN, "8", 0.25, 0.805, 0},
      {PICK_PIN, "", 0.25, 0.805, PICK_WIRE},     // a start of unknown width
      {PICK_FREE, "", 0.795, 0.25, PICK_WIRE},
      {PICK_FREE, "", 0.205, 0.25, PICK_PIN},
      {PICK_OUTLINE, "", 0.795, 0.25, PICK_WIRE},
      {PICK_FRAME, "", 0.205, 0.25, PICK_PIN},
  };
  for (const WidthCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << int(c.prev_type) << " \"" << c.prev_width << "\" at "
                                    << c.x << "," << c.y);
    PickRecord start = prev(c.prev_type, c.prev_width);
    PickPtr p = pick_point(s.tn, c.x, c.y, &start);
    if (c.expect == 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->type, c.expect);
    }
  }
}

// The pin test is strict, the wire tests closed: at exactly the tolerance a
// pin is out of reach and a wire is not. (0.02 - 0.01 is exactly 0.01.)
TEST(PickTolerance, PinStrictWireClosed) {
  TestSchematic s;
  Instance *gate = add_box(s.tn, s.cell("inv", true), 0.3, 0.01, 0.5, 0.2, GE_OUTLINE_BASIC);
  int pin = add_pin(gate, DIR_NORTH, 0.4, GN_PIN_IN, "a");
  int w = add_free_wire(s.g(), 0.7, 0.01, 0.9, 0.01, "1");
  ASSERT_EQ(0.02 - s.g()->nodes[pin].y, PICK_TOLERANCE);
  EXPECT_EQ(pick_pin_node(s.tn, 0.4, 0.02), nullptr);
  EXPECT_EQ(pick_pin_node(s.tn, 0.4, 0.0199)->node, pin);
  PickPtr end = pick_wire(s.tn, 0.7, 0.02, -1);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->node, s.g()->edges[w].from);
  PickPtr inside = pick_wire(s.tn, 0.8, 0.02, -1);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->edge, w);
}

TEST(PickWireEnds, EveryEndBeforeAnyInside) {
  TestSchematic s;
  // The inside of the first wire and the end of the second are both in reach.
  int first = add_free_wire(s.g(), 0.2, 0.5, 0.6, 0.5, "1");
  int second = add_free_wire(s.g(), 0.405, 0.3, 0.405, 0.495, "1");
  PickPtr p = pick_wire(s.tn, 0.4, 0.5, -1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->side, PICK_WIRE_TO);
  EXPECT_EQ(p->node, s.g()->edges[second].to);
  EXPECT_NE(p->edge, first);
}

struct PinWidthCase {
  const char *name;  // NULL: the pin keeps the free record's name
  const char *wire;  // width of a wire at the pin, or NULL for none
  std::string width;
};

TEST(PinWidthRule, FromTheName) {
  const std::string long_type = "@" + std::string(120, 't');
  const PinWidthCase cases[] = {
      {"a[0,7]", nullptr, "8"},
      {"clk", nullptr, "1"},
      {"a[0,7]:x", nullptr, "8"},
      {":x", nullptr, ""},
      {"@word", nullptr, "@word"},
      {"2*@word[4]:q", nullptr, "2*@word[4]"},
      {long_type.c_str(), nullptr, long_type},  // whole, however long
      {"d[0]", nullptr, ""},                     // no positive bit count
      {"a[3]", nullptr, ""},
      {"a[7,0]", nullptr, ""},
      {"a[0,2147483647]", nullptr, "2147483648"},
      {"n[0+4,0+4+n-1]", nullptr, ""},  // a range not evaluated yet
      {"n[0+4,0+4+n-1]", "n", "n"},
      {nullptr, "4", "4"},  // a pin made by wire entry, not named yet
      {nullptr, nullptr, ""},
      {"a[0,3]", "8", "4"},  // a name with a range says it all
  };
  TestSchematic s;
  Instance *box = add_box(s.tn, s.cell("reg[n]"), 0.3, 0.1, 0.5, 0.9, GE_OUTLINE_PARAM);
  double y = 0.1;
  for (const PinWidthCase &c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(no name)");
    y += 0.04;
    int pin = add_pin(box, DIR_WEST, y, c.name != nullptr ? GN_PIN_IN : GN_PIN_WIRE_END, c.name);
    if (c.wire != nullptr) add_wire_from(s.g(), pin, DIR_WEST, 0.1, c.wire);
    EXPECT_EQ(pin_width_text(s.g(), pin), c.width);
    PickPtr p = pick_pin_node(s.tn, 0.3, y);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, c.width);
  }
  EXPECT_TRUE(cell_intact(s.tn));
}

TEST(PickStillValid, OnlyWhatIsStillThere) {
  TestSchematic s;
  int w = add_free_wire(s.g(), 0.2, 0.5, 0.6, 0.5, "1");
  PickPtr inside = pick_point(s.tn, 0.4, 0.5, nullptr);
  PickPtr end = pick_point(s.tn, 0.2, 0.5, nullptr);
  PickPtr frame = pick_point(s.tn, 0.5, 0.0, nullptr);
  PickPtr corner = pick_point(s.tn, 0.0, 0.0, nullptr);
  PickPtr free_point = pick_point(s.tn, 0.4, 0.3, nullptr);
  EXPECT_TRUE(pick_still_valid(s.tn, inside.get()));
  EXPECT_TRUE(pick_still_valid(s.tn, end.get()));
  EXPECT_TRUE(pick_still_valid(s.tn, frame.get()));
  EXPECT_TRUE(pick_still_valid(s.tn, free_point.get()));
  // A frame pick on a corner cannot split the frame there.
  ASSERT_EQ(corner->type, PICK_FRAME);
  EXPECT_FALSE(pick_still_valid(s.tn, corner.get()));
  EXPECT_FALSE(pick_still_valid(s.tn, nullptr));
  // Another design: the indices mean something else there.
  TestSchematic other("other");
  EXPECT_FALSE(pick_still_valid(other.tn, inside.get()));
  EXPECT_FALSE(pick_still_valid(other.tn, end.get()));
  delete_wire(s.tn, w);
  EXPECT_FALSE(pick_still_valid(s.tn, inside.get()));
  EXPECT_FALSE(pick_still_valid(s.tn, end.get()));
}

TEST(PickStillValid, InstanceGone) {
  TestSchematic s;
  Instance *box = add_box(s.tn, s.cell("reg[n]"), 0.3, 0.3, 0.5, 0.5, GE_OUTLINE_PARAM);
  int pin = add_pin(box, DIR_WEST, 0.4, GN_PIN_IN, "a");
  PickPtr on_pin = pick_point(s.tn, 0.3, 0.4, nullptr);
  PickPtr on_outline = pick_point(s.tn, 0.3, 0.35, nullptr);
  ASSERT_EQ(on_pin->node, pin);
  ASSERT_EQ(on_outline->type, PICK_OUTLINE);
  EXPECT_TRUE(pick_still_valid(s.tn, on_pin.get()));
  EXPECT_TRUE(pick_still_valid(s.tn, on_outline.get()));
  ASSERT_EQ(unlink_instance(s.tn, box), 0);
  EXPECT_FALSE(pick_still_valid(s.tn, on_pin.get()));
  EXPECT_FALSE(pick_still_valid(s.tn, on_outline.get()));
}

TEST(PickPoint, NothingToPickWithoutADesign) {
  PickPtr p = pick_point(nullptr, 0.5, 0.5, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, PICK_FREE);
}

}  // namespace
