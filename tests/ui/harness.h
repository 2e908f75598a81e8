// Test harness for the editor in a real X server with the real Motif.
// A test starts the whole editor in its own process (start_editor), drives it
// through XTest as a designer would, and checks widgets, pixels and output.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
#include <string>
#include <vector>

namespace harness {

// ---- start-up and the event loop -------------------------------------------

// Builds the whole editor (start-up without the main loop) with these
// command-line words; once per process. Waits until the main window is shown.
// From then on, while a test runs, a modal dialog shown that no wait
// (when_shown, expect_no_dialog) is for fails the test at once and is closed
// as expect_no_dialog closes one: it would hold the test in its loop.
void start_editor(const std::vector<std::string> &words = {});

// start_editor() with no words unless the editor runs already.
void ensure_editor();

// Handles every pending event until the server has nothing more to send.
void settle();
// Handles events for about `ms` milliseconds.
void run_for(int ms);
// Handles events until `done` is true or `timeout_ms` passed; returns `done`.
bool wait_until(const std::function<bool()> &done, int timeout_ms = 5000);
// Runs `fn` from the toolkit after `ms` milliseconds, also inside the nested
// event loop of a modal dialog.
void after(int ms, std::function<void()> fn);
// Runs `fn` with the dialog `dialog_name` as soon as that dialog is shown:
// polls from a timer, so it acts from inside a modal dialog's nested loop.
// A dialog awaited is one the test needs: the test fails when it is not
// shown within `timeout_ms`, or not before the test ends.
void when_shown(const char *dialog_name, std::function<void(Widget dialog)> fn, int timeout_ms = 5000);
// The opposite: the test fails when the dialog `dialog_name` is shown within
// `timeout_ms`, or before the test ends if that is sooner (watched from a
// timer, like when_shown). A dialog that comes all the same is closed with
// its button "Cancel" (a message's "OK"; without either, as the window
// manager closes it), so that the command that waits for it returns.
void expect_no_dialog(const char *dialog_name, int timeout_ms = 1000);
// Ends every wait of when_shown and expect_no_dialog for that dialog without
// a verdict: for a test that has seen what it waited for by other means.
void cancel_waits(const char *dialog_name);
// Ends every wait, failing the test for each dialog awaited that did not
// come (and for one that must not come and is shown). The harness calls it
// when a test ends.
void finish_waits();
// Clicks `button_name` of the dialog `dialog_name` as soon as the dialog is
// shown (when_shown).
void answer_dialog(const char *dialog_name, const char *button_name, int timeout_ms = 5000);
// Puts `text` into the field of the shown "prompt_dialog" and clicks its OK.
void answer_prompt(const std::string &text, int timeout_ms = 5000);
// Presses button 1 at (x, y) of w where the press itself opens the modal
// dialog `dialog_name` (a prompt asked from a mode's input callback): the
// dialog comes while the button is still down, so the button is let go
// before `answer` runs with the dialog. Returns once the press is handled;
// the button is let go also when no dialog came.
void press_and_answer(Widget w, int x, int y, const char *dialog_name, std::function<void(Widget dialog)> answer);
// Clicks a button of a dialog: `name` is the button's widget name.
void click_button(Widget dialog, const char *name);
// What a window manager sends when the designer closes the shell's window.
void close_from_window_manager(Widget shell);

// Reads the cell `name` of DAGDIR as the dag dialog's "Schematic" does and
// makes it the current design, shown (its loader's lines captured).
void show_schematic(const char *name);

// ---- widgets ------------------------------------------------------------------

// The first widget of that name below the top-level shell (children first,
// then pop-up shells), or NULL.
Widget find_widget(const char *name);
// Every widget of that name, in tree order.
std::vector<Widget> find_widgets(const char *name);
// Widget `name` below `root`.
Widget find_widget_in(Widget root, const char *name);

// A resource value, read with XtVaGetValues into a T (Dimension for sizes,
// Pixel for colours, Boolean, Widget, ...).
template <typename T>
T resource(Widget w, const char *name) {
  T value{};
  XtVaGetValues(w, name, &value, nullptr);
  return value;
}
// The text of a compound-string resource (XmNlabelString, ...).
std::string string_resource(Widget w, const char *name);
Dimension width(Widget w);
Dimension height(Widget w);
// Position of the widget's top-left corner on the root window.
void root_position(Widget w, int *x, int *y);
bool is_shown(Widget w);  // realized, managed and its window viewable
// Moves a shown shell to the bottom right corner of its screen, away from the
// canvas, where without a window manager a dialog would stay over it.
void move_to_bottom_right(Widget shell);
// Whether the whole of w (a shell, a widget, a gadget) lies on its screen, as
// the server places its window; otherwise *where says where it lies.
bool on_screen(Widget w, std::string *where = nullptr);
// Whether a dialog shows `full`: the text itself, or, where a line was too
// wide for the screen, that line with its middle given way to "..." (its
// start and end as in `full`). For the messages the editor words, whose
// names may be long.
bool shows_text(const std::string &shown, const std::string &full);

// ---- pixels -------------------------------------------------------------------

struct Rgb {
  int r, g, b;  // 0-255
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
// The colour of one pixel of a window, read with XGetImage.
Rgb pixel_rgb(Window win, int x, int y);
Rgb pixel_rgb(Widget w, int x, int y);  // widget-relative (gadgets too)
// The named colour as the server makes it.
Rgb named_rgb(const char *name);
// How many pixels of the widget's area are not `colour`.
long count_pixels_not(Widget w, Rgb colour);
// How many pixels of the rectangle (x, y, width, height) of the widget's
// area, clipped to it, are `colour`.
long count_pixels_in(Widget w, int x, int y, int width, int height, Rgb colour);

// The serial number of the cursor the server shows now (XFixes): equal
// serials are the same cursor. Asked on the editor's connection, or on dpy.
unsigned long cursor_serial();
unsigned long cursor_serial(Display *dpy);

// ---- pointer and keys (XTest) --------------------------------------------------

void move_pointer(Widget w, int x, int y);  // widget-relative
void press_button(int button);
void release_button(int button);
void click(Widget w, int x, int y, int button = 1);
// The texts of a list's items, in order.
std::vector<std::string> list_items(Widget list);
// The texts of its selected items.
std::vector<std::string> selected_list_items(Widget list);
// Clicks the item of that text in a list, a click of its own: one that
// came within the double-click time of the harness's last list click
// waits first, so as not to be taken for the second half of a double click.
// False when the list has no such item or it is not in view.
bool click_list_item(Widget list, const char *text);
// Presses and releases a key, with modifier keys held around it.
void press_key(KeySym key, const std::vector<KeySym> &modifiers = {});
void type_text(const std::string &text);
// Gives the keyboard focus to the widget's window.
void focus(Widget w);

// ---- output -------------------------------------------------------------------

// Redirects a descriptor (1 standard output, 2 standard error) into a
// temporary file while it lives; text() returns what was written so far.
class Capture {
 public:
  explicit Capture(int fd = 1);
  ~Capture();
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;
  std::string text();

