// Replacing a library file through a temporary file and a rename.
#include "db/file_replace.h"

#include "db/file_stamp.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

namespace {

// Whether known is of a file read or written through a link at path, and
// the link there leads to that file still.
bool leads_to_known(const std::string &path, const FileStamp &known) {
  struct stat st;
  return known.exists && known.linked && stat(path.c_str(), &st) == 0 && st.st_dev == known.dev &&
         st.st_ino == known.ino;
}

}  // namespace

FILE *open_replacement(const std::string &path, std::string *target, std::string *temp, const FileStamp *known) {
  *target = path;
  bool replaces_link = false;
  if (is_link(path)) {
    if (known != nullptr && !leads_to_known(path, *known)) {
      replaces_link = true;
    } else if (char *real = realpath(path.c_str(), nullptr)) {
      *target = real;
      free(real);
    }
  }
  if (!replaces_link && access(target->c_str(), F_OK) == 0 && access(target->c_str(), W_OK) != 0) return nullptr;
  std::string tmpl = *target + ".XXXXXX";
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  mode_t perm = !replaces_link && stat(target->c_str(), &st) == 0 ? (st.st_mode & 07777) : creation_mode();
  FILE *out = fchmod(fd, perm) == 0 ? fdopen(fd, "w") : nullptr;
  if (out == nullptr) {
    close(fd);
    unlink(tmpl.c_str());
    return nullptr;
  }
  *temp = tmpl;
  return out;
}

bool close_checked(FILE *out, FileStamp *written) {
  bool ok = fflush(out) == 0 && ferror(out) == 0;
  ok = ok && fsync(fileno(out)) == 0;
  if (written != nullptr) *written = ok ? stamp_of_open_file(fileno(out)) : FileStamp{};
  return (fclose(out) == 0) && ok;
}

bool finish_replacement(FILE *out, const std::string &temp, const std::string &target, FileStamp *written) {
  bool ok = close_checked(out, written) && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    if (written != nullptr) *written = FileStamp{};
    return false;
  }
  // The new name reaches the disk with the directory.
  std::string dir = target.substr(0, target.rfind('/') + 1);
  int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &saved_, nullptr); }
