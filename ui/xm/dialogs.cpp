// The standard modal dialogs and the dialog-building helpers.
#include "ui/xm/dialogs.h"

#include "base/format.h"
#include "base/shorten.h"
#include "db/library.h"
#include "ui/xm/event_loop.h"
#include "ui/xm/x_helpers.h"

#include <X11/keysym.h>
#include <Xm/DialogS.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>

#include <algorithm>
#include <cstring>

// Each dialog is built on its first use and kept. Its destroy callback sets the variable back to
// NULL, so the next call builds it again.
Widget prompt_dialog_w = nullptr;
Widget yesno_dialog_w = nullptr;
Widget msg_dialog_w = nullptr;

namespace {

// The prompt's answer: prompt_answered is 0 while it waits, then
// PROMPT_ANSWERED with the text in prompt_result, or PROMPT_CLOSED.
enum { PROMPT_ANSWERED = 1, PROMPT_CLOSED = 2 };
std::string prompt_result;
int prompt_answered = 0;
// ANSWER_YES, ANSWER_NO or ANSWER_CANCEL once answered, 0 while waiting.
int yesno_answer = 0;
// Set to 1 by the OK button of the message dialog.
int msg_done = 0;

// One call waits per dialog at a time: a second call that a nested loop
// might make meanwhile gets the Cancel answer instead of sharing the flag.
bool prompt_waiting = false;
bool yesno_waiting = false;
bool msg_waiting = false;

// The root of w's widget tree: the application shell.
Widget application_shell(Widget w) {
  while (XtParent(w) != nullptr) w = XtParent(w);
  // The widget without a parent: the top of the tree.
  return w;
}

// A destroyed dialog is made anew on its next use.
void forget_dialog_cb(Widget, XtPointer client, XtPointer) { *static_cast<Widget *>(client) = nullptr; }

void prompt_ok_cb(Widget, XtPointer, XtPointer call) {
  // The text is taken before the flag is set, so an answered prompt always has its text in
  // prompt_result.
  prompt_result = xmstring_text(static_cast<XmSelectionBoxCallbackStruct *>(call)->value);
  prompt_answered = PROMPT_ANSWERED;
}

void prompt_cancel_cb(Widget, XtPointer, XtPointer) {
  // Cancel also counts as answered, with empty text, so the caller gets "" both for Cancel and for
  // an empty entry.
  prompt_result.clear();
  prompt_answered = PROMPT_ANSWERED;
}

// Whether the event is a press of Escape, with which a dialog is left.
bool is_escape(const XEvent *event) {
  if (event == nullptr || event->type != KeyPress) return false;
  // XLookupKeysym takes a non-const event, hence the copy; index 0 reads the unshifted keysym of
  // the key.
  XKeyEvent key = event->xkey;
  return XLookupKeysym(&key, 0) == XK_Escape;
}

void yesno_button_cb(Widget, XtPointer client, XtPointer call) {
  auto *answer = static_cast<int *>(client);
  auto *cbs = static_cast<XmAnyCallbackStruct *>(call);
  switch (cbs->reason) {
    case XmCR_OK: *answer = ANSWER_YES; break;
    // Escape presses the box's cancel button, which here is labelled "No";
    // leaving the question must not throw the changes away: it cancels.
    case XmCR_CANCEL: *answer = is_escape(cbs->event) ? ANSWER_CANCEL : ANSWER_NO; break;
    // The help button carries the label "Cancel".
    case XmCR_HELP: *answer = ANSWER_CANCEL; break;
    // Any other reason leaves the answer at 0, so the wait goes on.
    default: break;
  }
}

void msg_ok_cb(Widget, XtPointer client, XtPointer) { *static_cast<int *>(client) = 1; }

Arg modal_style() {
  Arg arg;
  // A full-application-modal dialog blocks input to the application's other windows while it is
  // shown.
  XtSetArg(arg, XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
  return arg;
}

// Runs the wait of one dialog, keeping its re-entrancy flag up meanwhile.
int wait_once(bool *waiting, Widget dialog, int *answer, int closed_answer, XtInputMask mask) {
  *waiting = true;
  *answer = 0;
  // The answer is reset to 0, the value meaning no answer yet, before each wait. closed_answer is
  // the value to use when the dialog is closed instead of answered.
  int result = wait_for_answer(dialog, answer, closed_answer, mask);
  *waiting = false;
  return result;
}

}  // namespace

std::string show_prompt_dialog(Widget w, const char *label) {
  // A call made while a prompt already waits returns "" at once, which callers read as Cancel.
  if (prompt_waiting) return "";
  if (prompt_dialog_w == nullptr) {
    Arg style = modal_style();
    // The parent is the application shell, not w's own window-manager shell.
    prompt_dialog_w = XmCreatePromptDialog(application_shell(w), const_cast<char *>("prompt_dialog"), &style, 1);
    XtAddCallback(prompt_dialog_w, XmNokCallback, prompt_ok_cb, nullptr);
    XtAddCallback(prompt_dialog_w, XmNcancelCallback, prompt_cancel_cb, nullptr);
    XtAddCallback(prompt_dialog_w, XmNdestroyCallback, forget_dialog_cb, &prompt_dialog_w);
  }
  Widget dialog = prompt_dialog_w;
  // The label text is shortened using the font of the selection label that shows it.
  set_dialog_text(dialog, XmNselectionLabelString, label, XmSelectionBoxGetChild(dialog, XmDIALOG_SELECTION_LABEL));
  // Clears the text left from the previous answer.
  set_string_resource(dialog, XmNtextString, "");
  XtManageChild(dialog);
  XtPopup(XtParent(dialog), XtGrabNone);
  keep_on_screen(XtParent(dialog));

  // Cleared so that no text from an earlier use can be returned.
  prompt_result.clear();
  // Only X events and timers are served while the prompt waits.
  if (wait_once(&prompt_waiting, dialog, &prompt_answered, PROMPT_CLOSED, XtIMXEvent | XtIMTimer) ==
      PROMPT_CLOSED) {
    prompt_result.clear();  // closed or destroyed while it waited: as Cancel
  }
  // The dialog may have been destroyed during the wait, in which case forget_dialog_cb has set the
  // variable to NULL.
  if (prompt_dialog_w != nullptr) XtPopdown(XtParent(prompt_dialog_w));
  std::string answer;
  // The swap hands the text to the caller and leaves prompt_result empty.
  answer.swap(prompt_result);
  return answer;
}

int show_yesno_dialog(Widget w, const char *question) {
  // A nested call gets ANSWER_CANCEL, so nothing is thrown away by a question the user never saw.
  if (yesno_waiting) return ANSWER_CANCEL;
  if (yesno_dialog_w == nullptr) {
    Arg style = modal_style();
    yesno_dialog_w = XmCreateQuestionDialog(application_shell(w), const_cast<char *>("yesno_dialog"), &style, 1);
    set_string_resource(yesno_dialog_w, XmNokLabelString, "Yes");
    set_string_resource(yesno_dialog_w, XmNcancelLabelString, "No");
    set_string_resource(yesno_dialog_w, XmNhelpLabelString, "Cancel");
    XtVaSetValues(yesno_dialog_w, XmNdefaultButtonType, XmDIALOG_HELP_BUTTON, nullptr);
    XtAddCallback(yesno_dialog_w, XmNokCallback, yesno_button_cb, &yesno_answer);
    XtAddCallback(yesno_dialog_w, XmNcancelCallback, yesno_button_cb, &yesno_answer);
    XtAddCallback(yesno_dialog_w, XmNhelpCallback, yesno_button_cb, &yesno_answer);
    XtAddCallback(yesno_dialog_w, XmNdestroyCallback, forget_dialog_cb, &yesno_dialog_w);
  }
  Widget dialog = yesno_dialog_w;
  set_dialog_text(dialog, XmNmessageString, question, XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL));
  XtVaSetValues(dialog, XmNdefaultButtonType, XmDIALOG_HELP_BUTTON, nullptr);
  XtManageChild(dialog);
  keep_on_screen(XtParent(dialog));
  // Unlike the prompt, this wait serves every input source. A dialog closed without an answer
  // counts as ANSWER_CANCEL.
  int answer = wait_once(&yesno_waiting, dialog, &yesno_answer, ANSWER_CANCEL, XtIMAll);
  if (yesno_dialog_w != nullptr) XtUnmanageChild(yesno_dialog_w);
  return answer;
}

