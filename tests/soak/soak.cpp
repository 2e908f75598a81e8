// The soak program: the whole editor driven at random through XTest, as a
// restless designer would drive it: pointer motions, clicks, drags, the
// wheel and keys over the canvas, entries of every menu, and whatever the
// dialogs that come up offer (buttons, list items, text fields). Every
// choice comes from one seed, printed first, so that a failure replays with
// --seed. After every step the program checks what must always hold
// (invariants.h); at the end it saves the design, reads the file back and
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
#include <Xm/List.h>
#include <Xm/MenuShell.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <execinfo.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "db/dag_file.h"
#include "db/hierarchy.h"
#include "db/records.h"
#include "db/wire_edits.h"
#include "edit/hierarchy_path.h"
#include "edit/schematic_file.h"
#include "tests/soak/invariants.h"
#include "tests/support/graph_builder.h"
#include "tests/soak/run.h"
#include "tests/ui/harness.h"
#include "ui/xm/callbacks.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/modes/delete_modes.h"
#include "ui/modes/descent.h"
#include "ui/dialogs/path_panel.h"
#include "ui/xm/event_loop.h"
#include "ui/draw/graphics.h"
#include "ui/xm/menu_items.h"
#include "ui/modes/modes.h"
#include "ui/modes/placement.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/modes/rename_resize.h"
#include "ui/modes/view.h"
#include "ui/modes/wire_entry.h"

namespace fs = std::filesystem;
using namespace soak;

