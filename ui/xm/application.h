// The toolkit application: its context and its top-level shell, which
// start-up makes once and every event loop and pop-up shell of the program
// uses.
#pragma once

#include <X11/Intrinsic.h>

extern XtAppContext app_context;
extern Widget toplevel;
