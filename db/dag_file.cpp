// Cell file format: reader and writer.
#include "db/dag_file.h"
#include "db/file_replace.h"
#include "db/file_stamp.h"

#include "db/hierarchy.h"
#include "db/library.h"
#include "db/wire_edits.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char *const DAG_VERSION = "Version_1.20";
const char *const DAG_VERSION_OLD = "Version_1.14";

// ===========================================================================
// Reader
//
// The whole file is read into memory and parsed in place. Numbers follow the
// rules of scanf's "%ld\n" and "%lf\n" (leading white space skipped, and the
// white space after a number, blank lines included, swallowed), but a number
// line must hold nothing else. Texts are whole lines of any length.

namespace {

// The state of one read, which lives with the read: a read may start
// while another is under way.
struct Reader {
  std::string buf;     // the file, NUL-terminated by std::string
  size_t pos = 0;
  int line = 0;        // newlines consumed before pos
  int item_line = 0;   // line of the item read last
  bool skip_ws = false;  // the last item was a number
  int version = 120;
  Treenode *cell = nullptr;
  std::vector<Instance *> instances;  // the cell's instances by number
  bool failed = false;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Prints "error in read_dag_file: <what> in line <n>" once per file.
bool fail(Reader &rd, const char *what) {
  if (!rd.failed) printf("error in read_dag_file: %s in line %d\n", what, rd.item_line);
  rd.failed = true;
  return false;
}

void skip_white(Reader &rd) {
  const char *b = rd.buf.data();
  while (rd.pos < rd.buf.size() && is_space(b[rd.pos])) {
    if (b[rd.pos] == '\n') rd.line++;
    rd.pos++;
  }
}

// The next line as [*start, *start + *len), the newline consumed. false at the
// end of the file with nothing to read.
bool next_line(Reader &rd, const char **start, size_t *len) {
  if (rd.skip_ws) skip_white(rd);
  rd.skip_ws = false;
  rd.item_line = rd.line + 1;
  if (rd.pos >= rd.buf.size()) return false;
  const char *b = rd.buf.data() + rd.pos;
  size_t left = rd.buf.size() - rd.pos;
  const char *nl = static_cast<const char *>(memchr(b, '\n', left));
  size_t n = nl != nullptr ? static_cast<size_t>(nl - b) : left;
  *start = b;
  *len = n;
  rd.pos += n;
  if (nl != nullptr) {
    rd.pos++;
    rd.line++;
  }
  return true;
}

// A text line, NUL-terminated in place (the newline is overwritten: the buffer
// is read only once). Holds no NUL byte of its own.
bool next_text(Reader &rd, char **text, size_t *len_out = nullptr) {
  const char *s;
  size_t len;
  if (!next_line(rd, &s, &len)) return fail(rd, "end of file inside a record");
  if (memchr(s, '\0', len) != nullptr) return fail(rd, "NUL byte");
  char *t = const_cast<char *>(s);
  t[len] = '\0';
  *text = t;
  if (len_out != nullptr) *len_out = len;
  return true;
}

// A name line of at most NAME_LEN - 1 characters.
bool next_name(Reader &rd, char *dst) {
  char *t;
  size_t len;
  if (!next_text(rd, &t, &len)) return false;
  if (len >= NAME_LEN) return fail(rd, "name longer than 79 characters");
  memcpy(dst, t, len + 1);
  return true;
}

// Start of a number: skips white space; false at the end of the file.
bool number_start(Reader &rd) {
  skip_white(rd);
  rd.item_line = rd.line + 1;
  if (rd.pos >= rd.buf.size()) return fail(rd, "end of file inside a record");
  return true;
}

// After a number: only blanks up to the end of its line.
bool number_end(Reader &rd, const char *end, const char *what) {
  const char *b = rd.buf.data();
  const char *stop = b + rd.buf.size();
  while (end < stop && (*end == ' ' || *end == '\t' || *end == '\r')) end++;
  if (end < stop && *end != '\n') return fail(rd, what);
  rd.pos = static_cast<size_t>(end - b);
  rd.skip_ws = true;
  return true;
}

bool next_long(Reader &rd, long *v, long lo, long hi) {
  if (!number_start(rd)) return false;
  const char *s = rd.buf.data() + rd.pos;
  char *end;
  errno = 0;
  long x = strtol(s, &end, 10);
  if (end == s || errno == ERANGE) return fail(rd, "integer expected");
  if (!number_end(rd, end, "integer expected")) return false;
  if (x < lo || x > hi) return fail(rd, "integer out of range");
  *v = x;
  return true;
}

bool next_int(Reader &rd, int *v, long lo = INT_MIN, long hi = INT_MAX) {
  long x;
  if (!next_long(rd, &x, lo, hi)) return false;
  *v = static_cast<int>(x);
  return true;
}

// An index into an array of n records, or -1 for none.
bool next_index(Reader &rd, int *v, int n) {
  long x;
  if (!next_long(rd, &x, LONG_MIN, LONG_MAX)) return false;
  if (x < -1 || x >= n) return fail(rd, "index out of range");
  *v = static_cast<int>(x);
  return true;
}

bool next_flags(Reader &rd, uint32_t *v) {
  long x;
  if (!next_long(rd, &x, INT32_MIN, UINT32_MAX)) return false;
  *v = static_cast<uint32_t>(x);
  return true;
}

bool next_byte(Reader &rd, long *v) { return next_long(rd, v, -128, 255); }

bool next_double(Reader &rd, double *v) {
  if (!number_start(rd)) return false;
  const char *s = rd.buf.data() + rd.pos;
  char *end;
  double x = strtod(s, &end);
  if (end == s || !std::isfinite(x)) return fail(rd, "number expected");
  if (!number_end(rd, end, "number expected")) return false;
  *v = x;
  return true;
}

// Lines a count of records needs at the least, against the lines the rest
// of the file can hold (every line but the last takes two bytes or more).
bool counts_fit(const Reader &rd, long b, long n, long e) {
  long long need = static_cast<long long>(b) + 11LL * n + 7LL * e;
  long long room = static_cast<long long>(rd.buf.size() - rd.pos) / 2 + 1;
  return need <= room;
}

// The "t" record after its letter; the cell, not yet entered under a key.
Treenode *read_treenode(Reader &rd) {
  Treenode *tn = create_treenode();
  if (tn == nullptr) {
    printf("error in read_treenode: create_treenode failed\n");
    return nullptr;
  }
  int id;
  double w, h;
  if (!next_name(rd, tn->name) || !next_int(rd, &id) || !next_int(rd, &tn->type) ||
      !next_double(rd, &w) || !next_double(rd, &h)) {
    free_treenode(tn);
    return nullptr;
  }
  tn->width = w;
  tn->height = h;
  return tn;
}

int read_instance(Reader &rd) {
  char name[NAME_LEN];
  if (!next_name(rd, name)) return -1;
  Instance *inst = create_instance(nullptr, rd.cell);
  if (inst == nullptr) {
    printf("error in read_instance: create_instance failed\n");
    return -1;
  }
  rd.instances.push_back(inst);
  memcpy(inst->name, name, sizeof name);
  long sign, orientation;
  int number;
  if (!next_int(rd, &number)) return -1;
  // Node entries refer to instances by these numbers: they must be the
  // record order, as the writer gives them.
  if (number != rd.cell->n_instances - 1) return fail(rd, "instance number out of order"), -1;
  if (!next_byte(rd, &sign) || !next_long(rd, &orientation, 0, 7) ||
      !next_int(rd, &inst->nw_node) || !next_int(rd, &inst->se_node))
    return -1;
  inst->number = number;
  inst->sign = static_cast<int8_t>(sign);
  inst->orientation = static_cast<int8_t>(orientation);
  return 0;
}

int read_graph(Reader &rd) {
  if (rd.cell->graph != nullptr) return fail(rd, "second graph record"), -1;
  int nb, nn, ne, owner_id;
  if (!next_int(rd, &nb, 1) || !next_int(rd, &nn, 1) || !next_int(rd, &ne, 1)) return -1;
  if (!counts_fit(rd, nb, nn, ne)) return fail(rd, "record count larger than the file"), -1;
  if (!next_int(rd, &owner_id)) return -1;
  Graph *g = create_graph(rd.cell, nn, ne, nb);
  if (g == nullptr) {
    printf("error in read_graph: create_graph failed\n");
    return -1;
  }
  g->bn_hint = nb;
  for (int i = 0; i < nb; i++) {
    if (!next_index(rd, &g->bordernodes[i], nn)) return -1;
    if (g->bordernodes[i] < 0 && g->bn_hint == nb) g->bn_hint = i;
  }
  g->node_hint = nn;
  for (int i = 0; i < nn; i++) {
    GraphNode &n = g->nodes[i];
    char *name;
    long links;
    int inst;
    if (!next_text(rd, &name)) return -1;
    set_gn_name(g, i, name);
    if (!next_flags(rd, &n.flags) || !next_byte(rd, &links) || !next_double(rd, &n.x) ||
        !next_double(rd, &n.y))
      return -1;
    n.links = static_cast<uint8_t>(links);
    for (int &slot : n.edge)
      if (!next_index(rd, &slot, ne)) return -1;
    if (!next_int(rd, &n.ext) || !next_index(rd, &inst, static_cast<int>(rd.instances.size())))
      return -1;
    n.instance = inst >= 0 ? rd.instances[static_cast<size_t>(inst)] : nullptr;
    if ((n.flags & GN_FREE) != 0 && g->node_hint == nn) g->node_hint = i;
  }
  g->edge_hint = ne;
  for (int i = 0; i < ne; i++) {
    GraphEdge &e = g->edges[i];
    char *text;
    if (!next_index(rd, &e.from, nn) || !next_index(rd, &e.to, nn) ||
        !next_flags(rd, &e.flags) || !next_text(rd, &text))
      return -1;
    set_ge_width(g, i, text);
    if (!next_int(rd, &e.attr) || !next_text(rd, &text)) return -1;
    set_ge_name(g, i, text);
    if (rd.version == 120) {
      if (!next_text(rd, &text)) return -1;
      if (strcmp(text, "-") != 0) set_ge_layer(g, i, text);
    } else {
      long dropped;
      if (!next_long(rd, &dropped, LONG_MIN, LONG_MAX)) return -1;
    }
    if ((e.flags & GE_FREE) != 0 && g->edge_hint == ne) g->edge_hint = i;
  }
  return 0;
}

// A cell needs its graph (the rest of the system relies on one), and the
// corner indices of its instances can be checked only once that is read.
bool cell_complete(Reader &rd) {
  const Graph *g = rd.cell->graph;
  if (g == nullptr) return fail(rd, "cell without graph");
  for (const Instance *i = rd.cell->first_instance; i != nullptr; i = i->next) {
    if (i->nw_node < -1 || i->nw_node >= g->n_nodes || i->se_node < -1 ||
        i->se_node >= g->n_nodes)
      return fail(rd, "instance corner out of range");
  }
  return true;
}

// Parses the file in rd.buf; the cell entered under key, or NULL.
Treenode *parse_file(Reader &rd, const char *file, const char *key) {
  const char *s;
  size_t len;
  if (!next_line(rd, &s, &len)) len = 0, s = "";
  std::string first(s, len);
  if (first == DAG_VERSION) {
    rd.version = 120;
  } else {
    printf("Dag-File %s hat nicht die neueste Versionsnummer !  <%s>\n", file, DAG_VERSION);
    if (first != DAG_VERSION_OLD) {
      printf("Version zu alt: kann nicht mehr gelesen werden -> bitte wegschmeissen\n");
      return nullptr;
    }
    rd.version = 114;
  }
  bool entered = false;
  bool ok = true;
  for (;;) {
    if (!next_line(rd, &s, &len)) break;
    if (strspn(s, " \t\r") >= len) continue;  // a blank line between records
    char c = s[0];
    int r;
    if (c == 't' && rd.cell == nullptr) {
      Treenode *tn = read_treenode(rd);
      if (tn != nullptr) {
        int id;
        enter_treenode(key, &tn, &id);
        tn->id = id;
        rd.cell = tn;
        entered = true;
      }
      r = tn != nullptr ? 0 : -1;
    } else if (c == 'i' && rd.cell != nullptr) {
      r = read_instance(rd);
    } else if (c == 'g' && rd.cell != nullptr) {
      r = read_graph(rd);
    } else {
      // Unknown letters, a second "t", and "i" or "g" before the "t".
      printf("error in read_dag_file:  %x in line %d\n", static_cast<int>(static_cast<signed char>(c)),
             rd.item_line);
      rd.failed = true;
      ok = false;
      break;
    }
    if (r != 0) {
      printf("read_dag_file failed: %s\n", key);
      ok = false;
      break;
    }
  }
  if (ok && rd.cell != nullptr && !cell_complete(rd)) {
    printf("read_dag_file failed: %s\n", key);
    ok = false;
  }
  if (!ok) {
    // Nothing of a bad file stays behind.
    if (entered) remove_treenode(key);
    if (rd.cell != nullptr) free_treenode(rd.cell);
    return nullptr;
  }
  return rd.cell;
}

// read(), again after an interruption.
ssize_t read_retrying(int fd, char *dst, size_t len) {
  ssize_t n;
  do {
    n = read(fd, dst, len);
  } while (n < 0 && errno == EINTR);
  return n;
}

// The whole regular file at path into buf, one buffer of the file's size;
// false when it cannot be read. With read_as, the stamp of the bytes read.
bool load_file(const char *path, std::string &buf, FileStamp *read_as) {
  // Whether the file came through a link is told, for its stamp, by a look
  // at the entry before the open, matched with the file opened: an entry
  // that was a regular file then is this one only when device and inode
  // agree (one changed in between counts as reached through a link, which a
  // save takes for a change).
  struct stat entry;
  const bool looked = read_as != nullptr && lstat(path, &entry) == 0;
  struct stat st;
  int fd = open_library_file(path, &st);
  if (fd < 0) return false;
  const bool linked =
      !(looked && S_ISREG(entry.st_mode) && entry.st_dev == st.st_dev && entry.st_ino == st.st_ino);
  buf.clear();
  buf.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  ssize_t n = 1;
  while (got < buf.size() && (n = read_retrying(fd, buf.data() + got, buf.size() - got)) > 0)
    got += static_cast<size_t>(n);
  buf.resize(got);  // a file that shrank meanwhile ends early
  // One that grew meanwhile is read on to its end.
  char more[4096];
  while (n > 0 && (n = read_retrying(fd, more, sizeof more)) > 0)
    buf.append(more, static_cast<size_t>(n));
  if (n == 0 && read_as != nullptr) *read_as = stamp_of_bytes(fd, st, buf.data(), buf.size(), linked);
  close(fd);
  return n == 0;
}

}  // namespace

Treenode *read_dag_buffer(const char *data, size_t size, const char *path, const char *key) {
  Treenode *tn;
  if (find_treenode(key, &tn)) return tn;
  Reader rd;
  rd.buf.assign(data, size);
  return parse_file(rd, path, key);
}

Treenode *read_dag_file(const char *file, const char *key, int type, FileStamp *read_as) {
  if (read_as != nullptr) *read_as = FileStamp{};
  Treenode *tn;
  if (find_treenode(key, &tn)) return tn;
  const char *dir = required_library_dir(type);
  if (dir == nullptr) return nullptr;
  std::string path = std::string(dir) + "/" + file + ".dag";
  Reader rd;
  if (!load_file(path.c_str(), rd.buf, read_as)) {
    printf("cannot open file %s\n", path.c_str());
    return nullptr;
  }
  return parse_file(rd, file, key);
}

int *index_table = nullptr;
size_t index_table_size = 0;

int set_index_entry(int index, int value) {
  if (index < 0) return -1;
  size_t need = static_cast<size_t>(index) + 1;
  if (need > index_table_size) {
    size_t size = index_table_size > 0 ? index_table_size : 16;
    while (size < need) size *= 2;
    auto *grown = static_cast<int *>(realloc(index_table, size * sizeof(int)));
    if (grown == nullptr) return -1;
    for (size_t i = index_table_size; i < size; i++) grown[i] = -1;
    index_table = grown;
    index_table_size = size;
  }
  index_table[index] = value;
  return 0;
}

// ===========================================================================
// Writer
//
// A library file is replaced atomically: the new contents go to a temporary
// file in the same directory, which is checked, synced and renamed over the
// old one, so that a failed write leaves the old file as it was.

namespace {

// The state of one write, which lives with the write: a write may start
// while another is under way.
struct Writer {
  FILE *out = nullptr;  // the file being written: library.out, or the fallback
  int mode = WRITE_SCHEMATIC;
  std::string target;  // the cell file
  Replacement library;  // a write into the library, renamed over target at the end
  bool in_library = false;
  std::vector<int> renumber;
  int counter = 0;
  std::string cell_name;
  bool failed = false;
  FileStamp *written = nullptr;  // the stamp a library file gets when written
  const FileStamp *known = nullptr;  // the caller's file at the path, for open_replacement
  RootFile *root_file = nullptr;     // where the root's file went, in the modes that write it alone
};

int mode_library(int mode) {
  switch (mode) {
    case WRITE_BASIC_CELLS: return LIB_CELL;
    case WRITE_POWER_TREE: return LIB_POWER;
    case WRITE_SPECIFICATION: return LIB_SPEC;
    default: return LIB_DAG;
  }
}

// Writes a text as one line that reads back: without leading white space or
// line breaks, and fallback when nothing is left.
void put_text(Writer &wr, const char *s, const char *fallback) {
  if (s != nullptr && s[0] != '\0' && !is_space(s[0]) && strpbrk(s, "\n\r") == nullptr) {
    fputs(s, wr.out);
    putc('\n', wr.out);
    return;
  }
  std::string t;
  if (s != nullptr) {
    while (*s != '\0' && is_space(*s)) s++;
    for (; *s != '\0'; s++) t.push_back(*s == '\n' || *s == '\r' ? ' ' : *s);
  }
  fprintf(wr.out, "%s\n", t.empty() ? fallback : t.c_str());
}

// Opens a temporary file next to the cell file; false when it cannot be created.
bool open_in_library(Writer &wr, const std::string &path) {
  wr.in_library = open_replacement(path, &wr.library, wr.known);
  wr.out = wr.library.out;
  wr.target = wr.library.target;
  return wr.in_library;
}

// The fallback "/tmp/<name>.dag", made exclusively and never through a link;
// a unique name when that one is taken. Every user shares that directory:
// the copy is the saver's alone (0600), whatever the design's own file
// allowed.
bool open_fallback(Writer &wr, const char *name) {
  std::string path = std::string("/tmp/") + name + ".dag";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    path = std::string("/tmp/") + name + ".XXXXXX.dag";
    fd = mkostemps(path.data(), 4, O_CLOEXEC);  // made 0600
  }
  printf("writing to %s\n", path.c_str());
  if (fd >= 0 && (wr.out = fdopen(fd, "w")) == nullptr) {
    close(fd);
    unlink(path.c_str());
    fd = -1;
  }
  if (fd < 0) {
    printf("cannot open file %s\n", path.c_str());
    return false;
  }
  wr.target = path;
  wr.in_library = false;
  return true;
}

// Ends the open file: checks every write and the close, then puts the file in
// place. A failure removes the new file and leaves the old one untouched.
void finish_file(Writer &wr) {
  if (wr.out == nullptr) return;
  FILE *out = wr.out;
  wr.out = nullptr;
  wr.renumber.clear();
  if (wr.in_library) {
    if (!finish_replacement(&wr.library, wr.written)) {
      print_replacement_failure(wr.library);
      wr.failed = true;
    }
    // In place, if not yet known to survive a crash: the library's file.
    const bool in_place = wr.library.step >= Replacement::SYNCING_DIRECTORY;
    if (in_place) UpdateHashTbl(wr.cell_name.c_str(), LIB_DAG, HASH_INSERT);
    if (wr.root_file != nullptr) {
      wr.root_file->in_library = in_place;
      wr.root_file->changed_meanwhile = wr.library.step == Replacement::CHANGED_MEANWHILE;
    }
    return;
  }
  wr.failed = true;  // kept outside the library at best
  if (!close_checked(out)) {
    unlink(wr.target.c_str());
    printf("cannot write file %s\n", wr.target.c_str());
  } else if (wr.root_file != nullptr) {
    wr.root_file->copy = wr.target;
  }
}

}  // namespace

