// Who may read and write a file after a save, over the whole space: every
// one of the 512 permission modes, plain and under ACLs of several shapes,
// saved by each kind of saver, and asked of the kernel, before and after,
// by users in every class the old and the new file have. Root's save keeps
// every right as it was; anyone else's lets no one but the saver do more
// than before, and leaves the saver at least what they had. Only root can
// make the files of other users and save and probe as them.
#include <gtest/gtest.h>

#include "db/file_replace.h"
#include "tests/db/acl_test_util.h"
#include "tests/db/db_test_util.h"

#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Users and groups the machine need not know: the kernel checks ids alone.
const uid_t OWNER = 61001, SAVER = 61002, NAMED_USER = 61003, MEMBER = 61004, SOMEONE = 61005;
const gid_t OWNERS_OWN = 62000, GROUP = 62001, SAVERS = 62002, NAMED_GROUP = 62003, DIRECTORYS = 62004,
            SOMEONES = 62005;

// Who saves, and where the new file's group comes from.
struct Saver {
  const char *who;
  uid_t uid;
  std::vector<gid_t> groups;  // the first one the saver's own
  bool owns_the_file;         // else OWNER does
  bool named;                 // the ACL names the saver (where the file has one)
  bool group_directory;       // the directory passes DIRECTORYS on to new files
};
const Saver savers[] = {
    {"its owner, outside its group", SAVER, {SAVERS}, true, false, false},
    {"a member of its group", SAVER, {SAVERS, GROUP}, false, false, false},
    {"an outsider", SAVER, {SAVERS}, false, false, false},
    {"a user its ACL names", SAVER, {SAVERS}, false, true, false},
    {"root", 0, {0}, false, false, false},
    {"an outsider, in a directory that passes its group on", SAVER, {SAVERS}, false, false, true},
};

// The ACL a file has before its mode is set (which then gives the owner's,
// the mask's and the others' entries); "" for none. OWNER stands for the
// owner, SAVER for the saver.
struct Shape {
  const char *what;
  const char *acl;
};
const Shape shapes[] = {
    {"no ACL", ""},
    {"a named user", "u::rw-,u:NAMED_USER:rw-,g::rw-,m::rw-,o::r--"},
    {"a named group", "u::rw-,g::rw-,g:NAMED_GROUP:r--,m::rw-,o::r--"},
    {"a mask below the group", "u::rw-,u:NAMED_USER:r--,g::rwx,m::rwx,o::r--"},
    {"group::--- with a named group", "u::rw-,g::---,g:NAMED_GROUP:rw-,m::rw-,o::---"},
    {"a named entry for the owner", "u::r--,u:OWNER:rw-,g::rw-,m::rw-,o::---"},
};

// Who asks what they may do: a user and the groups they are in.
struct Probe {
  const char *who;
  uid_t uid;
  std::vector<gid_t> groups;
};
const Probe probes[] = {
    {"the old owner", OWNER, {OWNERS_OWN}},
    {"the old owner in its group", OWNER, {OWNERS_OWN, GROUP}},
    {"the old owner in the saver's group", OWNER, {OWNERS_OWN, SAVERS}},
    {"the old owner in the named group", OWNER, {OWNERS_OWN, NAMED_GROUP}},
    {"the old owner in the directory's group", OWNER, {OWNERS_OWN, DIRECTORYS}},
    {"a member of the old group", MEMBER, {GROUP}},
    {"a member of the old and the named group", MEMBER, {GROUP, NAMED_GROUP}},
    {"a member of the old and the saver's group", MEMBER, {GROUP, SAVERS}},
    {"a member of the saver's group", SOMEONE, {SAVERS}},
    {"a member of the saver's and the named group", SOMEONE, {SAVERS, NAMED_GROUP}},
    {"a member of the named group", SOMEONE, {NAMED_GROUP}},
    {"a member of the directory's group", SOMEONE, {DIRECTORYS}},
    {"the named user", NAMED_USER, {SOMEONES}},
    {"the named user in the old group", NAMED_USER, {GROUP}},
    {"anyone else", SOMEONE, {SOMEONES}},
};

// The ACL text with its names for ids put in, and the saver's own entry
// added where the saver is named.
std::string acl_for(const Shape &shape, const Saver &s) {
  std::string t = shape.acl;
  if (t.empty()) return t;
  const std::map<std::string, std::string> ids = {
      {"NAMED_USER", std::to_string(NAMED_USER)}, {"NAMED_GROUP", std::to_string(NAMED_GROUP)},
      {"OWNER", std::to_string(s.owns_the_file ? s.uid : OWNER)}};
  for (const auto &[name, id] : ids)
    for (size_t at; (at = t.find(name)) != std::string::npos;) t.replace(at, name.size(), id);
  if (s.named) t += ",u:" + std::to_string(s.uid) + ":rw-";
  return t;
}

