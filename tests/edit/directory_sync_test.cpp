// A save is done once the directory that holds the file's new name is
// synced: until then a crash may bring back the old file. A save whose
// directory cannot be synced is reported as failed, yet the editor knows
// the file now at the path as the one it wrote. This binary puts its own
// fsync in front of the system's, to make the sync of a directory fail.
#include <gtest/gtest.h>

#include "db/hierarchy.h"
#include "db/library.h"
#include "edit/schematic_file.h"
#include "tests/db/db_test_util.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The error the sync of a directory fails with; 0: it does not fail.
int directory_sync_error = 0;

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st;
  if (directory_sync_error != 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = directory_sync_error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

class DirectorySync : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(VORNA_EXAMPLES_DIR "/dags", lib_ / "dags");
    fs::copy(VORNA_EXAMPLES_DIR "/cells", lib_ / "cells");
  }
  void TearDown() override {
    directory_sync_error = 0;
    free_library_tables();
  }
  TempDir lib_;
  EnvVar dagdir_{"DAGDIR", lib_ / "dags"};
  EnvVar celldir_{"CELLDIR", lib_ / "cells"};
};

// EIO: the name may not be on the disk, no save. EINVAL: the file system
// syncs no directory, and the synced file is all there is to do.
TEST_F(DirectorySync, ASaveCountsOnlyOnceItsDirectoryIsSynced) {
  struct Case {
    int error;
    int saved;
    const char *printed;  // after the path of buf.dag
  };
  const Case cases[] = {
      {EIO, 0, "cannot sync the directory of file "},
      {EINVAL, 1, ""},
  };
  const std::string path = lib_ / "dags/buf.dag";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error == EIO ? "EIO" : "EINVAL");
    free_library_tables();
    SchematicFile origin;
    Treenode *cell = nullptr;
    stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
    ASSERT_NE(cell, nullptr);
    const std::string text = read_file(path);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    directory_sync_error = c.error;
    std::string printed = stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), c.saved); });
    directory_sync_error = 0;
    EXPECT_EQ(printed, c.saved ? "" : c.printed + path + "\n");
    // The new file is in place, and no temporary file is left.
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(path), text);
    EXPECT_EQ(dir_entries(lib_ / "dags").size(), dir_entries(VORNA_EXAMPLES_DIR "/dags").size());
    // The editor knows that file as its own: the next save asks nothing,
    // and counts once the directory syncs.
    EXPECT_EQ(save_question(origin, "buf"), SAVE_ASKS_NOTHING);
    stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 1); });
    free_dag(cell);
  }
}

}  // namespace
