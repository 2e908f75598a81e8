// Hierarchy walker, treenode name table, statistics and freeing.
#include "db/hierarchy.h"

#include "db/library.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Raised by one for each walk in progress, so a walk started from inside a callback marks cells
// with its own value; visited() compares a cell's stamp with it.
int walk_stamp = 0;

TreenodeEntry *treenode_table[TREENODE_BUCKETS];
// Ids are handed out in the order names are first entered and start again from zero after
// clear_treenode_table.
int treenode_id_counter = 0;

// ---------------------------------------------------------------------------
// Walker

// A cell visited by a walk and the stamp it had before; treenode becomes NULL
// when a callback frees the cell during the walk.
struct WalkSave {
  Treenode *treenode;
  int old_stamp;
};

// saves lists every cell this walk stamped, in the order visited, so walk_dag_with can give each
// one its old stamp back.
struct Walk {
  TreenodeContextFn t1, t2;
  InstanceContextFn i1, i2;
  void *context;
  const char *order;  // after a leading "D"
  bool parents_first;
  std::vector<WalkSave> saves;
};

// Walks in progress, innermost last: free_treenode tells them about a cell
// that is gone.
static std::vector<Walk *> active_walks;

static bool visited(const Treenode *tn) {
  return static_cast<signed char>(tn->stamp) == walk_stamp;
}

// Clears the pointer in the saves of every nested walk, so neither the gone() checks nor the final
// stamp restore touch the freed cell.
static void forget_in_walks(const Treenode *tn) {
  for (Walk *w : active_walks)
    for (WalkSave &s : w->saves)
      if (s.treenode == tn) s.treenode = nullptr;
}

static int walk_cell(Treenode *tn, Walk &w);

// The instances of tn by number, NULL where none has it (the first of a
// number wins, as with get_instance).
static void index_instances(const Treenode *tn, std::vector<Instance *> &by_number) {
  // Example: with n_instances 3 and instances numbered 0, 2, 2, 5, the slots are the 0, nothing,
  // and the first 2; number 5 falls outside and is skipped.
  by_number.assign(static_cast<size_t>(tn->n_instances > 0 ? tn->n_instances : 0), nullptr);
  for (Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next) {
    if (inst->number < 0 || inst->number >= tn->n_instances) continue;
    Instance *&slot = by_number[static_cast<size_t>(inst->number)];
    if (slot == nullptr) slot = inst;
  }
}

// Runs one group (letters between "(" and ")") over the instances of tn,
// the cell of w.saves[me]. first_i: how many "I" came before the group in
// the whole order text.
static void run_group(Treenode *tn, Walk &w, size_t me, const char *group, int len,
                      int first_i) {
  // Uses the index me rather than a reference, because walk_cell calls made during the group push
  // onto w.saves and can reallocate it.
  auto gone = [&] { return w.saves[me].treenode == nullptr; };
  std::vector<Instance *> by_number;
  int indexed = -1;
  for (int i = 0; i < tn->n_instances; i++) {
    // A callback that adds or removes an instance of tn renumbers the rest.
    if (indexed != tn->n_instances) {
      index_instances(tn, by_number);
      indexed = tn->n_instances;
    }
    Instance *inst = by_number[static_cast<size_t>(i)];
    if (inst == nullptr) continue;
    int n_i = first_i;
    for (int k = 0; k < len; k++) {
      if (group[k] == 'R') {
        // A descriptor already stamped by this walk returns at once, so a cell shared by several
        // instances is visited only once.
        if (inst->descriptor != nullptr) walk_cell(inst->descriptor, w);
      } else {  // 'I'
        n_i++;
        InstanceContextFn f = n_i == 1 ? w.i1 : w.i2;
        if (f != nullptr) f(inst, w.context);
      }
      if (gone()) return;
    }
  }
}