// The requests a user may make of a file: each of the seven sets of read,
// write and execute, asked whole (a group's entries answer a set only
// where one of them grants all of it).
const int requests[] = {R_OK, W_OK, X_OK, R_OK | W_OK, R_OK | X_OK, W_OK | X_OK, R_OK | W_OK | X_OK};
std::string request_text(int r) {
  return std::string(r & R_OK ? "r" : "") + (r & W_OK ? "w" : "") + (r & X_OK ? "x" : "");
}
int rights_at(const std::string &path) {
  int granted = 0;
  for (int i = 0; i < 7; i++)
    if (access(path.c_str(), requests[i]) == 0) granted |= 1 << i;
  return granted;
}
std::string rights_text(int granted) {
  std::string t;
  for (int i = 0; i < 7; i++)
    if (granted & 1 << i) t += (t.empty() ? "" : " ") + request_text(requests[i]);
  return t.empty() ? "nothing" : t;
}

// A file's owner, group, mode and ACL, as text.
std::string access_text(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  std::ostringstream s;
  s << st.st_uid << ":" << st.st_gid << " 0" << std::oct << (st.st_mode & 07777);
  if (const std::string acl = acl_of(path); !acl.empty()) s << " " << acl;
  return s.str();
}

// Runs f, as the user uid in groups, in each of several children at once;
// what each child's f returned for each of the paths, in order.
std::vector<std::vector<int>> as_users(const std::vector<std::pair<uid_t, std::vector<gid_t>>> &users,
                                       const std::vector<std::string> &paths, int (*f)(const std::string &),
                                       const std::string &scratch) {
  std::vector<pid_t> children;
  for (size_t u = 0; u < users.size(); u++) {
    const std::string out = scratch + "/answers." + std::to_string(u);
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      const auto &[uid, groups] = users[u];
      become(uid, groups[0], groups);
      std::string answers;
      for (const std::string &p : paths) answers += static_cast<char>(f(p));
      FILE *file = fopen(out.c_str(), "w");
      if (file == nullptr || fwrite(answers.data(), 1, answers.size(), file) != answers.size()) _exit(102);
      _exit(fclose(file) == 0 ? 0 : 102);
    }
    children.push_back(pid);
  }
  std::vector<std::vector<int>> all;
  for (size_t u = 0; u < users.size(); u++) {
    int status = 0;
    waitpid(children[u], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << u << " status " << status;
    const std::string out = scratch + "/answers." + std::to_string(u);
    const std::string answers = read_file(out);
    remove(out.c_str());
    std::vector<int> v(paths.size(), 0);
    for (size_t i = 0; i < paths.size() && i < answers.size(); i++) v[i] = static_cast<unsigned char>(answers[i]);
    all.push_back(v);
  }
  return all;
}

const char NEW_CONTENTS[] = "the saver's cell\n";

// Saves the file at path as a designer's save does; 1 when replaced.
int save(const std::string &path) {
  Replacement r;
  if (!open_replacement(path, &r)) return 0;
  fputs(NEW_CONTENTS, r.out);
  return finish_replacement(&r) ? 1 : 0;
}

// Whether path may be replaced by whoever asks: any write bit, and theirs.
int may_write(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0 ? 1 : 0;
}

