// Stamps of files by their bytes.
#include "db/file_stamp.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each byte is folded in by an xor and then a multiply, so passing one chunk's result as so_far to
// the next chunk gives the same value as digesting all the bytes at once; stamp_of_open_file
// relies on this to read a file in 64 KiB pieces.
uint64_t content_digest(const void *data, size_t size, uint64_t so_far) {
  const auto *p = static_cast<const unsigned char *>(data);
  uint64_t h = so_far;
  for (size_t i = 0; i < size; i++) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

namespace {

// The stamp of the file st describes, open as fd, holding size bytes of
// that digest.
FileStamp stamp_of(int fd, const struct stat &st, off_t size, uint64_t digest, bool linked) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = size;
  stamp.digest = digest;
  stamp.linked = linked;
  // The access is read from the open descriptor, so it belongs to the same file as st even if the
  // path has changed since.
  stamp.access = access_of_open_file(fd, st.st_mode);
  stamp.uid = st.st_uid;
  stamp.gid = st.st_gid;
  return stamp;
}

// Only existence, device, inode, size and digest are compared: a change to the mode, ACL, owner or
// group alone still counts as the same stamp.
bool same_stamp(const FileStamp &a, const FileStamp &b) {
  return a.exists == b.exists && a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.digest == b.digest;
}

}  // namespace

FileStamp stamp_of_bytes(int fd, const struct stat &st, const void *data, size_t size, bool linked) {
  return stamp_of(fd, st, static_cast<off_t>(size), content_digest(data, size), linked);
}

FileStamp stamp_of_open_file(int fd, bool linked) {
  FileStamp stamp;
  struct stat st;
  // A failed fstat or a file that is not regular gives the default stamp, whose exists is false.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  char chunk[1 << 16];
  uint64_t digest = CONTENT_DIGEST_START;
  off_t at = 0;
  for (;;) {
    // pread takes an explicit offset, so the descriptor's own position is left alone; the recorded
    // size is the byte count actually digested (at), not st_size.
    ssize_t n = pread(fd, chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return stamp;
    if (n == 0) break;
    digest = content_digest(chunk, static_cast<size_t>(n), digest);
    at += n;
  }
  return stamp_of(fd, st, at, digest, linked);
}

bool is_link(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool file_is_as_stamped(const std::string &path, const FileStamp &known) {
  struct stat st;
  // A missing path matches only a stamp that records no file.
  if (stat(path.c_str(), &st) != 0) return !known.exists;
  if (!known.exists || !S_ISREG(st.st_mode)) return false;
  if (is_link(path) != known.linked) return false;
  if (st.st_dev != known.dev || st.st_ino != known.ino || st.st_size != known.size) return false;
  // A pipe put there since the look above must not hold the open.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  FileStamp now = stamp_of_open_file(fd, known.linked);
  close(fd);
  // A read failure gives a stamp with exists false, which same_stamp then rejects against any
  // stamp that had a file.
  return same_stamp(now, known);
}
