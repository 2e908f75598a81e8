// Code evaluation: the stack machine over code texts, template expansion and
// the evaluated names, widths and equations built from them.
#include "db/evaluation.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

double value_stack[VALUE_STACK_SIZE];
int value_stack_top = -1;
int param_values[PARSE_MAX_ENTRIES];

void push_value(double v) {
  if (value_stack_top >= VALUE_STACK_SIZE - 1) {
    fputs("Push Value: Stack overflow", stdout);
    return;
  }
  value_stack[++value_stack_top] = v;
}

double pop_value() {
  if (value_stack_top < 0) {
    fputs("Pop Value: Stack underflow", stdout);
    return -1.0;
  }
  return value_stack[value_stack_top--];
}

namespace {

// Whether v truncates toward zero to an int.
bool fits_int(double v) {
  if (!std::isfinite(v)) return false;
  double t = std::trunc(v);
  return t >= static_cast<double>(INT_MIN) && t <= static_cast<double>(INT_MAX);
}

int to_int(double v) { return fits_int(v) ? static_cast<int>(std::trunc(v)) : INT_MIN; }

// The characters of an operand from i up to the next ";" or the end of the
// code; i moves past that ";".
std::string_view operand_text(std::string_view code, size_t &i) {
  size_t end = code.find(';', i);
  if (end == std::string_view::npos) end = code.size();
  std::string_view text = code.substr(i, end - i);
  i = end < code.size() ? end + 1 : end;
  return text;
}

// An operand's text read as atoi reads it (leading blanks, a sign, digits up
// to the first other character; 0 without digits). false when the number
// lies outside the int range: the width languages pass numbers of any length.
bool operand_value(std::string_view s, long long *value) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                          s[i] == '\f' || s[i] == '\v'))
    i++;
  bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) i++;
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) {
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return false;
  *value = v;
  return true;
}

void push_number(std::string_view text) {
  long long v;
  if (operand_value(text, &v)) {
    push_value(static_cast<double>(v));
  } else {
    printf("Eval Code: Number %.*s out of range\n", static_cast<int>(text.size()), text.data());
    push_value(NAN);
  }
}

// Only the formals of the cell are bound; any other identifier reads as 0.
void push_parameter(std::string_view text) {
  long long nn = -1;
  bool is_number = operand_value(text, &nn);
  if (is_number && nn >= 0 && nn < param_count && nn < PARSE_MAX_ENTRIES) {
    push_value(param_values[nn]);
    return;
  }
  const char *ident = is_number && nn >= 0 && nn < PARSE_MAX_ENTRIES ? parse_idents[nn] : nullptr;
  if (ident != nullptr)
    printf("Eval Code: %s is not a parameter of the cell; its value is 0\n", ident);
  else
    printf("Eval Code: Identifier %.*s is not a parameter of the cell; its value is 0\n",
           static_cast<int>(text.size()), text.data());
  push_value(0);
}

bool is_binary(char c) { return c != '\0' && strchr("+-*/m^ensvgwai", c) != nullptr; }
bool is_unary(char c) { return c != '\0' && strchr("dulq", c) != nullptr; }

// The remainder of the truncated operands, with the sign of a; not a number
// when either does not truncate to an int or b truncates to 0 (the quotient
// of INT_MIN by -1 does not fit, its remainder 0 does).
double remainder_of(double a, double b) {
  if (!fits_int(a) || !fits_int(b)) return NAN;
  long long x = static_cast<long long>(std::trunc(a));
  long long y = static_cast<long long>(std::trunc(b));
  if (y == 0) return NAN;
  return static_cast<double>(x % y);
}

double binary(char op, double a, double b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    case 'm': return remainder_of(a, b);
    case '^': return std::pow(a, b);
    case 'e': return a == b ? 1.0 : 0.0;
    case 'n': return a != b ? 1.0 : 0.0;
    case 's': return a < b ? 1.0 : 0.0;
    case 'v': return a <= b ? 1.0 : 0.0;
    case 'g': return a > b ? 1.0 : 0.0;
    case 'w': return a >= b ? 1.0 : 0.0;
    case 'a': return a > b ? a : b;
    default: return a < b ? a : b;  // 'i'
  }
}

