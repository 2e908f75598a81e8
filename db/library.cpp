// Cell libraries and file-name tables.
#include "db/library.h"
#include "db/file_replace.h"

#include "lang/parse.h"
#include "db/records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each list is a heap-owned chain of NameEntry records, freed by free_library_tables.
// read_basic_lib fills cell_name_list. read_dag_dir fills dag_name_list but leaves out
// parameterised names. read_parcell_lib fills parcell_list, with NEW_CELL_ENTRY at its head.
NameEntry *cell_name_list = nullptr;
NameEntry *dag_name_list = nullptr;
NameEntry *parcell_list = nullptr;

// One bucket array of HASH_BUCKETS heads per library type. table_slot maps a type to its global.
// Each array is allocated on first use by CreateHashTbl or UpdateHashTbl and stays null until
// then.
NameEntry **hash_tbl_cell = nullptr;
NameEntry **hash_tbl_dag = nullptr;
NameEntry **hash_tbl_power = nullptr;
NameEntry **hash_tbl_spec = nullptr;

// Filled by read_basic_lib from the first word of the cell directory's LIB_ID file.
// free_library_tables empties it again.
char basic_lib_id[LIB_WORD_LEN] = "";

// Sits at the head of parcell_list as a selectable pseudo-entry. write_parcell_lib skips the head,
// so this text never reaches the file.
const char NEW_CELL_ENTRY[] = "--- New Cell ---";
static const char NEW_DAG_ENTRY[] = "**** New ****";

// Any type other than cell, power or spec falls through to DAGDIR, and that includes an invalid
// type.
const char *library_var(int type) {
  switch (type) {
    case LIB_CELL: return "CELLDIR";
    case LIB_POWER: return "PWRDIR";
    case LIB_SPEC: return "SPEZDIR";
    default: return "DAGDIR";
  }
}

const char *library_dir(int type) {
  const char *dir = getenv(library_var(type));
  // An empty value would make paths relative to "/": treat it as unset.
  if (dir == nullptr || dir[0] == '\0') return nullptr;
  return dir;
}

// The message always names "Read Dag", whichever caller asked.
const char *required_library_dir(int type) {
  const char *dir = library_dir(type);
  if (dir == nullptr) printf("Read Dag: Environment Variable %s undefined\n", library_var(type));
  return dir;
}

// The directory is only proven openable at this moment. It is closed at once and opened again
// later by whoever uses the path.
const char *accessible_library_dir(int type) {
  const char *dir = required_library_dir(type);
  if (dir == nullptr) return nullptr;
  DIR *d = opendir(dir);
  if (d == nullptr) {
    const char *library = type == LIB_CELL    ? "Cell"
                          : type == LIB_POWER ? "Power-Tree"
                          : type == LIB_SPEC  ? "Specification"
                                              : "Dag";
    printf("Read Dag: Cannot access %s Directory %s\n", library, dir);
    return nullptr;
  }
  closedir(d);
  return dir;
}

// O_NONBLOCK keeps a FIFO from blocking the open. Anything that is not a regular file is refused
// with errno set to EINVAL, which read_parcell_lib uses to tell a wrong file kind from a missing
// one. st is optional, and the caller owns the returned descriptor.
int open_library_file(const char *path, struct stat *st) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat own;
  if (st == nullptr) st = &own;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// A library file opened with open_library_file as a stream; NULL with errno.
static FILE *fopen_library_file(const char *path) {
  // If fdopen fails, the descriptor is closed here so that it does not leak.
  int fd = open_library_file(path);
  if (fd < 0) return nullptr;
  FILE *f = fdopen(fd, "r");
  if (f == nullptr) close(fd);
  return f;
}

// Only the bytes before the first "[" are summed, so "add[2]" and "add[4]" share a bucket.
// LookupHashTbl relies on this. The signed char cast gives the same sum on every platform. A
// negative sum such as -5 leaves -5 % HASH_BUCKETS = -5, which becomes HASH_BUCKETS - 5.
int name_bucket(const char *name) {
  int sum = 0;
  for (const char *p = name; *p != '\0' && *p != '['; p++) sum += static_cast<signed char>(*p);
  int b = sum % HASH_BUCKETS;
  return b < 0 ? b + HASH_BUCKETS : b;
}

// A new entry holding text (which must fit), pushed in front of next.
static NameEntry *new_entry(const char *text, NameEntry *next) {
  // Zeroed memory leaves the name terminated. snprintf cuts a text that is too long rather than
  // overrunning the field.
  auto *e = static_cast<NameEntry *>(calloc(1, sizeof(NameEntry)));
  if (e == nullptr) out_of_memory();
  snprintf(e->name, sizeof e->name, "%s", text);
  e->next = next;
  return e;
}

