// Point picking: turns a position of a schematic into the thing a wire may
// start or end at (a pin, a point on the outline of a parameterised cell's
// instance, a wire end or a point inside a wire, a point on the frame, or a
// free point), with the point moved exactly onto it; and whether a pick made
// earlier still holds.
//
// Positions are world coordinates of the design's schematic (0 to 1 across
// its frame, y growing downward). The pickers only read the design.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct Graph;
struct Instance;
struct Treenode;

// What a pick found.
enum : uint8_t {
  PICK_OUTLINE = 1,  // a point on the outline of a parameterised cell's instance
  PICK_WIRE = 5,
  PICK_FRAME = 9,
  PICK_PIN = 10,
  PICK_FREE = 14
};

// `side` of a wire pick; outline and frame picks carry the side 0-3 (north,
// east, south, west), a pin 0.
enum : uint8_t {
  PICK_INSIDE_VERTICAL = 3,
  PICK_INSIDE_HORIZONTAL = 4,
  PICK_WIRE_FROM = 6,
  PICK_WIRE_TO = 7,
  PICK_NO_SIDE = 255  // a free point
};

// One picked point. The width text has no length limit, so a long wire
// width or pin name is carried whole, never cut short.
struct PickRecord {
  uint8_t type = 0;
  std::string width;  // wire: its width text; pin: the pin width rule; else empty
  Instance *instance = nullptr;  // of a picked pin or outline point
  uint8_t side = 0;
  double x = 0, y = 0;  // the picked point, moved onto what was picked
  int edge = -1;  // the outline or frame edge, or the wire picked inside it
  int node = -1;  // the pin, or the end node of a wire picked at its end
};

// A pick belongs to whoever holds it; NULL when nothing was found.
using PickPtr = std::unique_ptr<PickRecord>;

// Snapping and hit distances in world units.
constexpr double PICK_TOLERANCE = 0.01;
// How far a new point on an instance outline keeps from the ends of the
// outline edge (its corners and the pins already there).
constexpr double OUTLINE_END_MARGIN = 0.005;

// The point picker, over design's graph (without one every pick is a free
// point). prev is the pick the wire being drawn starts from, or NULL. The
// position snaps to prev's x and y (each when closer than the tolerance);
// then a pin, an outline point, a wire and the frame are tried in turn,
// else the pick is a free point. When the wire starts on a pin or a
// wire with a width text, a pin or wire of another width text is refused:
// NULL (nothing may be picked here). A pin without a width text is always
// taken, and a start without one takes any pin or wire.
PickPtr pick_point(const Treenode *design, double x, double y, const PickRecord *prev);

// The four pickers that pick_point tries, each over design's graph in index
// order; NULL when nothing is within reach.
PickPtr pick_pin_node(const Treenode *design, double x, double y);
PickPtr pick_inst_outline(const Treenode *design, double x, double y);
PickPtr pick_wire(const Treenode *design, double x, double y, int excluded_edge);
PickPtr pick_frame(const Treenode *design, double x, double y);

// The width text of pin n (the pin width rule): its name cut at the first
// ":"; a wire type stays as it is; otherwise the number of bits of the bus
// range in the name ("a[0,7]" gives "8", "clk" "1"). A range that gives no
// positive count ("d[0]", "a[7,0]") gives "": no width is known. So does a
// pin without a name of its own or with a range that is not evaluated yet
// ("n[0+4,0+4+n-1]"), unless the pin has a wire, whose width it then takes.
std::string pin_width_text(const Graph *g, int n);

// Whether a pick made earlier still holds in design: the node or edge it
// names is still that kind of record, in use, at the picked point, and its
// instance is still one of design's. A pick that fails this (the design was
// replaced, or the thing picked was deleted or moved) must not be used.
bool pick_still_valid(const Treenode *design, const PickRecord *pick);
