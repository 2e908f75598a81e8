// The cell file of a schematic under edit, without a display: a copy of a
// cell's file is read as the cell of its own file, and a save knows when it
// would go over another cell's file or over a change made on disk.
#include <gtest/gtest.h>

#include "db/hierarchy.h"
#include "db/file_replace.h"
#include "db/library.h"
#include "db/store_cell.h"
#include "edit/schematic_file.h"
#include "tests/db/db_test_util.h"
#include "tests/support/failing_sync.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sample library, copied.
class SchematicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(VORNA_EXAMPLES_DIR "/dags", lib_ / "dags");
    fs::copy(VORNA_EXAMPLES_DIR "/cells", lib_ / "cells");
  }
  void TearDown() override { free_library_tables(); }
  std::string dag(const std::string &name) const { return lib_ / ("dags/" + name + ".dag"); }

  TempDir lib_;
  EnvVar dagdir_{"DAGDIR", lib_ / "dags"};
  EnvVar celldir_{"CELLDIR", lib_ / "cells"};
};

TEST_F(SchematicFileTest, ACopyOfACellsFileIsNamedAfterItsFile) {
  const std::string long_name(80, 'x');
  fs::copy_file(dag("buf"), dag("alias"));
  fs::copy_file(dag("reg[n]"), dag("wide[n]"));
  fs::copy_file(dag("reg[n]"), dag("reg_fixed"));
  fs::copy_file(dag("buf"), dag(long_name));
  struct Case {
    std::string file, name;
    int type;
    std::string line;  // printed besides the reader's lines
  };
  const Case cases[] = {
      {"buf", "buf", TN_SCHEMATIC, ""},
      {"reg[n]", "reg[n]", TN_PARAMETERISED, ""},
      {"alias", "alias", TN_SCHEMATIC,
       "Read Dag: Dag File alias names the Cell \"buf\": the Schematic is named alias after its File\n"},
      {"wide[n]", "wide[n]", TN_PARAMETERISED,
       "Read Dag: Dag File wide[n] names the Cell \"reg[n]\": the Schematic is named wide[n] after its File\n"},
      // Without formal parameters in its name it is a plain schematic, as
      // "Save as" makes it.
      {"reg_fixed", "reg_fixed", TN_SCHEMATIC,
       "Read Dag: Dag File reg_fixed names the Cell \"reg[n]\": the Schematic is named reg_fixed after its File\n"},
      // No name holds 80 characters: the name line stays, and a save asks
      // before it writes buf.dag (below).
      {long_name, "buf", TN_SCHEMATIC,
       "Read Dag: Dag File " + long_name + " names the Cell \"buf\", and its File Name cannot name a Cell\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    SchematicFile origin;
    Treenode *cell = nullptr;
    std::string printed = stdout_of([&] { cell = read_schematic_to_edit(c.file.c_str(), &origin); });
    ASSERT_NE(cell, nullptr) << printed;
    EXPECT_EQ(cell->name, c.name);
    EXPECT_EQ(cell->type, c.type);
    EXPECT_EQ(printed, c.line);
    EXPECT_EQ(origin.path, dag(c.file));
    EXPECT_TRUE(origin.stamp.exists);
    EXPECT_EQ(save_question(origin, cell->name),
              c.name == c.file ? SAVE_ASKS_NOTHING : SAVE_REPLACES_OTHER_CELL);
    free_dag(cell);
  }
}

TEST_F(SchematicFileTest, AFileThatCannotBeReadIsNoSchematic) {
  SchematicFile origin;
  std::string printed = stdout_of([&] { EXPECT_EQ(read_schematic_to_edit("missing", &origin), nullptr); });
  EXPECT_NE(printed.find("Read Dag: Cannot read Dag File missing"), std::string::npos) << printed;
}

// What a save of buf asks after the file was left alone or changed in each
// way another program changes a file: after the editor read it, after the
// editor saved it, and between the save's write and its note. A change of
// the same size whose writer put the time back (as a clock that ticks
// coarsely does to a rewrite within one tick) is a change all the same.
TEST_F(SchematicFileTest, ASaveKnowsAChangeOnDiskSinceTheReadOrTheSave) {
  const std::string text = read_file(dag("buf"));
  struct Case {
    const char *what;
    void (*change)(const std::string &path);
    SaveQuestion question;
  };
  const Case cases[] = {
      {"left alone", [](const std::string &) {}, SAVE_ASKS_NOTHING},
      {"rewritten in place", [](const std::string &p) { write_file(p, read_file(p) + "\n"); }, SAVE_REPLACES_CHANGED},
      {"rewritten, same size", [](const std::string &p) { write_file(p, one_byte_changed(read_file(p))); },
       SAVE_REPLACES_CHANGED},
      {"rewritten, same size, time put back",
       [](const std::string &p) { rewrite_keeping_time(p, one_byte_changed(read_file(p))); },
       SAVE_REPLACES_CHANGED},
      // The same bytes: nothing would be lost.
      {"touched",
       [](const std::string &p) {
         struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
         utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       SAVE_ASKS_NOTHING},
      {"replaced by another file, same contents and time",
       [](const std::string &p) {
         struct stat st;
         stat(p.c_str(), &st);
         write_file(p + ".new", read_file(p));
         struct timespec times[2] = {st.st_atim, st.st_mtim};
         utimensat(AT_FDCWD, (p + ".new").c_str(), times, 0);
         std::rename((p + ".new").c_str(), p.c_str());
       },
       SAVE_REPLACES_CHANGED},
      // Nothing there to lose.
      {"removed", [](const std::string &p) { std::remove(p.c_str()); }, SAVE_ASKS_NOTHING},
  };
  enum Since { SINCE_READ, SINCE_SAVED, BETWEEN_WRITE_AND_NOTE };
  const char *const since_text[] = {"since the read", "since the save", "between the write and its note"};
  for (const Case &c : cases) {
    for (Since since : {SINCE_READ, SINCE_SAVED, BETWEEN_WRITE_AND_NOTE}) {
      SCOPED_TRACE(std::string(c.what) + ", " + since_text[since]);
      write_file(dag("buf"), text);
      SchematicFile origin;
      Treenode *cell = nullptr;
      stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
      ASSERT_NE(cell, nullptr);
      if (since != SINCE_READ) {
        FileStamp written;
        stdout_of([&] { EXPECT_EQ(store_dag(cell, &written), 1); });
        EXPECT_TRUE(written.exists);
        if (since == BETWEEN_WRITE_AND_NOTE) c.change(dag("buf"));
        origin.stamp = written;  // as save_schematic notes it
      }
      if (since != BETWEEN_WRITE_AND_NOTE) c.change(dag("buf"));
      EXPECT_EQ(save_question(origin, "buf"), c.question);
      // Once saved by the editor, the file is as it knows it.
      int saved = 0;
      const std::string printed = stdout_of([&] { saved = save_schematic(cell, &origin); });
      if (saved != 1) {
        EXPECT_NE(printed.find(" changed while it was being saved and is not replaced\n"), std::string::npos)
            << printed;
      }
      EXPECT_EQ(save_question(origin, "buf"), SAVE_ASKS_NOTHING);
      free_dag(cell);
    }
  }
}

// The regular files below dir (a link is not followed) and their bytes.
std::map<std::string, std::string> files_below(const std::string &dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir))
    if (!e.is_symlink() && e.is_regular_file()) files[e.path().string()] = read_file(e.path().string());
  return files;
}

