// Wire-width calculus.
#include "db/wire_width.h"

#include "db/dag_match.h"
#include "db/evaluation.h"
#include "db/expansion.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/navigation.h"
#include "lang/parse.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

MatrixElem *ctn_elements = nullptr;
int ctn_rows = 0;
CtnMatrix *ctn_matrix = nullptr;
int ctn_ok = 0;
EquationEntry *equation_set[EQUATION_BUCKETS];

// ---------------------------------------------------------------------------
// The matrix

// Integers up to this magnitude are held exactly in a double.
static const double EXACT_LIMIT = 9007199254740992.0;  // 2^53

struct MatrixEntry {
  int col;
  double value;
};

// Most equations name a handful of the run's variables, so each row holds
// only its non-zero entries, sorted by column; the right-hand side is column
// cols - 1. Rows keep their identity (index into rows) while swaps change
// their position. The arithmetic is that of the dense algorithm, entry by
// entry, so the results are the same.
struct CtnMatrix {
  int cols = 0;
  std::vector<std::vector<MatrixEntry>> rows;  // by row id
  std::vector<int> row_at;                     // position -> row id
  std::vector<int> position;                   // row id -> position
  // Per variable column, the ids of the rows that have had a non-zero entry
  // there; an entry that became 0 leaves its id behind, so readers check.
  std::vector<std::vector<int>> column_rows;
  // Rows combined, swapped or added since the last normalisation; every
  // other row is as that normalisation left it, and normalising is
  // idempotent on a row that neither changed nor moved.
  std::vector<int> changed;
  std::vector<MatrixEntry> scratch;
  bool inexact = false;  // an entry went beyond EXACT_LIMIT
};

// The solution of the run: the value of each variable by its name.
static std::unordered_map<std::string, int> ctn_values;

static double row_entry(const std::vector<MatrixEntry> &row, int col) {
  auto it = std::lower_bound(row.begin(), row.end(), col,
                             [](const MatrixEntry &e, int c) { return e.col < c; });
  return it != row.end() && it->col == col ? it->value : 0.0;
}

double matrix_entry(int row, int col) {
  const CtnMatrix *m = ctn_matrix;
  if (m == nullptr || row < 0 || row >= static_cast<int>(m->row_at.size())) return 0.0;
  return row_entry(m->rows[m->row_at[row]], col);
}

static void mark_changed(int id) { ctn_matrix->changed.push_back(id); }

// a * b - c * d for integral values within EXACT_LIMIT, computed exactly;
// false when a product or the result would not be exact.
static bool exact_cross(double a, double b, double c, double d, double *r) {
  double x = a * b, y = c * d;
  if (std::fabs(x) > EXACT_LIMIT || std::fabs(y) > EXACT_LIMIT) return false;
  *r = x - y;
  return std::fabs(*r) <= EXACT_LIMIT;
}

int convert_matrix() {
  if (ctn_rows <= 0) {
    printf("CtnTypes: No matrix elements in convert_matrix\n");
    return 0;
  }
  int cols = ctn_coef_count > 0 ? ctn_coef_count : 1;
  delete ctn_matrix;
  CtnMatrix *m = ctn_matrix = new CtnMatrix;
  m->cols = cols;
  m->rows.resize(static_cast<size_t>(ctn_rows));
  m->column_rows.resize(static_cast<size_t>(cols - 1));
  for (const MatrixElem *e = ctn_elements; e != nullptr; e = e->next) {
    if (e->row < 0 || e->row >= ctn_rows || e->col < 0 || e->col >= cols || e->value == 0)
      continue;
    int col = e->col >= 1 ? e->col - 1 : cols - 1;
    double value = e->col >= 1 ? e->value : -static_cast<double>(e->value);
    m->rows[static_cast<size_t>(e->row)].push_back({col, value});
  }
  for (int id = 0; id < ctn_rows; id++) {
    std::vector<MatrixEntry> &row = m->rows[static_cast<size_t>(id)];
    std::sort(row.begin(), row.end(),
              [](const MatrixEntry &a, const MatrixEntry &b) { return a.col < b.col; });
    for (const MatrixEntry &x : row)
      if (x.col < cols - 1) m->column_rows[static_cast<size_t>(x.col)].push_back(id);
    m->row_at.push_back(id);
    m->position.push_back(id);
    mark_changed(id);
  }
  printf("CtnTypes: (%d x %d) - Matrix\n", ctn_rows, ctn_coef_count);
  return 1;
}