static int walk_cell(Treenode *tn, Walk &w) {
  if (visited(tn)) return 0;
  // With a leading "D", a cell is entered only once the owners of all its parents are stamped.
  // Otherwise it returns 0 and is entered later, when reached again through a parent that comes
  // later.
  if (w.parents_first) {
    for (int p = 0; p < tn->n_parents; p++) {
      Instance *inst = tn->parents != nullptr ? tn->parents[p] : nullptr;
      if (inst != nullptr && inst->owner != nullptr && !visited(inst->owner)) return 0;
    }
  }
  size_t me = w.saves.size();
  // The cell is stamped before any callback runs, so recursion that comes back to it stops at
  // visited().
  w.saves.push_back({tn, tn->stamp});
  tn->stamp = static_cast<uint8_t>(walk_stamp & 0xff);
  auto gone = [&] { return w.saves[me].treenode == nullptr; };

  // The order allows at most two T, two I, one R and three groups. A group holds at most three
  // letters, so eight bytes of group are enough.
  int n_t = 0, n_i = 0, n_r = 0, n_groups = 0;
  char group[8];
  int group_len = 0, group_first_i = 0;
  bool in_group = false;
  // Letters are checked only as they are reached, so callbacks before a bad letter have already
  // run. A group left open at the end of the text is never run, and the result is 0.
  for (const char *p = w.order; *p != '\0'; p++) {
    char c = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    if (!in_group) {
      if (c == 'T') {
        if (++n_t > 2) return -1;
        TreenodeContextFn f = n_t == 1 ? w.t1 : w.t2;
        if (f != nullptr) f(tn, w.context);
        if (gone()) return 0;
      } else if (c == '(') {
        if (++n_groups > 3) return -1;
        in_group = true;
        group_len = 0;
        group_first_i = n_i;
      } else {
        return -1;
      }
    } else {
      if (c == 'I') {
        if (++n_i > 2) return -1;
        group[group_len++] = c;
      } else if (c == 'R') {
        if (++n_r > 1) return -1;
        group[group_len++] = c;
      } else if (c == ')') {
        in_group = false;
        run_group(tn, w, me, group, group_len, group_first_i);
        if (gone()) return 0;
      } else {
        return -1;
      }
    }
  }
  return 0;
}

int walk_dag_with(Treenode *root, void *context, TreenodeContextFn t1, TreenodeContextFn t2,
                  InstanceContextFn i1, InstanceContextFn i2, const char *order) {
  if (root == nullptr || order == nullptr) return -1;
  Walk w{t1, t2, i1, i2, context, order, false, {}};
  // The "D" is dropped from the order, so the letters that follow are parsed the same as without
  // it.
  if (toupper(static_cast<unsigned char>(order[0])) == 'D') {
    w.parents_first = true;
    w.order = order + 1;
  }
  active_walks.push_back(&w);
  walk_stamp++;
  int r = walk_cell(root, w);
  walk_stamp--;
  active_walks.pop_back();
  // Stamps are restored only after walk_stamp drops back, and only for cells that were not freed
  // during the walk.
  for (const WalkSave &s : w.saves)
    if (s.treenode != nullptr) s.treenode->stamp = static_cast<uint8_t>(s.old_stamp);
  return r;
}

// The callbacks of walk_dag, reached through the context of walk_dag_with.
struct PlainCallbacks {
  TreenodeFn t1, t2;
  InstanceFn i1, i2;
};

static int plain_t1(Treenode *tn, void *c) { return static_cast<PlainCallbacks *>(c)->t1(tn); }
static int plain_t2(Treenode *tn, void *c) { return static_cast<PlainCallbacks *>(c)->t2(tn); }
static int plain_i1(Instance *inst, void *c) { return static_cast<PlainCallbacks *>(c)->i1(inst); }
static int plain_i2(Instance *inst, void *c) { return static_cast<PlainCallbacks *>(c)->i2(inst); }

int walk_dag(Treenode *root, TreenodeFn t1, TreenodeFn t2, InstanceFn i1, InstanceFn i2,
             const char *order) {
  // plain lives on this stack frame and is used only while walk_dag_with runs, before this
  // function returns.
  PlainCallbacks plain{t1, t2, i1, i2};
  return walk_dag_with(root, &plain, t1 != nullptr ? plain_t1 : nullptr,
                       t2 != nullptr ? plain_t2 : nullptr, i1 != nullptr ? plain_i1 : nullptr,
                       i2 != nullptr ? plain_i2 : nullptr, order);
}

// ---------------------------------------------------------------------------
// Treenode name table

static int table_bucket(const char *name) {
  // Bytes are summed as signed char, so the sum can be negative and is moved back into range.
  // Names that are anagrams always land in the same bucket.
  int sum = 0;
  for (const char *p = name; *p != '\0'; p++) sum += static_cast<signed char>(*p);
  int b = sum % TREENODE_BUCKETS;
  return b < 0 ? b + TREENODE_BUCKETS : b;
}

static TreenodeEntry *lookup_entry(const char *name) {
  for (TreenodeEntry *e = treenode_table[table_bucket(name)]; e != nullptr; e = e->next)
    if (strcmp(e->name, name) == 0) return e;
  return nullptr;
}

int find_treenode(const char *name, Treenode **tn) {
  TreenodeEntry *e = lookup_entry(name);
  *tn = e != nullptr ? e->treenode : nullptr;
  return e != nullptr ? 1 : 0;
}

