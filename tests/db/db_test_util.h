// Helpers for the database tests: temporary directories, environment
// variables, files and the captured standard output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A fresh directory, removed with its contents at the end of the scope.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/vorna_db_test.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    path_ = tmpl;
  }
  ~TempDir() {
    nftw(path_.c_str(), [](const char *p, const struct stat *, int, struct FTW *) {
      chmod(p, 0700);
      return remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or with NULL unsets) an environment variable for the scope.
class EnvVar {
 public:
  EnvVar(const char *name, const char *value) : name_(name) {
    const char *old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  EnvVar(const char *name, const std::string &value) : EnvVar(name, value.c_str()) {}
  ~EnvVar() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Writes text over the file in place and puts its old times back, as a
// clock that ticks coarsely leaves them after a rewrite within one tick.
inline void rewrite_keeping_time(const std::string &path, const std::string &text) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  write_file(path, text);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The text with its last character before the final line break changed.
inline std::string one_byte_changed(std::string text) {
  char &c = text[text.size() - 2];
  c = c == '-' ? '+' : '-';
  return text;
}

// The names in a directory, sorted, without those starting with a dot.
inline std::vector<std::string> dir_entries(const std::string &path) {
  std::vector<std::string> v;
  if (DIR *d = opendir(path.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') v.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

inline bool file_exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// What may stand at a library file's path that is no regular file, and
// that no write may replace: a FIFO or a directory there, or a link there
// to a FIFO or to a device node (the kind of /dev/null) in another
// directory.
struct NoRegularFile {
  const char *what;
  bool through_link;  // made elsewhere, with a link to it at the path
  mode_t type;        // S_IFIFO, S_IFDIR or S_IFCHR
};
inline const NoRegularFile no_regular_files[] = {
    {"a FIFO at the path", false, S_IFIFO},
    {"a directory at the path", false, S_IFDIR},
    {"a link at the path to a FIFO elsewhere", true, S_IFIFO},
    {"a link at the path to a device node elsewhere", true, S_IFCHR},
};

// Makes k at path, or at elsewhere with a link to it at path: where it
// stands. "" when it cannot be made (a device node needs root).
inline std::string make_no_regular_file(const NoRegularFile &k, const std::string &path,
                                        const std::string &elsewhere) {
  const std::string at = k.through_link ? elsewhere : path;
  const int made = k.type == S_IFDIR ? mkdir(at.c_str(), 0777)
                   : k.type == S_IFIFO ? mkfifo(at.c_str(), 0666)
                                       : mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3));
  if (made != 0 || (k.through_link && symlink(at.c_str(), path.c_str()) != 0)) return "";
  return at;
}

// The type and inode of what stands at path, not through a link.
inline std::pair<mode_t, ino_t> what_stands_at(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_mode & S_IFMT, st.st_ino};
}

// The path of the copy the writer printed after "writing to ", or "".
inline std::string fallback_path(const std::string &printed) {
  size_t at = printed.find("writing to ");
  if (at == std::string::npos) return "";
  at += 11;
  return printed.substr(at, printed.find('\n', at) - at);
}

// Runs f with standard output captured; returns what it printed.
template <typename F>
std::string stdout_of(F f) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Runs f in a child process, after `prepare` (limits, signals) there; the
// child's standard output goes to log. The exit status f returns, or 100
// when the child did not end normally.
template <typename P, typename F>
int in_child(const std::string &log, P prepare, F f) {
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (freopen(log.c_str(), "w", stdout) == nullptr) _exit(100);
    prepare();
    int r = f();
    fflush(stdout);
    _exit(r);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// in_child with files that may not grow past limit bytes. With
// signal_ignored the child ignores SIGXFSZ, so that a write past the limit
// fails with EFBIG (a full disk, as a writer meets it); without, the limit
// is the one "ulimit -f" sets, whose signal ends a program that does not
// ignore it itself.
template <typename F>
int with_size_limit(rlim_t limit, const std::string &log, F f, bool signal_ignored = true) {
  return in_child(log, [limit, signal_ignored] {
    signal(SIGXFSZ, signal_ignored ? SIG_IGN : SIG_DFL);
    struct rlimit rl = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
  }, f);
}

// in_child, ended after `seconds` (a call that would wait for ever, on a
// FIFO say).
template <typename F>
int in_child_within(unsigned seconds, const std::string &log, F f) {
  return in_child(log, [seconds] { alarm(seconds); }, f);
}

// The permissions a new file gets under the program's umask.
inline mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The id of the user or group of that name; -1 when there is none.
inline uid_t user_id(const char *name) {
  const passwd *p = getpwnam(name);
  return p != nullptr ? p->pw_uid : static_cast<uid_t>(-1);
}
inline gid_t group_id(const char *name) {
  const group *g = getgrnam(name);
  return g != nullptr ? g->gr_gid : static_cast<gid_t>(-1);
}

// Makes the calling process (a child of in_child) the user uid, of the
// group gid, with groups as its supplementary groups; only root may. The
// child ends with 101 when it cannot.
inline void become(uid_t uid, gid_t gid, const std::vector<gid_t> &groups) {
  if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(101);
}

