// Application start-up, main window and exit.
#include "ui/app.h"

#include "ui/callbacks.h"
#include "ui/event_handlers.h"
#include "ui/graphics.h"
#include "db/loader.h"
#include "ui/pending.h"
#include "ui/render.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/PanedW.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>
#include <X11/Xmu/Editres.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

XtAppContext app_context = nullptr;
Widget toplevel = nullptr;
Widget draw_area_w = nullptr;
Widget info_area_w = nullptr;
Widget work_area_w = nullptr;
Widget msg_area_w = nullptr;
Treenode *current_dag = nullptr;

const char *fallback_resources[] = {
    "*mainwindow.width:\t\t1100",
    "*mainwindow.height:\t\t800",
    "*work_pane.foreground:\t\tblack",
    "*work_pane.background:\t\tgrey",
    "*work_pane.sash.background:\t\tgrey",
    "*vorna_menu.*.background:\tgrey",
    "*vorna_menu.*.fontList:\t\t-*-helvetica-bold-r-*-*-12-*-*-*-*-*-*-*",
    "*work_area.foreground:\t\tblack",
    "*work_area.background:\t\tgrey",
    "*work_area.ScrolledWindowClipWindow.foreground:\t\tblack",
    "*work_area.ScrolledWindowClipWindow.background:\t\tgrey",
    "*draw_area.foreground:\t\tblack",
    "*draw_area.background:\t\tblack",
    "*info_pane.foreground:\t\tgrey",
    "*info_pane.background:\t\tgrey",
    "*info_area.foreground:\t\tblack",
    "*info_area.background:\t\tblack",
    "*info_area.width:\t\t200",
    "*env_area.foreground:\t\tgrey",
    "*env_area.background:\t\tgrey",
    "*msg_areaSW.*.foreground:\t\tblack",
    "*msg_areaSW.*.background:\t\tgrey",
    "*msg_area.*.foreground:\t\tblack",
    "*msg_area.*.background:\t\tgrey",
    "*msg_area.*.fontList:\t\t-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*",
    "*env_frame.foreground:\t\tgrey",
    "*env_frame.background:\t\tgrey",
    "*env_sep.foreground:\t\tgrey",
    "*env_sep.background:\t\tgrey",
    "*dag_dialog.*.foreground:\tblack",
    "*dag_dialog.*.background:\tgrey",
    "*dag_dialog.*.fontList:\t\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*dag_dialog.*.dag_dialog_label.foreground:\twhite",
    "*dag_dialog.*.dag_dialog_label.background:\tdark slate blue",
    "*dag_dialog.*.dag_dialog_label.fontList:\t-*-helvetica-bold-r-*-*-18-*-*-*-*-*-*-*",
    "*trace_dialog.*.foreground:\tblack",
    "*trace_dialog.*.background:\tgrey",
    "*trace_dialog.*.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*trace_dialog.*.trace_label.foreground:\twhite",
    "*trace_dialog.*.trace_label.background:\tdark slate blue",
    "*trace_dialog.*.trace_label.fontList:\t-*-helvetica-bold-r-*-*-18-*-*-*-*-*-*-*",
    "*trace_dialog.*entry_label.foreground:\twhite",
    "*trace_dialog.*entry_label.background:\tdark slate blue",
    "*trace_dialog.*entry_label.fontList:\t-*-helvetica-bold-r-*-*-14-*-*-*-*-*-*-*",
    "*yesno_dialog.*.foreground:\tred",
    "*yesno_dialog.*.background:\tgrey",
    "*yesno_dialog.*.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*prompt_dialog.*.foreground:\tblack",
    "*prompt_dialog.*.background:\tgrey",
    "*prompt_dialog.*.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*msg_dialog.*.foreground:\tblack",
    "*msg_dialog.*.background:\tgrey",
    "*msg_dialog.*.fontList:\t\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*env_label.*.foreground:\twhite",
    "*env_label.*.background:\tdark slate blue",
    "*env_label.*.fontList:\t\t-*-helvetica-bold-r-*-*-12-*-*-*-*-*-*-*",
    "*env_title.*.foreground:\twhite",
    "*env_title.*.background:\tmaroon",
    "*env_title.*.fontList:\t\t-*-helvetica-bold-r-*-*-18-*-*-*-*-*-*-*",
    "*cell_dialog.*.foreground:\tblack",
    "*cell_dialog.*.background:\tgrey",
    "*cell_dialog.*.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*cell_dialog.*.cell_label.foreground:\twhite",
    "*cell_dialog.*.cell_label.background:\tdark slate blue",
    "*cell_dialog.*.cell_label.fontList:\t-*-helvetica-bold-r-*-*-18-*-*-*-*-*-*-*",
    "*cell_dialog.*.basic_label.foreground:\twhite",
    "*cell_dialog.*.basic_label.background:\tdark slate blue",
    "*cell_dialog.*.basic_label.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*cell_dialog.*.macro_label.foreground:\twhite",
    "*cell_dialog.*.macro_label.background:\tdark slate blue",
    "*cell_dialog.*.macro_label.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*cell_dialog.*.parcl_label.foreground:\twhite",
    "*cell_dialog.*.parcl_label.background:\tdark slate blue",
    "*cell_dialog.*.parcl_label.fontList:\t-*-helvetica-bold-r-*-*-16-*-*-*-*-*-*-*",
    "*turn_dialog.*.foreground:\tblack",
    "*turn_dialog.*.background:\tgrey",
    "*turn_dialog.*.fontList:\t-*-helvetica-bold-r-*-*-14-*-*-*-*-*-*-*",
    nullptr,
};

