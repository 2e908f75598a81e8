// Hierarchy path selector: the text, length and capacity after each sequence
// of operations, and following a path through a small design.
#include <gtest/gtest.h>

#include "db/hierarchy.h"
#include "db/records.h"
#include "db/selector.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the parameterised test: build runs a sequence of selector calls and returns the
// result, which must then hold text, length and capacity, while output is the exact stdout
// captured during build, empty when no call warns.
struct SelectorCase {
  const char *what;
  std::function<Selector *()> build;
  const char *text;  // NULL: the selector has no text
  // Characters in text without its terminator, such as 7 for ",0,3,12".
  int length;
  int capacity;
  const char *output;  // what the operations print
};

// Starts from a null selector so the first selector_add makes one, then appends ",n" for each
// number; an empty list returns null.
Selector *from_numbers(std::initializer_list<int> numbers) {
  Selector *s = nullptr;
  for (int n : numbers) s = selector_add(s, n);
  return s;
}

// A selector whose capacity is its text's exact length, as set makes it.
Selector *set_from(std::initializer_list<int> numbers) {
  // The source is freed before the result is checked, so each case built on this shows that set
  // leaves the target with text of its own.
  Selector *source = from_numbers(numbers);
  Selector *s = selector_set(selector_create(), source);
  selector_free(source);
  return s;
}

// Capacities grow from 16 by doubling: ",0,1234,5678,9012,3456" has 22 characters, past 16, so 32.
// The case with ",0,1,2,3,4,5,6,7" (16 characters) adds 12 more for ",-2147483648", giving 28 in
// 32; the minimum int is written as -2147483647 - 1 because 2147483648 alone is no int literal.
const SelectorCase kCases[] = {
    {"add to NULL starts a path", [] { return selector_add(nullptr, 0); }, ",0", 2, 16, ""},
    {"two levels down", [] { return from_numbers({0, 3, 12}); }, ",0,3,12", 7, 16, ""},
    {"past 16 characters the capacity doubles",
     [] { return from_numbers({0, 1234, 5678, 9012, 3456}); }, ",0,1234,5678,9012,3456", 22, 32, ""},
    {"a number of many digits into a full text",
     [] { return from_numbers({0, 1, 2, 3, 4, 5, 6, 7, -2147483647 - 1}); },
     ",0,1,2,3,4,5,6,7,-2147483648", 28, 32, ""},
    {"cut removes the last level", [] { return selector_cut(from_numbers({0, 3, 12})); }, ",0,3", 4, 16, ""},
    {"cut keeps the capacity", [] { return selector_cut(selector_cut(from_numbers({0, 3, 12}))); }, ",0", 2,
     16, ""},
    {"set copies the text with its exact length", [] { return set_from({0, 3}); }, ",0,3", 4, 4, ""},
    // One doubling of 2 gives 4, too small for ",1234567": doubled again.
    {"add after set grows as far as the text needs", [] { return selector_add(set_from({0}), 1234567); },
     ",0,1234567", 10, 16, ""},
    {"set from an empty selector", [] {
       // Set from an empty selector leaves text "" rather than null, with length and capacity 0.
       Selector *empty = selector_create();
       Selector *s = selector_set(from_numbers({0, 4}), empty);
       selector_free(empty);
       return s;
     }, "", 0, 0, ""},
    {"add after a set from an empty selector starts afresh", [] {
       // From capacity 0 the add allocates as a new selector does, giving 16 again.
       Selector *empty = selector_create();
       Selector *s = selector_add(selector_set(selector_create(), empty), 0);
       selector_free(empty);
       return s;
     }, ",0", 2, 16, ""},
    {"copy into NULL", [] {
       // A null destination makes a new selector, sized as an add would make it.
       Selector *source = from_numbers({0, 3, 12});
       Selector *s = selector_copy(source, nullptr);
       selector_free(source);
       return s;
     }, ",0,3,12", 7, 16, ""},
    {"copy into a smaller selector grows it", [] {
       Selector *source = from_numbers({0, 1234, 5678, 9012, 3456});
       // The destination from set_from({0}) has capacity 2, too small for 22 characters, so it
       // grows to 32.
       Selector *s = selector_copy(source, set_from({0}));
       selector_free(source);
       return s;
     }, ",0,1234,5678,9012,3456", 22, 32, ""},
    {"copy into a larger selector keeps its capacity", [] {
       Selector *source = from_numbers({0, 7});
       // The destination already has room, so its capacity of 32 stays.
       Selector *s = selector_copy(source, from_numbers({0, 1234, 5678, 9012, 3456}));
       selector_free(source);
       return s;
     }, ",0,7", 4, 32, ""},
    {"set from itself", [] {
       // Source and destination are the same selector; the text must survive being copied over
       // itself.
       Selector *s = from_numbers({0, 3});
       return selector_set(s, s);
     }, ",0,3", 4, 16, ""},
    {"copy onto itself", [] {
       Selector *s = from_numbers({0, 3});
       return selector_copy(s, s);
     }, ",0,3", 4, 16, ""},
    {"copy of an empty selector", [] {
       // Unlike set, copying an empty selector keeps the destination's capacity of 16.
       Selector *empty = selector_create();
       Selector *s = selector_copy(empty, from_numbers({0, 3}));
       selector_free(empty);
       return s;
     }, "", 0, 16, ""},
    // A cut that fails says so and leaves the path as it was.
    {"cut of the root", [] {
       Selector *s = from_numbers({0});
       selector_cut(s);
       return s;
     }, ",0", 2, 16, "warning: selector_cut failed\n"},
    {"cut past the root", [] {
       Selector *s = from_numbers({0, 3, 12});
       // ",0,3,12" becomes ",0,3", then ",0"; only the third cut fails, so one warning is printed.
       for (int i = 0; i < 3; i++) selector_cut(s);
       return s;
     }, ",0", 2, 16, "warning: selector_cut failed\n"},
    {"cut of a new selector", [] {
       // A selector that was never given text keeps a null text after the failed cut.
       Selector *s = selector_create();
       selector_cut(s);
       return s;
     }, nullptr, 0, 0, "warning: selector_cut failed\n"},
    {"cut after a set from an empty selector", [] {
       Selector *empty = selector_create();
       Selector *s = selector_set(selector_create(), empty);
       selector_free(empty);
       selector_cut(s);
       return s;
     }, "", 0, 0, "warning: selector_cut failed\n"},
};