// The paths whose bytes differ between two such maps, or that only one holds.
std::vector<std::string> files_that_differ(const std::map<std::string, std::string> &a,
                                           const std::map<std::string, std::string> &b) {
  std::vector<std::string> differ;
  for (const auto &[path, text] : a)
    if (b.count(path) == 0 || b.at(path) != text) differ.push_back(path);
  for (const auto &[path, text] : b)
    if (a.count(path) == 0) differ.push_back(path);
  return differ;
}

std::string link_text(const std::string &path) {
  char text[4096];
  ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

// Another program put a link where a cell's file stood, or moved the file
// a link there led to: a save, answered Yes where it asks, replaces what
// stands at the path of the cell's file by that file, and never writes into
// a file that a link there leads to, unless it is the link the editor read
// the file through and it leads to that file still; the saves after it
// alike, without a question. The new file gets the permissions of the file
// the design was read from (here private), not those of a file a link there
// led to; saved under another name, those a new file gets.
TEST_F(SchematicFileTest, ASaveReplacesALinkPutAtTheFileNeverTheFileItLeadsTo) {
  const std::string buf_text = read_file(dag("buf"));
  const std::string dags = lib_ / "dags";
  struct Case {
    const char *what;
    bool read_through_link;  // buf.dag is a link to shared/buf.dag when read
    const char *name;        // saved under
    void (*change)(const std::string &dags);
    SaveQuestion question;
    bool written_through;  // the link at the file is kept, its file written
  };
  const Case cases[] = {
      {"a relative link to another cell's file", false, "buf",
       [](const std::string &d) { fs::remove(d + "/buf.dag"), fs::create_symlink("and2.dag", d + "/buf.dag"); },
       SAVE_REPLACES_CHANGED, false},
      {"an absolute link to another cell's file", false, "buf",
       [](const std::string &d) { fs::remove(d + "/buf.dag"), fs::create_symlink(d + "/and2.dag", d + "/buf.dag"); },
       SAVE_REPLACES_CHANGED, false},
      {"a link to a read-only file", false, "buf",
       [](const std::string &d) {
         chmod((d + "/and2.dag").c_str(), 0444);
         fs::remove(d + "/buf.dag"), fs::create_symlink("and2.dag", d + "/buf.dag");
       },
       SAVE_REPLACES_CHANGED, false},
      {"a link to a directory", false, "buf",
       [](const std::string &d) {
         fs::create_directory(d + "/sub");
         fs::remove(d + "/buf.dag"), fs::create_symlink("sub", d + "/buf.dag");
       },
       SAVE_REPLACES_CHANGED, false},
      {"a link to no file", false, "buf",
       [](const std::string &d) { fs::remove(d + "/buf.dag"), fs::create_symlink("gone.dag", d + "/buf.dag"); },
       SAVE_ASKS_NOTHING, false},
      {"the file moved away, a link to it put there", false, "buf",
       [](const std::string &d) {
         fs::create_directory(d + "/moved");
         fs::rename(d + "/buf.dag", d + "/moved/buf.dag");
         fs::create_symlink("moved/buf.dag", d + "/buf.dag");
       },
       SAVE_REPLACES_CHANGED, false},
      {"saved as a cell whose file is a link to a third cell's", false, "fresh",
       [](const std::string &d) { fs::create_symlink("and2.dag", d + "/fresh.dag"); }, SAVE_REPLACES_OTHER_CELL,
       false},
      // The link the file was read through.
      {"read through a link, left alone", true, "buf", [](const std::string &) {}, SAVE_ASKS_NOTHING, true},
      {"read through a link, its file rewritten", true, "buf",
       [](const std::string &d) {
         write_file(d + "/shared/buf.dag", one_byte_changed(read_file(d + "/shared/buf.dag")));
       },
       SAVE_REPLACES_CHANGED, true},
      {"read through a link, which now leads to another cell's file", true, "buf",
       [](const std::string &d) { fs::remove(d + "/buf.dag"), fs::create_symlink("and2.dag", d + "/buf.dag"); },
       SAVE_REPLACES_CHANGED, false},
      {"read through a link, whose file is gone", true, "buf",
       [](const std::string &d) { fs::remove(d + "/shared/buf.dag"); }, SAVE_ASKS_NOTHING, false},
  };
  const std::string pristine = lib_ / "pristine";
  fs::copy(dags, pristine, fs::copy_options::recursive);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dags);
    fs::copy(pristine, dags, fs::copy_options::recursive);
    free_library_tables();
    if (c.read_through_link) {
      fs::create_directory(dags + "/shared");
      fs::rename(dag("buf"), dags + "/shared/buf.dag");
      fs::create_symlink("shared/buf.dag", dag("buf"));
    }
    fs::permissions(dag("buf"), fs::perms::owner_read | fs::perms::owner_write);  // through a link
    SchematicFile origin;
    Treenode *cell = nullptr;
    stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
    ASSERT_NE(cell, nullptr);
    std::snprintf(cell->name, sizeof cell->name, "%s", c.name);
    const std::string path = dag(c.name);
    c.change(dags);
    const std::string link_before = link_text(path);
    EXPECT_EQ(save_question(origin, c.name), c.question);
    // Only the cell's file, or the file its link leads to, is written.
    std::map<std::string, std::string> expected = files_below(dags);
    const std::string written = c.written_through ? dags + "/shared/buf.dag" : path;
    expected[written] = buf_text;
    expected[written].replace(expected[written].find("\nt\nbuf\n"), 7, std::string("\nt\n") + c.name + "\n");
    for (const char *save : {"the Yes", "the next save"}) {
      SCOPED_TRACE(save);
      std::string printed = stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 1); });
      EXPECT_EQ(files_that_differ(files_below(dags), expected), std::vector<std::string>{}) << printed;
      struct stat st;
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      const mode_t mode = std::string(c.name) == "buf" ? 0600 : creation_mode();
      if (c.written_through) {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(link_text(path), link_before);
        ASSERT_EQ(stat(path.c_str(), &st), 0);
      } else {
        EXPECT_TRUE(S_ISREG(st.st_mode));
      }
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_EQ(save_question(origin, c.name), SAVE_ASKS_NOTHING);
    }
    free_dag(cell);
  }
}

