// Menu-item registry: every menu widget under its path, the menu title alone
// for a cascade button or "Menu,Item" for an entry ("Circuit,Save as").
// All changes of menu sensitivity go through these paths.
#pragma once

#include <X11/Intrinsic.h>

struct MenuItem {
  Widget widget;
  char *path;
  MenuItem *next;
};

// Newest first; never freed.
extern MenuItem *menu_item_list;

// Items outside "Circuit" and "Schematic Editor" start insensitive.
void add_menu_item(Widget w, const char *path);
Widget find_menu_item(const char *path);
void set_menu_sensitive(const char *path, Boolean sensitive);
