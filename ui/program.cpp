// The editor's program-wide widgets and its end.
#include "ui/program.h"

#include "ui/callbacks.h"
#include "ui/pending.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

XtAppContext app_context = nullptr;
Widget toplevel = nullptr;
Widget draw_area_w = nullptr;
Widget info_area_w = nullptr;
Widget work_area_w = nullptr;
Widget msg_area_w = nullptr;

void vorna_exit(int status) {
  if (stdout_reopened != nullptr) std::fclose(stdout_reopened);
  if (stderr_reopened != nullptr) std::fclose(stderr_reopened);
  vorna_cb_free();
  if (busy_pid != 0) kill(busy_pid, SIGKILL);
  std::exit(status);
}
