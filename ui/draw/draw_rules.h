// The drawing rules of a schematic, each written once: the shapes of an
// instance (fill, outline, label, pins with their dots, direction triangles
// and labels) and of a wire (line, junction dots, connector triangles, width
// slash and label, name, end markers). A rule adds its shapes to a batch;
// drawing a batch sends each kind of shape in one request per colour (texts:
// one per font and baseline). The item routines (ui/draw/draw_items.h) draw
// a batch of one item; the full redraw (ui/draw/redraw.h) gathers every item
// of a schematic into one batch, so both show the same pixels.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/draw/graphics.h"

struct Graph;
struct GraphEdge;
struct GraphNode;
struct Instance;

// The XOR colour c, drawn with GXxor: on the black canvas the shape shows in
// colour c, and a second identical drawing erases it. For rubber bands,
// drag outlines and previews.
unsigned long xor_pixel(const XColor &c);

// ---- the plane ------------------------------------------------------------------

// X takes 16-bit coordinates: a pixel beyond them would wrap around onto
// the drawable. Everything is drawn on one plane, -PLANE_LIMIT to
// PLANE_LIMIT in x and in y, which leaves PLANE_REACH pixels of the 16 bits
// beyond it for the shapes drawn around a point: a dot, a direction
// triangle, an end marker, the pick marker, the ink of a text around its
// start (the editor's fonts are at most 18 pixels high). A line is clipped
// to the plane along its own line, a rectangle to its sides; any other shape
// is drawn when its point lies on the plane. The largest canvas lies within
// the plane with PLANE_REACH to spare (CANVAS_SIDE_MAX), so that everything
// that reaches onto a canvas is drawn.
const int PLANE_REACH = 32;
const int PLANE_LIMIT = 32767 - PLANE_REACH;
static_assert(PLANE_LIMIT < PIXEL_LIMIT / 2, "a saturated pixel, and the middle of a wire to one, lie off the plane");
// Whether the pixel (x, y) lies on the plane.
bool on_plane(int x, int y);
// The part on the plane of the line between the world points (x1, y1) and
// (x2, y2) as map draws them; false when no part lies on it. An end on the
// plane keeps its pixel; an end beyond it is moved along the line to where
// the line enters or leaves the plane, both points worked out in world
// coordinates before any pixel saturates, from the line's own form rather
// than from an end, so that the part drawn lies on the true line however far
// either end is.
bool clip_to_plane(const PixelMapping &map, double x1, double y1, double x2, double y2, XSegment *out);
// A rectangle clipped to the plane: its part there exactly.
XRectangle clamped_rect(int x, int y, int w, int h);

// Drawing switches of the annotations, 0 at start; the wire names belong to
// the wire rule, the others to ui/draw/annotations.h.
extern int show_vias;
extern int show_wire_names;
extern int show_side_equations;
extern int show_width_mismatch;

// Texts of one colour and one font, by baseline.
class TextBatch {
 public:
  // A text with its baseline starting at (x, y); nothing when that point
  // lies off the plane.
  void add(int x, int y, std::string text);
  bool empty() const { return texts_.empty(); }
  // Forgets the texts and keeps the memory.
  void clear() { texts_.clear(); }
  // Draws every text in font with the GC's colour and function, one text
  // request per baseline; leaves font set in the GC.
  void draw(Display *dpy, Drawable d, XFontStruct *font) const;
  // Adds the rectangle that each text's ink covers, drawn in font.
  void add_extents(XFontStruct *font, std::vector<XRectangle> *out) const;

 private:
  struct Placed {
    int y, x;
    std::string text;
  };
  std::vector<Placed> texts_;
};

// ---- shapes of instances --------------------------------------------------------

// A batch keeps its memory when cleared: the full redraw reuses one.
struct InstanceShapes {
  void clear();
  std::vector<XRectangle> fills;
  std::vector<XRectangle> outlines;
  TextBatch labels[FONT_LADDER_SIZE];  // by rung of the font ladder
  int last_rung = FONT_LADDER_SIZE - 1;  // the rung chosen for the last label
  std::vector<XRectangle> green_dots, blue_dots, triangles;
  TextBatch pin_labels;
};

// How far beyond its own points (box corners, pins, wire ends) an item's
// shapes reach, its texts apart: a connector's direction triangle lies up
// to 12 pixels from the wire's end.
const int SHAPE_REACH = 12;

// The pixels of an instance's box; false when it cannot be drawn.
bool instance_box(const PixelMapping &map, const Instance *inst, int *x1, int *y1, int *x2, int *y2);
// The fill of the box (x1, y1)-(x2, y2): its inside within the double
// outline, or all of it when it is too small for that.
void add_instance_fill(InstanceShapes *out, int x1, int y1, int x2, int y2);
// The double outline of the box (a single one when it is too small).
void add_instance_outline(InstanceShapes *out, int x1, int y1, int x2, int y2);
// The label of inst, in the largest font of the ladder that fits its box,
// and, with pins, its pins: a dot and direction triangles at each, and the
// labels of those that carry one: every pin of a basic cell's instance (its
// type looked up in the libraries), the further pins of any. True when the
// ring of pins was walked.
bool add_label_and_pins(const PixelMapping &map, Instance *inst, int x1, int y1, int x2, int y2, bool pins,
                        InstanceShapes *out);
