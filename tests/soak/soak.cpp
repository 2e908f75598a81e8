// The soak program: the whole editor driven at random through XTest, as a
// restless designer would drive it: pointer motions, clicks, drags, the
// wheel and keys over the canvas, entries of every menu, and whatever the
// dialogs that come up offer (buttons, list items, text fields). Every
// choice comes from one seed, printed first, so that a failure replays with
// --seed. After every step the program checks what must always hold (see
// check_invariants); at the end it saves the design, reads the file back and
// compares the two. Any broken invariant, sanitizer report or crash ends it
// with a failure status.
//
//   vorna_soak [--seed N] [--seconds S]
//
// How to extend it to a new mode or dialog: see README.md beside this file.
// GoogleTest (through the graph checker) before the X headers, whose
// macros (None, Bool) clash with it.
#include "tests/db/graph_check.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <Xm/List.h>
#include <Xm/MenuShell.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <execinfo.h>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/loader.h"
#include "db/navigation.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "tests/ui/harness.h"
#include "ui/callbacks.h"
#include "ui/circuit.h"
#include "ui/current_design.h"
#include "ui/event_handlers.h"
#include "ui/event_loop.h"
#include "ui/menu_items.h"
#include "ui/modes.h"
#include "ui/pointer_tracking.h"
#include "ui/program.h"
#include "ui/redraw.h"

namespace fs = std::filesystem;

