// Design records and record allocation: the in-memory design shared by the
// whole program. Records are plain heap records; indices into a graph's arrays
// are ints with -1 for none.
#pragma once

#include <cstdint>

// Allocations that cannot be refused to their caller end the program there.
#include "base/out_of_memory.h"

struct Graph;
struct Instance;

enum { NAME_LEN = 80 };  // inline names hold up to 79 characters

// Optional via information of a cell or an instance; nothing here creates one.
struct ViaInfo {
  int via_count;
  uint8_t hide_outline;
};

// Treenode types.
enum { TN_BASIC = 1, TN_SCHEMATIC = 2, TN_PARAMETERISED = 3 };

// One cell of the design hierarchy.
struct Treenode {
  char name[NAME_LEN];
  int id;
  int type;
  int n_parents;
  int n_instances;
  uint8_t stamp;
  double width;
  double height;
  Graph *graph;
  Instance *first_instance;
  Instance *last_instance;
  Instance **parents;
  ViaInfo *vias;
};

// A placed use of a cell inside another cell's schematic.
struct Instance {
  char name[NAME_LEN];
  int8_t orientation;
  int8_t sign;
  int number;
  int nw_node;
  int se_node;
  Treenode *descriptor;
  Treenode *owner;
  Instance *next;
  ViaInfo *vias;
};

// A point of a schematic.
struct GraphNode {
  char *name;
  uint8_t links;
  uint32_t flags;
  int edge[4];  // north, east, south, west
  double x;
  double y;
  int ext;
  Instance *instance;
};

// A wire, frame or box-outline segment; from is the west or north end.
struct GraphEdge {
  char *name;
  int from;
  int to;
  char *width;
  int attr;
  char *layer;
  uint32_t flags;
};

// The schematic of one Treenode.
struct Graph {
  int n_nodes;
  int n_edges;
  int n_bordernodes;
  int node_hint;
  int bn_hint;
  int edge_hint;
  int *bordernodes;
  GraphNode *nodes;
  GraphEdge *edges;
  Treenode *owner;
};

// Directions and link bits.
enum { DIR_NORTH = 0, DIR_EAST = 1, DIR_SOUTH = 2, DIR_WEST = 3 };
enum : uint8_t { LINK_NORTH = 1, LINK_EAST = 2, LINK_SOUTH = 4, LINK_WEST = 8 };

// Node flag word.
enum : uint32_t {
  GN_PIN_KIND = 0x1f,          // pin kinds on an instance outline
  GN_PIN_SIGNAL = 0x7,         // signal pins counted in side widths
  GN_PIN_IN = 0x1,
  GN_PIN_OUT = 0x2,
  GN_PIN_WIRE_END = 0x4,       // made where a wire ends on a parameterised instance
  GN_PIN_FURTHER = 0x8 | 0x10, // the two further pin kinds: labelled on any instance, a blue dot without a signal kind
  GN_EQUATION = 0x40,
  GN_KEEP_ON_PLACE = 0x100 | 0x200 | 0x8000,
  GN_BORDER_KIND = 0x7c00,     // connector of the cell's own frame
  GN_BORDER_SIGNAL = 0x1c00,
  GN_BORDER_IN = 0x400,
  GN_BORDER_OUT = 0x800,
  GN_BORDER_WIRE_END = 0x1000,
  GN_NET_CLASS = 0xf8000,
  GN_NET_CLASS_END_MARK = 0x8000 | 0x10000 | 0x20000,  // a wire node with all three is drawn with an end marker
  GN_CORNER = 0x2000000,
  GN_WIRE = 0x4000000,
  GN_END_SQUARE = 0x8000000,
  GN_COMMENT = 0x10000000,
  GN_NEW = 0x20000000,
  GN_FREE = 0x40000000
};

// Edge flag word.
enum : uint32_t {
  GE_NET_CLASS = 0xf8000,
  GE_OUTLINE_SCHEMATIC = 0x100000,
  GE_OUTLINE_BASIC = 0x200000,
  GE_OUTLINE_PARAM = 0x400000,
  GE_FRAME = 0x800000,
  GE_WIRE = 0x4000000,
  GE_NEW = 0x20000000,
  GE_FREE = 0x40000000
};

extern const char *const FREE_RECORD_NAME;  // "__dummy__"

// Copies a cell or instance name into an inline name field. A name longer
// than NAME_LEN - 1 characters is refused with a message, never cut short
// (a cut name could silently become another cell's name): -1, dst unchanged.
int copy_record_name(char *dst, const char *src);

// Zero-filled records; NULL when memory is exhausted.
Treenode *create_treenode();
// A graph with these capacities, every record free, attached to tn.
Graph *create_graph(Treenode *tn, int n_nodes, int n_edges, int n_bordernodes);
// Appended to the owner's list and, with a descriptor, to its parents.
Instance *create_instance(Treenode *descriptor, Treenode *owner);

// Record allocation: hands out a free record (nodes and edges flagged
// GN_NEW / GE_NEW); the last record of every array always stays free.
int create_gn(Graph *g);
int create_ge(Graph *g);
int create_bn_slot(Graph *g);
// Puts an edge record into the free state, releasing the texts it owns.
void init_ge(Graph *g, int e);
// Return a record to the free state; -1 for an index outside the array.
int delete_gn(Graph *g, int n);
int delete_ge(Graph *g, int e);

// Heap copies; the edge setters ignore NULL and an unchanged text.
void set_gn_name(Graph *g, int n, const char *text);
void set_ge_name(Graph *g, int e, const char *text);
void set_ge_width(Graph *g, int e, const char *text);

// Frees the graph with all it owns and detaches it from its owner; -1 for NULL.
int free_graph(Graph *g);
// Removes and frees an instance of owner, renumbering the later ones; -1 when
// the owner has no instances or inst is not one of them.
int unlink_instance(Treenode *owner, Instance *inst);
// Takes inst out of the parents array of d, freeing the array when it empties.
void remove_parent(Treenode *d, const Instance *inst);
// The first instance with that number, else NULL.
Instance *get_instance(Treenode *tn, int number);
// The top of the hierarchy above tn, following the first parent; a cell on a
// cycle of parents is its own root.
Treenode *get_root_treenode(Treenode *tn);
// A new schematic cell (type 3 when its name has parameters, else 2) with the
// unit-square frame: corners 0 NW, 1 NE, 2 SE, 3 SW; edges 0 north, 1 west,
// 2 south, 3 east. NULL for a NULL or too long name, or when memory is exhausted.
Treenode *create_schematic(const char *name);