double unary(char op, double b) {
  switch (op) {
    case 'd': return std::floor(b);
    case 'u': return std::ceil(b);
    case 'l': return std::log2(b);  // exact for the powers of two
    default: return std::sqrt(b);   // 'q'
  }
}

}  // namespace

int eval_code(const char *text) {
  int value;
  eval_code_checked(text, &value);
  return value;
}

bool eval_code_checked(const char *text, int *value) {
  std::string_view code = text != nullptr ? text : "";
  value_stack_top = -1;
  size_t i = 0;
  do {
    char c = i < code.size() ? code[i] : '\0';
    i++;
    if (c == '#' || c == '%') {
      if (i < code.size()) i++;  // the ";" after the marker
      std::string_view operand = operand_text(code, i);
      if (c == '#')
        push_number(operand);
      else
        push_parameter(operand);
    } else if (is_binary(c) || is_unary(c)) {
      double b = pop_value();
      double r = is_binary(c) ? binary(c, pop_value(), b) : unary(c, b);
      push_value(r);
      if (i < code.size()) i++;  // the ";" after the letter
    }
    // Anything else: separators and the "&;NN" items, which push nothing.
  } while (i < code.size());
  double result = pop_value();
  *value = to_int(result);
  return fits_int(result);
}

bool value_in_range(double v) {
  return v >= -static_cast<double>(INT_MAX) && v <= static_cast<double>(INT_MAX);
}

bool eval_code_in_range(const char *code, int *value) {
  return eval_code_checked(code, value) && value_in_range(*value);
}

char *expand_template() { return expand_template_checked(nullptr); }

char *expand_template_checked(bool *evaluable) {
  if (evaluable != nullptr) *evaluable = true;
  // A factor, term or argument that is no int of 0 or more makes a type
  // text that neither the widths nor the equations can read.
  auto item_value = [&](const std::string &item) {
    int v;
    if ((!eval_code_in_range(item.c_str(), &v) || v < 0) && evaluable != nullptr) *evaluable = false;
    return std::to_string(v);
  };
  std::string_view code = parse_code != nullptr ? parse_code : "";
  std::string out;
  // The text from i up to (not including) the first of stops; i stops there.
  auto take_until = [&](size_t &i, const char *stops) {
    size_t end = code.find_first_of(stops, i);
    if (end == std::string_view::npos) end = code.size();
    std::string item(code.substr(i, end - i));
    i = end;
    return item;
  };
  size_t i = 0;
  do {
    char c = i < code.size() ? code[i] : '\0';
    i++;
    if (c == '<') {
      out += item_value(take_until(i, ">"));
      if (i < code.size()) i++;
    } else if (c == '{') {
      out += take_until(i, "}?");
      if (i < code.size() && code[i] == '?') {
        i++;
        out += '[';
        for (;;) {
          out += item_value(take_until(i, "|}"));
          if (i < code.size() && code[i] == '|') {
            i++;
            out += ',';
          } else {
            break;
          }
        }
        out += ']';
      }
      if (i < code.size()) i++;
    } else if (i < code.size()) {
      // The first ";" of a join ";+;", ";-;" or ";*;".
      out += code[i];
      i = i + 2 < code.size() ? i + 2 : code.size();
    }
  } while (i < code.size());
  char *result = strdup(out.c_str());
  if (result == nullptr) out_of_memory();
  return result;
}

bool evaluated_name(const char *base, std::string *out) {
  *out = base;
  int n = parse_nindex < 0 ? 0 : parse_nindex > PARSE_MAX_ENTRIES ? PARSE_MAX_ENTRIES : parse_nindex;
  if (n == 0) return true;
  *out += '[';
  for (int i = 0; i < n; i++) {
    int value;
    if (!eval_code_in_range(parse_index[i] != nullptr ? parse_index[i] : "", &value)) return false;
    if (i > 0) *out += ',';
    *out += std::to_string(value);
  }
  *out += ']';
  return true;
}

namespace {

// Whether a name is one identifier without parameters, which evaluates to
// itself: most names are, and they need no parse.
bool is_plain_name(const char *name) {
  if (!((*name >= 'a' && *name <= 'z') || (*name >= 'A' && *name <= 'Z') || *name == '_'))
    return false;
  for (const char *p = name; *p != '\0'; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
          *p == '_'))
      return false;
  return true;
}