namespace {

// ---- the run -----------------------------------------------------------------

unsigned long seed = 0;
std::mt19937_64 rng;
long steps = 0;        // actions taken
long fake_events = 0;  // X events sent through XTest
// What the run got to, for its report.
long menu_choices = 0, dialog_uses = 0, designs_shown = 0;
void count_design(int, void *) { designs_shown++; }
bool time_up = false;
bool finished = false;  // the run is over; the editor may end now
std::chrono::steady_clock::time_point deadline;

// The last actions, shown with a failure.
std::deque<std::string> recent;
void note(const std::string &what) {
  recent.push_back(std::to_string(steps) + ": " + what);
  if (recent.size() > 20) recent.pop_front();
}

// The name of a function of the program, for the report.
std::string function_name(const void *f) {
  Dl_info info;
  if (f == nullptr) return "none";
  if (dladdr(f, &info) == 0 || info.dli_sname == nullptr) return "?";
  return info.dli_sname;
}

// Ends the soak with a failure, naming the seed that replays it.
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

// The editor must not end before the run does ("Exit" is kept insensitive,
// but a mnemonic typed into a posted menu could still find a way).
void on_exit() {
  if (finished) return;
  void *frames[40];
  backtrace_symbols_fd(frames, backtrace(frames, 40), 2);  // who ended it
  fail("the editor ended during the run");
}

int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
template <typename T>
const T &pick(const std::vector<T> &v) {
  return v[static_cast<size_t>(uniform(0, static_cast<int>(v.size()) - 1))];
}

// ---- XTest, without waiting: the steps run from timers, also inside the
// nested loops of modal dialogs, and must return at once. -------------------

Display *dpy() { return XtDisplay(toplevel); }

void motion_to(Widget w, int x, int y) {
  Position rx = 0, ry = 0;
  XtTranslateCoords(w, static_cast<Position>(x), static_cast<Position>(y), &rx, &ry);
  XTestFakeMotionEvent(dpy(), -1, rx, ry, CurrentTime);
  fake_events++;
}

int held_button = 0;  // the button a drag holds down, 0 for none
void button(int b, bool down) {
  XTestFakeButtonEvent(dpy(), static_cast<unsigned>(b), down ? True : False, CurrentTime);
  held_button = down ? b : 0;
  fake_events++;
}

void key(KeySym sym, bool shift = false) {
  KeyCode code = XKeysymToKeycode(dpy(), sym);
  if (code == 0) return;
  KeyCode shift_code = XKeysymToKeycode(dpy(), XK_Shift_L);
  if (shift) XTestFakeKeyEvent(dpy(), shift_code, True, CurrentTime);
  XTestFakeKeyEvent(dpy(), code, True, CurrentTime);
  XTestFakeKeyEvent(dpy(), code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy(), shift_code, False, CurrentTime);
  fake_events += shift ? 4 : 2;
}

// Types a text of letters, digits, blanks and a few signs.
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

// ---- what is on the screen ------------------------------------------------------

bool shown(Widget w) { return harness::is_shown(w); }
int width_of(Widget w) { return harness::width(w); }
int height_of(Widget w) { return harness::height(w); }

// The dialog shells up now: every shown pop-up shell of the top-level shell
// but the menus.
std::vector<Widget> shown_dialogs() {
  std::vector<Widget> found;
  for (Cardinal i = 0; i < toplevel->core.num_popups; i++) {
    Widget shell = toplevel->core.popup_list[i];
    if (XmIsMenuShell(shell) || !shown(shell)) continue;
    found.push_back(shell);
  }
  return found;
}

// The managed, sensitive widgets below w that a hand can use.
void usable_parts(Widget w, std::vector<Widget> *out) {
  if (!XtIsManaged(w) && !XtIsShell(w)) return;
  if (!XtIsSensitive(w)) return;
  if (XmIsPushButton(w) || XmIsPushButtonGadget(w) || XmIsList(w) || XmIsTextField(w) || XmIsText(w))
    out->push_back(w);
  if (XtIsComposite(w)) {
    auto *cw = reinterpret_cast<CompositeWidget>(w);
    for (Cardinal i = 0; i < cw->composite.num_children; i++) usable_parts(cw->composite.children[i], out);
  }
}

// Every menu entry the soak may choose: all registered entries but "Exit".
std::vector<std::string> menu_entries() {
  std::vector<std::string> paths;
  for (MenuItem *m = menu_item_list; m != nullptr; m = m->next) {
    std::string path = m->path;
    size_t comma = path.find(',');
    if (comma == std::string::npos || path.compare(comma + 1, 4, "sep_") == 0) continue;
    if (path == "Circuit,Exit") continue;
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());  // the registry's order, whatever it is, does not change a replay
  return paths;
}

// ---- the actions ------------------------------------------------------------------

// Steps still to take of an action that spans several (a drag, a menu).
std::deque<std::function<void()>> queued;

// A point of the canvas, sometimes just outside it (enters and leaves).
void canvas_point(int *x, int *y) {
  int w = width_of(draw_area_w), h = height_of(draw_area_w);
  *x = uniform(-10, w + 10);
  *y = uniform(-10, h + 10);
}

void move_over_canvas() {
  int x, y;
  canvas_point(&x, &y);
  motion_to(draw_area_w, x, y);
}

int random_button() {
  int r = uniform(0, 99);
  return r < 60 ? 1 : r < 78 ? 3 : r < 88 ? 2 : r < 94 ? 4 : 5;
}

void click_canvas() {
  int x = uniform(0, width_of(draw_area_w) - 1), y = uniform(0, height_of(draw_area_w) - 1);
  int b = random_button();
  note("click button " + std::to_string(b) + " at " + std::to_string(x) + "," + std::to_string(y));
  motion_to(draw_area_w, x, y);
  queued.push_back([b] { button(b, true); });
  queued.push_back([b] { button(b, false); });
}

void drag_on_canvas() {
  int x = uniform(0, width_of(draw_area_w) - 1), y = uniform(0, height_of(draw_area_w) - 1);
  int b = chance(0.7) ? 1 : 3;
  note("drag with button " + std::to_string(b) + " from " + std::to_string(x) + "," + std::to_string(y));
  motion_to(draw_area_w, x, y);
  queued.push_back([b] { button(b, true); });
  for (int i = uniform(1, 6); i > 0; i--) queued.push_back([] { move_over_canvas(); });
  queued.push_back([b] { button(b, false); });
}

void key_anywhere() {
  static const std::vector<KeySym> keys{XK_a, XK_x, XK_1, XK_Return, XK_Escape, XK_Tab, XK_BackSpace, XK_space, XK_Up};
  KeySym k = pick(keys);
  note(std::string("key ") + XKeysymToString(k));
  key(k);
}

// An entry of a menu: the title clicked, then the entry once the menu is up;
// or both by their mnemonics.
void choose_menu_entry() {
  static const std::vector<std::string> entries = menu_entries();
  std::string path = pick(entries);
  // A new design throws the edits away: the Circuit entries come less often.
  if (path.rfind("Circuit,", 0) == 0 && chance(0.6)) path = pick(entries);
  note("menu " + path);
  std::string title = path.substr(0, path.find(','));
  Widget cascade = find_menu_item(title.c_str());
  Widget entry = find_menu_item(path.c_str());
  if (cascade == nullptr || entry == nullptr) return;
  menu_choices++;
  motion_to(cascade, width_of(cascade) / 2, height_of(cascade) / 2);
  queued.push_back([] { button(1, true); });
  queued.push_back([] { button(1, false); });
  queued.push_back([entry] {
    if (shown(entry)) motion_to(entry, width_of(entry) / 2, height_of(entry) / 2);
  });
  queued.push_back([entry] {
    if (shown(entry)) button(1, true);
  });
  queued.push_back([] {
    if (held_button != 0) button(held_button, false);
  });
}

// Texts a designer might type into a field: names, parameter values,
// equations, and mistakes.
const std::vector<std::string> &texts() {
  static const std::vector<std::string> t{
      "",  "  x",   "note",      "soak_cell", "and2",  "buf",   "reg[4]", "[4]",   "4",    "n",
      "a b", "n=4", "@ctl=1",    "w[0,7]",    "8",     "-1",    "0",      "x_y",   "Q2/3", "[n]",
      "a very long comment text typed by a restless hand in the soak program"};
  return t;
}

// A part of a dialog that is up: a button pressed, a list item clicked, a
// text typed into a field (sometimes ended with Return).
void use_dialog(Widget shell) {
  std::vector<Widget> parts;
  usable_parts(shell, &parts);
  if (parts.empty()) return;
  dialog_uses++;
  Widget w = pick(parts);
  note(std::string("dialog ") + XtName(shell) + ": " + XtName(w));
  if (XmIsList(w)) {
    int count = 0;
    XtVaGetValues(w, XmNitemCount, &count, nullptr);
    if (count == 0) return;
    Position x = 0, y = 0;
    Dimension iw = 0, ih = 0;
    if (!XmListPosToBounds(w, uniform(1, count), &x, &y, &iw, &ih)) return;
    motion_to(w, x + 3, y + ih / 2);
    queued.push_back([] { button(1, true); });
    queued.push_back([] { button(1, false); });
  } else if (XmIsTextField(w) || XmIsText(w)) {
    motion_to(w, 5, height_of(w) / 2);
    queued.push_back([] { button(1, true); });
    queued.push_back([] { button(1, false); });
    queued.push_back([w] {
      if (XmIsTextField(w)) XmTextFieldSetString(w, const_cast<char *>(""));
      const std::string &text = pick(texts());
      note("typed \"" + text + "\"");
      type(text);
    });
    if (chance(0.5)) queued.push_back([] { key(XK_Return); });
  } else {
    motion_to(w, width_of(w) / 2, height_of(w) / 2);
    queued.push_back([] { button(1, true); });
    queued.push_back([] { button(1, false); });
  }
}

void pointer_elsewhere() {
  Widget places[] = {info_area_w, msg_area_w, toplevel};
  Widget w = places[uniform(0, 2)];
  motion_to(w, uniform(0, std::max(0, width_of(w) - 1)), uniform(0, std::max(0, height_of(w) - 1)));
}

// One action of the table: its weight and what it does.
struct Action {
  const char *name;
  int weight;
  std::function<void()> run;
};

// The actions while no dialog is up. A new mode's entry in the menus is
// chosen by choose_menu_entry as it is; add a gesture here when a mode
// needs one that the table lacks.
std::vector<Action> &actions() {
  static std::vector<Action> table{
      {"move over the canvas", 30, move_over_canvas},
      {"click on the canvas", 18, click_canvas},
      {"drag on the canvas", 8, drag_on_canvas},
      {"choose a menu entry", 14, choose_menu_entry},
      {"press a key", 4, key_anywhere},
      {"move elsewhere", 3, pointer_elsewhere},
  };
  return table;
}

void choose_action() {
  std::vector<Widget> dialogs = shown_dialogs();
  if (!dialogs.empty() && chance(0.6)) {
    use_dialog(pick(dialogs));
    return;
  }
  int total = 0;
  for (const Action &a : actions()) total += a.weight;
  int r = uniform(0, total - 1);
  for (const Action &a : actions()) {
    if (r < a.weight) {
      a.run();
      return;
    }
    r -= a.weight;
  }
}

// ---- what must always hold --------------------------------------------------------

// Checked after every step. Extend it with the state a new mode keeps.
void check_invariants() {
  std::map<EventMask, int> handlers;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
    if (r->widget == draw_area_w) handlers[r->mask]++;
  }
  if (handlers[EnterWindowMask] > 1 || handlers[LeaveWindowMask] > 1 || handlers[PointerMotionMask] > 2)
    fail("canvas handlers pile up: " + std::to_string(handlers[EnterWindowMask]) + " Enter, " +
         std::to_string(handlers[LeaveWindowMask]) + " Leave, " + std::to_string(handlers[PointerMotionMask]) +
         " Motion");
  if (cur_instance != nullptr && !is_instance_of(current_dag, cur_instance))
    fail("cur_instance is not an instance of the current design");
  if (cur_edge >= 0 && !is_wire_of(current_dag, cur_edge)) fail("cur_edge is not a wire of the current design");
  if (cur_text_node >= 0 && !is_text_node_of(current_dag, cur_text_node))
    fail("cur_text_node is not a text of the current design");
  if (current_dag != nullptr && !current_dag_is_hierarchy && steps % 25 == 0) {
    std::string faults = check_cell(current_dag);
    if (!faults.empty()) fail("the design is broken:\n" + faults);
  }
}

