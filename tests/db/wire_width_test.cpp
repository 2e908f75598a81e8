// Wire-width calculus: the exact solver (against the plain dense
// elimination), the equations that cells and instance sides make, and whole
// runs of CtnTypes.
#include "db/wire_width.h"

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/loader.h"
#include "db/navigation.h"
#include "lang/parse.h"
#include "tests/db/db_test_util.h"
#include "tests/db/graph_check.h"
#include "tests/support/graph_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::vector<double>> Rows;
typedef std::map<std::string, int> Values;

// ---------------------------------------------------------------------------
// The solver on equation texts

struct Solved {
  int parsed = 0;     // every equation parsed
  int converted = 0;  // the run had a row
  int solved = 0;     // exact, integral values
  Values values;
  Rows matrix;        // after the elimination
  std::string out;
};

void start_run() {
  free_ctn();
  ctn_rows = 0;
  ctn_ok = 1;
  equation_set_init();
}

Rows current_matrix() {
  Rows m(static_cast<size_t>(ctn_rows), std::vector<double>(static_cast<size_t>(ctn_coef_count)));
  for (int i = 0; i < ctn_rows; i++)
    for (int j = 0; j < ctn_coef_count; j++)
      m[static_cast<size_t>(i)][static_cast<size_t>(j)] = matrix_entry(i, j);
  return m;
}

Solved solve_equations(const std::vector<std::string> &equations) {
  Solved r;
  r.out = stdout_of([&] {
    start_run();
    for (const std::string &e : equations) add_equation(e);
    r.parsed = ctn_ok;
    r.converted = convert_matrix();
    if (r.converted) {
      r.solved = solve_matrix(ctn_rows, ctn_coef_count) && read_solution();
      r.matrix = current_matrix();
      for (int k = 1; k < ctn_coef_count; k++) {
        int v;
        if (solution_value(ctn_var_names[k], &v)) r.values[ctn_var_names[k]] = v;
      }
    }
    free_ctn();
  });
  return r;
}

