// When an entry of the editor's menus can be chosen. The menu bar tags every
// entry with its group; the menus' sensitivity and the editing commands
// switch a group as a whole (set_menu_group_sensitive of
// ui/xm/menu_building.h), so that no command names the entries it switches.
#pragma once

enum MenuGroup {
  MENU_NO_GROUP = 0,       // separators
  CIRCUIT_ALWAYS,          // "Circuit": sensitive from the first design on
  VIEWS_ALWAYS,            // "Views": likewise
  EDITOR_ALWAYS,           // "Schematic Editor": whenever the menu is sensitive
  EDITOR_NEEDS_INSTANCES,  // ... and the schematic has an instance
  EDITOR_NEEDS_WIRES,      // ... a wire
  EDITOR_NEEDS_COMMENTS,   // ... a comment
  EDITOR_NEEDS_EQUATIONS,  // ... an equation
};
