// The delete modes: Delete Cell, Delete Wire, Delete Comment and Delete
// Equation. Each highlights the item under the pointer with a tracker and
// deletes it on a button-1 press; when the schematic has none left, the
// mode disarms itself and its menu entry goes insensitive.
#pragma once

#include <X11/Intrinsic.h>

// The installers, called from the "Schematic Editor" menu; the modes act
// on the current design. flag is GN_COMMENT or GN_EQUATION.
void start_delete_cell_mode();
void start_delete_wire_mode();
void start_delete_text_mode(int flag);

// The modes' input callbacks (the text one has the flag as client data).
void delete_cell_input_cb(Widget w, XtPointer client, XtPointer call);
void delete_wire_input_cb(Widget w, XtPointer client, XtPointer call);
void delete_text_input_cb(Widget w, XtPointer client, XtPointer call);