int find_pivot(int rows, int cols, int column, int first_row) {
  const CtnMatrix *m = ctn_matrix;
  if (m == nullptr || column < 0 || column >= cols - 1 || column >= m->cols - 1) return -1;
  int best = -1;
  double best_abs = 0;
  for (int id : m->column_rows[static_cast<size_t>(column)]) {
    int pos = m->position[static_cast<size_t>(id)];
    if (pos < first_row || pos >= rows) continue;
    double a = std::fabs(row_entry(m->rows[static_cast<size_t>(id)], column));
    if (a == 0) continue;
    if (best < 0 || a < best_abs || (a == best_abs && pos < best)) {
      best = pos;
      best_abs = a;
    }
  }
  return best;
}

void swap_rows(int cols, int a, int b) {
  CtnMatrix *m = ctn_matrix;
  int n = m != nullptr ? static_cast<int>(m->row_at.size()) : 0;
  if (a < 0 || b < 0 || a >= n || b >= n || cols <= 0) return;
  std::swap(m->row_at[static_cast<size_t>(a)], m->row_at[static_cast<size_t>(b)]);
  m->position[static_cast<size_t>(m->row_at[static_cast<size_t>(a)])] = a;
  m->position[static_cast<size_t>(m->row_at[static_cast<size_t>(b)])] = b;
  mark_changed(m->row_at[static_cast<size_t>(a)]);
  mark_changed(m->row_at[static_cast<size_t>(b)]);
}

void combine_rows(int cols, int k, int i, double f, double p) {
  CtnMatrix *m = ctn_matrix;
  int n = m != nullptr ? static_cast<int>(m->row_at.size()) : 0;
  if (i < 0 || k < 0 || i >= n || k >= n || i == k) return;
  int id = m->row_at[static_cast<size_t>(i)];
  int pivot_id = m->row_at[static_cast<size_t>(k)];
  const std::vector<MatrixEntry> &rk = m->rows[static_cast<size_t>(pivot_id)];
  std::vector<MatrixEntry> &ri = m->rows[static_cast<size_t>(id)];
  std::vector<MatrixEntry> &out = m->scratch;
  out.clear();
  size_t a = 0, b = 0;
  while (a < ri.size() || b < rk.size()) {
    int ca = a < ri.size() ? ri[a].col : INT_MAX;
    int cb = b < rk.size() ? rk[b].col : INT_MAX;
    int col = std::min(ca, cb);
    double vi = ca == col ? ri[a++].value : 0.0;
    double vk = cb == col ? rk[b++].value : 0.0;
    double v;
    if (!exact_cross(vi, p, vk, f, &v)) {
      m->inexact = true;
      v = 0;
    }
    if (v == 0) continue;
    if (vi == 0 && col < cols - 1) m->column_rows[static_cast<size_t>(col)].push_back(id);
    out.push_back({col, v});
  }
  ri.swap(out);
  mark_changed(id);
}

void add_unit_row(int rows, int cols, int column) {
  CtnMatrix *m = ctn_matrix;
  if (m == nullptr || column < 0 || column >= cols - 1 ||
      rows != static_cast<int>(m->row_at.size()))
    return;
  int id = static_cast<int>(m->rows.size());
  m->rows.push_back({{column, 1.0}});
  m->row_at.push_back(id);
  m->position.push_back(rows);
  m->column_rows[static_cast<size_t>(column)].push_back(id);
  mark_changed(id);
  ctn_rows += 1;
}

