// The three standard modal dialogs that commands call like functions (a text
// prompt, a question with three answers, a message box), and two helpers for
// building dialogs: the shell that parents a dialog, and the compound-string
// table of a name list.
//
// Each dialog is made on its first use and reused. A call pops it up and runs
// a nested event loop (wait_for_answer) until the designer answers; closing
// the dialog through the window manager answers as its Cancel does. The
// dialogs hang on the application shell, so that no hand-built dialog that
// asks through them takes them with it when it goes.
#pragma once

#include <Xm/Xm.h>

#include <string>

struct NameEntry;

// The dialogs; NULL until first use.
extern Widget prompt_dialog_w;  // "prompt_dialog"
extern Widget yesno_dialog_w;   // "yesno_dialog"
extern Widget msg_dialog_w;     // "msg_dialog"

// Answers of show_yesno_dialog.
enum { ANSWER_YES = 1, ANSWER_NO = 2, ANSWER_CANCEL = 3 };

// Asks for a text under `label`: the text typed on OK, or "" on Cancel.
std::string show_prompt_dialog(Widget w, const char *label);
// Asks `question` with the buttons "Yes", "No" and "Cancel" (the default):
// ANSWER_YES, ANSWER_NO or ANSWER_CANCEL.
int show_yesno_dialog(Widget w, const char *question);
// Shows `text` in a message box of the Motif dialog type `type`
// (XmDIALOG_ERROR, ...) and returns once the designer pressed OK.
void show_msg_dialog(Widget w, unsigned char type, const char *text);
// Whether one of these three waits for its answer now.
bool modal_dialog_waiting();

// w if it is a window-manager shell, else its nearest ancestor that is one;
// NULL when there is none.
Widget get_shell_parent(Widget w);

// Every dialog fits on the screen, whatever its texts: a line of a message,
// a prompt's label or a dialog's title that would be wider than the room
// for it is shown with its middle left out (shorten_text_to_width).
//
// The room in pixels for one line of a dialog's text on w's screen: its
// width less what a dialog's frame, margins and symbol may take.
long dialog_text_room(Widget w);
// text with each line shortened to dialog_text_room in the fonts of
// font_widget (the label that shows it); lines that fit stay as they are.
std::string fit_dialog_text(Widget font_widget, const std::string &text);
// Sets a compound-string resource of w from text fitted (fit_dialog_text)
// in the fonts of font_widget.
void set_dialog_text(Widget w, const char *resource, const char *text, Widget font_widget);
// A scrolled list made with XmNlistSizePolicy XmRESIZE_IF_POSSIBLE is made
// at most max_width pixels wide: a wider item scrolls sideways, whole.
void limit_list_width(Widget list, long max_width);
// Moves a shown dialog's shell, and narrows it if need be, so that it lies
// within its screen, where the designer can answer it.
void keep_on_screen(Widget shell);

// A table, allocated with XtMalloc, of one compound string per entry of the
// list, in list order; *count is the number of entries (NULL and 0 for an
// empty list). Free it with free_xmstring_table.
XmString *make_xmstring_table(const NameEntry *head, int *count);
void free_xmstring_table(XmString *table, int count);

// An unmanaged scrolled list `name` below `parent` showing the names, in list
// order, `visible` rows high. It is sized to its widest item as far as it
// can; limit_list_width keeps it within the screen.
Widget create_name_list(Widget parent, const char *name, const NameEntry *names, int visible);
