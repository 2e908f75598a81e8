// A library shared by a group and by other users of one machine, as its
// designers meet it: a save makes a new file that keeps the old one's
// owner and group wherever the saver may give them, its mode (set-ID bits
// included) and its access ACL, and lets no one read or write it who could
// not before; a file without any write permission bit is never replaced
// (root's save included), and the copy of a design that misses the library
// is the saver's alone. The files of other users are made, and the saves
// made as those users, only where the tests run as root.
#include <gtest/gtest.h>

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"
#include "db/store_cell.h"
#include "edit/schematic_file.h"
#include "tests/db/acl_test_util.h"
#include "tests/db/db_test_util.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Who saves: root, or the user nobody, in its group nogroup and, as a
// member, in staff too, or in nogroup alone.
enum Saver { ROOT, MEMBER, OUTSIDER };

struct Owner {
  uid_t uid;
  gid_t gid;
};

// The owners and groups the tables name.
enum Ownership { ROOT_ROOT, ROOT_STAFF, NOBODY_NOGROUP, NOBODY_STAFF, BIN_ADM };

// What stands at a path: owner, group and permission bits.
struct Entry {
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  mode_t mode = 0;
  ino_t ino = 0;
  bool regular = false;
};
Entry entry_at(const std::string &path) {
  Entry e;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return e;
  e.uid = st.st_uid, e.gid = st.st_gid, e.mode = st.st_mode & 07777, e.ino = st.st_ino;
  e.regular = S_ISREG(st.st_mode);
  return e;
}

// Users of the machine with the groups they are in, who ask what they may
// do with a file: read it, write it, both or neither.
struct Probe {
  const char *who, *user, *group;
};
const Probe probes[] = {
    {"bin in adm", "bin", "adm"},           {"nobody in nogroup", "nobody", "nogroup"},
    {"daemon in nogroup", "daemon", "nogroup"}, {"daemon in adm", "daemon", "adm"},
    {"daemon in staff", "daemon", "staff"}, {"daemon in daemon", "daemon", "daemon"},
};

