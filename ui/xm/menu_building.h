// Simple menus built from rows: a menu bar of cascade buttons and, for each,
// a pulldown of push buttons and separators, every child registered in the
// menu-item registry under its path. An entry may carry a group number, so
// that the entries that apply under one condition are switched together.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

// One child of a simple menu: a button with its label and mnemonic, or a
// separator (label NULL). group is the caller's; 0 is no group.
struct MenuButton {
  const char *label;
  char mnemonic;
  int group;
};

// The registry path of a pulldown's entry: "title,label". A separator's is
// "title,sep_<child>", its position among the pulldown's children.
std::string menu_path(const char *title, const char *label);

// The simple menu bar `name` in parent with one cascade button per title
// (labels only), each registered under its bare label. Left unmanaged.
Widget create_simple_menu_bar(Widget parent, const char *name, const std::vector<MenuButton> &titles);

// The simple pulldown `title` posted from cascade button `cascade` of bar;
// callback gets the index of the pressed push button among the pulldown's
// push buttons (separators not counted). Every child is registered under
// its menu_path, and every entry with a group is noted for
// set_menu_group_sensitive, in child order.
void create_simple_pulldown(Widget bar, const char *title, int cascade, XtCallbackProc callback,
                            const std::vector<MenuButton> &entries);

// Makes every entry of the group sensitive or insensitive, in the order in
// which they were built, through the menu-item registry.
void set_menu_group_sensitive(int group, Boolean sensitive);