void show_msg_dialog(Widget w, unsigned char type, const char *text) {
  if (msg_waiting) return;
  if (msg_dialog_w == nullptr) {
    Arg style = modal_style();
    msg_dialog_w = XmCreateMessageDialog(application_shell(w), const_cast<char *>("msg_dialog"), &style, 1);
    // With the cancel button unmanaged, only OK remains.
    XtUnmanageChild(XmMessageBoxGetChild(msg_dialog_w, XmDIALOG_CANCEL_BUTTON));
    XtAddCallback(msg_dialog_w, XmNokCallback, msg_ok_cb, &msg_done);
    XtAddCallback(msg_dialog_w, XmNdestroyCallback, forget_dialog_cb, &msg_dialog_w);
  }
  Widget dialog = msg_dialog_w;
  // One widget serves every message type, so the type is set for each call.
  XtVaSetValues(dialog, XmNdialogType, type, XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL, nullptr);
  set_dialog_text(dialog, XmNmessageString, text, XmMessageBoxGetChild(dialog, XmDIALOG_MESSAGE_LABEL));
  XtManageChild(dialog);
  XtPopup(XtParent(dialog), XtGrabNone);
  keep_on_screen(XtParent(dialog));
  // A close counts as 1, the same as OK; the caller only waits and gets no answer.
  wait_once(&msg_waiting, dialog, &msg_done, 1, XtIMAll);
  if (msg_dialog_w != nullptr) {
    XtPopdown(XtParent(msg_dialog_w));
    XtUnmanageChild(msg_dialog_w);
  }
}

