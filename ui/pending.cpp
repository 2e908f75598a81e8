// Stand-ins for the modules not built yet (see pending.h). Each does the
// least that keeps start-up in order; delete it when the real one lands.
#include "ui/pending.h"

#include "ui/program.h"
#include "ui/x_helpers.h"

#include <Xm/Xm.h>

// Stand-ins for the environment panel and the console capture.
void create_env_panel(Widget) {}
FILE *stdout_reopened = nullptr;
FILE *stderr_reopened = nullptr;

// Stand-in for the view reset: the descent depth back to 0 and the unzoomed
// canvas that fills the visible part of the scrolled window.
void reset_view(int) {
  trace_depth = 0;
  Dimension width = 0, height = 0;
  clip_window_size(work_area_w, &width, &height);
  XtVaSetValues(draw_area_w, XmNwidth, width, XmNheight, height, nullptr);
}

// Stand-ins for the zoom commands: the view stays as it is.
void zoom_back(Treenode *) {}
void zoom_fit(Treenode *) {}
void zoom_by_factor(Treenode *, double) {}

// Stand-ins for the editing modes: the menu entries install nothing yet.
void start_enter_cell_mode(Treenode *) {}
void start_move_cell_mode(Treenode *) {}
void start_rotate_cell_mode(Treenode *) {}
void start_copy_cell_mode(Treenode *) {}
void start_resize_cell_mode(Treenode *) {}
void start_rename_cell_mode(Treenode *) {}
void start_delete_cell_mode(Treenode *) {}
void start_enter_wire_mode(Treenode *) {}
void start_delete_wire_mode(Treenode *) {}
void start_enter_text_mode(Treenode *, int) {}
void start_delete_text_mode(Treenode *, int) {}
void start_zoom_window_mode(Treenode *) {}

// Stand-in for the symbol view: the view keeps its black background.
void draw_symbol_view_cb(Widget, XtPointer, XtPointer) {}

// Stand-in for the hierarchy path panel, which does not exist yet.
void reset_hierarchy_path() {}
Instance *trace_stack[100] = {};
int trace_depth = 0;
