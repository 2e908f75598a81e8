// Application start-up, main window and exit.
#include "app.h"

#include <cstdio>
#include <cstdlib>

XtAppContext app_context = nullptr;
Widget toplevel = nullptr;
Widget draw_area_w = nullptr;
Widget info_area_w = nullptr;
Widget work_area_w = nullptr;
Widget msg_area_w = nullptr;
Treenode *current_dag = nullptr;

// Placeholder start-up until the main window is built.
int vorna_main(int, char **) { print_usage(); }

void vorna_exit() { std::exit(0); }

void print_usage() {
  std::fputs("\nusage : vorna [-hry_load <dag_file>]", stdout);
  std::fputs("\n              [-scem_load <dag_file>]", stdout);
  std::fputs("\n              [--help]", stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  vorna_exit();
}
