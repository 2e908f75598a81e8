// Wire entry.
#include "ui/wire_entry.h"

#include <cstdio>
#include <string>

#include "db/evaluation.h"
#include "db/records.h"
#include "lang/parse.h"
#include "ui/current_design.h"
#include "ui/dialogs.h"
#include "ui/draw_rules.h"
#include "ui/graphics.h"
#include "ui/program.h"
#include "ui/redraw.h"
#include "ui/wire_route.h"

int wire_bend_mode = BEND_1;

namespace {

// Whether a width text is a constant of 0 or less: a wire of that width is
// not drawn, and the next load drops it.
bool nonpositive_constant(const std::string &text) {
  if (parse_string(text.c_str(), PARSE_WIRE_TYPE) == 1) return false;
  if (parse_string(text.c_str(), PARSE_WIDTH) != 1 || parse_nidents != 0) return false;
  return eval_code(parse_code) <= 0;
}

bool width_to_inherit(const PickRecord *p) { return !p->width.empty() && !nonpositive_constant(p->width); }

// check_width_expression reads the parameters of the schematic parsed last
// as a schematic name: parse the design's own name, so that a width is
// checked against its parameters. An unnamed design has none.
void bind_design_parameters(const Treenode *design) {
  parse_string(design->name[0] != '\0' ? design->name : "unnamed", PARSE_SCHEMATIC_PARAMS);
}

bool width_accepted(const Treenode *design, const std::string &text) {
  bind_design_parameters(design);
  if (!check_width_expression(text.c_str())) return false;  // it says why
  if (nonpositive_constant(text)) {
    printf("! Error !   The Width must be greater than 0.\n");
    return false;
  }
  return true;
}

}  // namespace

void draw_wire_preview(Drawable d, const Treenode *design, const PickRecord *p, const PickRecord *q) {
  WorldSegment segments[4];
  int count = wire_preview_segments(design, p, q, segments);
  if (count == 0) return;
  Display *dpy = canvas_display();
  set_xor_white_lines(dpy);
  for (int i = 0; i < count; i++) {
    const WorldSegment &s = segments[i];
    XDrawLine(dpy, d, draw_gc, clamp_coord(x_to_pixel(d, s.x1)), clamp_coord(y_to_pixel(d, s.y1)),
              clamp_coord(x_to_pixel(d, s.x2)), clamp_coord(y_to_pixel(d, s.y2)));
  }
}

void ask_wire_width(Widget w, Treenode *design, int edge, const PickRecord *E, const PickRecord *S) {
  if (design == nullptr || design->graph == nullptr) return;
  std::string width;
  if (E != nullptr && width_to_inherit(E)) {
    width = E->width;
  } else if (S != nullptr && width_to_inherit(S)) {
    width = S->width;
  } else {
    do {
      width = w != nullptr ? show_prompt_dialog(w, "Please enter Wire Width") : "";
      if (width.empty()) width = "1";
    } while (!width_accepted(design, width));
  }
  set_ge_width(design->graph, edge, width.c_str());
}

void insert_wire(Widget w, Treenode *design, const PickRecord *E, const PickRecord *S) {
  if (design == nullptr || design->graph == nullptr || E == nullptr || S == nullptr) return;
  WireRoute route = choose_wire_route(design, E->x, E->y, S->x, S->y, &wire_bend_mode);
  if (route == ROUTE_BLOCKED) return;
  int edges[2];
  int count = build_wire_route(design, E, S, route, edges);
  if (count == 0 && route != ROUTE_NONE) return;  // refused: nothing changed
  if (count > 0) {
    ask_wire_width(w, design, edges[0], E, S);
    if (count == 2) set_ge_width(design->graph, edges[1], design->graph->edges[edges[0]].width);
    mark_dag_modified();
  }
  if (w != nullptr) redraw_schematic(design, REDRAW_OVER);
}