class SelectorSequence : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorSequence, GivesTextLengthAndCapacity) {
  const SelectorCase &c = GetParam();
  SCOPED_TRACE(c.what);
  // Capturing only around build means only warnings from the case's own operations are compared.
  testing::internal::CaptureStdout();
  Selector *s = c.build();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
  ASSERT_NE(s, nullptr);
  if (c.text == nullptr) {
    EXPECT_EQ(s->text, nullptr);
  } else {
    ASSERT_NE(s->text, nullptr);
    EXPECT_STREQ(s->text, c.text);
  }
  EXPECT_EQ(s->length, c.length);
  EXPECT_EQ(s->capacity, c.capacity);
  // The selector stays usable: one more level lands after the text.
  std::string expected = std::string(c.text != nullptr ? c.text : "") + ",42";
  // With capacity 0 the text is null or "", so nothing precedes ",42".
  if (c.capacity == 0) expected = ",42";
  selector_add(s, 42);
  EXPECT_STREQ(s->text, expected.c_str());
  EXPECT_EQ(s->length, static_cast<int>(expected.size()));
  selector_free(s);
}

INSTANTIATE_TEST_SUITE_P(Operations, SelectorSequence, ::testing::ValuesIn(kCases));

TEST(Selector, CreateGivesAnEmptySelector) {
  Selector *s = selector_create();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->capacity, 0);
  EXPECT_EQ(s->length, 0);
  EXPECT_EQ(s->text, nullptr);
  selector_free(s);
  // Freeing null must be harmless.
  selector_free(nullptr);
}

