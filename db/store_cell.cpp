// Storing a cell.
#include "db/store_cell.h"

#include <cstdio>

#include "db/bus_naming.h"
#include "db/dag_file.h"
#include "db/file_stamp.h"
#include "db/instance_edits.h"
#include "db/library.h"
#include "db/wire_edits.h"
#include "lang/parse.h"

namespace {

// The file-name tables that naming the pins looks instance types up in.
void build_library_tables() {
  // An unset DAGDIR is reported by the writer, which then keeps the cell in /tmp.
  if (const char *dir = library_dir(LIB_DAG); dir != nullptr && hash_tbl_dag == nullptr &&
                                              CreateHashTbl(dir, LIB_DAG) == nullptr)
    printf("CreateHashTbl: No Dag Files found on Directory %s\n", dir);
  if (hash_tbl_cell != nullptr) return;
  if (const char *dir = required_library_dir(LIB_CELL);
      dir != nullptr && CreateHashTbl(dir, LIB_CELL) == nullptr)
    printf("CreateHashTbl: No Cell Descriptions on Directory %s\n", dir);
}

}  // namespace

int store_dag(Treenode *tn, FileStamp *written, const FileStamp *known, RootFile *where) {
  if (written != nullptr) *written = FileStamp{};
  if (where != nullptr) *where = RootFile{};
  if (tn == nullptr) return 0;
  if (tn->graph == nullptr || tn->type == TN_BASIC) {
    // Its file would not read back, or belongs to the basic-cell library.
    printf("Store Dag: %s is not a schematic and is not written\n", tn->name);
    return 0;
  }
  build_library_tables();
  clip_to_frame(tn);
  name_dag_instance_pins(tn);
  name_bns(tn);
  parse_string(tn->name, PARSE_SCHEMATIC_NAME);  // reports a name that is none
  set_treenode_size(tn);
  while (split_crossings(tn) != 0) {
  }
  RootFile file;
  bool stored = write_dag(tn, WRITE_SCHEMATIC, written, known, &file) == 0;
  if (where != nullptr) *where = file;
  // In place, also where its directory could not be synced, the library
  // holds the cell: the writer entered it in the file-name table. The list
  // of dags is built from the directory when first needed, and holds no
  // parameterised cells.
  if (file.in_library && dag_name_list != nullptr && tn->type != TN_PARAMETERISED) add_dag_name(tn->name);
  dissolve_crossings(tn);
  return stored ? 1 : 0;
}
