// Cell libraries: the library directories named by environment variables,
// their listings, the file-name hash tables the loader matches names against,
// and the name lists the cell selection dialog shows.
#pragma once

#include <ctime>
#include <sys/stat.h>

enum {
  NAME_ENTRY_LEN = 256,  // a NameEntry holds up to 255 characters
  LIB_WORD_LEN = 80,     // words of LIB_ID and parcells.lst: up to 79 characters
  HASH_BUCKETS = 100
};

// Library types.
enum { LIB_CELL = 1, LIB_DAG = 2, LIB_POWER = 5, LIB_SPEC = 7 };

// Modes of UpdateHashTbl: add the name unless it is there, or take out
// every entry of it.
enum { HASH_INSERT = 1, HASH_REMOVE = 2 };

// The name lists of find_in_name_list.
enum { NAME_LIST_CELL = 1, NAME_LIST_DAG = 2, NAME_LIST_PARCELL = 3 };

// Flags of get_dag_list: the listing headed by the entry for a new dag, or
// the listing alone (any other flag).
enum { DAG_LIST_WITH_NEW = 0, DAG_LIST_FILES = 1 };

struct NameEntry {
  char name[NAME_ENTRY_LEN];
  NameEntry *next;
};

// Name lists (NULL until built).
extern NameEntry *cell_name_list;  // basic cells of CELLDIR
extern NameEntry *dag_name_list;   // dags of DAGDIR without the parameterised ones
extern NameEntry *parcell_list;    // NEW_CELL_ENTRY, then parcells.lst

// The head of parcell_list, which stands for a parameterised cell not yet
// named: "--- New Cell ---".
extern const char NEW_CELL_ENTRY[];

// File-name hash tables: HASH_BUCKETS chain heads each, NULL until built.
extern NameEntry **hash_tbl_cell;
extern NameEntry **hash_tbl_dag;
extern NameEntry **hash_tbl_power;
extern NameEntry **hash_tbl_spec;

extern char basic_lib_id[LIB_WORD_LEN];

// Directory of a library type: CELLDIR (LIB_CELL), PWRDIR (LIB_POWER),
// SPEZDIR (LIB_SPEC), DAGDIR (any other). NULL when the variable is unset or
// empty.
const char *library_dir(int type);
// Name of that environment variable.
const char *library_var(int type);
// library_dir, NULL after "Read Dag: Environment Variable <var> undefined".
const char *required_library_dir(int type);
// required_library_dir, also NULL after "Read Dag: Cannot access <library>
// Directory <dir>" when the directory cannot be opened.
const char *accessible_library_dir(int type);

// Opens a file of a library directory for reading without ever waiting: a
// FIFO or a device there would block the program in open or read for ever,
// so only a regular file is opened. The descriptor, with the file's status
// in *st when st is given; -1 with errno from open, or EINVAL for anything
// but a regular file.
int open_library_file(const char *path, struct stat *st = nullptr);

// Bucket of a name: sum of its characters before the first "[" as signed
// bytes, modulo HASH_BUCKETS.
int name_bucket(const char *name);

// Base names of the regular *.dag files of a directory in ascending order
// (C locale, whole file names compared), each cut at its first "."; NULL when
// there are none or the directory cannot be read.
NameEntry *read_dag_list(const char *dir);
NameEntry *get_dag_list(int flag);
void free_name_list(NameEntry *list);

NameEntry **CreateHashTbl(const char *dir, int type);
int UpdateHashTbl(const char *name, int type, int mode);
NameEntry *LookupHashTbl(const char *name, int type);

int read_basic_lib();
int reload_basic_lib();
int read_dag_dir();
int read_parcell_lib();
int write_parcell_lib();

NameEntry *find_in_name_list(const char *name, int list);
void add_dag_name(const char *name);

time_t get_file_mtime(const char *path);
time_t get_dag_file_mtime(const char *name, int type);

// Frees every table and list and forgets basic_lib_id, so that the next use
// builds them again from the directories (tests, and a restart within the
// process).
void free_library_tables();
