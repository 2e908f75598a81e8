// Test harness for the editor in a real X server; see harness.h and README.md.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"
#include "tests/ui/outside.h"

#include "base/shorten.h"
#include "db/wire_edits.h"
#include "edit/schematic_file.h"

#include "ui/app/startup.h"
#include "ui/draw/redraw.h"
#include "ui/program/current_design.h"
#include "ui/program/program.h"
#include "ui/xm/callbacks.h"
#include "ui/xm/x_helpers.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <X11/StringDefs.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <Xm/BulletinB.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// The editor's own connection when it runs in this process, else one of ours.
Display *display() {
  // Once the editor has started in this process, its connection is used. Before that, one
  // connection of our own is opened on first use and kept for later calls.
  if (toplevel != nullptr) return XtDisplay(toplevel);
  static Display *own = nullptr;
  if (own == nullptr) own = XOpenDisplay(nullptr);
  if (own == nullptr) throw std::runtime_error("cannot open the display");
  return own;
}

long elapsed_ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Depth first: the widget itself, then its composite children, then its popups, with names matched
// exactly. With first_only set, the check at the top cuts off every later branch once one match is
// found.
void collect(Widget w, const char *name, std::vector<Widget> *out, bool first_only) {
  if (w == nullptr || (first_only && !out->empty())) return;
  if (std::strcmp(XtName(w), name) == 0) {
    out->push_back(w);
    if (first_only) return;
  }
  if (XtIsComposite(w)) {
    auto *cw = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < cw->composite.num_children; i++) {
      collect(cw->composite.children[i], name, out, first_only);
    }
  }
  // Popup lists exist only on full widgets, not on gadgets or plain objects.
  if (XtIsWidget(w)) {
    for (Cardinal i = 0; i < w->core.num_popups; i++) {
      collect(w->core.popup_list[i], name, out, first_only);
    }
  }
}

// The widget's window and its position in it (gadgets live in their
// parent's window).
Window window_of(Widget w, int *x, int *y) {
  *x = 0;
  *y = 0;
  // Adds up each gadget's offset until it reaches a real widget. A gadget at (5, 7) in a form
  // gives the form's window and the offset (5, 7).
  while (!XtIsWidget(w)) {
    *x += w->core.x;
    *y += w->core.y;
    w = XtParent(w);
  }
  return XtWindow(w);
}

Rgb rgb_from_image(XImage *image, int x, int y) {
  unsigned long p = XGetPixel(image, x, y);
  // Shifts each channel down to its lowest mask bit and scales it to 0..255. With a 16-bit red
  // mask 0xF800, the shift is 11 and max is 31, so a raw value of 16 gives 16 * 255 / 31 = 131.
  auto channel = [p](unsigned long mask) {
    // A visual without this channel reads as 0.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) shift++;
    unsigned long max = mask >> shift;
    return static_cast<int>(((p & mask) >> shift) * 255 / max);
  };
  return Rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
}

void fake_key(KeyCode code, bool down) {
  XTestFakeKeyEvent(display(), code, down ? True : False, CurrentTime);
}

// A wait for a dialog. A job is pending from when_shown until its dialog
// came or its time ran out; a dialog awaited that never came fails the test,
// whether the time ran out or the test ended first.
struct DialogJob {
  std::string dialog;
  std::function<void(Widget)> fn;
  int timeout_ms;
  // Set once, at creation, as creation time plus timeout_ms.
  Clock::time_point deadline;
  bool must_show;  // false: the test fails if it does come (expect_no_dialog)
  // The id of the poll scheduled next. cancel_waits and finish_waits remove it, so that no poll
  // runs on a deleted job.
  XtIntervalId timer;
};

// The list owns each job. forget, cancel_waits and finish_waits delete them.
std::vector<DialogJob *> &pending_jobs() {
  static std::vector<DialogJob *> jobs;
  return jobs;
}

// Deletes the job, so callers copy any field they still need first.
void forget(DialogJob *job) {
  auto &jobs = pending_jobs();
  jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
  delete job;
}

// Closes a dialog that came although the test said it must not, so that
// the command that waits for its answer returns: its Cancel where it has
// one, else its OK (a message), else as the window manager closes it.
void dismiss(Widget dialog) {
  // Only a managed button counts. A dialog that hides its Cancel falls through to OK.
  for (const char *name : {"Cancel", "OK"}) {
    Widget button = find_widget_in(dialog, name);
    if (button != nullptr && XtIsManaged(button)) {
      click_button(dialog, name);
      return;
    }
  }
  // Climbs to the nearest shell, which is the window the close message is sent to.
  Widget shell = dialog;
  while (!XtIsShell(shell)) shell = XtParent(shell);
  close_from_window_manager(shell);
}

