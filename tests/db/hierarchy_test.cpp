// Hierarchy walker, treenode name table, linking, statistics and freeing.
#include "db/hierarchy.h"

#include "tests/db/db_test_util.h"
#include "db/library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every walk callback below appends a tag to this shared string; tests clear it before each walk
// they compare.
std::string trace;
// The comma operator appends first and then returns 0, so the walk carries on.
int t1(Treenode *tn) { return trace += std::string("T1:") + tn->name + " ", 0; }
int t2(Treenode *tn) { return trace += std::string("T2:") + tn->name + " ", 0; }
int i1(Instance *i) { return trace += "I1:" + std::to_string(i->number) + " ", 0; }
int i2(Instance *i) { return trace += "I2:" + std::to_string(i->number) + " ", 0; }

Treenode *cell(const char *name) {
  Treenode *tn = create_schematic(name);
  // EXPECT rather than ASSERT, since ASSERT only works in functions returning void.
  EXPECT_NE(tn, nullptr);
  return tn;
}

// top has instances 0: a, 1: b, 2: a; a and b both have one instance of leaf.
struct SmallDag {
  Treenode *top = cell("top"), *a = cell("a"), *b = cell("b"), *leaf = cell("leaf");
  // Instances of top are numbered in creation order, so top holds 0: a, 1: b, 2: a, and leaf gets
  // two parents, one in a and one in b.
  SmallDag() {
    create_instance(a, top);
    create_instance(b, top);
    create_instance(a, top);
    create_instance(leaf, a);
    create_instance(leaf, b);
  }
  ~SmallDag() {
    // Tests that free the DAG themselves set top to null so the destructor does not free it twice.
    if (top != nullptr) free_dag(top);
  }
};

// Each row gives an order string, the expected return and the callback trace. (IR) shows each cell
// is walked once: instance 0 of top leads into a and its leaf instance, instance 1 into b, whose
// leaf is not entered again, and instance 2, another a, is not entered. Failing rows keep the
// callbacks that ran before the fault, e.g. two passes for (I)(I)(I).
TEST(WalkDag, OrderStrings) {
  struct Case {
    const char *order;
    int result;
    const char *trace;
  } cases[] = {
      {"T(I)T", 0, "T1:top I1:0 I1:1 I1:2 T2:top "},
      {"t(i)t", 0, "T1:top I1:0 I1:1 I1:2 T2:top "},
      {"T(R)", 0, "T1:top T1:a T1:leaf T1:b "},
      {"(R)T", 0, "T1:leaf T1:a T1:b T1:top "},
      {"T(I)T(R)", 0,
       "T1:top I1:0 I1:1 I1:2 T2:top T1:a I1:0 T2:a T1:leaf T2:leaf T1:b I1:0 T2:b "},
      {"(II)", 0, "I1:0 I2:0 I1:1 I2:1 I1:2 I2:2 "},
      {"(I)(I)", 0, "I1:0 I1:1 I1:2 I2:0 I2:1 I2:2 "},
      {"(IR)", 0, "I1:0 I1:0 I1:1 I1:0 I1:2 "},
      {"T(", 0, "T1:top "},
      {"", 0, ""},
      {"T(X)T", -1, "T1:top "},
      {"TTT", -1, "T1:top T2:top "},
      {"T)", -1, "T1:top "},
      {"(I(", -1, ""},
      {"(T)", -1, ""},
      {"I", -1, ""},
      {"R", -1, ""},
      {"(I)(I)(I)", -1, "I1:0 I1:1 I1:2 I2:0 I2:1 I2:2 "},
      {"()()()()", -1, ""},
      {"(RR)", -1, ""},
      {"TD", -1, "T1:top "},
  };
  for (const Case &c : cases) {
    SmallDag d;
    trace.clear();
    EXPECT_EQ(walk_dag(d.top, t1, t2, i1, i2, c.order), c.result) << c.order;
    EXPECT_EQ(trace, c.trace) << c.order;
    // Every cell's stamp is back to 0 after each walk, failing walks included.
    for (Treenode *tn : {d.top, d.a, d.b, d.leaf}) EXPECT_EQ(tn->stamp, 0) << c.order;
  }
}