namespace {

// ---- the run -----------------------------------------------------------------

// What the run got to, for its report.
long menu_choices = 0, dialog_uses = 0, designs_shown = 0, far_designs_shown = 0;
// The cells whose files hold far coordinates (add_extreme_cells writes them).
const std::vector<std::string> EXTREME_CELLS{"buf_east_1e7", "buf_west_1e7", "buf_east_1e300", "buf_west_1e300"};
void count_design(int, void *) {
  designs_shown++;
  const auto &far = EXTREME_CELLS;
  if (current_dag != nullptr && std::find(far.begin(), far.end(), current_dag->name) != far.end()) far_designs_shown++;
}
bool time_up = false;
bool finished = false;  // the run is over; the editor may end now
std::chrono::steady_clock::time_point deadline;

// The editor must not end before the run does ("Exit" is kept insensitive,
// but a mnemonic typed into a posted menu could still find a way).
void on_exit() {
  if (finished) return;
  void *frames[40];
  backtrace_symbols_fd(frames, backtrace(frames, 40), 2);  // who ended it
  fail("the editor ended during the run");
}

// ---- what a hand can use ----------------------------------------------------------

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

// The part of the canvas the scrolled window shows, in canvas pixels (x1
// and y1 exclusive): zoomed, the canvas is larger than its window, and a
// point outside that part is on another window of the screen.
struct Area {
  int x0, y0, x1, y1;
};
Area visible_canvas() {
  Widget clip = XtParent(draw_area_w);
  int cx = draw_area_w->core.x, cy = draw_area_w->core.y;
  Area a{std::max(0, -cx), std::max(0, -cy), std::min(width_of(draw_area_w), width_of(clip) - cx),
         std::min(height_of(draw_area_w), height_of(clip) - cy)};
  a.x1 = std::max(a.x1, a.x0 + 1);
  a.y1 = std::max(a.y1, a.y0 + 1);
  return a;
}

// A point of the canvas in view.
void visible_point(int *x, int *y) {
  Area a = visible_canvas();
  *x = uniform(a.x0, a.x1 - 1);
  *y = uniform(a.y0, a.y1 - 1);
}

// A point of the canvas in view, sometimes just outside it (enters and
// leaves).
void canvas_point(int *x, int *y) {
  Area a = visible_canvas();
  *x = uniform(a.x0 - 10, a.x1 + 9);
  *y = uniform(a.y0 - 10, a.y1 + 9);
}

bool in_view(int x, int y) {
  Area a = visible_canvas();
  return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
}

// A point inside an instance of the current design that is in view (not a
// hidden source); false when there is none.
bool instance_point(int *x, int *y) {
  if (current_dag == nullptr || current_dag->graph == nullptr) return false;
  std::vector<const Instance *> shown_instances;
  for (const Instance *i = current_dag->first_instance; i != nullptr; i = i->next)
    if (i->number >= 0) shown_instances.push_back(i);
  if (shown_instances.empty()) return false;
  const Instance *inst = pick(shown_instances);
  const Graph *g = current_dag->graph;
  Window win = XtWindow(draw_area_w);
  int x0 = x_to_pixel(win, g->nodes[inst->nw_node].x), y0 = y_to_pixel(win, g->nodes[inst->nw_node].y);
  int x1 = x_to_pixel(win, g->nodes[inst->se_node].x), y1 = y_to_pixel(win, g->nodes[inst->se_node].y);
  *x = uniform(std::min(x0, x1) + 1, std::max(std::min(x0, x1) + 1, std::max(x0, x1) - 1));
  *y = uniform(std::min(y0, y1) + 1, std::max(std::min(y0, y1) + 1, std::max(y0, y1) - 1));
  return in_view(*x, *y);
}

// A point at or a few pixels off a node of the current schematic (a pin, a
// wire's end or bend, a frame corner or connector), where a wire may start
// or end; false when none is in view.
bool node_point(int *x, int *y) {
  if (current_dag == nullptr || current_dag->graph == nullptr || current_dag->graph->n_nodes == 0) return false;
  const Graph *g = current_dag->graph;
  const GraphNode &v = g->nodes[uniform(0, g->n_nodes - 1)];
  if (v.flags == GN_FREE) return false;
  Window win = XtWindow(draw_area_w);
  *x = x_to_pixel(win, v.x) + uniform(-3, 3);
  *y = y_to_pixel(win, v.y) + uniform(-3, 3);
  return in_view(*x, *y);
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

// Button 1 mostly; 3 (cancel, end a chain) now and then; 2 (leave the
// mode) seldom.
int acting_button() {
  int r = uniform(0, 99);
  return r < 78 ? 1 : r < 95 ? 3 : 2;
}

std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The pointer to (x, y) of the canvas, then a click of button b there.
void click_at(int x, int y, int b) {
  motion_to(draw_area_w, x, y);
  queued.push_back([b] { button(b, true); });
  queued.push_back([b] { button(b, false); });
}

// The same, as later steps of a gesture.
void queue_click_at(int x, int y, int b) {
  queued.push_back([x, y] { motion_to(draw_area_w, x, y); });
  queued.push_back([b] { button(b, true); });
  queued.push_back([b] { button(b, false); });
}

void queue_moves(int count) {
  for (int i = 0; i < count; i++) queued.push_back([] {
      int x, y;
      visible_point(&x, &y);
      motion_to(draw_area_w, x, y);
    });
}

void click_canvas() {
  int x, y;
  visible_point(&x, &y);
  int b = random_button();
  note("click button " + std::to_string(b) + " at " + at(x, y));
  click_at(x, y, b);
}

void drag_on_canvas() {
  int x, y;
  visible_point(&x, &y);
  int b = chance(0.7) ? 1 : 3;
  note("drag with button " + std::to_string(b) + " from " + at(x, y));
  motion_to(draw_area_w, x, y);
  queued.push_back([b] { button(b, true); });
  for (int i = uniform(1, 6); i > 0; i--) queued.push_back([] { move_over_canvas(); });
  queued.push_back([b] { button(b, false); });
}

// A click on an instance: what Move, Copy, Rotate, Rename, Resize and
// Delete Cell and the descent act on.
void press_on_instance() {
  int x, y;
  if (!instance_point(&x, &y)) visible_point(&x, &y);
  int b = acting_button();
  note("click button " + std::to_string(b) + " on an instance at " + at(x, y));
  click_at(x, y, b);
}

// Press, move, press: a copy dragged from an instance and put down (or
// given up with button 3), a resize band pulled from an instance to its new
// corner, an instance of Enter Cell put down. The second press lands near
// the first half of the time, where a small move or a small box is free.
void drag_a_copy() {
  int x, y;
  bool on_instance = instance_point(&x, &y);
  if (!on_instance) visible_point(&x, &y);
  int b = acting_button();
  int moves = uniform(1, 4);
  int to_x, to_y;
  visible_point(&to_x, &to_y);
  if (chance(0.5)) {
    Area a = visible_canvas();
    to_x = std::clamp(x + uniform(-60, 60), a.x0, a.x1 - 1);
    to_y = std::clamp(y + uniform(-60, 60), a.y0, a.y1 - 1);
  }
  note(std::string("press on ") + (on_instance ? "an instance" : "the canvas") + " at " + at(x, y) + ", " +
       std::to_string(moves) + " moves, button " + std::to_string(b) + " at " + at(to_x, to_y));
  click_at(x, y, 1);
  queue_moves(moves);
  queue_click_at(to_x, to_y, b);
}

// What follows the pointer (a dragged copy, Enter Cell's instance, a
// resize band) moved and put down.
void put_down() {
  int moves = uniform(1, 4), x, y, b = acting_button();
  visible_point(&x, &y);
  note(std::to_string(moves) + " moves, then button " + std::to_string(b) + " at " + at(x, y));
  queue_moves(moves);
  queue_click_at(x, y, b);
}

// Clicks at a few points with moves between them: a wire chain of several
// segments (the points often at pins, wire ends and frame connectors), a
// Zoom In band (two presses). The last click is button 3 now and then
// (ends a chain).
void click_chain(int points) {
  std::string what = "a chain of " + std::to_string(points) + " clicks:";
  for (int i = 0; i < points; i++) {
    int x, y;
    if (!(chance(0.5) && node_point(&x, &y))) visible_point(&x, &y);
    int b = i == points - 1 && chance(0.25) ? 3 : 1;
    what += " " + std::to_string(b) + "@" + at(x, y);
    if (i > 0) queue_moves(uniform(0, 2));
    queue_click_at(x, y, b);
  }
  note(what);
}

void wire_chain() { click_chain(uniform(2, 5)); }
void zoom_band() { click_chain(2); }

void key_anywhere() {
  static const std::vector<KeySym> keys{XK_a, XK_x, XK_1, XK_Return, XK_Escape, XK_Tab, XK_BackSpace, XK_space, XK_Up};
  KeySym k = pick(keys);
  note(std::string("key ") + XKeysymToString(k));
  key(k);
}

// A step that waits for w to come up (the editor posts a menu when it has
// handled the click, which may take a few ticks), then runs; after `ticks`
// ticks it is dropped. Waiting draws no choice, so a replay stays the same.
struct OnceShown {
  Widget w;
  std::function<void()> step;
  int left;
  void operator()() {
    if (shown(w)) {
      step();
    } else if (--left > 0) {
      queued.push_front(*this);
    }
  }
};
void queue_once_shown(Widget w, std::function<void()> step, int ticks = 100) {
  queued.push_back(OnceShown{w, std::move(step), ticks});
}

// The menu entry `path`: the title clicked, then the entry once the menu is
// up.
void queue_menu_entry(const std::string &path) {
  std::string title = path.substr(0, path.find(','));
  Widget cascade = find_menu_item(title.c_str());
  Widget entry = find_menu_item(path.c_str());
  if (cascade == nullptr || entry == nullptr) return;
  menu_choices++;
  queued.push_back([cascade] { motion_to(cascade, width_of(cascade) / 2, height_of(cascade) / 2); });
  queued.push_back([] { button(1, true); });
  queued.push_back([] { button(1, false); });
  queue_once_shown(entry, [entry] { motion_to(entry, width_of(entry) / 2, height_of(entry) / 2); });
  queued.push_back([entry] {
    if (shown(entry)) button(1, true);
  });
  queued.push_back([] {
    if (held_button != 0) button(held_button, false);
  });
}

// The menu entry `path` by its mnemonics, Alt and the title's, then the
// entry's, the pointer staying where it is.
void queue_menu_keys(const std::string &path) {
  std::string title = path.substr(0, path.find(','));
  Widget cascade = find_menu_item(title.c_str());
  Widget entry = find_menu_item(path.c_str());
  KeySym title_key = NoSymbol, entry_key = NoSymbol, upper = NoSymbol;
  if (cascade == nullptr || entry == nullptr) return;
  XtVaGetValues(cascade, XmNmnemonic, &title_key, nullptr);
  XtVaGetValues(entry, XmNmnemonic, &entry_key, nullptr);
  XConvertCase(title_key, &title_key, &upper);
  XConvertCase(entry_key, &entry_key, &upper);
  menu_choices++;
  queued.push_back([title_key] { key(title_key, false, true); });
  queue_once_shown(entry, [entry_key] { key(entry_key); }, 20);
}

// An entry of any menu.
void choose_menu_entry() {
  static const std::vector<std::string> entries = menu_entries();
  std::string path = pick(entries);
  // A new design throws the edits away: the Circuit entries come less often.
  if (path.rfind("Circuit,", 0) == 0 && chance(0.6)) path = pick(entries);
  note("menu " + path);
  queue_menu_entry(path);
}

// A design read through "Circuit" > "Read": a cell of the dag dialog's list
// (mostly the preferred one), then the dialog's button. Whatever comes
// first (the question whether to save) is answered by the dialog steps
// later.
void read_through_dag_dialog(const std::string &what, const std::string &preferred, const char *button_name) {
  note("menu Circuit,Read for " + what);
  queue_menu_entry("Circuit,Read");
  int choice = uniform(0, 99);
  queued.push_back([choice, preferred] {
    Widget shell = shown_dialog("dag_dialog");
    Widget list = shell != nullptr ? XtNameToWidget(shell, "*dag_list") : nullptr;
    if (list == nullptr) return;
    std::vector<std::string> items = harness::list_items(list);
    if (items.empty()) return;
    auto top = std::find(items.begin(), items.end(), preferred);
    int index = choice < 70 && top != items.end() ? static_cast<int>(top - items.begin())
                                                  : choice % static_cast<int>(items.size());
    Position x = 0, y = 0;
    Dimension iw = 0, ih = 0;
    if (!XmListPosToBounds(list, index + 1, &x, &y, &iw, &ih)) return;
    note("dag_dialog: " + items[static_cast<size_t>(index)]);
    motion_to(list, x + 3, y + ih / 2);
    queued.push_front([] { button(1, false); });
    queued.push_front([] { button(1, true); });
  });
  queued.push_back([button_name] {
    Widget shell = shown_dialog("dag_dialog");
    Widget w = shell != nullptr ? XtNameToWidget(shell, (std::string("*") + button_name).c_str()) : nullptr;
    if (w == nullptr || !XtIsSensitive(w)) return;
    note(std::string("dag_dialog: ") + button_name);
    motion_to(w, width_of(w) / 2, height_of(w) / 2);
    queued.push_front([] { button(1, false); });
    queued.push_front([] { button(1, true); });
  });
}

// A design read with its hierarchy, the way to descend (demo_top, which has
// levels to descend into, most often).
void read_a_hierarchy() {
  read_through_dag_dialog("a hierarchy", "demo_top", "Hierarchy");
}

// A cell whose file holds far coordinates, read to be edited (now and then
// with its hierarchy), so that the drawing, the highlights and the edits
// meet it.
void read_an_extreme_cell() {
  const std::string &cell = pick(EXTREME_CELLS);
  read_through_dag_dialog("a cell with far coordinates", cell, chance(0.8) ? "Schematic" : "Hierarchy");
}

// No menu of the editor starts the descent or shows the path panel; the
// soak calls them as a navigation menu of a larger program would.
void start_descent() {
  note("descent mode");
  start_trace_down_mode();
}

void show_path_panel() {
  note("path panel");
  show_trace_dialog(draw_area_w);
}

// A click in the symbol view: up one level while descended.
void click_symbol_view() {
  int x = uniform(0, std::max(0, width_of(info_area_w) - 1)), y = uniform(0, std::max(0, height_of(info_area_w) - 1));
  int b = acting_button();
  note("click button " + std::to_string(b) + " in the symbol view");
  motion_to(info_area_w, x, y);
  queued.push_back([b] { button(b, true); });
  queued.push_back([b] { button(b, false); });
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

// The dialogs the run used, by name, for its report.
std::set<std::string> dialogs_used;

// A part of a dialog that is up: a button pressed, a list item clicked, a
// text typed into a field (sometimes ended with Return); now and then the
// dialog is closed through the window manager instead.
void use_dialog(Widget shell) {
  dialogs_used.insert(XtName(shell));
  if (chance(0.05)) {
    note(std::string("dialog ") + XtName(shell) + " closed through the window manager");
    harness::close_from_window_manager(shell);
    fake_events++;
    return;
  }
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

// ---- the modes, as the soak sees them ------------------------------------------------

// Modes that wait for a press on an instance.
bool instance_mode_installed() {
  return mode_is_one_of(move_cell_input_cb, copy_cell_input_cb, rotate_cell_input_cb, rename_cell_input_cb,
                        resize_cell_input_cb, delete_cell_input_cb, trace_down_input_cb);
}
// Modes whose press on an instance starts a drag or a resize.
bool drag_mode_installed() {
  return mode_is_one_of(move_cell_input_cb, copy_cell_input_cb, resize_cell_input_cb);
}
// Something follows the pointer to be put down: a dragged copy, Enter
// Cell's instance, a resize band, a turned copy.
bool something_follows() {
  return mode_is_one_of(positioning_input_cb, resizing_input_cb, enter_cell_input_cb) ||
         (mode_is(rotate_cell_input_cb) && installed_mode().enter == positioning_enter_eh);
}

// One action of the table: its weight, more when `favoured` (NULL for
// never) says the mode installed asks for it, and what it does.
struct Action {
  const char *name;
  int weight;
  bool (*favoured)();
  int favoured_weight;
  std::function<void()> run;
};

// The actions while no dialog is up. A new mode's entry in the menus is
// chosen by choose_menu_entry as it is; add a gesture here when a mode
// needs one that the table lacks, favoured while that mode is installed.
std::vector<Action> &actions() {
  static std::vector<Action> table{
      {"move over the canvas", 30, nullptr, 0, move_over_canvas},
      {"click on the canvas", 18, nullptr, 0, click_canvas},
      {"drag on the canvas", 8, nullptr, 0, drag_on_canvas},
      {"choose a menu entry", 14, nullptr, 0, choose_menu_entry},
      {"press a key", 4, nullptr, 0, key_anywhere},
      {"move elsewhere", 3, nullptr, 0, pointer_elsewhere},
      {"click on an instance", 4, instance_mode_installed, 24, press_on_instance},
      {"press, move, press", 3, drag_mode_installed, 24, drag_a_copy},
      {"move and put down", 1, something_follows, 24, put_down},
      {"a wire chain", 2, [] { return mode_is(enter_wire_input_cb); }, 24, wire_chain},
      {"a Zoom In band", 1, [] { return mode_is(zoom_window_input_cb); }, 20, zoom_band},
      {"read a hierarchy", 1, nullptr, 0, read_a_hierarchy},
      {"read a cell with far coordinates", 2, nullptr, 0, read_an_extreme_cell},
      {"the descent mode", 1, [] { return current_dag_is_hierarchy && !mode_is(trace_down_input_cb); }, 10,
       start_descent},
      {"the path panel", 1, nullptr, 0, show_path_panel},
      {"click in the symbol view", 1, [] { return trace_depth > 0; }, 6, click_symbol_view},
  };
  return table;
}

void choose_action() {
  std::vector<Widget> dialogs = shown_dialogs();
  if (!dialogs.empty() && chance(0.6)) {
    use_dialog(pick(dialogs));
    return;
  }
  std::vector<int> weights;
  for (const Action &a : actions())
    weights.push_back(a.weight + (a.favoured != nullptr && a.favoured() ? a.favoured_weight : 0));
  int total = 0;
  for (int w : weights) total += w;
  int r = uniform(0, total - 1);
  for (size_t i = 0; i < weights.size(); i++) {
    if (r < weights[i]) {
      actions()[i].run();
      return;
    }
    r -= weights[i];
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
  // A modal dialog takes every press while it waits: it goes first.
  Widget dialog = dialogs.back();
  for (Widget d : dialogs)
    if (is_modal(d)) dialog = d;
  key(XK_Escape);
  std::vector<Widget> parts;
  usable_parts(dialog, &parts);
  Widget choice = nullptr;
  for (const char *name : {"Cancel", "OK", "Ok", "Close"}) {
    for (Widget w : parts) {
      if (choice == nullptr && (XmIsPushButton(w) || XmIsPushButtonGadget(w)) && std::strcmp(XtName(w), name) == 0)
        choice = w;
    }
  }
  if (choice == nullptr) {
    XtPopdown(dialog);
    return false;
  }
  // Without a window manager dialogs overlap where they were put: one
  // shown later may lie over this one's button. A designer would bring this
  // one to the front first.
  XRaiseWindow(XtDisplay(dialog), XtWindow(dialog));
  motion_to(choice, width_of(choice) / 2, height_of(choice) / 2);
  // Escape may have closed the dialog meanwhile: a click where its button
  // was would land on the canvas (and in Enter Comment open a new prompt).
  auto pressed = std::make_shared<bool>(false);
  queued.push_back([dialog, pressed] {
    if (!shown(dialog)) return;
    *pressed = true;
    button(1, true);
  });
  queued.push_back([pressed] {
    if (*pressed) button(1, false);
  });
  return false;
}

// What the run got to.
std::string progress() {
  std::string names;
  for (const std::string &d : dialogs_used) names += (names.empty() ? "" : " ") + d;
  char text[256];
  std::snprintf(text, sizeof text,
                "%ld steps, %ld events; %ld menu entries chosen, %ld dialog parts used; %ld designs read or made (%ld "
                "with far coordinates); ",
                steps, fake_events, menu_choices, dialog_uses, designs_shown, far_designs_shown);
  return text + mode_progress() + "; dialogs used: " + names;
}

// A line a minute, so that a long run shows it is alive.
void report_progress() {
  static auto next = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  if (std::chrono::steady_clock::now() < next) return;
  next += std::chrono::minutes(1);
  std::fprintf(stderr, "soak: %s\n", progress().c_str());
}

// Wound down: the run is over and nothing has been up for a while (a
// dialog asked for by the last click takes a moment to come).
const int QUIET_TICKS = 40;
int quiet_ticks = 0;
bool wound_down() { return quiet_ticks >= QUIET_TICKS; }
const int MAX_WIND_DOWN_TICKS = 2000;
int wind_down_ticks = 0;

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
    // A dialog that the designer's gestures cannot close is a fault, not a
    // reason to wait until the test's time is up.
    if (++wind_down_ticks > MAX_WIND_DOWN_TICKS) {
      std::string names;
      for (Widget d : shown_dialogs()) names += std::string(" ") + XtName(d);
      fail("the run does not wind down; still up:" + names);
    }
  }
  XFlush(XtDisplay(toplevel));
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
  std::vector<std::string> instances;  // name, cell, box, orientation and sign of each
  std::vector<std::string> texts;      // kind, text and position of each comment and equation
  std::vector<std::string> wires;      // each wire segment with its width
};

// What follows the pointer, a dragged copy or the instance of Enter Cell, is
// no part of the design yet: a save leaves it out (the menu takes the
// pointer, and when it lets go, the pointer makes it anew).
bool follows_pointer(const Instance *i) { return (copy_edit_active() && i == cur_instance) || i == entering_instance; }

Picture picture_of(const Treenode *tn) {
  Picture p;
  const Graph *g = tn->graph;
  for (Instance *i = tn->first_instance; i != nullptr; i = i->next) {
    if (follows_pointer(i)) continue;
    const GraphNode &nw = g->nodes[i->nw_node], &se = g->nodes[i->se_node];
    p.instances.push_back(std::string(i->name) + " of " + (i->descriptor ? i->descriptor->name : "?") + " at " +
                          fixed(nw.x) + "," + fixed(nw.y) + "-" + fixed(se.x) + "," + fixed(se.y) + " turned " +
                          std::to_string(i->orientation) + " sign " + std::to_string(i->sign));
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

// Shows a cell of the library as the dag dialog's "Schematic" does, so
// that a save writes its file back.
void show_cell(const std::string &name) {
  SchematicFile file;
  Treenode *dag = read_schematic_to_edit(name.c_str(), &file);
  if (dag == nullptr) fail(name + " does not read");
  dissolve_crossings(dag);
  set_current_design(dag, LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT, file);
  redraw_schematic(current_dag, REDRAW_CLEAR);
}

void save_and_check(const std::string &library) {
  std::fprintf(stderr, "soak: at the end: mode %s%s%s\n", mode_installed() ? mode_name().c_str() : "none",
               copy_edit_active() ? ", a drag or resize under way" : "",
               entering_instance != nullptr ? ", an instance of Enter Cell following the pointer" : "");
  if (current_dag == nullptr || current_dag_is_hierarchy) {
    std::fprintf(stderr, "soak: the design at the end is %s at level %d; demo_top is saved instead\n",
                 current_dag == nullptr ? "none" : "a hierarchy", trace_depth);
    show_cell("demo_top");
    check_invariants();  // the path back at the top, the panel with it
  }
  if (current_dag->name[0] == '\0') copy_record_name(current_dag->name, "soak_final");
  std::string name = current_dag->name;
  std::string path = library + "/dags/" + name + ".dag";
  std::error_code error;
  auto written_before = fs::last_write_time(path, error);
  // Saved as a designer saves, through "Circuit" > "Save" with the pointer
  // or by the keys, the pointer then staying over the canvas: whatever
  // followed the pointer there (a dragged copy, an instance of Enter Cell)
  // must not go into the file. The ticks take the steps and then answer
  // whatever the save asks. Keys reach the menus only where the keyboard
  // is: when they did not, the pointer saves.
  bool by_keys = chance(0.5);
  for (bool keys : {by_keys, false}) {
    note(std::string("menu Circuit,Save at the end, by ") + (keys ? "its keys" : "the pointer"));
    std::fprintf(stderr, "soak: saving by %s\n", keys ? "the keys" : "the pointer");
    if (keys) {
      queue_menu_keys("Circuit,Save");
    } else {
      queue_menu_entry("Circuit,Save");
    }
    start_ticking();
    run_until_wound_down();
    check_invariants();
    bool written = fs::last_write_time(path, error) != written_before && !error;
    if (written) break;
    if (!keys) fail("\"Circuit\" > \"Save\" did not write " + path);
    std::fprintf(stderr, "soak: the keys of \"Circuit\" > \"Save\" did not reach the menus\n");
  }
  Picture held = picture_of(current_dag);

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
  // Every instance the editor placed lies inside the frame. An instance
  // that reaches far beyond it is a far cell's own, as its file holds it.
  for (const Instance *i = read->first_instance; i != nullptr; i = i->next) {
    const GraphNode &nw = read->graph->nodes[i->nw_node], &se = read->graph->nodes[i->se_node];
    if (std::max({std::fabs(nw.x), std::fabs(nw.y), std::fabs(se.x), std::fabs(se.y)}) >= 1e6) continue;
    if (std::min({nw.x, nw.y, se.x, se.y}) < 0 || std::max({nw.x, nw.y, se.x, se.y}) > 1)
      fail("the saved file holds instance " + name_of(i) + " outside the frame");
  }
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

// Cells whose files hold coordinates far beyond the frame, as files from
// other hands may (EXTREME_CELLS): buf with one more inverter whose east
// (or west) side with its pin lies at 1e7 (or 1e300) beyond the frame, and
// one more wire whose end lies as far. The frame and the rest stay as
// they are, and the cell is sound otherwise. The dag dialog lists them with
// the other cells.
void add_extreme_cells(const std::string &library) {
  std::string path = library + "/dags/buf.dag";
  std::string text;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  for (const std::string &cell : EXTREME_CELLS) {
    const char *name = cell.c_str();
    Treenode *tn = read_dag_buffer(text.data(), text.size(), path.c_str(), name);
    if (tn == nullptr || tn->graph == nullptr) fail(path + " does not read");
    Graph *g = tn->graph;
    bool east = std::strstr(name, "east") != nullptr;
    double far = std::strstr(name, "1e300") != nullptr ? 1e300 : 1e7;
    const Pin pins[] = {{DIR_WEST, 0.5, GN_PIN_IN, "a"}, {DIR_EAST, 0.5, GN_PIN_OUT, "y"}};
    double x1 = east ? 0.80 : 0.10, x2 = x1 + 0.1;
    Instance *inv = add_instance(tn, nullptr, x1, 0.86, x2, 0.94, pins, 2);
    copy_record_name(inv->name, "inv");
    double side = east ? x2 : x1;
    for (int n = 0; n < g->n_nodes; n++)
      if (g->nodes[n].instance == inv && g->nodes[n].x == side) g->nodes[n].x = east ? far : -far;
    int w = add_free_wire(g, 0.3, 0.97, 0.7, 0.97, "2");
    g->nodes[east ? g->edges[w].to : g->edges[w].from].x = east ? far : -far;
    copy_record_name(tn->name, name);
    if (write_dag(tn, WRITE_SCHEMATIC) != 0) fail(std::string("cannot write ") + name);
    free_dag(tn);
  }
  clear_treenode_table();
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
  add_extreme_cells(library);

  harness::start_editor();
  // Now and then from a cell whose file holds far coordinates.
  show_cell(chance(0.3) ? pick(EXTREME_CELLS) : std::string("demo_top"));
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
  std::fprintf(stderr, "soak: passed in %.1f minutes, seed %lu: %s; %ld step timers lost\n", minutes, seed,
               progress().c_str(), lost_chains);
  fs::remove_all(library);
  return 0;
}