// One save of buf.dag and what it must leave: the directory and the file
// as they stand before it (an ACL as text, added where not NULL: a default
// one on the directory, an access one on the file), what another program
// does between the read and the save, and the owner, group, mode and ACL
// of the file saved (NULL: none beyond the mode).
struct SaveCase {
  const char *what;
  Saver saver;
  Ownership dir;
  mode_t dir_mode;
  Ownership file;
  mode_t file_mode;
  Ownership saved;
  mode_t saved_mode;
  const char *file_acl = nullptr;
  const char *saved_acl = nullptr;
  const char *dir_default_acl = nullptr;
  void (*meanwhile)(const std::string &dags) = nullptr;
};

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make the files of other users and save as them";
    nobody_ = user_id("nobody"), nogroup_ = group_id("nogroup"), staff_ = group_id("staff");
    for (const Probe &p : probes)
      if (user_id(p.user) == static_cast<uid_t>(-1) || group_id(p.group) == static_cast<gid_t>(-1))
        GTEST_SKIP() << "the users and groups of the probes are needed: " << p.who;
    chmod(lib_.path().c_str(), 0755);
    fs::copy(VORNA_EXAMPLES_DIR "/dags", dags());
    fs::copy(VORNA_EXAMPLES_DIR "/cells", lib_ / "cells");
    buf_text_ = read_file(buf());
  }
  void TearDown() override { free_library_tables(); }

  std::string dags() const { return lib_ / "dags"; }
  std::string buf() const { return lib_ / "dags/buf.dag"; }
  Owner owner(Saver s) const { return ids(s == ROOT ? ROOT_ROOT : NOBODY_NOGROUP); }
  Owner ids(Ownership o) const {
    switch (o) {
      case ROOT_ROOT: return {0, 0};
      case ROOT_STAFF: return {0, staff_};
      case NOBODY_NOGROUP: return {nobody_, nogroup_};
      case NOBODY_STAFF: return {nobody_, staff_};
      case BIN_ADM: return {user_id("bin"), group_id("adm")};
    }
    return {0, 0};
  }

  // Reads buf as one schematic to edit and saves it, as `who`, in a child;
  // between the two, `meanwhile` changes the library as another program
  // would. The child's status: 0 saved, 1 not saved (after the writer's
  // lines, which *printed gets), 2 not read.
  int read_and_save(Saver who, const std::function<void()> &meanwhile, std::string *printed) {
    const std::string log = lib_ / "child.log";
    std::vector<gid_t> groups{who == ROOT ? 0 : nogroup_};
    if (who == MEMBER) groups.push_back(staff_);
    const Owner o = owner(who);
    int status = in_child(log, [&] {
      become(o.uid, o.gid, groups);
      umask(022);
    }, [&] {
      SchematicFile origin;
      Treenode *cell = read_schematic_to_edit("buf", &origin);
      if (cell == nullptr) return 2;
      if (meanwhile) meanwhile();
      return save_schematic(cell, &origin) == 1 ? 0 : 1;
    });
    *printed = read_file(log);
    remove(log.c_str());
    return status;
  }

  // What each probe may do with the file at path, as the system answers
  // them: 4 read, 2 write.
  std::vector<int> rights(const std::string &path) {
    std::vector<int> r;
    for (const Probe &p : probes) {
      const uid_t uid = user_id(p.user);
      const gid_t gid = group_id(p.group);
      r.push_back(in_child(lib_ / "probe.log", [&] { become(uid, gid, {gid}); }, [&] {
        return (access(path.c_str(), R_OK) == 0 ? 4 : 0) | (access(path.c_str(), W_OK) == 0 ? 2 : 0);
      }));
    }
    return r;
  }

  // Makes buf.dag and its directory as c says, saves it as c.saver, and
  // checks the file saved: owner, group, mode, ACL, bytes, and that no
  // probe but the saver (whose file it now is) may read or write it where
  // it could not before; after root's save, which keeps owner and group,
  // every probe may do just what it could.
  void save_case(const SaveCase &c) {
    SCOPED_TRACE(c.what);
    fs::remove(buf());
    write_file(buf(), buf_text_);
    ASSERT_EQ(chown(dags().c_str(), ids(c.dir).uid, ids(c.dir).gid), 0);
    ASSERT_EQ(chmod(dags().c_str(), c.dir_mode), 0);
    acl_delete_def_file(dags().c_str());  // the row before may have left one
    if (c.dir_default_acl != nullptr) {
      ASSERT_TRUE(set_acl(dags(), ACL_TYPE_DEFAULT, c.dir_default_acl));
    }
    ASSERT_EQ(chown(buf().c_str(), ids(c.file).uid, ids(c.file).gid), 0);
    ASSERT_EQ(chmod(buf().c_str(), c.file_mode), 0);
    if (c.file_acl != nullptr) {
      ASSERT_TRUE(set_acl(buf(), ACL_TYPE_ACCESS, c.file_acl));
    }
    const std::vector<int> before = rights(buf());
    const std::string acl_before = acl_of(buf());
    const std::string and2_text = read_file(dags() + "/and2.dag");

    std::string printed;
    const std::string d = dags();
    ASSERT_EQ(read_and_save(c.saver, c.meanwhile ? std::function<void()>([&] { c.meanwhile(d); }) : nullptr,
                            &printed),
              0)
        << printed;
    Entry e = entry_at(buf());
    EXPECT_TRUE(e.regular);
    EXPECT_EQ(e.uid, ids(c.saved).uid);
    EXPECT_EQ(e.gid, ids(c.saved).gid);
    EXPECT_EQ(e.mode, c.saved_mode) << std::oct << e.mode;
    EXPECT_EQ(acl_of(buf()), c.saved_acl != nullptr ? normal_acl(c.saved_acl) : "");
    EXPECT_EQ(read_file(buf()), buf_text_);
    EXPECT_EQ(read_file(dags() + "/and2.dag"), and2_text);
    if (c.saver == ROOT) {
      EXPECT_EQ(acl_of(buf()), acl_before);
    }
    const std::vector<int> after = rights(buf());
    for (size_t i = 0; i < after.size(); i++) {
      SCOPED_TRACE(probes[i].who);
      if (c.saver == ROOT) {
        EXPECT_EQ(after[i], before[i]);
      } else if (user_id(probes[i].user) != owner(c.saver).uid) {
        EXPECT_EQ(after[i] & ~before[i], 0) << "may now do " << (after[i] & ~before[i]) << " (4 read, 2 write)";
      }
    }
  }

  TempDir lib_;
  EnvVar dagdir_{"DAGDIR", lib_ / "dags"};
  EnvVar celldir_{"CELLDIR", lib_ / "cells"};
  uid_t nobody_ = 0;
  gid_t nogroup_ = 0, staff_ = 0;
  std::string buf_text_;
};

