// Cell libraries: listings, file-name tables, name lists.
#include "db/library.h"

#include "tests/db/db_test_util.h"
#include "tests/support/failing_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Collects the names of a NameEntry chain in link order, so that one expectation can compare a
// whole list with a vector; a null head gives an empty vector.
std::vector<std::string> names(const NameEntry *l) {
  std::vector<std::string> v;
  for (; l != nullptr; l = l->next) v.emplace_back(l->name);
  return v;
}

class LibraryTest : public ::testing::Test {
 protected:
  // The file-name tables, the name lists and the parcell list are global, so each test starts and
  // ends with them freed; otherwise one test's tables would answer another's lookups.
  void SetUp() override { free_library_tables(); }
  void TearDown() override { free_library_tables(); }
};

TEST_F(LibraryTest, ListingIsSortedAndHoldsOnlyRegularDagFiles) {
  TempDir d;
  // Byte order puts upper-case "Z" before the lower-case names, and "a.old.dag" adds a second "a"
  // once the name is cut at its first dot. The hidden file, the ".txt" file and the name ending in
  // "~" do not appear in the expected result.
  for (const char *f : {"c.dag", "a.dag", "b[n].dag", "a.old.dag", ".hidden.dag", "notes.txt",
                        "x.dag~", "Z.dag"})
    write_file(d / f, "x");
  // A directory whose name ends in ".dag" and a dangling link are both left out, while a link to a
  // regular file is listed under the link's own name, "link".
  mkdir((d / "dir.dag").c_str(), 0755);
  symlink("c.dag", (d / "link.dag").c_str());
  symlink("missing", (d / "dangling.dag").c_str());
  NameEntry *l = read_dag_list(d.path().c_str());
  // Byte order of the whole file names ("a.dag" < "a.old.dag"), then cut at
  // the first ".".
  EXPECT_EQ(names(l), (std::vector<std::string>{"Z", "a", "a", "b[n]", "c", "link"}));
  free_name_list(l);
}

TEST_F(LibraryTest, DirectoryWithShellCharactersIsListedAndRunsNothing) {
  TempDir d;
  // The name holds a command separator and three forms of command substitution; the check below
  // passes only if none of them ran.
  std::string dir = d / "my lib; touch pwned $(touch pwned2) `touch pwned3`";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  write_file(dir + "/inv.dag", "x");
  // The process works inside the temporary directory, so any command the name had run would create
  // its "pwned" files where the check looks.
  chdir(d.path().c_str());
  NameEntry *l = read_dag_list(dir.c_str());
  EXPECT_EQ(names(l), std::vector<std::string>{"inv"});
  free_name_list(l);
  for (const char *f : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(file_exists(d / f)) << f;
  // Leaves the temporary directory before TempDir removes it.
  chdir("/");
}

TEST_F(LibraryTest, ListingFailures) {
  TempDir d;
  // A directory that cannot be opened prints a message and yields null; an existing directory
  // without cell files also yields null, but prints nothing.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(read_dag_list((d / "nope").c_str()), nullptr); }),
            "Read Dag List: Cannot access Directory " + (d / "nope") + "\n");
  EXPECT_EQ(read_dag_list(d.path().c_str()), nullptr);  // no cell files
}

TEST_F(LibraryTest, NamesWithTheSameBaseShareABucket) {
  TempDir d;
  write_file(d / "reg[n].dag", "x");
  write_file(d / "reg[4].dag", "x");
  write_file(d / "inv.dag", "x");
  // CreateHashTbl fills the LIB_DAG table from the directory's ".dag" names; it must exist before
  // LookupHashTbl is called.
  ASSERT_NE(CreateHashTbl(d.path().c_str(), LIB_DAG), nullptr);
  // The bucket depends only on the part before "[", so "reg[n]", "reg[4]" and "reg" share one
  // bucket, and a lookup of "reg[8]" searches among the formal and fixed variants.
  EXPECT_EQ(name_bucket("reg[n]"), name_bucket("reg[4]"));
  EXPECT_EQ(name_bucket("reg[n]"), name_bucket("reg"));
  // Pushed in listing order, so the bucket runs in descending order.
  NameEntry *e = LookupHashTbl("reg[8]", LIB_DAG);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "reg[n]");
  // "re" is only a prefix of the base "reg" and finds nothing; "inv[2]" finds the unbracketed
  // "inv".
  EXPECT_EQ(LookupHashTbl("re", LIB_DAG), nullptr);
  EXPECT_EQ(LookupHashTbl("inv[2]", LIB_DAG)->name, std::string("inv"));
}

