// Loading designs from the libraries.
#include "db/loader.h"

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/library.h"

#include <cstdio>

// Builds the file-name table of type if it is missing; prints why not.
static bool build_table(int type, const char *what) {
  const char *dir = library_dir(type);
  if (CreateHashTbl(dir, type) != nullptr) return true;
  printf("Read Dag: %s %s\n", what, dir);
  return false;
}

Treenode *read_dag(const char *name, int mode) {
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

  Treenode *root = nullptr;
  if (mode == READ_SCHEMATIC || mode == READ_SPECIFICATION) {
    // The name is both the file's base name and the key of the cell.
    int type = mode == READ_SCHEMATIC ? LIB_DAG : LIB_SPEC;
    root = read_dag_file(name, name, type);
    if (root == nullptr)
      printf(mode == READ_SCHEMATIC ? "Read Dag: Cannot read Dag File %s\n"
                                    : "Read Dag: Cannot read Specification %s\n",
             name);
  } else {
    printf("Read Dag: reading %s in mode %d is not available in this version\n", name, mode);
  }
  clear_treenode_table();
  return root;
}