bool legal_cell_name(const char *name) {
  return name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 &&
         strchr(name, '/') == nullptr && !is_space(name[0]) &&
         strpbrk(name, "\n\r") == nullptr;
}

// The writer's steps, which write_dag's walk calls with the state of the
// write: the "t" record (opening the cell's file), each "i" record, and the
// "g" record (closing the file).
static int write_treenode(Treenode *tn, void *context) {
  Writer &wr = *static_cast<Writer *>(context);
  if (tn->type == TN_BASIC && wr.mode != WRITE_BASIC_CELLS) return -1;
  if (wr.out != nullptr) finish_file(wr);  // a cell whose graph step never came
  if (!legal_cell_name(tn->name)) {
    printf("Write Dag: Illegal cell name <%s>\n", tn->name);
    wr.failed = true;
    return -1;
  }
  wr.cell_name = tn->name;
  const char *dir = required_library_dir(mode_library(wr.mode));
  bool opened = false;
  if (dir != nullptr) {
    std::string path = std::string(dir) + "/" + tn->name + ".dag";
    opened = open_in_library(wr, path);
    if (!opened) {
      printf("cannot open file %s\n", path.c_str());
      print_refusal(wr.library);
    }
  }
  if (!opened && !open_fallback(wr, tn->name)) {
    wr.failed = true;
    return -1;
  }
  setvbuf(wr.out, nullptr, _IOFBF, 1 << 16);
  fprintf(wr.out, "%s\nt\n", DAG_VERSION);
  put_text(wr, tn->name, "__dummy__");
  fprintf(wr.out, "%d\n%d\n%.10lf\n%.10lf\n", tn->id, tn->type, tn->width, tn->height);
  wr.renumber.assign(static_cast<size_t>(tn->n_instances > 0 ? tn->n_instances : 0), -1);
  wr.counter = 0;
  return 0;
}