// The ink of the labels that the pins of inst would carry if every pin
// carried one: a bound of what add_label_and_pins draws beside the box,
// found without a look-up in the libraries.
void add_pin_label_extents(const PixelMapping &map, const Instance *inst, int x1, int y1, int x2, int y2,
                           std::vector<XRectangle> *out);
// Fills in fill_pixel, then outlines in outline_pixel, each under its GC
// function (GXcopy or GXxor); line attributes width 0.
void draw_instance_bodies(Display *dpy, Drawable d, const InstanceShapes &s, unsigned long fill_pixel,
                          int fill_function, unsigned long outline_pixel, int outline_function);
// Labels in label_pixel, then the pins' dots, triangles and labels, all under
// the GC function already set.
void draw_labels_and_pins(Display *dpy, Drawable d, const InstanceShapes &s, unsigned long label_pixel);

// A direction triangle, as draw_pin_direction draws it: grey, 8 pixels across
// the side at (x, y), between 4 and 12 pixels inside it, pointing inward
// (input) or outward (output); nothing for a side outside 0-3.
void add_direction_triangle(std::vector<XRectangle> *out, int x, int y, int side, bool output);
// The direction triangles of node n at (x, y) on a side: one for its pin
// kind and one for its connector kind, when they have a direction.
void add_node_direction(std::vector<XRectangle> *out, const GraphNode &n, int x, int y, int side);
// A junction or pin dot: the filled circle in the 7 x 7 box 4 pixels left
// of and above (x, y).
void add_dot(std::vector<XRectangle> *out, int x, int y);

// ---- shapes of wires ---------------------------------------------------------------

struct WireShapes {
  void clear();
  std::vector<XSegment> lines;  // the wires and their width slashes
  std::vector<XRectangle> dots;
  std::vector<XRectangle> triangles;
  TextBatch width_labels;
  struct Extra {  // a wire with its name or end markers to draw
    int edge;
    int x1, y1, x2, y2;
  };
  std::vector<Extra> extras;
};

// Whether draw_ge and the full redraw draw edge e at all in normal drawing.
bool edge_drawn(const Graph *g, int e);
// Whether a wire from (x1, y1) to (x2, y2) shows texts beside it: its width
// label, and its name when the names are shown.
bool wire_shows_texts(const GraphEdge &edge, int x1, int y1, int x2, int y2);
// The line of an edge between the nodes from and to, whose pixels on map
// are (x1, y1) and (x2, y2): its part on the plane (clip_to_plane), none
// when no part lies there.
void add_edge_line(WireShapes *out, const PixelMapping &map, const GraphNode &from, const GraphNode &to, int x1,
                   int y1, int x2, int y2);
// What a wire carries beside its line: junction dots at free ends
// (`dotted`, when given, marks the nodes that have theirs already), the
// direction triangles of connectors at its ends, the slash and label of its
// width, and the note that it has a name or end markers to draw.
void add_wire_decorations(const Graph *g, int e, int x1, int y1, int x2, int y2,
                          WireShapes *out, std::vector<char> *dotted = nullptr);
// The rectangles that drawing the batch covers: lines with their width,
// dots, triangles, the ink of the width labels, names and end markers.
void add_covered(const Graph *g, const WireShapes &s, unsigned line_width, std::vector<XRectangle> *out);
// Lines in pixel with the given line width, dots and width labels in pixel,
// triangles in grey, under GXcopy; then the names and end markers of the
// extras. Leaves the line attributes at width 0.
void draw_wire_shapes(Display *dpy, Drawable d, const Graph *g, const WireShapes &s, unsigned long pixel,
                      unsigned line_width);

// ---- texts ----------------------------------------------------------------------

int text_width(XFontStruct *font, const std::string &text);
// The rectangle that the ink of text covers, drawn in font with its
// baseline starting at (x, y).
XRectangle text_extent(XFontStruct *font, int x, int y, const std::string &text);
// A text with its baseline starting at (x, y), in the GC's font, colour and
// function (XDrawString), or on the background colour too
// (XDrawImageString); nothing when (x, y) lies off the plane.
void draw_text(Display *dpy, Drawable d, int x, int y, const std::string &text);
void draw_image_text(Display *dpy, Drawable d, int x, int y, const std::string &text);
// Whether n is a node index of g, e an edge index.
bool valid_node(const Graph *g, int n);
bool valid_edge(const Graph *g, int e);

// The mark of an orientation, " (90->)" and so on; "" for 0 or any other value.
const char *orientation_mark(int orientation);
// An instance's label: its name followed by the mark of its orientation.
std::string instance_label(const Instance *inst);
// A pin's label: the name split at its first ":" into front and rest, the
// front cut at its first "["; rest + ":" + front, or front without a rest.
std::string pin_label(const char *pin_name);
