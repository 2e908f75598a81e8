// Application start-up and main window.
#include "ui/app/startup.h"

#include "db/loader.h"
#include "db/records.h"
#include "edit/schematic_file.h"
#include "ui/xm/busy_indicator.h"
#include "ui/xm/callbacks.h"
#include "ui/xm/dialogs.h"
#include "ui/dialogs/circuit.h"
#include "ui/program/current_design.h"
#include "ui/dialogs/env_panel.h"
#include "ui/modes/descent.h"
#include "ui/xm/event_loop.h"
#include "ui/app/fallback_resources.h"
#include "ui/draw/graphics.h"
#include "ui/app/menus.h"
#include "ui/modes/modes.h"
#include "ui/modes/view.h"
#include "ui/program/program.h"
#include "ui/draw/redraw.h"
#include "ui/draw/symbol_view.h"
#include "ui/xm/x_helpers.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/MainW.h>
#include <Xm/PanedW.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>
#include <X11/Xmu/Editres.h>

#include <cstdio>
#include <cstring>


namespace {

// The window manager's close of the main window is "Circuit" > "Exit":
// unsaved changes are asked about first, and the end goes through
// vorna_exit like every other. While a dialog waits for its answer the
// window stays: the command that asks is not done (a wire still without
// its width), and a save now would write it half made.
void main_window_close_cb(Widget w, XtPointer, XtPointer) {
  // XmNdeleteResponse is XmDO_NOTHING (set in vorna_startup), so returning here leaves the window
  // open and the close request is simply dropped, not repeated later.
  if (modal_dialog_waiting()) return;
  circuit_exit(w);
}

// The main window's widget tree; returns the env_area that the environment
// panel fills.
Widget build_main_window() {
  Widget mainwindow = XtVaCreateWidget("mainwindow", xmMainWindowWidgetClass, toplevel, nullptr);
  Screen *screen = XtScreen(toplevel);
  // The main window takes nine tenths of the screen each way, truncated: a 1920x1080 screen gives
  // W = 1728 and H = 972.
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
  // With H = 972 this is 1579500 / 10000 = 157; equal pane minimum and maximum pin the symbol view
  // at that height, so dragging a sash cannot change it.
  const int info_height = H * 1625 / 10000;
  info_area_w = XtVaCreateManagedWidget("info_area", xmDrawingAreaWidgetClass, info_pane,
                                        XmNheight, info_height, XmNpaneMinimum, info_height,
                                        XmNpaneMaximum, info_height, nullptr);
  // An empty lowest pane takes what the left column has left over.
  Widget env_frame2 = XtVaCreateManagedWidget("env_frame", xmFrameWidgetClass, info_pane,
                                              XmNshadowType, XmSHADOW_IN, nullptr);
  XtVaCreateManagedWidget("env_area", xmRowColumnWidgetClass, env_frame2, XmNorientation,
                          XmVERTICAL, XmNnumColumns, 1, nullptr);

  // Created unmanaged and managed only once its children exist; it fills the form to the right of
  // info_pane.
  Widget work_pane = XtVaCreateWidget(
      "work_pane", xmPanedWindowWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
      XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
      XmATTACH_WIDGET, XmNleftWidget, info_pane, nullptr);
  work_area_w = XtVaCreateWidget("work_area", xmScrolledWindowWidgetClass, work_pane,
                                 XmNscrollBarDisplayPolicy, XmAS_NEEDED, XmNscrollingPolicy,
                                 XmAUTOMATIC, XmNheight, 3 * H / 4, nullptr);

  Dimension clip_width = 0, clip_height = 0;
  // The canvas starts at the size of the clip area as clip_window_size reports it; XmRESIZE_NONE
  // keeps that size instead of letting the drawing area follow its children.
  clip_window_size(work_area_w, &clip_width, &clip_height);
  draw_area_w = XtVaCreateWidget("draw_area", xmDrawingAreaWidgetClass, work_area_w,
                                 XmNresizePolicy, XmRESIZE_NONE, XmNwidth, clip_width,
                                 XmNheight, clip_height, nullptr);

  // Sized for exactly the seven resources set below; adding one needs a larger array.
  Arg args[7];
  Cardinal n = 0;
  XtSetArg(args[n], XmNrows, 4), n++;
  XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT), n++;
  XtSetArg(args[n], XmNeditable, False), n++;
  XtSetArg(args[n], XmNcursorPositionVisible, False), n++;
  XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmAS_NEEDED), n++;
  XtSetArg(args[n], XmNscrollingPolicy, XmAUTOMATIC), n++;
  XtSetArg(args[n], XmNautoShowCursorPosition, True), n++;
  msg_area_w = XmCreateScrolledText(work_pane, const_cast<char *>("msg_area"), args, n);

  // create_menu_bar manages the bar itself, so it is not in the list below.
  create_menu_bar(mainwindow, "vorna_menu");

  // Children are managed before their parents, from the canvas up to the main window, so each
  // manager lays out its children once they are all present.
  XtManageChild(draw_area_w);
  XtManageChild(work_area_w);
  XtManageChild(msg_area_w);
  XtManageChild(work_pane);
  XtManageChild(form);
  XtManageChild(mainwindow);
  // Only the upper env_area is returned; the lower one stays empty.
  return env_area;
}

