// Who may read and write a library file, as a save reads it from the old
// file and gives it to the new one, where that is not plain: an ACL the
// file says it has but that cannot be read, another file at the name by the
// time it is opened, and a file system that keeps no ACLs. Where the ACL is
// not known, the group bits (its mask) must grant no one anything; where
// there can be none, the mode is the whole access and is kept.
#include <gtest/gtest.h>

#include "db/file_access.h"
#include "db/file_replace.h"
#include "tests/db/acl_test_util.h"
#include "tests/db/db_test_util.h"
#include "tests/support/failing_acl.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the file at path with the ACL acl (NULL: none beyond the mode),
// then the mode, whose group bits become the ACL's mask.
void make_file(const std::string &path, mode_t mode, const char *acl) {
  write_file(path, "cell\n");
  if (acl != nullptr) {
    ASSERT_TRUE(set_acl(path, ACL_TYPE_ACCESS, acl)) << acl;
  }
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  if (acl != nullptr) {
    ASSERT_EQ(acl_extended_file_nofollow(path.c_str()), 1) << "no ACL beyond the mode: " << acl;
  }
}

void expect_access(const FileAccess &a, mode_t mode, const char *acl) {
  EXPECT_EQ(a.mode, mode) << std::oct << "mode 0" << a.mode << ", expected 0" << mode;
  EXPECT_EQ(a.acl, normal_acl(acl));
}

// Reads of ACLs fail with err for the scope.
struct AclReadsFail {
  explicit AclReadsFail(int err) { acl_read_error = err; }
  ~AclReadsFail() { acl_read_error = 0; }
  AclReadsFail(const AclReadsFail &) = delete;
  AclReadsFail &operator=(const AclReadsFail &) = delete;
};

// Who reads the access, and how: from the open file; from the directory
// entry, as root, who may open any file; or from the entry as a saver who
// may write the file but not read it (nobody, in a child), for whom the
// module reaches the file by a path handle.
enum Reader { OPEN_FILE, ENTRY, ENTRY_WRITE_ONLY };

// Whether the user nobody and the group nogroup, whom the ACLs name, are
// there.
bool has_nobody() {
  return user_id("nobody") != static_cast<uid_t>(-1) && group_id("nogroup") != static_cast<gid_t>(-1);
}

// Whether the tests can read as nobody: only root can become another user.
bool can_read_as_nobody() { return geteuid() == 0 && has_nobody(); }

// Reads into *out, as `how` says, the access of the entry name of dir,
// which st describes; the child that reads as nobody prints it to log.
void read_access(Reader how, const std::string &dir, const std::string &name, const struct stat &st,
                 const std::string &log, FileAccess *out) {
  const std::string path = dir + "/" + name;
  if (how == OPEN_FILE) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    *out = access_of_open_file(fd, st.st_mode);
    close(fd);
    return;
  }
  // A directory that cannot be opened gives an access no row expects.
  const auto read_entry = [&] {
    const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const FileAccess a = d >= 0 ? access_of_entry(d, name, st) : FileAccess{07777, "no directory"};
    if (d >= 0) close(d);
    return a;
  };
  if (how == ENTRY) {
    *out = read_entry();
    return;
  }
  const uid_t nobody = user_id("nobody");
  const gid_t nogroup = group_id("nogroup");
  const int status = in_child(log, [&] { become(nobody, nogroup, {nogroup}); }, [&] {
    if (access(path.c_str(), R_OK) == 0 || access(path.c_str(), W_OK) != 0) return 2;
    const FileAccess a = read_entry();
    printf("%o %s\n", static_cast<unsigned>(a.mode), a.acl.c_str());
    return 0;
  });
  ASSERT_EQ(status, 0) << "2: nobody may read " << path << ", or may not write it";
  *out = FileAccess{};
  std::istringstream in(read_file(log));
  in >> std::oct >> out->mode >> out->acl;
}

// Files in a fresh directory that every user may enter, on a file system
// that keeps ACLs.
class AccessOfAFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!has_nobody()) GTEST_SKIP() << "the user nobody and the group nogroup are needed";
    ASSERT_EQ(chmod(lib_.path().c_str(), 0755), 0);
    const std::string probe = lib_ / "probe";
    write_file(probe, "");
    if (!set_acl(probe, ACL_TYPE_ACCESS, "u::rw-,g::r--,o::r--"))
      GTEST_SKIP() << "the file system of " << probe << " keeps no ACLs";
    remove(probe.c_str());
  }

  TempDir lib_;
};