double gcd_double(double a, double b) {
  if (b == 0) return 0;
  while (a > 0) {
    double r = std::fmod(b, a);
    b = a;
    a = r;
  }
  return b;
}

// One row: its diagonal entry non-negative, then divided by the common
// divisor of its entries when it has at least two.
static void normalize_row(std::vector<MatrixEntry> &row, int diagonal) {
  if (row_entry(row, diagonal) < 0)
    for (MatrixEntry &x : row) x.value = -x.value;
  if (row.size() < 2) return;
  double g = gcd_double(std::fabs(row[0].value), std::fabs(row[1].value));
  for (size_t j = 1; g > 1 && j < row.size(); j++) g = gcd_double(std::fabs(row[j].value), g);
  if (g > 1)
    for (MatrixEntry &x : row) x.value /= g;
}

void normalize_rows(int rows, int cols) {
  CtnMatrix *m = ctn_matrix;
  if (m == nullptr) return;
  int n = std::min(rows, cols);
  std::sort(m->changed.begin(), m->changed.end());
  m->changed.erase(std::unique(m->changed.begin(), m->changed.end()), m->changed.end());
  for (int id : m->changed) {
    int pos = m->position[static_cast<size_t>(id)];
    if (pos < n) normalize_row(m->rows[static_cast<size_t>(id)], pos);
  }
  m->changed.clear();
}

int solve_matrix(int rows, int cols) {
  CtnMatrix *m = ctn_matrix;
  if (m == nullptr) return 0;
  for (int k = 0; k < cols - 1; k++) {
    int p = find_pivot(rows, cols, k, k);
    if (p == -1) {
      // No row left to determine this variable: it becomes 0.
      add_unit_row(rows, cols, k);
      rows += 1;
      p = find_pivot(rows, cols, k, k);
    }
    if (p > k) swap_rows(cols, p, k);
    double pivot = matrix_entry(k, k);
    std::vector<int> &ids = m->column_rows[static_cast<size_t>(k)];
    for (int id : ids) {
      int i = m->position[static_cast<size_t>(id)];
      if (i == k) continue;
      double f = row_entry(m->rows[static_cast<size_t>(id)], k);
      if (f != 0) combine_rows(cols, k, i, f, pivot);
    }
    std::vector<int>().swap(ids);  // no later step reads this column's rows
    normalize_rows(rows, cols);
    if (m->inexact) return 0;
  }
  return 1;
}

int read_solution() {
  ctn_values.clear();
  int cols = ctn_matrix != nullptr ? ctn_matrix->cols : 0;
  for (int k = 1; k < cols && k < ctn_coef_count; k++) {
    double diagonal = matrix_entry(k - 1, k - 1);
    double rhs = matrix_entry(k - 1, cols - 1);
    // A diagonal other than 1 remains only where the value is no integer
    // (2 * @a = 3), or 0 for a zero right-hand side.
    if (diagonal == 0 || std::fmod(rhs, diagonal) != 0) return 0;
    double value = rhs / diagonal;
    if (!value_in_range(value)) return 0;
    if (ctn_var_names != nullptr && ctn_var_names[k] != nullptr)
      ctn_values[ctn_var_names[k]] = static_cast<int>(value);
  }
  return 1;
}

bool solution_value(const std::string &name, int *value) {
  auto found = ctn_values.find(name);
  if (found == ctn_values.end()) return false;
  *value = found->second;
  return true;
}

// ---------------------------------------------------------------------------
// The equations

void equation_set_init() {
  for (EquationEntry *&b : equation_set) b = nullptr;
}

int equation_set_hash(const std::string &text) {
  unsigned long sum = 0;
  for (unsigned char c : text) sum += c;
  return static_cast<int>(sum % EQUATION_BUCKETS);
}

int equation_set_find(const std::string &text) {
  for (const EquationEntry *e = equation_set[equation_set_hash(text)]; e != nullptr; e = e->next)
    if (e->text == text) return 1;
  return 0;
}