// True while any of the three dialogs waits.
bool modal_dialog_waiting() { return prompt_waiting || yesno_waiting || msg_waiting; }

Widget get_shell_parent(Widget w) {
  while (w != nullptr && !XtIsWMShell(w)) w = XtParent(w);
  return w;
}

long dialog_text_room(Widget w) {
  // An eighth of the screen is left for the rest of a dialog's width.
  long screen_width = WidthOfScreen(XtScreenOfObject(w));
  // For a screen 1280 pixels wide: 1280 - 160 = 1120 pixels for the text.
  return screen_width - screen_width / 8;
}

std::string fit_dialog_text(Widget font_widget, const std::string &text) {
  // Widths are measured in the font of font_widget, so the text is shortened for the widget that
  // will show it.
  return shorten_text_to_width(text, dialog_text_room(font_widget),
                               [font_widget](const std::string &line) { return xm_text_width(font_widget, line); });
}

void set_dialog_text(Widget w, const char *resource, const char *text, Widget font_widget) {
  set_string_resource(w, resource, fit_dialog_text(font_widget, text).c_str());
}

void limit_list_width(Widget list, long max_width) {
  Dimension width = 0;
  XtVaGetValues(list, XmNwidth, &width, nullptr);
  // Narrows the list only, never widens it. A max_width of 0 or less still leaves a width of 1.
  if (width > max_width) XtVaSetValues(list, XmNwidth, static_cast<Dimension>(std::max(max_width, 1L)), nullptr);
}

void keep_on_screen(Widget shell) {
  Position x = 0, y = 0;
  Dimension width = 0, height = 0, border = 0;
  XtVaGetValues(shell, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, XmNborderWidth, &border, nullptr);
  const int screen_width = WidthOfScreen(XtScreen(shell)), screen_height = HeightOfScreen(XtScreen(shell));
  const int frame = 2 * border;
  // The frame is both borders. For a 1024-pixel screen, border 1, width 300 and x 900: frame 2,
  // width stays 300, and x is clamped to 1024 - 2 - 300 = 722.
  int new_width = std::min<int>(width, screen_width - frame), new_height = std::min<int>(height, screen_height - frame);
  int new_x = std::clamp<int>(x, 0, screen_width - frame - new_width);
  int new_y = std::clamp<int>(y, 0, screen_height - frame - new_height);
  // Values are set only when they change.
  if (new_x != x || new_y != y) XtVaSetValues(shell, XmNx, new_x, XmNy, new_y, nullptr);
  if (new_width != width || new_height != height)
    XtVaSetValues(shell, XmNwidth, new_width, XmNheight, new_height, nullptr);
}

XmString *make_xmstring_table(const NameEntry *head, int *count) {
  int n = 0;
  // The count comes first, so the table is allocated once at its exact size. The count is stored
  // even when it is 0.
  for (const NameEntry *e = head; e != nullptr; e = e->next) n++;
  *count = n;
  // An empty name list gives a NULL table with a count of 0.
  if (n == 0) return nullptr;
  // Allocated with XtMalloc; the caller frees it with free_xmstring_table, which also frees each
  // string.
  auto *table = reinterpret_cast<XmString *>(XtMalloc(static_cast<Cardinal>(n * sizeof(XmString))));
  int i = 0;
  for (const NameEntry *e = head; e != nullptr; e = e->next) {
    table[i++] = XmStringCreateLocalized(const_cast<char *>(e->name));
  }
  return table;
}

void free_xmstring_table(XmString *table, int count) {
  for (int i = 0; i < count; i++) XmStringFree(table[i]);
  XtFree(reinterpret_cast<char *>(table));
}

Widget create_name_list(Widget parent, const char *name, const NameEntry *names, int visible) {
  int count = 0;
  XmString *items = make_xmstring_table(names, &count);
  Arg args[4];
  Cardinal n = 0;
  XtSetArg(args[n], XmNitems, items), n++;
  XtSetArg(args[n], XmNitemCount, count), n++;
  XtSetArg(args[n], XmNvisibleItemCount, visible), n++;
  XtSetArg(args[n], XmNlistSizePolicy, XmRESIZE_IF_POSSIBLE), n++;
  Widget list = XmCreateScrolledList(parent, const_cast<char *>(name), args, n);
  // Motif's list keeps its own copies of the items, so the table is freed right after creation.
  // With no names, items is NULL and XtFree does nothing.
  free_xmstring_table(items, count);
  return list;
}
