// The editor's start-up in this process: the main window, its sizes and
// resources, the canvas's button-2 handler and the toolkit error handler.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "ui/app/startup.h"
#include "ui/program/current_design.h"
#include "ui/app/fallback_resources.h"
#include "ui/program/program.h"
#include "ui/xm/event_handlers.h"
#include "tests/ui/harness.h"
#include "ui/xm/busy_indicator.h"
#include "db/records.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/PanedW.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using harness::find_widget;
using harness::resource;

// Starts the editor with no arguments while capturing what it prints; the editor must come up with
// an empty schematic of empty name as the current design.
TEST(Startup, BuildsTheMainWindowTree) {
  harness::Capture out;
  harness::start_editor();
  EXPECT_EQ(out.text(), "");  // a start-up without words prints nothing
  ASSERT_NE(current_dag, nullptr);  // an empty unnamed schematic
  EXPECT_STREQ(current_dag->name, "");

  // One expected widget: its name, its class, and the name of the widget it should sit under.
  struct Node {
    const char *name;
    WidgetClass cls;
    const char *parent;
  };
  // The expected tree, looked up by name; msg_area sits in its own scrolled window msg_areaSW, and
  // draw_area is checked against the scrolled window above its clip window.
  const Node tree[] = {
      {"mainwindow", xmMainWindowWidgetClass, "vorna"},
      {"form", xmFormWidgetClass, "mainwindow"},
      {"info_pane", xmPanedWindowWidgetClass, "form"},
      {"env_frame", xmFrameWidgetClass, "info_pane"},
      {"env_area", xmRowColumnWidgetClass, "env_frame"},
      {"info_area", xmDrawingAreaWidgetClass, "info_pane"},
      {"work_pane", xmPanedWindowWidgetClass, "form"},
      {"work_area", xmScrolledWindowWidgetClass, "work_pane"},
      {"draw_area", xmDrawingAreaWidgetClass, "work_area"},  // in its clip window
      {"msg_area", xmTextWidgetClass, "msg_areaSW"},
      {"msg_areaSW", xmScrolledWindowWidgetClass, "work_pane"},
      {"vorna_menu", xmRowColumnWidgetClass, "mainwindow"},
  };
  for (const auto &n : tree) {
    SCOPED_TRACE(n.name);
    Widget w = find_widget(n.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(XtClass(w), n.cls);
    Widget p = XtParent(w);
    // The canvas is a child of the scrolled window's clip window, so its grandparent is the one
    // that must be named work_area.
    if (std::strcmp(n.name, "draw_area") == 0) p = XtParent(p);  // the clip window
    EXPECT_STREQ(XtName(p), n.parent);
    EXPECT_TRUE(XtIsManaged(w));
  }
  // toplevel is the application shell, at the root of the widget tree.
  EXPECT_EQ(XtParent(toplevel), nullptr);
  // The globals the rest of the editor draws and prints through must be these very widgets, not
  // other widgets of the same name.
  EXPECT_EQ(draw_area_w, find_widget("draw_area"));
  EXPECT_EQ(info_area_w, find_widget("info_area"));
  EXPECT_EQ(work_area_w, find_widget("work_area"));
  EXPECT_EQ(msg_area_w, find_widget("msg_area"));

  // Two frames with a row-column each; the second stays empty.
  auto frames = harness::find_widgets("env_frame");
  // Both frames and both row-columns share a name, so find_widgets gives all of them; the first of
  // each is paired with the first of the other.
  auto areas = harness::find_widgets("env_area");
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(XtParent(areas[0]), frames[0]);
  EXPECT_EQ(XtParent(areas[1]), frames[1]);
  EXPECT_EQ(resource<Cardinal>(areas[1], XmNnumChildren), 0u);
  EXPECT_EQ(resource<unsigned char>(frames[0], XmNshadowType), XmSHADOW_IN);
  EXPECT_EQ(resource<unsigned char>(areas[0], XmNorientation), XmVERTICAL);
}

TEST(Startup, SizesFollowTheScreen) {
  harness::start_editor();
  Screen *screen = XtScreen(toplevel);
  // Every size below is exact only on this screen, so the test stops here on any other.
  ASSERT_EQ(WidthOfScreen(screen), 1280) << "the tests expect a 1280x1024 screen";
  ASSERT_EQ(HeightOfScreen(screen), 1024);

  Widget mainwindow = find_widget("mainwindow");
  // 1152 by 921 is nine tenths of 1280 by 1024 with the fraction cut off, and not the 1100 of the
  // first fallback line.
  EXPECT_EQ(harness::width(mainwindow), 1152);
  EXPECT_EQ(harness::height(mainwindow), 921);
  XWindowAttributes shell;
  XGetWindowAttributes(XtDisplay(toplevel), XtWindow(toplevel), &shell);
  EXPECT_EQ(shell.width, 1152);
  EXPECT_EQ(shell.height, 921);

  // The left column is created 3W/20 = 172 wide, but a paned window takes the
  // width of its widest pane: the symbol view's fallback width 200 and the
  // pane's margins.
  Widget info_pane = find_widget("info_pane");
  EXPECT_EQ(harness::width(info_area_w), 200);
  // The pane is the symbol view's 200 plus the paned window's margin on each side, which also
  // keeps it no narrower than the 172 it was created with.
  EXPECT_EQ(harness::width(info_pane), 200 + 2 * resource<Dimension>(info_pane, XmNmarginWidth));
  EXPECT_GE(harness::width(info_pane), 172);
  EXPECT_EQ(harness::height(harness::find_widgets("env_area")[0]), 414);
  EXPECT_EQ(harness::height(info_area_w), 149);
  EXPECT_EQ(resource<Dimension>(info_area_w, XmNpaneMinimum), 149);
  EXPECT_EQ(resource<Dimension>(info_area_w, XmNpaneMaximum), 149);
  EXPECT_EQ(harness::height(work_area_w), 690);

  // The canvas fills the scrolled window's clip window, and no more.
  Widget clip = resource<Widget>(work_area_w, XmNclipWindow);
  // With XmRESIZE_NONE the drawing area keeps the size it is given and does not grow to fit its
  // children, so it stays the size of the clip window.
  EXPECT_EQ(harness::width(draw_area_w), harness::width(clip));
  EXPECT_EQ(harness::height(draw_area_w), harness::height(clip));
  EXPECT_EQ(resource<unsigned char>(draw_area_w, XmNresizePolicy), XmRESIZE_NONE);
}

TEST(Startup, CanvasAndSymbolViewAreBlack) {
  harness::start_editor();
  const harness::Rgb black{0, 0, 0};
  EXPECT_EQ(resource<Pixel>(draw_area_w, XmNbackground), BlackPixelOfScreen(XtScreen(toplevel)));
  // An empty schematic shows at most its frame near the edges: the inside
  // of the canvas is black.
  int w = harness::width(draw_area_w), h = harness::height(draw_area_w);
  for (int i = 1; i <= 5; i++) {
    for (int j = 1; j <= 5; j++) {
      // The samples fall at 23, 36, 49, 62 and 75 percent of each side, e.g. i = 1 on a 1000-wide
      // canvas gives x = 230, clear of a frame drawn near the edges.
      int x = w * (10 + 13 * i) / 100, y = h * (10 + 13 * j) / 100;
      EXPECT_EQ(harness::pixel_rgb(draw_area_w, x, y), black) << x << "," << y;
    }
  }
  EXPECT_EQ(resource<Pixel>(info_area_w, XmNbackground), BlackPixelOfScreen(XtScreen(toplevel)));
  EXPECT_EQ(harness::pixel_rgb(info_area_w, 1, 1), black);
  // The grey of the resources around it.
  EXPECT_EQ(harness::pixel_rgb(find_widget("info_pane"), 1, harness::height(info_area_w) + 500),
            harness::named_rgb("grey"));
}

TEST(Startup, FallbackResourcesAreTheSeventySevenLines) {
  int n = 0;
  while (fallback_resources[n] != nullptr) n++;
  // The list ends at its first null pointer; 77 lines stand before it.
  ASSERT_EQ(n, 77);
  EXPECT_STREQ(fallback_resources[0], "*mainwindow.width:\t\t1100");
  EXPECT_STREQ(fallback_resources[12], "*draw_area.background:\t\tblack");
  EXPECT_STREQ(fallback_resources[76], "*turn_dialog.*.fontList:\t-*-helvetica-bold-r-*-*-14-*-*-*-*-*-*-*");
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(fallback_resources[i]);
    // Each line must read "name:", a tab, then a value: for "*mainwindow.width:\t\t1100" strspn
    // counts the two tabs, so colon[3] is '1', and a line of tabs only would reach '\0' and fail.
    const char *colon = std::strchr(fallback_resources[i], ':');
    ASSERT_NE(colon, nullptr);
    EXPECT_EQ(colon[1], '\t');
    EXPECT_NE(colon[std::strspn(colon + 1, "\t") + 1], '\0');
  }

  // They reach the widgets (the test environment hides app-defaults files).
  harness::start_editor();
  // Equal backgrounds on the work pane and the environment area show the fallback lines are what
  // set them here.
  EXPECT_EQ(resource<Pixel>(find_widget("work_pane"), XmNbackground),
            resource<Pixel>(find_widget("env_area"), XmNbackground));
  EXPECT_EQ(resource<Pixel>(info_area_w, XmNbackground), BlackPixelOfScreen(XtScreen(toplevel)));
  EXPECT_EQ(resource<Pixel>(msg_area_w, XmNforeground), BlackPixelOfScreen(XtScreen(toplevel)));
}

