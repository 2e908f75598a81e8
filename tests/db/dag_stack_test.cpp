// The dag stack and the set of pushed names.
#include "db/dag_stack.h"

#include "db/evaluation.h"
#include "db/library.h"
#include "tests/db/db_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DagStackTest : public ::testing::Test {
 protected:
  // Clears the stack, the pushed-name set and the depth, so that names pushed in one test are not
  // refused as repeats in the next.
  void TearDown() override {
    clear_dag_stack();
    pushed_names_free();
    cur_dag_depth = 0;
  }
};

TEST_F(DagStackTest, PushPopRestoresNameTypeAndValues) {
  // With the depth at 2 before the push, the popped dag comes back at depth 3.
  cur_dag_depth = 2;
  EXPECT_EQ(push_dag("a[1,2]", LIB_DAG), 1);
  EXPECT_EQ(push_dag("a[1,2]", LIB_DAG), 0);  // each name once
  EXPECT_EQ(push_dag("inv", LIB_CELL), 1);
  EXPECT_TRUE(pushed_names_find("a[1,2]"));
  EXPECT_FALSE(pushed_names_find("a[1,3]"));

  // Pops come in reverse push order, so "inv" comes out first; having no brackets, it leaves
  // parse_nindex at 0.
  ASSERT_EQ(pop_dag(), 1);
  EXPECT_EQ(cur_dag_name, "inv");
  EXPECT_EQ(cur_dag_type, LIB_CELL);
  EXPECT_EQ(parse_nindex, 0);
  ASSERT_EQ(pop_dag(), 1);
  EXPECT_EQ(cur_dag_name, "a[1,2]");
  EXPECT_EQ(cur_dag_type, LIB_DAG);
  EXPECT_EQ(cur_dag_depth, 3);  // one below the cell that pushed it
  EXPECT_EQ(parse_nindex, 2);
  EXPECT_EQ(param_values[0], 1);
  EXPECT_EQ(param_values[1], 2);
  EXPECT_TRUE(is_dag_stack_empty());

  // An empty stack gives 0 and an underflow message with no line break.
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(pop_dag(), 0); }), "Read Dag: Dag Stack underflow");
}

TEST_F(DagStackTest, NamesThatAreNotFixedAreRefusedOnce) {
  // Each name is refused with -1 and a message, yet still recorded, so the second push returns 0.
  for (const char *name : {"a[x", "a[n+1]", "a[-1]", "a b", "a[@w]"}) {
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(push_dag(name, LIB_DAG), -1); }),
              std::string("Push Dag: ") + name + " is not a fixed name.\n");
    EXPECT_EQ(push_dag(name, LIB_DAG), 0);  // remembered, never read
  }
  EXPECT_TRUE(is_dag_stack_empty());
}

TEST_F(DagStackTest, TheKeepParseLeavesTheCellsIdentifiers) {
  // Binds the cell's identifiers n and m; pushing "x[3]" must leave both.
  ASSERT_EQ(parse_string("c[n,m]", PARSE_SCHEMATIC_PARAMS), 1);
  EXPECT_EQ(push_dag("x[3]", LIB_DAG), 1);
  EXPECT_EQ(parse_nidents, 2);
  EXPECT_STREQ(parse_idents[1], "m");
}

// 5000 pushes of four values each; popping restores each name and its first value i.
TEST_F(DagStackTest, GrowsBeyondAnyFixedSize) {
  for (int i = 0; i < 5000; i++)
    ASSERT_EQ(push_dag(("c[" + std::to_string(i) + ",1,2,3]").c_str(), LIB_DAG), 1);
  for (int i = 4999; i >= 0; i--) {
    ASSERT_EQ(pop_dag(), 1);
    ASSERT_EQ(cur_dag_name, "c[" + std::to_string(i) + ",1,2,3]");
    ASSERT_EQ(param_values[0], i);
  }
  EXPECT_TRUE(is_dag_stack_empty());
}

}  // namespace
