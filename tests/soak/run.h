// The soak program's run (see README.md): the seed and the choices drawn
// from it, the log of the last actions and the failure report, the pointer
// and keys sent through XTest, and what the soak sees of the screen and of
// the mode installed. The pieces of the program share these.
#pragma once

#include <X11/Intrinsic.h>

#include <random>
#include <string>
#include <vector>

struct Instance;

namespace soak {

// Every choice of the run comes from rng, seeded with seed.
extern unsigned long seed;
extern std::mt19937_64 rng;
extern long steps;        // actions taken
extern long fake_events;  // X events sent through XTest

// Remembers an action; a failure shows the last twenty.
void note(const std::string &what);
// The name of a function of the program, for the report.
std::string function_name(const void *f);
// Ends the soak with a failure (status 1), naming the seed that replays it.
[[noreturn]] void fail(const std::string &what);

int uniform(int lo, int hi);  // lo to hi, both included
bool chance(double p);
template <typename T>
const T &pick(const std::vector<T> &v) {
  return v[static_cast<size_t>(uniform(0, static_cast<int>(v.size()) - 1))];
}

// ---- XTest, without waiting: the steps run from timers, also inside the
// nested loops of modal dialogs, and must return at once. -------------------

void motion_to(Widget w, int x, int y);  // widget-relative
extern int held_button;                  // the button held down, 0 for none
void button(int b, bool down);
void key(KeySym sym, bool shift = false, bool alt = false);
// Types a text of letters, digits, blanks and a few signs.
void type(const std::string &text);

// ---- the screen and the mode ----------------------------------------------------

bool shown(Widget w);
int width_of(Widget w);
int height_of(Widget w);
// The dialog shells up now: every shown pop-up shell of the top-level shell
// but the menus.
std::vector<Widget> shown_dialogs();
// Whether the dialog of that shell is modal: it takes the input while it
// waits.
bool is_modal(Widget shell);
// The dialog shell of that name if it is up, else NULL.
Widget shown_dialog(const char *name);

// Whether a mode whose input callback is `input` is installed; the mode or
// step is known by its input callback.
bool mode_is(XtCallbackProc input);
template <typename... P>
bool mode_is_one_of(P... inputs) {
  return (mode_is(inputs) || ...);
}
// The drag mode of a drag step (its input callback's client data).
int drag_of_step();
// The installed input callback's name, for messages.
std::string mode_name();

std::string fixed(double v);                // "%.7f"
std::string name_of(const Instance *inst);  // its cell name and number

}  // namespace soak