 private:
  int fd_;
  int saved_;
  FILE *file_;
};

// The progress lines of loads with what varies from run to run or with the
// design masked: the date of "Last Modification Date:" becomes "<date>", the
// matrix size after "CtnTypes:" "<matrix>", the number of "Total Data Size:"
// and "Total Number of Dag-Files:" "<n>".
std::string masked_load_report(const std::string &text);

// ---- the real binary ------------------------------------------------------------

struct Run {
  int status = -1;      // exit status, or -1 when killed by a signal
  int signal = 0;       // the signal that ended it
  bool timed_out = false;
  std::string out;
  std::string err;
};
// Runs build/bin/vorna with these words; `env` entries "NAME=value" set and
// "NAME" alone unset variables. Kills it after timeout_ms.
Run run_vorna(const std::vector<std::string> &words, const std::vector<std::string> &env = {},
              int timeout_ms = 20000);

// A running editor process, for checks from outside through the X server.
class Process {
 public:
  // A process started `held` stops before it runs the editor, and goes on
  // at resume(): a test can change what the X server has (end another
  // editor) after the Process is made and before this editor connects.
  enum class Start { at_once, held };
  Process(const std::vector<std::string> &words, const std::vector<std::string> &env = {},
          Start start = Start::at_once);
  ~Process();  // kills it if it still runs
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;
  int pid() const { return pid_; }
  // Lets a process started held go on.
  void resume();
  // The waits below give up only after the time given, long enough for a
  // loaded machine: when one gives up, it fails the test with what the X
  // server showed then (outside::screen_report()).
  // Waits until its top-level window (class "Vorna") is viewable and the
  // editor's event loop runs, ready for keys: its menu bar shows the titles.
  // The window is the one that this process's own client made, as the X
  // server tells through the X-Resource extension (outside::client_pid),
  // never one of an editor that ended, whose ids the server gives to the
  // next client. 0 if it does not come; 0 too, failing the test, as soon as
  // the server cannot tell which process made an editor's window.
  Window wait_for_window(int timeout_ms = 20000);
  // Reads its standard output until it holds `text`; false after timeout_ms
  // or when the output ends first.
  bool wait_for_output(const std::string &text, int timeout_ms = 20000);
  // Waits for the end, collecting the output; kills it after timeout_ms.
  Run finish(int timeout_ms = 20000);

 private:
  int pid_;
  int out_fd_;
  int err_fd_;
  std::string out_;  // standard output read so far
};

}  // namespace harness
