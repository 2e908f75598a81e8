// Console capture.
#include "ui/program/console_capture.h"

#include "ui/program/program.h"
#include "ui/xm/x_helpers.h"

#include <Xm/Xm.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

std::string stdout_capture_name;
std::string stderr_capture_name;
FILE *stdout_terminal = nullptr;
FILE *stderr_terminal = nullptr;
FILE *stdout_reopened = nullptr;
FILE *stderr_reopened = nullptr;

namespace {

// One captured stream.
struct Capture {
  FILE *stream;           // stdout or stderr
  const char *tag;        // "stdout" or "stderr"
  std::string *name;
  FILE **terminal;
  FILE **reopened;
  XtInputCallbackProc callback;
  int file = -1;          // the capture file, read from the start on
  int changes = -1;       // its change notifications
  XtInputId input = 0;
};

Capture captures[2] = {
    {stdout, "stdout", &stdout_capture_name, &stdout_terminal, &stdout_reopened, stdout_input_cb},
    {stderr, "stderr", &stderr_capture_name, &stderr_terminal, &stderr_reopened, stderr_input_cb},
};

void close_fd(int *fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Copies the bytes written since the last call to the terminal and the
// message area.
void copy_new_output(Capture &c) {
  char drained[4096];
  while (read(c.changes, drained, sizeof drained) > 0) {
  }
  char buf[128];
  ssize_t n;
  while ((n = read(c.file, buf, sizeof buf - 1)) > 0) {
    buf[n] = '\0';
    std::fwrite(buf, 1, static_cast<size_t>(n), *c.terminal);
    std::fflush(*c.terminal);
    if (msg_area_w == nullptr) continue;
    append_text_and_show(msg_area_w, buf);
  }
}

// The capture file of c, made and removed again: its descriptors are all
// that is left of it. False, with nothing left open, when it cannot be had.
bool open_capture_file(Capture &c, int *write_fd) {
  const char *dir = std::getenv("TMPDIR");
  std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vorna_" + c.tag + "." +
                     std::to_string(getpid()) + ".XXXXXX";
  c.file = mkostemp(name.data(), O_CLOEXEC);
  if (c.file < 0) return false;
  *c.name = name;
  // Writes append, so they never land on what is still to be read.
  *write_fd = open(name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  c.changes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  bool ok = *write_fd >= 0 && c.changes >= 0 && inotify_add_watch(c.changes, name.c_str(), IN_MODIFY) >= 0;
  unlink(name.c_str());
  if (!ok) {
    close_fd(write_fd);
    close_fd(&c.file);
    close_fd(&c.changes);
  }
  return ok;
}

// Points the standard stream of c at the capture file; false, with the
// stream left as it was, when its descriptor cannot be copied.
bool redirect(Capture &c, int write_fd) {
  std::fflush(c.stream);
  int fd = fileno(c.stream);
  int saved = dup(fd);
  FILE *terminal = saved >= 0 ? fdopen(saved, "w") : nullptr;
  if (terminal == nullptr || dup2(write_fd, fd) < 0) {
    if (terminal != nullptr) std::fclose(terminal);
    else if (saved >= 0) close(saved);
    return false;
  }
  *c.terminal = terminal;
  *c.reopened = c.stream;
  setvbuf(c.stream, nullptr, _IONBF, 0);
  c.input = XtAppAddInput(app_context, c.changes, reinterpret_cast<XtPointer>(XtInputReadMask), c.callback,
                          nullptr);
  return true;
}

// Undoes the capture of c.
void release(Capture &c) {
  if (*c.reopened != nullptr) {
    std::fflush(c.stream);
    copy_new_output(c);
    dup2(fileno(*c.terminal), fileno(c.stream));
    std::fclose(*c.terminal);
    *c.terminal = nullptr;
    *c.reopened = nullptr;
  }
  if (c.input != 0) XtRemoveInput(c.input);
  c.input = 0;
  close_fd(&c.file);
  close_fd(&c.changes);
}

}  // namespace

int redirect_stdio() {
  if (stdout_reopened != nullptr) return 1;
  for (Capture &c : captures) {
    int write_fd = -1;
    bool ok = open_capture_file(c, &write_fd);
    if (ok) ok = redirect(c, write_fd);
    close_fd(&write_fd);
    if (!ok) {
      close_console_capture();
      return 0;
    }
  }
  return 1;
}

void stdout_input_cb(XtPointer, int *, XtInputId *) { copy_new_output(captures[0]); }
void stderr_input_cb(XtPointer, int *, XtInputId *) { copy_new_output(captures[1]); }

void close_console_capture() {
  for (Capture &c : captures) release(c);
}
