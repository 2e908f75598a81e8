// Replacing a library file through a temporary file and a rename.
#include "db/file_replace.h"

#include "db/file_stamp.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the directory of file by its path (a link among the directories
// above is followed: the caller's device and inode check of the entry is
// what tells it is the file meant) and looks at file's entry in it without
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

// Whether the file st describes, the entry name of dir, may be replaced: it
// has a write permission bit, for whoever saves (root, whom the system lets
// write anything, included), and the saver may write it.
bool may_replace(int dir, const std::string &name, const struct stat &st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
         faccessat(dir, name.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

// Gives the new file fd the owner and group it should have where the saver
// may set them: root both, anyone else the group when they belong to it.
// The owner and group it has then (where it is not in the group, it is in
// the group a new file there gets).
FileOwner give_owner(int fd, const FileOwner &o) {
  if (fchown(fd, o.uid, o.gid) != 0) static_cast<void>(fchown(fd, static_cast<uid_t>(-1), o.gid));
  struct stat st;
  if (fstat(fd, &st) != 0) return FileOwner{geteuid(), static_cast<gid_t>(-1)};
  return FileOwner{st.st_uid, st.st_gid};
}

// Makes a new file named name.XXXXXX (six random letters or digits) in the
// directory dir, with the permissions mode asks of the system, never
// through a link; its descriptor, or -1.
int make_temp(int dir, const std::string &name, mode_t mode, std::string *temp) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; attempt++) {
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return -1;
    std::string t = name + ".";
    for (unsigned char b : bytes) t += letters[b % (sizeof letters - 1)];
    int fd = openat(dir, t.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      *temp = t;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// What stands at the entry r names, as st (looked at without following a
// link) describes it, or nothing (exists false).
EntryLook look_of(const Replacement &r, const struct stat &st, bool exists) {
  EntryLook look;
  look.exists = exists;
  if (!exists) return look;
  look.dev = st.st_dev, look.ino = st.st_ino, look.mode = st.st_mode;
  look.uid = st.st_uid, look.gid = st.st_gid, look.size = st.st_size;
  look.modified = st.st_mtim, look.changed = st.st_ctim;
  if (S_ISREG(st.st_mode)) look.access = access_of_entry(r.dir, r.name, st);
  return look;
}

bool same_time(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the entry r names is still what open_replacement looked at: the
// same file (or none), of the same size, times, mode, owner and access.
bool still_as_seen(const Replacement &r) {
  struct stat st;
  const bool exists = fstatat(r.dir, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return false;
  const EntryLook &a = r.seen;
  const EntryLook b = look_of(r, st, exists);
  if (a.exists != b.exists) return false;
  return !a.exists ||
         (a.dev == b.dev && a.ino == b.ino && a.mode == b.mode && a.uid == b.uid && a.gid == b.gid &&
          a.size == b.size && same_time(a.modified, b.modified) && same_time(a.changed, b.changed) &&
          a.access.mode == b.access.mode && a.access.acl == b.access.acl);
}

// Flushes and checks out; false when a write failed.
bool flushed(FILE *out) { return fflush(out) == 0 && ferror(out) == 0; }

// Syncs out; with written, the stamp of what it holds.
bool synced(FILE *out, bool linked, FileStamp *written) {
  bool ok = fsync(fileno(out)) == 0;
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
  r->refusal = nullptr;
  r->step = Replacement::WRITING;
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
  // A link the save replaces is no file of the library's; anything else
  // there is replaced only when it is a regular file that may be written.
  const bool replaced_link = exists && S_ISLNK(st.st_mode) && !r->through_link;
  if (exists && !S_ISREG(st.st_mode) && !replaced_link) r->refusal = "is not a regular file";
  if (r->refusal != nullptr || (exists && S_ISREG(st.st_mode) && !may_replace(r->dir, r->name, st))) {
    release(r);
    return false;
  }
  // The new file takes the access, owner and group of the file it
  // replaces, else of the file the caller knew there, else what any new
  // file made there gets.
  r->seen = look_of(*r, st, exists);
  r->access = FileAccess{};
  r->access_of_a_file = true;
  FileOwner owner;
  if (exists && S_ISREG(st.st_mode))
    r->access = r->seen.access, owner = FileOwner{st.st_uid, st.st_gid};
  else if (known != nullptr && known->exists)
    r->access = known->access, owner = FileOwner{known->uid, known->gid};
  else
    r->access_of_a_file = false;
  int fd = make_temp(r->dir, r->name, r->access_of_a_file ? 0600 : 0666, &r->temp);
  // The owner now, the mode once written (finish_replacement): a change of
  // owner or group takes the set-ID bits away.
  if (fd >= 0 && r->access_of_a_file) {
    const FileOwner now = give_owner(fd, owner);
    if (now.uid != owner.uid || now.gid != owner.gid)
      r->access = access_for_new_owner(r->access, owner, now, groups_of_process());
  }
  if (fd >= 0 && (r->out = fdopen(fd, "w")) == nullptr) close(fd);
  if (r->out == nullptr) {
    release(r);
    return false;
  }
  return true;
}

bool finish_replacement(Replacement *r, FileStamp *written) {
  if (written != nullptr) *written = FileStamp{};
  r->step = Replacement::WRITING;
  if (r->out == nullptr) return false;
  FILE *out = r->out;
  r->out = nullptr;
  // The access once the last byte is written: a write by anyone but root
  // takes the set-ID bits away.
  const int fd = fileno(out);
  bool ok = flushed(out) && (!r->access_of_a_file || give_access(fd, r->access)) &&
            synced(out, r->through_link, written);
  ok = fclose(out) == 0 && ok;
  // The sync may have taken long: what another program did to the file
  // meanwhile is not overwritten.
  if (ok) r->step = Replacement::CHANGED_MEANWHILE;
  ok = ok && still_as_seen(*r);
  if (ok) r->step = Replacement::RENAMING;
  if (ok && renameat(r->dir, r->temp.c_str(), r->dir, r->name.c_str()) == 0) {
    r->temp.clear();
    r->step = Replacement::SYNCING_DIRECTORY;
    // The new name reaches the disk with the directory; until it has, a
    // crash may bring back the old file, so this is no save yet. A file
    // system that cannot sync a directory says so with EINVAL.
    if (fsync(r->dir) == 0 || errno == EINVAL) r->step = Replacement::REPLACED;
  } else if (written != nullptr) {
    *written = FileStamp{};
  }
  release(r);
  return r->step == Replacement::REPLACED;
}

void print_refusal(const Replacement &r) {
  if (r.refusal != nullptr) printf("%s %s and is not replaced\n", r.target.c_str(), r.refusal);
}

void print_replacement_failure(const Replacement &r) {
  switch (r.step) {
    case Replacement::WRITING: printf("cannot write file %s\n", r.target.c_str()); break;
    case Replacement::CHANGED_MEANWHILE:
      printf("%s changed while it was being saved and is not replaced\n", r.target.c_str());
      break;
    case Replacement::RENAMING: printf("cannot replace file %s\n", r.target.c_str()); break;
    case Replacement::SYNCING_DIRECTORY:
      printf("cannot sync the directory of file %s\n", r.target.c_str());
      break;
    case Replacement::REPLACED: break;
  }
}

bool close_checked(FILE *out) {
  bool ok = flushed(out) && synced(out, false, nullptr);
  return fclose(out) == 0 && ok;
}

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &saved_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &saved_, nullptr); }