// Another program changes what stands at buf.dag again and again while the
// designer saves: each save writes into the file the editor knows or
// replaces what stands there, or, where the entry changed while it wrote,
// replaces nothing and says so; never into and2.dag, and the file written
// is as private as buf.dag was.
TEST_F(SchematicFileTest, ASaveRacingALinkRepointedMeanwhileNeverWritesThroughIt) {
  struct Case {
    const char *what;
    bool read_through_link;  // buf.dag is a link to store/buf.dag when read
    const char *const turns[2];  // what the other program puts at buf.dag in turn
  };
  const Case cases[] = {
      {"a link re-pointed between a shared store and and2.dag", true, {"and2.dag", "store/buf.dag"}},
      {"a private file replaced by a link to and2.dag and back", false, {"and2.dag", nullptr}},
  };
  const std::string dags = lib_ / "dags";
  const std::string and2 = read_file(dag("and2"));
  const std::string buf = read_file(dag("buf"));
  fs::create_directory(dags + "/store");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dags + "/store/buf.dag", buf);
    fs::remove(dag("buf"));
    if (c.read_through_link)
      fs::create_symlink("store/buf.dag", dag("buf"));
    else
      write_file(dag("buf"), buf);
    chmod(c.read_through_link ? (dags + "/store/buf.dag").c_str() : dag("buf").c_str(), 0600);
    SchematicFile origin;
    Treenode *cell = nullptr;
    stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
    ASSERT_NE(cell, nullptr);
    std::atomic<bool> done{false};
    std::thread other_program([&] {
      // Each turn is made aside and renamed over buf.dag, as an editor or a
      // version-control tool does.
      const std::string aside = dags + "/.buf.aside";
      for (int i = 0; !done; i++) {
        if (const char *link = c.turns[i % 2]) {
          fs::create_symlink(link, aside);
        } else {
          write_file(aside, buf);
          chmod(aside.c_str(), 0600);
        }
        fs::rename(aside, dag("buf"));
      }
    });
    int into_and2 = 0, more_open = 0;
    for (int save = 0; save < 300; save++) {
      // A save that replaced the link leaves a file the editor knows without
      // it: from here on, as if read through the link again.
      if (c.read_through_link && !origin.stamp.linked) {
        int fd = open((dags + "/store/buf.dag").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        origin.stamp = stamp_of_open_file(fd, true);
        close(fd);
      }
      int saved = 0;
      const std::string printed = stdout_of([&] { saved = save_schematic(cell, &origin); });
      if (saved != 1) {
        EXPECT_NE(printed.find(" changed while it was being saved and is not replaced\n"), std::string::npos)
            << printed;
      }
      if (read_file(dag("and2")) != and2) {
        into_and2++;
        write_file(dag("and2"), and2);
      }
      if (origin.stamp.access.mode != 0600) more_open++;
    }
    done = true;
    other_program.join();
    EXPECT_EQ(into_and2, 0) << "of 300 saves wrote into and2.dag";
    EXPECT_EQ(more_open, 0) << "of 300 saves made a file more open than buf.dag";
    free_dag(cell);
  }
}