// An existing name gives back its stored treenode and id and returns 1, and the *tn passed in is
// ignored. A new name stores *tn with the next id at the bucket's tail and returns 0.
int enter_treenode(const char *name, Treenode **tn, int *id) {
  if (TreenodeEntry *e = lookup_entry(name)) {
    *tn = e->treenode;
    *id = e->id;
    return 1;
  }
  auto *e = static_cast<TreenodeEntry *>(calloc(1, sizeof(TreenodeEntry)));
  char *copy = strdup(name);
  if (e == nullptr || copy == nullptr) out_of_memory();
  e->name = copy;
  e->treenode = *tn;
  e->id = treenode_id_counter++;
  TreenodeEntry **tail = &treenode_table[table_bucket(name)];
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = e;
  *id = e->id;
  return 0;
}

// Only the table entry and its copied name are freed; the treenode stays. A name that is not in
// the table is ignored.
void remove_treenode(const char *name) {
  for (TreenodeEntry **p = &treenode_table[table_bucket(name)]; *p != nullptr; p = &(*p)->next) {
    if (strcmp((*p)->name, name) == 0) {
      TreenodeEntry *gone = *p;
      *p = gone->next;
      free(gone->name);
      free(gone);
      return;
    }
  }
}

// Frees the entries and names but not the treenodes they point to.
void clear_treenode_table() {
  for (TreenodeEntry *&head : treenode_table) {
    while (head != nullptr) {
      TreenodeEntry *next = head->next;
      free(head->name);
      free(head);
      head = next;
    }
  }
  treenode_id_counter = 0;
}

// ---------------------------------------------------------------------------
// Linking

template <typename F>
static void for_each_table_cell(F f) {
  // Entries whose treenode is null are skipped by every linking pass.
  for (TreenodeEntry *head : treenode_table)
    for (TreenodeEntry *e = head; e != nullptr; e = e->next)
      if (e->treenode != nullptr) f(e->treenode);
}

// Depth-first search for instances that lead back to a cell on the current
// path; the stamp serves as colour. Each such instance is unlinked. false
// when one was found.
enum { CELL_NEW = 0, CELL_ON_PATH = 1, CELL_DONE = 2 };

// A descriptor still marked CELL_ON_PATH is an ancestor, so the instance that reaches it closes a
// cycle. It is cut off and removed from the parent count, so that count still matches the array
// built later.
static bool break_cycles(Treenode *tn) {
  bool ok = true;
  tn->stamp = CELL_ON_PATH;
  for (Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next) {
    Treenode *d = inst->descriptor;
    if (d == nullptr) continue;
    if (d->stamp == CELL_ON_PATH) {
      printf("Link Descriptors: Instanz %d des Treenodes %s enthaelt %s, das den Treenode "
             "selbst enthaelt !\n",
             inst->number, tn->name, d->name);
      inst->descriptor = nullptr;
      d->n_parents--;
      ok = false;
    } else if (d->stamp == CELL_NEW && !break_cycles(d)) {
      ok = false;
    }
  }
  tn->stamp = CELL_DONE;
  return ok;
}

// The passes run in order: reset, resolve names and count parents, cut cycles, allocate the
// parents arrays, fill them. It returns 1 only when every instance found its descriptor and there
// was no cycle.
int link_descriptors() {
  bool ok = true;
  // Rebuilt from scratch, so that n_parents always counts the parents array.
  for_each_table_cell([](Treenode *tn) {
    free(tn->parents);
    tn->parents = nullptr;
    tn->n_parents = 0;
    tn->stamp = CELL_NEW;
  });
  for_each_table_cell([&](Treenode *tn) {
    for (Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next) {
      Treenode *d = nullptr;
      // A name entered with a null treenode counts as having no descriptor.
      if (!find_treenode(inst->name, &d) || d == nullptr) {
        printf("Zur Instanz %d des Treenodes %s gibt es keinen Descriptor %s !\n", inst->number,
               tn->name, inst->name);
        inst->descriptor = nullptr;
        ok = false;
        continue;
      }
      inst->descriptor = d;
      d->n_parents++;
    }
  });
  for_each_table_cell([&](Treenode *tn) {
    if (tn->stamp == CELL_NEW && !break_cycles(tn)) ok = false;
  });
  for_each_table_cell([](Treenode *tn) {
    // Stamps go back to 0 after the cycle colouring, so later walks start from unmarked cells.
    tn->stamp = 0;
    if (tn->n_parents > 0) {
      tn->parents = static_cast<Instance **>(calloc(static_cast<size_t>(tn->n_parents),
                                                    sizeof(Instance *)));
      if (tn->parents == nullptr) out_of_memory();
    }
    // The count is rebuilt as the array fills, so it never goes past the size allocated. Example:
    // a cell used twice gets an array of 2, then n_parents counts 0, 1, 2.
    tn->n_parents = 0;  // counted again while filling
  });
  for_each_table_cell([](Treenode *tn) {
    for (Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next)
      if (Treenode *d = inst->descriptor) d->parents[d->n_parents++] = inst;
  });
  return ok ? 1 : 0;
}

