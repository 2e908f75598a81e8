// The real editor driven from outside through the X server; see outside.h.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/outside.h"

#include "tests/ui/harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace harness::outside {

namespace {

using Clock = std::chrono::steady_clock;

// The static is set on the first call only, so every helper here shares one connection, and a
// display that failed to open stays nullptr for the rest of the process without another try.
Display *open_display() {
  static Display *own = XOpenDisplay(nullptr);
  return own;
}

// The windows asked about belong to other clients and may go between two
// requests; the errors that causes are expected here and must not end the
// test process, as Xlib's default handler would.
class ErrorTrap {
 public:
  ErrorTrap() {
    // Syncing first makes errors of requests already sent reach the handler that was set before,
    // so they are not counted against this trap.
    XSync(display(), False);
    at_start_ = errors_;
    saved_ = XSetErrorHandler(on_error);
  }
  ~ErrorTrap() {
    // Syncing before the old handler comes back lets errors of requests made under the trap still
    // reach on_error.
    XSync(display(), False);
    XSetErrorHandler(saved_);
  }
  ErrorTrap(const ErrorTrap &) = delete;
  ErrorTrap &operator=(const ErrorTrap &) = delete;
  // Whether a request since the trap was set failed.
  bool failed() {
    // X errors come back asynchronously, so the sync is what makes every request sent so far
    // answered before the count is compared.
    XSync(display(), False);
    return errors_ != at_start_;
  }

 private:
  // It only counts and returns, so a failed request on a vanished window leaves the test process
  // running.
  static int on_error(Display *, XErrorEvent *) {
    errors_++;
    return 0;
  }
  // The count is shared by all traps and only grows; each trap compares it against its own
  // at_start_, so nested traps each see the errors made since they were set.
  static inline unsigned long errors_ = 0;
  unsigned long at_start_ = 0;
  XErrorHandler saved_ = nullptr;
};

struct TopWindow {
  Window id = 0;
  std::string name;
  std::string res_class;
  bool viewable = false;
  bool override_redirect = false;
  int x = 0, y = 0, width = 0, height = 0;
};

std::string window_name(Window w) {
  char *name = nullptr;
  std::string text;
  if (XFetchName(display(), w, &name) != 0 && name != nullptr) text = name;
  XFree(name);
  return text;
}

// The children of the root window, bottom first; windows gone meanwhile are
// left out.
std::vector<TopWindow> top_windows() {
  Display *dpy = display();
  // The trap covers children destroyed between XQueryTree and the queries about them; such a child
  // fails XGetWindowAttributes and is skipped below.
  ErrorTrap trap;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  std::vector<TopWindow> found;
  // A failed query of the root yields an empty list.
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n) == 0) return found;
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes attr;
    if (XGetWindowAttributes(dpy, children[i], &attr) == 0) continue;
    TopWindow t;
    t.id = children[i];
    t.viewable = attr.map_state == IsViewable;
    t.override_redirect = attr.override_redirect != 0;
    t.x = attr.x, t.y = attr.y, t.width = attr.width, t.height = attr.height;
    t.name = window_name(children[i]);
    XClassHint hint;
    // Without a WM_CLASS property res_class stays empty, which windows_of_class then matches only
    // against an empty class.
    if (XGetClassHint(dpy, children[i], &hint) != 0) {
      t.res_class = hint.res_class != nullptr ? hint.res_class : "";
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    found.push_back(t);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The toolkit's drag window: an override-redirect window off the screen that
// the first editor on the server maps and the server keeps for good. It is
// no menu.
Window drag_window() {
  // It reads one 32-bit window id from the root's _MOTIF_DRAG_WINDOW property and gives 0 when the
  // property is absent or has another type, format or length.
  Display *dpy = display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char *data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_MOTIF_DRAG_WINDOW", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    // Xlib hands format-32 property data back as an array of longs, so a single Window can be read
    // straight from it.
    found = *reinterpret_cast<Window *>(data);
  }
  if (data != nullptr) XFree(data);
  return found;
}

// The drag window is viewable and override-redirect too, so only its id keeps it out of the menus.
bool is_menu(const TopWindow &t, Window drag) { return t.viewable && t.override_redirect && t.id != drag; }

