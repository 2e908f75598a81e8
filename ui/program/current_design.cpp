// The current design and its one writer.
#include "ui/program/current_design.h"

#include "db/hierarchy.h"
#include "db/records.h"
#include "ui/xm/callbacks.h"

#include <cstddef>
#include <vector>

Treenode *current_dag = nullptr;
int dag_modified = 0;
bool current_dag_is_hierarchy = false;
SchematicFile current_dag_file;

namespace {

// What runs at each stage of a change (on_design_change).
std::vector<void (*)(DesignChange)> stage_functions[DESIGN_CHANGE_STAGES];
// What takes back the edits under way before a save (on_save_take_back).
std::vector<void (*)()> save_take_backs;

// By index: a function may register another.
void run_stage(DesignChangeStage stage, DesignChange change) {
  // Indexed, not range-for: a function that registers another grows the vector and would
  // invalidate its iterators, while size() is reread each round, so the newcomer still runs in
  // this pass.
  for (size_t i = 0; i < stage_functions[stage].size(); ++i) stage_functions[stage][i](change);
}

}  // namespace

void mark_dag_modified() { dag_modified = 1; }

EditScope::~EditScope() {
  // Only an uncommitted scope with a cancel path takes anything back, so an early return before
  // commit() undoes the edit.
  if (!committed_ && cancel_ != nullptr) cancel_();
}

void EditScope::commit() {
  committed_ = true;
  mark_dag_modified();
}

void on_design_change(DesignChangeStage stage, void (*fn)(DesignChange change)) {
  // A function passed twice stays registered once, in its first place.
  for (void (*known)(DesignChange) : stage_functions[stage])
    if (known == fn) return;
  stage_functions[stage].push_back(fn);
}

void on_save_take_back(void (*fn)()) {
  for (void (*known)() : save_take_backs)
    if (known == fn) return;
  save_take_backs.push_back(fn);
}

void take_back_edits_under_way() {
  for (void (*fn)() : save_take_backs) fn();
}

void set_current_design(Treenode *dag, DesignChange change, int notify, const SchematicFile &file) {
  // Only a move in the hierarchy keeps the design shown before; every other change counts as a
  // load.
  const bool load = change != MOVED_IN_HIERARCHY;
  run_stage(DESIGN_LEAVING, change);
  if (load) {
    // The old tree is freed from its root unless dag hangs under that same root, which then stays
    // whole.
    Treenode *old_root = get_root_treenode(current_dag);
    if (old_root != nullptr && old_root != get_root_treenode(dag)) free_dag(old_root);
  }
  // DESIGN_LEAVING ran before any free, while the old records were whole; the reset stages run
  // only once current_dag points at the new design.
  current_dag = dag;
  if (load) {
    dag_modified = 0;
    current_dag_is_hierarchy = change == LOADED_HIERARCHY;
    current_dag_file = file;
    run_stage(DESIGN_PATH_RESET, change);
    run_stage(DESIGN_VIEW_RESET, change);
  }
  // The listeners fire last, so they see the new design with its path and view already reset.
  if (notify != CB_NONE) vorna_cb_CallCallbacks(notify);
}