static int write_instance(Instance *inst, void *context) {
  Writer &wr = *static_cast<Writer *>(context);
  if (wr.out == nullptr) return -1;
  fputs("i\n", wr.out);
  put_text(wr, inst->name, "__instance__");
  fprintf(wr.out, "%d\n%d\n%d\n%d\n%d\n", wr.counter, inst->sign, inst->orientation,
          inst->nw_node, inst->se_node);
  if (inst->number >= 0 && static_cast<size_t>(inst->number) < wr.renumber.size())
    wr.renumber[static_cast<size_t>(inst->number)] = wr.counter;
  wr.counter++;
  return 0;
}

// Write-order number of a node's instance, or -1.
static int written_number(const Writer &wr, const Treenode *tn, const Instance *inst) {
  if (inst == nullptr || inst->owner != tn || inst->number < 0 ||
      static_cast<size_t>(inst->number) >= wr.renumber.size())
    return -1;
  return wr.renumber[static_cast<size_t>(inst->number)];
}

static void put_node(Writer &wr, const GraphNode &n, int inst) {
  put_text(wr, n.name, "__dummy__");
  fprintf(wr.out, "%d\n%d\n%.10lf\n%.10lf\n%d\n%d\n%d\n%d\n%d\n%d\n",
          static_cast<int32_t>(n.flags), static_cast<int>(static_cast<int8_t>(n.links)), n.x,
          n.y, n.edge[0], n.edge[1], n.edge[2], n.edge[3], n.ext, inst);
}

