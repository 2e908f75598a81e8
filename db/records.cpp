// Design records and record allocation.
#include "db/records.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lang/parse.h"

// Every free node and edge holds a heap copy of this name, so free_graph frees every name without
// telling free records apart.
const char *const FREE_RECORD_NAME = "__dummy__";

namespace {

char *copy_text(const char *text) {
  size_t len = strlen(text) + 1;
  char *copy = static_cast<char *>(malloc(len));
  if (!copy) out_of_memory();
  memcpy(copy, text, len);
  return copy;
}

// The count is widened to size_t before the multiply, so a large count cannot overflow int.
void *grow_block(void *block, int count, size_t size) {
  void *grown = realloc(block, static_cast<size_t>(count) * size);
  if (!grown) out_of_memory();
  return grown;
}

void set_free_node(GraphNode *n) {
  // The name is a fresh copy: callers use this either on newly grown records or after freeing the
  // old strings.
  n->name = copy_text(FREE_RECORD_NAME);
  n->links = 0;
  n->flags = GN_FREE;
  for (int &e : n->edge) e = -1;
  n->x = 0;
  n->y = 0;
  n->ext = -1;
  n->instance = nullptr;
}

void set_free_edge(GraphEdge *e) {
  e->name = copy_text(FREE_RECORD_NAME);
  e->from = -1;
  e->to = -1;
  e->width = copy_text("0");
  e->attr = 0;
  e->layer = nullptr;
  e->flags = GE_FREE;
}

// The three arrays share one allocation rule; these adapters give it access
// to an array's storage, its free test and its free state.
struct NodeArray {
  static bool is_free(const Graph *g, int i) { return g->nodes[i].flags == GN_FREE; }
  static void grow(Graph *g, int cap) {
    g->nodes = static_cast<GraphNode *>(grow_block(g->nodes, cap, sizeof(GraphNode)));
    // Only records from the old count upward are made free. realloc keeps those below, so records
    // in use keep their strings.
    for (int i = g->n_nodes > 0 ? g->n_nodes : 0; i < cap; i++) set_free_node(&g->nodes[i]);
    g->n_nodes = cap;
  }
  static int capacity(const Graph *g) { return g->n_nodes; }
  static int &hint(Graph *g) { return g->node_hint; }
};

struct EdgeArray {
  static bool is_free(const Graph *g, int i) { return g->edges[i].flags == GE_FREE; }
  static void grow(Graph *g, int cap) {
    g->edges = static_cast<GraphEdge *>(grow_block(g->edges, cap, sizeof(GraphEdge)));
    for (int i = g->n_edges > 0 ? g->n_edges : 0; i < cap; i++) set_free_edge(&g->edges[i]);
    g->n_edges = cap;
  }
  static int capacity(const Graph *g) { return g->n_edges; }
  static int &hint(Graph *g) { return g->edge_hint; }
};

struct SlotArray {
  // -1 is the free value of a slot, and delete_gn writes it back when its connector goes.
  static bool is_free(const Graph *g, int i) { return g->bordernodes[i] == -1; }
  static void grow(Graph *g, int cap) {
    g->bordernodes = static_cast<int *>(grow_block(g->bordernodes, cap, sizeof(int)));
    for (int i = g->n_bordernodes > 0 ? g->n_bordernodes : 0; i < cap; i++) g->bordernodes[i] = -1;
    g->n_bordernodes = cap;
  }
  static int capacity(const Graph *g) { return g->n_bordernodes; }
  static int &hint(Graph *g) { return g->bn_hint; }
};

template <class A>
int first_free_from(const Graph *g, int from) {
  int cap = A::capacity(g);
  for (int i = from < 0 ? 0 : from; i < cap; i++)
    if (A::is_free(g, i)) return i;
  // Returns cap when every record from `from` on is in use; allocate treats that as a hint outside
  // the array.
  return cap;
}

// Hands out the hint's record and keeps the last record of the array free by
// doubling when the last one is taken. A hint from a file is checked before
// it is trusted: one that names a record in use or lies outside the array
// is replaced by a search, and an array without any free record grows.
template <class A>
int allocate(Graph *g) {
  // An empty array starts at 10 records.
  if (A::capacity(g) <= 0) A::grow(g, 10);
  int cap = A::capacity(g);
  int h = A::hint(g);
  if (h < 0 || h >= cap || !A::is_free(g, h)) h = first_free_from<A>(g, 0);
  // Example: with cap 10, all free and hint 0, record 0 is handed out and the hint becomes 1. When
  // the hint reaches 9, the array doubles to 20 before record 9 is returned, and the hint moves to
  // 10. So after a grow the last record is always free.
  if (h >= cap - 1) {
    if (cap > INT_MAX / 2) out_of_memory();
    int new_cap = 2 * cap;
    // The h + 2 floor matters only for a one-record array whose search found nothing (h == 1).
    // Doubling to 2 would leave the last record taken, so it grows to 3.
    if (new_cap < h + 2) new_cap = h + 2;
    A::grow(g, new_cap);
  }
  // This may equal the capacity when no record after h is free; the next call then replaces it by
  // a search.
  A::hint(g) = first_free_from<A>(g, h + 1);
  return h;
}

// These check bounds only, so delete_gn, delete_ge and init_ge also accept a free record.
bool node_in_range(const Graph *g, int n) { return g && n >= 0 && n < g->n_nodes; }
bool edge_in_range(const Graph *g, int e) { return g && e >= 0 && e < g->n_edges; }

}  // namespace

