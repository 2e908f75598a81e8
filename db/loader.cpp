// Loading designs from the libraries.
#include "db/loader.h"

#include "db/dag_file.h"
#include "db/dag_match.h"
#include "db/dag_stack.h"
#include "db/evaluation.h"
#include "db/expansion.h"
#include "db/file_stamp.h"
#include "db/hierarchy.h"
#include "db/library.h"
#include "db/wire_width.h"
#include "lang/parse.h"

#include <cstdio>
#include <ctime>
#include <unordered_set>
#include <vector>

namespace {

// Builds the file-name table of type if it is missing; prints why not.
bool build_table(int type, const char *what) {
  const char *dir = library_dir(type);
  if (CreateHashTbl(dir, type) != nullptr) return true;
  printf("Read Dag: %s %s\n", what, dir);
  return false;
}

// Forgets the keys and names of a read; the cells stay with their owner.
void end_read() {
  clear_treenode_table();
  pushed_names_free();
}

// A single cell: modes 0, 3 and 7.
Treenode *read_single_cell(const char *name, int mode, FileStamp *read_as) {
  // A key that an earlier caller left in the table names a cell that is its
  // own, and perhaps freed since: the read would hand that back for the file.
  end_read();
  Treenode *cell = nullptr;
  if (mode == READ_POWER_TREE) {
    const char *file = match_dag(name, LIB_POWER);
    if (file == nullptr) {
      printf("Read Dag: No Matching Power-Tree File found for %s\n", name);
    } else {
      cell = read_dag_file(file, name, LIB_POWER);
      if (cell == nullptr) printf("Read Dag: Cannot read Power-Tree File %s\n", file);
    }
  } else {
    // The name is both the file's base name and the key of the cell.
    int type = mode == READ_SCHEMATIC ? LIB_DAG : LIB_SPEC;
    cell = read_dag_file(name, name, type, mode == READ_SCHEMATIC ? read_as : nullptr);
    if (cell == nullptr)
      printf(mode == READ_SCHEMATIC ? "Read Dag: Cannot read Dag File %s\n"
                                    : "Read Dag: Cannot read Specification %s\n",
             name);
  }
  end_read();
  return cell;
}

// A parameterised recursion that never ends ('r[n]' holding 'r[n+1]') stops
// here; no design goes this deep.
const int MAX_HIERARCHY_DEPTH = 1000;
// One that grows in breadth ('r[n]' holding 'r[2*n]' and 'r[2*n+1]') would
// read cells until memory runs out: it stops at this many distinct cells.
const int MAX_HIERARCHY_CELLS = 20000;

// One hierarchical load: every cell it has read, so that a failed load frees
// them all and a finished one those that removals left unreachable.
struct HierarchyLoad {
  std::vector<Treenode *> cells;
  int count = 0;
  time_t newest = 0;

  // Reads the file as the cell key and expands it with the values bound in
  // param_values; false after a message.
  bool read_cell(const char *file, const char *key, int type) {
    printf("Reading Dag-File: %s\n", key);
    // Each name is pushed once and the root's counts as pushed: no key is in
    // the table yet, so the cell is read and expanded here once.
    Treenode *cell = read_dag_file(file, key, type);
    if (cell == nullptr) {
      printf("Read Dag: Cannot read Dag File %s\n", file);
      return false;
    }
    cells.push_back(cell);
    count++;
    time_t t = get_dag_file_mtime(file, type);
    if (count == 1 || t > newest) newest = t;
    // The file name's formals become the identifiers of the cell.
    if (!parse_string(file, PARSE_SCHEMATIC_PARAMS)) {
      printf("Read Dag: Cannot read Dag File %s\n", file);
      return false;
    }
    expand_treenode(cell);
    return true;
  }