TEST_F(LibraryTest, BucketOfSignedCharactersIsNonNegative) {
  // With signed characters, "\xff" counts as -1, and the bucket is the non-negative remainder: -1
  // becomes 99. In the same way, "ab" gives 97 + 98 = 195, and 195 mod 100 = 95.
  EXPECT_EQ(name_bucket("\xff"), 99);
  EXPECT_EQ(name_bucket("\x80\x80"), 44);  // -256 mod 100
  EXPECT_EQ(name_bucket("ab"), (97 + 98) % 100);
}

TEST_F(LibraryTest, UpdateHashTbl) {
  // A second insert of the same name leaves one entry: the bucket head is still the first entry
  // and its next is null, yet the call still returns 1.
  EXPECT_EQ(UpdateHashTbl("inv", LIB_DAG, HASH_INSERT), 1);
  NameEntry *first = LookupHashTbl("inv", LIB_DAG);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(UpdateHashTbl("inv", LIB_DAG, HASH_INSERT), 1);
  EXPECT_EQ(hash_tbl_dag[name_bucket("inv")], first);
  EXPECT_EQ(first->next, nullptr);
  // Removing the only entry empties its bucket.
  EXPECT_EQ(UpdateHashTbl("inv", LIB_DAG, HASH_REMOVE), 1);
  EXPECT_EQ(hash_tbl_dag[name_bucket("inv")], nullptr);
  // Type 3 is refused with a message and 0, and nothing is inserted.
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(UpdateHashTbl("inv", 3, HASH_INSERT), 0); }),
            "Create Hash Table: illegal type.\n");
}

TEST_F(LibraryTest, LookupMessages) {
  // LIB_CELL is a valid type but has no table yet, while LIB_POWER is refused by the lookup as an
  // illegal type.
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(LookupHashTbl("inv", LIB_CELL), nullptr); }),
            "Lookup Hash-Table: Hash-Table not initialised.\n");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(LookupHashTbl("inv", LIB_POWER), nullptr); }),
            "Lookup Hash Table: illegal type.\n");
}

TEST_F(LibraryTest, CreateHashTblKeepsTheFirstTable) {
  TempDir d;
  write_file(d / "a.dag", "x");
  NameEntry **t = CreateHashTbl(d.path().c_str(), LIB_CELL);
  ASSERT_NE(t, nullptr);
  write_file(d / "b.dag", "x");
  // A second call for a type that already has a table returns that same table without reading the
  // directory again, so "b.dag", written in between, stays unknown until the tables are freed.
  EXPECT_EQ(CreateHashTbl(d.path().c_str(), LIB_CELL), t);
  EXPECT_EQ(LookupHashTbl("b", LIB_CELL), nullptr);
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(CreateHashTbl(d.path().c_str(), 4), nullptr); }),
            "Create Hash Table: illegal type.\n");
}