TEST(Startup, MessageAreaIsReadOnly) {
  harness::start_editor();
  // A multi-line text that the user can neither edit nor see a cursor in, yet it still keeps its
  // insertion point in view.
  EXPECT_EQ(resource<int>(msg_area_w, XmNeditMode), XmMULTI_LINE_EDIT);
  EXPECT_FALSE(resource<Boolean>(msg_area_w, XmNeditable));
  EXPECT_FALSE(resource<Boolean>(msg_area_w, XmNcursorPositionVisible));
  EXPECT_TRUE(resource<Boolean>(msg_area_w, XmNautoShowCursorPosition));
}

TEST(Startup, AFailedLoadLeavesNoCurrentDesignAndAnEmptyCanvas) {
  char dir[] = "/tmp/vorna_empty_lib.XXXXXX";
  // An empty library directory: with both DAGDIR and CELLDIR pointing at it, neither the schematic
  // load nor the hierarchy load can find its cell.
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("DAGDIR", dir, 1);
  setenv("CELLDIR", dir, 1);
  harness::start_editor({"-scem_load", "no_such_cell", "-hry_load", "no_such_either"});
  EXPECT_EQ(current_dag, nullptr);
  EXPECT_TRUE(harness::is_shown(draw_area_w));
  const harness::Rgb black{0, 0, 0};
  // The centre of the canvas stays black: nothing is drawn for a design that failed to load.
  EXPECT_EQ(harness::pixel_rgb(draw_area_w, harness::width(draw_area_w) / 2,
                               harness::height(draw_area_w) / 2),
            black);
  rmdir(dir);
}