void equation_set_add(const std::string &text) {
  EquationEntry *&head = equation_set[equation_set_hash(text)];
  head = new EquationEntry{text, head};
}

void equation_set_free() {
  for (EquationEntry *&b : equation_set) {
    while (b != nullptr) {
      EquationEntry *next = b->next;
      delete b;
      b = next;
    }
  }
}

void add_equation(const std::string &text) {
  if (equation_set_find(text)) return;
  if (!parse_string(text.c_str(), PARSE_EQUATION)) ctn_ok = 0;
  if (ctn_coefs != nullptr)
    for (int k = 0; k < ctn_coef_count; k++)
      if (ctn_coefs[k] != 0) ctn_elements = new MatrixElem{ctn_rows, k, ctn_coefs[k], ctn_elements};
  ctn_rows += 1;
  equation_set_add(text);
}

// The four sums (by cell side) of the signal connectors of a cell, each
// "+0" followed by "+" and a width per connector: the width of its wire, 1
// without one. Kept per cell for the run, as every instance of it needs them.
typedef std::array<std::string, 4> SideSums;
static std::unordered_map<const Treenode *, SideSums> connector_sums;

static const char *width_of(const Graph *g, int e) {
  const char *w = g->edges[e].width;
  return w != nullptr ? w : "0";
}

static const SideSums &cell_connector_sums(const Treenode *cell) {
  auto found = connector_sums.find(cell);
  if (found != connector_sums.end()) return found->second;
  SideSums &sums = connector_sums[cell];
  sums.fill("+0");
  const Graph *g = cell->graph;
  int first = get_first_bn(cell);
  for (int n = first, steps = 0; n >= 0 && steps < g->n_nodes; steps++) {
    int d = get_bn_side(g, n);
    if ((g->nodes[n].flags & GN_BORDER_SIGNAL) && d >= 0) {
      int wire = get_bn_wire(g, n);
      sums[static_cast<size_t>(d)] += "+";
      sums[static_cast<size_t>(d)] += wire >= 0 ? width_of(g, wire) : "1";
    }
    n = get_next_bn(g, n);
    if (n == first) break;
  }
  return sums;
}

// The equations of one instance: per cell side, the widths of the wires at
// its signal pins against the widths at the cell's connectors.
static void instance_equations(const Graph *g, const Instance *inst) {
  SideSums pins;
  pins.fill("+0");
  int o = inst->orientation;
  int first = get_first_pin(inst);
  for (int n = first, steps = 0; n >= 0 && steps < g->n_nodes; steps++) {
    int wire = get_pin_wire(g, n);
    int side = get_pin_side(g, n);
    if ((g->nodes[n].flags & GN_PIN_SIGNAL) && wire >= 0 && side >= 0) {
      std::string &sum = pins[static_cast<size_t>(side_rotation_table[o][side])];
      sum += "+";
      sum += width_of(g, wire);
    }
    n = get_gn_next_pin(g, n);
    if (n == first) break;
  }
  const SideSums &cell = cell_connector_sums(inst->descriptor);
  for (int d = DIR_NORTH; d <= DIR_WEST; d++)
    if (pins[static_cast<size_t>(d)] != cell[static_cast<size_t>(d)])
      add_equation("##" + pins[static_cast<size_t>(d)] + "=" + cell[static_cast<size_t>(d)]);
}

int calc_treenode_equations(Treenode *tn) {
  if (tn == nullptr || tn->type == TN_BASIC || tn->graph == nullptr) return 0;
  const Graph *g = tn->graph;
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags != GN_FREE && (v.flags & GN_EQUATION))
      add_equation(std::string("##0+") + (v.name != nullptr ? v.name : ""));
  }
  for (const Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next) {
    if (inst->descriptor == nullptr || inst->descriptor->graph == nullptr) {
      printf("CtnTypes: Instance %s in %s has no cell description, its sides are left out\n",
             inst->name, tn->name);
      continue;
    }
    if (inst->orientation < 0 || inst->orientation > 7) {
      printf("CtnTypes: Instance %s in %s has a bad orientation, its sides are left out\n",
             inst->name, tn->name);
      continue;
    }
    instance_equations(g, inst);
  }
  return 0;
}