// ---- the driver ---------------------------------------------------------------------

// Closes what is up at the end: every dialog by its Cancel (else its OK,
// else any button), a posted menu by Escape, a held button let go.
bool wind_down() {
  if (held_button != 0) {
    button(held_button, false);
    return false;
  }
  std::vector<Widget> dialogs = shown_dialogs();
  if (dialogs.empty()) return true;
  key(XK_Escape);
  std::vector<Widget> parts;
  usable_parts(dialogs.back(), &parts);
  Widget choice = nullptr;
  for (const char *name : {"Cancel", "OK", "Ok", "Close"}) {
    for (Widget w : parts) {
      if (choice == nullptr && (XmIsPushButton(w) || XmIsPushButtonGadget(w)) && std::strcmp(XtName(w), name) == 0)
        choice = w;
    }
  }
  if (choice == nullptr) {
    XtPopdown(dialogs.back());
    return false;
  }
  motion_to(choice, width_of(choice) / 2, height_of(choice) / 2);
  queued.push_back([] { button(1, true); });
  queued.push_back([] { button(1, false); });
  return false;
}

// A line a minute, so that a long run shows it is alive.
void report_progress() {
  static auto next = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  if (std::chrono::steady_clock::now() < next) return;
  next += std::chrono::minutes(1);
  std::fprintf(stderr, "soak: %ld steps, %ld events, %ld menu entries, %ld dialog parts, %ld designs\n", steps,
               fake_events, menu_choices, dialog_uses, designs_shown);
}

