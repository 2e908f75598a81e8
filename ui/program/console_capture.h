// Console capture: standard output and standard error go into private
// files, and whatever is written there is copied both to the terminal the
// streams had before and into the message area "msg_area". Nothing in the
// editor starts it: the streams stay on the terminal unless a caller does.
//
// The files are made with a unique name, open to this user only, and
// removed at once, so nothing is left behind however the program ends. The
// editor waits for new bytes on a file-change notification that the toolkit's
// loop watches: it never blocks on its own output, however much it prints
// between two events (a pipe would fill and stop it), and it never polls.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdio>
#include <string>

// The names the capture files had ("/tmp/vorna_stdout.<pid>.XXXXXX" and
// "vorna_stderr", in TMPDIR when it is set); empty until the capture starts.
extern std::string stdout_capture_name;
extern std::string stderr_capture_name;
// Write streams on copies of the descriptors the standard streams had before
// the capture; NULL while it does not run.
extern FILE *stdout_terminal;
extern FILE *stderr_terminal;
// The standard streams, redirected onto the capture files and unbuffered,
// while the capture runs; NULL otherwise.
extern FILE *stdout_reopened;
extern FILE *stderr_reopened;

// Starts the capture of both streams; 1 when it runs (also when it ran
// already), 0 when it could not be set up, the streams left as they were.
int redirect_stdio();

// The toolkit input callbacks: copy what was written to the capture files
// since the last call.
void stdout_input_cb(XtPointer client, int *source, XtInputId *id);
void stderr_input_cb(XtPointer client, int *source, XtInputId *id);

// Ends the capture: what is still unread goes to the terminal copies, and
// the standard streams return to the terminal. Nothing when it does not run.
void close_console_capture();