TEST(Startup, SchematicLoadsReplaceTheDesignAndTheLastIsDrawn) {
  setenv("DAGDIR", VORNA_EXAMPLES_DIR "/dags", 1);
  setenv("CELLDIR", VORNA_EXAMPLES_DIR "/cells", 1);
  // Two schematic loads in a row; only the second, demo_top, must remain current and be drawn.
  harness::start_editor({"-scem_load", "buf", "-scem_load", "demo_top"});
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "demo_top");
  EXPECT_GT(harness::count_pixels_not(draw_area_w, harness::Rgb{0, 0, 0}), 0);
}

TEST(Startup, HierarchyLoadReadsTheWholeDesignAndDrawsTheRoot) {
  setenv("DAGDIR", VORNA_EXAMPLES_DIR "/dags", 1);
  setenv("CELLDIR", VORNA_EXAMPLES_DIR "/cells", 1);
  std::string lines;
  {
    harness::Capture out;
    // Captured so that the order of the files read and the closing summary can be checked.
    harness::start_editor({"-hry_load", "demo_top"});
    lines = out.text();
  }
  ASSERT_NE(current_dag, nullptr);
  EXPECT_STREQ(current_dag->name, "demo_top");
  // The root is read first and the first cell below it right after, both at the very start of the
  // output.
  EXPECT_EQ(lines.find("Reading Dag-File: demo_top\nReading Dag-File: dreg[4]\n"), 0u) << lines;
  EXPECT_NE(lines.find("Total Number of Dag-Files:     9\nLast Modification Date:  "),
            std::string::npos)
      << lines;
  // Every instance stands for a cell that is read, the parameterised ones
  // under their evaluated names.
  for (Instance *inst = current_dag->first_instance; inst != nullptr; inst = inst->next) {
    // An instance whose cell was never read would have no descriptor, and reading on through it
    // would fail.
    ASSERT_NE(inst->descriptor, nullptr) << inst->name;
    EXPECT_STREQ(inst->descriptor->name, inst->name);
  }
  EXPECT_GT(harness::count_pixels_not(draw_area_w, harness::Rgb{0, 0, 0}), 0);
}