namespace {

// Where a toolkit error returns to: the main loop, ready for the next event.
sigjmp_buf error_recovery;
volatile sig_atomic_t error_recovery_set = 0;

// The main window's widget tree; returns the env_area that the environment
// panel fills.
Widget build_main_window() {
  // Created unmanaged, like form, work_pane, work_area_w and draw_area_w. Each is managed only at
  // the end of this function, children before parents, so the tree settles its layout once.
  Widget mainwindow = XtVaCreateWidget("mainwindow", xmMainWindowWidgetClass, toplevel, nullptr);
  Screen *screen = XtScreen(toplevel);
  // The window takes nine tenths of the screen, overriding the fallback 1100 by 800. For example,
  // a 1920 by 1080 screen gives W = 1728 and H = 972, so the info pane is 3 * 1728 / 20 = 259
  // pixels wide.
  auto W = static_cast<Dimension>(9 * WidthOfScreen(screen) / 10);
  auto H = static_cast<Dimension>(9 * HeightOfScreen(screen) / 10);
  XtVaSetValues(mainwindow, XmNwidth, W, XmNheight, H, nullptr);

  Widget form = XtVaCreateWidget("form", xmFormWidgetClass, mainwindow, nullptr);
  Widget info_pane = XtVaCreateManagedWidget(
      "info_pane", xmPanedWindowWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
      XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNsashHeight, 1,
      XmNsashWidth, 1, XmNwidth, 3 * W / 20, nullptr);
  Widget env_frame = XtVaCreateManagedWidget("env_frame", xmFrameWidgetClass, info_pane,
                                             XmNshadowType, XmSHADOW_IN, nullptr);
  Widget env_area = XtVaCreateManagedWidget("env_area", xmRowColumnWidgetClass, env_frame,
                                            XmNorientation, XmVERTICAL, XmNnumColumns, 1,
                                            XmNheight, 9 * H / 20, nullptr);
  // 16.25 percent of H, for example 972 * 1625 / 10000 = 157. Because minimum and maximum equal
  // the height, the paned window cannot move this pane's sashes.
  const int info_height = H * 1625 / 10000;
  info_area_w = XtVaCreateManagedWidget("info_area", xmDrawingAreaWidgetClass, info_pane,
                                        XmNheight, info_height, XmNpaneMinimum, info_height,
                                        XmNpaneMaximum, info_height, nullptr);
  // An empty lowest pane takes what the left column has left over.
  Widget env_frame2 = XtVaCreateManagedWidget("env_frame", xmFrameWidgetClass, info_pane,
                                              XmNshadowType, XmSHADOW_IN, nullptr);
  XtVaCreateManagedWidget("env_area", xmRowColumnWidgetClass, env_frame2, XmNorientation,
                          XmVERTICAL, XmNnumColumns, 1, nullptr);

  Widget work_pane = XtVaCreateWidget(
      "work_pane", xmPanedWindowWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
      XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
      XmATTACH_WIDGET, XmNleftWidget, info_pane, nullptr);
  work_area_w = XtVaCreateWidget("work_area", xmScrolledWindowWidgetClass, work_pane,
                                 XmNscrollBarDisplayPolicy, XmAS_NEEDED, XmNscrollingPolicy,
                                 XmAUTOMATIC, XmNheight, 3 * H / 4, nullptr);

  // The clip window's size is read before the canvas exists, so the canvas starts exactly as large
  // as that size. XmRESIZE_NONE then keeps the drawing area from changing its own size.
  Widget clip = nullptr;
  XtVaGetValues(work_area_w, XmNclipWindow, &clip, nullptr);
  Dimension clip_width = 0, clip_height = 0;
  XtVaGetValues(clip, XmNwidth, &clip_width, XmNheight, &clip_height, nullptr);
  draw_area_w = XtVaCreateWidget("draw_area", xmDrawingAreaWidgetClass, work_area_w,
                                 XmNresizePolicy, XmRESIZE_NONE, XmNwidth, clip_width,
                                 XmNheight, clip_height, nullptr);

  // Room for exactly the seven XtSetArg calls below; adding a setting means enlarging the array.
  Arg args[7];
  Cardinal n = 0;
  XtSetArg(args[n], XmNrows, 4), n++;
  XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT), n++;
  XtSetArg(args[n], XmNeditable, False), n++;
  XtSetArg(args[n], XmNcursorPositionVisible, False), n++;
  XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmAS_NEEDED), n++;
  XtSetArg(args[n], XmNscrollingPolicy, XmAUTOMATIC), n++;
  XtSetArg(args[n], XmNautoShowCursorPosition, True), n++;
  // Motif makes a ScrolledWindow parent named "msg_areaSW", which the fallback resources address,
  // and returns the text widget inside it. Managing msg_area_w manages that text.
  msg_area_w = XmCreateScrolledText(work_pane, const_cast<char *>("msg_area"), args, n);

  create_menu_bar(mainwindow, "vorna_menu");

  XtManageChild(draw_area_w);
  XtManageChild(work_area_w);
  XtManageChild(msg_area_w);
  XtManageChild(work_pane);
  XtManageChild(form);
  XtManageChild(mainwindow);
  return env_area;
}