TEST(WalkDag, ParentsFirstVisitsACellAfterAllItsParents) {
  SmallDag d;
  trace.clear();
  // With D the leaf comes after both a and b, where T(R) reaches it straight after a.
  EXPECT_EQ(walk_dag(d.top, t1, nullptr, nullptr, nullptr, "DT(R)"), 0);
  EXPECT_EQ(trace, "T1:top T1:a T1:b T1:leaf ");
}

TEST(WalkDag, StampsComeBackAndNestedWalksSeeTheirOwnVisits) {
  SmallDag d;
  d.a->stamp = 77;
  // Statics, as the callbacks are captureless lambdas turned into function pointers.
  static Treenode *inner_root;
  static int inner_visits;
  inner_root = d.b;
  inner_visits = 0;
  auto inner = [](Treenode *) {
    return walk_dag(inner_root, [](Treenode *) { return ++inner_visits, 0; }, nullptr, nullptr,
                    nullptr, "T(R)");
  };
  // Each of the four outer visits starts a full inner walk from b, and each inner walk visits leaf
  // again although the outer walk has already been there.
  EXPECT_EQ(walk_dag(d.top, inner, nullptr, nullptr, nullptr, "T(R)"), 0);
  EXPECT_EQ(inner_visits, 4 * 2);  // b and leaf, from each of the four cells
  EXPECT_EQ(d.a->stamp, 77);
  EXPECT_EQ(walk_stamp, 0);
}

// Every callback gets the context of its own walk, also when a callback
// starts a walk of its own with another context.
TEST(WalkDag, EachWalkHandsItsOwnContextToItsCallbacks) {
  SmallDag d;
  struct Visits {
    std::string trace;
    Treenode *inner_root = nullptr;
  };
  // The context pointer is the Visits of the walk that called the callback.
  auto tree = [](Treenode *tn, void *c) {
    auto *v = static_cast<Visits *>(c);
    v->trace += std::string("T:") + tn->name + " ";
    if (v->inner_root != nullptr) {
      Visits inner;
      walk_dag_with(v->inner_root, &inner, [](Treenode *t, void *ic) {
        return static_cast<Visits *>(ic)->trace += t->name, 0;
      }, nullptr, nullptr, nullptr, "T(R)");
      v->trace += "(" + inner.trace + ") ";
    }
    return 0;
  };
  auto inst = [](Instance *i, void *c) {
    return static_cast<Visits *>(c)->trace += "I:" + std::to_string(i->number) + " ", 0;
  };
  Visits outer;
  EXPECT_EQ(walk_dag_with(d.top, &outer, tree, nullptr, inst, nullptr, "T(I)"), 0);
  EXPECT_EQ(outer.trace, "T:top I:0 I:1 I:2 ");
  // Now every outer tree visit runs a nested walk from b with its own Visits, which the
  // parenthesised part of the trace shows.
  outer = Visits{"", d.b};
  EXPECT_EQ(walk_dag_with(d.top, &outer, tree, nullptr, nullptr, nullptr, "T(R)"), 0);
  EXPECT_EQ(outer.trace, "T:top (bleaf) T:a (bleaf) T:leaf (bleaf) T:b (bleaf) ");
  EXPECT_EQ(walk_stamp, 0);
}

TEST(WalkDag, InstanceCallbacksMayRemoveInstances) {
  SmallDag d;
  // Removing instance 0 renumbers b to 0 and the second a to 1: the walk goes
  // on with the instance that now has the next number.
  trace.clear();
  // The callback returns unlink_instance's result; with two of the three instances gone, only b is
  // left.
  auto unlink_it = [](Instance *i) { return i1(i), unlink_instance(i->owner, i); };
  EXPECT_EQ(walk_dag(d.top, nullptr, nullptr, unlink_it, nullptr, "(I)"), 0);
  EXPECT_EQ(trace, "I1:0 I1:1 ");
  EXPECT_EQ(d.top->n_instances, 1);
  EXPECT_EQ(d.top->first_instance->descriptor, d.b);

  // A callback that frees the cell being walked ends its walk.
  trace.clear();
  // Once a is freed the walk stops before its second tree phase, so T2 never runs.
  auto free_owner = [](Instance *i) { return i1(i), free_treenode(i->owner); };
  EXPECT_EQ(walk_dag(d.a, t1, t2, free_owner, nullptr, "T(I)T"), 0);
  EXPECT_EQ(trace, "T1:a I1:0 ");
  EXPECT_EQ(d.leaf->n_parents, 1);  // b's instance only
  free_dag(d.top);
  d.top = nullptr;
}