// An editing mode as the mode commands install it.
int mode_inputs = 0;
// Counters for the input callback and for the three event handlers, so the test sees whether the
// mode still receives anything.
int mode_events = 0;
void mode_input_cb(Widget, XtPointer, XtPointer) { mode_inputs++; }
void mode_enter(Widget, XtPointer, XEvent *, Boolean *) { mode_events++; }
void mode_leave(Widget, XtPointer, XEvent *, Boolean *) { mode_events++; }
void mode_motion(Widget, XtPointer, XEvent *, Boolean *) { mode_events++; }

// Installs the mode the way a mode command does: an input callback, three handlers through
// add_event_handler, and a cursor of the canvas's own.
void install_mode() {
  XtAddCallback(draw_area_w, XmNinputCallback, mode_input_cb, nullptr);
  add_event_handler(draw_area_w, EnterWindowMask, False, mode_enter, nullptr);
  add_event_handler(draw_area_w, LeaveWindowMask, False, mode_leave, nullptr);
  add_event_handler(draw_area_w, PointerMotionMask, False, mode_motion, nullptr);
  Cursor cross = XCreateFontCursor(XtDisplay(draw_area_w), 34);
  XDefineCursor(XtDisplay(draw_area_w), XtWindow(draw_area_w), cross);
}

// Counts the records in the shared handler list that belong to the canvas; the input callback is
// not among them, as the count of 3 after install_mode shows.
int canvas_records() {
  int n = 0;
  for (EventHandlerRecord *r = event_handler_list; r != nullptr; r = r->next) {
    if (r->widget == draw_area_w) n++;
  }
  return n;
}

TEST(Startup, ButtonTwoLeavesTheMode) {
  harness::start_editor();
  // Taken with the pointer over the symbol view, where no cursor is defined, so a later equal
  // serial means the canvas's cursor was undone.
  harness::move_pointer(info_area_w, 10, 10);
  const unsigned long no_cursor = harness::cursor_serial();  // nothing defined there
  install_mode();
  ASSERT_EQ(canvas_records(), 3);

  // Button 1 belongs to the mode.
  harness::click(draw_area_w, 100, 100, 1);
  EXPECT_NE(harness::cursor_serial(), no_cursor);
  EXPECT_GT(mode_inputs, 0);
  EXPECT_GT(mode_events, 0);
  EXPECT_EQ(canvas_records(), 3);

  // Button 2 removes it before the mode sees the press.
  mode_inputs = 0;
  harness::move_pointer(draw_area_w, 120, 120);
  // Pressed and released separately, so that the mode can be seen to get nothing from the press
  // itself.
  harness::press_button(2);
  EXPECT_EQ(mode_inputs, 0);
  harness::release_button(2);
  // After the release every handler, the input callback and the cursor are all gone.
  EXPECT_EQ(canvas_records(), 0);
  EXPECT_EQ(XtHasCallbacks(draw_area_w, XmNinputCallback), XtCallbackHasNone);
  EXPECT_EQ(harness::cursor_serial(), no_cursor);

  mode_inputs = mode_events = 0;
  harness::move_pointer(info_area_w, 10, 10);
  // With the mode gone, a button-1 click on the canvas reaches none of its handlers or its
  // callback.
  harness::click(draw_area_w, 200, 150, 1);
  EXPECT_EQ(mode_inputs, 0);
  EXPECT_EQ(mode_events, 0);

  // Without a mode, button 2 only undefines the cursor.
  Widget other = XtVaCreateWidget("other_probe", xmDrawingAreaWidgetClass, draw_area_w, nullptr);
  add_event_handler(other, EnterWindowMask, False, mode_enter, nullptr);
  XDefineCursor(XtDisplay(draw_area_w), XtWindow(draw_area_w),
                XCreateFontCursor(XtDisplay(draw_area_w), 60));
  harness::move_pointer(draw_area_w, 150, 150);
  EXPECT_NE(harness::cursor_serial(), no_cursor);
  harness::click(draw_area_w, 150, 150, 2);
  EXPECT_EQ(harness::cursor_serial(), no_cursor);
  // The child's record is the only one left at the head of the list.
  EXPECT_EQ(event_handler_list->widget, other);
  // Taken out again, as the list is shared by every later test in this process.
  remove_event_handler(other, EnterWindowMask, nullptr, nullptr);
}

