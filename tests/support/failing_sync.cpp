// An fsync that can fail, or let another change happen, for directories and
// for regular files. A test that uses directory_sync_error brings this
// file, and with it this fsync, into its program, in front of the C
// library's.
#include "tests/support/failing_sync.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

int directory_sync_error = 0;
int file_sync_error = 0;
std::function<void()> while_a_file_syncs;

namespace {

bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The error the sync of fd is to fail with; 0: none.
int sync_error_of(int fd) {
  struct stat st;
  if ((directory_sync_error == 0 && file_sync_error == 0) || fstat(fd, &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return directory_sync_error;
  return S_ISREG(st.st_mode) ? file_sync_error : 0;
}

}  // namespace

extern "C" int fsync(int fd) {
  if (while_a_file_syncs && is_regular(fd)) std::exchange(while_a_file_syncs, nullptr)();
  if (const int error = sync_error_of(fd); error != 0) {
    errno = error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}
