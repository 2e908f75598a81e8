// Runs of the real binary: the command line, its exit statuses, and the main
// window as the X server shows it.
// GoogleTest before the X headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "tests/ui/harness.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string usage =
    "\nusage : vorna [-hry_load <dag_file>]"
    "\n              [-scem_load <dag_file>]"
    "\n              [--help]"
    "\n";

TEST(Blackbox, HelpPrintsTheUsageWithoutADisplay) {
  harness::Run run = harness::run_vorna({"--help"}, {"DISPLAY"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage);
  EXPECT_EQ(run.err, "");
}

TEST(Blackbox, HelpOpensNoConnection) {
  // A display server that only listens: Xlib on Linux tries the abstract
  // socket of the display number first.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(fd, 0);
  int number = 700 + getpid() % 200;
  std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), len), 0) << std::strerror(errno);
  ASSERT_EQ(listen(fd, 4), 0);

  harness::Run run = harness::run_vorna({"--help"}, {"DISPLAY=:" + std::to_string(number)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, usage);
  EXPECT_LT(accept(fd, nullptr, nullptr), 0) << "vorna connected to the display";
  EXPECT_EQ(errno, EAGAIN);
  close(fd);

  // The same server makes any start that needs the display fail.
  harness::Run bad = harness::run_vorna({}, {"DISPLAY=:" + std::to_string(number + 1000)});
  EXPECT_NE(bad.status, 0);
}

TEST(Blackbox, AWrongCommandLineEndsWithTheUsageAndStatus1) {
  const std::vector<std::vector<std::string>> cases = {
      {"bogus"},
      {"-hry_load"},
      {"-scem_load"},
      {"--help", "--help"},
      {"--help", "-hry_load", "x"},
      {"-scem_load", "missing", "stray"},
      {"-hry_load", "missing", "-scem_load"},
  };
  for (const auto &words : cases) {
    std::string shown;
    for (const auto &w : words) shown += " " + w;
    SCOPED_TRACE(shown);
    harness::Run run = harness::run_vorna(words);
    EXPECT_EQ(run.status, 1);
    ASSERT_GE(run.out.size(), usage.size()) << "standard error: " << run.err;
    EXPECT_EQ(run.out.substr(run.out.size() - usage.size()), usage);
    if (words.size() == 1 || words[0] == "--help") {
      EXPECT_EQ(run.out, usage);
    }
  }
}

TEST(Blackbox, MainWindowIsNineTenthsOfTheScreenWithABlackCanvas) {
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  ASSERT_EQ(DisplayWidth(dpy, DefaultScreen(dpy)), 1280);
  ASSERT_EQ(DisplayHeight(dpy, DefaultScreen(dpy)), 1024);

  harness::Process editor({});
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u) << "no main window";
  XWindowAttributes attr;
  XGetWindowAttributes(dpy, win, &attr);
  EXPECT_EQ(attr.width, 1152);
  EXPECT_EQ(attr.height, 921);

  // The canvas takes the right column below the menu bar; its inside is black
  // once the window has been drawn.
  usleep(300 * 1000);
  const harness::Rgb black{0, 0, 0};
  for (int x = 350; x <= 950; x += 150) {
    for (int y = 150; y <= 550; y += 100) {
      EXPECT_EQ(harness::pixel_rgb(win, x, y), black) << x << "," << y;
    }
  }
  // The left column is grey.
  EXPECT_EQ(harness::pixel_rgb(win, 80, 700), harness::named_rgb("grey"));
  XCloseDisplay(dpy);
}

TEST(Blackbox, ClosingFromTheWindowManagerEndsWithStatus0) {
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  harness::Process editor({});
  Window win = editor.wait_for_window();
  ASSERT_NE(win, 0u) << "no main window";
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &e);
  XSync(dpy, False);
  harness::Run run = editor.finish();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  XCloseDisplay(dpy);
}

}  // namespace
