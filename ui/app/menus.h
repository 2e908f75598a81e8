// The menu bar "Circuit", "Schematic Editor", "Views": building it,
// registering every menu widget in the menu-item registry, dispatching each
// entry to its command, and keeping the sensitivity of the menus in step
// with the current design (the listener on callback lists 0 and 3).
//
// Each entry is one row of its menu's table in menus.cpp: its label, its
// mnemonic, what choosing it runs and its sensitivity group (MenuGroup),
// from which the menu is built, dispatched and brought up to date.
#pragma once

#include <X11/Intrinsic.h>

// Builds the menu bar `name` in parent and returns it, managed.
Widget create_menu_bar(Widget parent, const char *name);

// The pulldowns' callbacks; client data is the index of the pressed push
// button among the pulldown's push buttons (separators not counted).
void circuit_menu_cb(Widget w, XtPointer client, XtPointer call);
void schematic_menu_cb(Widget w, XtPointer client, XtPointer call);
void views_menu_cb(Widget w, XtPointer client, XtPointer call);

// The listener on callback lists 0 (a hierarchy was made current) and 3 (a
// schematic was made current); mode is the list.
void set_menu_mode_cb(int mode, void *client);
// "Circuit" and "Views" with all their entries sensitive, on the first call
// only.
void enable_circuit_menu(int mode);
void enable_views_menu(int mode);
// "Schematic Editor": after a schematic was made current, sensitive with
// its entries set by what the design holds; after a hierarchy was made
// current, or with no design, insensitive.
void set_schematic_menu(int mode);
// The same for the menus "Analysis", "Navigation", "Synthesis", "Converter"
// and "Options", which this editor does not build: after a hierarchy was
// made current each is sensitive with its entries, after a schematic
// insensitive. Nothing calls them; a call reports each missing path.
void set_analysis_menu(int mode);
void set_navigation_menu(int mode);
void set_synthesis_menu(int mode);
void set_converter_menu(int mode);
void set_options_menu(int mode);

// 1 until the first notification enabled the menu.
extern int circuit_menu_pending;
extern int views_menu_pending;