// Handlers left over by an earlier mode go too: none piles up.
TEST(Startup, ButtonTwoRemovesEveryHandlerAModeLeftOnTheCanvas) {
  harness::start_editor();
  install_mode();
  // A second enter handler with other client data, as one left by an earlier mode; it must go as
  // well.
  add_event_handler(draw_area_w, EnterWindowMask, False, mode_enter, &mode_events);
  harness::click(draw_area_w, 100, 100, 2);
  EXPECT_EQ(canvas_records(), 0);
}

// The toolkit forbids its error handler to return.
int timer_runs = 0;
// The timer at 10 ms raises the error; the one at 60 ms must still run once, so the main loop
// outlives the error until the flag set at 120 ms ends it.
TEST(Startup, ToolkitErrorAbandonsTheActionAndTheLoopGoesOn) {
  harness::start_editor();
  harness::Capture out;
  harness::after(10, [] {
    XtAppError(app_context, "boom");
    ADD_FAILURE() << "the error handler returned";
  });
  harness::after(60, [] { timer_runs++; });
  harness::after(120, [] { XtAppSetExitFlag(app_context); });
  vorna_main_loop();
  EXPECT_EQ(out.text(), "\nXError !");
  EXPECT_EQ(timer_runs, 1);
}

TEST(StartupDeath, ToolkitErrorOutsideTheLoopEndsWithStatus1) {
  // Run in a child process: an error with no main loop running must end the process with status 1
  // and leave "boom" on its error output.
  EXPECT_EXIT(
      {
        harness::start_editor();
        XtAppErrorMsg(app_context, "probe", "probe", "Test", "boom", nullptr, nullptr);
      },
      ::testing::ExitedWithCode(1), "boom");
}

TEST(StartupDeath, ExitKillsTheBusyIndicatorAndEndsWithStatus0) {
  pid_t indicator = fork();
  ASSERT_GE(indicator, 0);
  if (indicator == 0) {
    pause();
    _exit(3);
  }
  EXPECT_EXIT(
      {
        harness::start_editor();
        busy_pid = indicator;
        vorna_exit();
      },
      ::testing::ExitedWithCode(0), "");
  // An indicator that the exit left running would pause for ever, and a
  // plain wait for it with it: it is given a while to end, then ended here.
  int status = 0;
  pid_t ended = 0;
  // Polls without blocking, 500 times 10 ms, so a child still running after 5 s is ended here
  // rather than hanging the test.
  for (int i = 0; i < 500 && ended == 0; i++) {
    ended = waitpid(indicator, &status, WNOHANG);
    if (ended == 0) usleep(10 * 1000);
  }
  if (ended == 0) {
    kill(indicator, SIGTERM);
    waitpid(indicator, nullptr, 0);
    FAIL() << "the busy indicator still ran 5 s after the exit";
  }
  ASSERT_EQ(ended, indicator);
  // The indicator must have died of SIGKILL, not of the SIGTERM sent above.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// The harness answers a modal dialog from a timer inside its nested loop.
TEST(Harness, AnswersAModalDialogFromItsNestedLoop) {
  harness::start_editor();
  Widget dialog = XmCreatePromptDialog(toplevel, const_cast<char *>("prompt_probe"), nullptr, 0);
  // Static, because the callbacks are lambdas without captures, which alone can pass as plain
  // callback functions.
  static int answer = 0;
  answer = 0;
  XtAddCallback(dialog, XmNokCallback, [](Widget, XtPointer, XtPointer) { answer = 1; }, nullptr);
  XtAddCallback(dialog, XmNcancelCallback, [](Widget, XtPointer, XtPointer) { answer = 2; }, nullptr);
  XtManageChild(dialog);
  Widget text = XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
  // Runs inside the loop below while the dialog is up: it focuses the text, types into it and
  // presses OK.
  harness::after(200, [text] {
    harness::focus(text);
    XmProcessTraversal(text, XmTRAVERSE_CURRENT);
    harness::type_text("Ab1 x");
    harness::answer_dialog("prompt_probe", "OK");
  });
  while (answer == 0) XtAppProcessEvent(app_context, XtIMAll);
  EXPECT_EQ(answer, 1);
  // XmTextGetString returns a copy that the caller must free with XtFree.
  char *typed = XmTextGetString(text);
  EXPECT_STREQ(typed, "Ab1 x");
  XtFree(typed);
}

}  // namespace
