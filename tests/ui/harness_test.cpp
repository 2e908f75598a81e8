// The harness's waits for dialogs: a dialog a test awaits that never comes
// fails the test, and so does one it says must not come.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "tests/ui/harness.h"
#include "ui/xm/dialogs.h"
#include "ui/program/program.h"

#include <string>

namespace {

class DialogWaits : public ::testing::Test {
 protected:
  void SetUp() override { harness::ensure_editor(); }
};

// What each test does inside EXPECT_NONFATAL_FAILURE, which takes no
// commas and no local variables.
void wait_in_vain_for_a_message() {
  harness::when_shown("msg_dialog", [](Widget) {}, 100);
  harness::run_for(400);
}

void end_the_test_awaiting_a_prompt() {
  harness::when_shown("prompt_dialog", [](Widget) {});
  harness::finish_waits();
}

int answer = -1;
void ask_a_question_that_must_not_come() {
  harness::expect_no_dialog("yesno_dialog");
  answer = show_yesno_dialog(draw_area_w, "Save Changes ?");
}

std::string prompt_answer = "unset";
int question_answer = -1;
bool message_returned = false;
void prompt_nobody_awaits() { prompt_answer = show_prompt_dialog(draw_area_w, "Enter Name"); }
void question_nobody_awaits() { question_answer = show_yesno_dialog(draw_area_w, "Save Changes ?"); }
void message_nobody_awaits() {
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, "unawaited");
  message_returned = true;
}

TEST_F(DialogWaits, ADialogNotShownInTimeFails) {
  EXPECT_NONFATAL_FAILURE(wait_in_vain_for_a_message(),
                          "the dialog \"msg_dialog\" awaited was not shown within 100 ms");
}

TEST_F(DialogWaits, ADialogStillAwaitedWhenTheTestEndsFails) {
  EXPECT_NONFATAL_FAILURE(end_the_test_awaiting_a_prompt(),
                          "the dialog \"prompt_dialog\" awaited was not shown before the test ended");
  // The wait is over: nothing of it is left to fail later.
  harness::run_for(200);
}

// A dialog that comes although it must not fails the test, and is closed
// with its button "Cancel" (labelled "No" in the question) so that the
// caller gets its answer.
TEST_F(DialogWaits, ADialogThatMustNotComeFailsAndIsClosed) {
  EXPECT_NONFATAL_FAILURE(ask_a_question_that_must_not_come(),
                          "the dialog \"yesno_dialog\" was shown, though it must not be");
  EXPECT_EQ(answer, ANSWER_NO);
  harness::settle();
  EXPECT_FALSE(harness::is_shown(yesno_dialog_w));
}

// A modal dialog that no wait awaits would hold the command that shows it,
// and the test, until the test's time runs out: it fails the test at once,
// naming the dialog, and is closed with its button "Cancel" (labelled "No"
// in the question; a message's "OK") so that the command goes on.
TEST_F(DialogWaits, AModalDialogThatNoWaitAwaitsFailsAndIsClosed) {
  EXPECT_NONFATAL_FAILURE(prompt_nobody_awaits(),
                          "the modal dialog \"prompt_dialog\" (\"Enter Name\") was shown, and no wait of the "
                          "test awaits it");
  EXPECT_NONFATAL_FAILURE(question_nobody_awaits(),
                          "the modal dialog \"yesno_dialog\" (\"Save Changes ?\") was shown, and no wait of the "
                          "test awaits it");
  EXPECT_NONFATAL_FAILURE(message_nobody_awaits(),
                          "the modal dialog \"msg_dialog\" (\"unawaited\") was shown, and no wait of the test "
                          "awaits it");
  EXPECT_EQ(prompt_answer, "");
  EXPECT_EQ(question_answer, ANSWER_NO);
  EXPECT_TRUE(message_returned);
  harness::settle();
  for (Widget d : {prompt_dialog_w, yesno_dialog_w, msg_dialog_w}) EXPECT_FALSE(harness::is_shown(d)) << XtName(d);
  // One awaited may wait for its answer as long as the wait's function
  // takes.
  harness::when_shown("msg_dialog", [](Widget dialog) {
    harness::run_for(500);
    harness::click_button(dialog, "OK");
  });
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, "awaited");
}

// Neither kind of wait fails when the dialog does as the test said.
TEST_F(DialogWaits, WaitsThatAreMetPass) {
  std::string message;
  harness::when_shown("msg_dialog", [&message](Widget dialog) {
    message = harness::string_resource(dialog, XmNmessageString);
    harness::click_button(dialog, "OK");
  });
  show_msg_dialog(draw_area_w, XmDIALOG_ERROR, "awaited");
  EXPECT_EQ(message, "awaited");
  harness::expect_no_dialog("prompt_dialog", 100);
  harness::run_for(300);
  harness::expect_no_dialog("prompt_dialog");
  harness::when_shown("msg_dialog", [](Widget) {});
  harness::cancel_waits("msg_dialog");
}

}  // namespace