TEST(Selector, CuttingTheLastLevelFailsAndKeepsThePath) {
  // One selector with a single level and one without text: both cuts must fail and return null.
  for (Selector *s : {from_numbers({0}), selector_create()}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(selector_cut(s), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning: selector_cut failed\n");
    // The one from from_numbers has a capacity and keeps ",0"; the new one has no text, compared
    // as "".
    EXPECT_EQ(s->text == nullptr ? std::string() : std::string(s->text), s->capacity ? ",0" : "");
    selector_free(s);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(selector_cut(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning: selector_cut failed\n");
}

TEST(Selector, SetOfNullDoesNothing) { EXPECT_EQ(selector_set(nullptr, nullptr), nullptr); }

// Root means the whole text is ",0": a deeper path, another single number or no text at all is not
// root.
TEST(Selector, RootIsExactlyCommaZero) {
  Selector *root = from_numbers({0});
  Selector *deeper = from_numbers({0, 3});
  Selector *other = from_numbers({1});
  Selector *empty = selector_create();
  EXPECT_EQ(selector_is_root(root), 1);
  EXPECT_EQ(selector_is_root(deeper), 0);
  EXPECT_EQ(selector_is_root(other), 0);
  EXPECT_EQ(selector_is_root(empty), 0);
  EXPECT_EQ(selector_is_root(nullptr), 0);
  for (Selector *s : {root, deeper, other, empty}) selector_free(s);
}

// root: instances 0 and 1 of leaf, 2 of mid; mid: instance 0 of leaf,
// instance 1 without a cell.
class SelectorPath : public ::testing::Test {
 protected:
  // Instance numbers follow creation order within each parent, which gives root 0, 1 and 2 and mid
  // 0 and 1; mid_1 has no cell, to test a path passing through it.
  void SetUp() override {
    root = create_schematic("root");
    mid = create_schematic("mid");
    leaf = create_schematic("leaf");
    create_instance(leaf, root);
    create_instance(leaf, root);
    root_2 = create_instance(mid, root);
    mid_0 = create_instance(leaf, mid);
    mid_1 = create_instance(nullptr, mid);
  }
  // Selectors are freed first; they point to nothing in the cells, so the order only keeps cleanup
  // together.
  void TearDown() override {
    for (Selector *s : made) selector_free(s);
    free_treenode(root);
    free_treenode(mid);
    free_treenode(leaf);
  }
  // Each selector is kept in made so TearDown frees it, letting lookups be written inline.
  const Selector *path(std::initializer_list<int> numbers) {
    made.push_back(from_numbers(numbers));
    return made.back();
  }
  Treenode *root, *mid, *leaf;
  Instance *root_2, *mid_0, *mid_1;
  std::vector<Selector *> made;
};

// The first number 0 starts at root, and each later number picks that instance in the cell
// reached: 2 leads into mid, then 0 or 1 picks there.
TEST_F(SelectorPath, FollowsInstanceNumbersFromTheRoot) {
  EXPECT_EQ(selector_get_instance(root, path({0, 2})), root_2);
  EXPECT_EQ(selector_get_instance(root, path({0, 2, 0})), mid_0);
  EXPECT_EQ(selector_get_instance(root, path({0, 2, 1})), mid_1);
}

TEST_F(SelectorPath, NamesNoInstance) {
  // A path of one number names a cell, not an instance.
  EXPECT_EQ(selector_get_instance(root, path({0})), nullptr);      // the root itself
  EXPECT_EQ(selector_get_instance(root, path({5})), nullptr);      // a start cell alone
  EXPECT_EQ(selector_get_instance(root, path({0, 9})), nullptr);   // no such instance
  EXPECT_EQ(selector_get_instance(root, path({0, 2, 7})), nullptr);
  EXPECT_EQ(selector_get_instance(root, path({0, 2, 1, 0})), nullptr);  // through an instance without a cell
  EXPECT_EQ(selector_get_instance(root, path({0, 0, 0})), nullptr);     // leaf has no instances
  EXPECT_EQ(selector_get_instance(nullptr, path({0, 2})), nullptr);
  EXPECT_EQ(selector_get_instance(root, nullptr), nullptr);
  Selector *empty = selector_create();
  EXPECT_EQ(selector_get_instance(root, empty), nullptr);
  selector_free(empty);
}

// A cell that is used somewhere takes the first number as one of its own
// instances.
TEST_F(SelectorPath, AUsedCellTakesTheFirstNumberAsItsInstance) {
  // The case needs mid to be used, which the create_instance into root in SetUp ensures.
  ASSERT_GT(mid->n_parents, 0);
  EXPECT_EQ(selector_get_instance(mid, path({1})), mid_1);
  // mid has only instances 0 and 1, so 2 finds nothing.
  EXPECT_EQ(selector_get_instance(mid, path({2})), nullptr);
  // ",0" is the root path wherever it starts.
  EXPECT_EQ(selector_get_instance(mid, path({0})), nullptr);
  EXPECT_EQ(selector_get_instance(leaf, path({0, 0})), nullptr);  // leaf has no instances
}

}  // namespace
