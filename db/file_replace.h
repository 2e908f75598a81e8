// Replacing a library file so that a failed write leaves the old one as it
// was: the new contents go to a temporary file beside it, which is checked,
// synced and renamed over the old one.
//
// Links. A link at the path is written through (the file it leads to is
// replaced, the link kept) only when the caller knows no file there, or
// knows the file it leads to: one read or written through a link at the
// path, the same file (device and inode) still. Any other link, one that
// another program put there (to another cell's file, a directory, nothing),
// is itself replaced by the new file, so that a write never goes into a
// file the caller never named. The link is resolved once: the file checked
// is the file replaced, whatever moves at the path meanwhile, and every
// later step works in that file's directory, held open, without following
// a link. (The directory itself is opened by its path; that the entry in it
// is the file meant is told by its device and inode.)
//
// Access, owner and group. The new file is a new inode: it gets the
// permissions and access ACL of the file it replaces, and its owner and
// group where the saver may give them (root both, anyone else the group
// when they belong to it). Otherwise it is the saver's, in the group a new
// file there gets, and its access is cut down so that no one but the saver
// may read or write it who could not read or write the old one, while the
// saver keeps what they had (access_for_new_owner). Where no file is
// replaced (nothing stands there, or a link is replaced), it gets those of
// the file the caller read or wrote there last (never more open than the
// design's own file), else just what any new file made there gets: the
// mode under the umask, or the directory's default ACL, and the group. The
// mode is given after the last write, so that no write takes the set-ID
// bits away. A hard link to the old file elsewhere keeps the old contents.
// A file without any write permission bit is never replaced, whoever
// saves, root included, nor is anything but a regular file (a FIFO, a
// device, a directory), also where a link written through leads.
//
// Changes meanwhile. The sync of the new file may take seconds; just before
// the rename the entry is looked at again, and where it is no longer the
// one first looked at (another file or none, or its size, times, mode,
// owner or access changed), nothing is replaced.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <time.h>

#include "db/file_access.h"

struct FileStamp;

// What stood at an entry when it was looked at: enough to tell that
// another program changed or replaced it since.
struct EntryLook {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  mode_t mode = 0;  // its type and permission bits
  uid_t uid = 0;
  gid_t gid = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  FileAccess access;  // a regular file's, as read then
};

// One replacement under way: the temporary file open for writing, in the
// directory of the file it replaces. Abandoned (the temporary file removed)
// when it goes without finish_replacement.
struct Replacement {
  FILE *out = nullptr;        // the new contents, open for reading too
  std::string target;         // the file replaced: the path, or the file a link there leads to
  bool through_link = false;  // target is the file a link at the path leads to (the link is kept)
  int dir = -1;               // target's directory
  std::string name;           // target's entry in it
  std::string temp;           // the temporary file's entry in it
  FileAccess access;          // what the new file is given once written
  bool access_of_a_file = false;  // access is an old file's: its ACL, or none, replaces a default one
  EntryLook seen;                 // target's entry as first looked at
  const char *refusal = nullptr;  // why open_replacement refused the file at the path, for a message
  // How far finish_replacement came: the step that failed, or REPLACED.
  // CHANGED_MEANWHILE: the entry was no longer the one first looked at.
  enum Step { WRITING, CHANGED_MEANWHILE, RENAMING, SYNCING_DIRECTORY, REPLACED } step = WRITING;

  Replacement() = default;
  ~Replacement();
  Replacement(const Replacement &) = delete;
  Replacement &operator=(const Replacement &) = delete;
};

// Starts replacing the file at path, as the notes above say. known: the
// file the caller last read or wrote at path (NULL: none is known, and a
// link there is written through). false, with nothing made, when the file
// to replace is read-only (no write permission bit, or none the saver has:
// the designer's protection is not undone behind their back, not even by
// root) or is no regular file (refusal then says so), or when no file can
// be made there.
bool open_replacement(const std::string &path, Replacement *r, const FileStamp *known = nullptr);

// Ends a replacement: every write checked, the access given, the file
// synced, the target's entry looked at again, the file renamed over its
// target and the directory synced. false, with the temporary file removed
// and the target untouched, on any failure before the rename, and where the
// entry changed meanwhile; false too when the directory cannot be synced after it, with
// the new file in place (a crash may still bring back the old one); step
// says which. With written, the stamp
// of the new contents of the target whenever they were renamed into place,
// taken before the rename (which keeps the file): a change after it is
// another program's.
bool finish_replacement(Replacement *r, FileStamp *written = nullptr);

// Prints, when open_replacement refused the file at the path and said why,
// the line that says so: "TARGET is not a regular file and is not replaced".
void print_refusal(const Replacement &r);

// Prints the line that says which step of r failed: "cannot write file",
// "cannot replace file" or "cannot sync the directory of file", with the
// target, or "TARGET changed while it was being saved and is not replaced".
void print_replacement_failure(const Replacement &r);

// Flushes, syncs and closes out; false when any write, the sync or the
// close failed.
bool close_checked(FILE *out);

// Under a file-size limit ("ulimit -f") the first write past it raises
// SIGXFSZ, which would end the program with the design unsaved and the
// temporary file left behind. While one of these lives the signal is
// ignored, so that such a write fails with EFBIG like one on a full disk;
// the disposition the program had is restored after.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored();
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored &) = delete;
  FileSizeSignalIgnored &operator=(const FileSizeSignalIgnored &) = delete;

 private:
  struct sigaction saved_ {};
};