TEST(WireWidthSolver, Systems) {
  struct Case {
    const char *what;
    std::vector<std::string> equations;
    int solved;
    Values values;
    Rows matrix;  // empty: not checked
  } cases[] = {
      {"two equations, two unknowns",
       {"##0+@a+@b=8", "##0+@a-@b=2"}, 1, {{"@a", 5}, {"@b", 3}}, {{1, 0, 5}, {0, 1, 3}}},
      {"one equation: the second variable gets a unit row",
       {"##0+@a+@b=8"}, 1, {{"@a", 8}, {"@b", 0}}, {{1, 0, 8}, {0, 1, 0}}},
      {"the smallest pivot is swapped up",
       {"##0+2*@a+@b=7", "##0+@a+@b=5"}, 1, {{"@a", 2}, {"@b", 3}}, {{1, 0, 2}, {0, 1, 3}}},
      {"a row that is all zero",
       {"##+0+4+8=+0+8+4", "##0+@a+@b=8"}, 1, {{"@a", 8}, {"@b", 0}},
       {{1, 0, 8}, {0, 1, 0}, {0, 0, 0}}},
      {"pin and connector counts that differ: 0 = 1 stays",
       {"##+0+1=+0+1+1", "##0+@a=3"}, 1, {{"@a", 3}}, {{1, 3}, {0, 1}}},
      {"an inconsistent system is read as its rows stand",
       {"##0+@a=3", "##0+@a=5"}, 1, {{"@a", 3}}, {{1, 3}, {0, 2}}},
      {"a chain through three variables",
       {"##0+@c=@b", "##0+@b=2*@a", "##0+@a=3"}, 1, {{"@a", 3}, {"@b", 6}, {"@c", 6}}, {}},
      {"undetermined variables are 0, by column order",
       {"##0+@a+@b=8", "##0+@c=@b"}, 1, {{"@a", 8}, {"@b", 0}, {"@c", 0}}, {}},
      {"indexed types are variables of their own",
       {"##0+@d[8,1]=8", "##0+@d[4,1]+@d[8,1]=12"}, 1, {{"@d[8,1]", 8}, {"@d[4,1]", 4}}, {}},
      {"zero from a row with one entry", {"##0+2*@a=0"}, 1, {{"@a", 0}}, {{2, 0}}},
      {"negative values are read as they are", {"##0+@a+4=0"}, 1, {{"@a", -4}}, {}},
      {"a large value is read at once", {"##0+@a=1000000000"}, 1, {{"@a", 1000000000}}, {}},
      {"no integral solution: 2 * @a = 3", {"##0+2*@a=3"}, 0, {}, {{2, 3}}},
      {"no integral solution in a coupled system",
       {"##0+@a+@b=3", "##0+@a-@b=0"}, 0, {}, {}},
      {"entries beyond 2^53 are refused",
       {"##0+2000000000*@a+@b=1", "##0+2000000001*@a+@b=0"}, 0, {}, {}},
      {"a value beyond int is refused",
       {"##0+@a-@b=2147483647", "##0+@b=1"}, 0, {}, {}},
      {"-2147483648 is refused: no width or equation can write it",
       {"##0+@a+@b=-2147483647", "##0+@b=1"}, 0, {}, {}},
      {"-2147483647 is a value",
       {"##0+@a+@b=-2147483647", "##0+@b=0"}, 1, {{"@a", -2147483647}, {"@b", 0}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Solved r = solve_equations(c.equations);
    EXPECT_EQ(r.parsed, 1);
    ASSERT_EQ(r.converted, 1);
    EXPECT_EQ(r.solved, c.solved);
    if (c.solved) {
      EXPECT_EQ(r.values, c.values);
    }
    if (!c.matrix.empty()) {
      EXPECT_EQ(r.matrix, c.matrix);
    }
  }
}

TEST(WireWidthSolver, MatrixLineAndNoRows) {
  Solved r = solve_equations({"##0+@a+@b=8", "##0+@a-@b=2"});
  EXPECT_EQ(r.out, "CtnTypes: (2 x 3) - Matrix\n");  // unit rows are not counted
  r = solve_equations({});
  EXPECT_EQ(r.converted, 0);
  EXPECT_EQ(r.out, "CtnTypes: No matrix elements in convert_matrix\n");
}

TEST(WireWidthSolver, EquationSet) {
  // A text met twice makes one row; a failed parse still makes its row.
  std::string out = stdout_of([] {
    start_run();
    add_equation("##0+@a=1");
    add_equation("##0+@a=1");
    EXPECT_EQ(ctn_rows, 1);
    EXPECT_EQ(ctn_ok, 1);
    add_equation("##0+@a = = 2");
    EXPECT_EQ(ctn_rows, 2);
    EXPECT_EQ(ctn_ok, 0);
    EXPECT_EQ(equation_set_find("##0+@a = = 2"), 1);
    free_ctn();
  });
  EXPECT_EQ(out, "");
  // Texts with bytes above 127 land in a bucket like any other.
  for (const char *t : {"\xff\xfe\xfd", "##0+@a=\x80", ""}) {
    int b = equation_set_hash(t);
    EXPECT_GE(b, 0);
    EXPECT_LT(b, EQUATION_BUCKETS);
  }
  // The sum of the character codes modulo 100.
  EXPECT_EQ(equation_set_hash("##0+@a=1"), ('#' + '#' + '0' + '+' + '@' + 'a' + '=' + '1') % 100);
  EXPECT_EQ(equation_set_hash("AB"), (65 + 66) % 100);
  // Texts of one bucket are told apart by their whole text.
  start_run();
  equation_set_add("AB");
  EXPECT_EQ(equation_set_hash("BA"), (65 + 66) % 100);
  EXPECT_EQ(equation_set_find("BA"), 0);
  equation_set_add("BA");
  EXPECT_EQ(equation_set_find("AB"), 1);
  EXPECT_EQ(equation_set_find("BA"), 1);
  EXPECT_EQ(equation_set_find("A"), 0);
  free_ctn();
}

TEST(WireWidthSolver, GcdIsEuclids) {
  // The result of repeated subtraction, in bounded time.
  auto by_subtraction = [](double a, double b) {
    if (b == 0) return 0.0;
    while (a > 0) {
      if (a >= b)
        a -= b;
      else
        b -= a;
    }
    return b;
  };
  for (double a : {0.0, 1.0, 4.0, 6.0, 35.0, 64.0, 1000.0})
    for (double b : {0.0, 1.0, 2.0, 9.0, 14.0, 48.0, 4096.0})
      EXPECT_EQ(gcd_double(a, b), by_subtraction(a, b)) << a << " " << b;
  EXPECT_EQ(gcd_double(1, 9007199254740992.0), 1);
  EXPECT_EQ(gcd_double(9007199254740992.0, 4503599627370496.0), 4503599627370496.0);
}

TEST(WireWidthSolver, Tracing) {
  std::string out = stdout_of([] {
    start_run();
    add_equation("##0+@a+@b=8");
    add_equation("##0+@a-@b=2");
    convert_matrix();
    solve_matrix(ctn_rows, ctn_coef_count);
    read_solution();
    print_matrix(ctn_rows, ctn_coef_count, 0);
    print_solution();
    free_ctn();
  });
  EXPECT_EQ(out,
            "CtnTypes: (2 x 3) - Matrix\n"
            "(1.00) 0.00 | 5.00 \n"
            "(0.00) 1.00 | 3.00 \n"
            "========================\n"
            "@a = 5\n"
            "@b = 3\n");
}

// Each entry of a row divided and brought to five decimal places, halves
// away from zero; the other rows stay as they were.
TEST(WireWidthSolver, RoundMatrixRow) {
  start_run();
  add_equation("##0+@a=2*@b-3*@c+7");  // [1, -2, 3 | 7]
  add_equation("##0+@a=@b-3*@c");      // [1, -1, 3 | 0]
  add_equation("##0+@a+@b=8");         // [1, 1, 0 | 8]
  stdout_of([] { convert_matrix(); });
  ASSERT_EQ(ctn_coef_count, 4);
  ASSERT_EQ(current_matrix(), (Rows{{1, -2, 3, 7}, {1, -1, 3, 0}, {1, 1, 0, 8}}));
  struct Case {
    int row;
    double divisor;
    std::vector<double> expected;  // the row afterwards
  };
  const Case cases[] = {
      {0, 3, {0.33333, -0.66667, 1, 2.33333}},
      {1, 200000, {0.00001, -0.00001, 0.00002, 0}},  // exact halves of the fifth place
      {2, 400000, {0, 0, 0, 0.00002}},                // 0.0000025 becomes 0
      {2, 0, {0, 0, 0, 0.00002}},                     // no division by 0
      {3, 2, {}},                                     // no such row
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " / " << c.divisor);
    Rows before = current_matrix();
    round_matrix_row(ctn_coef_count, c.row, c.divisor);
    Rows after = current_matrix();
    for (int i = 0; i < ctn_rows; i++) {
      if (i != c.row) {
        EXPECT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
        continue;
      }
      for (size_t j = 0; j < c.expected.size(); j++)
        EXPECT_DOUBLE_EQ(after[static_cast<size_t>(i)][j], c.expected[j]) << j;
    }
  }
  // Only the columns named are touched.
  round_matrix_row(2, 0, -10);
  EXPECT_EQ(current_matrix()[0], (std::vector<double>{-0.03333, 0.06667, 1, 2.33333}));
  free_ctn();
}

// ---------------------------------------------------------------------------
// The sparse solver against the plain dense elimination

const double LIMIT = 9007199254740992.0;  // 2^53

// Fraction-free Gauss-Jordan over a dense matrix of doubles, step by step
// as the calculus defines it: the reference for the sparse rows.
struct Dense {
  Rows m;
  int rows, cols;
  bool inexact = false;

  int find_pivot(int c, int s) const {
    int i = s;
    while (i < rows && m[i][c] == 0) i++;
    if (i == rows) return -1;
    int best = i;
    for (int r = i + 1; r < rows; r++)
      if (m[r][c] != 0 && std::fabs(m[r][c]) < std::fabs(m[best][c])) best = r;
    return best;
  }
  void combine(int k, int i, double f, double p) {
    for (int j = 0; j < cols; j++) {
      double x = m[i][j] * p, y = m[k][j] * f;
      if (std::fabs(x) > LIMIT || std::fabs(y) > LIMIT || std::fabs(x - y) > LIMIT) inexact = true;
      m[i][j] = x - y;
    }
  }
  void normalize() {
    int n = std::min(rows, cols);
    for (int i = 0; i < n; i++)
      if (m[i][i] < 0)
        for (double &v : m[i]) v = -v;
    for (int i = 0; i < n; i++) {
      int a = 0;
      while (a < cols && m[i][a] == 0) a++;
      int b = a + 1;
      while (b < cols && m[i][b] == 0) b++;
      if (b >= cols) continue;
      double g = gcd_double(std::fabs(m[i][a]), std::fabs(m[i][b]));
      for (int j = b; g > 1 && j < cols; j++) g = gcd_double(std::fabs(m[i][j]), g);
      if (g > 1)
        for (double &v : m[i]) v /= g;
    }
  }
  bool solve() {
    for (int k = 0; k < cols - 1; k++) {
      int p = find_pivot(k, k);
      if (p == -1) {
        m.emplace_back(static_cast<size_t>(cols), 0.0);
        m.back()[k] = 1;
        rows++;
        p = find_pivot(k, k);
      }
      if (p > k) std::swap(m[p], m[k]);
      double pivot = m[k][k];
      for (int i = 0; i < rows; i++)
        if (i != k && m[i][k] != 0) combine(k, i, m[i][k], pivot);
      normalize();
      if (inexact) return false;
    }
    return true;
  }
};

// Loads rows [a1 .. am | rhs] as the equation parser would leave them.
void load_rows(const Rows &rows, int vars) {
  start_run();
  ctn_coef_count = vars + 1;
  for (const std::vector<double> &row : rows) {
    for (int j = 0; j < vars; j++)
      if (row[j] != 0)
        ctn_elements = new MatrixElem{ctn_rows, j + 1, static_cast<int>(row[j]), ctn_elements};
    if (row[vars] != 0)
      ctn_elements = new MatrixElem{ctn_rows, 0, -static_cast<int>(row[vars]), ctn_elements};
    ctn_rows++;
  }
}

TEST(WireWidthSolver, SparseEqualsDenseOnRandomSystems) {
  std::mt19937 rng(20240513);
  int compared = 0, refused = 0, inexact = 0;
  for (int round = 0; round < 3000; round++) {
    std::uniform_int_distribution<int> n_rows(1, 7), n_vars(1, 6), pick(0, 99);
    int rows = n_rows(rng), vars = n_vars(rng);
    // Mostly small coefficients with many zeros, as instance sides make;
    // now and then large ones, to drive both past 2^53 together.
    int big = pick(rng) < 8 ? 2000000 : 4;
    std::uniform_int_distribution<int> coef(-big, big), rhs(-20, 20);
    Rows m(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(vars + 1)));
    for (auto &row : m) {
      for (int j = 0; j < vars; j++) row[j] = pick(rng) < 55 ? 0 : coef(rng);
      row[vars] = rhs(rng);
    }
    if (rows > 1 && pick(rng) < 15) m[1] = m[0];  // a repeated row

    Dense d{m, rows, vars + 1};
    bool dense_ok = d.solve();
    load_rows(m, vars);
    std::string out = stdout_of([] { convert_matrix(); });
    int sparse_ok = solve_matrix(ctn_rows, ctn_coef_count);
    ASSERT_EQ(sparse_ok, dense_ok ? 1 : 0) << "round " << round;
    if (!dense_ok) {
      inexact++;
      free_ctn();
      continue;
    }
    ASSERT_EQ(ctn_rows, d.rows) << "round " << round;
    ASSERT_EQ(current_matrix(), d.m) << "round " << round;
    // Values: the right-hand side of row k-1 where it is integral.
    bool integral = true;
    for (int k = 0; k < vars; k++)
      integral = integral && (d.m[k][k] == 1 || d.m[k][vars] == 0);
    ASSERT_EQ(read_solution(), integral ? 1 : 0) << "round " << round;
    (integral ? compared : refused)++;
    free_ctn();
  }
  // The random systems cover every outcome.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(refused, 20);
  EXPECT_GT(inexact, 5);
}