TEST_F(LibraryTest, ParcellList) {
  TempDir d;
  EnvVar dagdir("DAGDIR", d.path());
  // With no parcells.lst, reading creates the file and returns 1. The list then holds only the
  // "--- New Cell ---" head entry.
  std::string out = stdout_of([] { EXPECT_EQ(read_parcell_lib(), 1); });
  EXPECT_EQ(out, "INFO: Parcell - Library <" + (d / "parcells.lst") + "> is created\n");
  EXPECT_EQ(names(parcell_list), std::vector<std::string>{"--- New Cell ---"});
  free_library_tables();

  // The first line holds two names separated by blanks, then come an empty line, an 80-character
  // line over the 79 limit (reported), and a name with its ".dag" suffix. The result is sorted,
  // with the suffixes cut and the head entry kept first.
  write_file(d / "parcells.lst",
             "reg[n].dag  mux[k]\n\n" + std::string(80, 'x') + "\nadd[w].dag\n");
  out = stdout_of([] { EXPECT_EQ(read_parcell_lib(), 1); });
  EXPECT_NE(out.find("longer than 79"), std::string::npos) << out;
  EXPECT_EQ(names(parcell_list),
            (std::vector<std::string>{"--- New Cell ---", "add[w]", "mux[k]", "reg[n]"}));
  // The written file leaves out the head entry and holds one name per line.
  EXPECT_EQ(write_parcell_lib(), 1);
  EXPECT_EQ(read_file(d / "parcells.lst"), "add[w]\nmux[k]\nreg[n]\n");
}

// The list is replaced as a cell file is: a write that fails, here past a
// file-size limit ("ulimit -f", whose signal would end the program), keeps
// the old list whole, leaves no temporary file, and says so.
TEST_F(LibraryTest, AFailedWriteOfTheParcellListKeepsTheOldOne) {
  TempDir d, logs;
  EnvVar dagdir("DAGDIR", d.path());
  std::string many;
  // 200 lines of nine to eleven bytes take far more than the 1024-byte limit below, so the write
  // must fail partway.
  for (int i = 0; i < 200; ++i) many += "cell" + std::to_string(i) + "[n]\n";
  write_file(d / "parcells.lst", many);
  stdout_of([] { EXPECT_EQ(read_parcell_lib(), 1); });
  // The file on disk is overwritten after the read, so any change the failed write made would
  // show.
  write_file(d / "parcells.lst", "old[n]\n");
  // The write runs under a 1024-byte file-size limit, and the lambda turns a return of 1 into exit
  // status 0; the message goes to the "out" log.
  EXPECT_EQ(with_size_limit(1024, logs / "out", [] { return write_parcell_lib() == 1 ? 0 : 1; }, false), 0);
  EXPECT_EQ(read_file(d / "parcells.lst"), "old[n]\n");
  // Only the list itself remains in the directory, so no temporary file was left behind.
  EXPECT_EQ(dir_entries(d.path()), std::vector<std::string>{"parcells.lst"});
  EXPECT_EQ(read_file(logs / "out"),
            "ERROR: Parcell - Library <" + (d / "parcells.lst") + "> cannot be written\n");
  // Without the limit the same write replaces it.
  EXPECT_EQ(write_parcell_lib(), 1);
  // The list read from the 200 lines is written back one name per line in the same set of lines,
  // so the sizes agree.
  EXPECT_EQ(read_file(d / "parcells.lst").size(), many.size());
}

// The list is replaced only where it is a regular file: a FIFO, a
// directory, or a FIFO or device that a link there leads to stays as it
// is, and the message says why. A list put in place whose directory could
// not be synced was written, and is not reported as one that cannot be.
TEST_F(LibraryTest, TheParcellListReplacesNothingButARegularFile) {
  TempDir d, other;
  EnvVar dagdir("DAGDIR", d.path());
  const std::string path = d / "parcells.lst";
  write_file(path, "reg[n]\n");
  stdout_of([] { EXPECT_EQ(read_parcell_lib(), 1); });
  for (const NoRegularFile &k : no_regular_files) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(other / "it");
    const std::string it = make_no_regular_file(k, path, other / "it");
    // An empty path means this kind could not be made; the check and the comment tie that case to
    // a device node made without root.
    if (it.empty()) {
      ASSERT_NE(geteuid(), 0u);
      continue;  // a device node needs root
    }
    // Taken before the write, so the checks after it can show that neither the entry at the list's
    // path nor the thing it leads to was changed.
    const auto link_before = what_stands_at(path), it_before = what_stands_at(it);
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(write_parcell_lib(), 1); }),
              "ERROR: Parcell - Library <" + path + "> cannot be written\n" + it +
                  " is not a regular file and is not replaced\n");
    EXPECT_EQ(what_stands_at(path), link_before);
    EXPECT_EQ(what_stands_at(it), it_before);
  }
  std::filesystem::remove_all(path);
  // Setting directory_sync_error to EIO makes the directory sync fail. The write still returns 1
  // and prints only the sync message, and the reset afterwards keeps later writes from failing.
  directory_sync_error = EIO;
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(write_parcell_lib(), 1); }), "cannot sync the directory of file " + path + "\n");
  directory_sync_error = 0;
  EXPECT_EQ(read_file(path), "reg[n]\n");
}