TEST(SaveAccess, NoOneButTheSaverGainsARightOverEveryModeACLAndSaver) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make the files of other users and save as them";
  TempDir top;
  ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
  {
    const std::string probe = top / "acl_probe";
    write_file(probe, "");
    const bool keeps_acls = set_acl(probe, ACL_TYPE_ACCESS, "u::rw-,u:1:r--,g::r--,m::r--,o::---");
    remove(probe.c_str());
    if (!keeps_acls) GTEST_SKIP() << "the file system of " << top.path() << " keeps no ACLs";
  }

  // One directory for each saver and shape, with a file of every mode.
  struct File {
    size_t saver, shape;
    mode_t mode;
    std::string path;
  };
  std::vector<File> files;
  std::vector<std::string> paths;
  for (size_t s = 0; s < std::size(savers); s++) {
    const Saver &saver = savers[s];
    for (size_t k = 0; k < std::size(shapes); k++) {
      const std::string acl = acl_for(shapes[k], saver);
      if (saver.named && acl.empty()) continue;  // no ACL names a user
      const std::string dir = top / ("s" + std::to_string(s) + "k" + std::to_string(k));
      ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
      ASSERT_EQ(chown(dir.c_str(), 0, saver.group_directory ? DIRECTORYS : 0), 0);
      ASSERT_EQ(chmod(dir.c_str(), saver.group_directory ? 02777 : 0777), 0);
      for (mode_t mode = 0; mode < 01000; mode++) {
        char name[16];
        snprintf(name, sizeof name, "m%03o.dag", mode);
        const std::string path = dir + "/" + name;
        write_file(path, "the old cell\n");
        ASSERT_EQ(chown(path.c_str(), saver.owns_the_file ? saver.uid : OWNER, GROUP), 0);
        if (!acl.empty()) {
          ASSERT_TRUE(set_acl(path, ACL_TYPE_ACCESS, acl.c_str())) << acl;
        }
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        files.push_back({s, k, mode, path});
        paths.push_back(path);
      }
    }
  }

  // Every probe, and each saver as itself, before and after.
  std::vector<std::pair<uid_t, std::vector<gid_t>>> users;
  for (const Probe &p : probes) users.emplace_back(p.uid, p.groups);
  for (const Saver &s : savers) users.emplace_back(s.uid, s.groups);
  // Where the children, each as its user, leave their answers.
  const std::string answers = top / "answers";
  ASSERT_EQ(mkdir(answers.c_str(), 0700), 0);
  ASSERT_EQ(chmod(answers.c_str(), 01777), 0);
  std::vector<std::string> access_before;
  for (const std::string &p : paths) access_before.push_back(access_text(p));
  const std::vector<std::vector<int>> before = as_users(users, paths, rights_at, answers);
  std::vector<std::pair<uid_t, std::vector<gid_t>>> saver_users;
  for (const Saver &s : savers) saver_users.emplace_back(s.uid, s.groups);
  const std::vector<std::vector<int>> writable = as_users(saver_users, paths, may_write, answers);
  // Each saver saves the files of its own directories.
  std::vector<std::vector<int>> saved(std::size(savers));
  for (size_t s = 0; s < std::size(savers); s++) {
    std::vector<std::string> own;
    for (const File &f : files)
      if (f.saver == s) own.push_back(f.path);
    saved[s] = as_users({saver_users[s]}, own, save, answers)[0];
  }
  const std::vector<std::vector<int>> after = as_users(users, paths, rights_at, answers);

  int faults = 0;
  auto fault = [&](const File &f, const std::string &what) {
    if (++faults <= 40)
      ADD_FAILURE() << "mode 0" << std::oct << f.mode << std::dec << " with " << shapes[f.shape].what
                    << ", saved by " << savers[f.saver].who << ": " << what << " (was " << access_before[&f - &files[0]]
                    << ", now " << access_text(f.path) << ")";
  };
  std::vector<size_t> nth(std::size(savers), 0);
  for (size_t i = 0; i < files.size(); i++) {
    const File &f = files[i];
    const Saver &saver = savers[f.saver];
    const bool replaced = saved[f.saver][nth[f.saver]++] == 1;
    if (replaced != (writable[f.saver][i] == 1))
      fault(f, replaced ? "replaced where the saver may not write" : "not replaced where the saver may write");
    if (read_file(f.path) != (replaced ? NEW_CONTENTS : "the old cell\n")) fault(f, "contents");
    if (!replaced) continue;
    if (saver.uid == 0 && access_text(f.path) != access_before[i]) fault(f, "root's save changed the access");
    if (shapes[f.shape].acl[0] == '\0' && acl_extended_file_nofollow(f.path.c_str()) != 0)
      fault(f, "a plain file got an ACL");
    for (size_t u = 0; u < std::size(probes); u++) {
      const int b = before[u][i], a = after[u][i];
      if (saver.uid == 0 ? a != b : (a & ~b) != 0)
        fault(f, std::string(probes[u].who) + " may now " + rights_text(a) + ", before " + rights_text(b));
    }
    const int b = before[std::size(probes) + f.saver][i], a = after[std::size(probes) + f.saver][i];
    if ((b & ~a) != 0) fault(f, "the saver may now " + rights_text(a) + ", before " + rights_text(b));
  }
  EXPECT_EQ(faults, 0) << "of " << files.size() << " files";
}

}  // namespace
