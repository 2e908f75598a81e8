// Stand-ins for the modules not built yet (see pending.h). Each does the
// least that keeps start-up in order; delete it when the real one lands.
#include "ui/pending.h"

// Stand-ins for the editing modes: the menu entries install nothing yet.
void start_delete_cell_mode(Treenode *) {}
void start_delete_wire_mode(Treenode *) {}
void start_enter_text_mode(Treenode *, int) {}
void start_delete_text_mode(Treenode *, int) {}
