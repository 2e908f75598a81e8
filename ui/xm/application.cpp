// The toolkit application.
#include "ui/xm/application.h"

XtAppContext app_context = nullptr;
Widget toplevel = nullptr;