void free_name_list(NameEntry *list) {
  while (list != nullptr) {
    NameEntry *next = list->next;
    free(list);
    list = next;
  }
}

// Returns the base names in ascending byte order. The files are sorted, then pushed to the front
// in reverse: "b.dag" and "a.dag" sort to a, b, and pushing b then a yields the list a, b. The
// base stops at the first ".", so "x.v1.dag" gives "x". Names that would not fit are reported and
// skipped.
NameEntry *read_dag_list(const char *dir) {
  DIR *d = dir != nullptr ? opendir(dir) : nullptr;
  if (d == nullptr) {
    printf("Read Dag List: Cannot access Directory %s\n", dir != nullptr ? dir : "(null)");
    return nullptr;
  }
  // Regular files named *.dag, as a shell glob would match them (no hidden
  // files), sorted by their whole names in byte order.
  std::vector<std::string> files;
  int dfd = dirfd(d);
  while (struct dirent *de = readdir(d)) {
    const char *n = de->d_name;
    size_t len = strlen(n);
    // A length of at least 5 requires one character before ".dag". Names starting with "." are
    // hidden files and are skipped.
    if (n[0] == '.' || len < 5 || strcmp(n + len - 4, ".dag") != 0) continue;
    struct stat st;
    // fstatat with flag 0 follows symbolic links, so a link to a regular file is accepted.
    if (fstatat(dfd, n, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    files.emplace_back(n);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  NameEntry *head = nullptr;
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    std::string base = it->substr(0, it->find('.'));
    if (base.size() >= NAME_ENTRY_LEN) {
      printf("Read Dag List: File name too long in %s: %s\n", dir, it->c_str());
      continue;
    }
    head = new_entry(base.c_str(), head);
  }
  return head;
}

// With DAG_LIST_WITH_NEW the new-dag entry is added even when the directory is missing, so such a
// list is never empty.
NameEntry *get_dag_list(int flag) {
  const char *dir = required_library_dir(LIB_DAG);
  NameEntry *list = dir != nullptr ? read_dag_list(dir) : nullptr;
  if (flag == DAG_LIST_WITH_NEW) list = new_entry(NEW_DAG_ENTRY, list);
  return list;
}

static NameEntry ***table_slot(int type) {
  switch (type) {
    case LIB_CELL: return &hash_tbl_cell;
    case LIB_DAG: return &hash_tbl_dag;
    case LIB_POWER: return &hash_tbl_power;
    case LIB_SPEC: return &hash_tbl_spec;
    default: return nullptr;
  }
}

static NameEntry **new_table() {
  auto **t = static_cast<NameEntry **>(calloc(HASH_BUCKETS, sizeof(NameEntry *)));
  if (t == nullptr) out_of_memory();
  return t;
}

// An existing table is returned without rereading the directory; later changes reach it only
// through UpdateHashTbl. A directory with no .dag files gives a null list and so no table, just
// like an unreadable directory. The names are copied into buckets and the list is freed.
NameEntry **CreateHashTbl(const char *dir, int type) {
  NameEntry ***slot = table_slot(type);
  if (slot == nullptr) {
    printf("Create Hash Table: illegal type.\n");
    return nullptr;
  }
  if (*slot != nullptr) return *slot;
  NameEntry *list = read_dag_list(dir);
  if (list == nullptr) return nullptr;
  NameEntry **t = new_table();
  for (NameEntry *e = list; e != nullptr; e = e->next) {
    int b = name_bucket(e->name);
    t[b] = new_entry(e->name, t[b]);
  }
  free_name_list(list);
  *slot = t;
  return t;
}

// Returns 1 for every valid type and creates an empty table if none exists. An insert ignores a
// name already present. A remove deletes every equal entry. Names too long to store are accepted
// without effect, and any other mode changes nothing.
int UpdateHashTbl(const char *name, int type, int mode) {
  NameEntry ***slot = table_slot(type);
  if (slot == nullptr) {
    printf("Create Hash Table: illegal type.\n");
    return 0;
  }
  if (*slot == nullptr) *slot = new_table();
  if (strlen(name) >= NAME_ENTRY_LEN) return 1;  // no file of this system has such a name
  NameEntry **head = &(*slot)[name_bucket(name)];
  if (mode == HASH_INSERT) {
    for (NameEntry *e = *head; e != nullptr; e = e->next)
      if (strcmp(e->name, name) == 0) return 1;
    *head = new_entry(name, *head);
  } else if (mode == HASH_REMOVE) {
    for (NameEntry **p = head; *p != nullptr;) {
      if (strcmp((*p)->name, name) == 0) {
        NameEntry *gone = *p;
        *p = gone->next;
        free(gone);
      } else {
        p = &(*p)->next;
      }
    }
  }
  return 1;
}

// Length of the part of a name before its first "[".
static size_t base_len(const char *name) { return strcspn(name, "["); }

// Only cell and dag tables are searched. Both sides are compared on their part before "[", so
// "add[4]" finds the first entry in its bucket named "add" or "add[...]".
NameEntry *LookupHashTbl(const char *name, int type) {
  NameEntry **t;
  if (type == LIB_CELL) {
    t = hash_tbl_cell;
  } else if (type == LIB_DAG) {
    t = hash_tbl_dag;
  } else {
    printf("Lookup Hash Table: illegal type.\n");
    return nullptr;
  }
  if (t == nullptr) {
    printf("Lookup Hash-Table: Hash-Table not initialised.\n");
    return nullptr;
  }
  size_t len = base_len(name);
  for (NameEntry *e = t[name_bucket(name)]; e != nullptr; e = e->next)
    if (base_len(e->name) == len && strncmp(e->name, name, len) == 0) return e;
  return nullptr;
}

// Reads the next white-space-delimited word of f into word (std::string, any
// length). false at the end of the file.
static bool read_word(FILE *f, std::string &word) {
  // Leading white space is skipped. A word ends at white space or end of file, and the white-space
  // character that ends it is consumed.
  word.clear();
  int c;
  while ((c = getc(f)) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r' ||
                                  c == '\v' || c == '\f')) {
  }
  while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
    word.push_back(static_cast<char>(c));
    c = getc(f);
  }
  return !word.empty();
}

