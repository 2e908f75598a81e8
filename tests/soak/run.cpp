// The soak program's run: its choices, its report, XTest and the screen.
#include "tests/soak/run.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <X11/extensions/XTest.h>
#include <Xm/BulletinB.h>
#include <Xm/MenuShell.h>
#include <Xm/Xm.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>

#include "db/records.h"
#include "tests/ui/harness.h"
#include "ui/modes/modes.h"
#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

namespace soak {

// fail prints this seed as the value to pass to --seed when replaying a run.
unsigned long seed = 0;
std::mt19937_64 rng;
// Each entry in note's log is prefixed with this count; fail reports it.
long steps = 0;
// Each XTest call adds what it sent: one per motion or button event, and two per key plus two per
// modifier held.
long fake_events = 0;

namespace {

// The last actions, shown with a failure.
std::deque<std::string> recent;

Display *dpy() { return XtDisplay(toplevel); }

}  // namespace

// Only the last 20 actions are kept, the oldest dropped first, each tagged with the step it
// happened in, e.g. "12: ...".
void note(const std::string &what) {
  recent.push_back(std::to_string(steps) + ": " + what);
  if (recent.size() > 20) recent.pop_front();
}

// dladdr maps an address to the nearest symbol it can name; a null pointer gives "none", and an
// address with no symbol gives "?".
std::string function_name(const void *f) {
  Dl_info info;
  if (f == nullptr) return "none";
  if (dladdr(f, &info) == 0 || info.dli_sname == nullptr) return "?";
  return info.dli_sname;
}

// stdout is flushed first so the editor's own output comes before the report. _Exit then ends the
// process without running atexit handlers or static destructors.
[[noreturn]] void fail(const std::string &what) {
  std::fflush(stdout);  // the editor's log, complete
  std::fprintf(stderr, "soak: the last actions:\n");
  for (const std::string &r : recent) std::fprintf(stderr, "  %s\n", r.c_str());
  std::fprintf(stderr, "soak: the mode installed: %s, its input callback %s\n", mode_installed() ? "yes" : "none",
               function_name(reinterpret_cast<const void *>(installed_mode().input)).c_str());
  std::fprintf(stderr, "soak: FAILED after %ld steps (%ld events): %s\nsoak: replay with --seed %lu\n", steps,
               fake_events, what.c_str(), seed);
  std::fflush(stderr);
  std::_Exit(1);
}

// Both bounds are inclusive, so uniform(1, 3) can return 1, 2 or 3. chance draws from [0, 1), so p
// of 0 is never true and p of 1 always is.
int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

// ---- XTest ----------------------------------------------------------------------

void motion_to(Widget w, int x, int y) {
  Position rx = 0, ry = 0;
  // Widget-relative coordinates become root-window ones; screen -1 tells XTest to use the
  // pointer's current screen.
  XtTranslateCoords(w, static_cast<Position>(x), static_cast<Position>(y), &rx, &ry);
  XTestFakeMotionEvent(dpy(), -1, rx, ry, CurrentTime);
  fake_events++;
}

int held_button = 0;
void button(int b, bool down) {
  XTestFakeButtonEvent(dpy(), static_cast<unsigned>(b), down ? True : False, CurrentTime);
  // A release of any button clears held_button, even a button other than the one last pressed.
  held_button = down ? b : 0;
  fake_events++;
}

void key(KeySym sym, bool shift, bool alt) {
  KeyCode code = XKeysymToKeycode(dpy(), sym);
  // A keysym with no keycode on this keyboard sends nothing and counts no events.
  if (code == 0) return;
  std::vector<KeyCode> held;
  if (shift) held.push_back(XKeysymToKeycode(dpy(), XK_Shift_L));
  if (alt) held.push_back(XKeysymToKeycode(dpy(), XK_Alt_L));
  // Modifiers go down before the key and come up after it, in the order they were pressed.
  for (KeyCode k : held) XTestFakeKeyEvent(dpy(), k, True, CurrentTime);
  XTestFakeKeyEvent(dpy(), code, True, CurrentTime);
  XTestFakeKeyEvent(dpy(), code, False, CurrentTime);
  for (KeyCode k : held) XTestFakeKeyEvent(dpy(), k, False, CurrentTime);
  fake_events += 2 + 2 * static_cast<long>(held.size());
}

// A capital letter becomes its lower-case keysym plus Shift, so 'A' types 'a' with Shift. Any
// character not handled below is typed as a space.
void type(const std::string &text) {
  for (char c : text) {
    KeySym sym = XK_space;
    bool shift = false;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      sym = static_cast<KeySym>(std::tolower(static_cast<unsigned char>(c)));
      shift = std::isupper(static_cast<unsigned char>(c)) != 0;
    } else if (c == '[') {
      sym = XK_bracketleft;
    } else if (c == ']') {
      sym = XK_bracketright;
    } else if (c == ',') {
      sym = XK_comma;
    } else if (c == '=') {
      sym = XK_equal;
    } else if (c == '_') {
      // The shifted symbols assume a US layout: '_' is Shift+minus, '*' Shift+8, '+' Shift+equal
      // and '@' Shift+2.
      sym = XK_minus, shift = true;
    } else if (c == '-') {
      sym = XK_minus;
    } else if (c == '/') {
      sym = XK_slash;
    } else if (c == '*') {
      sym = XK_8, shift = true;
    } else if (c == '+') {
      sym = XK_equal, shift = true;
    } else if (c == '@') {
      sym = XK_2, shift = true;
    }
    key(sym, shift);
  }
}