int calc_equations(Treenode *root) {
  ctn_ok = 1;
  connector_sums.clear();
  walk_dag(root, calc_treenode_equations, nullptr, nullptr, nullptr, "T(R)");
  connector_sums.clear();
  return ctn_ok;
}

// ---------------------------------------------------------------------------
// Applying the solution

int is_operator_char(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == ','; }

// A type as a pin or connector name carries it, without its "@", in the
// form the equations name it: read as an instance name and rebuilt with its
// arguments evaluated ("data[8, 1]" gives "@data[8,1]"). A name that does
// not read stays as it is. false when an argument cannot be evaluated.
static bool normalised_type(const std::string &name, std::string *type) {
  if (!parse_string_keep(name.c_str(), PARSE_INSTANCE_NAME) || parse_base_name == nullptr) {
    *type = "@" + name;
    return true;
  }
  std::string evaluated;
  if (!evaluated_name(parse_base_name, &evaluated)) return false;
  *type = "@" + evaluated;
  return true;
}

bool substitute_types(const char *text, bool names, std::string *out, bool *unevaluable) {
  if (unevaluable != nullptr) *unevaluable = false;
  std::string s = text != nullptr ? text : "";
  out->clear();
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '@') {
      *out += s[i++];
      continue;
    }
    size_t j = i + 1;
    while (j < s.size() && !is_operator_char(s[j]) && s[j] != '[') j++;
    if (j < s.size() && s[j] == '[') {
      size_t close = s.find(']', j);
      j = close == std::string::npos ? s.size() : close + 1;
    }
    std::string type = s.substr(i, j - i);
    if (names && !normalised_type(s.substr(i + 1, j - i - 1), &type)) {
      if (unevaluable != nullptr) *unevaluable = true;
      return false;
    }
    int value;
    if (!solution_value(type, &value)) return false;
    // The width language has no sign: a negative value is written as a
    // difference, so that the width evaluates to it and its wire is found
    // to have none.
    if (value < 0 && !names)
      *out += "(0-" + std::to_string(-static_cast<long long>(value)) + ")";
    else
      *out += std::to_string(value);
    i = j;
  }
  return true;
}

// Binds the cell's parameters as its expansion did, for the arguments of
// the types in its names. false, after a message, when its file is gone.
static bool bind_cell_parameters(const Treenode *tn) {
  const char *file = match_dag(tn->name, LIB_DAG);
  if (file == nullptr) {
    printf("CtnTypes: No Matching Dag File found for %s, its widths are left as they are\n",
           tn->name);
    return false;
  }
  std::string name = file;  // the table's text; the parses below keep their own
  parse_string(name.c_str(), PARSE_SCHEMATIC_PARAMS);
  parse_string_keep(tn->name, PARSE_FIXED_NAME);
  return true;
}

