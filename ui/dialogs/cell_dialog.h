// The cell selection dialog "cell_dialog": three lists (the basic cells of
// CELLDIR, the designer's cells of DAGDIR and the parameterised cells) from
// which the designer chooses the cell that Enter Cell places. It stays up
// beside the canvas while cells are placed; its "Close" ends Enter Cell.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

// The kinds of the three lists are the kinds of cell to place:
// CELL_KIND_BASIC, CELL_KIND_MACRO and CELL_KIND_PARCELL.
#include "edit/cell_placement.h"

// The dialog's shell; NULL until first use. Built once and kept: closing it
// (its "Close", or through the window manager) only hides it.
extern Widget cell_dialog_shell;

// What the dialog hands to Enter Cell: the kind of the list selected last
// and that list; cell_list_w is NULL when none is, or after a new
// parameterised cell was not named.
extern int cell_kind;
extern Widget cell_list_w;

// What the dialog's buttons ask of the mode that shows it: `close` ends
// that mode ("Close", and a close through the window manager), `place`
// places the selected cell at once (OK, and Apply). NULL: nothing more
// than the dialog itself does.
struct CellDialogActions {
  void (*close)() = nullptr;
  void (*place)() = nullptr;
};

// Builds the dialog on first use (under the window-manager shell of w) and
// pops it up without a grab; does not wait. From now on its buttons act
// through `actions`.
void show_cell_dialog(Widget w, const CellDialogActions &actions);

// Asks for the name of a new parameterised cell, a schematic name with its
// formal parameters, kept without blanks at either end; "" when the
// designer gave none (or blanks alone) or one that is refused (after a
// message: a character no schematic name holds, or too long).
std::string ask_new_parcell_name(Widget w);

// The selection callbacks of the three lists; client data is the kind.
void cell_list_select_cb(Widget w, XtPointer client, XtPointer call);

// Codes of cell_dialog_button_cb: "Help" does nothing, "Close" ends the
// mode (Enter Cell) and hides the dialog; OK hides it and places the
// selected cell at once, Apply places it and keeps the dialog up (no button
// passes these two).
enum { CELL_DIALOG_HELP = 1, CELL_DIALOG_OK = 31, CELL_DIALOG_CLOSE = 32, CELL_DIALOG_APPLY = 34 };
void cell_dialog_button_cb(Widget w, XtPointer client, XtPointer call);