int copy_record_name(char *dst, const char *src) {
  if (!src) return -1;
  size_t len = strlen(src);
  // NAME_LEN counts the terminator, so the longest name accepted has NAME_LEN - 1 characters. dst
  // is left as it was when the name is refused.
  if (len >= NAME_LEN) {
    fprintf(stderr, "name too long (more than %d characters): %s\n", NAME_LEN - 1, src);
    return -1;
  }
  memcpy(dst, src, len + 1);
  return 0;
}

// The record is zeroed: no graph, no instances and no parents.
Treenode *create_treenode() {
  return static_cast<Treenode *>(calloc(1, sizeof(Treenode)));
}

Graph *create_graph(Treenode *tn, int n_nodes, int n_edges, int n_bordernodes) {
  if (n_nodes < 0 || n_edges < 0 || n_bordernodes < 0) return nullptr;
  Graph *g = static_cast<Graph *>(calloc(1, sizeof(Graph)));
  if (!g) return nullptr;
  // A zero count leaves the array null. The first create_gn, create_ge or create_bn_slot then
  // grows it to 10 records.
  if (n_nodes > 0) g->nodes = static_cast<GraphNode *>(calloc(n_nodes, sizeof(GraphNode)));
  if (n_edges > 0) g->edges = static_cast<GraphEdge *>(calloc(n_edges, sizeof(GraphEdge)));
  if (n_bordernodes > 0) g->bordernodes = static_cast<int *>(calloc(n_bordernodes, sizeof(int)));
  // If any allocation fails, everything allocated so far is freed and tn gets no graph.
  if ((n_nodes > 0 && !g->nodes) || (n_edges > 0 && !g->edges) ||
      (n_bordernodes > 0 && !g->bordernodes)) {
    free(g->nodes);
    free(g->edges);
    free(g->bordernodes);
    free(g);
    return nullptr;
  }
  g->n_nodes = n_nodes;
  g->n_edges = n_edges;
  g->n_bordernodes = n_bordernodes;
  for (int i = 0; i < n_nodes; i++) set_free_node(&g->nodes[i]);
  for (int i = 0; i < n_edges; i++) set_free_edge(&g->edges[i]);
  for (int i = 0; i < n_bordernodes; i++) g->bordernodes[i] = -1;
  g->owner = tn;
  if (tn) tn->graph = g;
  return g;
}

Instance *create_instance(Treenode *descriptor, Treenode *owner) {
  if (!owner) return nullptr;
  Instance *inst = static_cast<Instance *>(calloc(1, sizeof(Instance)));
  if (!inst) return nullptr;
  if (descriptor) {
    // A negative count is taken as 0 before the parents array grows by one entry.
    if (descriptor->n_parents < 0) descriptor->n_parents = 0;
    Instance **parents = static_cast<Instance **>(
        realloc(descriptor->parents, (descriptor->n_parents + 1) * sizeof(Instance *)));
    // When realloc fails, the descriptor's array stays as it was and nothing is linked into owner.
    if (!parents) {
      free(inst);
      return nullptr;
    }
    descriptor->parents = parents;
    parents[descriptor->n_parents++] = inst;
    // The descriptor's name is copied whole and cut at NAME_LEN - 1 characters.
    memcpy(inst->name, descriptor->name, NAME_LEN);
    inst->name[NAME_LEN - 1] = '\0';
  } else {
    strcpy(inst->name, "__instance__");
  }
  if (owner->last_instance)
    owner->last_instance->next = inst;
  else
    owner->first_instance = inst;
  owner->last_instance = inst;
  inst->next = nullptr;
  // Numbers follow list positions. A cell holding instances 0 and 1 gives the next one number 2,
  // and unlink_instance renumbers to keep this true.
  inst->number = owner->n_instances++;
  inst->descriptor = descriptor;
  inst->owner = owner;
  inst->sign = 0;
  inst->orientation = 0;
  inst->vias = nullptr;
  return inst;
}