// The dialogs that a wait's function (or a dismissal) has in hand now: the
// function may run the event loop before it answers.
std::vector<Widget> &dialogs_in_hand() {
  static std::vector<Widget> in_hand;
  return in_hand;
}

// Runs fn with the dialog in hand.
void handle(Widget dialog, const std::function<void(Widget)> &fn) {
  // The dialog stays listed while fn runs, so the guard treats it as awaited even inside a nested
  // loop that fn starts.
  dialogs_in_hand().push_back(dialog);
  fn(dialog);
  auto &in_hand = dialogs_in_hand();
  in_hand.erase(std::find(in_hand.begin(), in_hand.end(), dialog));
}

// Runs every 50 ms until the dialog is shown or the deadline passes.
void dialog_poll(XtPointer data, XtIntervalId *) {
  auto *job = static_cast<DialogJob *>(data);
  Widget dialog = find_widget(job->dialog.c_str());
  if (dialog != nullptr && is_shown(dialog)) {
    // These are copied out before forget deletes the job, and the job is dropped before fn runs,
    // so a new wait that fn adds for the same name starts fresh.
    auto fn = std::move(job->fn);
    bool must_show = job->must_show;
    std::string name = job->dialog;
    forget(job);
    if (must_show) {
      handle(dialog, fn);
    } else {
      ADD_FAILURE() << "the dialog \"" << name << "\" was shown, though it must not be";
      handle(dialog, dismiss);
    }
  } else if (Clock::now() > job->deadline) {
    if (job->must_show) {
      ADD_FAILURE() << "the dialog \"" << job->dialog << "\" awaited was not shown within "
                    << job->timeout_ms << " ms";
    }
    forget(job);
  } else {
    // Reschedules itself and stores the new id, so the job's timer is always the one still
    // pending.
    job->timer = XtAppAddTimeOut(app_context, 50, dialog_poll, job);
  }
}

// Ends each test's waits when the test ends, whether it passed or failed.
class WaitsEndWithTheTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo &) override { finish_waits(); }
};

void add_job(const char *dialog_name, std::function<void(Widget)> fn, int timeout_ms, bool must_show) {
  // The listener is added once per process, at the first wait.
  static bool checked = false;
  if (!checked) {
    // Appended last, so it runs before the printer reports the test's end.
    ::testing::UnitTest::GetInstance()->listeners().Append(new WaitsEndWithTheTest);
    checked = true;
  }
  // The first poll comes 50 ms later, not at once, so a dialog that is already shown is found only
  // at that poll.
  auto *job = new DialogJob{dialog_name, std::move(fn), timeout_ms,
                            Clock::now() + std::chrono::milliseconds(timeout_ms), must_show, 0};
  pending_jobs().push_back(job);
  job->timer = XtAppAddTimeOut(app_context, 50, dialog_poll, job);
}

// ---- modal dialogs that no wait awaits ---------------------------------------
//
// A modal dialog holds the command that shows it in its nested loop until
// it is answered: one that no wait of the test answers would hold the test
// until its time runs out. A timer of the harness, which runs inside that
// loop too, finds such a dialog, fails the test naming it and closes it.

bool modal(Widget w) {
  // Only bulletin boards carry a dialog style. If the query leaves style unset, it counts as
  // modeless.
  if (!XmIsBulletinBoard(w)) return false;
  unsigned char style = XmDIALOG_MODELESS;
  XtVaGetValues(w, XmNdialogStyle, &style, nullptr);
  return style == XmDIALOG_FULL_APPLICATION_MODAL || style == XmDIALOG_PRIMARY_APPLICATION_MODAL ||
         style == XmDIALOG_SYSTEM_MODAL;
}

// Whether a wait of the test is for this dialog (by its name or its
// shell's), or has it in hand.
bool awaited(Widget dialog) {
  for (const DialogJob *job : pending_jobs())
    if (job->dialog == XtName(dialog) || job->dialog == XtName(XtParent(dialog))) return true;
  const auto &in_hand = dialogs_in_hand();
  return std::find(in_hand.begin(), in_hand.end(), dialog) != in_hand.end() ||
         std::find(in_hand.begin(), in_hand.end(), XtParent(dialog)) != in_hand.end();
}

void shown_modal_dialogs(Widget w, std::vector<Widget> *out) {
  // Widgets being destroyed are skipped together with their subtrees.
  if (w == nullptr || w->core.being_destroyed) return;
  if (modal(w) && is_shown(w)) out->push_back(w);
  if (XtIsComposite(w)) {
    auto *cw = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < cw->composite.num_children; i++) shown_modal_dialogs(cw->composite.children[i], out);
  }
  if (XtIsWidget(w)) {
    for (Cardinal i = 0; i < w->core.num_popups; i++) shown_modal_dialogs(w->core.popup_list[i], out);
  }
}

