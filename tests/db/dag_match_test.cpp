// Matching fixed names against the file names of a library.
#include "db/dag_match.h"

#include "db/evaluation.h"
#include "db/library.h"
#include "tests/db/db_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DagMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    free_library_tables();
    for (const char *f : {"reg[n]", "reg[4]", "add[n,m]", "add[8,m]", "sub[k]", "sub[j]", "mux",
                          "a[n,n]", "b[n,<w>]"})
      write_file(dags / (std::string(f) + ".dag"), "");
    write_file(cells / "inv.dag", "");
    ASSERT_NE(CreateHashTbl(dags.path().c_str(), LIB_DAG), nullptr);
    ASSERT_NE(CreateHashTbl(cells.path().c_str(), LIB_CELL), nullptr);
  }
  void TearDown() override { free_library_tables(); }
  TempDir dags, cells;
};

TEST_F(DagMatchTest, ExactNameFirstThenMostConstantParameters) {
  const int UNCHANGED = -77;
  struct Case {
    const char *name;
    int type;
    const char *file;               // NULL: nothing matches
    std::vector<int> values;        // param_values afterwards
    std::string out;
  } cases[] = {
      {"reg[4]", 2, "reg[4]", {UNCHANGED}, ""},
      {"reg[8]", 2, "reg[n]", {8}, ""},
      {"add[8,4]", 2, "add[8,m]", {4, 4}, ""},  // bound by identifier number
      {"add[3,4]", 2, "add[n,m]", {3, 4}, ""},
      {"sub[2]", 2, "sub[j]", {2}, ""},  // equally good: the name that sorts first
      {"mux", 2, "mux", {UNCHANGED}, ""},
      {"inv", 1, "inv", {UNCHANGED}, ""},
      {"inv", 2, nullptr, {UNCHANGED}, ""},
      {"mux[1]", 2, nullptr, {UNCHANGED}, ""},
      {"reg", 2, nullptr, {UNCHANGED}, ""},
      {"reg[4,4]", 2, nullptr, {UNCHANGED}, ""},
      // A formal in angle brackets is compared as its identifier's number.
      {"b[3,1]", 2, "b[n,<w>]", {3, 1}, ""},
      {"b[3,9]", 2, nullptr, {UNCHANGED, UNCHANGED}, ""},
      // A repeated formal takes one value.
      {"a[3,3]", 2, "a[n,n]", {3, 3}, ""},
      {"a[3,4]", 2, nullptr, {UNCHANGED, UNCHANGED}, ""},
      // No base name: nothing to match, and no crash.
      {"5", 2, nullptr, {UNCHANGED}, ""},
      {"[1,2]", 2, nullptr, {UNCHANGED}, ""},
      // Not fixed: a sign would be read as no sign at all.
      {"a b", 2, nullptr, {UNCHANGED}, "Matching Dag: Name is not fixed.\n"},
      {"reg[-8]", 2, nullptr, {UNCHANGED}, "Matching Dag: Name is not fixed.\n"},
      {"reg[n]", 2, nullptr, {UNCHANGED}, "Matching Dag: Name is not fixed.\n"},
      {"reg[8]", 9, nullptr, {UNCHANGED}, "Matching Dag: Illegal type.\n"},
  };
  for (const Case &c : cases) {
    for (int &v : param_values) v = UNCHANGED;
    const char *file = nullptr;
    EXPECT_EQ(stdout_of([&] { file = match_dag(c.name, c.type); }), c.out) << c.name;
    if (c.file == nullptr)
      EXPECT_EQ(file, nullptr) << c.name;
    else
      EXPECT_STREQ(file, c.file) << c.name;
    for (size_t i = 0; i < c.values.size(); i++)
      EXPECT_EQ(param_values[i], c.values[i]) << c.name << " value " << i;
  }
}

}  // namespace