int create_gn(Graph *g) {
  int n = allocate<NodeArray>(g);
  // The record must stop being free at once. allocate's search tests the flag, so a record left
  // GN_FREE could be handed out a second time.
  g->nodes[n].flags = GN_NEW;
  return n;
}

int create_ge(Graph *g) {
  int e = allocate<EdgeArray>(g);
  g->edges[e].flags = GE_NEW;
  return e;
}

// The slot stays -1, and so counts as free to a later search, until the caller stores a node index
// in it.
int create_bn_slot(Graph *g) { return allocate<SlotArray>(g); }

void init_ge(Graph *g, int e) {
  if (!edge_in_range(g, e)) return;
  GraphEdge *r = &g->edges[e];
  // The old strings are freed before set_free_edge puts fresh copies in. edge_hint is left as it
  // is.
  free(r->name);
  free(r->width);
  free(r->layer);
  set_free_edge(r);
}

int delete_gn(Graph *g, int n) {
  if (!node_in_range(g, n)) return -1;
  GraphNode *r = &g->nodes[n];
  r->links = 0;
  char *old = r->name;
  r->name = copy_text(FREE_RECORD_NAME);
  free(old);
  for (int &e : r->edge) e = -1;
  r->x = 0;
  r->y = 0;
  r->instance = nullptr;
  // Lowering the hint makes the next create_gn reuse the lowest freed record.
  if (g->node_hint > n) g->node_hint = n;
  // This runs before flags is reset because it needs the node's kind. Each slot holding n becomes
  // free for create_bn_slot.
  if (r->flags & GN_BORDER_KIND)
    for (int i = 0; i < g->n_bordernodes; i++)
      if (g->bordernodes[i] == n) g->bordernodes[i] = -1;
  r->flags = GN_FREE;
  return 0;
}

int delete_ge(Graph *g, int e) {
  if (!edge_in_range(g, e)) return -1;
  GraphEdge *r = &g->edges[e];
  r->flags = GE_FREE;
  char *old = r->name;
  r->name = copy_text(FREE_RECORD_NAME);
  free(old);
  r->from = -1;
  r->to = -1;
  free(r->layer);
  r->layer = nullptr;
  old = r->width;
  r->width = copy_text("0");
  free(old);
  if (g->edge_hint > e) g->edge_hint = e;
  return 0;
}

void set_gn_name(Graph *g, int n, const char *text) {
  if (!node_in_range(g, n) || !text) return;
  char *copy = copy_text(text);  // before freeing: text may be the old name
  free(g->nodes[n].name);
  g->nodes[n].name = copy;
}

namespace {
void replace_text(char **field, const char *text) {
  if (!text || (*field && strcmp(*field, text) == 0)) return;
  char *copy = copy_text(text);  // text may point into the old block
  free(*field);
  *field = copy;
}
}  // namespace

void set_ge_name(Graph *g, int e, const char *text) {
  if (edge_in_range(g, e)) replace_text(&g->edges[e].name, text);
}

void set_ge_width(Graph *g, int e, const char *text) {
  if (edge_in_range(g, e)) replace_text(&g->edges[e].width, text);
}

int free_graph(Graph *g) {
  if (!g) return -1;
  for (int i = 0; i < g->n_nodes; i++) free(g->nodes[i].name);
  for (int i = 0; i < g->n_edges; i++) {
    free(g->edges[i].name);
    free(g->edges[i].width);
    free(g->edges[i].layer);
  }
  free(g->nodes);
  free(g->edges);
  free(g->bordernodes);
  // The owner's pointer is cleared only while it still names this graph.
  if (g->owner && g->owner->graph == g) g->owner->graph = nullptr;
  free(g);
  return 0;
}

int unlink_instance(Treenode *owner, Instance *inst) {
  if (!owner || !inst || owner->n_instances <= 0 || !owner->first_instance) return -1;
  // Only an instance found in the owner's own list is taken out; anything
  // else would corrupt two lists.
  Instance *prev = nullptr;
  Instance *cur = owner->first_instance;
  while (cur && cur != inst) {
    prev = cur;
    cur = cur->next;
  }
  if (!cur) return -1;

  owner->n_instances--;
  if (prev)
    prev->next = inst->next;
  else
    owner->first_instance = inst->next;
  if (owner->last_instance == inst) owner->last_instance = prev;
  // Example: removing instance 1 from 0, 1, 2 turns 2 into 1.
  for (Instance *i = inst->next; i; i = i->next) {
    if (i->number >= 0)
      i->number--;
    else
      i->number++;  // a hidden number ~n becomes ~(n-1)
  }

  // The descriptor drops this instance from its parents before the instance is freed.
  if (inst->descriptor) remove_parent(inst->descriptor, inst);
  free(inst->vias);
  free(inst);
  return 0;
}