// A save makes a new file: it takes the old one's owner and group where
// the saver may give them (root both, a member of the file's group that
// group), and its mode, set-ID bits included, whoever saves. Where the file
// went since the read, the file read decides. What the saver cannot give,
// the file takes from the saver, and the rights of a group it cannot keep
// are not handed on to the saver's group.
TEST_F(SharedLibrary, ASaveKeepsTheOwnerAndGroupWhereTheSaverMayGiveThem) {
  const SaveCase cases[] = {
      {"a member of the group saves the group's file", MEMBER, ROOT_STAFF, 0775, ROOT_STAFF, 0664, NOBODY_STAFF,
       0664},
      {"root saves another user's private file", ROOT, ROOT_STAFF, 0775, NOBODY_NOGROUP, 0660, NOBODY_NOGROUP, 0660},
      {"its owner saves it, in a group they are not in", OUTSIDER, NOBODY_NOGROUP, 0755, NOBODY_STAFF, 0660,
       NOBODY_NOGROUP, 0600},
      {"anyone saves a file that every user may write, in a group they are not in", OUTSIDER, ROOT_ROOT, 0777,
       ROOT_STAFF, 0666, NOBODY_NOGROUP, 0606},
      {"a member saves a file that its group's members run as the group", MEMBER, ROOT_STAFF, 0775, ROOT_STAFF, 02775,
       NOBODY_STAFF, 02775},
      {"its owner saves a file that runs as its owner", OUTSIDER, NOBODY_NOGROUP, 0755, NOBODY_NOGROUP, 04755,
       NOBODY_NOGROUP, 04755},
      {"root saves another user's file that runs as its owner and group", ROOT, ROOT_STAFF, 0775, NOBODY_STAFF, 06775,
       NOBODY_STAFF, 06775},
      {"anyone saves a file that runs as its group, where the directory passes another group on", OUTSIDER,
       ROOT_STAFF, 02777, BIN_ADM, 02666, NOBODY_STAFF, 0606},
      {"root saves it after another program removed it", ROOT, ROOT_ROOT, 0755, NOBODY_NOGROUP, 0640, NOBODY_NOGROUP,
       0640, nullptr, nullptr, nullptr, [](const std::string &d) { fs::remove(d + "/buf.dag"); }},
      {"root saves it after another program put a link in its place", ROOT, ROOT_ROOT, 0755, NOBODY_NOGROUP, 0640,
       NOBODY_NOGROUP, 0640, nullptr, nullptr, nullptr,
       [](const std::string &d) { fs::remove(d + "/buf.dag"), fs::create_symlink("and2.dag", d + "/buf.dag"); }},
  };
  for (const SaveCase &c : cases) save_case(c);
}

// A file shared with one more user by an access ACL keeps it: root's save
// leaves who may read and write it as it was; where the saver cannot keep
// the group, the owning group's entry goes and the mask bounds no more than
// the named entries need. A file that had no ACL gets none, not even the
// one its directory's default would hand a new file. Skipped where the
// file system keeps no ACLs.
TEST_F(SharedLibrary, ASaveKeepsTheAccessACLAndHandsNoGroupRightsOn) {
  if (!set_acl(buf(), ACL_TYPE_ACCESS, "u::rw-,g::r--,o::r--"))
    GTEST_SKIP() << "the file system of " << buf() << " keeps no ACLs";
  const char *shared = "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---";
  const SaveCase cases[] = {
      {"root saves a file shared with nobody", ROOT, ROOT_ROOT, 0755, BIN_ADM, 0640, BIN_ADM, 0660, shared, shared},
      {"nobody, outside its group, saves a file shared with nobody", OUTSIDER, ROOT_ROOT, 0777, BIN_ADM, 0640,
       NOBODY_NOGROUP, 0660, shared, "u::rw-,u:nobody:rw-,g::---,m::rw-,o::---"},
      {"anyone saves a file that every user may write and one more may read", OUTSIDER, ROOT_ROOT, 0777, BIN_ADM,
       0646, NOBODY_NOGROUP, 0646, "u::rw-,u:daemon:r--,g::rw-,m::rw-,o::rw-",
       "u::rw-,u:daemon:r--,g::---,m::r--,o::rw-"},
      {"root saves a file shared with nobody after another program removed it", ROOT, ROOT_ROOT, 0755, BIN_ADM, 0640,
       BIN_ADM, 0660, shared, shared, nullptr, [](const std::string &d) { fs::remove(d + "/buf.dag"); }},
      {"root saves a file without an ACL, whose directory hands new files one", ROOT, ROOT_ROOT, 0755, BIN_ADM, 0640,
       BIN_ADM, 0640, nullptr, nullptr, "u::rwx,u:daemon:rw-,g::r-x,m::rwx,o::r-x"},
  };
  for (const SaveCase &c : cases) save_case(c);
}