// The identification is read before the table is built. Only the first word of LIB_ID counts, and
// an empty file leaves basic_lib_id empty. If the cell table already exists, CreateHashTbl returns
// it unchanged, while cell_name_list is reread every time.
int read_basic_lib() {
  const char *dir = accessible_library_dir(LIB_CELL);
  if (dir == nullptr) return 0;
  std::string path = std::string(dir) + "/LIB_ID";
  FILE *f = fopen_library_file(path.c_str());
  if (f == nullptr) {
    printf("Read Dag: Cannot read Library Identification in %s\n", dir);
    return 0;
  }
  std::string word;
  read_word(f, word);
  fclose(f);
  if (word.size() >= LIB_WORD_LEN) {
    // Refused rather than cut: a cut identification would name another library.
    printf("Read Dag: Library Identification in %s longer than %d characters\n", dir,
           LIB_WORD_LEN - 1);
    return 0;
  }
  snprintf(basic_lib_id, sizeof basic_lib_id, "%s", word.c_str());
  printf("Reading Basic-Lib: %s\n", basic_lib_id);
  if (CreateHashTbl(dir, LIB_CELL) == nullptr) {
    printf("Read Dag: No Cell Descriptions on Directory %s\n", dir);
    return 0;
  }
  free_name_list(cell_name_list);
  cell_name_list = read_dag_list(dir);
  return 1;
}

// Only the name list is dropped here. The cell hash table stays as it was built.
int reload_basic_lib() {
  free_name_list(cell_name_list);
  cell_name_list = nullptr;
  return read_basic_lib();
}

// Each name is parsed as an instance name. Any name in which the parser counts identifiers in
// parse_nidents is unlinked and freed, and the walk continues from the same link.
int read_dag_dir() {
  const char *dir = accessible_library_dir(LIB_DAG);
  if (dir == nullptr) return 0;
  if (CreateHashTbl(dir, LIB_DAG) == nullptr) {
    printf("Read Dag: No Dag Files found on Directory %s\n", dir);
    return 0;
  }
  free_name_list(dag_name_list);
  dag_name_list = read_dag_list(dir);
  // Parameterised cells carry formal parameters in their file names; they are
  // offered through parcell_list instead.
  for (NameEntry **p = &dag_name_list; *p != nullptr;) {
    parse_string((*p)->name, PARSE_INSTANCE_NAME);
    if (parse_nidents > 0) {
      NameEntry *gone = *p;
      *p = gone->next;
      free(gone);
    } else {
      p = &(*p)->next;
    }
  }
  return 1;
}

