// The editor's event loops: the modal wait that the dialogs use, answered as
// a designer answers (a click, the window manager's close) and surviving a
// toolkit error in any callback it dispatches; and what a recovered toolkit
// error leaves of the toolkit's own state.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"
#include "ui/app/startup.h"
#include "ui/xm/event_loop.h"
#include "ui/program/program.h"

#include <Xm/MessageB.h>
#include <Xm/Xm.h>

namespace {

// A question dialog like the editor's: OK answers 1, Cancel 2, Help 3.
int answer = 0;

void answer_cb(Widget, XtPointer client, XtPointer) { answer = static_cast<int>(reinterpret_cast<intptr_t>(client)); }
void failing_cb(Widget, XtPointer, XtPointer) { XtAppError(app_context, "callback failed"); }

Widget make_question(const char *name) {
  Widget d = XmCreateQuestionDialog(toplevel, const_cast<char *>(name), nullptr, 0);
  XtAddCallback(d, XmNokCallback, answer_cb, reinterpret_cast<XtPointer>(1));
  XtAddCallback(d, XmNcancelCallback, answer_cb, reinterpret_cast<XtPointer>(2));
  XtAddCallback(d, XmNhelpCallback, answer_cb, reinterpret_cast<XtPointer>(3));
  XtManageChild(d);
  return d;
}

Widget button_of(Widget dialog, unsigned char which) { return XmMessageBoxGetChild(dialog, which); }

void click_button(Widget b) { harness::click(b, harness::width(b) / 2, harness::height(b) / 2); }

using harness::close_from_window_manager;

class ModalWait : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensure_editor();
    answer = 0;
  }
};

TEST_F(ModalWait, ReturnsTheAnswerSetFromATimer) {
  Widget d = make_question("timer_probe");
  harness::after(50, [] { answer = 3; });
  EXPECT_EQ(wait_for_answer(d, &answer, 2), 3);
}

TEST_F(ModalWait, ReturnsTheButtonThatWasClicked) {
  Widget d = make_question("click_probe");
  Widget ok = button_of(d, XmDIALOG_OK_BUTTON);
  harness::after(100, [ok] { click_button(ok); });
  EXPECT_EQ(wait_for_answer(d, &answer, 2), 1);
  XtUnmanageChild(d);
}

TEST_F(ModalWait, ClosedByTheWindowManagerAnswersCancel) {
  Widget d = make_question("close_probe");
  Widget shell = XtParent(d);
  XtVaSetValues(shell, XmNdeleteResponse, XmUNMAP, nullptr);
  harness::after(50, [shell] { close_from_window_manager(shell); });
  EXPECT_EQ(wait_for_answer(d, &answer, 2), 2);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(shell));

  // The wait left nothing behind: a later close does not answer again.
  answer = 0;
  XtManageChild(d);
  close_from_window_manager(shell);
  harness::settle();
  EXPECT_EQ(answer, 0);
}

TEST_F(ModalWait, ADialogDestroyedWhileItWaitsAnswersCancel) {
  Widget d = make_question("destroy_probe");
  Widget shell = XtParent(d);
  XtVaSetValues(shell, XmNdeleteResponse, XmDESTROY, nullptr);
  harness::after(50, [shell] { close_from_window_manager(shell); });
  EXPECT_EQ(wait_for_answer(d, &answer, 3), 3);
  harness::settle();
  EXPECT_EQ(harness::find_widget("destroy_probe"), nullptr);
}

TEST_F(ModalWait, SurvivesToolkitErrorsInTheCallbacksItDispatches) {
  Widget d = make_question("error_probe");
  // Help raises a toolkit error instead of answering.
  XtRemoveAllCallbacks(d, XmNhelpCallback);
  XtAddCallback(d, XmNhelpCallback, failing_cb, nullptr);
  Widget help = button_of(d, XmDIALOG_HELP_BUTTON), cancel = button_of(d, XmDIALOG_CANCEL_BUTTON);
  harness::Capture out;
  harness::after(50, [] { XtAppError(app_context, "timer failed"); });
  harness::after(100, [help] { click_button(help); });
  harness::after(200, [cancel] { click_button(cancel); });
  EXPECT_EQ(wait_for_answer(d, &answer, 3), 2);
  EXPECT_EQ(out.text(), "\nXError !\nXError !");
}

TEST_F(ModalWait, TheEditorsOwnMaskIsServed) {
  // A prompt waits on X events and timers only.
  Widget d = make_question("mask_probe");
  harness::after(50, [] { answer = 1; });
  EXPECT_EQ(wait_for_answer(d, &answer, 2, XtIMXEvent | XtIMTimer), 1);
}

// After a toolkit error in an X event's callback, the toolkit's own state
// is as after any dispatch: a widget destroyed outside any dispatch (here
// from a timer of the main loop) is destroyed at once and disappears.
bool destroyed = false;
TEST(ToolkitErrorRecovery, ADialogCanStillBeDestroyedAfterARecoveredError) {
  harness::start_editor();
  Widget d = make_question("after_error_probe");
  Widget shell = XtParent(d);
  XtRemoveAllCallbacks(d, XmNokCallback);
  XtAddCallback(d, XmNokCallback, failing_cb, nullptr);
  XtAddCallback(shell, XmNdestroyCallback, [](Widget, XtPointer, XtPointer) { destroyed = true; }, nullptr);
  harness::settle();
  Window window = XtWindow(shell);
  Widget ok = button_of(d, XmDIALOG_OK_BUTTON);
  harness::Capture out;
  harness::after(50, [ok] { click_button(ok); });
  harness::after(150, [shell] { XtDestroyWidget(shell); });
  harness::after(250, [] { XtAppSetExitFlag(app_context); });
  vorna_main_loop();
  EXPECT_EQ(out.text(), "\nXError !");
  EXPECT_TRUE(destroyed);
  XWindowAttributes attr;
  XSync(XtDisplay(toplevel), False);
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  EXPECT_EQ(XGetWindowAttributes(XtDisplay(toplevel), window, &attr), 0);  // the window is gone
}

}  // namespace
