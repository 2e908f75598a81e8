// Operations on a design as a whole: the hierarchy walker, the treenode name
// table that a read fills (which cells are in memory, their ids), linking
// instances to their cells, size statistics and freeing.
#pragma once

#include "db/records.h"

enum { TREENODE_BUCKETS = 100 };

typedef int (*TreenodeFn)(Treenode *);
typedef int (*InstanceFn)(Instance *);
// The same with the context that the walk was given.
typedef int (*TreenodeContextFn)(Treenode *, void *context);
typedef int (*InstanceContextFn)(Instance *, void *context);

// Number of walks in progress; a cell is visited in the current walk when its
// stamp, as a signed byte, equals it.
extern int walk_stamp;

// One entry of the treenode name table. The key is a heap copy of the whole
// name, so that two long names never share an entry.
struct TreenodeEntry {
  char *name;
  TreenodeEntry *next;
  Treenode *treenode;
  int id;
};

extern TreenodeEntry *treenode_table[TREENODE_BUCKETS];
extern int treenode_id_counter;

// Walks the dag below root once per cell in the order the order text gives:
// "T" calls t1 (first) or t2 (second) with the cell, a group "(...)" runs over
// the instances in number order, "I" calls i1/i2 with an instance and "R"
// walks the instance's cell; a leading "D" visits a cell only after all its
// parents. 0, or -1 for a bad order text.
int walk_dag(Treenode *root, TreenodeFn t1, TreenodeFn t2, InstanceFn i1, InstanceFn i2,
             const char *order);
// walk_dag handing context to every callback, so that what a walk works on
// lives with its caller and not in a global (and walks may nest).
int walk_dag_with(Treenode *root, void *context, TreenodeContextFn t1, TreenodeContextFn t2,
                  InstanceContextFn i1, InstanceContextFn i2, const char *order);

int find_treenode(const char *name, Treenode **tn);
int enter_treenode(const char *name, Treenode **tn, int *id);
// Removes the entry of name (a cell that a failed read gives up).
void remove_treenode(const char *name);
void clear_treenode_table();

// Links the instances of every cell in the table to the cells they
// instantiate and rebuilds every parents array. Reports each instance
// without a cell and refuses a hierarchy that contains itself (the instance
// that closes the cycle is left unlinked). 1 when everything was linked, else 0.
int link_descriptors();

// The library of the cell an instance name stands for: LIB_CELL for a basic
// cell, LIB_DAG for a dag; -1 (with a message) for neither.
int get_instance_type(const char *name);
inline int get_instance_type(const Instance *inst) { return get_instance_type(inst->name); }

long get_dag_statistics(Treenode *root, int print);

int free_dag(Treenode *root);
int free_treenode(Treenode *tn);