// A new cell's file, saved under a new name or stored, gets just what any
// new file made in its directory gets: the permissions under the umask,
// or, where the directory has a default ACL, that ACL (the umask then does
// not count), and the group the directory passes on. Compared with a file
// the test makes there under the same umask.
TEST_F(SharedLibrary, ANewCellGetsWhatAnyNewFileInItsDirectoryGets) {
  if (!set_acl(buf(), ACL_TYPE_ACCESS, "u::rw-,g::r--,o::r--"))
    GTEST_SKIP() << "the file system of " << buf() << " keeps no ACLs";
  struct Case {
    const char *what;
    mode_t umask;
    const char *default_acl;  // NULL: none
    bool passes_group;        // the directory is set-group-ID, of staff
  };
  const char *shared = "u::rw-,u:daemon:rw-,g::r--,m::rw-,o::r--";
  const Case cases[] = {
      {"umask 022", 022, nullptr, false},
      {"umask 077", 077, nullptr, false},
      {"umask 022, a default ACL naming daemon", 022, shared, false},
      {"umask 077, a default ACL naming daemon", 077, shared, false},
      {"umask 022, a directory that passes its group on", 022, nullptr, true},
      {"umask 077, a default ACL and a directory that passes its group on", 077, shared, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chown(dags().c_str(), 0, c.passes_group ? staff_ : 0), 0);
    ASSERT_EQ(chmod(dags().c_str(), c.passes_group ? 02755 : 0755), 0);
    acl_delete_def_file(dags().c_str());
    if (c.default_acl != nullptr) {
      ASSERT_TRUE(set_acl(dags(), ACL_TYPE_DEFAULT, c.default_acl));
    }
    const mode_t saved_mask = umask(c.umask);
    const std::string any = dags() + "/any_new_file";
    const int fd = open(any.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    close(fd);
    SchematicFile origin;
    Treenode *cell = nullptr;
    stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
    ASSERT_NE(cell, nullptr);
    std::snprintf(cell->name, sizeof cell->name, "saved_as");
    stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 1); });
    free_dag(cell);
    Treenode *fresh = create_schematic("stored");
    stdout_of([&] { EXPECT_EQ(store_dag(fresh), 1); });
    free_dag(fresh);
    umask(saved_mask);
    const Entry expected = entry_at(any);
    for (const char *name : {"saved_as", "stored"}) {
      SCOPED_TRACE(name);
      const std::string path = dags() + "/" + name + ".dag";
      const Entry e = entry_at(path);
      EXPECT_EQ(e.uid, expected.uid);
      EXPECT_EQ(e.gid, expected.gid);
      EXPECT_EQ(e.mode, expected.mode) << std::oct << e.mode << " where a new file gets " << expected.mode;
      EXPECT_EQ(acl_of(path), acl_of(any));
      remove(path.c_str());
    }
    remove(any.c_str());
    free_library_tables();
  }
}

// A program that stores a cell may write a file it may not read: the ACL
// of that file is kept all the same (where it could not be read, the
// owning group's rights would go, and the mask with them).
TEST_F(SharedLibrary, AFileTheSaverMayWriteButNotReadKeepsItsACL) {
  if (!set_acl(buf(), ACL_TYPE_ACCESS, "u::rw-,g::r--,o::r--"))
    GTEST_SKIP() << "the file system of " << buf() << " keeps no ACLs";
  ASSERT_EQ(chmod(dags().c_str(), 0777), 0);
  ASSERT_EQ(chown(buf().c_str(), ids(BIN_ADM).uid, ids(BIN_ADM).gid), 0);
  ASSERT_TRUE(set_acl(buf(), ACL_TYPE_ACCESS, "u::rw-,u:nobody:-w-,g::r--,m::rw-,o::---"));
  const Owner o = owner(OUTSIDER);
  const std::string path = buf();
  const int status = in_child(lib_ / "child.log", [&] { become(o.uid, o.gid, {o.gid}); }, [&path] {
    if (access(path.c_str(), R_OK) == 0 || access(path.c_str(), W_OK) != 0) return 2;
    Treenode *cell = create_schematic("buf");
    return store_dag(cell) == 1 ? 0 : 1;
  });
  ASSERT_EQ(status, 0) << read_file(lib_ / "child.log");
  EXPECT_EQ(acl_of(buf()), normal_acl("u::rw-,u:nobody:-w-,g::---,m::-w-,o::---"));
  EXPECT_EQ(entry_at(buf()).mode, 0620u);
}

