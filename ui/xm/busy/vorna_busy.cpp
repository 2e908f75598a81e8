// vorna_busy: the editor's busy indicator.
//
//   vorna_busy WINDOW-ID
//
// Shows the watch cursor on the window (decimal id) on SIGUSR1 and takes it
// away on SIGUSR2. Ends on SIGTERM, when the window is destroyed or the
// display goes, and when the process that started it is gone. With
// VORNA_BUSY_LOG naming a file it appends one line per event to it:
// "start <id>", "busy", "idle", "end".
//
// The editor blocks SIGUSR1 and SIGUSR2 before it starts this program, so a
// signal sent at once waits until the handlers below are in place.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The handlers write one byte per signal, in the order the signals came.
int signal_pipe[2] = {-1, -1};

void on_signal(int sig) {
  int saved = errno;
  char c = sig == SIGUSR1 ? 'b' : sig == SIGUSR2 ? 'i' : 't';
  ssize_t n = write(signal_pipe[1], &c, 1);
  (void)n;  // a full pipe already holds enough to act on
  errno = saved;
}

FILE *log_file = nullptr;

void log_line(const char *line) {
  if (log_file == nullptr) return;
  std::fprintf(log_file, "%s\n", line);
  std::fflush(log_file);
}

[[noreturn]] void finish(int status) {
  log_line("end");
  std::exit(status);
}

// A request on a window that is gone: nothing is left to show busy on.
int on_x_error(Display *, XErrorEvent *) { finish(0); }
int on_io_error(Display *) { finish(0); }

}  // namespace

int main(int argc, char **argv) {
  char *end = nullptr;
  unsigned long id = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "usage: vorna_busy WINDOW-ID\n");
    return 2;
  }
  auto window = static_cast<Window>(id);

  if (const char *path = std::getenv("VORNA_BUSY_LOG"); path != nullptr && *path != '\0') {
    log_file = std::fopen(path, "a");
  }
  if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  sigaddset(&signals, SIGTERM);
  // One handler at a time: signals pending together are then handled in
  // signal order (SIGUSR1 before SIGUSR2), not the last one first.
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_mask = signals;
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
  sigaction(SIGUSR2, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  pid_t editor = getppid();

  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "vorna_busy: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
  Cursor watch = XCreateFontCursor(dpy, XC_watch);
  XSelectInput(dpy, window, StructureNotifyMask);
  XSync(dpy, False);  // a window that does not exist ends it here
  char started[48];
  std::snprintf(started, sizeof started, "start %lu", id);
  log_line(started);

  for (;;) {
    pollfd fds[2] = {{signal_pipe[0], POLLIN, 0}, {ConnectionNumber(dpy), POLLIN, 0}};
    if (poll(fds, 2, 1000) < 0 && errno != EINTR) finish(1);
    if (getppid() != editor) finish(0);
    char c;
    while (read(signal_pipe[0], &c, 1) == 1) {
      if (c == 'b') {
        XDefineCursor(dpy, window, watch);
        log_line("busy");
      } else if (c == 'i') {
        XUndefineCursor(dpy, window);
        log_line("idle");
      } else {
        finish(0);
      }
      XSync(dpy, False);
    }
    while (XPending(dpy) > 0) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window) finish(0);
    }
  }
}