  // Pops and reads the cells on the dag stack until it is empty.
  bool read_pushed_cells() {
    while (!is_dag_stack_empty()) {
      pop_dag();
      if (cur_dag_depth > MAX_HIERARCHY_DEPTH) {
        printf("Read Dag: Hierarchy deeper than %d levels at %s\n", MAX_HIERARCHY_DEPTH,
               cur_dag_name.c_str());
        return false;
      }
      if (count >= MAX_HIERARCHY_CELLS) {
        printf("Read Dag: More than %d Dag-Files in the hierarchy at %s\n", MAX_HIERARCHY_CELLS,
               cur_dag_name.c_str());
        return false;
      }
      int type = LIB_CELL;
      const char *file = match_dag(cur_dag_name.c_str(), LIB_CELL);
      if (file == nullptr) {
        type = LIB_DAG;
        file = match_dag(cur_dag_name.c_str(), LIB_DAG);
      }
      if (file == nullptr) {
        printf("Read Dag: No Matching Dag File found for %s\n", cur_dag_name.c_str());
        return false;
      }
      cur_dag_type = type;
      if (!read_cell(file, cur_dag_name.c_str(), type)) return false;
    }
    return true;
  }

  // Frees the cells that no instance below root uses any more.
  void free_unreachable(Treenode *root) {
    std::unordered_set<Treenode *> reached;
    std::vector<Treenode *> todo{root};
    while (!todo.empty()) {
      Treenode *tn = todo.back();
      todo.pop_back();
      if (!reached.insert(tn).second) continue;
      for (Instance *inst = tn->first_instance; inst != nullptr; inst = inst->next)
        if (inst->descriptor != nullptr) todo.push_back(inst->descriptor);
    }
    for (Treenode *tn : cells)
      if (reached.count(tn) == 0) free_treenode(tn);
  }

  // A failed load leaves nothing behind for the next one.
  void give_up() {
    clear_dag_stack();
    for (Treenode *tn : cells) free_treenode(tn);
    cells.clear();
    end_read();
  }
};

Treenode *read_hierarchy(const char *name, int mode) {
  // Whatever an earlier caller left behind is no part of this design.
  clear_dag_stack();
  end_read();
  if (!parse_fixed_name(name, false)) {
    printf("! Error !   Parameters must be constant.\n");
    return nullptr;
  }
  for (int &v : param_values) v = 0;
  for (int i = 0; i < parse_nindex && i < PARSE_MAX_ENTRIES; i++) param_values[i] = fixed_name_value(i);
  const char *file = match_dag(name, LIB_DAG);
  if (file == nullptr) {
    printf("Read Dag: No Matching Dag File found for %s\n", name);
    return nullptr;
  }
  // A cell that instantiates the root must not read it a second time.
  pushed_names_add(name);
  cur_dag_depth = 0;

  HierarchyLoad load;
  if (!load.read_cell(file, name, LIB_DAG) || !load.read_pushed_cells() || !link_descriptors()) {
    load.give_up();
    return nullptr;
  }
  Treenode *root = load.cells.front();
  end_read();

  printf("Total Number of Dag-Files: %5d\n", load.count);
  const char *date = ctime(&load.newest);
  printf("Last Modification Date:  %s", date != nullptr ? date : "\n");

  // A design whose widths cannot be solved is still shown, as read.
  if (mode != READ_HIERARCHY_NO_CTN) CtnTypes(root);
  clean_dag(root);
  load.free_unreachable(root);
  // The parameters of the schematic that the editor now shows, against which
  // it checks the widths typed into it: those of the root as expanded, not of
  // whatever name the load parsed last.
  parse_string(root->name, PARSE_SCHEMATIC_PARAMS);
  return root;
}

}  // namespace

Treenode *read_dag(const char *name, int mode, FileStamp *read_as) {
  if (read_as != nullptr) *read_as = FileStamp{};
  if (name == nullptr) return nullptr;
  if (!accessible_library_dir(LIB_DAG) || !accessible_library_dir(LIB_CELL)) return nullptr;
  if (mode == READ_POWER_TREE && !accessible_library_dir(LIB_POWER)) return nullptr;
  if (mode == READ_SPECIFICATION && !accessible_library_dir(LIB_SPEC)) return nullptr;

  if (!build_table(LIB_DAG, "No Dag Files found on Directory") ||
      !build_table(LIB_CELL, "No Cell Descriptions on Directory"))
    return nullptr;
  if (mode == READ_POWER_TREE && !build_table(LIB_POWER, "No Power-Trees on Directory"))
    return nullptr;
  if (mode == READ_SPECIFICATION && !build_table(LIB_SPEC, "No Specifications on Directory"))
    return nullptr;

  if (mode == READ_SCHEMATIC || mode == READ_SPECIFICATION || mode == READ_POWER_TREE)
    return read_single_cell(name, mode, read_as);
  return read_hierarchy(name, mode);
}
