// The editor's program-wide widgets and its end.
#include "ui/program.h"

#include "ui/busy_indicator.h"
#include "ui/callbacks.h"
#include "ui/console_capture.h"

#include <cstdio>
#include <cstdlib>

// The toolkit's application context, null until it is set; the console capture adds its input
// watches on it.
XtAppContext app_context = nullptr;
Widget toplevel = nullptr;
Widget draw_area_w = nullptr;
Widget info_area_w = nullptr;
Widget work_area_w = nullptr;
Widget msg_area_w = nullptr;

// The console capture is closed first, so output not yet copied still reaches the terminal before
// std::exit ends the run without unwinding.
void vorna_exit(int status) {
  close_console_capture();
  vorna_cb_free();
  end_busy_indicator();
  std::exit(status);
}