// 32 characters hold "0x" and the 16 hex digits of a 64-bit id.
std::string hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

// The child of the root window that holds w, or 0.
Window top_window_of(Window w) {
  // It walks up the parents with XQueryTree until it finds the ancestor whose parent is the root.
  // It gives 0 for the root itself and for a window that went away during the walk, since the
  // failed query ends it.
  Display *dpy = display();
  Window root = DefaultRootWindow(dpy);
  ErrorTrap trap;
  while (w != 0 && w != root) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &r, &parent, &children, &n) == 0) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

// Special focus values are named first. Any other window is shown as its id, then its top-level
// window when that differs, then that window's name; for example a child of the editor's frame
// reads "0x... in 0x... "name"".
std::string describe_window(Window w) {
  Display *dpy = display();
  if (w == 0) return "none";
  if (w == PointerRoot) return "PointerRoot";
  if (w == DefaultRootWindow(dpy)) return "the root window";
  std::string text = hex(w);
  Window top = top_window_of(w);
  if (top == 0) return text + " (gone)";
  if (top != w) text += " in " + hex(top);
  return text + " \"" + window_name(top) + "\"";
}

// Names are listed in table order, so ShiftMask|Button1Mask reads "button 1, Shift"; an empty mask
// reads "nothing".
std::string held_down(unsigned mask) {
  static const std::pair<unsigned, const char *> names[] = {
      {Button1Mask, "button 1"}, {Button2Mask, "button 2"}, {Button3Mask, "button 3"},
      {Button4Mask, "button 4"}, {Button5Mask, "button 5"}, {ShiftMask, "Shift"},
      {LockMask, "Lock"},        {ControlMask, "Control"},  {Mod1Mask, "Alt (Mod1)"},
      {Mod2Mask, "Mod2"},        {Mod3Mask, "Mod3"},        {Mod4Mask, "Mod4"},
      {Mod5Mask, "Mod5"}};
  std::string text;
  for (const auto &[bit, name] : names) {
    if ((mask & bit) != 0) text += (text.empty() ? "" : ", ") + std::string(name);
  }
  return text.empty() ? "nothing" : text;
}

// What a grab of a device, tried for a moment, tells of other clients'
// grabs. Only a report may try one: the grab sends focus and crossing events
// to the windows that have the focus and the pointer.
std::string grab_state(int status) {
  switch (status) {
    case GrabSuccess: return "free";
    case AlreadyGrabbed: return "grabbed by a client";
    case GrabFrozen: return "frozen by a client's grab";
    case GrabNotViewable: return "not viewable";
    default: return "status " + std::to_string(status);
  }
}

// A name such as "Return" or "t" is looked up as a keysym name. A single character without one,
// such as "+", falls back to its byte, which is its Latin-1 keysym. Unknown names throw.
KeySym keysym_of(const std::string &name) {
  KeySym sym = XStringToKeysym(name.c_str());
  if (sym == NoSymbol && name.size() == 1) sym = static_cast<unsigned char>(name[0]);
  if (sym == NoSymbol) throw std::invalid_argument("no key named " + name);
  return sym;
}

// Presses a key with the modifiers held around it; returns once the server
// has made the events, so that they meet the grabs and the focus of now.
void press(KeySym sym, std::vector<KeySym> modifiers) {
  Display *dpy = display();
  // Keycode 0 means no key of the current keymap carries sym.
  KeyCode code = XKeysymToKeycode(dpy, sym);
  if (code == 0) throw std::invalid_argument("no key for keysym " + std::to_string(sym));
  // When sym sits at shift level 1 of its key and not at level 0, as a capital letter does on a
  // usual keymap, Shift is held for it.
  if (XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym) {
    modifiers.push_back(XK_Shift_L);
  }
  for (KeySym m : modifiers) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, m), True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  // Modifiers are let go in reverse order, so they nest around the key as a hand holds them.
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, *it), False, CurrentTime);
  }
  XSync(dpy, False);
}

}  // namespace

Display *display() {
  Display *dpy = open_display();
  if (dpy == nullptr) throw std::runtime_error("cannot open the display");
  return dpy;
}