// Wound down: the run is over and nothing has been up for a while (a
// dialog asked for by the last click takes a moment to come).
const int QUIET_TICKS = 40;
int quiet_ticks = 0;
bool wound_down() { return quiet_ticks >= QUIET_TICKS; }

// The steps run from a chain of timers, each tick adding the next. A timer
// can be lost (a stale XtRemoveTimeOut somewhere in the toolkit hits a
// recycled timer record): a watchdog then starts a new chain, and the ticks
// of an older chain end. Each loss is reported.
unsigned long chain = 0;  // the generation of the chain that runs
auto last_tick = std::chrono::steady_clock::now();
long lost_chains = 0;
void tick(XtPointer client, XtIntervalId *);
void start_chain() {
  chain++;
  XtAppAddTimeOut(app_context, 10, tick, reinterpret_cast<XtPointer>(chain));
}

void tick(XtPointer client, XtIntervalId *) {
  if (reinterpret_cast<unsigned long>(client) != chain) return;  // an older chain
  last_tick = std::chrono::steady_clock::now();
  if (!queued.empty()) {
    std::function<void()> step = std::move(queued.front());
    queued.pop_front();
    step();
  } else if (!time_up) {
    choose_action();
    steps++;
  } else {
    quiet_ticks = wind_down() ? quiet_ticks + 1 : 0;
  }
  XFlush(dpy());
  check_invariants();
  report_progress();
  if (std::chrono::steady_clock::now() > deadline) time_up = true;
  if (!wound_down()) XtAppAddTimeOut(app_context, static_cast<unsigned long>(uniform(2, 12)), tick, client);
}