TEST(TreenodeTable, WholeNamesAreKeys) {
  clear_treenode_table();
  // A 40-character base that is a prefix of both keys: finding by the base alone must fail, so
  // keys are compared whole.
  std::string base(40, 'c');
  Treenode *x = cell("x"), *y = cell("y");
  Treenode *tn = x;
  int id = -1;
  EXPECT_EQ(enter_treenode((base + "1").c_str(), &tn, &id), 0);
  EXPECT_EQ(id, 0);
  tn = y;
  // A new name returns 0 and gets the next id, 0 again after a clear.
  EXPECT_EQ(enter_treenode((base + "2").c_str(), &tn, &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(tn, y);
  Treenode *found = nullptr;
  EXPECT_EQ(find_treenode((base + "1").c_str(), &found), 1);
  EXPECT_EQ(found, x);
  EXPECT_EQ(find_treenode(base.c_str(), &found), 0);
  EXPECT_EQ(found, nullptr);
  tn = nullptr;
  // An existing name returns 1 and hands back the stored cell and id, whatever tn held.
  EXPECT_EQ(enter_treenode((base + "2").c_str(), &tn, &id), 1);
  EXPECT_EQ(tn, y);
  EXPECT_EQ(id, 1);
  remove_treenode((base + "1").c_str());
  EXPECT_EQ(find_treenode((base + "1").c_str(), &found), 0);
  // Clearing resets the ids but leaves the cells, which are freed afterwards.
  clear_treenode_table();
  tn = x;
  EXPECT_EQ(enter_treenode("x", &tn, &id), 0);
  EXPECT_EQ(id, 0);
  clear_treenode_table();
  free_treenode(x);
  free_treenode(y);
}

// Cells as a reader leaves them: instances named, no descriptors.
Treenode *read_like(const char *name, std::vector<const char *> inst_names) {
  Treenode *tn = cell(name);
  // A null descriptor leaves each instance for link_descriptors to resolve by its name, cut to fit
  // NAME_LEN.
  for (const char *n : inst_names) snprintf(create_instance(nullptr, tn)->name, NAME_LEN, "%s", n);
  int id;
  enter_treenode(name, &tn, &id);
  return tn;
}

TEST(LinkDescriptors, LinksAndBuildsParents) {
  clear_treenode_table();
  Treenode *top = read_like("top", {"a", "leaf", "a"});
  Treenode *a = read_like("a", {"leaf"});
  Treenode *leaf = read_like("leaf", {});
  // A full link prints nothing and returns 1.
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(link_descriptors(), 1); }), "");
  EXPECT_EQ(a->n_parents, 2);
  EXPECT_EQ(leaf->n_parents, 2);
  EXPECT_EQ(top->n_parents, 0);
  EXPECT_EQ(get_instance(top, 1)->descriptor, leaf);
  for (Treenode *tn : {top, a, leaf})
    for (int i = 0; i < tn->n_parents; i++) EXPECT_EQ(tn->parents[i]->descriptor, tn);
  // The parents arrays lead from leaf up to top, the cell nobody contains.
  EXPECT_EQ(get_root_treenode(leaf), top);
  // Linking again gives the same arrays, not doubled ones.
  EXPECT_EQ(link_descriptors(), 1);
  EXPECT_EQ(leaf->n_parents, 2);
  clear_treenode_table();
  EXPECT_EQ(free_dag(top), 0);
}

// Each missing name is reported with its instance number and makes the result 0, yet existing
// names are still linked.
TEST(LinkDescriptors, ReportsEveryMissingDescriptor) {
  clear_treenode_table();
  Treenode *top = read_like("top", {"gone1", "a", "gone2"});
  Treenode *a = read_like("a", {});
  std::string out = stdout_of([] { EXPECT_EQ(link_descriptors(), 0); });
  EXPECT_EQ(out,
            "Zur Instanz 0 des Treenodes top gibt es keinen Descriptor gone1 !\n"
            "Zur Instanz 2 des Treenodes top gibt es keinen Descriptor gone2 !\n");
  EXPECT_EQ(a->n_parents, 1);
  EXPECT_EQ(a->parents[0], get_instance(top, 1));
  EXPECT_EQ(get_instance(top, 0)->descriptor, nullptr);
  clear_treenode_table();
  EXPECT_EQ(free_dag(top), 0);
}

