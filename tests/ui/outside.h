// The real editor (a harness::Process) driven from outside, as a designer at
// the X server drives it: keys and clicks through XTest, and waits for what
// the server shows (a window mapped or gone, a menu posted and gone, the
// focus, the cursor), never for a fixed time. A wait that gives up fails the
// test with what was on the screen then.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace harness::outside {

// How long a wait gives the editor, however loaded the machine: a state
// that comes returns the wait at once, so only a failure takes this long.
constexpr int kWaitMs = 20000;

// This process's own connection to the display.
Display *display();

// What the X server shows now, in words: the top-level windows mapped with
// their names and places (override-redirect ones are posted menus), which
// window has the keyboard focus, where the pointer is, the buttons and
// modifier keys held down, whether a client grabs the pointer or the
// keyboard, and the cursor shown.
std::string screen_report();

// Polls the server until `state` holds; true then. After timeout_ms it
// fails the test with "<what> did not come within <ms> ms" and
// screen_report(), and returns false.
bool await(const std::string &what, const std::function<bool()> &state, int timeout_ms = kWaitMs);

// The viewable top-level window named `title` (its WM_NAME), or 0.
Window window_named(const char *title);
// The window named `title` once it is viewable; 0 when it does not come.
Window await_window(const char *title, int timeout_ms = kWaitMs);
// Waits until w (called `what`) is no longer viewable.
bool await_gone(Window w, const std::string &what, int timeout_ms = kWaitMs);
bool viewable(Window w);
// The viewable override-redirect top-level windows: the posted menus.
std::vector<Window> posted_menus();
// The top-level windows of that class (WM_CLASS), mapped or not; none when
// the display cannot be opened.
std::vector<Window> windows_of_class(const char *res_class);
// The process of the client that made w, as the X server tells it through
// the X-Resource extension (1.2 or later). While a window of an ended
// client is still there, its id names that client, not the next one, which
// the server gives the same ids once it has taken the ended one down. 0
// when the client is gone (its windows went with it); -1 when the server
// cannot tell, *why then saying so: it has no X-Resource 1.2, or does not
// know that client's process (one that reaches it over the network).
pid_t client_pid(Window w, std::string *why);
// Whether the rectangle (x, y, width, height) of w shows more than one
// colour; false when w is gone.
bool several_colours(Window w, int x, int y, int width, int height);

// The window that has the keyboard focus now.
Window focus_window();
// Gives w the keyboard focus and waits until the server has it there.
bool focus(Window w);
// Key presses, one per word: a key's name ("Return", "Home", "t"), with the
// modifiers held around it before a "+" ("alt+c", "ctrl+Home").
void keys(const std::vector<std::string> &words);
// Types the text, with Shift held for the characters that need it.
void type(const std::string &text);
// Moves the pointer to (x, y) of window w.
void move_pointer(Window w, int x, int y);
// Presses and lets go of a pointer button where the pointer is.
void click(int button = 1);
// The serial of the cursor the server shows now (XFixes): equal serials are
// the same cursor.
unsigned long cursor_serial();

// A menu entry chosen through its mnemonics: the cursors that the pointer
// showed from before the menu was posted until it was gone.
struct Choice {
  bool made = false;
  std::vector<unsigned long> cursors;
};
// Gives `main` the focus, presses Alt and the menu's mnemonic, waits until
// the menu is posted (its window mapped, its pointer grab showing its cursor
// and the keyboard focus in it), presses the entry's mnemonic and waits
// until the menu is gone (unmapped, the focus out of it).
Choice choose(Window main, char menu, char entry);
// After choose(): waits until the pointer shows a cursor that it did not show
// while the entry was chosen, the cursor of the mode that the entry installed
// where the pointer is.
bool await_mode_cursor(const Choice &choice, const std::string &what);

}  // namespace harness::outside