int apply_treenode_solution(Treenode *tn) {
  if (tn == nullptr || tn->type == TN_BASIC || tn->graph == nullptr) return 0;
  Graph *g = tn->graph;
  // Texts without a type are what the expansion made of them; only a cell
  // with a typed text needs its parameters again.
  int bound = 0;  // 1 bound, -1 its file is gone
  auto bind = [&] {
    if (bound == 0) bound = bind_cell_parameters(tn) ? 1 : -1;
    return bound == 1;
  };
  std::string text;
  // Widths first: a wire left without a width goes, and may take pins with it.
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &edge = g->edges[e];
    if (edge.flags == GE_FREE || !(edge.flags & GE_WIRE)) continue;
    if (edge.width == nullptr || strchr(edge.width, '@') == nullptr) continue;
    if (!bind()) return 0;
    if (!substitute_types(edge.width, false, &text)) continue;
    std::string written = edge.width;
    set_ge_width(g, e, text.c_str());
    WidthResult result = eval_wire_width(g, e);
    remove_wire_without_width(tn, e, result, written.c_str(), STAGE_SOLVED);
  }
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_FREE || !(v.flags & (GN_PIN_KIND | GN_BORDER_KIND))) continue;
    if ((v.flags & GN_PIN_KIND) && v.instance != nullptr && v.instance->descriptor != nullptr &&
        v.instance->descriptor->type == TN_BASIC)
      continue;
    if (v.name == nullptr || strchr(v.name, '@') == nullptr) continue;
    if (!bind()) return 0;
    // A name whose types or ranges cannot be evaluated stays as written.
    std::string written = v.name;
    bool unevaluable;
    if (!substitute_types(v.name, true, &text, &unevaluable)) {
      if (unevaluable) warn_name_kept(written.c_str(), tn->name);
      continue;
    }
    set_gn_name(g, n, text.c_str());
    eval_gn_name(g, n, written.c_str());
  }
  return 0;
}

void apply_solution(Treenode *root) {
  walk_dag(root, apply_treenode_solution, nullptr, nullptr, nullptr, "T(R)");
}

int CtnTypes(Treenode *root) {
  if (root == nullptr) return 0;
  free_ctn();
  ctn_rows = 0;
  equation_set_init();
  if (!calc_equations(root)) {
    printf("CtnTypes: Error in calc_equations\n");
    free_ctn();
    return 0;
  }
  if (!convert_matrix()) {
    free_ctn();
    return 0;
  }
  // Values that are no exact integers are never written into a design.
  if (!solve_matrix(ctn_rows, ctn_coef_count) || !read_solution()) {
    printf("CtnTypes: Cannot resolve matrix\n");
    free_ctn();
    return 0;
  }
  apply_solution(root);
  free_ctn();
  return 1;
}

// ---------------------------------------------------------------------------
// Run state

void free_ctn() {
  while (ctn_elements != nullptr) {
    MatrixElem *next = ctn_elements->next;
    delete ctn_elements;
    ctn_elements = next;
  }
  free_equation_table();
  equation_set_free();
  delete ctn_matrix;
  ctn_matrix = nullptr;
  ctn_values.clear();
  connector_sums.clear();
}

// ---------------------------------------------------------------------------
// Tracing

void print_matrix(int rows, int cols, int c) {
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < cols; j++) {
      // The last variable is set off from the right-hand side.
      bool last_variable = j == cols - 2;
      printf(j == c ? (last_variable ? "(%.2lf) | " : "(%.2lf) ")
                    : (last_variable ? "%.2lf | " : "%.2lf "),
             matrix_entry(i, j));
    }
    printf("\n");
  }
  printf("========================\n");
}

void round_matrix_row(int cols, int row, double divisor) {
  CtnMatrix *m = ctn_matrix;
  if (m == nullptr || row < 0 || row >= static_cast<int>(m->row_at.size()) || divisor == 0) return;
  int id = m->row_at[static_cast<size_t>(row)];
  std::vector<MatrixEntry> &entries = m->rows[static_cast<size_t>(id)];
  std::vector<MatrixEntry> kept;
  for (const MatrixEntry &x : entries) {
    double v = x.value;
    if (x.col < cols) {
      v /= divisor;
      v = std::trunc(v * 100000.0 + (v < 0 ? -0.5 : 0.5)) / 100000.0;
    }
    if (v != 0) kept.push_back({x.col, v});
  }
  entries.swap(kept);
  mark_changed(id);
}

void print_solution() {
  for (int k = 1; k < ctn_coef_count; k++) {
    if (ctn_var_names == nullptr || ctn_var_names[k] == nullptr) continue;
    int value;
    if (solution_value(ctn_var_names[k], &value)) printf("%s = %d\n", ctn_var_names[k], value);
  }
}

