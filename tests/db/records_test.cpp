/*
 * Checks how cells, their graphs and their instances are created, grown, reused and freed.
 * create_schematic builds a cell whose graph holds a unit-square frame of four corner nodes and
 * four edges, with six unused records in each array. create_gn, create_ge and create_bn_slot hand
 * out free records starting from a hint index and grow an array so a free record remains after
 * each call, while delete_gn and delete_ge reset records and lower the hint. Instances are
 * appended to their owner's list, numbered by position and recorded in the instantiated cell's
 * parents list, which unlink_instance and get_root_treenode then rely on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/db/graph_check.h"
#include "lang/parse.h"
#include "db/records.h"

namespace {

using Cell = TestCell;

// A bare cell whose graph starts with empty arrays, for allocator tests.
struct EmptyGraph {
  // Arrays start with zero records, so the first allocation has to grow them.
  Treenode *tn = create_treenode();
  Graph *g = create_graph(tn, 0, 0, 0);
  ~EmptyGraph() { destroy_test_cell(tn); }
};

}  // namespace

TEST(CreateSchematic, FrameNodes) {
  Cell c("inv");
  ASSERT_NE(c.tn, nullptr);
  Graph *g = c.g();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(cell_intact(c.tn));
  struct Row {
    double x, y;
    int links;
    int edge[4];  // north, east, south, west
  };
  // Corners run north-west, north-east, south-east, south-west over the unit square with y growing
  // southwards. Link masks use north 1, east 2, south 4, west 8: node 0 links east and south (6),
  // node 1 south and west (12), node 2 north and west (9), node 3 north and east (3), and each
  // linked slot holds the frame edge leaving that way.
  const Row rows[4] = {
      {0, 0, 6, {-1, 0, 1, -1}},
      {1, 0, 12, {-1, -1, 3, 0}},
      {1, 1, 9, {3, -1, -1, 2}},
      {0, 1, 3, {1, 2, -1, -1}},
  };
  for (int n = 0; n < 4; n++) {
    SCOPED_TRACE(n);
    const GraphNode &v = g->nodes[n];
    EXPECT_EQ(v.x, rows[n].x);
    EXPECT_EQ(v.y, rows[n].y);
    EXPECT_EQ(v.links, rows[n].links);
    EXPECT_EQ(v.flags, 0x2000000u);
    for (int d = 0; d < 4; d++) EXPECT_EQ(v.edge[d], rows[n].edge[d]) << "slot " << d;
    EXPECT_EQ(v.instance, nullptr);
    EXPECT_EQ(v.ext, -1);
    EXPECT_STREQ(v.name, "__dummy__");
  }
}

TEST(CreateSchematic, FrameEdgesAndCounts) {
  Cell c("inv");
  Graph *g = c.g();
  // Edge 0 is the north side from 0 to 1, edge 1 the west side from 0 to 3, edge 2 the south side
  // from 3 to 2 and edge 3 the east side from 1 to 2; each runs west-to-east or north-to-south.
  const int ends[4][2] = {{0, 1}, {0, 3}, {3, 2}, {1, 2}};  // north, west, south, east
  for (int e = 0; e < 4; e++) {
    SCOPED_TRACE(e);
    EXPECT_EQ(g->edges[e].from, ends[e][0]);
    EXPECT_EQ(g->edges[e].to, ends[e][1]);
    EXPECT_EQ(g->edges[e].flags, 0x800000u);
    EXPECT_STREQ(g->edges[e].width, "0");
    EXPECT_EQ(g->edges[e].layer, nullptr);
  }
  // Both arrays start with ten records and both hints point at 4, the first unused one; records 4
  // to 9 share one flag value, and there are no bordernode slots yet.
  EXPECT_EQ(g->n_nodes, 10);
  EXPECT_EQ(g->n_edges, 10);
  EXPECT_EQ(g->node_hint, 4);
  EXPECT_EQ(g->edge_hint, 4);
  EXPECT_EQ(g->n_bordernodes, 0);
  for (int n = 4; n < 10; n++) EXPECT_EQ(g->nodes[n].flags, 0x40000000u);
  for (int e = 4; e < 10; e++) EXPECT_EQ(g->edges[e].flags, 0x40000000u);
  EXPECT_EQ(g->owner, c.tn);
  EXPECT_STREQ(c.tn->name, "inv");
  EXPECT_EQ(c.tn->type, TN_SCHEMATIC);
  EXPECT_EQ(c.tn->id, 0);
  EXPECT_EQ(c.tn->width, 0.0);
  EXPECT_EQ(c.tn->n_instances, 0);
  EXPECT_EQ(c.tn->first_instance, nullptr);
}

TEST(CreateSchematic, ParameterisedNameGivesType3) {
  // A name counts as parameterised when its index holds identifiers: adder[n] becomes
  // TN_PARAMETERISED while adder[4] stays TN_SCHEMATIC. The test is skipped while the
  // instance-name parser reports no identifiers for probe[n].
  if (parse_string("probe[n]", PARSE_INSTANCE_NAME) == 0 && parse_nidents == 0)
    GTEST_SKIP() << "waiting for the instance-name parser: the placeholder finds no identifiers";
  Cell c("adder[n]");
  ASSERT_NE(c.tn, nullptr);
  EXPECT_EQ(c.tn->type, TN_PARAMETERISED);
  EXPECT_STREQ(c.tn->name, "adder[n]");
  EXPECT_TRUE(cell_intact(c.tn));
  Cell fixed("adder[4]");
  EXPECT_EQ(fixed.tn->type, TN_SCHEMATIC);
}

// A cut name could turn into another cell's name: too long is refused.
TEST(CreateSchematic, NameLengthLimit) {
  // NAME_LEN - 1 characters plus the terminator fill the buffer exactly and are accepted.
  std::string longest(NAME_LEN - 1, 'a');
  Cell ok(longest.c_str());
  ASSERT_NE(ok.tn, nullptr);
  EXPECT_EQ(ok.tn->name, longest);
  // One character more is refused with a null result and an error on stderr rather than a cut
  // name; a null name is refused too.
  std::string too_long(NAME_LEN, 'a');
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_schematic(too_long.c_str()), nullptr);
  std::string msg = testing::internal::GetCapturedStderr();
  EXPECT_NE(msg.find("name too long"), std::string::npos) << msg;
  EXPECT_EQ(create_schematic(nullptr), nullptr);
}

// An over-long source returns -1 and leaves the target buffer unchanged; a fitting name is copied
// and returns 0.
TEST(CopyRecordName, RefusesWithoutTouchingTarget) {
  char buf[NAME_LEN] = "old";
  std::string too_long(NAME_LEN + 5, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(copy_record_name(buf, too_long.c_str()), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(buf, "old");
  EXPECT_EQ(copy_record_name(buf, "nand2"), 0);
  EXPECT_STREQ(buf, "nand2");
}

// The three arrays share one allocation rule: a table over them.
struct Allocator {
  const char *what;
  // Each entry wraps one allocator with readers for its capacity, its hint and whether slot i
  // counts as free, so one test runs over all three arrays.
  std::function<int(Graph *)> create;
  std::function<int(Graph *)> capacity;
  std::function<int(Graph *)> hint;
  std::function<bool(Graph *, int)> is_free;
};

static const Allocator allocators[] = {
    {"node", create_gn, [](Graph *g) { return g->n_nodes; }, [](Graph *g) { return g->node_hint; },
     [](Graph *g, int i) { return g->nodes[i].flags == GN_FREE; }},
    {"edge", create_ge, [](Graph *g) { return g->n_edges; }, [](Graph *g) { return g->edge_hint; },
     [](Graph *g, int i) { return g->edges[i].flags == GE_FREE; }},
    {"bordernode slot",
     [](Graph *g) {
       // A free slot holds -1, as is_free reads it, so writing 0 marks the returned slot as used.
       int s = create_bn_slot(g);
       g->bordernodes[s] = 0;  // the caller fills the slot before the next call
       return s;
     },
     [](Graph *g) { return g->n_bordernodes; }, [](Graph *g) { return g->bn_hint; },
     [](Graph *g, int i) { return g->bordernodes[i] == -1; }},
};

// From an empty array the first call grows it to 10, returning 0 with hint 1; calls then return
// 1..8, leaving hint 9. Taking index 9, the last free record, first doubles the array to 20, so
// the hint moves to 10 and 10..19 are free; taking 19 likewise doubles it to 40, leaving 39 free.
TEST(Allocation, GrowthAtTheBoundary) {
  for (const Allocator &a : allocators) {
    SCOPED_TRACE(a.what);
    EmptyGraph eg;
    Graph *g = eg.g;
    EXPECT_EQ(a.create(g), 0);
    EXPECT_EQ(a.capacity(g), 10);
    EXPECT_EQ(a.hint(g), 1);
    for (int i = 1; i <= 8; i++) EXPECT_EQ(a.create(g), i);
    EXPECT_EQ(a.hint(g), 9);
    EXPECT_EQ(a.capacity(g), 10);
    // Handing out the last record doubles the array first.
    EXPECT_EQ(a.create(g), 9);
    EXPECT_EQ(a.capacity(g), 20);
    EXPECT_EQ(a.hint(g), 10);
    for (int i = 10; i < 20; i++) EXPECT_TRUE(a.is_free(g, i)) << i;
    for (int i = 10; i <= 19; i++) EXPECT_EQ(a.create(g), i);
    EXPECT_EQ(a.capacity(g), 40);
    EXPECT_TRUE(a.is_free(g, 39));
  }
}

TEST(Allocation, HandedOutRecordsAreMarkedNew) {
  EmptyGraph eg;
  int n = create_gn(eg.g);
  int e = create_ge(eg.g);
  // A handed-out node and edge carry a flag value different from the one unused records hold in a
  // fresh cell, plus the placeholder name, ext -1 and width "0".
  EXPECT_EQ(eg.g->nodes[n].flags, 0x20000000u);
  EXPECT_STREQ(eg.g->nodes[n].name, "__dummy__");
  EXPECT_EQ(eg.g->nodes[n].ext, -1);
  EXPECT_EQ(eg.g->edges[e].flags, 0x20000000u);
  EXPECT_STREQ(eg.g->edges[e].width, "0");
}

TEST(Allocation, DeletedRecordIsReusedFirst) {
  EmptyGraph eg;
  Graph *g = eg.g;
  for (int i = 0; i < 7; i++) create_gn(g);
  ASSERT_EQ(g->node_hint, 7);
  g->nodes[3].x = 5;
  g->nodes[3].ext = 42;
  // Deleting node 3 lowers the hint from 7 to 3 and resets its position but keeps ext; creating
  // reuses 3 and moves the hint to 7, the next free record since 4..6 are in use.
  EXPECT_EQ(delete_gn(g, 3), 0);
  EXPECT_EQ(g->node_hint, 3);
  EXPECT_EQ(g->nodes[3].ext, 42);  // carried through files, kept on deletion
  EXPECT_EQ(g->nodes[3].x, 0.0);
  EXPECT_EQ(create_gn(g), 3);
  EXPECT_EQ(g->node_hint, 7);

  for (int i = 0; i < 5; i++) create_ge(g);
  EXPECT_EQ(delete_ge(g, 1), 0);
  EXPECT_EQ(delete_ge(g, 2), 0);
  // The hint follows the lowest deleted edge, staying at 1 after deleting 2; reusing 1 moves it to
  // 2.
  EXPECT_EQ(g->edge_hint, 1);
  EXPECT_EQ(create_ge(g), 1);
  EXPECT_EQ(g->edge_hint, 2);
}

// A hint read from a file is not trusted: the allocator never hands out a
// record in use and never indexes past the array.
TEST(Allocation, UntrustworthyHints) {
  struct Case {
    const char *what;
    int hint;
  };
  const Case cases[] = {{"in use", 2}, {"past the capacity", 10}, {"far past", 1000}, {"negative", -7}};
  // A fresh cell uses records 0 to 3, so 4 is the first free one; whether the hint points at a
  // used record, past the array or below zero, create returns 4 and sets the hint to 5.
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Cell c("cell");
    Graph *g = c.g();
    g->node_hint = k.hint;
    g->edge_hint = k.hint;
    EXPECT_EQ(create_gn(g), 4);
    EXPECT_EQ(create_ge(g), 4);
    EXPECT_EQ(g->node_hint, 5);
    EXPECT_EQ(g->edge_hint, 5);
  }
}

TEST(Allocation, ArrayWithoutFreeRecordGrows) {
  // Only a broken file gives an array whose records are all in use.
  Treenode *tn = create_treenode();
  // One node, three edges and two bordernode slots, all marked in use below.
  Graph *g = create_graph(tn, 1, 3, 2);
  g->nodes[0].flags = GN_WIRE;
  for (int e = 0; e < 3; e++) g->edges[e].flags = GE_WIRE;
  g->bordernodes[0] = g->bordernodes[1] = 0;
  // The full node array grows and index 1 is returned; only a lower bound on the count is checked,
  // but its last record must be free and node 0 untouched.
  EXPECT_EQ(create_gn(g), 1);
  EXPECT_GE(g->n_nodes, 3);
  EXPECT_EQ(g->nodes[g->n_nodes - 1].flags, GN_FREE);
  EXPECT_EQ(g->nodes[0].flags, GN_WIRE);
  // The three used edges double to six, 3 is handed out and the hint moves to 4; the two
  // bordernode slots likewise double to four and slot 2 is returned.
  EXPECT_EQ(create_ge(g), 3);
  EXPECT_EQ(g->n_edges, 6);
  EXPECT_EQ(g->edge_hint, 4);
  EXPECT_EQ(create_bn_slot(g), 2);
  EXPECT_EQ(g->n_bordernodes, 4);
  destroy_test_cell(tn);
}

TEST(Deletion, IndicesOutsideTheArray) {
  Cell c("cell");
  Graph *g = c.g();
  // Negative and past-the-end indices are refused with -1, as is a null graph, and the cell stays
  // intact.
  for (int idx : {-1, g->n_nodes, g->n_nodes + 1, -1000}) {
    EXPECT_EQ(delete_gn(g, idx), -1) << idx;
    EXPECT_EQ(delete_ge(g, idx), -1) << idx;
  }
  EXPECT_EQ(delete_gn(nullptr, 0), -1);
  EXPECT_EQ(delete_ge(nullptr, 0), -1);
  EXPECT_TRUE(cell_intact(c.tn));
}

TEST(Deletion, EdgeReturnsToFreeState) {
  Cell c("cell");
  Graph *g = c.g();
  int e = create_ge(g);
  g->edges[e].flags = GE_WIRE;
  set_ge_name(g, e, "net7");
  set_ge_width(g, e, "4");
  g->edges[e].layer = strdup("mm");
  g->edges[e].attr = 3;
  // Deletion resets name, width and layer to those of a free record, while attr keeps its value.
  EXPECT_EQ(delete_ge(g, e), 0);
  EXPECT_EQ(g->edges[e].flags, GE_FREE);
  EXPECT_STREQ(g->edges[e].name, "__dummy__");
  EXPECT_STREQ(g->edges[e].width, "0");
  EXPECT_EQ(g->edges[e].layer, nullptr);
  EXPECT_EQ(g->edges[e].attr, 3);
  EXPECT_TRUE(cell_intact(c.tn));
}

// The connector sits in two slots and node 2 in a third; deleting the connector sets both of its
// slots to -1, leaves the third and does not move bn_hint.
TEST(Deletion, ConnectorLeavesEveryBordernodeSlot) {
  Cell c("cell");
  Graph *g = c.g();
  int n = create_gn(g);
  g->nodes[n].flags = GN_BORDER_IN;
  int s0 = create_bn_slot(g);
  g->bordernodes[s0] = n;
  int s1 = create_bn_slot(g);
  g->bordernodes[s1] = n;
  int other = create_bn_slot(g);
  g->bordernodes[other] = 2;
  int hint = g->bn_hint;
  EXPECT_EQ(delete_gn(g, n), 0);
  EXPECT_EQ(g->bordernodes[s0], -1);
  EXPECT_EQ(g->bordernodes[s1], -1);
  EXPECT_EQ(g->bordernodes[other], 2);
  EXPECT_EQ(g->bn_hint, hint);
  EXPECT_EQ(g->nodes[n].flags, GN_FREE);
}

TEST(Deletion, InitGeMakesAFreeRecord) {
  Cell c("cell");
  Graph *g = c.g();
  int e = create_ge(g);
  g->edges[e].flags = GE_WIRE;
  set_ge_name(g, e, "a");
  g->edges[e].layer = strdup("x");
  // init_ge resets a used edge to the free state like delete_ge; indices -1 and n_edges are
  // ignored.
  init_ge(g, e);
  EXPECT_EQ(g->edges[e].flags, GE_FREE);
  EXPECT_STREQ(g->edges[e].name, "__dummy__");
  EXPECT_STREQ(g->edges[e].width, "0");
  EXPECT_EQ(g->edges[e].layer, nullptr);
  init_ge(g, -1);
  init_ge(g, g->n_edges);
  EXPECT_TRUE(cell_intact(c.tn));
}

// A null text keeps the old one, and an equal text keeps the same buffer, checked by pointer; a
// longer text replaces it.
TEST(Setters, EdgeTextsKeepOnNullOrEqual) {
  Cell c("cell");
  Graph *g = c.g();
  int e = create_ge(g);
  set_ge_width(g, e, "8");
  char *before = g->edges[e].width;
  set_ge_width(g, e, nullptr);
  EXPECT_EQ(g->edges[e].width, before);
  EXPECT_STREQ(g->edges[e].width, "8");
  set_ge_width(g, e, "8");
  EXPECT_EQ(g->edges[e].width, before);
  set_ge_name(g, e, "bus");
  char *name = g->edges[e].name;
  set_ge_name(g, e, "bus");
  EXPECT_EQ(g->edges[e].name, name);
  set_ge_name(g, e, nullptr);
  EXPECT_STREQ(g->edges[e].name, "bus");
  set_ge_name(g, e, "a much longer net name than before \t\n ");
  EXPECT_STREQ(g->edges[e].name, "a much longer net name than before \t\n ");
  // A text taken from the old one survives its replacement.
  set_ge_name(g, e, g->edges[e].name + 2);
  // The tail from offset 2 is read before the old name is released, so the result is the old text
  // minus its first two characters.
  EXPECT_STREQ(g->edges[e].name, "much longer net name than before \t\n ");
}

TEST(Setters, NodeNameAlwaysCopies) {
  Cell c("cell");
  Graph *g = c.g();
  int n = create_gn(g);
  set_gn_name(g, n, "clk");
  EXPECT_STREQ(g->nodes[n].name, "clk");
  // Setting a node's name from its own name keeps it, and an empty name is stored as empty.
  set_gn_name(g, n, g->nodes[n].name);
  EXPECT_STREQ(g->nodes[n].name, "clk");
  set_gn_name(g, n, "");
  EXPECT_STREQ(g->nodes[n].name, "");
}

// A null graph gives -1; freeing a graph with a layer text set returns 0 and clears the owner's
// graph pointer.
TEST(FreeGraph, ReleasesEverythingAndDetaches) {
  EXPECT_EQ(free_graph(nullptr), -1);
  Cell c("cell");
  Graph *g = c.g();
  int e = create_ge(g);
  g->edges[e].layer = strdup("ab");
  EXPECT_EQ(free_graph(g), 0);
  EXPECT_EQ(c.tn->graph, nullptr);  // LeakSanitizer checks the rest
}

namespace {
// Walks the owner's list from first_instance along next, writing each number followed by a space,
// and returns how many instances it passed.
int numbers_of(Treenode *tn, std::string *out) {
  int count = 0;
  out->clear();
  for (Instance *i = tn->first_instance; i; i = i->next, count++)
    *out += std::to_string(i->number) + " ";
  return count;
}
}  // namespace

TEST(Instances, CreateAppendsAndLinksParents) {
  Cell leaf("leaf");  // outlives the cell holding its instances
  Cell top("top");
  // Instances are appended in creation order and numbered by position, so c is 2; each takes its
  // cell's name, or __instance__ without a cell, and the cell's parents list gets a and c in
  // order. get_instance finds by number, giving null past the end or for a null owner.
  Instance *a = create_instance(leaf.tn, top.tn);
  Instance *b = create_instance(nullptr, top.tn);
  Instance *c = create_instance(leaf.tn, top.tn);
  ASSERT_TRUE(a && b && c);
  EXPECT_STREQ(a->name, "leaf");
  EXPECT_STREQ(b->name, "__instance__");
  EXPECT_EQ(top.tn->first_instance, a);
  EXPECT_EQ(top.tn->last_instance, c);
  EXPECT_EQ(c->number, 2);
  EXPECT_EQ(top.tn->n_instances, 3);
  ASSERT_EQ(leaf.tn->n_parents, 2);
  EXPECT_EQ(leaf.tn->parents[0], a);
  EXPECT_EQ(leaf.tn->parents[1], c);
  EXPECT_EQ(a->owner, top.tn);
  EXPECT_EQ(get_instance(top.tn, 1), b);
  EXPECT_EQ(get_instance(top.tn, 3), nullptr);
  EXPECT_EQ(get_instance(nullptr, 0), nullptr);
  EXPECT_TRUE(cell_intact(top.tn));
}

TEST(Instances, UnlinkRenumbersAndUpdatesParents) {
  struct Case {
    int which;  // position unlinked among three
    const char *numbers_after;
  };
  // Whichever of three instances is removed, the survivors are renumbered 0 and 1, and the leaf's
  // parents list drops the removed one while keeping the others in order.
  const Case cases[] = {{0, "0 1 "}, {1, "0 1 "}, {2, "0 1 "}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.which);
    Cell leaf("leaf");
    Cell top("top");
    Instance *inst[3];
    for (Instance *&i : inst) i = create_instance(leaf.tn, top.tn);
    Instance *gone = inst[k.which];
    EXPECT_EQ(unlink_instance(top.tn, gone), 0);
    std::string numbers;
    EXPECT_EQ(numbers_of(top.tn, &numbers), 2);
    EXPECT_EQ(numbers, k.numbers_after);
    EXPECT_EQ(top.tn->n_instances, 2);
    ASSERT_EQ(leaf.tn->n_parents, 2);
    int p = 0;
    for (int i = 0; i < 3; i++) {
      if (i == k.which) continue;
      EXPECT_EQ(leaf.tn->parents[p++], inst[i]);
    }
    EXPECT_TRUE(cell_intact(top.tn));
  }
}

TEST(Instances, UnlinkKeepsHiddenNumbersHidden) {
  Cell top("top");
  Instance *a = create_instance(nullptr, top.tn);
  Instance *b = create_instance(nullptr, top.tn);
  Instance *c = create_instance(nullptr, top.tn);
  c->number = ~c->number;  // a moving copy hides its number
  EXPECT_EQ(unlink_instance(top.tn, a), 0);
  EXPECT_EQ(b->number, 0);
  // Renumbering keeps hidden numbers in complement form: c moves from position 2 to 1 and reads
  // ~1, while b becomes 0.
  EXPECT_EQ(c->number, ~1);
}

TEST(Instances, UnlinkRefusals) {
  Cell top("top");
  Cell other("other");
  Instance *stray = create_instance(nullptr, other.tn);
  EXPECT_EQ(unlink_instance(top.tn, stray), -1);  // owner has no instances
  Instance *mine = create_instance(nullptr, top.tn);
  // Not in this owner's list: nothing changes in either list.
  EXPECT_EQ(unlink_instance(top.tn, stray), -1);
  EXPECT_EQ(top.tn->n_instances, 1);
  EXPECT_EQ(top.tn->first_instance, mine);
  EXPECT_EQ(other.tn->n_instances, 1);
  EXPECT_EQ(other.tn->first_instance, stray);
  // A null instance or a null owner is refused as well.
  EXPECT_EQ(unlink_instance(top.tn, nullptr), -1);
  EXPECT_EQ(unlink_instance(nullptr, mine), -1);
  EXPECT_TRUE(cell_intact(top.tn));
  EXPECT_TRUE(cell_intact(other.tn));
  // Unlinking the only instance empties the list, clearing both first and last.
  EXPECT_EQ(unlink_instance(top.tn, mine), 0);
  EXPECT_EQ(top.tn->first_instance, nullptr);
  EXPECT_EQ(top.tn->last_instance, nullptr);
  EXPECT_TRUE(cell_intact(top.tn));
}

TEST(RootTreenode, FollowsFirstParent) {
  Cell root("root");
  Cell mid("mid");
  Cell leaf("leaf");
  // A cell without parents is its own root; otherwise the walk climbs through the owner of
  // parents[0]: leaf to mid to root.
  EXPECT_EQ(get_root_treenode(leaf.tn), leaf.tn);
  create_instance(mid.tn, root.tn);
  create_instance(leaf.tn, mid.tn);
  Cell other("other");
  create_instance(leaf.tn, other.tn);  // a second parent is not followed
  EXPECT_EQ(get_root_treenode(leaf.tn), root.tn);
  EXPECT_EQ(get_root_treenode(mid.tn), root.tn);
  EXPECT_EQ(get_root_treenode(root.tn), root.tn);
  EXPECT_EQ(get_root_treenode(nullptr), nullptr);
  destroy_test_cell(other.tn);
  other.tn = nullptr;
  // Owners go before the cells they instantiate, so no descriptor dangles.
  destroy_test_cell(root.tn);
  root.tn = nullptr;
  destroy_test_cell(mid.tn);
  mid.tn = nullptr;
}

// A design that instantiates itself must not hang the walk.
TEST(RootTreenode, CycleOfParentsEnds) {
  // Cell i instantiates cell i + 1 modulo the length, so length 1 is a cell holding itself; the
  // walk from a cell on the cycle returns that cell, and so does the walk from below, whose first
  // parent leads into the cycle.
  for (int length : {1, 2, 3, 7}) {
    SCOPED_TRACE(length);
    std::vector<Treenode *> cells;
    for (int i = 0; i < length; i++) cells.push_back(create_schematic("c"));
    for (int i = 0; i < length; i++) create_instance(cells[(i + 1) % length], cells[i]);
    Treenode *below = create_schematic("below");
    create_instance(below, cells[0]);
    EXPECT_EQ(get_root_treenode(cells[0]), cells[0]);
    EXPECT_EQ(get_root_treenode(below), below);
    // The cycle is broken by unlinking every instance before any cell is destroyed.
    for (Treenode *t : cells)
      while (t->first_instance) unlink_instance(t, t->first_instance);
    for (Treenode *t : cells) destroy_test_cell(t);
    destroy_test_cell(below);
  }
}
