// .dag cell files: one text file per cell, one value per line. The reader
// turns a file into a Treenode with its instances and graph and enters it in
// the treenode name table; the writer stores one cell or a whole hierarchy,
// replacing each file only once its new contents are safely on disk. Each
// read and each write keeps its state to itself, so that one may run while
// another is under way.
#pragma once

#include "db/records.h"

#include <cstddef>
#include <string>

struct FileStamp;

extern const char *const DAG_VERSION;      // "Version_1.20"
extern const char *const DAG_VERSION_OLD;  // "Version_1.14", still read

// Reads file (base name, without ".dag") from the directory of the library
// type (library_dir) and enters the cell under key.
// A key already in the treenode name table gives its cell without reading.
// NULL on failure, after a message naming the line; nothing of the file stays
// behind. With read_as, the stamp of the bytes parsed (exists false when
// nothing was read).
Treenode *read_dag_file(const char *file, const char *key, int type, FileStamp *read_as = nullptr);

// The same over a file's contents in memory; path only names it in messages.
Treenode *read_dag_buffer(const char *data, size_t size, const char *path, const char *key);

// The reader's growable integer table: index_table[0] to
// index_table[index_table_size - 1], -1 where nothing was stored.
extern int *index_table;
extern size_t index_table_size;

// Stores value at index, doubling the table (from 16 entries) until index
// fits. 0, or -1 for a negative index or when memory is exhausted (the table
// is then unchanged).
int set_index_entry(int index, int value);

// Write modes: which cells write_dag writes, and into which library. Any
// other mode writes as WRITE_HIERARCHY does.
enum {
  WRITE_SCHEMATIC = 0,     // the root cell alone, into DAGDIR
  WRITE_HIERARCHY = 1,     // every cell below the root once, into DAGDIR
  WRITE_BASIC_CELLS = 2,   // every cell below the root, basic cells included, into CELLDIR
  WRITE_POWER_TREE = 3,    // every cell below the root, into PWRDIR
  WRITE_SPECIFICATION = 7  // the root cell alone, into SPEZDIR
};

// Where the root's file went, in the modes that write the root alone.
struct RootFile {
  bool in_library = false;  // its new file is in place there, its directory perhaps not synced
  std::string copy;         // the copy written outside the library ("/tmp"), "" when none was made
  bool changed_meanwhile = false;  // not replaced: another program changed its file while it was written
};

// Writes the cell files of root as the mode says; a basic cell only in
// WRITE_BASIC_CELLS. 0 when every file was written to its library; -1 when
// any was not (its old file is unchanged), or when a file is in place but
// its directory could not be synced.
// A file-size limit fails a write as a full disk does, instead of ending the
// program by its signal. With written, in the modes that write the root
// alone, the stamp of the root's file as written into its library (exists
// false when it was not); with known, in those modes, the root's file as the
// caller last read or wrote it, which decides what becomes of a link at its
// path and the access of a new file there (open_replacement); with
// root_file, in those modes, where its file went.
int write_dag(Treenode *root, int mode, FileStamp *written = nullptr, const FileStamp *known = nullptr,
              RootFile *root_file = nullptr);

// Whether the writer accepts name as a cell's file name in a library
// directory: not empty, not "." or "..", no "/", no line break, no blank
// at its start.
bool legal_cell_name(const char *name);
