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
// Permissions, owner and group. The new file is a new inode: it gets the
// permissions of the file it replaces, and its owner and group where the
// saver may give them (root both, anyone else the group when they belong
// to it; otherwise it is the saver's, in the group a new file there
// gets). Where no file is replaced (nothing stands there, or a link is
// replaced), it gets those of the file the caller read or wrote there
// last (never more open than the design's own file), else those a new
// file gets. A hard link to the old file elsewhere keeps the old
// contents. A file without any write permission bit is never replaced,
// whoever saves, root included.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>

struct FileStamp;

// The permissions a new file gets under the program's umask.
mode_t creation_mode();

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
  bool renamed = false;       // finish_replacement put the new file in place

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
// root) or no file can be made there.
bool open_replacement(const std::string &path, Replacement *r, const FileStamp *known = nullptr);

// Ends a replacement: every write checked, the file synced, renamed over
// its target and the directory synced. false, with the temporary file
// removed and the target untouched, on any failure before the rename; false
// too when the directory cannot be synced after it, with the new file in
// place (a crash may still bring back the old one). With written, the stamp
// of the new contents of the target whenever they were renamed into place,
// taken before the rename (which keeps the file): a change after it is
// another program's.
bool finish_replacement(Replacement *r, FileStamp *written = nullptr);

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
