// An fsync that can fail for directories. A test that uses
// directory_sync_error brings this file, and with it this fsync, into its
// program, in front of the C library's.
#include "tests/support/failing_sync.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int directory_sync_error = 0;

extern "C" int fsync(int fd) {
  struct stat st;
  if (directory_sync_error != 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = directory_sync_error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