TEST_F(LibraryTest, NameLists) {
  TempDir cells, dags;
  EnvVar c("CELLDIR", cells.path()), g("DAGDIR", dags.path());
  // Only the first word after the leading blanks becomes basic_lib_id, and the trailing words are
  // ignored.
  write_file(cells / "LIB_ID", "  my_lib extra words\n");
  write_file(cells / "inv.dag", "x");
  write_file(cells / "nand2.dag", "x");
  EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_basic_lib(), 1); }), "Reading Basic-Lib: my_lib\n");
  EXPECT_STREQ(basic_lib_id, "my_lib");
  EXPECT_EQ(names(cell_name_list), (std::vector<std::string>{"inv", "nand2"}));
  // A name followed by "~3" still finds "inv", while the bare prefix "in" does not; type 4 finds
  // nothing.
  EXPECT_NE(find_in_name_list("inv~3", NAME_LIST_CELL), nullptr);
  EXPECT_EQ(find_in_name_list("in", NAME_LIST_CELL), nullptr);
  EXPECT_EQ(find_in_name_list("inv", 4), nullptr);

  write_file(dags / "top.dag", "x");
  write_file(dags / "reg[n].dag", "x");
  write_file(dags / "reg[4].dag", "x");
  EXPECT_EQ(read_dag_dir(), 1);
  // Cells with formal parameters are offered through parcells.lst instead.
  EXPECT_EQ(names(dag_name_list), (std::vector<std::string>{"reg[4]", "top"}));
  // Adding "top" again leaves one entry, and "alu" goes in sorted order at the front.
  add_dag_name("top");
  add_dag_name("alu");
  EXPECT_EQ(names(dag_name_list), (std::vector<std::string>{"alu", "reg[4]", "top"}));
}

TEST_F(LibraryTest, LibraryIdentificationLongerThanItsBufferIsRefused) {
  TempDir cells;
  EnvVar c("CELLDIR", cells.path());
  // 80 characters with no newline exceed the 79 allowed, so read_basic_lib returns 0 and names the
  // limit.
  write_file(cells / "LIB_ID", std::string(80, 'L'));
  write_file(cells / "inv.dag", "x");
  std::string out = stdout_of([] { EXPECT_EQ(read_basic_lib(), 0); });
  EXPECT_NE(out.find("longer than 79"), std::string::npos) << out;
}

TEST_F(LibraryTest, UnsetAndInaccessibleLibraries) {
  TempDir d;
  {
    // A null value unsets the variable for the scope of the EnvVar.
    EnvVar c("CELLDIR", nullptr), g("DAGDIR", nullptr);
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_basic_lib(), 0); }),
              "Read Dag: Environment Variable CELLDIR undefined\n");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_dir(), 0); }),
              "Read Dag: Environment Variable DAGDIR undefined\n");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_parcell_lib(), 0); }),
              "Read Dag: Environment Variable DAGDIR undefined\n");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(get_dag_file_mtime("inv", LIB_SPEC), 0); }),
              "Read Dag: Environment Variable SPEZDIR undefined\n");
  }
  {
    // An empty DAGDIR is reported the same way as an unset one.
    EnvVar c("CELLDIR", d / "none"), g("DAGDIR", "");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_basic_lib(), 0); }),
              "Read Dag: Cannot access Cell Directory " + (d / "none") + "\n");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_dag_dir(), 0); }),
              "Read Dag: Environment Variable DAGDIR undefined\n");
  }
  {
    EnvVar c("CELLDIR", d.path());
    // The directory exists but holds no LIB_ID; once LIB_ID is written, the lack of ".dag" cell
    // files becomes the error.
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_basic_lib(), 0); }),
              "Read Dag: Cannot read Library Identification in " + d.path() + "\n");
    write_file(d / "LIB_ID", "lib\n");
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(read_basic_lib(), 0); }),
              "Reading Basic-Lib: lib\nRead Dag: No Cell Descriptions on Directory " +
                  d.path() + "\n");
  }
}

