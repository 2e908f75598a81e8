// Permission bits and access ACLs of library files, through the system's
// ACL library.
#include "db/file_access.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace {

struct AclFree {
  void operator()(void *p) const { acl_free(p); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

const mode_t GROUP_BITS = 070;

// Whether err says that the file system keeps no ACLs.
bool keeps_no_acls(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// The ACL as text with numeric ids (no names to look up, none that another
// machine maps to other ids); "" when it cannot be put so.
std::string text_of(acl_t acl) {
  char *t = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS | TEXT_ABBREVIATE);
  if (t == nullptr) return "";
  std::string s = t;
  acl_free(t);
  return s;
}

// An entry's read, write and execute permissions as the three bits of a
// mode's class.
mode_t bits_of(acl_entry_t e) {
  acl_permset_t ps;
  if (acl_get_permset(e, &ps) != 0) return 0;
  return (acl_get_perm(ps, ACL_READ) == 1 ? 4 : 0) | (acl_get_perm(ps, ACL_WRITE) == 1 ? 2 : 0) |
         (acl_get_perm(ps, ACL_EXECUTE) == 1 ? 1 : 0);
}

void set_bits(acl_entry_t e, mode_t bits) {
  acl_permset_t ps;
  if (acl_get_permset(e, &ps) != 0) return;
  acl_clear_perms(ps);
  if (bits & 4) acl_add_perm(ps, ACL_READ);
  if (bits & 2) acl_add_perm(ps, ACL_WRITE);
  if (bits & 1) acl_add_perm(ps, ACL_EXECUTE);
  acl_set_permset(e, ps);
}

// Calls f(tag, entry) for every entry of acl.
template <class F>
void each_entry(acl_t acl, F f) {
  acl_entry_t e;
  for (int id = ACL_FIRST_ENTRY; acl_get_entry(acl, id, &e) == 1; id = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (acl_get_tag_type(e, &tag) == 0) f(tag, e);
  }
}

// The mode that acl shows (its group bits the mask), with the set-ID and
// sticky bits of mode.
mode_t mode_of(acl_t acl, mode_t mode) {
  mode_t perm = 0;
  if (acl_equiv_mode(acl, &perm) < 0) return mode & 07777;
  return (mode & 07000) | (perm & 0777);
}

// The mode that keeps of acl what the bits alone can hold: the owning
// group's own entry, bounded by the mask, for the group bits; the named
// entries are lost.
mode_t mode_without_named_entries(acl_t acl, mode_t mode) {
  mode_t group = 0, mask = 7;
  each_entry(acl, [&](acl_tag_t tag, acl_entry_t e) {
    if (tag == ACL_GROUP_OBJ) group = bits_of(e);
    if (tag == ACL_MASK) mask = bits_of(e);
  });
  return (mode_of(acl, mode) & ~GROUP_BITS) | (group & mask) << 3;
}

// The access of a file of that mode, whose ACL acl_extended_* told of
// (extended: 1 one beyond the mode, 0 none, -1 failed, errno saying why)
// and get() reads.
template <class Get>
FileAccess access_from(int extended, mode_t mode, Get get) {
  FileAccess a;
  a.mode = mode & 07777;
  if (extended == 0 || (extended < 0 && keeps_no_acls(errno))) return a;
  if (extended > 0) {
    Acl acl(get());
    if (acl) a.acl = text_of(acl.get());
  }
  if (a.acl.empty()) a.mode &= ~GROUP_BITS;  // there but not known: the mask must grant nothing
  return a;
}

}  // namespace

FileAccess access_of_open_file(int fd, mode_t mode) {
  return access_from(acl_extended_fd(fd), mode, [fd] { return acl_get_fd(fd); });
}

FileAccess access_of_entry(int dir, const std::string &name, const struct stat &st) {
  // A file the saver may write but not read is reached by a path handle and
  // its name in /proc, which an ACL call takes as the file itself.
  bool handle = false;
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fd = openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), handle = true;
  struct stat now;
  if (fd < 0 || fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    if (fd >= 0) close(fd);
    errno = EIO;  // another file is there now: what st's may hold is not known
    return access_from(-1, st.st_mode, [] { return acl_t{}; });
  }
  FileAccess a;
  if (handle) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    a = access_from(acl_extended_file(path.c_str()), st.st_mode,
                    [&path] { return acl_get_file(path.c_str(), ACL_TYPE_ACCESS); });
  } else {
    a = access_of_open_file(fd, st.st_mode);
  }
  close(fd);
  return a;
}

FileAccess without_group_rights(const FileAccess &a) {
  FileAccess out = a;
  Acl acl(a.acl.empty() ? nullptr : acl_from_text(a.acl.c_str()));
  if (!acl) {
    out.acl.clear();
    out.mode &= ~GROUP_BITS;
    return out;
  }
  mode_t named = 0;
  acl_entry_t mask = nullptr;
  each_entry(acl.get(), [&](acl_tag_t tag, acl_entry_t e) {
    if (tag == ACL_GROUP_OBJ) set_bits(e, 0);
    if (tag == ACL_USER || tag == ACL_GROUP) named |= bits_of(e);
    if (tag == ACL_MASK) mask = e;
  });
  if (mask != nullptr) set_bits(mask, bits_of(mask) & named);
  out.acl = text_of(acl.get());
  out.mode = mode_of(acl.get(), a.mode);
  if (out.acl.empty()) out.mode &= ~GROUP_BITS;
  return out;
}

bool give_access(int fd, const FileAccess &a) {
  mode_t mode = a.mode & 07777;
  if (!a.acl.empty()) {
    Acl acl(acl_from_text(a.acl.c_str()));
    if (!acl) return false;
    if (acl_set_fd(fd, acl.get()) == 0)
      mode = mode_of(acl.get(), a.mode);
    else if (keeps_no_acls(errno))
      mode = mode_without_named_entries(acl.get(), a.mode);
    else
      return false;
  } else if (int extended = acl_extended_fd(fd); extended > 0 || (extended < 0 && !keeps_no_acls(errno))) {
    Acl plain(acl_from_mode(mode));
    if (!plain || acl_set_fd(fd, plain.get()) != 0) return false;
  }
  return fchmod(fd, mode) == 0;
}
