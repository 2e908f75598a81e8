// Replacing a library file through a temporary file and a rename.
#include "db/file_replace.h"

#include "db/file_stamp.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

namespace {

// Opens the directory of file and looks at file's entry in it without
// following a link: r names them, *exists tells whether the entry is
// there, st what it is. false when the directory cannot be opened.
bool open_entry(Replacement *r, const std::string &file, struct stat *st, bool *exists) {
  if (r->dir >= 0) close(r->dir);
  size_t slash = file.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  r->name = slash == std::string::npos ? file : file.substr(slash + 1);
  r->target = file;
  r->dir = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *exists = r->dir >= 0 && fstatat(r->dir, r->name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
  return r->dir >= 0;
}

// Whether the entry st describes is the file known, read or written
// through a link.
bool is_known_through_link(const struct stat &st, const FileStamp &known) {
  return known.exists && known.linked && S_ISREG(st.st_mode) && st.st_dev == known.dev && st.st_ino == known.ino;
}

// Makes a new file named name.XXXXXX (six random letters or digits) in the
// directory dir, never through a link; its descriptor, or -1.
int make_temp(int dir, const std::string &name, std::string *temp) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; attempt++) {
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return -1;
    std::string t = name + ".";
    for (unsigned char b : bytes) t += letters[b % (sizeof letters - 1)];
    int fd = openat(dir, t.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *temp = t;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Flushes, checks and syncs out; with written, the stamp of what it holds.
bool flush_checked(FILE *out, bool linked, FileStamp *written) {
  bool ok = fflush(out) == 0 && ferror(out) == 0 && fsync(fileno(out)) == 0;
  if (written != nullptr) *written = ok ? stamp_of_open_file(fileno(out), linked) : FileStamp{};
  return ok;
}

// Closes what r holds open; the temporary file is removed unless renamed.
void release(Replacement *r) {
  if (r->out != nullptr) fclose(r->out);
  if (!r->temp.empty() && r->dir >= 0) unlinkat(r->dir, r->temp.c_str(), 0);
  if (r->dir >= 0) close(r->dir);
  r->out = nullptr;
  r->temp.clear();
  r->dir = -1;
}

}  // namespace

Replacement::~Replacement() { release(this); }

bool open_replacement(const std::string &path, Replacement *r, const FileStamp *known) {
  release(r);
  r->through_link = false;
  struct stat st;
  bool exists = false;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Resolved once: from here on the file is named by its own path.
    if (char *real = realpath(path.c_str(), nullptr)) {
      std::string resolved = real;
      free(real);
      r->through_link = open_entry(r, resolved, &st, &exists) &&
                        (known == nullptr || (exists && is_known_through_link(st, *known)));
    }
  }
  if (!r->through_link && !open_entry(r, path, &st, &exists)) {
    release(r);
    return false;
  }
  mode_t perm;
  if (exists && S_ISREG(st.st_mode)) {
    if (faccessat(r->dir, r->name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
      release(r);
      return false;
    }
    perm = st.st_mode & 07777;
  } else {
    perm = known != nullptr && known->exists ? known->mode : creation_mode();
  }
  int fd = make_temp(r->dir, r->name, &r->temp);
  if (fd >= 0 && (fchmod(fd, perm) != 0 || (r->out = fdopen(fd, "w")) == nullptr)) close(fd);
  if (r->out == nullptr) {
    release(r);
    return false;
  }
  return true;
}

bool finish_replacement(Replacement *r, FileStamp *written) {
  if (written != nullptr) *written = FileStamp{};
  if (r->out == nullptr) return false;
  FILE *out = r->out;
  r->out = nullptr;
  bool ok = flush_checked(out, r->through_link, written);
  ok = fclose(out) == 0 && ok;
  ok = ok && renameat(r->dir, r->temp.c_str(), r->dir, r->name.c_str()) == 0;
  if (ok) {
    r->temp.clear();
    fsync(r->dir);  // the new name reaches the disk with the directory
  } else if (written != nullptr) {
    *written = FileStamp{};
  }
  release(r);
  return ok;
}

bool close_checked(FILE *out) {
  bool ok = flush_checked(out, false, nullptr);
  return fclose(out) == 0 && ok;
}

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &saved_, nullptr); }