// A FIFO or a directory where LIB_ID or parcells.lst should be: opening a
// FIFO for reading would wait for a writer for ever. The readers refuse them
// with a message at once, and the lists are as without the file.
TEST_F(LibraryTest, LibraryFilesThatAreNoRegularFilesAreRefusedAtOnce) {
  TempDir cells, dags, logs;
  EnvVar c("CELLDIR", cells.path()), g("DAGDIR", dags.path());
  write_file(cells / "inv.dag", "x");
  // Each pass first puts a FIFO and then a directory at both library-file paths, removing whatever
  // the previous pass left.
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "directory");
    for (const std::string &path : {cells / "LIB_ID", dags / "parcells.lst"}) {
      remove(path.c_str());
      ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0);
    }
    // The reader runs in a child process with its output sent to a log file, so a reader that
    // blocked on the FIFO would fail this check instead of halting the test process.
    EXPECT_EQ(in_child_within(10, logs / "basic", [] { return read_basic_lib() == 0 ? 0 : 1; }), 0);
    EXPECT_EQ(read_file(logs / "basic"),
              "Read Dag: Cannot read Library Identification in " + cells.path() + "\n");
    EXPECT_EQ(in_child_within(10, logs / "parcells", [] {
                // The child's status is 0 only if the parcell list ends as a new one would:
                // exactly the head entry.
                return read_parcell_lib() == 1 && parcell_list != nullptr &&
                               parcell_list->next == nullptr &&
                               std::string(parcell_list->name) == "--- New Cell ---"
                           ? 0
                           : 1;
              }), 0);
    EXPECT_EQ(read_file(logs / "parcells"),
              "Read Parcell-Lib: " + (dags / "parcells.lst") + " is not a regular file\n");
  }
}

TEST_F(LibraryTest, DagListWithoutCellFiles) {
  TempDir d;
  EnvVar g("DAGDIR", d.path());
  // With DAG_LIST_WITH_NEW, the "**** New ****" entry is given even when there are no cell files;
  // DAG_LIST_FILES then gives null.
  NameEntry *l = get_dag_list(DAG_LIST_WITH_NEW);
  EXPECT_EQ(names(l), std::vector<std::string>{"**** New ****"});
  free_name_list(l);
  EXPECT_EQ(get_dag_list(DAG_LIST_FILES), nullptr);
}

TEST_F(LibraryTest, FileTimes) {
  TempDir d;
  EnvVar g("DAGDIR", d.path());
  // A missing file prints a message and gives time 0.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(get_file_mtime((d / "x.dag").c_str()), 0); }),
            "cannot open file " + (d / "x.dag") + "\n");
  write_file(d / "x.dag", "x");
  struct timespec times[2] = {{1000000, 0}, {1234567, 0}};
  // utimensat sets the access time from times[0] and the modification time from times[1]; the
  // expected 1234567 shows that the modification time is the one returned.
  utimensat(AT_FDCWD, (d / "x.dag").c_str(), times, 0);
  EXPECT_EQ(get_dag_file_mtime("x", LIB_DAG), 1234567);
  // A FIFO has a time too, and asking for it does not wait for a writer.
  TempDir logs;
  mkfifo((d / "f.dag").c_str(), 0644);
  utimensat(AT_FDCWD, (d / "f.dag").c_str(), times, 0);
  // The mtime of the FIFO is read in a child process, so that an open waiting for a writer would
  // show as a failure.
  EXPECT_EQ(in_child_within(10, logs / "out",
                            [] { return get_dag_file_mtime("f", LIB_DAG) == 1234567 ? 0 : 1; }),
            0);
}

}  // namespace