// b holds a, which holds b, and b holds itself; both of b's instances are refused and left without
// descriptor.
TEST(LinkDescriptors, HierarchyThatContainsItselfIsRefused) {
  clear_treenode_table();
  Treenode *top = read_like("top", {"a"});
  Treenode *a = read_like("a", {"b"});
  Treenode *b = read_like("b", {"a", "b"});
  std::string out = stdout_of([] { EXPECT_EQ(link_descriptors(), 0); });
  EXPECT_NE(out.find("Instanz 0 des Treenodes b enthaelt a"), std::string::npos) << out;
  EXPECT_NE(out.find("Instanz 1 des Treenodes b enthaelt b"), std::string::npos) << out;
  // What is left is a hierarchy again.
  EXPECT_EQ(get_root_treenode(b), top);
  EXPECT_EQ(a->n_parents, 1);
  EXPECT_EQ(b->n_parents, 1);
  EXPECT_EQ(get_instance(b, 0)->descriptor, nullptr);
  clear_treenode_table();
  EXPECT_EQ(free_dag(top), 0);
}

TEST(InstanceType, FromTheFileNameTables) {
  free_library_tables();
  UpdateHashTbl("inv", LIB_CELL, HASH_INSERT);
  UpdateHashTbl("reg[n]", LIB_DAG, HASH_INSERT);
  EXPECT_EQ(get_instance_type("inv"), LIB_CELL);
  EXPECT_EQ(get_instance_type("reg[8]"), LIB_DAG);
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(get_instance_type("nor"), -1); }),
            "Get Instance Type: No Matching Dag File found for nor\n");
  free_library_tables();
}

TEST(Statistics, FreshSchematic) {
  Treenode *tn = cell("alu");
  long size = 0;
  std::string out = stdout_of([&] { size = get_dag_statistics(tn, 1); });
  // A fresh schematic with its 10 node and 10 edge records counts 1382 bytes.
  EXPECT_EQ(size, 1382);
  EXPECT_EQ(out,
            "Dag alu enthaelt:\n"
            "      1 Treenodes\n"
            "      0 Instances\n"
            "     10 Nodes\n"
            "     10 Edges\n"
            "      0 Bordernodes\n"
            "---------------------------------\n"
            "Gesamtgroesse:         1382 Bytes\n");
  // Mode 2 and a null cell both give -1.
  EXPECT_EQ(get_dag_statistics(tn, 2), -1);
  EXPECT_EQ(get_dag_statistics(nullptr, 0), -1);
  free_treenode(tn);
}

TEST(Statistics, SharedCellCountsOnce) {
  SmallDag d;
  // 4 cells, 5 instances, 5 parent entries, 40 node and 40 edge records.
  EXPECT_EQ(get_dag_statistics(d.top, 0), 4 * 1382 + 5 * 120 + 5 * 4);
}

TEST(Freeing, SharedLeafIsFreedOnceBeforeTheCellsAbove) {
  SmallDag d;
  trace.clear();
  // The (R)T order lists leaf ahead of both cells that contain it.
  EXPECT_EQ(walk_dag(d.top, t1, nullptr, nullptr, nullptr, "(R)T"), 0);
  EXPECT_EQ(trace, "T1:leaf T1:a T1:b T1:top ");
  EXPECT_EQ(free_dag(d.top), 0);  // a double free would stop the sanitizer build
  d.top = nullptr;
  EXPECT_EQ(free_dag(nullptr), -1);
  EXPECT_EQ(free_treenode(nullptr), -1);
}

TEST(Freeing, CellsThatStayKeepConsistentParents) {
  Treenode *top = cell("top"), *leaf = cell("leaf");
  Instance *keep = create_instance(leaf, top);
  Treenode *other = cell("other");
  create_instance(leaf, other);
  // Freeing other drops its instance from leaf's parents, leaving keep alone.
  free_treenode(other);
  ASSERT_EQ(leaf->n_parents, 1);
  EXPECT_EQ(leaf->parents[0], keep);
  free_treenode(leaf);
  // Freeing leaf clears the descriptor of the instance that stood for it.
  EXPECT_EQ(keep->descriptor, nullptr);
  free_treenode(top);
}

}  // namespace