// A file without any write permission bit is the designer's protection:
// no save replaces it, root's neither. The design is not saved (its mark
// stays), and its copy goes to the temporary directory, readable and
// writable by the saver alone. A write bit of any class lets root save.
TEST_F(SharedLibrary, AFileWithoutAWritePermissionBitIsNeverReplaced) {
  struct Case {
    const char *what;
    Saver saver;
    bool nobody_owns;  // the directory and the file, else root does
    mode_t file_mode;
    bool replaced;
  };
  const Case cases[] = {
      {"root, its own read-only file", ROOT, false, 0444, false},
      {"root, another user's file readable by its owner alone", ROOT, true, 0400, false},
      {"its owner, a read-only file", OUTSIDER, true, 0444, false},
      {"root, a file that only its group may write", ROOT, true, 0464, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Owner o = ids(c.nobody_owns ? NOBODY_NOGROUP : ROOT_ROOT);
    fs::remove(buf());
    write_file(buf(), buf_text_);
    ASSERT_EQ(chown(dags().c_str(), o.uid, o.gid), 0);
    ASSERT_EQ(chmod(dags().c_str(), 0755), 0);
    ASSERT_EQ(chown(buf().c_str(), o.uid, o.gid), 0);
    ASSERT_EQ(chmod(buf().c_str(), c.file_mode), 0);
    const Entry before = entry_at(buf());
    std::string printed;
    ASSERT_EQ(read_and_save(c.saver, nullptr, &printed), c.replaced ? 0 : 1) << printed;
    const Entry after = entry_at(buf());
    EXPECT_EQ(after.mode, c.file_mode);
    EXPECT_EQ(read_file(buf()), buf_text_);
    if (c.replaced) {
      EXPECT_NE(after.ino, before.ino);
      continue;
    }
    EXPECT_EQ(after.ino, before.ino);
    const std::string copy = fallback_path(printed);
    ASSERT_NE(copy, "") << printed;
    Entry kept = entry_at(copy);
    EXPECT_TRUE(kept.regular) << copy;
    EXPECT_EQ(kept.uid, owner(c.saver).uid) << copy;
    EXPECT_EQ(kept.mode, 0600u) << copy;
    EXPECT_EQ(read_file(copy), buf_text_);
    remove(copy.c_str());
  }
}

// In a directory whose sticky bit keeps each user's files their own, a
// save may write another user's file yet not rename over it: it says that
// the file could not be replaced, leaves it and the directory as they
// were, and makes no copy (the library took the new file, the rename could
// not put it in place).
TEST_F(SharedLibrary, ARenameRefusedSaysTheFileCouldNotBeReplaced) {
  ASSERT_EQ(chown(dags().c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(dags().c_str(), 01777), 0);
  ASSERT_EQ(chown(buf().c_str(), 0, staff_), 0);
  ASSERT_EQ(chmod(buf().c_str(), 0666), 0);
  const Entry before = entry_at(buf());
  const std::vector<std::string> names = dir_entries(dags());
  std::string printed;
  ASSERT_EQ(read_and_save(OUTSIDER, nullptr, &printed), 1) << printed;
  EXPECT_EQ(printed, "cannot replace file " + buf() + "\n");
  EXPECT_EQ(entry_at(buf()).ino, before.ino);
  EXPECT_EQ(read_file(buf()), buf_text_);
  EXPECT_EQ(dir_entries(dags()), names);
}

// The temporary directory is every user's: the copy of a design that
// misses the library is made readable and writable by the saver alone,
// under the cell's name and under the unique name taken when that one is
// there already. Needs no other user.
TEST(FallbackCopy, IsReadableAndWritableByTheSaverAlone) {
  free_library_tables();
  TempDir lib;
  EnvVar dagdir("DAGDIR", lib / "no such dir");
  EnvVar celldir("CELLDIR", lib.path());
  const std::string name = "vorna_private_" + std::to_string(getpid());
  const mode_t mask = umask(022);
  std::vector<std::string> copies;
  for (int round = 0; round < 2; ++round) {
    Treenode *cell = create_schematic(name.c_str());
    SchematicFile origin;
    std::string printed = stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 0); });
    free_dag(cell);
    copies.push_back(fallback_path(printed));
    ASSERT_NE(copies.back(), "") << printed;
  }
  umask(mask);
  EXPECT_EQ(copies[0], "/tmp/" + name + ".dag");
  EXPECT_NE(copies[1], copies[0]);
  for (const std::string &copy : copies) {
    EXPECT_EQ(entry_at(copy).mode, 0600u) << copy;
    remove(copy.c_str());
  }
  free_library_tables();
}

}  // namespace
