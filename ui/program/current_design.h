// The current design: the cell that the canvas shows and the commands edit,
// and its one writer. Start-up, every load, "New" and hierarchy descent and
// ascent change it only through set_current_design, which keeps what hangs
// on the design (its memory, the editing mode, the hierarchy path, the view,
// the listeners) in step with it. What hangs on it from above (the modes,
// the descent, the view) registers on the stages of a change in its own
// set-up (on_design_change).
#pragma once

#include "edit/schematic_file.h"

struct Treenode;

// The current design; NULL after a failed load. Read it anywhere; write it
// only through set_current_design. Its address is the client data of the
// canvas's and the symbol view's callbacks, so that they see each change.
extern Treenode *current_dag;

// How the new current design relates to the one shown before.
enum DesignChange {
  LOADED_SCHEMATIC,    // read as one schematic, or made empty (start-up, "New")
  LOADED_HIERARCHY,    // read with its whole hierarchy
  MOVED_IN_HIERARCHY,  // another cell of the hierarchy shown (descent, ascent)
};

// No callback list to fire.
enum { CB_NONE = -1 };

// The stages of a change of the current design, in the order
// set_current_design runs them.
enum DesignChangeStage {
  // Every change, first, while the design shown before is still whole: the
  // editing mode is left, so that no mode goes on with records of that
  // design (a mode made to walk the hierarchy stays on a move in it, with
  // its mode state reset), and what points into it is dropped.
  DESIGN_LEAVING,
  // After a load, the new design current and the one before freed: the
  // hierarchy path starts anew at the top.
  DESIGN_PATH_RESET,
  // After that: the view returns to the unzoomed canvas.
  DESIGN_VIEW_RESET,
  DESIGN_CHANGE_STAGES
};

// Registers fn to run at that stage of every change of the current design
// (once, however often it is passed); it is told how the design changes.
// The functions of one stage run in the order registered.
void on_design_change(DesignChangeStage stage, void (*fn)(DesignChange change));

// Makes dag the current design. First DESIGN_LEAVING. After a load
// (LOADED_*) the design shown before is freed whole, from its root, unless
// dag is part of it; dag becomes current; the modified mark is cleared;
// then DESIGN_PATH_RESET and DESIGN_VIEW_RESET. A load tells the file the
// design was read from (a schematic's, for a save to write back), or none.
// A move in the hierarchy makes dag current and frees and resets nothing
// else. Last it fires callback list `notify` (CB_NONE for none). The caller
// redraws.
void set_current_design(Treenode *dag, DesignChange change, int notify, const SchematicFile &file = {});

// The modified mark of the current design: 1 once an edit changed it since
// it was loaded, made or saved last. Every edit sets it when its EditScope
// commits; a successful save and a load clear it.
extern int dag_modified;
// Sets the mark, as a commit does. The editor's edits set it only through
// their EditScope.
void mark_dag_modified();

// One edit of the current design; every edit goes through one. commit()
// marks the design modified (the command then redraws as it always did).
// A scope destroyed without a commit runs its cancel path, which takes back
// what the edit did so far; an edit done in one step, which either happens
// or does not, has none. An edit within one callback has a local scope; an
// edit that spans several events (a dragged copy) holds its scope in its
// mode's state, in a std::optional, and resets it when the edit ends
// without a commit or the mode is left.
class EditScope {
 public:
  explicit EditScope(void (*cancel)() = nullptr) : cancel_(cancel) {}
  ~EditScope();
  EditScope(const EditScope &) = delete;
  EditScope &operator=(const EditScope &) = delete;

  // The edit is done: the design is marked modified and the cancel path
  // will not run.
  void commit();

 private:
  void (*cancel_)();
  bool committed_ = false;
};

// What an edit under way put into the design before the designer put it
// down (a dragged copy, a cell following the pointer) is no part of what a
// save writes: a save may start with the pointer still over the canvas (the
// keys, a dialog), where the edit goes on. Registers fn (once, however
// often it is passed) to take such an edit back; take_back_edits_under_way
// runs them, and every write of the current design calls it first.
void on_save_take_back(void (*fn)());
void take_back_edits_under_way();

// The cell file the current design was read from or last saved to, which
// a save writes back.
extern SchematicFile current_dag_file;

// Whether the current design was read with its whole hierarchy: its
// parameterised cells are expanded and its widths solved, so it differs
// from the library's cell files and is never written over them.
extern bool current_dag_is_hierarchy;