// What the dialog says, to name it in the failure.
std::string dialog_text(Widget dialog) {
  // Any other kind of dialog is named by its widget name alone.
  if (XmIsMessageBox(dialog)) return string_resource(dialog, XmNmessageString);
  if (XmIsSelectionBox(dialog)) return string_resource(dialog, XmNselectionLabelString);
  return "";
}

constexpr int kGuardPeriodMs = 100;

// A modal dialog is failed only if it was unawaited on this poll and the one before. Seen
// unawaited once, it is recorded; if it is still unawaited 100 ms later, it fails the test and is
// dismissed. Between tests, nothing is searched and the record empties.
void guard_poll(XtPointer, XtIntervalId *) {
  // Unawaited on two polls in a row: not a dialog whose answer is on its way.
  static std::vector<Widget> unawaited_before;
  std::vector<Widget> shown, unawaited;
  if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) shown_modal_dialogs(toplevel, &shown);
  for (Widget dialog : shown) {
    if (awaited(dialog)) continue;
    if (std::find(unawaited_before.begin(), unawaited_before.end(), dialog) == unawaited_before.end()) {
      unawaited.push_back(dialog);
      continue;
    }
    ADD_FAILURE() << "the modal dialog \"" << XtName(dialog) << "\" (\"" << dialog_text(dialog)
                  << "\") was shown, and no wait of the test awaits it";
    handle(dialog, dismiss);
  }
  // Dismissed dialogs are not carried over, and only dialogs seen for the first time are.
  unawaited_before = unawaited;
  // Reschedules itself for as long as the application runs.
  XtAppAddTimeOut(app_context, kGuardPeriodMs, guard_poll, nullptr);
}

}  // namespace

// ---- start-up and the event loop -------------------------------------------

