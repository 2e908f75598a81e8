// Callback registry: six numbered lists of functions told when the design or
// the view changed.
#pragma once

// The lists.
enum {
  CB_HIERARCHY_READ = 0,          // a whole hierarchy was read and made current
  CB_DESCENDED = 1,               // the view descended into an instance
  CB_ASCENDED = 2,                // the view went up one level
  CB_SCHEMATIC_MADE_CURRENT = 3,  // a schematic was made current
  CB_VIEW_FITTED = 4,             // the view was fitted to the window
  CB_ZOOMED = 5,                  // the zoom changed otherwise
  VORNA_CB_LISTS = 6
};

typedef void (*VornaCallbackProc)(int list, void *client);

struct CallbackNode {
  VornaCallbackProc fn;
  void *client;
  CallbackNode *prev;
  CallbackNode *next;
};

// Array of VORNA_CB_LISTS list heads; NULL before vorna_cb_init and after
// vorna_cb_free.
extern CallbackNode **vorna_cb_list;

void vorna_cb_init();
void vorna_cb_AddCallback(int list, VornaCallbackProc fn, void *client);
void vorna_cb_RemoveCallback(int list, VornaCallbackProc fn, void *client);
void vorna_cb_RemoveAllCallbacks(int list);
void vorna_cb_CallCallbacks(int list);
void vorna_cb_free();
