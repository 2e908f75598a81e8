// Permission bits and access ACLs of library files, through the system's
// ACL library.
#include "db/file_access.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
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

namespace {

// The classes of a file's access as the kernel checks them: the owner, the
// named users, the owning group and the named groups (each bounded by the
// mask, where there is one), the others. A file without an ACL has the
// three classes of its mode and no mask. Where the mask grants nothing,
// the kernel checks the mode alone: the named entries then count for
// nothing, and their people fall into the owning group or the others.
struct NamedEntry {
  bool user;  // a named user, else a named group
  id_t id;
  mode_t perm;
};
struct Classes {
  mode_t owner = 0, group = 0, other = 0;
  bool has_mask = false;
  mode_t mask = 7;
  std::vector<NamedEntry> named;
  bool named_checked() const { return !has_mask || mask != 0; }
};

Classes classes_of_mode(mode_t mode) {
  Classes c;
  c.owner = mode >> 6 & 7, c.group = mode >> 3 & 7, c.other = mode & 7;
  return c;
}

// The classes of acl; false when an entry cannot be read.
bool classes_of_acl(acl_t acl, Classes *c) {
  bool ok = true;
  each_entry(acl, [&](acl_tag_t tag, acl_entry_t e) {
    const mode_t perm = bits_of(e);
    switch (tag) {
      case ACL_USER_OBJ: c->owner = perm; break;
      case ACL_GROUP_OBJ: c->group = perm; break;
      case ACL_OTHER: c->other = perm; break;
      case ACL_MASK: c->has_mask = true, c->mask = perm; break;
      case ACL_USER:
      case ACL_GROUP: {
        const void *q = acl_get_qualifier(e);
        if (q == nullptr) {
          ok = false;
          break;
        }
        const id_t id = tag == ACL_USER ? *static_cast<const uid_t *>(q) : *static_cast<const gid_t *>(q);
        acl_free(const_cast<void *>(q));
        c->named.push_back({tag == ACL_USER, id, perm});
        break;
      }
      default: ok = false;
    }
  });
  return ok;
}

// The rights of a class bounded by the mask.
mode_t masked(const Classes &c, mode_t perm) { return perm & (c.has_mask ? c.mask : 7); }

bool in_groups(const std::vector<gid_t> &groups, id_t gid) {
  for (gid_t g : groups)
    if (g == gid) return true;
  return false;
}

// What a user (uid, in groups) may do with a file of these classes that
// owner owns: the rights of each kind the kernel grants them alone.
mode_t rights_of(const Classes &c, const FileOwner &owner, uid_t uid, const std::vector<gid_t> &groups) {
  if (uid == owner.uid) return c.owner;
  const std::vector<NamedEntry> none;
  const std::vector<NamedEntry> &named = c.named_checked() ? c.named : none;
  for (const NamedEntry &n : named)
    if (n.user && n.id == uid) return masked(c, n.perm);
  bool in_a_group = false;
  mode_t r = 0;
  if (in_groups(groups, owner.gid)) in_a_group = true, r |= masked(c, c.group);
  for (const NamedEntry &n : named)
    if (!n.user && in_groups(groups, n.id)) in_a_group = true, r |= masked(c, n.perm);
  return in_a_group ? r : c.other;
}

// perm, an entry under the mask, cut down to bound where what it grants
// goes beyond it; *changed is set then.
mode_t bounded(const Classes &c, mode_t perm, mode_t bound, bool *changed) {
  if ((masked(c, perm) & ~bound) == 0) return perm;
  *changed = true;
  return perm & bound;
}

// The text of an entry's rights, as "rw-".
std::string perm_text(mode_t perm) {
  return std::string(perm & 4 ? "r" : "-") + (perm & 2 ? "w" : "-") + (perm & 1 ? "x" : "-");
}

// The access ACL of c as text; "" when it cannot be made.
std::string acl_text_of(const Classes &c) {
  std::string t = "u::" + perm_text(c.owner);
  for (const NamedEntry &n : c.named)
    if (n.user) t += ",u:" + std::to_string(n.id) + ":" + perm_text(n.perm);
  t += ",g::" + perm_text(c.group);
  for (const NamedEntry &n : c.named)
    if (!n.user) t += ",g:" + std::to_string(n.id) + ":" + perm_text(n.perm);
  if (c.has_mask) t += ",m::" + perm_text(c.mask);
  t += ",o::" + perm_text(c.other);
  Acl acl(acl_from_text(t.c_str()));
  return acl && acl_valid(acl.get()) == 0 ? text_of(acl.get()) : "";
}

}  // namespace

FileAccess access_for_new_owner(const FileAccess &a, const FileOwner &was, const FileOwner &now,
                                const std::vector<gid_t> &saver_groups) {
  const bool owner_kept = now.uid == was.uid, group_kept = now.gid == was.gid;
  if (owner_kept && group_kept) return a;
  // An ACL not known, or not to be made again: only what the owner and the
  // others had is sure.
  auto as_unknown = [&] { return access_for_new_owner(FileAccess{a.mode & ~GROUP_BITS, ""}, was, now, saver_groups); };
  Classes c = classes_of_mode(a.mode);
  if (!a.acl.empty()) {
    Acl acl(acl_from_text(a.acl.c_str()));
    if (!acl || !classes_of_acl(acl.get(), &c)) return as_unknown();
  }
  Classes n = c;
  bool masked_changed = false;
  // Whichever class the old owner now falls into grants no more than the
  // owner's bits did; a named entry of theirs takes them, if there is one.
  bool owner_named = false;
  for (const NamedEntry &e : c.named) owner_named |= c.named_checked() && e.user && e.id == was.uid;
  const mode_t owner_bound = owner_kept || owner_named ? 7 : c.owner;
  if (!owner_kept) n.owner = c.owner | rights_of(c, was, now.uid, saver_groups);
  for (NamedEntry &e : n.named) {
    if (e.user && e.id == now.uid) continue;  // the saver, whose entry the owner's now hides
    const mode_t bound = e.user ? (!owner_kept && e.id == was.uid ? c.owner : 7) : owner_bound;
    e.perm = bounded(c, e.perm, bound, &masked_changed);
  }
  // A new group is one the old file never had: it is given nothing. Its
  // old members now count among the others, who get no more than they did.
  if (group_kept) {
    n.group = bounded(c, c.group, owner_bound, &masked_changed);
  } else {
    masked_changed |= n.group != 0;
    n.group = 0;
  }
  n.other = c.other & owner_bound & (group_kept ? 7 : masked(c, c.group));
  // A mask cut down to nothing would have the kernel pass over the named
  // entries, and their people, shut out by them, fall among the others.
  if (n.has_mask && masked_changed) {
    mode_t needed = n.group;
    for (const NamedEntry &e : n.named) needed |= e.perm;
    if ((n.mask & needed) != 0) n.mask &= needed;
  }
  FileAccess out;
  if (a.acl.empty()) {
    out.mode = (a.mode & 07000) | n.owner << 6 | n.group << 3 | n.other;
    return out;
  }
  out.acl = acl_text_of(n);
  if (out.acl.empty()) return as_unknown();
  out.mode = (a.mode & 07000) | n.owner << 6 | (n.has_mask ? n.mask : n.group) << 3 | n.other;
  return out;
}

std::vector<gid_t> groups_of_process() {
  std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)) + 1);
  const int n = getgroups(static_cast<int>(groups.size() - 1), groups.data() + 1);
  groups.resize(static_cast<size_t>(std::max(n, 0)) + 1);
  groups[0] = getegid();
  return groups;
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
