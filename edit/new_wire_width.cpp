// The width text a new wire gets.
#include "edit/new_wire_width.h"

#include <cstdio>

#include "db/evaluation.h"
#include "db/records.h"
#include "lang/parse.h"

namespace {

bool width_to_inherit(const PickRecord *p) {
  return p != nullptr && !p->width.empty() && !nonpositive_constant(p->width);
}

}  // namespace

std::string width_from_picks(const PickRecord *E, const PickRecord *S) {
  if (width_to_inherit(E)) return E->width;
  if (width_to_inherit(S)) return S->width;
  return "";
}

bool nonpositive_constant(const std::string &text) {
  if (parse_string(text.c_str(), PARSE_WIRE_TYPE) == 1) return false;
  if (parse_string(text.c_str(), PARSE_WIDTH) != 1 || parse_nidents != 0) return false;
  return eval_code(parse_code) <= 0;
}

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