std::string screen_report() {
  // It checks open_display directly so that the report can say the display is missing instead of
  // throwing from display().
  if (open_display() == nullptr) return "on the screen: nothing, the display cannot be opened\n";
  Display *dpy = display();
  std::ostringstream out;
  out << "on the screen (" << DisplayString(dpy) << "):\n  windows mapped, bottom first:\n";
  int unmapped = 0, menus = 0;
  const Window drag = drag_window();
  for (const TopWindow &t : top_windows()) {
    if (!t.viewable) {
      unmapped++;
      continue;
    }
    out << "    " << hex(t.id) << " \"" << t.name << "\"";
    if (!t.res_class.empty()) out << " class " << t.res_class;
    out << " at " << t.x << "," << t.y << " size " << t.width << "x" << t.height;
    // Mapped override-redirect windows are counted as menus unless they are the drag window, which
    // gets its own note.
    if (is_menu(t, drag)) {
      out << ", override-redirect: a posted menu";
      menus++;
    } else if (t.id == drag) {
      out << ", override-redirect: the toolkit's drag window";
    }
    out << "\n";
  }
  out << "  unmapped top-level windows: " << unmapped << "\n";
  out << "  menus posted: " << menus << "\n";

  out << "  keyboard focus: " << describe_window(focus_window()) << "\n";

  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
  out << "  pointer: at " << rx << "," << ry << " over " << describe_window(child)
      << "; held down: " << held_down(mask) << "\n";

  // A grab that succeeds shows that no other client holds the device, and it is released at once.
  // Any other status is described by grab_state.
  int pointer = XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask, GrabModeAsync,
                             GrabModeAsync, 0, 0, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
  int keyboard = XGrabKeyboard(dpy, DefaultRootWindow(dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard == GrabSuccess) XUngrabKeyboard(dpy, CurrentTime);
  // The sync sends the ungrabs before the report returns, so the devices are free again for the
  // test's next events.
  XSync(dpy, False);
  out << "  pointer " << grab_state(pointer) << ", keyboard " << grab_state(keyboard) << "\n";
  out << "  cursor shown: serial " << cursor_serial() << "\n";
  return out.str();
}

// The state is tested before the clock, so a state that already holds returns without sleeping,
// and the last test comes just before giving up. ADD_FAILURE is non-fatal, so the caller decides
// whether to go on.
bool await(const std::string &what, const std::function<bool()> &state, int timeout_ms) {
  auto start = Clock::now();
  for (;;) {
    if (state()) return true;
    if (Clock::now() - start > std::chrono::milliseconds(timeout_ms)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << what << " did not come within " << timeout_ms << " ms\n" << screen_report();
  return false;
}

// The list is bottom first, so when several viewable windows share a title the lowest one is
// returned.
Window window_named(const char *title) {
  for (const TopWindow &t : top_windows()) {
    if (t.viewable && t.name == title) return t.id;
  }
  return 0;
}

Window await_window(const char *title, int timeout_ms) {
  Window found = 0;
  // The lambda keeps the last id it found; on a timeout that is 0, as the last window_named found
  // nothing.
  await(std::string("the window \"") + title + "\" mapped",
        [&found, title] { return (found = window_named(title)) != 0; }, timeout_ms);
  return found;
}

bool viewable(Window w) {
  ErrorTrap trap;
  XWindowAttributes attr;
  // The && order keeps attr unread unless the request succeeded and no error came for it; a
  // destroyed window counts as not viewable.
  return XGetWindowAttributes(display(), w, &attr) != 0 && !trap.failed() && attr.map_state == IsViewable;
}

bool await_gone(Window w, const std::string &what, int timeout_ms) {
  // An unmapped window and a destroyed one both count as gone.
  return await(what + " gone", [w] { return !viewable(w); }, timeout_ms);
}

std::vector<Window> posted_menus() {
  std::vector<Window> menus;
  const Window drag = drag_window();
  for (const TopWindow &t : top_windows()) {
    if (is_menu(t, drag)) menus.push_back(t.id);
  }
  return menus;
}

std::vector<Window> windows_of_class(const char *res_class) {
  std::vector<Window> found;
  // It checks open_display directly, so a missing display gives an empty list instead of throwing
  // from display().
  if (open_display() == nullptr) return found;
  for (const TopWindow &t : top_windows()) {
    if (t.res_class == res_class) found.push_back(t.id);
  }
  return found;
}

namespace {

// Why the server cannot tell any client's process; empty when it can.
std::string client_ids_missing() {
  Display *dpy = display();
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XResQueryExtension(dpy, &event_base, &error_base)) return "the X server has no X-Resource extension";
  if (XResQueryVersion(dpy, &major, &minor) == 0) return "the X server did not tell its X-Resource version";
  // Client ids need X-Resource 1.2: for example 1.1 is refused, while 1.2 and 2.0 pass.
  if (major < 1 || (major == 1 && minor < 2)) {
    return "the X server has X-Resource " + std::to_string(major) + "." + std::to_string(minor) +
           ", which tells no client's process (1.2 does)";
  }
  return "";
}

}  // namespace

pid_t client_pid(Window w, std::string *why) {
  // The server's X-Resource support is asked once per process, since it does not change while the
  // process runs.
  static const std::string missing = client_ids_missing();
  if (!missing.empty()) {
    *why = missing;
    return -1;
  }
  // The client's XID comes back for any client that still runs, its pid
  // only when the server knows it: that tells an unknown process from a
  // client that is gone.
  XResClientIdSpec spec{w, XRES_CLIENT_ID_XID_MASK | XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue *ids = nullptr;
  bool answered = false;
  {
    // The trap's scope ends here, so the sync in its destructor has run before the answer is read.
    ErrorTrap trap;
    answered = XResQueryClientIds(display(), 1, &spec, &count, &ids) == Success && !trap.failed();
  }
  bool runs = false;
  pid_t pid = -1;
  for (long i = 0; answered && i < count; i++) {
    XResClientIdType type = XResGetClientIdType(&ids[i]);
    if (type == XRES_CLIENT_ID_XID) runs = true;
    if (type == XRES_CLIENT_ID_PID) pid = XResGetClientPid(&ids[i]);
  }
  // The list is freed whether or not the answer counts.
  if (ids != nullptr) XResClientIdsDestroy(count, ids);
  if (!answered) {
    *why = "the X server did not answer which client made " + hex(w);
    return -1;
  }
  // The order is: a pid gives it; no entry at all means the client is gone (0); an XID without a
  // pid means the client still runs but its process is unknown (-1).
  if (pid > 0) return pid;
  if (!runs) return 0;
  *why = "the X server does not know the process of the client that made " + hex(w);
  return -1;
}

// Every pixel is compared with the top-left one, and the loop stops at the first difference. A
// single-pixel rectangle, a failed request or a gone window gives false.
bool several_colours(Window w, int x, int y, int width, int height) {
  ErrorTrap trap;
  XImage *image = XGetImage(display(), w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  bool several = false;
  if (image != nullptr && !trap.failed()) {
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int row = 0; row < image->height && !several; row++)
      for (int col = 0; col < image->width && !several; col++) several = XGetPixel(image, col, row) != first;
  }
  if (image != nullptr) XDestroyImage(image);
  return several;
}

Window focus_window() {
  Window now = 0;
  int revert = 0;
  // The revert setting is not needed; the result may be None or PointerRoot, which describe_window
  // names.
  XGetInputFocus(display(), &now, &revert);
  return now;
}

bool focus(Window w) {
  Display *dpy = display();
  {
    ErrorTrap trap;
    // An error here, such as for an unviewable or destroyed window, fails the test at once instead
    // of waiting out the timeout.
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    if (trap.failed()) {
      ADD_FAILURE() << "the keyboard focus cannot go to " << describe_window(w) << "\n" << screen_report();
      return false;
    }
  }
  // It waits until focus_window reports w, since something else may still move the focus after the
  // request.
  return await("the keyboard focus on " + describe_window(w), [w] { return focus_window() == w; });
}

void keys(const std::vector<std::string> &words) {
  for (const std::string &word : words) {
    std::vector<KeySym> modifiers;
    size_t from = 0;
    // The word is split at each '+' that is not its last character. So "shift++" gives Shift and
    // the key "+", and "+" alone is the key "+". An unknown modifier throws before this word's key
    // is pressed, though earlier words have already been pressed.
    for (size_t plus = word.find('+'); plus != std::string::npos && plus + 1 < word.size();
         plus = word.find('+', from)) {
      std::string m = word.substr(from, plus - from);
      if (m == "alt") {
        modifiers.push_back(XK_Alt_L);
      } else if (m == "ctrl") {
        modifiers.push_back(XK_Control_L);
      } else if (m == "shift") {
        modifiers.push_back(XK_Shift_L);
      } else {
        throw std::invalid_argument("no modifier named " + m);
      }
      from = plus + 1;
    }
    press(keysym_of(word.substr(from)), modifiers);
  }
}

void type(const std::string &text) {
  // Each byte goes to press as a keysym, and press adds Shift where the keymap needs it.
  for (char c : text) press(static_cast<unsigned char>(c), {});  // Latin-1 keysyms are the characters
}

void move_pointer(Window w, int x, int y) {
  Display *dpy = display();
  Window child = 0;
  int rx = 0, ry = 0;
  {
    ErrorTrap trap;
    // The target is translated into root coordinates, because XTest motion is absolute on a
    // screen.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    if (trap.failed()) {
      ADD_FAILURE() << "the pointer cannot go into " << describe_window(w) << "\n" << screen_report();
      return;
    }
  }
  // Screen -1 tells XTest to use the screen the pointer is on.
  XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  XSync(dpy, False);
  // It waits until XQueryPointer reports exactly the root coordinates asked for.
  await("the pointer at " + std::to_string(rx) + "," + std::to_string(ry), [dpy, rx, ry] {
    Window root = 0, under = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &under, &px, &py, &wx, &wy, &mask);
    return px == rx && py == ry;
  });
}

void click(int button) {
  Display *dpy = display();
  // The press and the release both land wherever the pointer is now.
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), False, CurrentTime);
  XSync(dpy, False);
}

