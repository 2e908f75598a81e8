// The compiled-in fallback resources: the colours, fonts and sizes of the
// main window's parts and of the dialogs, addressed by widget name. The
// toolkit uses them unless an app-defaults file of class "Vorna" exists.
#pragma once

// The 77 resource lines, NULL-terminated.
extern const char *fallback_resources[];