int get_instance_type(const char *name) {
  // The cell table is checked first, so a name found in both tables is LIB_CELL.
  if (LookupHashTbl(name, LIB_CELL) != nullptr) return LIB_CELL;
  if (LookupHashTbl(name, LIB_DAG) != nullptr) return LIB_DAG;
  printf("Get Instance Type: No Matching Dag File found for %s\n", name);
  return -1;
}

// ---------------------------------------------------------------------------
// Statistics

static struct {
  // These are shared counters that get_dag_statistics resets on each call.
  long cells, instances, nodes, edges, bordernodes, parents, text;
} stats;

static long text_len(const char *s) { return s != nullptr ? static_cast<long>(strlen(s)) : 0; }

static int count_cell(Treenode *tn) {
  Graph *g = tn->graph;
  // A cell with no graph adds nothing, not even its instances or parents.
  if (g == nullptr) return 0;
  stats.cells++;
  stats.instances += tn->n_instances;
  stats.parents += tn->n_parents;
  stats.nodes += g->n_nodes;
  stats.edges += g->n_edges;
  stats.bordernodes += g->n_bordernodes;
  for (int i = 0; i < g->n_nodes; i++) stats.text += text_len(g->nodes[i].name);
  for (int i = 0; i < g->n_edges; i++)
    stats.text += text_len(g->edges[i].name) + text_len(g->edges[i].width);
  return 0;
}

long get_dag_statistics(Treenode *root, int print) {
  if (root == nullptr || (print != 0 && print != 1)) return -1;
  stats = {};
  // "T(R)" counts each reachable cell once, before its descendants.
  if (walk_dag(root, count_cell, nullptr, nullptr, nullptr, "T(R)") != 0) return -1;
  // Example: 1 cell, 2 instances, 10 nodes, 12 edges, 4 bordernodes, 2 parents and 50 text bytes
  // give 192+240+600+480+16+8+50 = 1586.
  long size = 192 * stats.cells + 120 * stats.instances + 60 * stats.nodes + 40 * stats.edges +
              4 * stats.bordernodes + 4 * stats.parents + stats.text;
  if (print == 1) {
    printf("Dag %s enthaelt:\n", root->name);
    printf("  %5ld Treenodes\n", stats.cells);
    printf("  %5ld Instances\n", stats.instances);
    printf("  %5ld Nodes\n", stats.nodes);
    printf("  %5ld Edges\n", stats.edges);
    printf("  %5ld Bordernodes\n", stats.bordernodes);
    printf("---------------------------------\n");
    printf("Gesamtgroesse:   %10ld Bytes\n", size);
  }
  return size;
}

// ---------------------------------------------------------------------------
// Freeing

int free_treenode(Treenode *tn) {
  if (tn == nullptr) return -1;
  // This runs first, so that walks in progress drop the cell before its memory is freed.
  forget_in_walks(tn);
  // Cells that stay behind must not keep pointers to instances freed here.
  for (Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next)
    if (inst->descriptor != nullptr) remove_parent(inst->descriptor, inst);
  if (tn->graph != nullptr) free_graph(tn->graph);
  for (Instance *inst = tn->first_instance; inst != nullptr;) {
    Instance *next = inst->next;
    free(inst->vias);
    free(inst);
    inst = next;
  }
  free(tn->vias);
  // The instances in other cells that pointed here lose their descriptor, so nothing is left
  // pointing at the freed cell.
  for (int i = 0; tn->parents != nullptr && i < tn->n_parents; i++)
    if (tn->parents[i] != nullptr) tn->parents[i]->descriptor = nullptr;
  free(tn->parents);
  free(tn);
  // Returns 0 so that it can serve as a walk callback.
  return 0;
}

int free_dag(Treenode *root) {
  if (root == nullptr) return -1;
  // "(R)T" frees the descendants before each cell. A freed child clears the descriptor of its
  // parents' instances, so a later cell does not reach it again.
  return walk_dag(root, free_treenode, nullptr, nullptr, nullptr, "(R)T");
}
