// The current design and its one writer.
#include "ui/current_design.h"

#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/records.h"
#include "ui/callbacks.h"
#include "ui/pending.h"
#include "ui/view.h"

Treenode *current_dag = nullptr;

void set_current_design(Treenode *dag, DesignChange change, int notify) {
  if (change != MOVED_IN_HIERARCHY) {
    Treenode *old_root = get_root_treenode(current_dag);
    // The old tree is freed only when the new design lies in another tree; a design from the same
    // tree keeps it.
    if (old_root != nullptr && old_root != get_root_treenode(dag)) free_dag(old_root);
  }
  current_dag = dag;
  if (change != MOVED_IN_HIERARCHY) {
    reset_hierarchy_path();
    reset_view(change == LOADED_HIERARCHY ? READ_HIERARCHY : READ_SCHEMATIC);
  }
  // Listeners run last, after current_dag, the hierarchy path and the view are set, so they see
  // the new design.
  if (notify != CB_NONE) vorna_cb_CallCallbacks(notify);
}