// An ACL the file says it has but that cannot be read leaves the access
// with no ACL and no group bits: they are the mask over entries no one
// knows, and would hand the owning group (on the new file, which has no
// ACL) whatever the mask allowed any named entry. Read however the module
// reads it; a file without an ACL keeps its group bits.
TEST_F(AccessOfAFile, AnACLThatCannotBeReadGrantsTheGroupNothing) {
  struct Case {
    const char *what;
    Reader how;
    mode_t mode;  // once made: with an ACL, its group bits are the mask
    const char *acl;
    mode_t read_mode;
  };
  const Case cases[] = {
      {"a file shared with nobody, read open", OPEN_FILE, 0660, "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---", 0600},
      {"a file that runs as its group and other users may read, read at its entry", ENTRY, 02664,
       "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::r--", 02604},
      {"a file nobody may write but not read, read by nobody at its entry", ENTRY_WRITE_ONLY, 0660,
       "u::rw-,u:nobody:-w-,g::r--,m::rw-,o::---", 0600},
      {"a file without an ACL", OPEN_FILE, 0664, nullptr, 0664},
  };
  std::string not_run;  // rows that need root
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.how == ENTRY_WRITE_ONLY && !can_read_as_nobody()) {
      not_run += std::string("; ") + c.what;
      continue;
    }
    const std::string name = "cell" + std::to_string(n++) + ".dag";
    ASSERT_NO_FATAL_FAILURE(make_file(lib_ / name, c.mode, c.acl));
    struct stat st;
    ASSERT_EQ(lstat((lib_ / name).c_str(), &st), 0);
    FileAccess a;
    {
      AclReadsFail failing(EIO);
      ASSERT_NO_FATAL_FAILURE(read_access(c.how, lib_.path(), name, st, lib_ / "reader.log", &a));
    }
    expect_access(a, c.read_mode, nullptr);
  }
  if (!not_run.empty()) GTEST_SKIP() << "only root can read as nobody; not run" << not_run;
}

// The file looked at (st) is not the one at its name by the time the module
// opens it: another program moved it away and may have put another file
// there. What the file looked at held is not known, and the other file's
// access is not taken for it: no ACL, no group bits.
TEST_F(AccessOfAFile, AnotherFileAtTheNameIsNotTakenForTheOneLookedAt) {
  struct Case {
    const char *what;
    Reader how;
    mode_t mode;  // of the file looked at
    const char *acl;
    bool another;  // another file is put at the name, else none
    mode_t other_mode;
    const char *other_acl;
    mode_t read_mode;
  };
  const char *shared = "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---";
  const Case cases[] = {
      {"a file without an ACL, another with one in its place", ENTRY, 0640, nullptr, true, 0660,
       "u::rw-,u:nobody:rw-,g::rw-,m::rw-,o::---", 0600},
      {"a file with an ACL, another without one in its place", ENTRY, 0660, shared, true, 0666, nullptr, 0600},
      {"a file nobody may write but not read, another like it without an ACL in its place, read by nobody",
       ENTRY_WRITE_ONLY, 0660, "u::rw-,u:nobody:-w-,g::r--,m::rw-,o::---", true, 0662, nullptr, 0600},
      {"a file with an ACL, nothing in its place", ENTRY, 0660, shared, false, 0, nullptr, 0600},
  };
  std::string not_run;  // rows that need root
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.how == ENTRY_WRITE_ONLY && !can_read_as_nobody()) {
      not_run += std::string("; ") + c.what;
      continue;
    }
    const std::string name = "cell" + std::to_string(n++) + ".dag";
    ASSERT_NO_FATAL_FAILURE(make_file(lib_ / name, c.mode, c.acl));
    struct stat st;
    ASSERT_EQ(lstat((lib_ / name).c_str(), &st), 0);
    // Moved, not removed: the other file cannot get its inode.
    ASSERT_EQ(rename((lib_ / name).c_str(), (lib_ / name + ".moved").c_str()), 0);
    if (c.another) {
      ASSERT_NO_FATAL_FAILURE(make_file(lib_ / name, c.other_mode, c.other_acl));
    }
    FileAccess a;
    ASSERT_NO_FATAL_FAILURE(read_access(c.how, lib_.path(), name, st, lib_ / "reader.log", &a));
    expect_access(a, c.read_mode, nullptr);
  }
  if (!not_run.empty()) GTEST_SKIP() << "only root can read as nobody; not run" << not_run;
}