// Reads `word` in `mode` and makes it the current design; the previous
// design is not freed.
void load_from_command_line(const char *word, int mode) {
  // If a second load option follows, it replaces this pointer, so only the last design named on
  // the command line stays current.
  current_dag = read_dag(word, mode);
  reset_hierarchy_path();
  reset_view(mode);
}

// The command-line words left after the toolkit took its own options.
void handle_options(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    // Only the hierarchy load fires callback list 0, which at this point holds set_menu_mode_cb.
    if (std::strcmp(argv[i], "-hry_load") == 0) {
      // A missing file name prints the usage and ends with status 1, because print_usage never
      // returns.
      if (i + 1 >= argc) print_usage(1);
      load_from_command_line(argv[++i], 1);
      vorna_cb_CallCallbacks(0);
    } else if (std::strcmp(argv[i], "-scem_load") == 0) {
      if (i + 1 >= argc) print_usage(1);
      load_from_command_line(argv[++i], 0);
    } else {
      print_usage(1);
    }
  }
}

}  // namespace

void vorna_startup(int argc, char **argv) {
  // Checked before the toolkit starts, but only when --help is the sole argument.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) print_usage(0);

  // XtVaAppInitialize removes the toolkit's own options from argc and argv, so handle_options sees
  // only the remaining words. fallback_resources is a null-terminated list, as Xt requires.
  toplevel = XtVaAppInitialize(&app_context, "Vorna", nullptr, 0, &argc, argv,
                               const_cast<String *>(fallback_resources), nullptr);
  // Lets the toolkit's editres protocol inspect the widget tree.
  XtAddEventHandler(toplevel, 0, True, _XEditResCheckMessages, nullptr);

  Widget env_area = build_main_window();
  // Realizing the tree first gives the canvas a window before the busy indicator is started on it.
  XtRealizeWidget(toplevel);
  start_busy_indicator(draw_area_w);

  // The callback lists are initialised and filled before list 3 is called below and before
  // handle_options may call list 0.
  vorna_cb_init();
  vorna_cb_AddCallback(3, set_menu_mode_cb, nullptr);
  vorna_cb_AddCallback(0, set_menu_mode_cb, nullptr);

  init_graphics();
  vorna_cb_CallCallbacks(3);
  create_env_panel(env_area);

  // The callbacks get the address of current_dag, not its value, so they see each design that
  // later replaces it.
  XtAddCallback(draw_area_w, XmNresizeCallback, draw_area_resize_cb, &current_dag);
  XtAddCallback(draw_area_w, XmNexposeCallback, draw_area_expose_cb, &current_dag);
  // Pressing Button2 on the canvas runs draw_area_button_eh below.
  XtAddEventHandler(draw_area_w, ButtonPressMask, False, draw_area_button_eh, nullptr);

  // Options are handled only after graphics and the canvas callbacks are set up, because loading
  // resets the view and the hierarchy path.
  handle_options(argc, argv);

  redraw_schematic(current_dag, 5);
  XtAddCallback(info_area_w, XmNexposeCallback, draw_symbol_view_cb, &current_dag);
  // Installed last: toolkit errors raised earlier in start-up still go to the toolkit's default
  // handler.
  XtAppSetErrorHandler(app_context, x_error_handler);
  stop_busy_indicator(draw_area_w);
}

