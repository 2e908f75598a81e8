// The callback registry: lists, order, removal and its failures.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "ui/xm/callbacks.h"
#include "tests/ui/harness.h"


#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

// Allocation failures on demand: the registry allocates with the nothrow
// operators, which this program replaces.
static bool fail_allocations = false;

// The registry's nothrow allocations come here: while fail_allocations is set each one returns
// null, and otherwise the throwing operator is used with any exception turned into null, so the
// registry only ever sees failure as a null result.
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
  if (fail_allocations) return nullptr;
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

// The array form follows the same rule as the single-object form above, so a registry array
// allocation can be made to fail just as a node can.
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept {
  if (fail_allocations) return nullptr;
  try {
    return ::operator new[](n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// Each fired callback appends one string here, and the fixture clears it first, so a test compares
// the whole firing sequence in order.
std::vector<std::string> calls;

void record(int list, void *client) {
  // The list number followed by the client's text: list 3 with client A gives "3a".
  calls.push_back(std::to_string(list) + static_cast<const char *>(client));
}
void record_other(int list, void *client) {
  // The "other" prefix tells this function apart from record for the same client, as in "other3b".
  calls.push_back("other" + std::to_string(list) + static_cast<const char *>(client));
}
void remove_self(int list, void *client) {
  calls.push_back("self");
  // Removing itself while its own list is firing; the test below expects the list to carry on to
  // the next node.
  vorna_cb_RemoveCallback(list, remove_self, client);
}

// The clients are matched by address on removal, so the same A registered twice is two matching
// entries.
char A[] = "a", B[] = "b", C[] = "c";

class CallbackRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    vorna_cb_init();
  }
  void TearDown() override { vorna_cb_free(); }
};

// No fixture here, so the registry starts freed; every call must do nothing, and a removal must
// not even report a miss.
TEST(CallbackRegistryLife, NothingHappensBeforeInitOrAfterFree) {
  calls.clear();
  vorna_cb_free();
  ASSERT_EQ(vorna_cb_list, nullptr);
  vorna_cb_AddCallback(0, record, A);
  vorna_cb_CallCallbacks(0);
  vorna_cb_RemoveAllCallbacks(0);
  {
    harness::Capture err(2);
    vorna_cb_RemoveCallback(0, record, A);
    EXPECT_EQ(err.text(), "");
  }
  // A callback added before a free must not survive it: the later CallCallbacks records nothing.
  vorna_cb_init();
  vorna_cb_AddCallback(0, record, A);
  vorna_cb_free();
  EXPECT_EQ(vorna_cb_list, nullptr);
  vorna_cb_CallCallbacks(0);
  vorna_cb_free();  // twice is harmless
  EXPECT_TRUE(calls.empty());
}

TEST_F(CallbackRegistry, FiresInRegistrationOrderWithListNumberAndClient) {
  vorna_cb_AddCallback(3, record, A);
  vorna_cb_AddCallback(3, record_other, B);
  vorna_cb_AddCallback(3, record, A);  // the same twice is called twice
  vorna_cb_AddCallback(0, record, C);
  vorna_cb_CallCallbacks(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"3a", "other3b", "3a"}));
  calls.clear();
  vorna_cb_CallCallbacks(0);
  vorna_cb_CallCallbacks(1);  // no listener
  EXPECT_EQ(calls, (std::vector<std::string>{"0c"}));
}

TEST_F(CallbackRegistry, IgnoresBadListNumbersAndNullFunctions) {
  harness::Capture err(2);
  // List 6 is rejected like -1 and 100 while list 5 is used elsewhere, and none of them prints an
  // error.
  for (int list : {-1, 6, 100}) {
    vorna_cb_AddCallback(list, record, A);
    vorna_cb_CallCallbacks(list);
    vorna_cb_RemoveCallback(list, record, A);
    vorna_cb_RemoveAllCallbacks(list);
  }
  vorna_cb_AddCallback(2, nullptr, A);
  // A null function is never stored, so list 2 stays empty.
  EXPECT_EQ(vorna_cb_list[2], nullptr);
  for (int list = 0; list < VORNA_CB_LISTS; list++) vorna_cb_CallCallbacks(list);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(err.text(), "");
}