unsigned long cursor_serial() { return harness::cursor_serial(display()); }

Choice choose(Window main, char menu, char entry) {
  Choice choice;
  const std::string keys_shown = std::string("Alt+") + menu + ", " + entry;
  // Waiting for no menu first keeps a menu still shown from a previous choice from being taken as
  // this one.
  if (!await("no menu posted before " + keys_shown, [] { return posted_menus().empty(); })) return choice;
  if (!focus(main)) return choice;
  // The serial before the menu becomes cursors[0]; Choice.made stays false if any wait below gives
  // up.
  const unsigned long before = cursor_serial();
  choice.cursors.push_back(before);
  keys({std::string("alt+") + menu});
  // Posted: the menu's window mapped, its grab of the pointer showing its
  // cursor wherever the pointer is, and, last, the keyboard focus moved
  // into it. Until then the menu bar has the keys, and the entry's key
  // would choose another menu there.
  Window menu_window = 0;
  unsigned long posted = before;
  if (!await("the menu of " + keys_shown + " posted", [before, &posted, &menu_window] {
        std::vector<Window> menus = posted_menus();
        // Posted means exactly one menu, with the focus inside it and a cursor serial other than
        // before. The focus is tested so that the entry's key reaches the menu and not the menu
        // bar.
        if (menus.size() != 1 || focus_window() != menus[0]) return false;
        menu_window = menus[0];
        posted = cursor_serial();
        return posted != before;
      })) {
    return choice;
  }
  choice.cursors.push_back(posted);
  keys({std::string(1, entry)});
  // Made only when no menu is left and the focus has left the menu's window.
  choice.made = await("the menu of " + keys_shown + " gone", [menu_window] {
    return posted_menus().empty() && focus_window() != menu_window;
  });
  return choice;
}

bool await_mode_cursor(const Choice &choice, const std::string &what) {
  // For example, with cursors {5, 9} a serial of 5 or 9 keeps waiting and 12 ends the wait, but
  // only while no menu is posted.
  return await(what, [&choice] {
    if (!posted_menus().empty()) return false;
    unsigned long now = cursor_serial();
    return std::find(choice.cursors.begin(), choice.cursors.end(), now) == choice.cursors.end();
  });
}

}  // namespace harness::outside