// The command-line words left after the toolkit took its own options. Each
// load replaces the current design, also by nothing when it fails.
void handle_options(int argc, char **argv) {
  // Each load option takes the next word as its file, and the loads run in order: "-scem_load a
  // -hry_load b" leaves b current.
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-hry_load") == 0) {
      // A load option with no file name after it ends with the usage text and status 1.
      if (i + 1 >= argc) print_usage(1);
      set_current_design(read_dag(argv[++i], READ_HIERARCHY), LOADED_HIERARCHY, CB_HIERARCHY_READ);
    } else if (std::strcmp(argv[i], "-scem_load") == 0) {
      if (i + 1 >= argc) print_usage(1);
      SchematicFile file;
      Treenode *dag = read_schematic_to_edit(argv[++i], &file);
      // No callback list is called for a schematic given on the command line; the redraw at the
      // end of vorna_startup shows it.
      set_current_design(dag, LOADED_SCHEMATIC, CB_NONE, file);
    } else {
      // Any other word, "--help" among others included, is a wrong command line.
      print_usage(1);
    }
  }
}

}  // namespace

void vorna_startup(int argc, char **argv) {
  // Checked before the toolkit opens the display, so help works without one, but only as the sole
  // word.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) print_usage(0);

  // The toolkit removes the options it knows from argc and argv, so handle_options sees only what
  // is left.
  toplevel = XtVaAppInitialize(&app_context, "Vorna", nullptr, 0, &argc, argv,
                               const_cast<String *>(fallback_resources), nullptr);
  XtAddEventHandler(toplevel, 0, True, _XEditResCheckMessages, nullptr);
  // The window manager's close no longer destroys the window; main_window_close_cb decides what
  // happens.
  XtVaSetValues(toplevel, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  XmAddWMProtocolCallback(toplevel, XmInternAtom(XtDisplay(toplevel), const_cast<char *>("WM_DELETE_WINDOW"), False),
                          main_window_close_cb, nullptr);

  Widget env_area = build_main_window();
  XtRealizeWidget(toplevel);
  // The busy indicator stays on the canvas for the rest of start-up, until it is stopped at the
  // end.
  start_busy_indicator(draw_area_w);

  // The callback lists must exist before listeners are added and before the first
  // set_current_design below calls them.
  vorna_cb_init();
  vorna_cb_AddCallback(CB_SCHEMATIC_MADE_CURRENT, set_menu_mode_cb, nullptr);
  vorna_cb_AddCallback(CB_HIERARCHY_READ, set_menu_mode_cb, nullptr);

  // What follows every change of the current design, from the first on.
  init_modes();
  init_descent();
  init_view();

  init_graphics();
  // The editor starts with a new schematic announced on CB_SCHEMATIC_MADE_CURRENT, so this first
  // notification enables "Circuit" and "Views" and sets "Schematic Editor".
  set_current_design(create_schematic(""), LOADED_SCHEMATIC, CB_SCHEMATIC_MADE_CURRENT);
  create_env_panel(env_area);

  // The callbacks get the address of current_dag, so each call reads the design that is current
  // then, not the one current now.
  XtAddCallback(draw_area_w, XmNresizeCallback, draw_area_resize_cb, &current_dag);
  XtAddCallback(draw_area_w, XmNexposeCallback, draw_area_expose_cb, &current_dag);
  XtAddEventHandler(draw_area_w, ButtonPressMask, False, draw_area_button_eh, nullptr);

  // Command-line loads come after every listener and callback is in place, each replacing the
  // starting schematic.
  handle_options(argc, argv);

  redraw_schematic(current_dag, REDRAW_CLEAR);
  // The symbol view's expose callback is added only after the options, like the canvas' callbacks
  // taking the current design through &current_dag.
  XtAddCallback(info_area_w, XmNexposeCallback, draw_symbol_view_cb, &current_dag);
  install_toolkit_error_recovery(app_context, XtDisplay(toplevel));
  stop_busy_indicator(draw_area_w);
}

void vorna_main_loop() {
  while (!XtAppGetExitFlag(app_context)) process_event_step(XtIMAll);
}

int vorna_main(int argc, char **argv) {
  vorna_startup(argc, argv);
  vorna_main_loop();
  return 0;
}

void print_usage(int status) {
  std::fputs("\nusage : vorna [-hry_load <dag_file>]", stdout);
  std::fputs("\n              [-scem_load <dag_file>]", stdout);
  std::fputs("\n              [--help]", stdout);
  std::fputs("\n", stdout);
  // The flush puts the text out even where stdout is fully buffered, before vorna_exit ends the
  // process.
  std::fflush(stdout);
  vorna_exit(status);
}