// ---------------------------------------------------------------------------
// The equations of cells and instance sides

struct Cell {
  Treenode *tn;
  explicit Cell(const char *name) : tn(create_schematic(name)) {}
  ~Cell() { destroy_test_cell(tn); }
  Graph *g() const { return tn->graph; }
};

// A connector on a side of cell, with a wire of the given width (NULL: none).
int wired_connector(Treenode *cell, int side, double t, const char *width,
                    uint32_t kind = GN_BORDER_IN) {
  int n = add_connector(cell, side, t, kind);
  if (width != nullptr) add_wire_from(cell->graph, n, (side + 2) % 4, 0.05, width);
  return n;
}

// A pin of inst with a wire of the given width leaving outward (NULL: none).
int wired_pin(Instance *inst, int side, double t, const char *width, uint32_t kind = GN_PIN_IN) {
  int n = add_pin(inst, side, t, kind);
  if (width != nullptr) add_wire_from(inst->owner->graph, n, side, 0.02, width);
  return n;
}

// The equation texts of one cell's rows, sorted.
std::set<std::string> equations_of(Treenode *tn, std::string *out = nullptr) {
  std::set<std::string> texts;
  std::string printed = stdout_of([&] {
    start_run();
    calc_treenode_equations(tn);
    for (const EquationEntry *b : equation_set)
      for (const EquationEntry *e = b; e != nullptr; e = e->next) texts.insert(e->text);
    EXPECT_EQ(static_cast<size_t>(ctn_rows), texts.size());
    free_ctn();
  });
  if (out != nullptr) *out = printed;
  return texts;
}