TEST_F(SchematicFileTest, ASaveUnderAnotherNameKnowsTheOtherCellsFile) {
  SchematicFile none;  // a new schematic
  EXPECT_EQ(save_question(none, "and2"), SAVE_REPLACES_OTHER_CELL);
  EXPECT_EQ(save_question(none, "fresh"), SAVE_ASKS_NOTHING);
  SchematicFile origin;
  Treenode *cell = nullptr;
  stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(save_question(origin, "and2"), SAVE_REPLACES_OTHER_CELL);
  EXPECT_EQ(save_question(origin, "fresh"), SAVE_ASKS_NOTHING);
  // Saved as and2: and2's file is now its own.
  std::snprintf(cell->name, sizeof cell->name, "and2");
  stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 1); });
  EXPECT_EQ(save_question(origin, "and2"), SAVE_ASKS_NOTHING);
  EXPECT_EQ(save_question(origin, "buf"), SAVE_REPLACES_OTHER_CELL);
  // Without DAGDIR there is no file to ask about; the writer reports it.
  EnvVar unset("DAGDIR", nullptr);
  EXPECT_EQ(save_question(origin, "and2"), SAVE_ASKS_NOTHING);
  free_dag(cell);
}

// A save is done once the directory that holds the file's new name is
// synced: until then a crash may bring back the old file. A save whose
// directory cannot be synced is reported as failed, yet the editor knows
// the file now at the path as the one it wrote, so that the next save asks
// nothing. EIO: the name may not be on the disk, no save. EINVAL: the file
// system syncs no directory, and the synced file is all there is to do.
TEST_F(SchematicFileTest, ASaveCountsOnlyOnceItsDirectoryIsSynced) {
  struct Case {
    int error;
    int saved;
    const char *printed;  // after the path of buf.dag
  };
  const Case cases[] = {
      {EIO, 0, "cannot sync the directory of file "},
      {EINVAL, 1, ""},
  };
  const std::string path = dag("buf");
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

// A save under a new name whose directory cannot be synced failed, yet
// the file is in the library: the library's table and the list of its
// cells know the new cell at once, not after a later save.
TEST_F(SchematicFileTest, ACellInPlaceWhoseDirectoryWasNotSyncedIsKnownToTheLibrary) {
  free_library_tables();
  SchematicFile origin;
  Treenode *cell = nullptr;
  stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(read_dag_dir(), 1);  // the cell dialog's list, as once it was shown
  ASSERT_EQ(find_in_name_list("buf_copy", NAME_LIST_DAG), nullptr);
  std::snprintf(cell->name, sizeof cell->name, "buf_copy");
  directory_sync_error = EIO;
  std::string printed = stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 0); });
  directory_sync_error = 0;
  EXPECT_EQ(printed, "cannot sync the directory of file " + dag("buf_copy") + "\n");
  EXPECT_TRUE(file_exists(dag("buf_copy")));
  EXPECT_NE(LookupHashTbl("buf_copy", LIB_DAG), nullptr);
  EXPECT_NE(find_in_name_list("buf_copy", NAME_LIST_DAG), nullptr);
  free_dag(cell);
}