void vorna_main_loop() {
  // A toolkit error jumps back here and the loop takes the next event.
  sigsetjmp(error_recovery, 1);
  error_recovery_set = 1;
  while (!XtAppGetExitFlag(app_context)) XtAppProcessEvent(app_context, XtIMAll);
  // Cleared once the exit flag ends the loop, so a later toolkit error makes x_error_handler exit
  // instead of jumping into a finished frame.
  error_recovery_set = 0;
}

int vorna_main(int argc, char **argv) {
  vorna_startup(argc, argv);
  vorna_main_loop();
  return 0;
}

// Closes any reopened output streams, frees the callback lists and kills the busy process with
// SIGKILL if one runs. It never returns.
void vorna_exit(int status) {
  if (stdout_reopened != nullptr) std::fclose(stdout_reopened);
  if (stderr_reopened != nullptr) std::fclose(stderr_reopened);
  vorna_cb_free();
  if (busy_pid != 0) kill(busy_pid, SIGKILL);
  std::exit(status);
}

// Prints to stdout and flushes before vorna_exit, so the text is not lost when the program ends.
void print_usage(int status) {
  std::fputs("\nusage : vorna [-hry_load <dag_file>]", stdout);
  std::fputs("\n              [-scem_load <dag_file>]", stdout);
  std::fputs("\n              [--help]", stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  vorna_exit(status);
}

// The toolkit forbids its error handler to return: the action that failed is
// abandoned and the main loop goes on. Outside the loop there is nothing to go
// back to, and the program ends with a failure status.
void x_error_handler(String message) {
  std::fputs("\nXError !", stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "vorna: toolkit error: %s\n", message != nullptr ? message : "");
  // The jump happens only while vorna_main_loop is running. Otherwise the program exits with
  // status 1.
  if (error_recovery_set) siglongjmp(error_recovery, 1);
  std::exit(1);
}

void draw_area_button_eh(Widget w, XtPointer, XEvent *event, Boolean *) {
  // Only a Button2 press is handled here; all other buttons and event types return at once.
  if (event->type != ButtonPress || event->xbutton.button != Button2) return;
  // Removes the canvas's Enter, Leave and Motion handlers from the registry along with all input
  // callbacks, which ends the current mode. The mode tests expect none of these to remain
  // afterwards. Any state such as the wire chain is left untouched.
  remove_event_handler(w, EnterWindowMask, nullptr, nullptr);
  remove_event_handler(w, LeaveWindowMask, nullptr, nullptr);
  remove_event_handler(w, PointerMotionMask, nullptr, nullptr);
  XtRemoveAllCallbacks(w, XmNinputCallback);
  // The canvas falls back to its parent's cursor. XFlush sends the cursor change and the removals
  // to the server at once, without waiting for the next event.
  XUndefineCursor(XtDisplay(w), XtWindow(w));
  XFlush(XtDisplay(w));
}
