// The commands of the menu "Circuit": New, Read, Save, Save as, Delete and
// Exit, with the question whether to save changes first; the dag dialog
// through which a cell of the designer's library is previewed and read as
// one schematic or as a whole hierarchy; the delete dialog; and the checks
// of a new cell name.
#pragma once

#include <X11/Intrinsic.h>

struct NameEntry;

// The dialogs' shells, NULL until first shown, and the preview's image.
extern Widget dag_dialog_shell;
extern Widget dag_delete_dialog_shell;
extern Pixmap dag_preview_pixmap;

// Each command gets the menu entry that was pressed.
void circuit_new(Widget w);
void circuit_read(Widget w);
// Saves the current design into the library, into the file it was read
// from; "Save as" for an unnamed one. Asks first when that file changed on
// disk since the editor read or wrote it, or when it is another cell's
// (a design read from a file whose name line named another cell, when the
// file's name could not be the design's). True when the design is in the
// library (the modified mark is then clear).
bool circuit_save(Widget w);
// Asks for a new name until one passes the checks, then names the design
// and saves it, asking first before it replaces another cell's file or its
// own file changed on disk ("No" asks for another name). The name is taken
// without blanks at either end; blanks alone are no name, as Cancel. False
// when the designer cancelled or the save failed.
bool circuit_save_as(Widget w);
void circuit_delete(Widget w);
// Ends the program after the question whether to save changes; also what
// the window manager's close of the main window does.
void circuit_exit(Widget w);

// When the current design carries the modified mark, asks whether to save
// it: 1 to go on (saved, or not wanted), 0 to stop (Cancel, or a save that
// did not reach the library).
int ask_save_changes(Widget w);

// Build the dialog on first use and pop it up; neither waits.
void show_dag_dialog(Widget w);
void show_dag_delete_dialog(Widget w);

// "activateCallback" of the dialogs' "Cancel": pops down the shell given as
// client data.
void dialog_cancel_cb(Widget w, XtPointer client, XtPointer call);
// "Schematic" and "Hierarchy" of the dag dialog; client data is "dag_list".
void dag_dialog_load_cb(Widget w, XtPointer client, XtPointer call);
// The preview of the selected cell: "exposeCallback" of "dag_preview"
// (client data "dag_list") and the selection callbacks of "dag_list"
// (client data "dag_preview").
void dag_preview_expose_cb(Widget w, XtPointer client, XtPointer call);
void dag_list_select_cb(Widget w, XtPointer client, XtPointer call);

// 1 when name may be given to the current design by "Save as", else 0
// after an error message.
int check_new_name(Widget w, const char *name);
// 1 when name clashes with no cell of list that has the same base name,
// else 0 after an error message.
int check_name_parameters(Widget w, const NameEntry *list, const char *name);
