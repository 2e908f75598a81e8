// Stand-ins for the modules not built yet (see pending.h). Each does the
// least that keeps start-up in order; delete it when the real one lands.
#include "ui/pending.h"

#include <Xm/RowColumn.h>

// Stand-in for the menu bar: an empty bar, so that the main window keeps its
// layout.
Widget create_menu_bar(Widget parent, const char *name) {
  Widget bar = XmCreateMenuBar(parent, const_cast<char *>(name), nullptr, 0);
  XtManageChild(bar);
  return bar;
}

// Stand-in for the menu-sensitivity listener.
void set_menu_mode_cb(int, void *) {}

// Stand-ins for the busy indicator: none is ever started.
pid_t busy_pid = 0;
void start_busy_indicator(Widget) {}
void stop_busy_indicator(Widget) {}

// Stand-in for the hierarchy path panel, which does not exist yet.
void reset_hierarchy_path() {}
Instance *trace_stack[100] = {};
int trace_depth = 0;