// What stands at a path: its type, inode, mode and, for a regular file,
// its bytes.
struct Standing {
  mode_t mode = 0;
  ino_t ino = 0;
  std::string bytes;
  bool operator==(const Standing &o) const { return mode == o.mode && ino == o.ino && bytes == o.bytes; }
};
Standing standing_at(const std::string &path) {
  Standing s;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return s;
  s.mode = st.st_mode, s.ino = st.st_ino;
  if (S_ISREG(st.st_mode)) s.bytes = read_file(path);
  return s;
}

// The sync of a new file may take seconds. What another program does to the
// file meanwhile is not overwritten: the save replaces nothing, removes its
// new file, says so, and keeps the file it knew, so that the next save asks
// as it does for any change made on disk (a change of the mode alone
// leaves the bytes it compares as they were).
TEST_F(SchematicFileTest, AChangeMadeWhileASaveWritesIsNotOverwritten) {
  struct Case {
    const char *what;
    const char *saved_as;  // the name the schematic read from buf.dag is saved under
    void (*meanwhile)(const std::string &path);  // what the other program does at the file saved
    SaveQuestion next;
  };
  const Case cases[] = {
      {"a line appended", "buf",
       [](const std::string &p) {
         FILE *f = fopen(p.c_str(), "a");
         fputs("a line of the other program\n", f);
         fclose(f);
       },
       SAVE_REPLACES_CHANGED},
      {"a FIFO put at its name", "buf",
       [](const std::string &p) {
         const std::string aside = p + ".fifo";
         mkfifo(aside.c_str(), 0644);
         rename(aside.c_str(), p.c_str());
       },
       SAVE_REPLACES_CHANGED},
      {"a link to another cell's file put at its name", "buf",
       [](const std::string &p) {
         const std::string aside = p + ".link";
         symlink("and2.dag", aside.c_str());
         rename(aside.c_str(), p.c_str());
       },
       SAVE_REPLACES_CHANGED},
      {"made read-only", "buf", [](const std::string &p) { chmod(p.c_str(), 0444); }, SAVE_ASKS_NOTHING},
      {"made private", "buf", [](const std::string &p) { chmod(p.c_str(), 0600); }, SAVE_ASKS_NOTHING},
      {"rewritten in place, its times put back", "buf",
       [](const std::string &p) { rewrite_keeping_time(p, one_byte_changed(read_file(p))); }, SAVE_REPLACES_CHANGED},
      {"the new name's cell saved first by another designer", "fresh",
       [](const std::string &p) { write_file(p, "the other designer's cell\n"); }, SAVE_REPLACES_OTHER_CELL},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    free_library_tables();
    fs::remove(dag("buf"));
    fs::remove(dag("fresh"));
    fs::copy_file(VORNA_EXAMPLES_DIR "/dags/buf.dag", dag("buf"));
    chmod(dag("buf").c_str(), 0644);
    SchematicFile origin;
    Treenode *cell = nullptr;
    stdout_of([&] { cell = read_schematic_to_edit("buf", &origin); });
    ASSERT_NE(cell, nullptr);
    const SchematicFile known = origin;
    std::snprintf(cell->name, sizeof cell->name, "%s", c.saved_as);
    const std::string path = dag(c.saved_as);
    Standing left;
    while_a_file_syncs = [&] {
      c.meanwhile(path);
      left = standing_at(path);
    };
    std::string printed = stdout_of([&] { EXPECT_EQ(save_schematic(cell, &origin), 0); });
    ASSERT_EQ(while_a_file_syncs, nullptr) << "the save synced no file";
    EXPECT_EQ(printed, path + " changed while it was being saved and is not replaced\n");
    EXPECT_TRUE(standing_at(path) == left) << "the other program's change was overwritten";
    std::vector<std::string> names = dir_entries(VORNA_EXAMPLES_DIR "/dags");
    if (std::string(c.saved_as) == "fresh") names.push_back("fresh.dag"), std::sort(names.begin(), names.end());
    EXPECT_EQ(dir_entries(lib_ / "dags"), names) << "a new file was left";
    EXPECT_EQ(origin.path, known.path);
    EXPECT_EQ(origin.stamp.ino, known.stamp.ino);
    EXPECT_EQ(save_question(origin, c.saved_as), c.next);
    free_dag(cell);
  }
}

}  // namespace
