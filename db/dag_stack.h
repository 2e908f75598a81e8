// The dag stack of a hierarchical load: the fixed names of the cells still
// to be read, each with its parameter values, and the set of every name
// pushed since the set was last freed, so that each cell is read once.
#pragma once

#include <string>
#include <vector>

// One pushed cell: its fixed name, the type its pusher gave, the values of
// its parameters and its depth below the root (the root is at depth 0).
struct DagStackEntry {
  std::string name;
  int type;
  std::vector<int> values;
  int depth;
};

// Grows as needed: a design is never cut short by the size of the stack.
extern std::vector<DagStackEntry> dag_stack;

// The entry popped last.
extern std::string cur_dag_name;
extern int cur_dag_type;
// Depth of the cell being expanded: what push_dag records, plus one.
extern int cur_dag_depth;

// 1 pushed; 0 pushed before (names refused before included); -1 after
// "Push Dag: %s is not a fixed name.\n".
int push_dag(const char *name, int type);
// 1, filling cur_dag_name, cur_dag_type, cur_dag_depth, param_values and
// parse_nindex; 0 after "Read Dag: Dag Stack underflow" on an empty stack.
int pop_dag();
bool is_dag_stack_empty();
// Drops every entry (a load that fails part-way).
void clear_dag_stack();

void pushed_names_add(const char *name);
bool pushed_names_find(const char *name);
void pushed_names_free();