void watchdog(XtPointer, XtIntervalId *) {
  if (wound_down()) return;
  if (std::chrono::steady_clock::now() - last_tick > std::chrono::seconds(2)) {
    lost_chains++;
    std::fprintf(stderr, "soak: the step timer was lost after step %ld; a new one runs\n", steps);
    last_tick = std::chrono::steady_clock::now();
    start_chain();
  }
  XtAppAddTimeOut(app_context, 500, watchdog, nullptr);
}

void start_ticking() {
  quiet_ticks = 0;
  start_chain();
  XtAppAddTimeOut(app_context, 500, watchdog, nullptr);
}

// Runs the editor's loop until the run has wound down.
void run_until_wound_down() {
  while (!(wound_down() && shown_dialogs().empty())) process_event_step();
  harness::settle();
}

// ---- the end: save, read back, compare ------------------------------------------------

struct Picture {
  std::vector<std::string> instances;  // name, cell and box of each
  std::vector<std::string> texts;      // kind, text and position of each comment and equation
  std::vector<std::string> wires;      // each wire segment with its width
};

std::string fixed(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7f", v);
  return buf;
}

Picture picture_of(const Treenode *tn) {
  Picture p;
  const Graph *g = tn->graph;
  for (Instance *i = tn->first_instance; i != nullptr; i = i->next) {
    const GraphNode &nw = g->nodes[i->nw_node], &se = g->nodes[i->se_node];
    p.instances.push_back(std::string(i->name) + " of " + (i->descriptor ? i->descriptor->name : "?") + " at " +
                          fixed(nw.x) + "," + fixed(nw.y) + "-" + fixed(se.x) + "," + fixed(se.y));
  }
  for (int n = 0; n < g->n_nodes; n++) {
    const GraphNode &v = g->nodes[n];
    if (v.flags == GN_COMMENT || v.flags == GN_EQUATION)
      p.texts.push_back(std::to_string(v.flags) + " " + v.name + " at " + fixed(v.x) + "," + fixed(v.y));
  }
  for (int e = 0; e < g->n_edges; e++) {
    const GraphEdge &w = g->edges[e];
    if (w.flags == GE_FREE || !(w.flags & GE_WIRE)) continue;
    const GraphNode &a = g->nodes[w.from], &b = g->nodes[w.to];
    p.wires.push_back(fixed(a.x) + "," + fixed(a.y) + "-" + fixed(b.x) + "," + fixed(b.y) + " " +
                      (w.width ? w.width : ""));
  }
  std::sort(p.instances.begin(), p.instances.end());
  std::sort(p.texts.begin(), p.texts.end());
  std::sort(p.wires.begin(), p.wires.end());
  return p;
}

void compare(const char *what, const std::vector<std::string> &held, const std::vector<std::string> &read) {
  if (held == read) return;
  std::string text = std::string("the saved file differs in its ") + what + ":\n  in the editor:";
  for (const std::string &s : held) text += "\n    " + s;
  text += "\n  in the file:";
  for (const std::string &s : read) text += "\n    " + s;
  fail(text);
}

