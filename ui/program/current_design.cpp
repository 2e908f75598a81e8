// The current design and its one writer.
#include "ui/program/current_design.h"

#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/records.h"
#include "ui/xm/callbacks.h"
#include "ui/modes/descent.h"
#include "ui/modes/modes.h"
#include "ui/modes/view.h"

Treenode *current_dag = nullptr;
int dag_modified = 0;
bool current_dag_is_hierarchy = false;

void mark_dag_modified() { dag_modified = 1; }

void set_current_design(Treenode *dag, DesignChange change, int notify) {
  leave_mode_for_design_change(change == MOVED_IN_HIERARCHY);
  if (change != MOVED_IN_HIERARCHY) {
    Treenode *old_root = get_root_treenode(current_dag);
    if (old_root != nullptr && old_root != get_root_treenode(dag)) free_dag(old_root);
  }
  current_dag = dag;
  if (change != MOVED_IN_HIERARCHY) {
    dag_modified = 0;
    current_dag_is_hierarchy = change == LOADED_HIERARCHY;
    reset_hierarchy_path();
    reset_view(change == LOADED_HIERARCHY ? READ_HIERARCHY : READ_SCHEMATIC);
  }
  if (notify != CB_NONE) vorna_cb_CallCallbacks(notify);
}
