// The hierarchy path panel "trace_dialog": one entry per level of the way
// down the hierarchy (edit/hierarchy_path.h), each a miniature of that
// level's schematic with the instance through which the way goes on
// highlighted, and a button that goes back up to that level. The descent
// keeps the entries in step with the way, and sets what going up is.
//
// No menu of the editor shows the panel: show_trace_dialog is an entry for
// a caller (a navigation menu).
#pragma once

#include <X11/Intrinsic.h>

struct Instance;

// Builds the panel on first use, under the shell of w, and shows it.
void show_trace_dialog(Widget w);

// What a level's button does to go up one level: the descent's ascent,
// which the descent sets when it is set up. Until then the buttons do
// nothing.
void set_path_panel_go_up(void (*go_up)());

// The panel follows the way; each does nothing while the panel has not
// been built. After one level down through inst, into the cell now
// current: an entry for the new level, and inst highlighted in the entry
// above it.
void path_panel_descended(Instance *inst);
// After one level up from the level `left`: its entry goes, and the entry
// of the level shown highlights nothing.
void path_panel_ascended(int left);
// After a load, the new design current: the title names it, and one entry,
// level 0 with the current design, replaces the entries of levels 0 to
// old_depth. Nothing of the old design is read: it may be gone already.
void path_panel_restart(int old_depth);

// "activateCallback" of a level entry's button; the client data is the
// level, which it goes up to.
void trace_level_activate_cb(Widget w, XtPointer client, XtPointer call);
// Second "exposeCallback" of a level entry's miniature: highlights the
// instance through which the path goes on (the entry form's "userData").
void trace_entry_expose_cb(Widget w, XtPointer client, XtPointer call);