// ---- the screen and the mode -----------------------------------------------------

bool shown(Widget w) { return harness::is_shown(w); }
int width_of(Widget w) { return harness::width(w); }
int height_of(Widget w) { return harness::height(w); }

// Lists the toplevel's popup shells that are on screen, leaving out menu shells.
std::vector<Widget> shown_dialogs() {
  std::vector<Widget> found;
  for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
    Widget shell = toplevel->core.popup_list[i];
    if (XmIsMenuShell(shell) || !shown(shell)) continue;
    found.push_back(shell);
  }
  return found;
}

bool is_modal(Widget shell) {
  auto *cw = reinterpret_cast<CompositeWidget>(shell);
  for (Cardinal i = 0; i < cw->composite.num_children; i++) {
    Widget child = cw->composite.children[i];
    if (!XmIsBulletinBoard(child)) continue;
    // If the style cannot be read, it stays modeless, so that child does not make the shell modal.
    unsigned char style = XmDIALOG_MODELESS;
    XtVaGetValues(child, XmNdialogStyle, &style, nullptr);
    if (style == XmDIALOG_FULL_APPLICATION_MODAL || style == XmDIALOG_PRIMARY_APPLICATION_MODAL) return true;
  }
  return false;
}

Widget shown_dialog(const char *name) {
  for (Widget shell : shown_dialogs())
    if (std::strcmp(XtName(shell), name) == 0) return shell;
  return nullptr;
}

// With no mode installed this is false, whatever callback is passed.
bool mode_is(XtCallbackProc input) { return mode_installed() && installed_mode().input == input; }
// Reads the installed mode's client data as an int; the invariants compare it with the DRAG_
// kinds.
int drag_of_step() { return client_to_int(installed_mode().input_client); }
std::string mode_name() { return function_name(reinterpret_cast<const void *>(installed_mode().input)); }

std::string fixed(double v) {
  char buf[64];
  // Seven decimals: 1.5 gives "1.5000000".
  std::snprintf(buf, sizeof buf, "%.7f", v);
  return buf;
}

std::string name_of(const Instance *inst) {
  // For example, "u1 (number -3)"; a negative number marks an instance that is hidden.
  return std::string(inst->name) + " (number " + std::to_string(inst->number) + ")";
}

}  // namespace soak