void remove_parent(Treenode *d, const Instance *inst) {
  if (!d->parents) return;
  for (int k = 0; k < d->n_parents; k++) {
    if (d->parents[k] != inst) continue;
    // Only the first entry equal to inst is removed, and the tail shifts down by one. An emptied
    // array is freed, leaving parents null with n_parents 0.
    memmove(&d->parents[k], &d->parents[k + 1], (d->n_parents - k - 1) * sizeof(Instance *));
    d->n_parents--;
    if (d->n_parents == 0) {
      free(d->parents);
      d->parents = nullptr;
    }
    return;
  }
}

Instance *get_instance(Treenode *tn, int number) {
  if (!tn) return nullptr;
  // A hidden number is negative and is found only by an exact match.
  for (Instance *i = tn->first_instance; i; i = i->next)
    if (i->number == number) return i;
  return nullptr;
}

namespace {
Treenode *parent_cell(Treenode *tn) {
  // Only parents[0] is followed, so the upward walk goes through the first instance that uses each
  // cell.
  if (tn->n_parents <= 0 || !tn->parents || !tn->parents[0]) return nullptr;
  return tn->parents[0]->owner;
}
}  // namespace

Treenode *get_root_treenode(Treenode *tn) {
  if (!tn) return nullptr;
  // A design that instantiates itself would make the upward walk endless:
  // Brent's cycle test stops it, and such a design counts as its own root.
  Treenode *start = tn;
  Treenode *mark = tn;
  // mark moves up to the current cell after 1, 2, 4 and so on steps. Once power exceeds the length
  // of a cycle, the walk meets mark again. A cell whose first instance lies in itself returns at
  // the first step.
  long power = 1, length = 0;
  for (Treenode *up = parent_cell(tn); up; up = parent_cell(up)) {
    if (up == mark) return start;
    tn = up;
    if (++length == power) {
      mark = up;
      power *= 2;
      length = 0;
    }
  }
  return tn;
}

Treenode *create_schematic(const char *name) {
  if (!name) return nullptr;
  Treenode *tn = create_treenode();
  if (!tn) return nullptr;
  if (copy_record_name(tn->name, name) != 0) {
    free(tn);
    return nullptr;
  }
  Graph *g = create_graph(tn, 0, 0, 0);
  if (!g) {
    free(tn);
    return nullptr;
  }
  // Any identifier the parser finds in the name makes the schematic parameterised.
  parse_string(name, PARSE_INSTANCE_NAME);
  tn->type = parse_nidents > 0 ? TN_PARAMETERISED : TN_SCHEMATIC;

  // The graph starts empty, so each array first grows to 10 and records come out in order 0 to 3,
  // as the fixed indices below require. get_first_bn takes nodes 0 and 2 as the frame's north-west
  // and south-east corners.
  for (int i = 0; i < 4; i++) create_ge(g);
  for (int i = 0; i < 4; i++) create_gn(g);

  // Node 0 is the north-west corner at (0,0), 1 the north-east, 2 the south-east and 3 the
  // south-west. Each is linked along its two frame sides.
  static const double corner_x[4] = {0, 1, 1, 0};
  static const double corner_y[4] = {0, 0, 1, 1};
  static const uint8_t corner_links[4] = {LINK_EAST | LINK_SOUTH, LINK_SOUTH | LINK_WEST,
                                          LINK_NORTH | LINK_WEST, LINK_NORTH | LINK_EAST};
  for (int n = 0; n < 4; n++) {
    g->nodes[n].x = corner_x[n];
    g->nodes[n].y = corner_y[n];
    g->nodes[n].links = corner_links[n];
    // GN_CORNER replaces the GN_NEW that create_gn set.
    g->nodes[n].flags = GN_CORNER;
  }
  // north 0->1, west 0->3, south 3->2, east 1->2
  static const int edge_from[4] = {0, 0, 3, 1};
  static const int edge_to[4] = {1, 3, 2, 2};
  for (int e = 0; e < 4; e++) {
    g->edges[e].from = edge_from[e];
    g->edges[e].to = edge_to[e];
    g->edges[e].flags = GE_FRAME;
  }
  // Each frame edge sits in the slot of the direction that leads along it: node 0 reaches node 1
  // east over edge 0, and node 3 south over edge 1.
  g->nodes[0].edge[DIR_EAST] = 0;
  g->nodes[0].edge[DIR_SOUTH] = 1;
  g->nodes[1].edge[DIR_WEST] = 0;
  g->nodes[1].edge[DIR_SOUTH] = 3;
  g->nodes[2].edge[DIR_WEST] = 2;
  g->nodes[2].edge[DIR_NORTH] = 3;
  g->nodes[3].edge[DIR_EAST] = 2;
  g->nodes[3].edge[DIR_NORTH] = 1;
  return tn;
}