enum NameResult { NAME_AS_IS, NAME_EVALUATED, NAME_UNEVALUABLE };

// What an instance or node name evaluates to, in *out when NAME_EVALUATED.
// NAME_AS_IS for a plain name, a name that does not parse, or a lone
// reference '<w>', which sets no base name of its own.
NameResult evaluate_instance_name(const char *name, std::string *out) {
  if (is_plain_name(name) || name[0] == '<') return NAME_AS_IS;
  if (!parse_string_keep(name, PARSE_INSTANCE_NAME) || parse_base_name == nullptr)
    return NAME_AS_IS;
  return evaluated_name(parse_base_name, out) ? NAME_EVALUATED : NAME_UNEVALUABLE;
}

}  // namespace

void warn_name_kept(const char *name, const char *cell) {
  printf("Warning: Name %s kept as written in %s: a value in its brackets cannot be evaluated\n",
         name, cell);
}

bool eval_treenode_name(Treenode *tn) {
  if (tn == nullptr || parse_base_name2 == nullptr) return true;
  std::string name;
  if (!evaluated_name(parse_base_name2, &name)) {
    warn_name_kept(tn->name, tn->name);
    return false;
  }
  copy_record_name(tn->name, name.c_str());
  return true;
}

bool eval_instance_name(Instance *inst) {
  if (inst == nullptr) return true;
  std::string name;
  switch (evaluate_instance_name(inst->name, &name)) {
    case NAME_EVALUATED:
      copy_record_name(inst->name, name.c_str());
      return true;
    case NAME_UNEVALUABLE:
      warn_name_kept(inst->name, inst->owner != nullptr ? inst->owner->name : "");
      return false;
    default:
      return true;
  }
}

bool eval_gn_name(Graph *g, int n, const char *written) {
  if (g == nullptr || n < 0 || n >= g->n_nodes || g->nodes[n].name == nullptr) return true;
  std::string name;
  switch (evaluate_instance_name(g->nodes[n].name, &name)) {
    case NAME_EVALUATED:
      set_gn_name(g, n, name.c_str());
      return true;
    case NAME_UNEVALUABLE: {
      std::string kept = written != nullptr ? written : g->nodes[n].name;
      set_gn_name(g, n, kept.c_str());
      warn_name_kept(kept.c_str(), g->owner != nullptr ? g->owner->name : "");
      return false;
    }
    default:
      return true;
  }
}

namespace {

// The type text of a wire type; false when text is none. evaluable (if
// given) says whether each of its numbers is an int of 0 or more.
bool evaluate_type(const char *text, std::string *out, bool *evaluable) {
  if (!parse_string_keep(text, PARSE_WIRE_TYPE)) return false;
  char *type = expand_template_checked(evaluable);
  *out = type;
  free(type);
  return true;
}

// The decimal value of a width expression; false when text is none: its
// text must not be evaluated from the code a failed parse left behind.
// evaluable (if given) says whether the value is an int of 0 or more, or
// with any_sign (an equation's constant side may be below 0) whether it lies
// in value_in_range.
bool evaluate_width(const char *text, std::string *out, bool *evaluable, bool any_sign) {
  if (!parse_string_keep(text, PARSE_WIDTH)) return false;
  int value;
  bool in_range = eval_code_in_range(parse_code, &value);
  if (evaluable != nullptr) *evaluable = in_range && (any_sign || value >= 0);
  *out = std::to_string(value);
  return true;
}

// A width text or an equation side: a wire type, else a width expression.
bool evaluate_width_text(const char *text, std::string *out, bool *is_type, bool *evaluable = nullptr,
                         bool any_sign = false) {
  *is_type = evaluate_type(text, out, evaluable);
  return *is_type || evaluate_width(text, out, evaluable, any_sign);
}

// An equation side that begins with a sign, which the equation language
// writes before a term and the width and type languages do not have: a type
// side keeps the sign of its first term before the type text, a constant
// side is its difference from 0 ("-2147483647-1" is 0-2147483647-1). false
// when the side is neither.
bool evaluate_signed_side(const std::string &side, std::string *out, bool *evaluable) {
  size_t at = side.find_first_not_of(' ');
  if (at == std::string::npos || (side[at] != '-' && side[at] != '+')) return false;
  if (evaluate_type(side.c_str() + at + 1, out, evaluable)) {
    out->insert(out->begin(), side[at]);
    return true;
  }
  // The width scanner would pass over the "@" of a type and read its name
  // as an identifier.
  if (side.find('@') != std::string::npos) return false;
  return evaluate_width(("0" + side.substr(at)).c_str(), out, evaluable, true);
}

// Whether a side that stays as written holds a number beyond value_in_range,
// with a sign or without, which the equation language would refuse to read:
// a run of digits that is not part of an identifier ('@a9' holds none).
bool holds_number_beyond_range(const std::string &side) {
  auto is_word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (size_t i = 0; i < side.size();) {
    if (!is_word(side[i])) {
      i++;
    } else if (side[i] < '0' || side[i] > '9') {
      while (i < side.size() && is_word(side[i])) i++;
    } else {
      double magnitude = 0;  // exact as far as it matters: past the range it stays past it
      for (; i < side.size() && side[i] >= '0' && side[i] <= '9'; i++)
        magnitude = magnitude * 10 + (side[i] - '0');
      if (!value_in_range(magnitude)) return true;
    }
  }
  return false;
}

const char *cell_name_of(const Graph *g) { return g->owner != nullptr ? g->owner->name : ""; }

}  // namespace

