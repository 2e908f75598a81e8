// The width text a new wire gets.
#include "edit/new_wire_width.h"

#include <cstdio>

#include "db/evaluation.h"
#include "db/records.h"
#include "lang/parse.h"

namespace {

// What a width text is as a constant.
enum ConstantWidth {
  NOT_CONSTANT,  // a wire type, an expression of parameters, or no width at all
  POSITIVE,
  NONPOSITIVE,
  NO_NUMBER,  // a zero divisor or a value beyond the int range
};

ConstantWidth constant_width(const std::string &text) {
  if (parse_string(text.c_str(), PARSE_WIRE_TYPE) == 1) return NOT_CONSTANT;
  if (parse_string(text.c_str(), PARSE_WIDTH) != 1 || parse_nidents != 0) return NOT_CONSTANT;
  int value;
  if (!eval_code_checked(parse_code, &value)) return NO_NUMBER;
  return value <= 0 ? NONPOSITIVE : POSITIVE;
}

bool width_to_inherit(const PickRecord *p) {
  if (p == nullptr || p->width.empty()) return false;
  ConstantWidth c = constant_width(p->width);
  return c != NONPOSITIVE && c != NO_NUMBER;
}

}  // namespace

std::string width_from_picks(const PickRecord *E, const PickRecord *S) {
  if (width_to_inherit(E)) return E->width;
  if (width_to_inherit(S)) return S->width;
  return "";
}

bool nonpositive_constant(const std::string &text) { return constant_width(text) == NONPOSITIVE; }

void bind_design_parameters(const Treenode *design) {
  parse_string(design->name[0] != '\0' ? design->name : "unnamed", PARSE_SCHEMATIC_PARAMS);
}

bool width_accepted(const Treenode *design, const std::string &text) {
  bind_design_parameters(design);
  if (!check_width_expression(text.c_str())) return false;  // it says why
  switch (constant_width(text)) {
    case NONPOSITIVE:
      printf("! Error !   The Width must be greater than 0.\n");
      return false;
    case NO_NUMBER:
      printf("! Error !   The Width cannot be evaluated to an integer.\n");
      return false;
    default:
      return true;
  }
}
