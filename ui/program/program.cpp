// The editor's program-wide widgets and its end.
#include "ui/program/program.h"

#include "ui/xm/busy_indicator.h"
#include "ui/xm/callbacks.h"
#include "ui/program/console_capture.h"

#include <cstdio>
#include <cstdlib>

// Null until start-up creates the canvas, symbol view, scrolled window and message area.
Widget draw_area_w = nullptr;
Widget info_area_w = nullptr;
Widget work_area_w = nullptr;
Widget msg_area_w = nullptr;

// The capture closes first, so unread output still reaches the terminal.
void vorna_exit(int status) {
  close_console_capture();
  vorna_cb_free();
  end_busy_indicator();
  std::exit(status);
}