void save_and_check(const std::string &library) {
  if (current_dag == nullptr || current_dag_is_hierarchy) {
    std::fprintf(stderr, "soak: the design at the end is %s; demo_top is saved instead\n",
                 current_dag == nullptr ? "none" : "a hierarchy");
    Treenode *dag = read_dag("demo_top", READ_SCHEMATIC);
    if (dag == nullptr) fail("demo_top does not read");
    dissolve_crossings(dag);
    set_current_design(dag, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  }
  if (current_dag->name[0] == '\0') copy_record_name(current_dag->name, "soak_final");
  std::string name = current_dag->name;
  // Whatever the save asks is answered by the ticks winding down.
  start_ticking();
  if (!circuit_save(draw_area_w)) fail("saving " + name + " failed");
  run_until_wound_down();
  Picture held = picture_of(current_dag);

  std::string path = library + "/dags/" + name + ".dag";
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fail("no file " + path);
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  Treenode *read = read_dag_buffer(text.data(), text.size(), path.c_str(), "soak read back");
  if (read == nullptr) fail("the saved file " + path + " does not read");
  dissolve_crossings(read);
  std::string faults = check_cell(read);
  if (!faults.empty()) fail("the saved design is broken:\n" + faults);
  Picture back = picture_of(read);
  compare("instances", held.instances, back.instances);
  compare("comments and equations", held.texts, back.texts);
  compare("wires", held.wires, back.wires);
  std::fprintf(stderr, "soak: saved %s: %zu instances, %zu texts, %zu wires; read back the same\n", name.c_str(),
               held.instances.size(), held.texts.size(), held.wires.size());
  free_dag(read);
}

std::string make_library() {
  char tmpl[] = "/tmp/vorna_soak.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) fail("no temporary directory");
  fs::copy(VORNA_EXAMPLES_DIR "/dags", std::string(tmpl) + "/dags");
  fs::copy(VORNA_EXAMPLES_DIR "/cells", std::string(tmpl) + "/cells");
  return tmpl;
}

}  // namespace

int main(int argc, char **argv) {
  seed = std::random_device{}();
  double seconds = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoul(argv[i + 1], nullptr, 10);
    else if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::strtod(argv[i + 1], nullptr);
  }
  std::fprintf(stderr, "soak: seed %lu, %.0f seconds\n", seed, seconds);
  std::fflush(stderr);
  rng.seed(seed);

  std::string library = make_library();
  setenv("DAGDIR", (library + "/dags").c_str(), 1);
  setenv("CELLDIR", (library + "/cells").c_str(), 1);
  std::atexit(on_exit);

  // The editor's own lines (loads, registry reports) go to a file: the
  // soak's are on standard error.
  std::string log = library + "/editor.log";
  if (std::freopen(log.c_str(), "w", stdout) == nullptr) fail("cannot write " + log);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  harness::start_editor();
  Treenode *dag = read_dag("demo_top", READ_SCHEMATIC);
  if (dag == nullptr) fail("demo_top does not read");
  dissolve_crossings(dag);
  set_current_design(dag, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  redraw_schematic(current_dag, REDRAW_CLEAR);
  set_menu_sensitive("Circuit,Exit", False);
  vorna_cb_AddCallback(CB_HIERARCHY_READ, count_design, nullptr);
  vorna_cb_AddCallback(CB_SCHEMATIC_MADE_CURRENT, count_design, nullptr);
  harness::settle();

  auto start = std::chrono::steady_clock::now();
  deadline = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  start_ticking();
  run_until_wound_down();
  double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;

  save_and_check(library);
  finished = true;
  std::fprintf(stderr,
               "soak: passed: %ld steps, %ld events in %.1f minutes (%ld menu entries chosen, %ld dialog parts "
               "used, %ld designs read or made; %ld step timers lost), seed %lu\n",
               steps, fake_events, minutes, menu_choices, dialog_uses, designs_shown, lost_chains, seed);
  fs::remove_all(library);
  return 0;
}
