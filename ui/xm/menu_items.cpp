// Menu-item registry.
#include "ui/xm/menu_items.h"

#include "base/out_of_memory.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

MenuItem *menu_item_list = nullptr;

void add_menu_item(Widget w, const char *path) {
  // The path is copied with strdup, so the caller's string may go. Both the item and the copy are
  // kept for good.
  auto *item = static_cast<MenuItem *>(std::calloc(1, sizeof(MenuItem)));
  char *copy = strdup(path);
  if (item == nullptr || copy == nullptr) out_of_memory("add_menu_item");
  *item = MenuItem{w, copy, menu_item_list};
  menu_item_list = item;
  // Only the first 7 or 16 characters are compared. Thus "Circuit", "Circuit,Save as" and any
  // other path that begins with "Circuit" stay sensitive.
  if (std::strncmp(path, "Circuit", 7) != 0 && std::strncmp(path, "Schematic Editor", 16) != 0) {
    XtVaSetValues(w, XmNsensitive, False, nullptr);
  }
}

Widget find_menu_item(const char *path) {
  // The list runs newest first, so when two items share a path the one added last is found.
  for (MenuItem *item = menu_item_list; item != nullptr; item = item->next) {
    if (std::strcmp(item->path, path) == 0) return item->widget;
  }
  return nullptr;
}

void set_menu_sensitive(const char *path, Boolean sensitive) {
  Widget w = find_menu_item(path);
  // An unknown path is reported on standard output, and nothing changes.
  if (w == nullptr) {
    std::printf("No item %s in MenuHierarchy\n", path);
    return;
  }
  XtVaSetValues(w, XmNsensitive, sensitive, nullptr);
}