WidthResult eval_wire_width(Graph *g, int e) {
  if (g == nullptr || e < 0 || e >= g->n_edges || g->edges[e].width == nullptr)
    return WIDTH_UNREADABLE;
  std::string value;
  bool is_type, evaluable;
  if (!evaluate_width_text(g->edges[e].width, &value, &is_type, &evaluable)) {
    printf("Warning: Width %s in %s is neither a wire type nor a width expression\n",
           g->edges[e].width, cell_name_of(g));
    return WIDTH_UNREADABLE;
  }
  if (!evaluable) return WIDTH_UNEVALUABLE;
  if (is_type) set_ge_name(g, e, value.c_str());
  set_ge_width(g, e, value.c_str());
  return WIDTH_EVALUATED;
}

int eval_equation(Graph *g, int n) {
  if (g == nullptr || n < 0 || n >= g->n_nodes || g->nodes[n].name == nullptr) return 0;
  std::string text = g->nodes[n].name;
  size_t eq = text.rfind('=');
  if (eq == std::string::npos) return 0;
  std::string sides[2] = {text.substr(0, eq), text.substr(eq + 1)};
  for (std::string &side : sides) {
    std::string value;
    bool is_type, evaluable;
    if (!evaluate_width_text(side.c_str(), &value, &is_type, &evaluable, true) &&
        !evaluate_signed_side(side, &value, &evaluable)) {
      printf("Warning: Equation side %s in %s is neither a wire type nor a width expression\n",
             side.c_str(), cell_name_of(g));
      if (holds_number_beyond_range(side)) return EQUATION_UNEVALUABLE;
      continue;
    }
    // No number the calculus could read: the equation cannot take part.
    if (!evaluable) return EQUATION_UNEVALUABLE;
    side = value;
  }
  set_gn_name(g, n, (sides[0] + " = " + sides[1]).c_str());
  return 1;
}

int check_width_expression(const char *text) {
  if (text == nullptr) text = "";
  bool parsed = parse_string(text, PARSE_WIRE_TYPE) || parse_string(text, PARSE_WIDTH);
  if (param_count == 0) {
    if (!parsed || parse_nidents != 0) {
      printf("! Error !   You must specify an integer value or a constant wiretype.\n");
      return 0;
    }
    return 1;
  }
  if (!parsed) {
    printf("! Error !   Illegal Expression.\n");
    return 0;
  }
  for (int i = 0; i < parse_nidents && i < PARSE_MAX_ENTRIES; i++) {
    bool known = false;
    for (int k = 0; k < param_count && k < PARSE_MAX_ENTRIES && !known; k++)
      known = parse_idents[i] != nullptr && param_names[k] != nullptr &&
              strcmp(parse_idents[i], param_names[k]) == 0;
    if (!known) {
      printf("! Error !   You only may use the parameters of the schematic.\n");
      return 0;
    }
  }
  return 1;
}
