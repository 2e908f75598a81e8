// A library shared by a group and by other users of one machine, as its
// designers meet it: a save makes a new file that keeps the old one's
// owner and group wherever the saver may give them, a file without any
// write permission bit is never replaced (root's save included), and the
// copy of a design that misses the library is the saver's alone. The
// files of other users are made, and the saves made as those users, only
// where the tests run as root.
#include <gtest/gtest.h>

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/records.h"
#include "edit/schematic_file.h"
#include "tests/db/db_test_util.h"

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
enum Ownership { ROOT_ROOT, ROOT_STAFF, NOBODY_NOGROUP, NOBODY_STAFF };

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

// The path the writer printed after "writing to ", or "".
std::string fallback_path(const std::string &printed) {
  size_t at = printed.find("writing to ");
  if (at == std::string::npos) return "";
  at += 11;
  return printed.substr(at, printed.find('\n', at) - at);
}

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make the files of other users and save as them";
    nobody_ = user_id("nobody"), nogroup_ = group_id("nogroup"), staff_ = group_id("staff");
    if (nobody_ == static_cast<uid_t>(-1) || nogroup_ == static_cast<gid_t>(-1) ||
        staff_ == static_cast<gid_t>(-1))
      GTEST_SKIP() << "the user nobody and the groups nogroup and staff are needed";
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
    return Owner{o == ROOT_ROOT || o == ROOT_STAFF ? 0 : nobody_,
                 o == ROOT_ROOT ? 0 : o == NOBODY_NOGROUP ? nogroup_ : staff_};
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

  TempDir lib_;
  EnvVar dagdir_{"DAGDIR", lib_ / "dags"};
  EnvVar celldir_{"CELLDIR", lib_ / "cells"};
  uid_t nobody_ = 0;
  gid_t nogroup_ = 0, staff_ = 0;
  std::string buf_text_;
};

// A save makes a new file: it takes the old one's owner and group where
// the saver may give them (root both, a member of the file's group that
// group), and its permissions. Where the file went since the read, the file
// read decides. What the saver cannot give, the file takes from the saver.
TEST_F(SharedLibrary, ASaveKeepsTheOwnerAndGroupWhereTheSaverMayGiveThem) {
  struct Case {
    const char *what;
    Saver saver;
    Ownership dir;
    mode_t dir_mode;
    Ownership file;
    mode_t file_mode;
    void (*meanwhile)(const std::string &dags);
    Ownership saved;
  };
  const Case cases[] = {
      {"a member of the group saves the group's file", MEMBER, ROOT_STAFF, 0775, ROOT_STAFF, 0664, nullptr,
       NOBODY_STAFF},
      {"root saves another user's private file", ROOT, ROOT_STAFF, 0775, NOBODY_NOGROUP, 0660, nullptr,
       NOBODY_NOGROUP},
      {"its owner saves it, in a group they are not in", OUTSIDER, NOBODY_NOGROUP, 0755, NOBODY_STAFF, 0664, nullptr,
       NOBODY_NOGROUP},
      {"root saves it after another program removed it", ROOT, ROOT_ROOT, 0755, NOBODY_NOGROUP, 0640,
       [](const std::string &d) { fs::remove(d + "/buf.dag"); }, NOBODY_NOGROUP},
      {"root saves it after another program put a link in its place", ROOT, ROOT_ROOT, 0755, NOBODY_NOGROUP, 0640,
       [](const std::string &d) { fs::remove(d + "/buf.dag"), fs::create_symlink("and2.dag", d + "/buf.dag"); },
       NOBODY_NOGROUP},
  };
  const std::string and2_text = read_file(dags() + "/and2.dag");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(buf());
    write_file(buf(), buf_text_);
    ASSERT_EQ(chown(dags().c_str(), ids(c.dir).uid, ids(c.dir).gid), 0);
    ASSERT_EQ(chmod(dags().c_str(), c.dir_mode), 0);
    ASSERT_EQ(chown(buf().c_str(), ids(c.file).uid, ids(c.file).gid), 0);
    ASSERT_EQ(chmod(buf().c_str(), c.file_mode), 0);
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
    EXPECT_EQ(e.mode, c.file_mode);
    EXPECT_EQ(read_file(buf()), buf_text_);
    EXPECT_EQ(read_file(dags() + "/and2.dag"), and2_text);
  }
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