struct RemoveCase {
  const char *name;
  VornaCallbackProc fn;
  char *client;
  std::vector<std::string> left;
};

TEST_F(CallbackRegistry, RemoveTakesTheFirstMatchAndMendsTheList) {
  // List 1 holds a, b, a, c; removing record with A drops only the first a, and record_other with
  // A matches nothing because the function differs.
  const RemoveCase cases[] = {
      {"head", record, A, {"1b", "1a", "1c"}},
      {"middle", record, B, {"1a", "1a", "1c"}},
      {"tail", record, C, {"1a", "1b", "1a"}},
      {"client must match too", record_other, A, {"1a", "1b", "1a", "1c"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying list 1 first keeps each case independent of the one before it.
    vorna_cb_RemoveAllCallbacks(1);
    for (char *client : {A, B, A, C}) vorna_cb_AddCallback(1, record, client);
    {
      // Swallows the not-found message of the last case so it does not reach the output.
      harness::Capture err(2);
      vorna_cb_RemoveCallback(1, c.fn, c.client);
    }
    calls.clear();
    vorna_cb_CallCallbacks(1);
    EXPECT_EQ(calls, c.left);
    // The links both ways are intact.
    CallbackNode *last = nullptr;
    // Walking forward, each node's prev must be the node before it, and the head's prev must be
    // null.
    for (CallbackNode *n = vorna_cb_list[1]; n != nullptr; n = n->next) {
      EXPECT_EQ(n->prev, last);
      last = n;
    }
  }
}

TEST_F(CallbackRegistry, RemovingAnUnknownCallbackSaysSoAndChangesNothing) {
  vorna_cb_AddCallback(4, record, A);
  harness::Capture err(2);
  vorna_cb_RemoveCallback(4, record, B);
  vorna_cb_RemoveCallback(5, record, A);  // empty list
  std::ostringstream one;
  // The message names the function pointer and not the client, so the miss on list 4 and the one
  // on empty list 5 print the same text twice.
  one << "\nvorna_cb_RemoveCallback : callback " << reinterpret_cast<void *>(record)
      << " not found!";
  EXPECT_EQ(err.text(), one.str() + one.str());
  vorna_cb_CallCallbacks(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"4a"}));
}

TEST_F(CallbackRegistry, RemoveAllEmptiesOneListOnly) {
  vorna_cb_AddCallback(2, record, A);
  vorna_cb_AddCallback(2, record, B);
  vorna_cb_AddCallback(5, record, C);
  vorna_cb_RemoveAllCallbacks(2);
  vorna_cb_CallCallbacks(2);
  vorna_cb_CallCallbacks(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"5c"}));
}

TEST_F(CallbackRegistry, InitAgainStartsWithEmptyLists) {
  vorna_cb_AddCallback(0, record, A);
  vorna_cb_init();
  vorna_cb_CallCallbacks(0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CallbackRegistry, AFunctionMayRemoveItselfWhileItsListFires) {
  vorna_cb_AddCallback(0, remove_self, A);
  vorna_cb_AddCallback(0, record, B);
  vorna_cb_CallCallbacks(0);
  vorna_cb_CallCallbacks(0);
  // The first firing runs remove_self and then B; the second runs only B.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "0b", "0b"}));
}

// The program's out-of-memory status, with the registry's own messages.
TEST(CallbackRegistryDeath, FailedAllocationEndsWithTheOutOfMemoryStatus) {
  // EXPECT_EXIT runs the block in a child process, so setting fail_allocations there leaves this
  // process's allocations working.
  EXPECT_EXIT(
      {
        fail_allocations = true;
        vorna_cb_init();
      },
      ::testing::ExitedWithCode(2), "\nvorna_cb_init : create vorna_cb_list failed!");
  // Here init succeeds first, so the failure comes from AddCallback's own allocation.
  EXPECT_EXIT(
      {
        vorna_cb_init();
        fail_allocations = true;
        vorna_cb_AddCallback(0, record, A);
      },
      ::testing::ExitedWithCode(2), "\nvorna_cb_AddCallback : create vorna_cb_list failed!");
}

}  // namespace
