// The dag stack and the set of pushed names.
#include "db/dag_stack.h"

#include "db/dag_match.h"
#include "db/evaluation.h"
#include "lang/parse.h"

#include <cstdio>
#include <unordered_set>

std::vector<DagStackEntry> dag_stack;
std::string cur_dag_name;
int cur_dag_type = 0;
int cur_dag_depth = 0;

static std::unordered_set<std::string> pushed_names;

void pushed_names_add(const char *name) { pushed_names.insert(name); }

bool pushed_names_find(const char *name) { return pushed_names.count(name) != 0; }

void pushed_names_free() { std::unordered_set<std::string>().swap(pushed_names); }

int push_dag(const char *name, int type) {
  // The name enters the set before the fixed-name check, so a name that is not fixed returns -1 on
  // its first push and 0 on every later one, until pushed_names_free.
  if (pushed_names_find(name)) return 0;
  pushed_names_add(name);
  // The keep variant leaves the identifier table of the cell being expanded.
  if (!parse_fixed_name(name, true)) {
    printf("Push Dag: %s is not a fixed name.\n", name);
    return -1;
  }
  // The new cell is one level below the cell being expanded, whose depth the last pop_dag set.
  DagStackEntry entry{name, type, {}, cur_dag_depth + 1};
  // Values are capped at PARSE_MAX_ENTRIES, so pop_dag's copy into param_values stays in bounds.
  for (int i = 0; i < parse_nindex && i < PARSE_MAX_ENTRIES; i++)
    entry.values.push_back(fixed_name_value(i));
  dag_stack.push_back(std::move(entry));
  return 1;
}

int pop_dag() {
  if (dag_stack.empty()) {
    fputs("Read Dag: Dag Stack underflow", stdout);
    return 0;
  }
  DagStackEntry &top = dag_stack.back();
  // Moving is harmless: the entry is removed two lines later.
  cur_dag_name = std::move(top.name);
  cur_dag_type = top.type;
  cur_dag_depth = top.depth;
  parse_nindex = static_cast<int>(top.values.size());
  for (size_t i = 0; i < top.values.size(); i++) param_values[i] = top.values[i];
  dag_stack.pop_back();
  return 1;
}

bool is_dag_stack_empty() { return dag_stack.empty(); }

// Swapping with an empty vector also releases the capacity, which clear() would keep.
void clear_dag_stack() { std::vector<DagStackEntry>().swap(dag_stack); }