TEST(WireWidthEquations, InstanceSides) {
  // The cell: north connectors wired 8 and 4 (west to east), one east
  // connector without a wire, and on the west one that is no signal.
  Cell c("c");
  wired_connector(c.tn, DIR_NORTH, 0.3, "8");
  wired_connector(c.tn, DIR_NORTH, 0.7, "4");
  wired_connector(c.tn, DIR_EAST, 0.5, nullptr, GN_BORDER_OUT);
  wired_connector(c.tn, DIR_WEST, 0.5, "@w", 0x2000);

  struct Case {
    const char *what;
    int orientation;
    int side;  // placed side of the two pins
    const char *w1, *w2;
    std::set<std::string> want;
  } cases[] = {
      {"same widths in the same order: no row", 0, DIR_NORTH, "8", "4",
       {"##+0=+0+1"}},
      {"the other order still makes a row", 0, DIR_NORTH, "4", "8",
       {"##+0+4+8=+0+8+4", "##+0=+0+1"}},
      {"types", 0, DIR_NORTH, "@a", "4", {"##+0+@a+4=+0+8+4", "##+0=+0+1"}},
      {"an unwired pin counts nothing", 0, DIR_NORTH, "@a", nullptr,
       {"##+0+@a=+0+8+4", "##+0=+0+1"}},
      // Turned right, the cell's north side shows on the east, its west end
      // at the north.
      {"a turned instance", 1, DIR_EAST, "@b", "4", {"##+0+@b+4=+0+8+4", "##+0=+0+1"}},
      {"mirrored north-south", 4, DIR_SOUTH, "@b", "4", {"##+0+@b+4=+0+8+4", "##+0=+0+1"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Cell top("top");
    Instance *inst = add_box(top.tn, c.tn, 0.2, 0.2, 0.6, 0.6);
    inst->orientation = static_cast<int8_t>(k.orientation);
    wired_pin(inst, k.side, 0.3, k.w1);
    wired_pin(inst, k.side, 0.5, k.w2);
    EXPECT_EQ(equations_of(top.tn), k.want);
  }
}

TEST(WireWidthEquations, PinKindsAndRepeatedInstances) {
  Cell c("c");
  wired_connector(c.tn, DIR_WEST, 0.5, "8");
  Cell top("top");
  for (int i = 0; i < 3; i++) {
    Instance *inst = add_box(top.tn, c.tn, 0.1 + 0.25 * i, 0.2, 0.2 + 0.25 * i, 0.4);
    wired_pin(inst, DIR_WEST, 0.3, "@a");
    // Special pins (kinds 8 and 16) are no signal pins.
    wired_pin(inst, DIR_WEST, 0.35, "@x", 8);
    wired_pin(inst, DIR_WEST, 0.38, "@y", 16);
  }
  // Three instances alike make one row.
  EXPECT_EQ(equations_of(top.tn), (std::set<std::string>{"##+0+@a=+0+8"}));
}

TEST(WireWidthEquations, EquationNodesAndMissingCells) {
  Cell top("top");
  add_node(top.g(), 0.5, 0.5, GN_EQUATION, "@a + @b = 8");
  add_node(top.g(), 0.5, 0.6, GN_EQUATION, "@a - @b = 2");
  Instance *orphan = add_box(top.tn, nullptr, 0.1, 0.1, 0.2, 0.2);
  copy_record_name(orphan->name, "lost");
  wired_pin(orphan, DIR_WEST, 0.15, "@a");
  std::string out;
  EXPECT_EQ(equations_of(top.tn, &out),
            (std::set<std::string>{"##0+@a + @b = 8", "##0+@a - @b = 2"}));
  EXPECT_EQ(out,
            "CtnTypes: Instance lost in top has no cell description, its sides are left out\n");

  // Basic cells have no rows of their own.
  Cell basic("inv");
  basic.tn->type = TN_BASIC;
  add_node(basic.g(), 0.5, 0.5, GN_EQUATION, "@a = 1");
  EXPECT_TRUE(equations_of(basic.tn).empty());
}

TEST(WireWidthEquations, LongSidesHaveNoLengthLimit) {
  // Three hundred pins with long type names: sums far beyond a kilobyte.
  Cell c("c");
  Cell top("top");
  Instance *inst = add_box(top.tn, c.tn, 0.1, 0.1, 0.9, 0.9);
  std::string want = "##+0";
  for (int i = 0; i < 300; i++) {
    std::string w = "@a_rather_long_type_name_" + std::to_string(i);
    wired_pin(inst, DIR_NORTH, 0.1 + 0.8 * (i + 1) / 301.0, w.c_str());
    want += "+" + w;
  }
  want += "=+0";
  std::set<std::string> got = equations_of(top.tn);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(*got.begin(), want);
  Solved r = solve_equations({want, "##0+@a_rather_long_type_name_0=1"});
  EXPECT_EQ(r.parsed, 1);
  EXPECT_EQ(r.values.at("@a_rather_long_type_name_0"), 1);
  EXPECT_EQ(r.values.at("@a_rather_long_type_name_1"), -1);
}

// ---------------------------------------------------------------------------
// Writing the values into widths and names

TEST(WireWidthApply, SubstituteTypes) {
  struct Case {
    const char *text;
    bool names;
    const char *want;  // NULL: some type has no value, the text stays
  } cases[] = {
      {"@a", false, "6"},
      {"2*@a+@b", false, "2*6+3"},
      {"@data[8,1]", false, "8"},
      {"@data[8,1]-@a", false, "8-6"},
      {"8", false, "8"},
      {"", false, ""},
      {"@z", false, nullptr},
      {"2*@z+@a", false, nullptr},
      {"@a[", false, nullptr},
      {"n[0+@a,0+@a+2-1]", true, "n[0+6,0+6+2-1]"},
      {"w[0,0+@data[8, 1]-1]", true, "w[0,0+8-1]"},  // read as the equations name it
      {"w[0,0+@b-1]", false, "w[0,0+3-1]"},
      {"n[0,0+@z-1]", true, nullptr},
      {"x@", true, nullptr},
      {"n[0,0+@a b-1]", true, nullptr},  // not an instance name: no stale rebuild
      // A width has no sign of its own: a negative value is a difference.
      {"@c", false, "(0-2)"},
      {"@b-2*@c", false, "3-2*(0-2)"},
      {"n[0+@c,0]", true, "n[0+-2,0]"},
  };
  std::string out = stdout_of([&] {
    start_run();
    for (const char *e : {"##0+@a=6", "##0+@b=3", "##0+@data[8,1]=8", "##0+@c=-2"}) add_equation(e);
    ASSERT_EQ(convert_matrix(), 1);
    ASSERT_EQ(solve_matrix(ctn_rows, ctn_coef_count), 1);
    ASSERT_EQ(read_solution(), 1);
    for (const Case &c : cases) {
      std::string got;
      bool ok = substitute_types(c.text, c.names, &got);
      EXPECT_EQ(ok, c.want != nullptr) << c.text;
      if (ok && c.want != nullptr) {
        EXPECT_EQ(got, c.want) << c.text;
      }
    }
    free_ctn();
  });
  // The instance-name scanner echoes the two blanks it skips.
  EXPECT_EQ(out, "CtnTypes: (4 x 5) - Matrix\n  ");

  // An argument of a type in a name that cannot be evaluated: no type is
  // looked for, and the caller is told.
  out = stdout_of([&] {
    start_run();
    add_equation("##0+@a=6");
    ASSERT_EQ(convert_matrix(), 1);
    ASSERT_EQ(solve_matrix(ctn_rows, ctn_coef_count), 1);
    ASSERT_EQ(read_solution(), 1);
    struct Unevaluable {
      const char *text;
      bool names, substituted, unevaluable;
    } unevaluable_cases[] = {
        {"w[0,0+@a-1]", true, true, false},
        {"w[0,0+@a[1/0]-1]", true, false, true},
        {"w[0,0+@a[1,2147483647+1]-1]", true, false, true},
        // No name can write -2147483648: beyond the range too.
        {"w[0,0+@a[0-2147483647-1]-1]", true, false, true},
        {"w[0,0+@a[0-2147483647]-1]", true, false, false},  // a value, of no type
        {"w[0,0+@z-1]", true, false, false},
        {"@a[1/0]", false, false, false},  // a width's type is taken as written
    };
    for (const Unevaluable &c : unevaluable_cases) {
      std::string got;
      bool unevaluable = !c.unevaluable;
      bool ok = substitute_types(c.text, c.names, &got, &unevaluable);
      EXPECT_EQ(ok, c.substituted) << c.text;
      EXPECT_EQ(unevaluable, c.unevaluable) << c.text;
    }
    free_ctn();
  });
  EXPECT_EQ(out, "CtnTypes: (1 x 2) - Matrix\n");
  for (char c : std::string("+-*/,")) EXPECT_EQ(is_operator_char(c), 1) << c;
  for (char c : std::string("@[]()=% a0")) EXPECT_EQ(is_operator_char(c), 0) << c;
}

// ---------------------------------------------------------------------------
// Whole runs on hierarchies built in memory

// Every wire's width and every named node's name, by index: what a run may
// change.
std::string texts_of(const Treenode *tn) {
  std::string s;
  const Graph *g = tn->graph;
  for (int e = 0; e < g->n_edges; e++)
    if (g->edges[e].flags != GE_FREE)
      s += "e" + std::to_string(e) + " " + (g->edges[e].width ? g->edges[e].width : "-") + " " +
           (g->edges[e].name ? g->edges[e].name : "-") + "\n";
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && g->nodes[n].name != nullptr)
      s += "n" + std::to_string(n) + " " + g->nodes[n].name + "\n";
  return s;
}

// A run of CtnTypes with the cells found in the dag table as after a load.
class CtnRun : public ::testing::Test {
 protected:
  void SetUp() override { free_library_tables(); }
  void TearDown() override { free_library_tables(); }
  int run(Treenode *root, std::string *out, std::initializer_list<const char *> files) {
    for (const char *f : files) UpdateHashTbl(f, LIB_DAG, HASH_INSERT);
    int result = -1;
    *out = stdout_of([&] { result = CtnTypes(root); });
    EXPECT_EQ(ctn_elements, nullptr);
    EXPECT_EQ(ctn_var_names, nullptr);
    EXPECT_EQ(ctn_matrix, nullptr);
    return result;
  }
};

// A pin wired and named as bus naming names it.
int named_pin(Instance *inst, int side, double t, const char *width, const char *name) {
  int n = wired_pin(inst, side, t, width);
  set_gn_name(inst->owner->graph, n, name);
  return n;
}

const char *width_at(const Graph *g, int pin) {
  return g->edges[g->nodes[pin].edge[get_pin_side(g, pin)]].width;
}

TEST_F(CtnRun, InstanceSidesFixTheTypes) {
  Cell c("c");
  wired_connector(c.tn, DIR_NORTH, 0.3, "8");
  wired_connector(c.tn, DIR_NORTH, 0.7, "4");
  Cell top("top");
  // A as placed; B turned right, so the cell's north side is on its east.
  Instance *a = add_box(top.tn, c.tn, 0.1, 0.1, 0.4, 0.3);
  int a1 = named_pin(a, DIR_NORTH, 0.2, "@a", "n[0,0+@a-1]");
  int a2 = named_pin(a, DIR_NORTH, 0.3, "4", "n[0+@a,0+@a+4-1]");
  Instance *b = add_box(top.tn, c.tn, 0.5, 0.5, 0.7, 0.8);
  b->orientation = 1;
  int b1 = named_pin(b, DIR_EAST, 0.6, "@b", "n[0,0+@b-1]");
  int b2 = named_pin(b, DIR_EAST, 0.7, "4", "n[0+@b,0+@b+4-1]");
  std::string out;
  EXPECT_EQ(run(top.tn, &out, {"top", "c"}), 1);
  EXPECT_EQ(out, "CtnTypes: (2 x 3) - Matrix\n");
  const Graph *g = top.g();
  for (int p : {a1, b1}) EXPECT_STREQ(width_at(g, p), "8");
  for (int p : {a2, b2}) EXPECT_STREQ(width_at(g, p), "4");
  for (int p : {a1, b1}) EXPECT_STREQ(g->nodes[p].name, "n[0,7]");
  for (int p : {a2, b2}) EXPECT_STREQ(g->nodes[p].name, "n[8,11]");
  EXPECT_TRUE(cell_intact(top.tn));
}

TEST_F(CtnRun, EquationNodes) {
  struct Case {
    const char *what;
    std::vector<const char *> equations;
    std::vector<const char *> widths;
    int result;
    const char *out;
    std::vector<const char *> want;  // NULL: the wire is gone
  } cases[] = {
      {"solved", {"@a + @b = 8", "@a - @b = 2"}, {"@a", "@b", "2*@a+@b"}, 1,
       "CtnTypes: (2 x 3) - Matrix\n", {"5", "3", "13"}},
      {"an undetermined type is 0 and its wire goes, with a line", {"@a + @b = 8"}, {"@a", "@b"},
       1, "CtnTypes: (1 x 3) - Matrix\nWarning: Wire of Width 0 removed in top\n",
       {"8", nullptr}},
      {"a type no equation names keeps its text", {"@a = 4"}, {"@a", "@z", "2*@z+@a"}, 1,
       "CtnTypes: (1 x 2) - Matrix\n", {"4", "@z", "2*@z+@a"}},
      {"an equation that does not parse", {"@a + @b = 8", "@a = = 3"}, {"@a", "@b"}, 0,
       "CtnTypes: Error in calc_equations\n", {"@a", "@b"}},
      {"a type solved below 0 has no width: its wires go, with a line",
       {"@a + 3 = 1", "@b = 2"}, {"@a", "@b-@a", "2*@a", "@b+@a"}, 1,
       "CtnTypes: (2 x 3) - Matrix\n"
       "Warning: Wire with Width @a removed in top: it does not evaluate to a Width of at least 1\n"
       "Warning: Wire with Width 2*@a removed in top: it does not evaluate to a Width of at least "
       "1\n"
       "Warning: Wire of Width 0 removed in top\n",
       {nullptr, "4", nullptr, nullptr}},
      {"no equation at all", {}, {"8", "@a"}, 0,
       "CtnTypes: No matrix elements in convert_matrix\n", {"8", "@a"}},
      {"no integral value", {"2*@a = 3"}, {"@a"}, 0,
       "CtnTypes: (1 x 2) - Matrix\nCtnTypes: Cannot resolve matrix\n", {"@a"}},
      {"beyond exact integers",
       {"2000000000*@a + @b = 1", "2000000001*@a + @b = 0"}, {"@a", "@b"}, 0,
       "CtnTypes: (2 x 3) - Matrix\nCtnTypes: Cannot resolve matrix\n", {"@a", "@b"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Cell top("top");
    double y = 0.1;
    for (const char *e : k.equations) add_node(top.g(), 0.5, y += 0.05, GN_EQUATION, e);
    std::vector<int> wires;
    for (const char *w : k.widths) {
      y += 0.05;
      wires.push_back(add_free_wire(top.g(), 0.1, y, 0.3, y, w));
    }
    std::string before = texts_of(top.tn), out;
    EXPECT_EQ(run(top.tn, &out, {"top"}), k.result);
    EXPECT_EQ(out, k.out);
    if (k.result == 0) {
      EXPECT_EQ(texts_of(top.tn), before);
    }
    for (size_t i = 0; i < wires.size(); i++) {
      const GraphEdge &e = top.g()->edges[wires[i]];
      if (k.want[i] == nullptr) {
        EXPECT_EQ(e.flags, GE_FREE) << i;
      } else {
        EXPECT_STREQ(e.width, k.want[i]) << i;
      }
    }
    EXPECT_TRUE(cell_intact(top.tn));
  }
}

// A connector's name that cannot be evaluated once its types are put in
// stays as written, with a line that names it and the cell: an argument of a
// type that is no number, a range beyond the int range.
TEST_F(CtnRun, NamesThatCannotBeEvaluatedStayAsWritten) {
  auto kept = [](const std::string &name) {
    return "Warning: Name " + name +
           " kept as written in top: a value in its brackets cannot be evaluated\n";
  };
  Cell top("top");
  add_node(top.g(), 0.5, 0.9, GN_EQUATION, "@a = 2000000000");
  int wire = add_free_wire(top.g(), 0.1, 0.8, 0.3, 0.8, "@a");
  int index = add_connector(top.tn, DIR_WEST, 0.3, GN_BORDER_IN, "w[0,0+@a[1/0]-1]");
  int range = add_connector(top.tn, DIR_WEST, 0.6, GN_BORDER_IN, "w[0+@a,0+@a+@a-1]");
  int plain = add_connector(top.tn, DIR_EAST, 0.5, GN_BORDER_OUT, "e[0,0+@a-1]");
  std::string out;
  EXPECT_EQ(run(top.tn, &out, {"top"}), 1);
  EXPECT_EQ(out, "CtnTypes: (1 x 2) - Matrix\n" + kept("w[0,0+@a[1/0]-1]") +
                     kept("w[0+@a,0+@a+@a-1]"));
  EXPECT_STREQ(top.g()->edges[wire].width, "2000000000");
  EXPECT_STREQ(top.g()->nodes[index].name, "w[0,0+@a[1/0]-1]");
  EXPECT_STREQ(top.g()->nodes[range].name, "w[0+@a,0+@a+@a-1]");
  EXPECT_STREQ(top.g()->nodes[plain].name, "e[0,1999999999]");
  EXPECT_TRUE(cell_intact(top.tn));
}

TEST_F(CtnRun, WhatIsLeftAlone) {
  Cell inv("inv");
  inv.tn->type = TN_BASIC;
  add_connector(inv.tn, DIR_WEST, 0.5, GN_BORDER_IN, "A");
  Cell sub("sub");  // not in the dag table: its file is gone
  int sub_wire = add_free_wire(sub.g(), 0.1, 0.5, 0.9, 0.5, "@a");
  Cell top("top");
  add_node(top.g(), 0.5, 0.9, GN_EQUATION, "@a = 2");
  int wire = add_free_wire(top.g(), 0.1, 0.8, 0.3, 0.8, "@a");
  // The pins of a basic cell's instance keep their names.
  Instance *i = add_box(top.tn, inv.tn, 0.1, 0.1, 0.2, 0.2);
  int basic_pin = named_pin(i, DIR_WEST, 0.15, "1", "@a");
  add_box(top.tn, sub.tn, 0.4, 0.1, 0.5, 0.2);
  // An instance without its cell makes no row.
  Instance *orphan = add_box(top.tn, nullptr, 0.6, 0.1, 0.7, 0.2);
  copy_record_name(orphan->name, "lost");
  named_pin(orphan, DIR_WEST, 0.15, "@x", "w[0,0+@x-1]");
  std::string out;
  EXPECT_EQ(run(top.tn, &out, {"top", "inv"}), 1);
  EXPECT_EQ(out,
            "CtnTypes: Instance lost in top has no cell description, its sides are left out\n"
            "CtnTypes: (1 x 2) - Matrix\n"
            "CtnTypes: No Matching Dag File found for sub, its widths are left as they are\n");
  EXPECT_STREQ(top.g()->edges[wire].width, "2");
  EXPECT_STREQ(top.g()->nodes[basic_pin].name, "@a");
  EXPECT_STREQ(sub.g()->edges[sub_wire].width, "@a");
}

// ---------------------------------------------------------------------------
// Whole loads from .dag files

const std::string EX = VORNA_EXAMPLES_DIR;

// The texts of every cell of a design, by cell name.
std::string design_texts(Treenode *root) {
  std::map<std::string, std::string> cells;
  std::vector<Treenode *> todo{root};
  while (!todo.empty()) {
    Treenode *tn = todo.back();
    todo.pop_back();
    if (!cells.emplace(tn->name, texts_of(tn)).second) continue;
    for (Instance *i = tn->first_instance; i != nullptr; i = i->next)
      if (i->descriptor != nullptr) todo.push_back(i->descriptor);
  }
  std::string s;
  for (const auto &c : cells) s += "== " + c.first + "\n" + c.second;
  return s;
}

// The names of the signal pins of an instance and of its cell's connectors.
std::multiset<std::string> pin_names(const Instance *inst) {
  std::multiset<std::string> names;
  const Graph *g = inst->owner->graph;
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && g->nodes[n].instance == inst &&
        (g->nodes[n].flags & GN_PIN_SIGNAL))
      names.insert(g->nodes[n].name);
  return names;
}

std::multiset<std::string> connector_names(const Treenode *tn) {
  std::multiset<std::string> names;
  const Graph *g = tn->graph;
  for (int n = 0; n < g->n_nodes; n++)
    if (g->nodes[n].flags != GN_FREE && (g->nodes[n].flags & GN_BORDER_SIGNAL))
      names.insert(g->nodes[n].name);
  return names;
}

class CtnLoad : public ::testing::Test {
 protected:
  void SetUp() override { free_library_tables(); }
  void TearDown() override { free_library_tables(); }
  Treenode *load(const std::string &lib, const char *name, int mode, std::string *out) {
    EnvVar d("DAGDIR", lib + "/dags"), c("CELLDIR", lib + "/cells");
    free_library_tables();
    Treenode *root = nullptr;
    *out = stdout_of([&] { root = read_dag(name, mode); });
    return root;
  }
};

// typed_top's buses are typed; the registers' sides and the equation node
// "@ctl=1" fix their widths.
TEST_F(CtnLoad, TheSampleTypedDesignIsSolved) {
  std::string out;
  Treenode *root = load(EX, "typed_top", READ_HIERARCHY, &out);
  ASSERT_NE(root, nullptr) << out;
  // Five rows from the registers' sides and the equation node, four that
  // say 0 = c (the registers' 1-bit flip-flop stands for a whole bus).
  EXPECT_NE(out.find("CtnTypes: (9 x 6) - Matrix\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("CtnTypes: Cannot"), std::string::npos) << out;

  const std::map<std::string, std::string> width = {
      {"@data", "8"}, {"@ctl", "1"}, {"@low", "4"}, {"@word", "8"}, {"@half", "4"}};
  const Graph *g = root->graph;
  int wires = 0;
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &edge = g->edges[e];
    if (edge.flags == GE_FREE || !(edge.flags & GE_WIRE)) continue;
    ASSERT_TRUE(width.count(edge.name)) << edge.name;
    EXPECT_STREQ(edge.width, width.at(edge.name).c_str()) << edge.name;
    wires++;
  }
  EXPECT_EQ(wires, 6);
  EXPECT_EQ(connector_names(root),
            (std::multiset<std::string>{"w[0,7]", "w[8,8]", "w[9,12]", "w[13,13]", "e[0,7]",
                                        "e[8,11]"}));
  // Every register's pins carry the ranges of its cell's connectors.
  ASSERT_EQ(root->n_instances, 2);
  for (Instance *i = root->first_instance; i != nullptr; i = i->next) {
    ASSERT_NE(i->descriptor, nullptr);
    EXPECT_EQ(pin_names(i), connector_names(i->descriptor)) << i->name;
  }
  EXPECT_EQ(pin_names(root->first_instance),
            (std::multiset<std::string>{"w[0,7]", "w[8,8]", "e[0,7]"}));
  EXPECT_TRUE(cell_intact(root));
  free_dag(root);
}

// A run that fails leaves the design exactly as a load without the calculus.
TEST_F(CtnLoad, AFailedRunChangesNothing) {
  struct Case {
    const char *equation;
    const char *message;
  } cases[] = {
      // Expanded, the left side is "-1": "-1 = @ctl-2" has two signs in a row
      // once the calculus writes its "0+" before it.
      {"0-1=@ctl-2", "CtnTypes: Error in calc_equations\n"},
      // The left side is neither a type nor an expression and stays as
      // written: a sign inside a product, which the calculus cannot read.
      {"@ctl*-2=1", "CtnTypes: Error in calc_equations\n"},
      {"2*@ctl=3", "CtnTypes: Cannot resolve matrix\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.equation);
    TempDir lib;
    std::string copy = "cp -r '" + EX + "/cells' '" + EX + "/dags' '" + lib.path() + "'";
    ASSERT_EQ(system(copy.c_str()), 0);
    std::string file = lib / "dags/typed_top.dag", text = read_file(file);
    size_t at = text.find("\n@ctl=1\n");
    ASSERT_NE(at, std::string::npos);
    write_file(file, text.replace(at + 1, 6, k.equation));

    std::string out, plain_out;
    Treenode *plain = load(lib.path(), "typed_top", READ_HIERARCHY_NO_CTN, &plain_out);
    ASSERT_NE(plain, nullptr) << plain_out;
    std::string plain_texts = design_texts(plain);
    free_dag(plain);
    Treenode *root = load(lib.path(), "typed_top", READ_HIERARCHY, &out);
    ASSERT_NE(root, nullptr) << out;
    EXPECT_NE(out.find(k.message), std::string::npos) << out;
    EXPECT_EQ(design_texts(root), plain_texts);
    EXPECT_NE(plain_texts.find("@data"), std::string::npos);
    free_dag(root);
  }
}

}  // namespace