// A file system that keeps owners and modes but no ACLs (ramfs: its files
// live in memory and carry no extended attributes), mounted on a fresh
// directory and unmounted at the end. Only root may mount it.
class NoAclFileSystem {
 public:
  NoAclFileSystem() {
    if (mount("vorna-test", dir_.path().c_str(), "ramfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755") == 0)
      mounted_ = true;
    else
      why_not_ = std::string("cannot mount a file system without ACLs: ") + strerror(errno);
  }
  ~NoAclFileSystem() {
    // A file still open there would keep it busy: it goes once closed.
    if (mounted_ && umount2(dir_.path().c_str(), 0) != 0) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  NoAclFileSystem(const NoAclFileSystem &) = delete;
  NoAclFileSystem &operator=(const NoAclFileSystem &) = delete;

  bool mounted() const { return mounted_; }
  const std::string &why_not() const { return why_not_; }
  const std::string &path() const { return dir_.path(); }
  std::string operator/(const std::string &name) const { return dir_ / name; }

 private:
  TempDir dir_;  // removed after the unmount
  bool mounted_ = false;
  std::string why_not_;
};

class AccessWithoutACLs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!has_nobody()) GTEST_SKIP() << "the user nobody and the group nogroup are needed";
    if (!fs_.mounted()) GTEST_SKIP() << fs_.why_not();
    const std::string probe = fs_ / "probe";
    write_file(probe, "");
    errno = 0;
    ASSERT_FALSE(set_acl(probe, ACL_TYPE_ACCESS, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::---"))
        << fs_.path() << " keeps ACLs";
    ASSERT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << strerror(errno);
    remove(probe.c_str());
  }

  TempDir logs_;
  NoAclFileSystem fs_;
};

// Where the file system keeps no ACLs, the mode is all the access there
// is: read with its group bits, not taken for a mask over entries that are
// not known.
TEST_F(AccessWithoutACLs, TheModeIsReadWithItsGroupBits) {
  struct Case {
    const char *what;
    Reader how;
    mode_t mode;
  };
  const Case cases[] = {
      {"a file its group may read, read open", OPEN_FILE, 0640},
      {"a file that runs as its group, which may write it, read at its entry", ENTRY, 02664},
      {"a file nobody may write but not read, read by nobody at its entry", ENTRY_WRITE_ONLY, 0622},
  };
  std::string not_run;  // rows that need root
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.how == ENTRY_WRITE_ONLY && !can_read_as_nobody()) {
      not_run += std::string("; ") + c.what;
      continue;
    }
    const std::string name = "cell" + std::to_string(n++) + ".dag";
    ASSERT_NO_FATAL_FAILURE(make_file(fs_ / name, c.mode, nullptr));
    struct stat st;
    ASSERT_EQ(lstat((fs_ / name).c_str(), &st), 0);
    FileAccess a;
    ASSERT_NO_FATAL_FAILURE(read_access(c.how, fs_.path(), name, st, logs_ / "reader.log", &a));
    expect_access(a, c.mode, nullptr);
  }
  if (!not_run.empty()) GTEST_SKIP() << "only root can read as nobody; not run" << not_run;
}

// An ACL given to a file where it cannot be kept (a design saved onto
// another file system) becomes the mode alone: the named entries are lost,
// and the group bits are the owning group's own entry (bounded by the
// mask), never the mask, which may stand for a named entry's rights.
TEST_F(AccessWithoutACLs, AnACLIsGivenAsTheModeOfTheOwningGroupsEntry) {
  struct Case {
    const char *what;
    mode_t mode;  // with an ACL, its group bits are the mask
    const char *acl;
    mode_t given_mode;
  };
  const Case cases[] = {
      {"the mask lets a named user write, the owning group may read", 0660, "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---",
       0640},
      {"a named group may write, the owning group nothing, other users read", 0664,
       "u::rw-,g::---,g:nogroup:rw-,m::rw-,o::r--", 0604},
      {"the owning group's entry grants more than the mask", 0640, "u::rw-,u:nobody:r--,g::rw-,m::r--,o::---", 0640},
      {"a program that runs as its group, shared with nobody", 02770, "u::rwx,u:nobody:rwx,g::r-x,m::rwx,o::---",
       02750},
      {"no ACL beyond the mode", 0664, nullptr, 0664},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = fs_ / ("new" + std::to_string(n++));
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_TRUE(give_access(fd, FileAccess{c.mode, normal_acl(c.acl)}));
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 07777, c.given_mode) << std::oct << "mode 0" << (st.st_mode & 07777);
  }
}

// A save on a file system without ACLs keeps the file's mode, owner and
// group: its group keeps what it may do.
TEST_F(AccessWithoutACLs, ASaveKeepsTheModeOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  struct Case {
    const char *what;
    const char *owner;  // root, in the group root, or nobody, in nogroup
    mode_t mode;
  };
  const Case cases[] = {
      {"root's file that its group may read", "root", 0640},
      {"another user's file that runs as its group, which may write it", "nobody", 02660},
      {"root's file that every user may read", "root", 0644},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = fs_ / ("cell" + std::to_string(n++) + ".dag");
    const uid_t uid = user_id(c.owner);
    const gid_t gid = uid == 0 ? 0 : group_id("nogroup");
    ASSERT_NE(uid, static_cast<uid_t>(-1)) << c.owner;
    write_file(path, "old\n");
    ASSERT_EQ(chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    {
      Replacement r;
      ASSERT_TRUE(open_replacement(path, &r));
      fputs("new\n", r.out);
      ASSERT_TRUE(finish_replacement(&r)) << "step " << r.step;
    }
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << "mode 0" << (st.st_mode & 07777);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(read_file(path), "new\n");
  }
}

}  // namespace