static void put_edge(Writer &wr, const GraphEdge &e) {
  fprintf(wr.out, "%d\n%d\n%d\n", e.from, e.to, static_cast<int32_t>(e.flags));
  put_text(wr, e.width, "0");
  fprintf(wr.out, "%d\n", e.attr);
  put_text(wr, e.name, "__dummy__");
  put_text(wr, e.layer, "-");
}

static int write_graph(Treenode *tn, void *context) {
  Writer &wr = *static_cast<Writer *>(context);
  if (wr.out == nullptr) return 0;
  if (Graph *g = tn->graph) {
    int last_b = -1, last_n = -1, last_e = -1;
    for (int i = 0; g->bordernodes != nullptr && i < g->n_bordernodes; i++)
      if (g->bordernodes[i] != -1) last_b = i;
    for (int i = 0; i < g->n_nodes; i++)
      if ((g->nodes[i].flags & GN_FREE) == 0) last_n = i;
    for (int i = 0; i < g->n_edges; i++)
      if ((g->edges[i].flags & GE_FREE) == 0) last_e = i;
    int nb;
    if (last_b >= 0) {
      nb = last_b + 2;
    } else {
      nb = g->bordernodes != nullptr ? g->n_bordernodes + 1 : 1;
      last_b = nb - 2;
    }
    fprintf(wr.out, "g\n%d\n%d\n%d\n%d\n", nb, last_n + 2, last_e + 2, tn->id);
    for (int i = 0; i <= last_b; i++) fprintf(wr.out, "%d\n", g->bordernodes[i]);
    fputs("-1\n", wr.out);
    // Each array ends with a free record; one is made up when the array has
    // none (a graph from a file that lacked it).
    GraphNode free_node{};
    free_node.name = const_cast<char *>(FREE_RECORD_NAME);
    free_node.flags = GN_FREE;
    for (int &s : free_node.edge) s = -1;
    free_node.ext = -1;
    for (int i = 0; i <= last_n + 1; i++) {
      const GraphNode &n = i < g->n_nodes ? g->nodes[i] : free_node;
      put_node(wr, n, written_number(wr, tn, n.instance));
    }
    GraphEdge free_edge{};
    free_edge.name = const_cast<char *>(FREE_RECORD_NAME);
    free_edge.width = const_cast<char *>("0");
    free_edge.from = free_edge.to = -1;
    free_edge.flags = GE_FREE;
    for (int i = 0; i <= last_e + 1; i++) put_edge(wr, i < g->n_edges ? g->edges[i] : free_edge);
  }
  finish_file(wr);
  return 0;
}

int write_dag(Treenode *root, int mode, FileStamp *written, const FileStamp *known, RootFile *root_file) {
  if (written != nullptr) *written = FileStamp{};
  if (root_file != nullptr) *root_file = RootFile{};
  if (root == nullptr) return -1;
  FileSizeSignalIgnored limit_reported_as_error;
  Writer wr;
  wr.mode = mode;
  bool root_only = mode == WRITE_SCHEMATIC || mode == WRITE_SPECIFICATION;
  if (root_only) {
    wr.written = written;
    wr.known = known;
    wr.root_file = root_file;
  }
  const char *order = root_only ? "T(I)T" : "T(I)T(R)";
  int r = walk_dag_with(root, &wr, write_treenode, write_graph, write_instance, nullptr, order);
  finish_file(wr);
  return r != 0 || wr.failed ? -1 : 0;
}