void start_editor(const std::vector<std::string> &words) {
  // Only one editor can run in this process.
  if (toplevel != nullptr) throw std::logic_error("start_editor: the editor runs already");
  // The toolkit keeps argv: it must outlive the process's editor.
  static std::vector<std::string> storage;
  static std::vector<char *> argv;
  // The program name comes first, then the caller's words.
  storage.assign(1, "vorna");
  storage.insert(storage.end(), words.begin(), words.end());
  // The pointers point into storage's strings, which do not change after this.
  for (auto &s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  vorna_startup(static_cast<int>(storage.size()), argv.data());
  // The guard starts once, together with the editor.
  XtAppAddTimeOut(app_context, kGuardPeriodMs, guard_poll, nullptr);
  // Waits until the main window is mapped and viewable, then drains the events that follow from
  // the start.
  wait_until([] { return is_shown(toplevel); });
  settle();
}

void ensure_editor() {
  // Starts the editor with no words, and only if none is running.
  if (toplevel == nullptr) start_editor();
}

// XSync makes the server handle what was sent, so the events it causes are queued before the
// check. X events are drained first, then the timers. The loop stops when neither is pending, and
// after 100 rounds at most if handling keeps making more.
void settle() {
  for (int round = 0; round < 100; round++) {
    XSync(display(), False);
    if ((XtAppPending(app_context) & (XtIMXEvent | XtIMTimer)) == 0) return;
    while ((XtAppPending(app_context) & XtIMXEvent) != 0) XtAppProcessEvent(app_context, XtIMXEvent);
    while ((XtAppPending(app_context) & XtIMTimer) != 0) XtAppProcessEvent(app_context, XtIMTimer);
  }
}

// Takes any kind of input, one event at a time, and sleeps 2 ms when idle instead of spinning. A
// handler that blocks can run past ms.
void run_for(int ms) {
  auto start = Clock::now();
  while (elapsed_ms(start) < ms) {
    XSync(display(), False);
    if (XtAppPending(app_context) != 0) {
      XtAppProcessEvent(app_context, XtIMAll);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

// done is checked before each 5 ms slice, so a condition that already holds returns true without
// running the loop.
bool wait_until(const std::function<bool()> &done, int timeout_ms) {
  auto start = Clock::now();
  while (!done()) {
    if (elapsed_ms(start) > timeout_ms) return false;
    run_for(5);
  }
  return true;
}

// The function goes on the heap as the timer's data. The capture-free lambda converts to the plain
// callback the toolkit needs, and it deletes the function after its one run.
void after(int ms, std::function<void()> fn) {
  auto *job = new std::function<void()>(std::move(fn));
  XtAppAddTimeOut(
      app_context, static_cast<unsigned long>(ms),
      [](XtPointer data, XtIntervalId *) {
        auto *f = static_cast<std::function<void()> *>(data);
        (*f)();
        delete f;
      },
      job);
}

void when_shown(const char *dialog_name, std::function<void(Widget)> fn, int timeout_ms) {
  add_job(dialog_name, std::move(fn), timeout_ms, true);
}

void expect_no_dialog(const char *dialog_name, int timeout_ms) {
  // With no function: if the dialog comes, dialog_poll fails the test and dismisses it instead.
  add_job(dialog_name, nullptr, timeout_ms, false);
}

void cancel_waits(const char *dialog_name) {
  // Each matching job's timer is removed before the job is deleted; otherwise the poll would later
  // run on a freed job.
  auto &jobs = pending_jobs();
  for (auto it = jobs.begin(); it != jobs.end();) {
    if ((*it)->dialog == dialog_name) {
      XtRemoveTimeOut((*it)->timer);
      delete *it;
      it = jobs.erase(it);
    } else {
      ++it;
    }
  }
}

// An awaited dialog that never came fails the test. A forbidden dialog fails it only if it is
// shown right now, since the poll may not have run since it appeared.
void finish_waits() {
  // Emptied first: a wait must not reach into the next test of the process.
  std::vector<DialogJob *> jobs;
  jobs.swap(pending_jobs());
  for (DialogJob *job : jobs) {
    XtRemoveTimeOut(job->timer);
    if (job->must_show) {
      ADD_FAILURE() << "the dialog \"" << job->dialog << "\" awaited was not shown before the test ended";
    } else if (is_shown(find_widget(job->dialog.c_str()))) {
      ADD_FAILURE() << "the dialog \"" << job->dialog << "\" is shown, though it must not be";
    }
    delete job;
  }
}

void answer_dialog(const char *dialog_name, const char *button_name, int timeout_ms) {
  // The name is copied, because the caller's pointer might not live until the dialog comes.
  std::string button = button_name;
  when_shown(dialog_name, [button](Widget dialog) { click_button(dialog, button.c_str()); }, timeout_ms);
}

void answer_prompt(const std::string &text, int timeout_ms) {
  when_shown(
      "prompt_dialog",
      [text](Widget dialog) {
        // Fills the selection box's text field, then presses OK.
        XmTextFieldSetString(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>(text.c_str()));
        click_button(dialog, "OK");
      },
      timeout_ms);
}

// For presses whose handler shows a dialog while the button is still down. The wait's function
// releases the button before it answers, then records that it did. The flag is shared, so it
// outlives this call if the job does.
void press_and_answer(Widget w, int x, int y, const char *dialog_name, std::function<void(Widget)> answer) {
  auto released = std::make_shared<bool>(false);
  when_shown(dialog_name, [answer, released](Widget dialog) {
    release_button(1);
    *released = true;
    answer(dialog);
  });
  move_pointer(w, x, y);
  press_button(1);
  // No dialog came (the wait fails the test): the button is still down, and
  // the server would keep it down for the tests that follow.
  if (!*released) release_button(1);
}

// Clicks the button's centre. A name with no button throws, rather than waiting for nothing.
void click_button(Widget dialog, const char *name) {
  Widget button = find_widget_in(dialog, name);
  if (button == nullptr) throw std::logic_error(std::string("no button ") + name);
  click(button, width(button) / 2, height(button) / 2);
}

// Sends the same WM_PROTOCOLS / WM_DELETE_WINDOW client message a window manager sends. XFlush
// sends it without waiting for the next event loop pass.
void close_from_window_manager(Widget shell) {
  Display *dpy = XtDisplay(shell);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = XtWindow(shell);
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, XtWindow(shell), False, NoEventMask, &ev);
  XFlush(dpy);
}

// The reader's output is captured only inside the inner scope. ASSERT_NE returns from this
// function on failure, before the design is touched. The redraw and settle put the schematic on
// the window before any pixel checks.
void show_schematic(const char *name) {
  Treenode *dag = nullptr;
  SchematicFile file;
  {
    Capture out;
    dag = read_schematic_to_edit(name, &file);
  }
  ASSERT_NE(dag, nullptr) << name;
  dissolve_crossings(dag);
  set_current_design(dag, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT, file);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  settle();
}

// ---- widgets ------------------------------------------------------------------

Widget find_widget(const char *name) { return find_widget_in(toplevel, name); }

// Returns the first match in collect's depth-first order, or null.
Widget find_widget_in(Widget root, const char *name) {
  std::vector<Widget> found;
  collect(root, name, &found, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<Widget> find_widgets(const char *name) {
  std::vector<Widget> found;
  collect(toplevel, name, &found, false);
  return found;
}

std::string string_resource(Widget w, const char *name) {
  XmString s = resource<XmString>(w, name);
  std::string text = xmstring_text(s);
  XmStringFree(s);
  return text;
}

Dimension width(Widget w) { return resource<Dimension>(w, XtNwidth); }
Dimension height(Widget w) { return resource<Dimension>(w, XtNheight); }

// Puts the shell's corner at the screen's corner: on a 1920-pixel-wide screen, a 400-pixel-wide
// shell gets x = 1520.
void move_to_bottom_right(Widget shell) {
  Screen *screen = XtScreen(shell);
  XtVaSetValues(shell, XmNx, WidthOfScreen(screen) - width(shell), XmNy, HeightOfScreen(screen) - height(shell),
                nullptr);
  settle();
}

void root_position(Widget w, int *x, int *y) {
  Position rx = 0, ry = 0;
  // The widget's origin, in root window coordinates.
  XtTranslateCoords(w, 0, 0, &rx, &ry);
  *x = rx;
  *y = ry;
}

// Safe on null. A non-shell must be managed. IsViewable means the window and all its ancestors are
// mapped. A gadget is judged by its parent's window.
bool is_shown(Widget w) {
  if (w == nullptr || !XtIsRealized(w)) return false;
  if (!XtIsShell(w) && !XtIsManaged(w)) return false;
  int x, y;
  XWindowAttributes attr;
  if (XGetWindowAttributes(display(), window_of(w, &x, &y), &attr) == 0) return false;
  return attr.map_state == IsViewable;
}

// Matches the full text, or a shortened form with exactly one mark whose head is a prefix of full
// and whose tail is a suffix of it. With head "ab" and tail "yz", "abcxyz" matches. "abyz" does
// not, because 4 is not less than 4.
bool shows_text(const std::string &shown, const std::string &full) {
  if (shown == full) return true;
  const std::string mark = SHORTENED_MARK;
  size_t at = shown.find(mark);
  if (at == std::string::npos || shown.find(mark, at + 1) != std::string::npos) return false;
  std::string head = shown.substr(0, at), tail = shown.substr(at + mark.size());
  return head.size() + tail.size() < full.size() && full.compare(0, head.size(), head) == 0 &&
         full.compare(full.size() - tail.size(), tail.size(), tail) == 0;
}

// A real widget is measured by the server's window size plus its border on both sides; a gadget by
// its width and height resources. where gets the description whether or not the widget is inside
// the screen.
bool on_screen(Widget w, std::string *where) {
  int x = 0, y = 0;
  Window win = window_of(w, &x, &y);
  Display *dpy = display();
  Screen *screen = XtScreenOfObject(w);
  Window root = RootWindowOfScreen(screen), child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(dpy, win, root, x, y, &rx, &ry, &child);
  int wd = width(w), ht = height(w);
  if (XtIsWidget(w)) {
    XWindowAttributes attr;
    XGetWindowAttributes(dpy, win, &attr);
    wd = attr.width + 2 * attr.border_width;
    ht = attr.height + 2 * attr.border_width;
  }
  bool inside = rx >= 0 && ry >= 0 && rx + wd <= WidthOfScreen(screen) && ry + ht <= HeightOfScreen(screen);
  if (where != nullptr) {
    *where = std::string(XtName(w)) + " at " + std::to_string(rx) + "," + std::to_string(ry) + " size " +
             std::to_string(wd) + "x" + std::to_string(ht);
  }
  return inside;
}

// ---- pixels -------------------------------------------------------------------

Rgb pixel_rgb(Window win, int x, int y) {
  // Reads a single pixel as a 1x1 image and converts it with the image's own channel masks.
  XImage *image = XGetImage(display(), win, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("XGetImage failed");
  Rgb rgb = rgb_from_image(image, 0, 0);
  XDestroyImage(image);
  return rgb;
}

Rgb pixel_rgb(Widget w, int x, int y) {
  int ox, oy;
  Window win = window_of(w, &ox, &oy);
  return pixel_rgb(win, ox + x, oy + y);
}

Rgb named_rgb(const char *name) {
  XColor exact, screen;
  Display *dpy = display();
  // The screen colour, not the exact one, is what the display can show, so it can be compared with
  // pixels read back. >> 8 keeps the high byte, so 0xFFFF becomes 255.
  XLookupColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), name, &exact, &screen);
  return Rgb{screen.red >> 8, screen.green >> 8, screen.blue >> 8};
}

long count_pixels_not(Widget w, Rgb colour) {
  int ox, oy;
  Window win = window_of(w, &ox, &oy);
  // Reads the whole widget, starting at its offset in its window.
  XImage *image = XGetImage(display(), win, ox, oy, width(w), height(w), AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("XGetImage failed");
  long n = 0;
  for (int y = 0; y < image->height; y++) {
    for (int x = 0; x < image->width; x++) {
      if (!(rgb_from_image(image, x, y) == colour)) n++;
    }
  }
  XDestroyImage(image);
  return n;
}

long count_pixels_in(Widget w, int x, int y, int width, int height, Rgb colour) {
  // The rectangle is clipped to the widget before it is read. With x = -5, width = 20 on a widget
  // 10 pixels wide, x2 = 10 and x = 0, so 10 columns are read. An empty clip returns 0 without
  // reading anything.
  int x2 = std::min(x + width, static_cast<int>(harness::width(w)));
  int y2 = std::min(y + height, static_cast<int>(harness::height(w)));
  x = std::max(x, 0), y = std::max(y, 0);
  if (x >= x2 || y >= y2) return 0;
  int ox, oy;
  Window win = window_of(w, &ox, &oy);
  XImage *image = XGetImage(display(), win, ox + x, oy + y, static_cast<unsigned>(x2 - x),
                            static_cast<unsigned>(y2 - y), AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("XGetImage failed");
  long n = 0;
  for (int row = 0; row < image->height; row++)
    for (int col = 0; col < image->width; col++)
      if (rgb_from_image(image, col, row) == colour) n++;
  XDestroyImage(image);
  return n;
}

unsigned long cursor_serial() { return cursor_serial(display()); }

unsigned long cursor_serial(Display *dpy) {
  // The serial changes whenever the cursor image changes, so a test can compare it before and
  // after.
  XFixesCursorImage *image = XFixesGetCursorImage(dpy);
  if (image == nullptr) throw std::runtime_error("XFixesGetCursorImage failed");
  unsigned long serial = image->cursor_serial;
  XFree(image);
  return serial;
}

// ---- pointer and keys (XTest) --------------------------------------------------

void move_pointer(Widget w, int x, int y) {
  int rx, ry;
  root_position(w, &rx, &ry);
  // Screen -1 means the pointer's current screen.
  XTestFakeMotionEvent(display(), -1, rx + x, ry + y, CurrentTime);
  settle();
}

void press_button(int button) {
  XTestFakeButtonEvent(display(), static_cast<unsigned>(button), True, CurrentTime);
  settle();
}

void release_button(int button) {
  XTestFakeButtonEvent(display(), static_cast<unsigned>(button), False, CurrentTime);
  settle();
}

void click(Widget w, int x, int y, int button) {
  move_pointer(w, x, y);
  press_button(button);
  release_button(button);
}

namespace {
std::vector<std::string> item_texts(Widget list, const char *items_resource, const char *count_resource) {
  XmStringTable items = nullptr;
  int count = 0;
  XtVaGetValues(list, items_resource, &items, count_resource, &count, nullptr);
  std::vector<std::string> texts;
  for (int i = 0; i < count; i++) texts.push_back(xmstring_text(items[i]));
  return texts;
}
}  // namespace

std::vector<std::string> list_items(Widget list) { return item_texts(list, XmNitems, XmNitemCount); }

std::vector<std::string> selected_list_items(Widget list) {
  return item_texts(list, XmNselectedItems, XmNselectedItemCount);
}

// Waits until the multi-click time plus 50 ms has passed since the last click on any list, so two
// clicks are never taken as a double-click. With a 200 ms multi-click time and a click 100 ms ago,
// it waits 150 ms.
bool click_list_item(Widget list, const char *text) {
  static auto last_click = std::chrono::steady_clock::time_point{};
  auto since = std::chrono::steady_clock::now() - last_click;
  int wait_ms = XtGetMultiClickTime(XtDisplay(list)) + 50 -
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  if (wait_ms > 0) run_for(wait_ms);
  XmString s = XmStringCreateLocalized(const_cast<char *>(text));
  int pos = XmListItemPos(list, s);
  XmStringFree(s);
  Position x = 0, y = 0;
  Dimension w = 0, h = 0;
  // Returns false when the text is not an item or the item is not in view.
  if (pos <= 0 || !XmListPosToBounds(list, pos, &x, &y, &w, &h)) return false;
  // Clicks 4 pixels in from the item's left edge, at its vertical middle.
  click(list, x + 4, y + h / 2);
  last_click = std::chrono::steady_clock::now();
  return true;
}

void press_key(KeySym key, const std::vector<KeySym> &modifiers) {
  Display *dpy = display();
  // Modifiers go down in the order given and come up in reverse, around one press and release of
  // the key.
  for (KeySym m : modifiers) fake_key(XKeysymToKeycode(dpy, m), true);
  KeyCode code = XKeysymToKeycode(dpy, key);
  fake_key(code, true);
  fake_key(code, false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    fake_key(XKeysymToKeycode(dpy, *it), false);
  }
  settle();
}

void type_text(const std::string &text) {
  Display *dpy = display();
  for (unsigned char c : text) {
    // Latin-1 characters have keysyms with the same value, and a newline becomes Return.
    KeySym sym = c == '\n' ? XK_Return : static_cast<KeySym>(c);
    KeyCode code = XKeysymToKeycode(dpy, sym);
    // Shift is added when the key's unshifted keysym is not the one wanted. 'A' shares its key
    // with 'a', so it is typed with Shift.
    bool shifted = XkbKeycodeToKeysym(dpy, code, 0, 0) != sym;
    press_key(sym, shifted ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{});
  }
}

void focus(Widget w) {
  int x, y;
  // Sets the server's input focus to the widget's window, or its parent's window for a gadget.
  XSetInputFocus(display(), window_of(w, &x, &y), RevertToParent, CurrentTime);
  settle();
}

// ---- output -------------------------------------------------------------------

Capture::Capture(int fd) : fd_(fd), saved_(-1), file_(std::tmpfile()) {
  // Stdio buffers are flushed before the redirect, so output written earlier goes to the real
  // descriptor. The saved copy is what the destructor puts back.
  if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  std::fflush(nullptr);
  saved_ = dup(fd_);
  dup2(fileno(file_), fd_);
}

Capture::~Capture() {
  // Flushes first, so buffered output written during the capture still lands in the file.
  std::fflush(nullptr);
  dup2(saved_, fd_);
  close(saved_);
  std::fclose(file_);
}

// pread reads from offset 0 to the current end without moving the file offset, so the capture
// keeps appending and text() can be called again.
std::string Capture::text() {
  std::fflush(nullptr);
  std::string out;
  char buf[4096];
  off_t end = lseek(fileno(file_), 0, SEEK_END);
  for (off_t pos = 0; pos < end;) {
    ssize_t n = pread(fileno(file_), buf, sizeof buf, pos);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    pos += n;
  }
  return out;
}

// Replaces the values after the labels, line by line. Date and CtnTypes lines lose everything
// after the label. The two Total labels lose only their leading number, so "Total Data Size: 1234
// bytes" becomes "Total Data Size: <n> bytes". A newline is kept only where the input had one.
std::string masked_load_report(const std::string &text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    for (const char *label :
         {"Last Modification Date:  ", "CtnTypes: ", "Total Data Size: ", "Total Number of Dag-Files: "}) {
      size_t at = line.find(label);
      if (at == std::string::npos) continue;
      size_t from = at + std::strlen(label);
      // The labels are told apart by their first letter; both Total labels fall to the number
      // case.
      if (label[0] == 'L') {
        line = line.substr(0, from) + "<date>";
      } else if (label[0] == 'C') {
        line = line.substr(0, from) + "<matrix>";
      } else {
        size_t digits = line.find_first_not_of(' ', from);
        size_t to = digits == std::string::npos ? digits : line.find_first_not_of("0123456789", digits);
        line = line.substr(0, from) + "<n>" + (to == std::string::npos ? "" : line.substr(to));
      }
    }
    out += line;
    if (end < text.size()) out += '\n';
  }
  return out;
}

// ---- the real binary ------------------------------------------------------------

namespace {

// Reads what is there; false at the end of the pipe.
bool read_some(int fd, std::string *out) {
  char buf[4096];
  // Returns true on data or on an interrupted read. It returns false at end of file and on any
  // other error.
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) out->append(buf, static_cast<size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

}  // namespace

// stdio is flushed before fork, so that buffered output is not written twice by both processes.
Process::Process(const std::vector<std::string> &words, const std::vector<std::string> &env, Start start) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  std::string path = std::string(VORNA_BIN_DIR) + "/vorna";
  std::vector<std::string> args{path};
  args.insert(args.end(), words.begin(), words.end());
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    // "NAME=value" sets a variable, and a bare "NAME" removes it from the child's environment.
    for (const auto &e : env) {
      auto eq = e.find('=');
      if (eq == std::string::npos) {
        unsetenv(e.c_str());
      } else {
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
    }
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A held child stops itself before execv, so none of the editor runs until resume().
    if (start == Start::held) raise(SIGSTOP);
    execv(path.c_str(), argv.data());
    // 127 is the exit status when the binary cannot be executed.
    _exit(127);
  }
  // Closing the write ends here lets the reads see end of file when the child ends.
  close(out[1]);
  close(err[1]);
  out_fd_ = out[0];
  err_fd_ = err[0];
  if (start == Start::held) {
    // Held means stopped by the time the constructor returns.
    int status = 0;
    pid_t stopped = 0;
    do {
      // Retried on EINTR. The wait returns when the child stops, not only when it exits.
      stopped = waitpid(pid_, &status, WUNTRACED);
    } while (stopped < 0 && errno == EINTR);
    if (stopped != pid_ || !WIFSTOPPED(status)) {
      throw std::runtime_error("the editor's process did not stop before it started");
    }
  }
}

void Process::resume() { kill(pid_, SIGCONT); }

Process::~Process() {
  // finish() sets pid_ to 0. Otherwise the child is killed and reaped here.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(out_fd_);
  close(err_fd_);
}

Window Process::wait_for_window(int timeout_ms) {
  Window found = 0;
  std::string cannot_tell;
  // The editor draws the titles of its menu bar only from its event loop,
  // after the events of its start, among them the map of its main window on
  // which the toolkit makes the grabs of the menus' mnemonics: keys sent
  // before then would be lost. The window is told by the process of the
  // client that made it, not by its id: the server gives an ended client's
  // ids to the next client, so a window of an editor that ended, not yet
  // taken down, has the id that this editor's gets.
  outside::await("the main window of the editor (process " + std::to_string(pid_) +
                     ") shown with the titles of its menu bar",
                 [this, &found, &cannot_tell] {
                   // Reset on every check; the last viewable window of this process wins. An owner
                   // that cannot be found ends the wait at once, and the failure is reported
                   // below.
                   found = 0;
                   for (Window w : outside::windows_of_class("Vorna")) {
                     pid_t owner = outside::client_pid(w, &cannot_tell);
                     if (owner < 0) return true;  // no guess: failed below
                     if (owner == pid_ && outside::viewable(w)) found = w;
                   }
                   // The strip along the window's top must show more than one colour before the
                   // window counts as ready.
                   return found != 0 && outside::several_colours(found, 0, 0, 300, 28);
                 },
                 timeout_ms);
  if (!cannot_tell.empty()) {
    ADD_FAILURE() << "the editor's window cannot be told from another client's: " << cannot_tell << "\n"
                  << outside::screen_report();
    return 0;
  }
  return found;
}

bool Process::wait_for_output(const std::string &text, int timeout_ms) {
  auto start = Clock::now();
  const char *why = nullptr;
  // out_ keeps everything read so far, so text that came before this call still matches at once.
  while (out_.find(text) == std::string::npos) {
    long left = timeout_ms - elapsed_ms(start);
    if (left <= 0) {
      why = "did not come within ";
      break;
    }
    pollfd fd{out_fd_, POLLIN, 0};
    // A read that reaches the end of the output ends the wait with a failure, without waiting out
    // the time.
    if (poll(&fd, 1, static_cast<int>(left)) > 0 && !read_some(out_fd_, &out_)) {
      why = "had not come when the output ended, after ";
      break;
    }
  }
  if (why == nullptr) return true;
  ADD_FAILURE() << "the output \"" << text << "\" " << why << elapsed_ms(start)
                << " ms; the editor's output so far:\n" << out_ << outside::screen_report();
  return false;
}

Run Process::finish(int timeout_ms) {
  Run run;
  // Starts from the output that wait_for_output gathered, and appends the rest to it.
  run.out.swap(out_);
  auto start = Clock::now();
  // Both pipes are drained while waiting, so that a long report cannot block
  // the process.
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    // poll ignores a descriptor of -1, so a pipe that has ended drops out of the wait.
    pollfd fds[2] = {{out_open ? out_fd_ : -1, POLLIN, 0}, {err_open ? err_fd_ : -1, POLLIN, 0}};
    long left = timeout_ms - elapsed_ms(start);
    if (left <= 0) {
      run.timed_out = true;
      ADD_FAILURE() << "the editor did not end within " << timeout_ms << " ms\n" << outside::screen_report();
      // The loop still ends here, and waitpid below reaps the killed process.
      kill(pid_, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    if (out_open && fds[0].revents != 0) out_open = read_some(out_fd_, &run.out);
    if (err_open && fds[1].revents != 0) err_open = read_some(err_fd_, &run.err);
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // Zero keeps the destructor from killing or reaping again.
  pid_ = 0;
  // status is set only on a normal exit, and signal only when a signal ended the process.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

Run run_vorna(const std::vector<std::string> &words, const std::vector<std::string> &env,
              int timeout_ms) {
  Process p(words, env);
  return p.finish(timeout_ms);
}

}  // namespace harness