// Each word is pushed to the front, so the list holds the file's words in reverse order, with any
// suffix from the first "." dropped. A missing file still gives a list holding only
// NEW_CELL_ENTRY, and the function returns 1 in every case.
int read_parcell_lib() {
  const char *dir = accessible_library_dir(LIB_DAG);
  if (dir == nullptr) return 0;
  std::string path = std::string(dir) + "/parcells.lst";
  free_name_list(parcell_list);
  parcell_list = nullptr;
  FILE *f = fopen_library_file(path.c_str());
  if (f != nullptr) {
    std::string word;
    while (read_word(f, word)) {
      word = word.substr(0, word.find('.'));
      if (word.size() >= LIB_WORD_LEN) {
        printf("Read Parcell-Lib: name longer than %d characters ignored in %s: %s\n",
               LIB_WORD_LEN - 1, path.c_str(), word.c_str());
        continue;
      }
      parcell_list = new_entry(word.c_str(), parcell_list);
    }
    fclose(f);
  } else if (errno == EINVAL) {
    // Not missing: a list written later could not be created there.
    printf("Read Parcell-Lib: %s is not a regular file\n", path.c_str());
  } else {
    printf("INFO: Parcell - Library <%s> is created\n", path.c_str());
  }
  parcell_list = new_entry(NEW_CELL_ENTRY, parcell_list);
  return 1;
}

// Always returns 1; a failure shows only as printed lines. Writing starts after the head entry, in
// list order. Since reading reversed the file, an unchanged list is written back in reverse file
// order.
int write_parcell_lib() {
  const char *dir = required_library_dir(LIB_DAG);
  if (dir == nullptr) return 1;
  std::string path = std::string(dir) + "/parcells.lst";
  // Replaced, not rewritten in place: a failed write keeps the old list.
  FileSizeSignalIgnored limit_reported_as_error;
  Replacement list;
  bool opened = open_replacement(path, &list);
  if (opened) {
    for (NameEntry *e = parcell_list != nullptr ? parcell_list->next : nullptr; e != nullptr;
         e = e->next)
      fprintf(list.out, "%s\n", e->name);
  }
  if (opened && finish_replacement(&list)) return 1;
  if (opened && list.step != Replacement::WRITING) {
    // Refused by the rename, or in place with its directory not synced.
    print_replacement_failure(list);
    return 1;
  }
  printf("ERROR: Parcell - Library <%s> cannot be written\n", path.c_str());
  print_refusal(list);
  return 1;
}

// The part of name before its first "~" must equal a whole entry, so "inv~2" finds "inv". An
// unknown list id gives null.
NameEntry *find_in_name_list(const char *name, int list) {
  NameEntry *l;
  switch (list) {
    case NAME_LIST_CELL: l = cell_name_list; break;
    case NAME_LIST_DAG: l = dag_name_list; break;
    case NAME_LIST_PARCELL: l = parcell_list; break;
    default: return nullptr;
  }
  size_t len = strcspn(name, "~");
  for (NameEntry *e = l; e != nullptr; e = e->next)
    if (strlen(e->name) == len && strncmp(e->name, name, len) == 0) return e;
  return nullptr;
}

// Names that do not fit in an entry are ignored, and a name already listed is not added twice.
void add_dag_name(const char *name) {
  if (strlen(name) >= NAME_ENTRY_LEN) return;
  if (find_in_name_list(name, NAME_LIST_DAG) == nullptr)
    dag_name_list = new_entry(name, dag_name_list);
}

// 0 stands for both an open failure, which is reported, and a failed fstat, which is not. It
// cannot be told apart from a file whose time really is 0.
time_t get_file_mtime(const char *path) {
  // A FIFO has its time too; opening it must not wait for a writer.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    printf("cannot open file %s\n", path);
    return 0;
  }
  struct stat st;
  time_t t = fstat(fd, &st) == 0 ? st.st_mtime : 0;
  close(fd);
  return t;
}

// The path is the type's library directory, then "/", the name and ".dag".
time_t get_dag_file_mtime(const char *name, int type) {
  const char *dir = required_library_dir(type);
  if (dir == nullptr) return 0;
  std::string path = std::string(dir) + "/" + name + ".dag";
  return get_file_mtime(path.c_str());
}

// Taken by reference so that the global itself becomes null and the table can be built again on
// the next CreateHashTbl or UpdateHashTbl.
static void free_table(NameEntry **&t) {
  if (t == nullptr) return;
  for (int i = 0; i < HASH_BUCKETS; i++) free_name_list(t[i]);
  free(t);
  t = nullptr;
}

// Afterwards every table and list is empty, and each is rebuilt lazily by the next read or update.
void free_library_tables() {
  free_table(hash_tbl_cell);
  free_table(hash_tbl_dag);
  free_table(hash_tbl_power);
  free_table(hash_tbl_spec);
  free_name_list(cell_name_list);
  free_name_list(dag_name_list);
  free_name_list(parcell_list);
  cell_name_list = dag_name_list = parcell_list = nullptr;
  basic_lib_id[0] = '\0';
}
