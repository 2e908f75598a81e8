// The editor's side of the busy indicator.
#include "ui/xm/busy_indicator.h"

#include "ui/xm/dialogs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

const char *busy_indicator_path = VORNA_BUSY_INDICATOR_PATH;
pid_t busy_pid = 0;
int busy_on = 0;

namespace {

// Forgets the indicator once it has ended (and reaps it).
void reap_busy_indicator() {
  if (busy_pid == 0) return;
  pid_t r = waitpid(busy_pid, nullptr, WNOHANG);
  if (r == busy_pid || (r < 0 && errno == ECHILD)) busy_pid = 0;
}

// The editor's environment with DISPLAY naming the editor's own display,
// which the command line may have chosen instead of the variable.
std::vector<std::string> indicator_environment(Display *dpy) {
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; e++) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  }
  env.push_back(std::string("DISPLAY=") + DisplayString(dpy));
  return env;
}

}  // namespace

void spawn_busy_indicator(Widget w) {
  reap_busy_indicator();
  if (busy_pid != 0) return;
  Widget shell = get_shell_parent(w);
  if (shell == nullptr || !XtIsRealized(shell)) return;

  // Everything the child needs is made before the fork.
  char window_id[32];
  std::snprintf(window_id, sizeof window_id, "%ld", static_cast<long>(XtWindow(shell)));
  std::string path = busy_indicator_path;
  std::vector<std::string> env = indicator_environment(XtDisplay(shell));
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char *argv[] = {path.data(), window_id, nullptr};
  pid_t editor = getpid();

  // The signals stay blocked in the child through exec until the indicator
  // has its handlers: a SIGUSR1 sent at once cannot end it first.
  sigset_t busy_signals, old_mask;
  sigemptyset(&busy_signals);
  sigaddset(&busy_signals, SIGUSR1);
  sigaddset(&busy_signals, SIGUSR2);
  sigprocmask(SIG_BLOCK, &busy_signals, &old_mask);
  pid_t pid = fork();
  if (pid == 0) {
    // The indicator ends with the editor, however the editor ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != editor) _exit(0);
    execve(argv[0], argv, envp.data());
    _exit(0);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (pid > 0) busy_pid = pid;
}

void start_busy_indicator(Widget) {
  reap_busy_indicator();
  if (busy_pid == 0 || busy_on) return;
  busy_on = 1;
  kill(busy_pid, SIGUSR1);
}

void stop_busy_indicator(Widget w) {
  if (!busy_on) return;
  busy_on = 0;
  reap_busy_indicator();
  if (busy_pid != 0) kill(busy_pid, SIGUSR2);
  Widget shell = get_shell_parent(w);
  if (shell != nullptr && XtIsRealized(shell)) {
    XSetWindowAttributes attributes{};
    attributes.cursor = None;
    XChangeWindowAttributes(XtDisplay(shell), XtWindow(shell), CWCursor, &attributes);
    XFlush(XtDisplay(shell));
  }
}

void end_busy_indicator() {
  if (busy_pid == 0) return;
  kill(busy_pid, SIGKILL);
  waitpid(busy_pid, nullptr, 0);
  busy_pid = 0;
  busy_on = 0;
}
