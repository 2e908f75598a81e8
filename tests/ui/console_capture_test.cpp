// Console capture, started by the tests (nothing in the editor starts it):
// what the program prints shows in "msg_area" and still reaches the
// terminal, without leaving files behind, blocking or busy waiting.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"
#include "ui/program/console_capture.h"
#include "ui/program/program.h"

#include <Xm/Text.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string message_area() {
  char *text = XmTextGetString(msg_area_w);
  std::string out = text;
  XtFree(text);
  return out;
}

bool message_area_holds(const std::string &part) {
  return harness::wait_until([&] { return message_area().find(part) != std::string::npos; });
}

TEST(ConsoleCapture, NothingInTheEditorStartsIt) {
  harness::start_editor();
  harness::settle();
  EXPECT_EQ(stdout_reopened, nullptr);
  EXPECT_EQ(stderr_reopened, nullptr);
  EXPECT_TRUE(stdout_capture_name.empty());
  EXPECT_EQ(XmTextGetLastPosition(msg_area_w), 0);
}

TEST(ConsoleCapture, APrintedLineShowsInTheMessageAreaAndOnTheTerminal) {
  harness::start_editor();
  harness::Capture terminal;
  harness::Capture terminal_err(2);
  ASSERT_EQ(redirect_stdio(), 1);
  EXPECT_EQ(stdout_reopened, stdout);
  EXPECT_EQ(stderr_reopened, stderr);
  // Private and gone already: nothing of them is left on the disk.
  EXPECT_NE(stdout_capture_name.find("/vorna_stdout."), std::string::npos);
  EXPECT_NE(access(stdout_capture_name.c_str(), F_OK), 0);
  EXPECT_NE(access(stderr_capture_name.c_str(), F_OK), 0);

  std::printf("Reading Dag-File: probe\n");
  std::fprintf(stderr, "a warning\n");
  ASSERT_TRUE(message_area_holds("Reading Dag-File: probe\n"));
  ASSERT_TRUE(message_area_holds("a warning\n"));
  XmTextPosition end = XmTextGetLastPosition(msg_area_w);
  EXPECT_EQ(harness::resource<XmTextPosition>(msg_area_w, XmNcursorPosition), end);
  EXPECT_EQ(terminal.text(), "Reading Dag-File: probe\n");
  EXPECT_EQ(terminal_err.text(), "a warning\n");

  // Ended, the streams are back on the terminal.
  close_console_capture();
  EXPECT_EQ(stdout_reopened, nullptr);
  std::printf("after\n");
  harness::run_for(100);
  EXPECT_EQ(terminal.text(), "Reading Dag-File: probe\nafter\n");
  EXPECT_EQ(message_area().find("after"), std::string::npos);
}

// Far more than a pipe holds, printed before the loop runs again: the
// editor does not stop on its own output, and it waits idle afterwards.
TEST(ConsoleCapture, ALongOutputNeitherBlocksNorBusyWaits) {
  harness::start_editor();
  harness::Capture terminal;
  ASSERT_EQ(redirect_stdio(), 1);
  const std::string line(99, 'x');
  for (int i = 0; i < 1000; ++i) std::printf("%s\n", line.c_str());
  ASSERT_TRUE(harness::wait_until([] { return XmTextGetLastPosition(msg_area_w) >= 100000; }, 30000));
  EXPECT_EQ(XmTextGetLastPosition(msg_area_w), 100000);
  EXPECT_EQ(terminal.text().size(), 100000u);

  // Everything copied, the toolkit has no input to serve: its loop sleeps
  // until the program prints again.
  harness::run_for(50);
  EXPECT_EQ(XtAppPending(app_context) & XtIMAlternateInput, 0u);
  std::printf("more\n");
  EXPECT_TRUE(harness::wait_until([] { return (XtAppPending(app_context) & XtIMAlternateInput) != 0; }, 1000));
  EXPECT_TRUE(message_area_holds("more\n"));
  close_console_capture();
}

TEST(ConsoleCaptureDeath, ExitCopiesWhatIsLeftToTheTerminal) {
  EXPECT_EXIT(
      {
        harness::start_editor();
        redirect_stdio();
        std::fputs("said just before the end", stderr);
        vorna_exit();
      },
      ::testing::ExitedWithCode(0), "said just before the end");
}

}  // namespace
